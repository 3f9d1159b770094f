// A builder factory for parser tests: it makes plain nodes of the expression
// classes, records every create call and keeps track of every node it made,
// so that a test can see which actions ran, in which order, and that no node
// outlives its tree (after a failed parse none may remain alive).
#ifndef KYN_TEST_COUNTING_FACTORY_H
#define KYN_TEST_COUNTING_FACTORY_H

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "parser_expression/expr.h"
#include "parser_expression/expression_interfaces.h"

class CountingFactory : public IExprBuilderFactory {
 public:
  // The nodes made and still alive. Shared with every node, so that a node
  // may outlive the factory (a parser's last result often does).
  struct Ledger {
    std::set<const ELingExprBase*> alive;
    int created = 0;
  };

  // context: borrowed, given to every node and offered to the parser; null
  // makes the parser fall back on the default hedge model, one-sided.
  explicit CountingFactory(CExprContext* context = nullptr);

  int getUserTermCount() override;
  std::string getUserTermName(int nIndex) override;
  ELingExprBase* createUndef() override;
  ELingExprBase* createIgnor() override;
  ELingExprBase* createNegation(ELingExprBase* operand) override;
  ELingExprBase* createAtLeast(ELingExprBase* operand) override;
  ELingExprBase* createAtMost(ELingExprBase* operand) override;
  ELingExprBase* createBinary(ELingExprBase* left, int connective, ELingExprBase* right) override;
  ELingExprBase* createUserTerm(int index) override;
  ELingExprBase* createFuzzyTerm(int hedge, int atomic) override;
  ELingExprBase* createFuzzyNumber(int hedge, double value) override;
  ELingExprBase* createSingleton(double value) override;
  CExprContext* getContext() override { return m_context; }

  int created() const { return m_ledger->created; }
  int alive() const { return static_cast<int>(m_ledger->alive.size()); }

  CExprContext* m_context;               // borrowed
  std::vector<std::string> m_userTerms;  // first names of the user terms
  // Every create call in order: "undef", "ignor", "negation", "atLeast",
  // "atMost", "binary(c)", "userTerm(i)", "fuzzyTerm(h,a)",
  // "fuzzyNumber(h,v)", "singleton(v)".
  std::vector<std::string> m_calls;
  // When positive, the create call with this number (counting from 1)
  // throws std::runtime_error("factory failure") instead of making a node.
  int m_failAt = 0;

 private:
  void record(const std::string& call);
  template <class Node, class... Args>
  ELingExprBase* make(Args... args);

  std::shared_ptr<Ledger> m_ledger;
};

#endif
