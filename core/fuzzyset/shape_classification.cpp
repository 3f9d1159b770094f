// Shape classification of expression sets and the crisp value of a shape.
#include "fuzzyset/shape_classification.h"

#include <cmath>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "support/detail/grid_kernels.h"

namespace {

// The degrees of the first n grid points as one flat array. Discrete and
// two-sided sets keep their whole grid in m_values and are read in place;
// a set with another storage layout is read once through valueAt.
class Degrees {
 public:
  Degrees(const CFuzzyDiscreteSet& set, int n) : m_data(nullptr) {
    if (n > set.m_totalMembNum)
      throw std::runtime_error("shape classification: more grid points requested than the set has");
    if (n <= 0) return;
    if (typeid(set) == typeid(CFuzzyDiscreteSet) ||
        typeid(set) == typeid(CFuzzyDiscreteBothsidedSet)) {
      if (set.m_values == nullptr)
        throw std::runtime_error("shape classification: the set holds no degrees");
      m_data = set.m_values;
      return;
    }
    m_copy.resize(n);
    for (int k = 0; k < n; ++k) m_copy[k] = set.valueAt(&k);
    m_data = m_copy.data();
  }
  double operator[](int k) const { return m_data[k]; }
  const double* data() const { return m_data; }

 private:
  const double* m_data;  // borrowed from the set, or m_copy's storage
  std::vector<double> m_copy;
};

bool nonDecreasing(const Degrees& d, int from, int to) {
  return from >= to || kyn::detail::nonDecreasingRange(d.data(), from, to);
}

bool nonIncreasing(const Degrees& d, int from, int to) {
  return from >= to || kyn::detail::nonIncreasingRange(d.data(), from, to);
}

bool constantRange(const Degrees& d, int from, int to) {
  for (int k = from; k < to; ++k)
    if (!(d[k] == d[k + 1])) return false;
  return true;
}

// k steps of a grid of `steps` steps over `width`: the product first, which
// keeps the points exact, unless it overflows (universes near the largest
// double), where the quotient comes first.
double stepsAlong(double k, double width, int steps) {
  const double offset = k * width / steps;
  return std::isinf(offset) ? k / steps * width : offset;
}

// Where a grid index lies in the universe. The even grid is the default; a
// two-sided grid has its own step on each side of the centre.
struct GridMap {
  double low, high;
  int n;
  bool twoSided;
  double centre;
  int nLeft;  // points on [low, centre], centre included (two-sided only)

  double at(int k) const {
    if (!twoSided) return n > 1 ? low + stepsAlong(k, high - low, n - 1) : low;
    if (k <= nLeft - 1) return low + stepsAlong(k, centre - low, nLeft - 1);
    int nRight = n - nLeft + 1;
    return centre + stepsAlong(k - (nLeft - 1), high - centre, nRight - 1);
  }
};

// First part of both classifications: the support above the floor and the
// kernel. Returns true when the shape is already decided (constant, one point).
bool shapeIndexes(const Degrees& d, int n, double& max, double& min, int& firstAbove,
                  int& lastAbove, int& firstMax, int& lastMax, ShapeKind& kind) {
  firstAbove = 0;
  firstMax = 0;
  lastAbove = n - 1;
  lastMax = n - 1;
  max = 0.0;
  min = 1.0;
  if (n > 0) kyn::detail::degreeExtremes(d.data(), n, max, min);
  if (n < 1) {
    kind = SHAPE_UNRECOGNISED;
    return true;
  }
  if (min == max) {
    kind = SHAPE_CONSTANT;
    return true;
  }
  // max > min here, so a point of degree max exists and lies above the floor.
  int k = kyn::detail::firstAbove(d.data(), 0, n - 1, min);
  firstAbove = k;
  while (k < n && !(d[k] == max)) ++k;
  firstMax = k;
  k = kyn::detail::lastAbove(d.data(), 0, n - 1, min);
  lastAbove = k;
  while (k >= 0 && !(d[k] == max)) --k;
  lastMax = k;
  if (firstAbove == lastAbove) {
    kind = SHAPE_ONE_POINT;
    return true;
  }
  return false;
}

ShapeKind mediumOrNone(const Degrees& d, int n, double max, int firstMax) {
  if (firstMax >= n || !(d[firstMax] == max)) return SHAPE_UNRECOGNISED;
  if (nonIncreasing(d, firstMax, n - 1) && nonDecreasing(d, 0, firstMax)) return SHAPE_MEDIUM;
  return SHAPE_UNRECOGNISED;
}

double middleOfMaxima(const Degrees& d, const GridMap& grid) {
  double max = 0.0;
  for (int k = 0; k < grid.n; ++k)
    if (d[k] > max) max = d[k];
  std::vector<int> kernel;
  for (int k = 0; k < grid.n; ++k)
    if (d[k] == max) kernel.push_back(k);
  // Only a set whose degrees are all negative or NaN has an empty kernel.
  if (kernel.empty()) return (grid.low + grid.high) / 2;
  return grid.at(kernel[kernel.size() / 2]);
}

double shapeValue(ShapeKind kind, const Degrees& d, const GridMap& grid, int firstAbove,
                  int firstMax, int lastMax) {
  double value;
  switch (kind) {
    case SHAPE_SMALL:
      value = grid.at(lastMax);
      break;
    case SHAPE_MEDIUM:
      // On a two-sided grid the kernel's middle is taken between real positions.
      value = grid.twoSided
                  ? (grid.at(firstMax) + grid.at(lastMax)) / 2
                  : grid.low + stepsAlong(firstMax + lastMax, grid.high - grid.low, 2 * grid.n - 2);
      break;
    case SHAPE_BIG:
      value = grid.at(firstMax);
      break;
    case SHAPE_ONE_POINT:
      value = grid.at(firstAbove);
      break;
    case SHAPE_CONSTANT:
      value = (grid.low + grid.high) / 2;
      break;
    default:
      value = middleOfMaxima(d, grid);
      break;
  }
  if (value < grid.low) value = grid.low;
  if (value > grid.high) value = grid.high;
  return value;
}

bool isPlacedByIndexes(ShapeKind kind) {
  return kind == SHAPE_SMALL || kind == SHAPE_MEDIUM || kind == SHAPE_BIG ||
         kind == SHAPE_ONE_POINT || kind == SHAPE_CONSTANT;
}

}  // namespace

