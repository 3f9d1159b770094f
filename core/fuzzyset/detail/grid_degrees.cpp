#include "fuzzyset/detail/grid_degrees.h"

#include <stdexcept>

#include "fuzzyset/fuzzyset_discrete.h"

namespace kyn::detail {

void throwBeyondGrid() { throw std::runtime_error("assertion failed: index[i] < m_membNum[i]"); }

const double* gridDegrees(const CFuzzyDiscreteSet& set, int n, std::vector<double>& scratch) {
  if (set.getMembNum(0) < n) throwBeyondGrid();
  // Plain and two-sided sets keep their whole grid in m_values; any other
  // storage (a compressed set) is read point by point.
  if (set.m_values != nullptr && degreesReadInPlace(set)) return set.m_values;
  scratch.resize(n);
  for (int i = 0; i < n; ++i) scratch[i] = set.valueAt(&i);
  return scratch.data();
}

}  // namespace kyn::detail
