// Sampling expressions into discrete fuzzy sets on the context's grid.
//
// Simple nodes ask their context for a set; compound nodes build their
// operands on the same grid, mark them temporary and let the operation consume
// them, so that no intermediate set outlives the call. Compound results are
// temporary; the caller that keeps one clears the mark.
#include "parser_expression/expression_builders.h"

#include <memory>
#include <stdexcept>

#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/universe.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_new.h"
#include "opers.h"
#include "parser_expression/expression_base.h"
#include "parser_expression/expression_factory.h"
#include "parser_expression/hedge_model.h"
#include "support/counted_ptr.h"
#include "support/syntax_error.h"

namespace {

// A simple builder's set; a context that gives none is refused here rather
// than handing a null set to callers that would mark and read it.
CFuzzyDiscreteSet* required(CFuzzyDiscreteSet* set, const char* what) {
  if (!set) throw std::runtime_error(std::string("no fuzzy set for ") + what);
  return set;
}

// The operand's set on the given grid, marked temporary for its consumer.
// The operations keep a two-sided operand's grid, so a compound result lies
// on the same grid as its operands, degree for degree.
CFuzzyDiscreteSet* operandSet(IExprBuilder* builder, int count, int countLeft) {
  CFuzzyDiscreteSet* set = builder->build(count, countLeft);
  if (!set) throw std::runtime_error("no fuzzy set for an operand");
  set->setTemp();
  return set;
}

}  // namespace

EUndefExpr::EUndefExpr(CExprContext* context, CNewLSettings* settings)
    : EUndefExprBase(context), m_settings(settings) {}

CFuzzyDiscreteSet* EUndefExpr::build(int count, int countLeft) {
  return required(m_settings->createConstantSet(count, 1.0, countLeft), "undef");
}

EIgnorExpr::EIgnorExpr(CExprContext* context, CNewLSettings* settings)
    : EIgnorExprBase(context), m_settings(settings) {}

CFuzzyDiscreteSet* EIgnorExpr::build(int count, int countLeft) {
  return required(m_settings->createConstantSet(count, 1.0, countLeft), "ignor");
}

ESingletonExpr::ESingletonExpr(double value) : ESingletonExprBase(value) {}

CFuzzyDiscreteSet* ESingletonExpr::build(int, int) {
  // A crisp number has no context here and so no grid to be sampled on.
  throw syntax_expression(0, "crisp number is not allowed as a fuzzy expression", toString(true));
}

EFuzzyNumber::EFuzzyNumber(CExprContext* context, int hedge, double value, CNewLSettings* settings)
    : EFuzzyNumberBase(context, hedge, value), m_settings(settings) {}

bool EFuzzyNumber::check() const {
  const CInterval& bounds = m_settings->m_mainUniv.getBounds(0);
  // Written so that NaN fails too.
  if (bounds.low <= m_value && m_value <= bounds.high) return true;
  throw syntax_expression(0, "fuzzy number out of context", toString(true));
}

CFuzzyDiscreteSet* EFuzzyNumber::build(int count, int countLeft) {
  // The context refuses a value outside its interval with syntax_expression.
  return required(m_settings->createFuzzyNumberSet(m_value, count, 0.2, countLeft),
                  "a fuzzy number");
}

EUserTerm::EUserTerm(CExprContext* context, int index, CNewLSettings* settings)
    : EUserTermBase(context, index), m_settings(settings) {}

std::string EUserTerm::toString(bool) const {
  return bracketed(this, m_settings->getUserTerm(m_index)->m_names[0]);
}

CFuzzyDiscreteSet* EUserTerm::build(int count, int countLeft) {
  return required(m_settings->discretizeUserTerm(m_index, count, countLeft), "a user term");
}

EModifTerm::EModifTerm(CExprContext* context, int hedge, CNewLSettings* settings)
    : EModifTermBase(context, hedge), m_settings(settings) {}

CFuzzyDiscreteSet* EModifTerm::build(int, int) {
  throw std::runtime_error("no fuzzy set for a hedge without an atomic term");
}

