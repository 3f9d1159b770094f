// The one-sided "new" linguistic context.
#include "lingset/lingset_new.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/fuzzyset_param.h"
#include "fuzzyset/shape_classification.h"
#include "parser_expression/FEParser.h"
#include "parser_expression/expr.h"
#include "parser_expression/expression_base.h"
#include "parser_expression/expression_factory.h"
#include "support/syntax_error.h"

namespace {

// Grid resolution on which expressions are defuzzified and approximated.
const int kAnalysisPoints = 301;

}  // namespace

// Piecewise quadratic S-curve: 0 below a, rising as a parabola to (b - a) / (c - a) at b, then a
// second parabola up to 1 at c. With a = 0, b = 0.5, c = 1: y = 0.25 gives 0.0625 / 0.5 = 0.125,
// and y = 0.75 gives 1 - 0.0625 / 0.5 = 0.875. Testing y >= c first means that when b equals c no
// division by c - b is reached, and when a equals c no division happens at all.
double hedgeFunction(double y, double a, double b, double c) {
  if (y >= c) return 1.0;
  if (y < a) return 0.0;
  if (y < b) return (y - a) * (y - a) / ((b - a) * (c - a));
  return 1.0 - (c - y) * (c - y) / ((c - b) * (c - a));
}

// Linear degree of x over [low, high] for the horizon kind. Kind 0 falls from 1 at low to 0 at
// typical. Kind 1 rises from 0 at low to 1 at typical, then falls back to 0 at high. Kind 2 is 0
// up to typical and reaches 1 at high. Any other kind gives 0.
double horizon(double x, double low, double typical, double high, int kind) {
  switch (kind) {
    case 0:
      return x < typical ? (typical - x) / (typical - low) : 0.0;
    case 1:
      return x <= typical ? (x - low) / (typical - low) : (high - x) / (high - typical);
    case 2:
      return x > typical ? (x - typical) / (high - typical) : 0.0;
    // With low = 0 and typical = 50 the peak sits at 2, so x = 1 gives 0.5 and every x from 2 up
    // gives 0.
    case 3: {
      // zero: a small term squeezed into the first 25th of the way to typical
      const double zeroTypical = low + (typical - low) / 25;
      return x < zeroTypical ? (zeroTypical - x) / (zeroTypical - low) : 0.0;
    }
    default:
      return 0.0;
  }
}

// Point i of n evenly spaced points, 0 at low and n - 1 at high, so n must be at least 2. With low
// 0, high 10, n 6: i = 2 gives 4.
double gridPoint(int i, double low, double high, int n) { return i * (high - low) / (n - 1) + low; }

// The constructor arguments become the given geometry, from which fitInterval derives every later
// typical value.
CNewLSettings::CNewLSettings(CExprModel* model, double low, double high, double typical)
    : CBasicSettings(low, high),
      m_typical(typical),
      m_exprContext(new CExprContext()),
      m_givenLow(low),
      m_givenHigh(high),
      m_givenTypical(typical) {
  // model is stored, not owned: only m_exprContext is deleted by the destructor.
  m_exprContext->m_bothsided = false;
  m_exprContext->m_model = model;
  // From here on the parser builds expressions that sample themselves here.
  m_builderFactory->m_settings = this;
  m_builderFactory->m_context = m_exprContext;
}

CNewLSettings::~CNewLSettings() { delete m_exprContext; }

const char* CNewLSettings::getTypeName() const { return "new"; }

int CNewLSettings::getKind() const { return CONTEXT_NEW; }

CExprModel* CNewLSettings::model() const { return m_exprContext->m_model; }

// Moves p from [anchor, oldEnd] to the same fraction of [newAnchor, newEnd]. p = 30 on [0, 100]
// moved to [0, 200] gives 60. When anchor equals oldEnd the fraction is not finite and p comes
// back unchanged.
double CNewLSettings::keepRelativePlace(double p, double anchor, double oldEnd, double newAnchor,
                                        double newEnd) {
  // The round trip through the relative place may move p by a rounding step.
  if (newAnchor == anchor && newEnd == oldEnd) return p;
  const double place = (p - anchor) / (oldEnd - anchor);
  if (!std::isfinite(place)) return p;
  return newAnchor + place * (newEnd - newAnchor);
}

