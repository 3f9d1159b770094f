// The two-sided "new" linguistic context.
#include "lingset/lingset_bothsided.h"

#include <algorithm>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/shape_classification.h"
#include "parser_expression/expression_base.h"
#include "parser_expression/hedge_model.h"
#include "support/counted_ptr.h"

namespace {

// Points per side on which expressions are defuzzified.
const int kAnalysisPoints = 301;

void checkSides(double low, double centre, double high, int n, int nLeft) {
  // Written so that NaN bounds fail too.
  if (!(low < centre && centre < high))
    throw std::runtime_error(
        "two-sided linguistic context: the centre must lie strictly between low and high");
  if (n < 2 || nLeft < 2)
    throw std::runtime_error(
        "two-sided linguistic context: a grid needs at least 2 points on each side of the centre");
}

}  // namespace

CNewLBothsidedSettings::CNewLBothsidedSettings(CExprModel* model, double centre, double high,
                                               double low, double typical, double leftTypical)
    : CNewLSettings(model, low, high, typical),
      m_leftUniv(low, centre, 1),
      m_leftTypical(leftTypical),
      m_givenCentre(centre),
      m_givenLeftTypical(leftTypical) {
  m_exprContext->m_bothsided = true;
}

CNewLBothsidedSettings::~CNewLBothsidedSettings() {}

int CNewLBothsidedSettings::getKind() const { return CONTEXT_NEW_BOTHSIDED; }

double CNewLBothsidedSettings::getCentre() const { return m_leftUniv.m_bounds[0].high; }

double CNewLBothsidedSettings::getUnivLow() const { return m_leftUniv.m_bounds[0].low; }

void CNewLBothsidedSettings::setUnivLow(double low) { m_leftUniv.m_bounds[0].low = low; }

bool CNewLBothsidedSettings::followsGivenGeometry() const {
  const double centre = getCentre();
  return sameValue(centre, m_givenCentre) &&
         sameValue(m_typical, keepRelativePlace(m_givenTypical, m_givenCentre, m_givenHigh, centre,
                                                getUnivHigh())) &&
         sameValue(m_leftTypical, keepRelativePlace(m_givenLeftTypical, m_givenCentre, m_givenLow,
                                                    centre, getUnivLow()));
}

void CNewLBothsidedSettings::fitInterval(double low, double high) {
  const double oldLow = getUnivLow(), centre = getCentre(), oldHigh = getUnivHigh();
  if (low != oldLow || high != oldHigh) {
    // Written so that NaN bounds fail too.
    if (!(low < centre && centre < high)) {
      std::ostringstream text;
      text.imbue(std::locale::classic());
      text << "two-sided linguistic context: the centre " << centre
           << " lies outside the interval [" << low << ", " << high << "]";
      throw std::runtime_error(text.str());
    }
    // A geometry that no fit from the given one would give was set by other
    // means: from here on it is the given one.
    if (!followsGivenGeometry()) {
      m_givenLow = oldLow;
      m_givenCentre = centre;
      m_givenHigh = oldHigh;
      m_givenTypical = m_typical;
      m_givenLeftTypical = m_leftTypical;
    }
    m_typical = keepRelativePlace(m_givenTypical, centre, m_givenHigh, centre, high);
    m_leftTypical = keepRelativePlace(m_givenLeftTypical, centre, m_givenLow, centre, low);
    setUnivLow(low);
    setUnivHigh(high);
  }
  // Other code reads the interval from the main universe (the output
  // variable block's symmetry test): its low bound is kept equal to low.
  m_mainUniv.m_bounds[0].low = low;
  updateSymmetric();
}

CFuzzyDiscreteSet* CNewLBothsidedSettings::createExprSet(int atomic, int hedge, int sign, int n,
                                                         int nLeft) {
  if (!hasExpression(atomic, hedge)) return nullptr;
  CExprModel* m = model();
  const refc::CountedPtr<CAtomicTerm>& entry = m->m_atomics[atomic];
  bool left, right;
  if (sign == 0) {
    // Only the zero term without a sign spans both parts.
    const bool zero = entry->m_abbrev == "ze";  // null entry: refc::NullPointerException*
    left = zero;
    right = true;
  } else if (sign == 1) {
    left = false;
    right = true;
  } else if (sign == -1) {
    left = true;
    right = false;
  } else {
    return nullptr;
  }
  if (entry == nullptr) throw new refc::NullPointerException();
  // The geometry is judged before any counted reference is taken, so that a
  // refusal leaves every count of the model as it was.
  const double low = getUnivLow(), centre = getCentre(), high = getUnivHigh();
  checkSides(low, centre, high, n, nLeft);
  if (left) checkGeometry(0.0, centre - m_leftTypical, centre - low, nLeft);
  if (right) checkGeometry(centre, m_typical, high, n);
  // Held for the duration of the call, so that the entries outlive it.
  refc::CountedPtr<CHedge> h = m->m_hedges[hedge];
  refc::CountedPtr<CAtomicTerm> a = entry;
  const CAtomicTerm& term = *a;
  const CHedge& hedgeRef = *h;

  std::unique_ptr<CFuzzyDiscreteBothsidedSet> set(
      new CFuzzyDiscreteBothsidedSet(n, nLeft, nullptr, low, high, centre));
  const int total = n + nLeft - 1;
  double* values = set->m_values = new double[total];
  // Only the part that no expression covers is cleared.
  if (!left) std::fill(values, values + (nLeft - 1), 0.0);
  if (!right) std::fill(values + nLeft, values + total, 0.0);
  if (left) {
    // The left part is a one-sided set over the distance from the centre; its
    // value k belongs to index nLeft - 1 - k, so it is sampled in place and
    // turned round.
    sampleExpression(term, hedgeRef, 0.0, centre - m_leftTypical, centre - low, nLeft, values);
    std::reverse(values, values + nLeft);
  }
  if (right) {
    // Written after the left part, so the centre takes the right part's value.
    sampleExpression(term, hedgeRef, centre, m_typical, high, n, values + (nLeft - 1));
  }
  return set.release();
}

