#include "parser_expression/expr.h"

#include <locale>
#include <sstream>
#include <typeinfo>

#include "parser_expression/hedge_model.h"
#include "support/counted_ptr.h"
#include "support/kassert.h"
#include "support/syntax_error.h"

namespace {

// The vocabulary a node prints with. A node made without a context (a test
// factory, or a parser that serves no context) speaks the default model.
const CExprModel& modelOf(const ELingExprBase* node) {
  if (node->m_context && node->m_context->m_model) return *node->m_context->m_model;
  return *CExprModel::getDefault();
}

bool isBothsided(const ELingExprBase* node) {
  return node->m_context && node->m_context->m_bothsided;
}

bool isDefaultHedge(const CExprModel& model, int hedge) {
  return static_cast<unsigned int>(hedge) == model.m_defaultHedge;
}

// Numbers print the way a default output stream prints a double (general
// notation, six significant digits: 0.7, 3, 0.333333), but always with a
// decimal point, whatever the process's locale: printed expressions are
// parsed again.
std::ostringstream& classicStream(std::ostringstream& out) {
  out.imbue(std::locale::classic());
  return out;
}

std::string numberText(double value) {
  std::ostringstream out;
  classicStream(out) << value;
  return out.str();
}

// Comparison of two unary nodes by their operands: structurally when the
// operands are of one type, else by type code.
bool operandLess(const ELingExprBase* mine, const ELingExprBase* theirs) {
  if (mine->m_type == theirs->m_type) return mine->lessThan(*theirs);
  return mine->m_type < theirs->m_type;
}

bool operandEquals(const ELingExprBase* mine, const ELingExprBase* theirs) {
  return mine->m_type == theirs->m_type && mine->equals(*theirs);
}

}  // namespace

// --- special values ---------------------------------------------------------

bool ESpecialExprBase::canBeNegated() const { return false; }

EUndefExprBase::EUndefExprBase(CExprContext* context) : ESpecialExprBase(context) {
  m_type = EXPR_UNDEF;
}

std::string EUndefExprBase::toString(bool) const { return bracketed(this, "undef"); }

double EUndefExprBase::getWeight() const { return 1000.0; }

EIgnorExprBase::EIgnorExprBase(CExprContext* context) : ESpecialExprBase(context) {
  m_type = EXPR_IGNOR;
}

std::string EIgnorExprBase::toString(bool) const { return bracketed(this, "ignor"); }

double EIgnorExprBase::getWeight() const { return -1.0; }

// --- crisp numbers ----------------------------------------------------------

ESingletonExprBase::ESingletonExprBase(double value) : ELingExprBase(nullptr), m_value(value) {
  m_type = EXPR_SINGLETON;
}

std::string ESingletonExprBase::toString(bool) const {
  return bracketed(this, numberText(m_value));
}

void ESingletonExprBase::rescale(double newLow, double newHigh, double oldLow, double oldHigh) {
  m_value = (m_value - oldLow) / (oldHigh - oldLow) * (newHigh - newLow) + newLow;
}

void ESingletonExprBase::clamp(double low, double high) {
  m_value = clampValue(low, m_value, high);
}

bool ESingletonExprBase::isInRange(double low, double high) const {
  return low <= m_value && m_value <= high;
}

double ESingletonExprBase::getWeight() const { return 20.0; }

// --- hedged terms -----------------------------------------------------------

EModifTermBase::EModifTermBase(CExprContext* context, int hedge)
    : ETermBase(context), m_hedge(hedge) {
  m_type = EXPR_MODIF_TERM;
}

std::string EModifTermBase::toString(bool longForm) const {
  const CExprModel& model = modelOf(this);
  if (m_hedge == HEDGE_NONE || isDefaultHedge(model, m_hedge)) return "";
  if (m_hedge == HEDGE_ABOUT) return "about ";
  if (m_hedge == HEDGE_NOT) return longForm ? "not " : "no ";
  // at() turns an index outside the model into std::out_of_range; the
  // counted pointer turns a null entry into refc::NullPointerException.
  const refc::CountedPtr<CHedge>& hedge = model.m_hedges.at(m_hedge);
  return (longForm ? hedge->m_name : hedge->m_abbrev) + " ";
}