EFuzzyTerm::EFuzzyTerm(CExprContext* context, int hedge, int atomic, CNewLSettings* settings)
    : EFuzzyTermBase(context, hedge, atomic), m_settings(settings) {}

double EFuzzyTerm::getValue() {
  const CExprModel* model = m_settings->m_exprContext->m_model;
  if (m_hedge < 0 || m_hedge >= static_cast<int>(model->m_hedges.size()) || m_atomic < 0 ||
      m_atomic >= static_cast<int>(model->m_atomics.size()))
    throw std::runtime_error("the fuzzy term is not in the hedge model");
  refc::CountedPtr<CExprRecord> record(
      new CExprRecord(model->m_hedges[m_hedge], model->m_atomics[m_atomic], m_sign));
  return m_settings->defuzzify(record);
}

CFuzzyDiscreteSet* EFuzzyTerm::build(int count, int countLeft) {
  return required(m_settings->createExprSet(m_atomic, m_hedge, m_sign, count, countLeft),
                  "a fuzzy term");
}

ENegationExpr::ENegationExpr(CExprContext* context, ELingExprBase* operand, CNewLSettings* settings)
    : ENegationExprBase(context, operand), m_settings(settings) {}

CFuzzyDiscreteSet* ENegationExpr::build(int count, int countLeft) {
  CFuzzyDiscreteSet* operand = operandSet(asExprBuilder(m_expr), count, countLeft);
  std::unique_ptr<CFuzzyDiscreteSet> negated(CNegation().apply(*operand));
  const EFuzzyTermBase* term = dynamic_cast<const EFuzzyTermBase*>(m_expr);
  if (!term) return negated.release();
  // On a two-sided scale "not -small" stays on the left half: the negation is
  // cut by the support of the term's sign.
  CFuzzyDiscreteSet* support = m_settings->createSupportSet(term->m_sign, count, countLeft);
  return CMinTNorm().apply(*negated.release(), *support);
}

EAtLeastExpr::EAtLeastExpr(CExprContext* context, ELingExprBase* operand, CNewLSettings* settings)
    : EAtLeastExprBase(context, operand), m_settings(settings) {}

CFuzzyDiscreteSet* EAtLeastExpr::build(int count, int countLeft) {
  CFuzzyDiscreteSet* operand = operandSet(asExprBuilder(m_expr), count, countLeft);
  return CAtLeast().apply(*operand);
}

EAtMostExpr::EAtMostExpr(CExprContext* context, ELingExprBase* operand, CNewLSettings* settings)
    : EAtMostExprBase(context, operand), m_settings(settings) {}

CFuzzyDiscreteSet* EAtMostExpr::build(int count, int countLeft) {
  CFuzzyDiscreteSet* operand = operandSet(asExprBuilder(m_expr), count, countLeft);
  return CAtMost().apply(*operand);
}

EBinaryExpr::EBinaryExpr(CExprContext* context, ELingExprBase* left, int connective,
                         ELingExprBase* right, CNewLSettings* settings)
    : EBinaryExprBase(context, left, connective, right), m_settings(settings) {}

CFuzzyDiscreteSet* EBinaryExpr::build(int count, int countLeft) {
  // Both builders are found before anything is built (a null operand throws
  // std::bad_typeid here).
  IExprBuilder* leftBuilder = asExprBuilder(m_left);
  IExprBuilder* rightBuilder = asExprBuilder(m_right);
  std::unique_ptr<CFuzzyDiscreteSet> left(operandSet(leftBuilder, count, countLeft));
  std::unique_ptr<CFuzzyDiscreteSet> right(operandSet(rightBuilder, count, countLeft));
  const CNamedBinaryOper* connective =
      static_cast<const CNamedBinaryOper*>(m_settings->m_binaryOps.getAt(m_connective));
  const C2ArgOper* oper = connective->m_oper;
  CFuzzyDiscreteSet* l = left.release();
  CFuzzyDiscreteSet* r = right.release();
  return oper->apply(*l, *r);
}
