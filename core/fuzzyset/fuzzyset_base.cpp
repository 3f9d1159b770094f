#include "fuzzyset/fuzzyset_base.h"

#include <memory>

#include "fuzzyset/fuzzyset_discrete.h"
#include "support/kassert.h"

CFuzzySet::CFuzzySet(const CUniverse& universe) : m_universe(new CUniverse(universe)) {}

CFuzzySet::CFuzzySet(double univLow, double univHigh)
    : m_universe(new CUniverse(univLow, univHigh, 1)) {}

CFuzzySet::CFuzzySet(const CFuzzySet& other)
    : m_universe(other.m_universe ? new CUniverse(*other.m_universe) : nullptr) {}

CFuzzySet::~CFuzzySet() { delete m_universe; }

const char* CFuzzySet::getTypeName() const { return "noname"; }

void CFuzzySet::takeUniverse(CFuzzySet& other) { m_universe = other.m_universe; }

void CFuzzySet::freeData() {
  delete m_universe;
  m_universe = nullptr;
}

void CFuzzySet::detachData() { m_universe = nullptr; }

void CFuzzySet::setUnivLow(double low) {
  KYN_ASSERT(m_universe->m_dim == 1);
  m_universe->m_bounds[0].low = low;
}

void CFuzzySet::setUnivHigh(double high) {
  KYN_ASSERT(m_universe->m_dim == 1);
  m_universe->m_bounds[0].high = high;
}

double CFuzzySet::getUnivLow() const {
  KYN_ASSERT(m_universe->m_dim == 1);
  return m_universe->m_bounds[0].low;
}

double CFuzzySet::getUnivHigh() const {
  KYN_ASSERT(m_universe->m_dim == 1);
  return m_universe->m_bounds[0].high;
}

CFuzzyDiscreteSet* CFuzzySet::toDiscrete(const int* membNum) const {
  const int dim = m_universe->m_dim;
  for (int i = 0; i < dim; ++i) KYN_ASSERT(membNum[i] > 1);

  // Work arrays are allocated once for the whole grid: the coordinates of
  // the current point, its multi-index, and per dimension the bound beyond
  // which a coordinate is no longer snapped back onto high.
  std::unique_ptr<double[]> point(new double[dim > 0 ? 2 * dim : 1]);
  double* halfStepAbove = point.get() + dim;
  std::unique_ptr<int[]> index(new int[dim > 0 ? dim : 1]);
  std::unique_ptr<CFuzzyDiscreteSet> result(new CFuzzyDiscreteSet(membNum, nullptr, *m_universe));
  // Sampled straight into the result's own buffer.
  double* values = result->m_values = new double[result->m_totalMembNum];
  for (int d = 0; d < dim; ++d) {
    const CInterval& b = m_universe->m_bounds[d];
    halfStepAbove[d] = b.high + (b.high - b.low) / (membNum[d] - 1) / 2;
    index[d] = 0;
  }
  for (int k = 0; k < result->m_totalMembNum; ++k) {
    for (int d = 0; d < dim; ++d) {
      const CInterval& b = m_universe->m_bounds[d];
      // The product is formed before the division, as the grid of a
      // discrete set is defined; rounding can still push the last point a
      // hair above high, where membership would reject it.
      double x = b.low + (b.high - b.low) * index[d] / (membNum[d] - 1);
      if (x > b.high && x < halfStepAbove[d]) x = b.high;
      point[d] = x;
    }
    values[k] = membership(point.get());
    result->nextIndex(index.get());
  }
  return result.release();
}

// CFuzzySet::toACutSet is defined with the alpha-cut set it builds
// (fuzzyset_acut.cpp).