// The typical value is always derived from the given geometry, not from the current one, so
// repeated fits do not drift. Given [0, 100] with typical 30: a fit to [0, 200] gives 60, and a
// fit back to [0, 100] gives 30 again. If m_typical had been set to 40, 40 would not match the
// derived 30, and [0, 100] with 40 would become the given geometry.
void CNewLSettings::fitInterval(double low, double high) {
  const double oldLow = getUnivLow(), oldHigh = getUnivHigh();
  // Unchanged bounds leave the typical value exactly as it is.
  if (low == oldLow && high == oldHigh) return;
  // A typical value that no fit from the given geometry would give was set
  // by other means: from here on the current geometry is the given one.
  const double fitted = keepRelativePlace(m_givenTypical, m_givenLow, m_givenHigh, oldLow, oldHigh);
  if (!sameValue(m_typical, fitted)) {
    m_givenLow = oldLow;
    m_givenHigh = oldHigh;
    m_givenTypical = m_typical;
  }
  m_typical = keepRelativePlace(m_givenTypical, m_givenLow, m_givenHigh, low, high);
  CBasicSettings::fitInterval(low, high);
}

// Checks only the range of the two indexes; a null entry inside that range still passes.
bool CNewLSettings::hasExpression(int atomic, int hedge) const {
  const CExprModel* m = model();
  return atomic >= 0 && hedge >= 0 && atomic < static_cast<int>(m->m_atomics.size()) &&
         hedge < static_cast<int>(m->m_hedges.size());
}

void CNewLSettings::checkGrid(double low, double high, int n) {
  // Written so that NaN bounds fail too.
  if (!(low < high))
    throw std::runtime_error("linguistic context: the interval is empty (low must lie below high)");
  if (n < 2) throw std::runtime_error("linguistic context: a grid needs at least 2 points");
}

// Needs low < typical < high on a grid of at least 2 points. The NaN argument of checkGrid holds
// here as well.
void CNewLSettings::checkGeometry(double low, double typical, double high, int n) {
  checkGrid(low, high, n);
  if (!(low < typical && typical < high))
    throw std::runtime_error(
        "linguistic context: the typical value must lie strictly between low and high");
}

// Writes n samples into out, which must hold n doubles. Point i is low + i * (high - low) / (n -
// 1), and its value is hedgeFunction(horizon(...)) with the hedge's first three parameters as a,
// b, c.
void CNewLSettings::sampleExpression(const CAtomicTerm& atomic, const CHedge& hedge, double low,
                                     double typical, double high, int n, double* out) {
  const double a = hedge.m_params[0], b = hedge.m_params[1], c = hedge.m_params[2];
  const int kind = atomic.m_horizon;
  const double width = high - low;
  for (int i = 0; i < n; ++i) {
    const double x = i * width / (n - 1) + low;
    out[i] = hedgeFunction(horizon(x, low, typical, high, kind), a, b, c);
  }
}

// Looks the names up with indexOf, kind 0 for atomic terms and 1 for hedges. An index that
// hasExpression rejects ends in a null result.
CFuzzyDiscreteSet* CNewLSettings::createExprSetByName(const std::string& atomicName,
                                                      const std::string& hedgeName, int sign, int n,
                                                      int nLeft) {
  CExprModel* m = model();
  const int atomic = m->indexOf(atomicName, 0);
  const int hedge = m->indexOf(hedgeName, 1);
  return createExprSet(atomic, hedge, sign, n, nLeft);
}

// In a one-sided context sign and nLeft play no part. The unique_ptr frees the set if sampling
// throws before the set is handed to the caller.
CFuzzyDiscreteSet* CNewLSettings::createExprSet(int atomic, int hedge, int /*sign*/, int n,
                                                int /*nLeft*/) {
  if (!hasExpression(atomic, hedge)) return nullptr;
  CExprModel* m = model();
  if (m->m_atomics[atomic] == nullptr) throw new refc::NullPointerException();
  // The geometry is judged before any counted reference is taken, so that a
  // refusal leaves every count of the model as it was.
  const double low = getUnivLow(), high = getUnivHigh();
  checkGeometry(low, m_typical, high, n);
  // Held for the duration of the call, so that the entries outlive it.
  refc::CountedPtr<CHedge> h = m->m_hedges[hedge];
  refc::CountedPtr<CAtomicTerm> a = m->m_atomics[atomic];
  const CAtomicTerm& term = *a;
  const CHedge& hedgeRef = *h;
  std::unique_ptr<CFuzzyDiscreteSet> set(new CFuzzyDiscreteSet(n, nullptr, low, high));
  set->m_values = new double[n];
  sampleExpression(term, hedgeRef, low, m_typical, high, n, set->m_values);
  return set.release();
}