EFuzzyNumberBase::EFuzzyNumberBase(CExprContext* context, int hedge, double value)
    : EModifTermBase(context, hedge), m_value(value) {
  m_type = EXPR_FUZZY_NUMBER;
}

std::string EFuzzyNumberBase::toString(bool longForm) const {
  std::ostringstream out;
  classicStream(out) << EModifTermBase::toString(longForm) << m_value;
  return bracketed(this, out.str());
}

void EFuzzyNumberBase::rescale(double newLow, double newHigh, double oldLow, double oldHigh) {
  m_value = (m_value - oldLow) / (oldHigh - oldLow) * (newHigh - newLow) + newLow;
}

void EFuzzyNumberBase::clamp(double low, double high) { m_value = clampValue(low, m_value, high); }

bool EFuzzyNumberBase::isInRange(double low, double high) const {
  return low <= m_value && m_value <= high;
}

double EFuzzyNumberBase::getWeight() const { return 20.0; }

bool EFuzzyNumberBase::lessThan(const ELingExprBase& other) const {
  return m_value < dynamic_cast<const EFuzzyNumberBase&>(other).m_value;
}

EFuzzyTermBase::EFuzzyTermBase(CExprContext* context, int hedge, int atomic)
    : EModifTermBase(context, hedge), m_sign(0), m_atomic(atomic) {
  m_type = EXPR_FUZZY_TERM;
}

EFuzzyTermBase::EFuzzyTermBase(CExprContext* context, int sign, int hedge, int atomic)
    : EModifTermBase(context, hedge), m_sign(sign), m_atomic(atomic) {
  m_type = EXPR_FUZZY_TERM;
}

std::string EFuzzyTermBase::toString(bool longForm) const {
  const refc::CountedPtr<CAtomicTerm>& atomic = modelOf(this).m_atomics.at(m_atomic);
  return bracketed(this, signPrefix(m_sign) + EModifTermBase::toString(longForm) +
                             (longForm ? atomic->m_name : atomic->m_abbrev));
}

bool EFuzzyTermBase::check() const {
  if (m_sign == -1 && !isBothsided(this)) {
    throw syntax_expression(0, "negative term is not allowed in this context", toString(true));
  }
  return true;
}

// Zero is the narrowest atomic term and medium the widest.
double EFuzzyTermBase::getWeight() const {
  switch (m_atomic) {
    case 0:
      return 0.0;
    case 1:
    case 3:
      return 1.0;
    case 2:
      return 2.0;
    default:
      KYN_ASSERT(false);
      return 0.0;
  }
}

// "not very small" would read as "(not very) small"; only a term without a
// written hedge, or one in brackets, may be negated.
bool EFuzzyTermBase::canBeNegated() const {
  return isDefaultHedge(modelOf(this), m_hedge) || m_inBrackets;
}

// Orders terms along the scale: -big ... -zero, zero, small, medium, big.
// Within small and medium the hedge indexes ascend, within big they descend,
// and the negative side mirrors all of it.
bool EFuzzyTermBase::lessThan(const ELingExprBase& other) const {
  const EFuzzyTermBase& that = dynamic_cast<const EFuzzyTermBase&>(other);
  const int s = m_sign < 0 ? -1 : 1;
  const int s2 = that.m_sign < 0 ? -1 : 1;
  if (s != s2) return s == -1;
  if (m_atomic != that.m_atomic) return m_atomic * s < that.m_atomic * s;
  const int d = m_atomic < 3 ? s : -s;
  return m_hedge * d < that.m_hedge * d;
}

