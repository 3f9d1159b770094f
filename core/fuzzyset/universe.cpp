/*
 * Implements owning storage and interval arithmetic for universes and alpha-cuts. CUniverse holds
 * one heap array of m_dim intervals. CACut holds an array of m_intervalsN boxes, each its own
 * array of m_dim intervals; every CACut constructor, assignment and destructor goes through
 * allocate and release. Copies are deep: fresh arrays are allocated and the intervals copied
 * bytewise. The arithmetic takes single-box cuts, reads only the first interval of each, and
 * returns a new one-box, one-dimensional cut.
 */
#include "fuzzyset/universe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "support/kassert.h"

// ---------------------------------------------------------------- CUniverse

CUniverse::CUniverse(double low, double high, int dim) : m_dim(dim), m_bounds(nullptr) {
  KYN_ASSERT(dim >= 0);
  // new[] of zero elements is valid, so m_bounds is non-null after construction even for dim 0,
  // and the destructor's delete[] always matches a new[].
  m_bounds = new CInterval[dim];
  for (int i = 0; i < dim; ++i) {
    m_bounds[i].low = low;
    m_bounds[i].high = high;
  }
}

CUniverse::CUniverse(const CInterval* bounds, int dim) : m_dim(dim), m_bounds(nullptr) {
  KYN_ASSERT(dim >= 0);
  m_bounds = new CInterval[dim];
  // Skipped for dim 0, so bounds may then be null: memcpy needs valid pointers even for a zero
  // size.
  if (dim > 0) std::memcpy(m_bounds, bounds, sizeof(CInterval) * dim);
}

CUniverse::CUniverse(const double bounds[2], int dim) : CUniverse(bounds[0], bounds[1], dim) {}

CUniverse::CUniverse(const CUniverse& other) : CUniverse(other.m_bounds, other.m_dim) {}

CUniverse& CUniverse::operator=(const CUniverse& other) {
  if (this == &other) return *this;
  // The new array is filled before the old one is deleted, so a throwing new[] leaves this
  // universe as it was.
  CInterval* bounds = new CInterval[other.m_dim];
  if (other.m_dim > 0) std::memcpy(bounds, other.m_bounds, sizeof(CInterval) * other.m_dim);
  delete[] m_bounds;
  m_bounds = bounds;
  m_dim = other.m_dim;
  return *this;
}

CUniverse::~CUniverse() { delete[] m_bounds; }

const CInterval& CUniverse::getBounds(int i) const {
  KYN_ASSERT(i >= 0 && i < m_dim);
  return m_bounds[i];
}

CInterval& CUniverse::getBounds(int i) {
  KYN_ASSERT(i >= 0 && i < m_dim);
  return m_bounds[i];
}

bool CUniverse::operator==(const CUniverse& other) const {
  if (m_dim != other.m_dim) return false;
  // With no dimensions there is nothing to compare, and memcmp is not called on the arrays.
  if (m_dim == 0) return true;
  return std::memcmp(m_bounds, other.m_bounds, sizeof(CInterval) * m_dim) == 0;
}

// -------------------------------------------------------------------- CACut

namespace {
const CInterval kEmptyInterval = {1.0, -1.0};
}

void CACut::allocate(int intervalsN, int dim) {
  KYN_ASSERT(intervalsN >= 0 && dim >= 0);
  m_intervalsN = 0;
  m_dim = dim;
  // m_intervalsN was reset above, so if this new[] throws, a later release frees no stale boxes.
  m_intervals = new CInterval*[intervalsN];
  // m_intervalsN counts the boxes allocated so far, so that a failed
  // allocation can release exactly those.
  try {
    for (; m_intervalsN < intervalsN; ++m_intervalsN) {
      m_intervals[m_intervalsN] = new CInterval[dim];
      for (int d = 0; d < dim; ++d) m_intervals[m_intervalsN][d] = kEmptyInterval;
    }
  } catch (...) {
    // Frees the boxes made so far and the outer array, leaving the cut with no boxes, then
    // rethrows.
    release();
    throw;
  }
}

void CACut::release() {
  for (int i = 0; i < m_intervalsN; ++i) delete[] m_intervals[i];
  delete[] m_intervals;
  m_intervals = nullptr;
  m_intervalsN = 0;
}

CACut::CACut() : m_dim(0), m_intervalsN(0), m_intervals(nullptr) { allocate(1, 1); }

CACut::CACut(int intervalsN, int dim) : m_dim(0), m_intervalsN(0), m_intervals(nullptr) {
  allocate(intervalsN, dim);
}

CACut::CACut(double low, double high) : m_dim(0), m_intervalsN(0), m_intervals(nullptr) {
  allocate(1, 1);
  m_intervals[0][0].low = low;
  m_intervals[0][0].high = high;
}

CACut::CACut(double point) : CACut(point, point) {}

CACut::CACut(const CACut& other) : m_dim(0), m_intervalsN(0), m_intervals(nullptr) {
  allocate(other.m_intervalsN, other.m_dim);
  for (int i = 0; i < m_intervalsN; ++i)
    if (m_dim > 0) std::memcpy(m_intervals[i], other.m_intervals[i], sizeof(CInterval) * m_dim);
}

CACut& CACut::operator=(const CACut& other) {
  if (this == &other) return *this;
  CACut copy(other);  // built before the own boxes are released
  release();
  m_dim = copy.m_dim;
  m_intervalsN = copy.m_intervalsN;
  m_intervals = copy.m_intervals;
  // Nulling copy's pointers keeps its destructor from freeing the arrays this cut now owns; if
  // copying threw earlier, this cut was untouched.
  copy.m_intervalsN = 0;
  copy.m_intervals = nullptr;
  return *this;
}

