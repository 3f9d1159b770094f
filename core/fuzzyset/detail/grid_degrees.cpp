#include "fuzzyset/detail/grid_degrees.h"

#include <memory>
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

const double* linearDegrees(const CFuzzyDiscreteSet& set, std::vector<double>& scratch) {
  if (degreesReadInPlace(set)) return set.m_values;
  const int n = set.m_totalMembNum;
  const int dim = set.m_universe->m_dim;
  std::unique_ptr<int[]> index(new int[dim > 0 ? dim : 1]());
  scratch.resize(n);
  for (int k = 0; k < n; ++k) {
    scratch[k] = set.valueAt(index.get());
    set.nextIndex(index.get());
  }
  return scratch.data();
}

}  // namespace kyn::detail
