// Defuzzification methods of one set per succedent: centre of gravity (plain
// and above the floor), the defuzzification of evaluative linguistic
// expressions (simple, simple with centre of gravity, strict) and the mean of
// maxima; and the defuzzification table.
#include <cmath>
#include <stdexcept>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/shape_classification.h"
#include "inference/defuzz.h"
#include "inference/detail/method_support.h"
#include "lingset/lingset_base.h"
#include "rulebase/rulebase_base.h"

using namespace kyn::detail;

namespace {

// The grid of one succedent as the defuzzification reads it: n evenly spaced
// points over [low, high]; a two-sided grid must be evenly spaced across the
// centre too, and then gives the shape classifications its centre index.
struct SuccedentGrid {
  SuccedentGrid(CRuleBase* rb, int i) {
    const int var = -(i + 1);
    const CSettings* context = rb->getVariable(var)->m_context;
    n = rb->getPointCount(var);
    low = context->getUnivLow();
    high = context->getUnivHigh();
    twoSided = 0;
    centre = 0;
    if (context->getKind() == CONTEXT_NEW_BOTHSIDED) {
      const double c = context->getCentre();
      const int nLeft = rb->getLeftPointCount(var);
      const int nRight = rb->getRightPointCount(var);
      if ((c - low) / (nLeft - 1) != (high - c) / (nRight - 1))
        throw std::runtime_error(
            "Not implemented recomputation of fuzzy set for non-equidistant discretizations");
      twoSided = 1;
      centre = nLeft - 1;
    }
  }
  double clamp(double x) const { return x < low ? low : (x > high ? high : x); }

