/*
 * Supplies the root node's default behaviour and the free helpers the node classes print and sort
 * with. A node that overrides nothing accepts any context, ignores range operations, weighs
 * nothing and may be negated. It is ordered and compared by its long text, so each such comparison
 * prints both trees in full.
 */
#include "parser_expression/expression_base.h"

ELingExprBase::ELingExprBase(CExprContext* context)
    : m_type(0), m_inBrackets(false), m_context(context) {}

ELingExprBase::~ELingExprBase() {}

bool ELingExprBase::isSame(const ELingExprBase* other) const { return this == other; }

bool ELingExprBase::check() const { return true; }

void ELingExprBase::rescale(double, double, double, double) {}

void ELingExprBase::clamp(double, double) {}

bool ELingExprBase::isInRange(double, double) const { return true; }

double ELingExprBase::getWeight() const { return 0.0; }

bool ELingExprBase::canBeNegated() const { return true; }

// std::string compares bytes as unsigned characters, and a proper prefix
// sorts first: the plain text order of the long forms.
bool ELingExprBase::lessThan(const ELingExprBase& other) const {
  return toString(true) < other.toString(true);
}

bool ELingExprBase::equals(const ELingExprBase& other) const {
  return toString(true) == other.toString(true);
}

bool lessSharedExpr(const refc::CountedPtr<ELingExprBase>& a,
                    const refc::CountedPtr<ELingExprBase>& b) {
  if (a == 0 || b == 0) throw new refc::NullPointerException();
  // Type codes decide between kinds, so a node's own lessThan only ever receives a node of its own
  // type, which the derived dynamic_casts rely on.
  if (a->m_type != b->m_type) return a->m_type < b->m_type;
  return a->lessThan(*b);
}

std::string bracketed(const ELingExprBase* node, const std::string& text) {
  if (node->m_inBrackets) return "(" + text + ")";
  return text;
}

std::string connectiveName(int connective) {
  switch (connective) {
    case 0:
      return "and";
    case 1:
      return "or";
    case 2:
      return "atl";
    case 3:
      return "atm";
    default:
      return "";
  }
}

std::string signPrefix(int sign) {
  if (sign == -1) return "-";
  if (sign == 1) return "+";
  return "";
}

// With low 0 and high 1: 1.5 gives 1, and -0.2 gives 0. NaN fails both comparisons and gives high.
double clampValue(double low, double value, double high) {
  if (value < low) return low;
  return value < high ? value : high;
}