CACut::~CACut() { release(); }

bool CACut::isIn(const double* point) const {
  for (int i = 0; i < m_intervalsN; ++i) {
    const CInterval* box = m_intervals[i];
    bool inside = true;
    // Stops at the first coordinate that misses: box [0,1]x[2,3] and point (0.5, 4) fail at d = 1.
    for (int d = 0; d < m_dim && inside; ++d)
      inside = box[d].low <= point[d] && point[d] <= box[d].high;
    if (inside) return true;
  }
  return false;
}

bool CACut::isIn(double x) const {
  // Only the first dimension: the point has no other coordinates to read.
  if (m_dim == 0) return m_intervalsN > 0;
  for (int i = 0; i < m_intervalsN; ++i)
    if (m_intervals[i][0].low <= x && x <= m_intervals[i][0].high) return true;
  return false;
}

const CInterval& CACut::interval(int i, int d) const {
  // Indexes count from 1: interval(1, 1) is m_intervals[0][0].
  KYN_ASSERT(i >= 1 && i <= m_intervalsN && d >= 1 && d <= m_dim);
  return m_intervals[i - 1][d - 1];
}

CInterval& CACut::interval(int i, int d) {
  KYN_ASSERT(i >= 1 && i <= m_intervalsN && d >= 1 && d <= m_dim);
  return m_intervals[i - 1][d - 1];
}

bool CACut::isEmpty() const {
  for (int i = 0; i < m_intervalsN; ++i) {
    bool boxEmpty = false;
    for (int d = 0; d < m_dim && !boxEmpty; ++d)
      boxEmpty = m_intervals[i][d].low > m_intervals[i][d].high;
    if (!boxEmpty) return false;
  }
  // No surviving box, including the case of zero boxes, means empty.
  return true;
}

// A cut of zero boxes counts as convex, since isEmpty is true for it.
bool CACut::isConvex() const { return m_intervalsN == 1 || isEmpty(); }

// The interval operations read the first dimension of the single box of
// each operand; both operands need one.
#define KYN_CHECK_DIMS KYN_ASSERT(aCut1.m_dim >= 1 && aCut2.m_dim >= 1)

CACut CACut::add(const CACut& aCut1, const CACut& aCut2) {
  KYN_ASSERT(aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1);
  KYN_CHECK_DIMS;
  const CInterval& a = aCut1.m_intervals[0][0];
  const CInterval& b = aCut2.m_intervals[0][0];
  return CACut(a.low + b.low, a.high + b.high);
}

CACut CACut::subtract(const CACut& aCut1, const CACut& aCut2) {
  KYN_ASSERT(aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1);
  KYN_CHECK_DIMS;
  const CInterval& a = aCut1.m_intervals[0][0];
  const CInterval& b = aCut2.m_intervals[0][0];
  // Opposite bounds pair up: [1,3] - [0,2] = [1-2, 3-0] = [-1,3].
  return CACut(a.low - b.high, a.high - b.low);
}

namespace {
// Hull of the four bound products, since signs decide which pair gives each extreme: [-2,1]*[3,4]
// gives -6, -8, 3, 4, so [-8,4].
CACut hull4(double p1, double p2, double p3, double p4) {
  return CACut(std::min(std::min(p1, p2), std::min(p3, p4)),
               std::max(std::max(p1, p2), std::max(p3, p4)));
}
}  // namespace

CACut CACut::multiply(const CACut& aCut1, const CACut& aCut2) {
  KYN_ASSERT(aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1);
  KYN_CHECK_DIMS;
  const CInterval& a = aCut1.m_intervals[0][0];
  const CInterval& b = aCut2.m_intervals[0][0];
  return hull4(a.low * b.low, a.low * b.high, a.high * b.low, a.high * b.high);
}

CACut CACut::divide(const CACut& aCut1, const CACut& aCut2) {
  // The divisor's first interval must not contain 0; e.g. [2,4]/[1,2] gives quotients 2, 1, 4, 2,
  // so [1,4].
  KYN_ASSERT(aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1 && !(aCut2.isIn(0)));
  KYN_CHECK_DIMS;
  const CInterval& a = aCut1.m_intervals[0][0];
  const CInterval& b = aCut2.m_intervals[0][0];
  return hull4(a.low / b.low, a.low / b.high, a.high / b.low, a.high / b.high);
}

bool CACut::isSubsetOf(const CACut& aCut2) const {
  const CACut& aCut1 = *this;
  KYN_ASSERT(aCut1.m_dim == 1 && aCut1.m_intervalsN == 1);
  KYN_ASSERT(aCut2.m_dim == 1 && aCut2.m_intervalsN == 1);
  const CInterval& a = aCut1.m_intervals[0][0];
  const CInterval& b = aCut2.m_intervals[0][0];
  // Only the bounds are compared: [1,2] inside [0,3] is true, and [0,3] inside [1,2] is false.
  return a.low >= b.low && a.high <= b.high;
}

bool CACut::contains(const CACut& aCut2) const { return aCut2.isSubsetOf(*this); }

double CACut::distance(const CACut& aCut2) const {
  const CACut& aCut1 = *this;
  KYN_ASSERT(aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1);
  KYN_CHECK_DIMS;
  const CInterval& a = aCut1.m_intervals[0][0];
  const CInterval& b = aCut2.m_intervals[0][0];
  // The larger of the two bound gaps: [0,4] and [1,6] give max(1, 2) = 2.
  return std::max(std::fabs(a.low - b.low), std::fabs(a.high - b.high));
}

#undef KYN_CHECK_DIMS