ShapeKind ClassifyExpressionShape(const CFuzzyDiscreteSet& set, int bothsided, double /*low*/,
                                  double /*high*/, int n, int centre, int& firstAbove,
                                  int& lastAbove, int& firstMax, int& lastMax) {
  Degrees d(set, n);
  double max, min;
  ShapeKind kind;
  if (shapeIndexes(d, n, max, min, firstAbove, lastAbove, firstMax, lastMax, kind)) return kind;
  const int c = centre;
  // A neighbour of the centre that is not on the grid fails its branch.
  if (bothsided && c >= 0 && c < n && d[c] == max) {
    if (c - 1 >= 0 && d[c - 1] == min && nonIncreasing(d, c, n - 1) && nonDecreasing(d, 0, c - 1))
      return SHAPE_SMALL;
    if (c + 1 < n && d[c + 1] == min && nonDecreasing(d, 0, c) && nonIncreasing(d, c + 1, n - 1))
      return SHAPE_BIG;
  }
  if (d[0] == max && nonIncreasing(d, 0, n - 1)) return SHAPE_SMALL;
  if (d[n - 1] == max && nonDecreasing(d, 0, n - 1)) return SHAPE_BIG;
  return mediumOrNone(d, n, max, firstMax);
}

ShapeKind ClassifySimpleExpressionShape(const CFuzzyDiscreteSet& set, int bothsided, double /*low*/,
                                        double /*high*/, int n, int centre, int& firstAbove,
                                        int& lastAbove, int& firstMax, int& lastMax) {
  Degrees d(set, n);
  double max, min;
  ShapeKind kind;
  if (shapeIndexes(d, n, max, min, firstAbove, lastAbove, firstMax, lastMax, kind)) return kind;
  const int c = centre;
  if (bothsided && c >= 0 && c < n && d[c] == max) {
    if (constantRange(d, 0, c - 1)) return SHAPE_SMALL;
    if (constantRange(d, c + 1, n - 1)) return SHAPE_BIG;
  }
  if (d[0] == max) return SHAPE_SMALL;
  if (d[n - 1] == max) return SHAPE_BIG;
  return mediumOrNone(d, n, max, firstMax);
}

double ShapeToCrispValue(ShapeKind kind, const CFuzzyDiscreteSet& set, double low, double high,
                         int n, int firstAbove, int /*lastAbove*/, int firstMax, int lastMax) {
  const GridMap grid = {low, high, n, false, 0.0, 0};
  // Only the unrecognised shape (and a code outside the table, taken as such)
  // reads the degrees again; the others are placed by their indexes.
  const bool byIndexes = isPlacedByIndexes(kind);
  const Degrees d(set, byIndexes ? 0 : n);
  return shapeValue(byIndexes ? kind : SHAPE_UNRECOGNISED, d, grid, firstAbove, firstMax, lastMax);
}

double kyn::detail::ShapeToCrispValueTwoSided(ShapeKind kind, const CFuzzyDiscreteSet& set,
                                              double low, double centre, double high, int n,
                                              int nLeft, int firstAbove, int firstMax,
                                              int lastMax) {
  if (n < 2 || nLeft < 2)
    throw std::runtime_error("two-sided grid needs at least 2 points on each side of the centre");
  const int total = n + nLeft - 1;
  const GridMap grid = {low, high, total, true, centre, nLeft};
  const bool byIndexes = isPlacedByIndexes(kind);
  const Degrees d(set, byIndexes ? 0 : total);
  return shapeValue(byIndexes ? kind : SHAPE_UNRECOGNISED, d, grid, firstAbove, firstMax, lastMax);
}

double MiddleOfMaxima(const CFuzzyDiscreteSet& set, double low, double high, int n) {
  Degrees d(set, n);
  GridMap grid = {low, high, n, false, 0.0, 0};
  return middleOfMaxima(d, grid);
}

bool isNonDecreasing(const CFuzzyDiscreteSet& set, int from, int to) {
  if (to <= from) return true;
  if (from < 0) throw std::runtime_error("shape classification: index range starts below 0");
  Degrees d(set, to + 1);
  return nonDecreasing(d, from, to);
}

bool isNonIncreasing(const CFuzzyDiscreteSet& set, int from, int to) {
  if (to <= from) return true;
  if (from < 0) throw std::runtime_error("shape classification: index range starts below 0");
  Degrees d(set, to + 1);
  return nonIncreasing(d, from, to);
}

bool isConstantRange(const CFuzzyDiscreteSet& set, int from, int to) {
  if (to <= from) return true;
  if (from < 0) throw std::runtime_error("shape classification: index range starts below 0");
  Degrees d(set, to + 1);
  return constantRange(d, from, to);
}
