/*
 * Implements two one-dimensional discrete sets whose m_values is not laid out as the plain grid.
 * The both-sided set lets the discrete base build a flat array of nLeft + nRight - 1 degrees, then
 * records the side counts and the centre in initSides; membership chooses a side and interpolates
 * on that side's spacing. The compressed set keeps the base's full-grid m_membNum and
 * m_totalMembNum but stores only the stretch from m_first to m_last. Its valueAt, sums and output
 * therefore offset by m_first and read 0 outside that stretch.
 */
#include "fuzzyset/fuzzyset_bothsided.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>

#include "support/kassert.h"

// --------------------------------------------------- both-sided discrete set

void CFuzzyDiscreteBothsidedSet::initSides(int nRight, int nLeft, double centre) {
  // Both counts stay in unique_ptr until every allocation, m_center's included, has succeeded, so
  // a failing new leaves no count array behind.
  std::unique_ptr<int[]> left(new int[1]);
  std::unique_ptr<int[]> right(new int[1]);
  m_center = new double[1];
  left[0] = nLeft;
  right[0] = nRight;
  m_center[0] = centre;
  m_leftMembNum = left.release();
  m_rightMembNum = right.release();
}

// The base gets nLeft + nRight - 1 points because the centre belongs to both sides: nLeft 3 and
// nRight 4 give 6 degrees, with the centre at index 2.
CFuzzyDiscreteBothsidedSet::CFuzzyDiscreteBothsidedSet(int nRight, int nLeft, const double* values,
                                                       double univLow, double univHigh,
                                                       double centre)
    : CFuzzyDiscreteSet(nLeft + nRight - 1, values, univLow, univHigh),
      m_leftMembNum(nullptr),
      m_rightMembNum(nullptr),
      m_center(nullptr) {
  initSides(nRight, nLeft, centre);
}

CFuzzyDiscreteBothsidedSet::CFuzzyDiscreteBothsidedSet(int nRight, int nLeft, double value,
                                                       double univLow, double univHigh,
                                                       double centre)
    : CFuzzyDiscreteSet(nLeft + nRight - 1, value, univLow, univHigh),
      m_leftMembNum(nullptr),
      m_rightMembNum(nullptr),
      m_center(nullptr) {
  initSides(nRight, nLeft, centre);
}

CFuzzyDiscreteBothsidedSet::CFuzzyDiscreteBothsidedSet(const CFuzzyDiscreteBothsidedSet& other)
    : CFuzzyDiscreteSet(other), m_leftMembNum(nullptr), m_rightMembNum(nullptr), m_center(nullptr) {
  // The base copy has already copied the degrees; only the one-entry side arrays and the centre
  // are rebuilt here.
  initSides(other.m_rightMembNum[0], other.m_leftMembNum[0], other.m_center[0]);
}

CFuzzyDiscreteBothsidedSet::~CFuzzyDiscreteBothsidedSet() {
  delete[] m_leftMembNum;
  delete[] m_rightMembNum;
  delete[] m_center;
}

const char* CFuzzyDiscreteBothsidedSet::getTypeName() const { return "discrete_bothsided"; }

double CFuzzyDiscreteBothsidedSet::membership(const double* member) const {
  const double x = member[0];
  const double low = m_universe->m_bounds[0].low;
  const double high = m_universe->m_bounds[0].high;
  const double c = m_center[0];
  const int nLeft = m_leftMembNum[0];
  const int nRight = m_rightMembNum[0];

  // Off the universe (or NaN) there is no grid point to read: reject it
  // like an index beyond the grid.
  if (!(low <= x && x <= high)) throwIndexOutOfGrid();

  if (x < c) {
    // Left side: nLeft - 1 steps over [low, c]. With low 0, c 2 and nLeft 3, x = 1.5 gives pos
    // 1.5, so degrees 1 and 2 are mixed half and half.
    const double pos = kyn::detail::gridPosition(x - low, nLeft - 1, c - low);
    const double fi = std::floor(pos);
    if (!(fi >= 0 && fi < nLeft)) throwIndexOutOfGrid();
    int i = static_cast<int>(fi);
    // When pos reaches the centre's index (nLeft - 1), there is no next point on this side, so
    // that degree is returned alone.
    if (i + 1 == nLeft) return valueAt(&i);
    const double f = pos - i;
    int next = i + 1;
    return valueAt(&i) * (1 - f) + valueAt(&next) * f;
  }

  // The centre itself is position 0 of the right side, also when the right
  // side has no width (centre at high).
  const double pos = x == c ? 0.0 : kyn::detail::gridPosition(x - c, nRight - 1, high - c);
  const double fi = std::floor(pos);
  if (!(fi >= 0 && fi < nRight)) throwIndexOutOfGrid();
  const int i = static_cast<int>(fi);
  // Right-side position i is flat index i + nLeft - 1 because the centre is shared: with nLeft 3,
  // the second right point (i = 1) is index 3.
  int at = i + nLeft - 1;
  // The last right point (high) has no neighbour to mix with.
  if (i + 1 == nRight) return valueAt(&at);
  const double f = pos - i;
  int next = at + 1;
  return valueAt(&at) * (1 - f) + valueAt(&next) * f;
}