  int n;
  double low;
  double high;
  int twoSided;  // the shape classifications' flag
  int centre;    // index of the centre of a two-sided grid
};

double centerOfGravity(const double* d, const SuccedentGrid& g, bool aboveFloor) {
  double sum = 0;
  double moment = 0;
  if (aboveFloor) {
    // Only the points strictly above the lowest degree (at most 1) weigh.
    double floor = 1;
    for (int k = 0; k < g.n; ++k)
      if (d[k] < floor) floor = d[k];
    for (int k = 0; k < g.n; ++k) {
      if (!(d[k] > floor)) continue;
      sum += d[k];
      moment += k * d[k];
    }
  } else {
    // Every point weighs. A point of degree 0 changes neither sum: adding a
    // zero leaves any sum but -0 as it is, and sums that start at +0 never
    // become -0. So only the stretch between the first and the last
    // non-zero degree is summed.
    int first = 0;
    while (first < g.n && d[first] == 0) ++first;
    int last = g.n - 1;
    while (last > first && d[last] == 0) --last;
    for (int k = first; k <= last; ++k) {
      sum += d[k];
      moment += k * d[k];
    }
  }
  if (g.n < 1 || sum == 0) return (g.low + g.high) / 2;
  return g.low + (moment / sum) / (g.n - 1) * (g.high - g.low);
}

int nearest(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// The strict DEE's centroid position (grid units) of a classified set.
double strictPosition(ShapeKind kind, const CFuzzyDiscreteSet& set, const SuccedentGrid& g,
                      int firstAbove, int lastAbove, int firstMax, int lastMax) {
  // What the window keeps of an overshoot beyond the grid's end or the centre,
  // and how far the centroid moves towards the end crossed.
  const double pull = 0.54;
  const double shift = 1 - 0.54;
  const int c = g.centre;
  switch (kind) {
    case SHAPE_SMALL: {
      const int t = nearest(lastMax - 0.577 * (lastAbove - lastMax));
      const int b = (g.twoSided && c <= lastMax) ? c : 0;
      if (t < b) {
        const int e = b - t;
        return IndexCentroid(set, t, nearest(lastAbove - pull * e)) - shift * e;
      }
      return IndexCentroid(set, t, lastAbove);
    }
    case SHAPE_MEDIUM:
      return IndexCentroid(set, firstAbove, lastAbove);
    case SHAPE_BIG: {
      const int t = nearest(firstMax + 0.577 * (firstMax - firstAbove));
      const int b = (g.twoSided && c > firstMax) ? c : g.n - 1;
      if (t > b) {
        const int e = t - b;
        return IndexCentroid(set, nearest(firstAbove + pull * e), t) + shift * e;
      }
      return IndexCentroid(set, firstAbove, t);
    }
    case SHAPE_ONE_POINT:
      return firstAbove;
    default:  // unrecognised
      return IndexCentroid(set, 0, g.n - 1);
  }
}

}  // namespace

namespace kyn::detail {

double defuzzifySuccedent(CRuleBase* rb, int i, const CFuzzyDiscreteSet& set, DefuzzKind kind) {
  const SuccedentGrid g(rb, i);
  std::vector<double> scratch;
  const double* d = gridDegrees(set, g.n, scratch);
  const double w = g.high - g.low;
  int firstAbove, lastAbove, firstMax, lastMax;
  switch (kind) {
    case DEFUZZ_SIMPLE_COG:
      return centerOfGravity(d, g, false);
    case DEFUZZ_MODIFIED_COG:
      return centerOfGravity(d, g, true);
    case DEFUZZ_SIMPLE_DEE: {
      const ShapeKind shape = ClassifySimpleExpressionShape(
          set, g.twoSided, g.low, g.high, g.n, g.centre, firstAbove, lastAbove, firstMax, lastMax);
      return g.clamp(ShapeToCrispValue(shape, set, g.low, g.high, g.n, firstAbove, lastAbove,
                                       firstMax, lastMax));
    }
    case DEFUZZ_SIMPLE_DEE_COG: {
      const ShapeKind shape = ClassifySimpleExpressionShape(
          set, g.twoSided, g.low, g.high, g.n, g.centre, firstAbove, lastAbove, firstMax, lastMax);
      if (shape == SHAPE_MEDIUM || shape == SHAPE_UNRECOGNISED)
        return g.clamp(g.low + w * IndexCentroid(set, 0, g.n - 1) / (g.n - 1));
      return g.clamp(ShapeToCrispValue(shape, set, g.low, g.high, g.n, firstAbove, lastAbove,
                                       firstMax, lastMax));
    }
    case DEFUZZ_STRICT_DEE: {
      const ShapeKind shape = ClassifyExpressionShape(set, g.twoSided, g.low, g.high, g.n, g.centre,
                                                      firstAbove, lastAbove, firstMax, lastMax);
      if (shape == SHAPE_CONSTANT) return (g.low + g.high) / 2;
      const double position =
          strictPosition(shape, set, g, firstAbove, lastAbove, firstMax, lastMax);
      return g.clamp(g.low + w * position / (g.n - 1));
    }
    case DEFUZZ_MEAN_OF_MAXIMA:
      return MiddleOfMaxima(set, g.low, g.high, g.n);
  }
  return 0;
}

double defuzzifyResult(CRuleBase* rb, CFuzzyDiscreteSet* set, DefuzzKind kind) {
  CFuzzyDiscreteSet* sets[1] = {set};
  struct Release {
    CFuzzyDiscreteSet* set;
    ~Release() {
      if (set != nullptr && set->isTemp()) delete set;
    }
  } release{set};
  if (set == nullptr) throw std::runtime_error("The inference gave no set to defuzzify.");
  return defuzzifySuccedent(rb, 0, *sets[0], kind);
}

}  // namespace kyn::detail

namespace {

// The frame of the one-set methods: one value per succedent, in order.
void defuzzifyAll(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out, DefuzzKind kind) {
  const ReleaseTemporaries release(rb, sets);
  for (int i = 0; i < rb->getSuccedentCount(); ++i) {
    if (sets == nullptr || sets[i] == nullptr)
      throw std::runtime_error("A succedent has no set to defuzzify.");
    out[i] = defuzzifySuccedent(rb, i, *sets[i], kind);
  }
}

}  // namespace

double IndexCentroid(const CFuzzyDiscreteSet& set, int from, int to) {
  const int begin = from > 0 ? from : 0;
  const int n = set.getMembNum(0);
  const int end = to < n ? to : n;
  double sum = 0;
  double moment = 0;
  for (int k = begin; k < end; ++k) {
    const double d = set.valueAt(&k);
    sum += d;
    moment += k * d;
  }
  // The midpoint of the window asked for, in whole grid steps (truncated).
  if (begin >= end || sum == 0) return (from + to) / 2;  // NOLINT(bugprone-integer-division)
  return moment / sum;
}

void SimpleCenterOfGravity(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out) {
  defuzzifyAll(rb, sets, out, DEFUZZ_SIMPLE_COG);
}

void ModifiedCenterOfGravity(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out) {
  defuzzifyAll(rb, sets, out, DEFUZZ_MODIFIED_COG);
}

void SimpDefuzzLingExpression(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out) {
  defuzzifyAll(rb, sets, out, DEFUZZ_SIMPLE_DEE);
}

void SimpDefuzzLingExpression_COG(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out) {
  defuzzifyAll(rb, sets, out, DEFUZZ_SIMPLE_DEE_COG);
}

void DefuzzLingExpression(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out) {
  defuzzifyAll(rb, sets, out, DEFUZZ_STRICT_DEE);
}

void MeanOfMaxima(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out) {
  defuzzifyAll(rb, sets, out, DEFUZZ_MEAN_OF_MAXIMA);
}

// A plain cast keeps the table constant-initialised (no start-up code).

const CMethodEntry g_defuzzMethods[7] = {
    {"SimpleCenterOfGravity", KYN_METHOD(SimpleCenterOfGravity), "SimpleCOG",
     "Simple Center Of Gravity (COG)"},
    {"ModifiedCenterOfGravity", KYN_METHOD(ModifiedCenterOfGravity), "ModCOG",
     "Modified Center Of Gravity"},
    {"SimpDefuzzLingExpression", KYN_METHOD(SimpDefuzzLingExpression), "SimpDefuzzLingExpression",
     "Simple Defuzzification of Linguistic Expressions (DEE)"},
    {"SimpDefuzzLingExpression_COG", KYN_METHOD(SimpDefuzzLingExpression_COG),
     "SimpDefuzzLingExpression_COG", "Simple DEE using COG"},
    {"DefuzzLingExpression", KYN_METHOD(DefuzzLingExpression), "DefuzZEMO",
     "Defuzzification of Linguistic Expressions"},
    {"MeanOfMaxima", KYN_METHOD(MeanOfMaxima), "MOM", "Mean Of Maxima (MOM)"},
    {"Smooth Deffuz Ling Expr", KYN_METHOD(SmoothDeffuzLingExpr), "SmoothDeffuzLingExpr",
     "Smooth Deffuzification of Linguistic Expressions"},
};