bool EFuzzyTermBase::equals(const ELingExprBase& other) const {
  const EFuzzyTermBase& that = dynamic_cast<const EFuzzyTermBase&>(other);
  return m_atomic == that.m_atomic && m_hedge == that.m_hedge && (m_sign < 0) == (that.m_sign < 0);
}

EUserTermBase::EUserTermBase(CExprContext* context, int index)
    : ETermBase(context), m_index(index) {
  m_type = EXPR_USER_TERM;
}

double EUserTermBase::getWeight() const { return 10.0; }

// --- compound nodes ---------------------------------------------------------

EBinaryExprBase::EBinaryExprBase(CExprContext* context, ELingExprBase* left, int connective,
                                 ELingExprBase* right)
    : EFuzzyExprBase(context), m_left(left), m_right(right), m_connective(connective) {
  m_type = EXPR_BINARY;
}

EBinaryExprBase::~EBinaryExprBase() {
  delete m_left;
  delete m_right;
}

// The connective reads "and" or "or" in both forms.
std::string EBinaryExprBase::toString(bool longForm) const {
  return bracketed(this, m_left->toString(longForm) + " " + connectiveName(m_connective) + " " +
                             m_right->toString(longForm));
}

double EBinaryExprBase::getWeight() const { return 20.0; }

ENegationExprBase::ENegationExprBase(CExprContext* context, ELingExprBase* operand)
    : EFuzzyExprBase(context), m_expr(operand) {
  m_type = EXPR_NEGATION;
}

ENegationExprBase::~ENegationExprBase() { delete m_expr; }

std::string ENegationExprBase::toString(bool longForm) const {
  return bracketed(this, (longForm ? "not " : "no ") + m_expr->toString(longForm));
}

double ENegationExprBase::getWeight() const { return 20.0; }

// "not not small" is rejected; "not (not small)" is fine.
bool ENegationExprBase::canBeNegated() const { return m_inBrackets; }

bool ENegationExprBase::lessThan(const ELingExprBase& other) const {
  return operandLess(m_expr, dynamic_cast<const ENegationExprBase&>(other).m_expr);
}

bool ENegationExprBase::equals(const ELingExprBase& other) const {
  return operandEquals(m_expr, dynamic_cast<const ENegationExprBase&>(other).m_expr);
}

EAtLeastExprBase::EAtLeastExprBase(CExprContext* context, ELingExprBase* operand)
    : EFuzzyExprBase(context), m_expr(operand) {
  m_type = EXPR_AT_LEAST;
}

EAtLeastExprBase::~EAtLeastExprBase() { delete m_expr; }

std::string EAtLeastExprBase::toString(bool longForm) const {
  return bracketed(this, (longForm ? "at least " : "atl ") + m_expr->toString(longForm));
}

bool EAtLeastExprBase::lessThan(const ELingExprBase& other) const {
  return operandLess(m_expr, dynamic_cast<const EAtLeastExprBase&>(other).m_expr);
}

bool EAtLeastExprBase::equals(const ELingExprBase& other) const {
  return operandEquals(m_expr, dynamic_cast<const EAtLeastExprBase&>(other).m_expr);
}

EAtMostExprBase::EAtMostExprBase(CExprContext* context, ELingExprBase* operand)
    : EFuzzyExprBase(context), m_expr(operand) {
  m_type = EXPR_AT_MOST;
}

EAtMostExprBase::~EAtMostExprBase() { delete m_expr; }

std::string EAtMostExprBase::toString(bool longForm) const {
  return bracketed(this, (longForm ? "at most " : "atm ") + m_expr->toString(longForm));
}

bool EAtMostExprBase::lessThan(const ELingExprBase& other) const {
  return operandLess(m_expr, dynamic_cast<const EAtMostExprBase&>(other).m_expr);
}

bool EAtMostExprBase::equals(const ELingExprBase& other) const {
  return operandEquals(m_expr, dynamic_cast<const EAtMostExprBase&>(other).m_expr);
}