// ------------------------------------------------------------ compressed set

CCompressedFuzzyDiscreteSet::CCompressedFuzzyDiscreteSet(const CFuzzyDiscreteSet& f)
    : CFuzzyDiscreteSet(f.m_membNum, nullptr, *f.m_universe), m_first(0), m_last(-1) {
  KYN_ASSERT(f.m_universe->m_dim == 1);
  // m_totalMembNum describes the full grid, not the stored stretch; the base constructor got null
  // degrees, so m_values is still null here.
  m_totalMembNum = f.m_totalMembNum;
  m_first = f.firstNonZero();
  m_last = f.lastNonZero();
  // An all-zero source gives m_last -1 (and m_first equal to the grid size), so nothing is stored.
  // Degrees 0, 0, .3, .7, 0 give m_first 2, m_last 3 and two stored values.
  if (m_last >= 0) {
    m_values = new double[m_last - m_first + 1];
    for (int i = m_first; i <= m_last; ++i) m_values[i - m_first] = f.valueAt(&i);
  }
}

CCompressedFuzzyDiscreteSet::CCompressedFuzzyDiscreteSet(const CCompressedFuzzyDiscreteSet& other)
    : CFuzzyDiscreteSet(other.m_membNum, nullptr, *other.m_universe),
      m_first(other.m_first),
      m_last(other.m_last) {
  m_totalMembNum = other.m_totalMembNum;
  if (m_last >= 0) {
    const int n = m_last - m_first + 1;
    m_values = new double[n];
    std::memcpy(m_values, other.m_values, sizeof(double) * n);
  }
}

// The base destructor deletes m_values and m_membNum.
CCompressedFuzzyDiscreteSet::~CCompressedFuzzyDiscreteSet() {}

const char* CCompressedFuzzyDiscreteSet::getTypeName() const { return "ocmpset"; }

double CCompressedFuzzyDiscreteSet::valueAt(const int* index) const {
  KYN_ASSERT(m_universe->m_dim == 1);
  const int i = index[0];
  // Any index outside the stretch reads 0 without throwing.
  if (i < m_first || i > m_last) return 0;
  return m_values[i - m_first];
}

double CCompressedFuzzyDiscreteSet::membership(const double* member) const {
  if (m_universe->m_dim != 1) return CFuzzyDiscreteSet::membership(member);
  // In one dimension m_values is not the grid, so interpolation has to read each degree through
  // valueAt.
  return interpolate(member, true);
}

int CCompressedFuzzyDiscreteSet::firstNonZero() const { return m_first; }

int CCompressedFuzzyDiscreteSet::lastNonZero() const { return m_last; }

void CCompressedFuzzyDiscreteSet::setValues(const double* values) {
  // The new degrees of the full grid are compressed again.
  int first = m_totalMembNum;
  int last = -1;
  if (values != nullptr) {
    for (int i = 0; i < m_totalMembNum; ++i)
      if (values[i] != 0) {
        if (first > i) first = i;
        last = i;
      }
  }
  // The new buffer is filled before the old one is deleted.
  double* stored = nullptr;
  if (last >= 0) {
    stored = new double[last - first + 1];
    std::memcpy(stored, values + first, sizeof(double) * (last - first + 1));
  }
  delete[] m_values;
  m_values = stored;
  m_first = first;
  m_last = last;
}

CFuzzyDiscreteSet& CCompressedFuzzyDiscreteSet::assign(CFuzzyDiscreteSet& /*src*/) {
  KYN_ASSERT(!"a compressed set cannot be assigned to");
  return *this;
}

void CCompressedFuzzyDiscreteSet::takeData(CFuzzyDiscreteSet& /*src*/) {
  KYN_ASSERT(!"a compressed set cannot take over a full grid");
}

double CCompressedFuzzyDiscreteSet::sigmaCount(double alpha) const {
  // The degrees that are not stored are 0 and add nothing.
  double sum = 0;
  // For an empty stretch m_last - m_first is negative, so the loop never reads the null m_values.
  for (int i = 0; i <= m_last - m_first; ++i)
    if (m_values[i] >= alpha) sum += m_values[i];
  return sum;
}

double CCompressedFuzzyDiscreteSet::sumOfSquares() const {
  double sum = 0;
  for (int i = 0; i <= m_last - m_first; ++i) sum += m_values[i] * m_values[i];
  return sum;
}

std::ostream& operator<<(std::ostream& os, const CCompressedFuzzyDiscreteSet& set) {
  // Writing through valueAt prints the full grid, with zeros outside the stretch.
  return kyn::detail::writeByIndex(os, set);
}