// Every point of the support has degree 1, whatever the sign.
CFuzzyDiscreteSet* CNewLSettings::createSupportSet(int /*sign*/, int n, int /*nLeft*/) {
  const double low = getUnivLow(), high = getUnivHigh();
  checkGrid(low, high, n);
  CFuzzyDiscreteSet* set = new CFuzzyDiscreteSet(n, 1.0, low, high);
  set->setTemp();
  return set;
}

CFuzzyDiscreteSet* CNewLSettings::createConstantSet(int n, double value, int /*nLeft*/) {
  const double low = getUnivLow(), high = getUnivHigh();
  checkGrid(low, high, n);
  return new CFuzzyDiscreteSet(n, value, low, high);
}

// Sample i is taken at the i-th of n even points of the set's own universe and stored at the i-th
// grid point of the context. The clamp catches rounding at i = n - 1 that would land past setHigh.
CFuzzyDiscreteSet* CNewLSettings::discretize(CFuzzySet* set, int n, int /*nLeft*/) {
  const double low = getUnivLow(), high = getUnivHigh();
  checkGrid(low, high, n);
  // Sampled evenly over the set's own universe, as toDiscrete does, and laid
  // over the context's interval: when the context's bounds have moved since
  // the set was made, the set follows them linearly.
  const double setLow = set->getUnivLow(), setHigh = set->getUnivHigh();
  std::unique_ptr<CFuzzyDiscreteSet> result(new CFuzzyDiscreteSet(n, nullptr, low, high));
  result->m_values = new double[n];
  const double width = setHigh - setLow;
  for (int i = 0; i < n; ++i) {
    double x = setLow + width * i / (n - 1);
    if (x > setHigh) x = setHigh;
    result->m_values[i] = set->membership(&x);
  }
  return result.release();
}

// getUserTerm asserts the index; the set stays owned by the user term.
CFuzzyDiscreteSet* CNewLSettings::discretizeUserTerm(int index, int n, int nLeft) {
  CUserTerm* term = getUserTerm(index);
  return discretize(term->m_set, n, nLeft);
}

// The shape points sit at x ± width * d / 4 and x ± width * d / 2, clamped to the interval. With
// [0, 10] and width 0.2 they are 4, 4.5, 5, 5, 5.5 and 6 around x = 5. For x = 0.3 both left
// points clamp to 0.
CFuzzyDiscreteSet* CNewLSettings::createFuzzyNumberSet(double x, int n, double width, int nLeft) {
  const double low = getUnivLow(), high = getUnivHigh();
  checkGrid(low, high, n);
  // Written so that NaN fails as well: the quadratic set must not see it.
  if (!(low <= x && x <= high)) {
    // Printed as the expression prints itself: a decimal point whatever the
    // process's locale.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "about " << x;
    throw syntax_expression(0, "fuzzy number out of context", text.str());
  }
  if (!(width >= 0))
    throw std::runtime_error("linguistic context: a fuzzy number needs a width of 0 or more");
  const double d = high - low;
  const double g = width * d / 2;
  const double c = width * d / 4;
  CFuzzyQuadraticSet number(std::max(low, x - g), std::max(low, x - c), x, x, std::min(high, x + c),
                            std::min(high, x + g), low, high);
  return discretize(&number, n, nLeft);
}

// The expression is rebuilt by name on 301 points without a sign. Its shape class and the indexes
// of its levels give the crisp value.
double CNewLSettings::defuzzify(const refc::CountedPtr<CExprRecord>& record) {
  const CExprRecord& r = *record;  // null: refc::NullPointerException*
  const std::string atomicName = r.m_atomic->m_name;
  const std::string hedgeName = r.m_hedge->m_name;
  std::unique_ptr<CFuzzyDiscreteSet> s(
      createExprSetByName(atomicName, hedgeName, 0, kAnalysisPoints, 0));
  if (!s) throw std::runtime_error("defuzzify: the expression is not in the hedge model");
  const double low = getUnivLow(), high = getUnivHigh();
  int firstAbove, lastAbove, firstMax, lastMax;
  ShapeKind kind = ClassifySimpleExpressionShape(*s, 0, low, high, kAnalysisPoints, 0, firstAbove,
                                                 lastAbove, firstMax, lastMax);
  return ShapeToCrispValue(kind, *s, low, high, kAnalysisPoints, firstAbove, lastAbove, firstMax,
                           lastMax);
}

