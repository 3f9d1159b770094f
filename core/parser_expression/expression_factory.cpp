// The builder factory and the dispatch from a node to its builder.
#include "parser_expression/expression_factory.h"

#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "lingset/lingset_new.h"
#include "parser_expression/expression_base.h"
#include "support/kassert.h"
#include "support/syntax_error.h"

ExprBuilderFactory::ExprBuilderFactory() : m_context(nullptr), m_settings(nullptr) {}

ExprBuilderFactory::~ExprBuilderFactory() {}

void ExprBuilderFactory::requireLink() const {
  if (!m_settings || !m_context)
    throw syntax_expression(0, "expressions are not defined in this linguistic context", "");
}

int ExprBuilderFactory::getUserTermCount() {
  return m_settings ? m_settings->getUserTermCount() : 0;
}

std::string ExprBuilderFactory::getUserTermName(int nIndex) {
  if (!m_settings) {
    // No context, no user terms: every index is outside the empty list.
    const int m_nSize = 0;
    KYN_ASSERT(nIndex >= 0 && nIndex < m_nSize);
    return std::string();
  }
  return m_settings->getUserTerm(nIndex)->m_names[0];
}

ELingExprBase* ExprBuilderFactory::createUndef() {
  requireLink();
  return new EUndefExpr(m_context, m_settings);
}

ELingExprBase* ExprBuilderFactory::createIgnor() {
  requireLink();
  return new EIgnorExpr(m_context, m_settings);
}

// The compound creators take their operands over only once the new node
// exists: when none can be made they throw and leave the operands with the
// caller (the parser deletes every node it still lists when a parse fails).
ELingExprBase* ExprBuilderFactory::createNegation(ELingExprBase* operand) {
  requireLink();
  return new ENegationExpr(m_context, operand, m_settings);
}

ELingExprBase* ExprBuilderFactory::createAtLeast(ELingExprBase* operand) {
  requireLink();
  return new EAtLeastExpr(m_context, operand, m_settings);
}

ELingExprBase* ExprBuilderFactory::createAtMost(ELingExprBase* operand) {
  requireLink();
  return new EAtMostExpr(m_context, operand, m_settings);
}

ELingExprBase* ExprBuilderFactory::createBinary(ELingExprBase* left, int connective,
                                                ELingExprBase* right) {
  requireLink();
  return new EBinaryExpr(m_context, left, connective, right, m_settings);
}

ELingExprBase* ExprBuilderFactory::createUserTerm(int index) {
  requireLink();
  return new EUserTerm(m_context, index, m_settings);
}

ELingExprBase* ExprBuilderFactory::createFuzzyTerm(int hedge, int atomic) {
  requireLink();
  return new EFuzzyTerm(m_context, hedge, atomic, m_settings);
}

ELingExprBase* ExprBuilderFactory::createFuzzyNumber(int hedge, double value) {
  requireLink();
  return new EFuzzyNumber(m_context, hedge, value, m_settings);
}

ELingExprBase* ExprBuilderFactory::createSingleton(double value) {
  return new ESingletonExpr(value);
}

CExprContext* ExprBuilderFactory::getContext() { return m_context; }

IExprBuilder* asExprBuilder(ELingExprBase* node) {
  // Exact type identity: a subclass of a builder is not taken for it.
  const std::type_info& type = typeid(*node);  // null node: std::bad_typeid
  if (type == typeid(EUndefExpr)) return static_cast<EUndefExpr*>(node);
  if (type == typeid(EIgnorExpr)) return static_cast<EIgnorExpr*>(node);
  if (type == typeid(ENegationExpr)) return static_cast<ENegationExpr*>(node);
  if (type == typeid(EAtLeastExpr)) return static_cast<EAtLeastExpr*>(node);
  if (type == typeid(EAtMostExpr)) return static_cast<EAtMostExpr*>(node);
  if (type == typeid(EBinaryExpr)) return static_cast<EBinaryExpr*>(node);
  if (type == typeid(EUserTerm)) return static_cast<EUserTerm*>(node);
  if (type == typeid(EModifTerm)) return static_cast<EModifTerm*>(node);
  if (type == typeid(EFuzzyTerm)) return static_cast<EFuzzyTerm*>(node);
  if (type == typeid(EFuzzyNumber)) return static_cast<EFuzzyNumber*>(node);
  if (type == typeid(ESingletonExpr)) return static_cast<ESingletonExpr*>(node);
  KYN_ASSERT(false);
  return nullptr;
}

double midpoint(double a, double b) { return (a + b) / 2; }

double linearMap(double x, double fromLow, double fromHigh, double toLow, double toHigh) {
  return (x - fromLow) / (fromHigh - fromLow) * (toHigh - toLow) + toLow;
}

double roundTo(double x, int n) {
  const double scale = std::pow(10.0, n);
  const double scaled = x * scale;
  return (scaled >= 0 ? std::floor(scaled + 0.5) : std::ceil(scaled - 0.5)) / scale;
}

int randomBelow(int n) { return std::rand() % n; }
