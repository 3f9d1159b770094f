/*
 * Implements the counting builder: each create call first goes through record, which logs the call
 * text and can throw at a chosen call number, and then make builds a Tracked node. Tracked wraps
 * any expression class, entering itself in the shared ledger when constructed and leaving it when
 * destroyed. So created counts every node ever made, and alive counts those not yet deleted. Each
 * node holds the ledger by shared pointer, so deleting a node after the factory is gone still
 * updates a live ledger. User terms come out as NamedUserTerm, which prints the name m_userTerms
 * held when the node was made.
 */
#include "counting_factory.h"

#include <sstream>
#include <stdexcept>

namespace {

// A node of class Base that reports its death to the ledger.
template <class Base>
class Tracked : public Base {
 public:
  // Arguments are taken by value and passed as copies to Base. The ledger entry is made only after
  // Base's constructor returns, so a throwing Base constructor leaves no pointer in alive.
  template <class... Args>
  Tracked(std::shared_ptr<CountingFactory::Ledger> ledger, Args... args)
      : Base(args...), m_ledger(std::move(ledger)) {
    m_ledger->alive.insert(this);
    ++m_ledger->created;
  }
  ~Tracked() override { m_ledger->alive.erase(this); }

 private:
  std::shared_ptr<CountingFactory::Ledger> m_ledger;
};

// A user term prints the name it had when it was made.
class NamedUserTerm : public EUserTermBase {
 public:
  NamedUserTerm(CExprContext* context, int index, std::string name)
      : EUserTermBase(context, index), m_name(std::move(name)) {}
  // Prints the stored name rather than looking it up again, so a later change to m_userTerms does
  // not change this text.
  std::string toString(bool) const override { return bracketed(this, m_name); }

 private:
  std::string m_name;
};

// The default stream precision gives six significant digits, so 0.1234567 is recorded as
// "0.123457".
std::string numberText(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

CountingFactory::CountingFactory(CExprContext* context)
    : m_context(context), m_ledger(std::make_shared<Ledger>()) {}

int CountingFactory::getUserTermCount() { return static_cast<int>(m_userTerms.size()); }

std::string CountingFactory::getUserTermName(int nIndex) { return m_userTerms.at(nIndex); }

// The call is logged before the check, so with m_failAt 3 the third call appears in m_calls, then
// throws, and no node is made for it.
void CountingFactory::record(const std::string& call) {
  m_calls.push_back(call);
  if (m_failAt > 0 && static_cast<int>(m_calls.size()) == m_failAt) {
    throw std::runtime_error("factory failure");
  }
}

template <class Node, class... Args>
ELingExprBase* CountingFactory::make(Args... args) {
  return new Tracked<Node>(m_ledger, args...);
}

ELingExprBase* CountingFactory::createUndef() {
  record("undef");
  return make<EUndefExprBase>(m_context);
}

ELingExprBase* CountingFactory::createIgnor() {
  record("ignor");
  return make<EIgnorExprBase>(m_context);
}

ELingExprBase* CountingFactory::createNegation(ELingExprBase* operand) {
  record("negation");
  return make<ENegationExprBase>(m_context, operand);
}

ELingExprBase* CountingFactory::createAtLeast(ELingExprBase* operand) {
  record("atLeast");
  return make<EAtLeastExprBase>(m_context, operand);
}

ELingExprBase* CountingFactory::createAtMost(ELingExprBase* operand) {
  record("atMost");
  return make<EAtMostExprBase>(m_context, operand);
}

ELingExprBase* CountingFactory::createBinary(ELingExprBase* left, int connective,
                                             ELingExprBase* right) {
  record("binary(" + std::to_string(connective) + ")");
  return make<EBinaryExprBase>(m_context, left, connective, right);
}

ELingExprBase* CountingFactory::createUserTerm(int index) {
  record("userTerm(" + std::to_string(index) + ")");
  // at() throws std::out_of_range for an index outside m_userTerms, after the call has already
  // been recorded.
  return make<NamedUserTerm>(m_context, index, m_userTerms.at(index));
}

ELingExprBase* CountingFactory::createFuzzyTerm(int hedge, int atomic) {
  record("fuzzyTerm(" + std::to_string(hedge) + "," + std::to_string(atomic) + ")");
  return make<EFuzzyTermBase>(m_context, hedge, atomic);
}

ELingExprBase* CountingFactory::createFuzzyNumber(int hedge, double value) {
  record("fuzzyNumber(" + std::to_string(hedge) + "," + numberText(value) + ")");
  return make<EFuzzyNumberBase>(m_context, hedge, value);
}

ELingExprBase* CountingFactory::createSingleton(double value) {
  record("singleton(" + numberText(value) + ")");
  // Unlike the other nodes, the singleton is built without the context.
  return make<ESingletonExprBase>(value);
}