CFuzzyDiscreteSet* CNewLBothsidedSettings::createSupportSet(int sign, int n, int nLeft) {
  const double low = getUnivLow(), centre = getCentre(), high = getUnivHigh();
  checkSides(low, centre, high, n, nLeft);
  const int total = n + nLeft - 1;
  CFuzzyDiscreteBothsidedSet* set = new CFuzzyDiscreteBothsidedSet(
      n, nLeft, sign == 1 || sign == -1 ? 0.0 : 1.0, low, high, centre);
  // The centre belongs to neither signed side, so a negated signed term stays
  // on its own side.
  if (sign == 1)
    for (int k = nLeft; k < total; ++k) set->m_values[k] = 1.0;
  else if (sign == -1)
    for (int k = 0; k < nLeft - 1; ++k) set->m_values[k] = 1.0;
  set->setTemp();
  return set;
}

CFuzzyDiscreteSet* CNewLBothsidedSettings::createConstantSet(int n, double value, int nLeft) {
  const double low = getUnivLow(), centre = getCentre(), high = getUnivHigh();
  checkSides(low, centre, high, n, nLeft);
  return new CFuzzyDiscreteBothsidedSet(n, nLeft, value, low, high, centre);
}

CFuzzyDiscreteSet* CNewLBothsidedSettings::discretize(CFuzzySet* set, int n, int nLeft) {
  const double low = getUnivLow(), centre = getCentre(), high = getUnivHigh();
  checkSides(low, centre, high, n, nLeft);
  const double setLow = set->getUnivLow(), setHigh = set->getUnivHigh();
  // A set made over another interval (the bounds moved after it was made)
  // is laid linearly over [low, high]; over the same interval this is plain
  // sampling at the grid points.
  const bool sameInterval = setLow == low && setHigh == high;
  const double scale = (setHigh - setLow) / (high - low);
  std::unique_ptr<CFuzzyDiscreteBothsidedSet> result(
      new CFuzzyDiscreteBothsidedSet(n, nLeft, 0.0, low, high, centre));
  double* values = result->m_values;
  const int total = n + nLeft - 1;
  for (int k = 0; k < total; ++k) {
    double p;
    if (k < nLeft - 1)
      p = low + k * (centre - low) / (nLeft - 1);
    else if (k == total - 1)
      p = high;
    else
      p = centre + (k - (nLeft - 1)) * (high - centre) / (n - 1);
    double x = sameInterval ? p : setLow + (p - low) * scale;
    if (x < setLow) x = setLow;
    if (x > setHigh) x = setHigh;
    values[k] = set->membership(&x);
  }
  return result.release();
}

double CNewLBothsidedSettings::defuzzify(const refc::CountedPtr<CExprRecord>& record) {
  const CExprRecord& r = *record;  // null: refc::NullPointerException*
  const std::string atomicName = r.m_atomic->m_name;
  const std::string hedgeName = r.m_hedge->m_name;
  std::unique_ptr<CFuzzyDiscreteSet> s(
      createExprSetByName(atomicName, hedgeName, r.m_sign, kAnalysisPoints, kAnalysisPoints));
  if (!s) throw std::runtime_error("defuzzify: the expression is not in the hedge model");
  const double low = getUnivLow(), centre = getCentre(), high = getUnivHigh();
  const int total = 2 * kAnalysisPoints - 1;
  int firstAbove, lastAbove, firstMax, lastMax;
  ShapeKind kind = ClassifySimpleExpressionShape(*s, 1, low, high, total, kAnalysisPoints - 1,
                                                 firstAbove, lastAbove, firstMax, lastMax);
  // Indexes are placed on the real two-sided grid: the even mapping over
  // [low, high] is wrong whenever the centre is not midway.
  return kyn::detail::ShapeToCrispValueTwoSided(kind, *s, low, centre, high, kAnalysisPoints,
                                                kAnalysisPoints, firstAbove, firstMax, lastMax);
}

bool CNewLBothsidedSettings::approximateExpr(double x, refc::CountedPtr<CExprRecord>& result,
                                             int mode) {
  const double low = getUnivLow(), centre = getCentre(), high = getUnivHigh();
  if (!(low <= x && x <= high))
    throw std::runtime_error("approximateExpr: the value lies outside the context's interval");
  if (x > centre) {
    CNewLSettings right(model(), centre, high, m_typical);
    right.approximateExpr(x, result, mode);
    result->m_sign = 1;
  } else {
    // The left part mirrored about the centre.
    CNewLSettings left(model(), centre, 2 * centre - low, 2 * centre - m_leftTypical);
    left.approximateExpr(2 * centre - x, result, mode);
    result->m_sign = -1;
  }
  return true;
}