// Each allowed hedge and atomic pair is tried. Degrees are capped at 0.9, so every pair at 0.9 or
// more ties, and the tie goes to the lower specificity. With degrees 0.95 and 0.92 both count as
// 0.9. On a full tie the first pair found is kept. If no pair has a nonzero degree at x, the
// record is built from empty hedge and atomic pointers.
bool CNewLSettings::approximateExpr(double x, refc::CountedPtr<CExprRecord>& result, int mode) {
  const double low = getUnivLow(), high = getUnivHigh();
  if (!(low <= x && x <= high))
    throw std::runtime_error("approximateExpr: the value lies outside the context's interval");
  CExprModel* m = model();
  double best = 0.0;
  double bestSpecificity = 0.0;
  bool found = false;
  refc::CountedPtr<CHedge> bestHedge;
  refc::CountedPtr<CAtomicTerm> bestAtomic;
  for (size_t ai = 0; ai < m->m_atomics.size(); ++ai) {
    const refc::CountedPtr<CAtomicTerm>& a = m->m_atomics[ai];
    for (size_t hi = 0; hi < m->m_hedges.size(); ++hi) {
      const refc::CountedPtr<CHedge>& h = m->m_hedges[hi];
      if (!m->isAllowed(h->m_name, a->m_name, mode)) continue;
      std::unique_ptr<CFuzzyDiscreteSet> s(
          createExprSetByName(a->m_name, h->m_name, 0, kAnalysisPoints, 0));
      if (!s) continue;
      const double d = s->membership(&x);
      if (d == 0) continue;
      const double specificity = CExprRecord(h, a, 1).getSpecificity();
      const double c = d < 0.9 ? d : 0.9;
      if (c > best || (found && c == best && specificity < bestSpecificity)) {
        found = true;
        best = c;
        bestSpecificity = specificity;
        bestHedge = h;
        bestAtomic = a;
      }
    }
  }
  result = refc::CountedPtr<CExprRecord>(new CExprRecord(bestHedge, bestAtomic, 1));
  return true;
}

// Expressions of different m_type are ordered by type alone; only equal types compare with
// lessThan.
bool CNewLSettings::lessThan(const char* first, const char* second) {
  refc::CountedPtr<ELingExprBase> a = m_parser->parse(first);
  refc::CountedPtr<ELingExprBase> b = m_parser->parse(second);
  if (a->m_type != b->m_type) return a->m_type < b->m_type;
  return a->lessThan(*b);
}

// Equality needs the same m_type and then equals; a parse error propagates to the caller.
bool CNewLSettings::isEqual(const char* first, const char* second) {
  refc::CountedPtr<ELingExprBase> a = m_parser->parse(first);
  refc::CountedPtr<ELingExprBase> b = m_parser->parse(second);
  if (a->m_type != b->m_type) return false;
  return a->equals(*b);
}

// When matchPrefix gives 0 for name, name is returned as it stands. Otherwise the sign is the
// first '-' anywhere in expression, else the first '+', and only the text after it is parsed.
std::string CNewLSettings::rewriteExpression(const std::string& expression,
                                             const std::string& name) {
  CExprModel* m = model();
  int kind = -1, index = -1;
  if (m->matchPrefix(name.c_str(), &kind, &index) == 0) return name;

  std::string sign;
  std::string rest = expression;
  std::string::size_type at = expression.find('-');
  if (at != std::string::npos) {
    sign = "-";
  } else {
    at = expression.find('+');
    if (at != std::string::npos) sign = "+";
  }
  if (!sign.empty()) rest = expression.substr(at + 1);

  std::string hedgeText, atomicText;
  refc::CountedPtr<ELingExprBase> parsed = m_parser->parse(rest.c_str());
  // Only a fuzzy term supplies hedge and atomic abbreviations. Any other parse result leaves both
  // empty.
  if (const EFuzzyTermBase* term = dynamic_cast<const EFuzzyTermBase*>(parsed.get())) {
    // A hedge index that names no entry of the model has no text.
    if (term->m_hedge >= 0 && term->m_hedge < static_cast<int>(m->m_hedges.size()))
      hedgeText = m->m_hedges[term->m_hedge]->m_abbrev;
    if (term->m_atomic >= 0 && term->m_atomic < static_cast<int>(m->m_atomics.size()))
      atomicText = m->m_atomics[term->m_atomic]->m_abbrev;
  }

  // The part that name matches (kind 1 a hedge, kind 0 an atomic term) replaces that part of the
  // parsed expression. So a hedge name swaps the hedge and keeps the atomic term and the sign.
  m->matchPrefix(name.c_str(), &kind, &index);
  if (kind == 1)
    hedgeText = m->m_hedges[index]->m_abbrev;
  else if (kind == 0)
    atomicText = m->m_atomics[index]->m_abbrev;

  // A blank separates the two parts only when both are present.
  if (!hedgeText.empty() && !atomicText.empty()) return sign + hedgeText + " " + atomicText;
  return sign + hedgeText + atomicText;
}
