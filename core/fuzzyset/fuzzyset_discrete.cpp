/*
 * Implements the plain discrete set: constructors that copy counts and degrees, membership that
 * interpolates in one dimension and takes the nearest grid point in more, the temporaries-aware
 * assign, the counts, the comparison and stream output. Degrees are read straight from m_values
 * only when degreesReadInPlace accepts the set's class. Otherwise they are read through valueAt,
 * either directly or through linearDegrees with a scratch vector that lives in the caller's scope.
 * Ownership of the universe, counts and degrees passes between sets only by freeData, then
 * takeData, then detachData on the source.
 */
#include "fuzzyset/fuzzyset_discrete.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <memory>
#include <ostream>
#include <typeinfo>
#include <vector>

#include "fuzzyset/detail/grid_degrees.h"
#include "fuzzyset/fuzzyset_bothsided.h"
#include "support/kassert.h"

namespace {

// Null gives null, a set without degrees; n 0 gives an empty new[] array and skips memcpy.
double* copyDegrees(const double* values, int n) {
  if (values == nullptr) return nullptr;
  double* copy = new double[n];
  if (n > 0) std::memcpy(copy, values, sizeof(double) * n);
  return copy;
}

}  // namespace

// The types must match exactly, so any subclass of either class fails the test and is read through
// valueAt.
bool kyn::detail::degreesReadInPlace(const CFuzzyDiscreteSet& set) {
  const std::type_info& type = typeid(set);
  return type == typeid(CFuzzyDiscreteSet) || type == typeid(CFuzzyDiscreteBothsidedSet);
}

void CFuzzyDiscreteSet::throwIndexOutOfGrid() { kyn::detail::throwBeyondGrid(); }

CFuzzyDiscreteSet::CFuzzyDiscreteSet(int n, const double* values, double univLow, double univHigh)
    : CFuzzySet(univLow, univHigh), m_membNum(nullptr), m_values(nullptr), m_totalMembNum(n) {
  KYN_ASSERT(univLow < univHigh);
  // The counts stay in unique_ptr until the degrees are copied, so a throwing new frees them;
  // m_membNum is set last.
  std::unique_ptr<int[]> membNum(new int[1]);
  membNum[0] = n;
  m_values = copyDegrees(values, n);
  m_membNum = membNum.release();
}

CFuzzyDiscreteSet::CFuzzyDiscreteSet(int n, double value, double univLow, double univHigh)
    : CFuzzySet(univLow, univHigh), m_membNum(nullptr), m_values(nullptr), m_totalMembNum(n) {
  KYN_ASSERT(univLow < univHigh);
  std::unique_ptr<int[]> membNum(new int[1]);
  membNum[0] = n;
  m_values = new double[n];
  for (int i = 0; i < n; ++i) m_values[i] = value;
  m_membNum = membNum.release();
}

CFuzzyDiscreteSet::CFuzzyDiscreteSet(const int* membNum, const double* values,
                                     const CUniverse& universe)
    : CFuzzySet(universe), m_membNum(nullptr), m_values(nullptr), m_totalMembNum(1) {
  const int dim = universe.m_dim;
  std::unique_ptr<int[]> counts(new int[dim]);
  for (int d = 0; d < dim; ++d) {
    counts[d] = membNum[d];
    // m_totalMembNum starts at 1 and becomes the product of the counts: {3, 4} gives 12 degrees.
    m_totalMembNum *= membNum[d];
  }
  m_values = copyDegrees(values, m_totalMembNum);
  m_membNum = counts.release();
}

// A copy is never a temporary, whatever the original is: its temporary flag
// starts cleared rather than copied.
// NOLINTNEXTLINE(bugprone-copy-constructor-init)
CFuzzyDiscreteSet::CFuzzyDiscreteSet(const CFuzzyDiscreteSet& other)
    : CFuzzySet(other),
      CTempBase(),
      m_membNum(nullptr),
      m_values(nullptr),
      m_totalMembNum(other.m_totalMembNum) {
  // dim comes from the universe the base constructor has just copied.
  const int dim = m_universe->m_dim;
  std::unique_ptr<int[]> counts(new int[dim]);
  if (dim > 0) std::memcpy(counts.get(), other.m_membNum, sizeof(int) * dim);
  m_values = copyDegrees(other.m_values, m_totalMembNum);
  m_membNum = counts.release();
}

CFuzzyDiscreteSet::~CFuzzyDiscreteSet() {
  delete[] m_membNum;
  delete[] m_values;
}

const char* CFuzzyDiscreteSet::getTypeName() const { return "discrete"; }

void CFuzzyDiscreteSet::freeData() {
  delete m_universe;
  delete[] m_membNum;
  delete[] m_values;
  // detachData then nulls the freed pointers, so a second freeData or the destructor does not free
  // them again.
  detachData();
}

void CFuzzyDiscreteSet::detachData() {
  m_universe = nullptr;
  m_membNum = nullptr;
  m_values = nullptr;
}

double CFuzzyDiscreteSet::interpolate(const double* member, bool throughValueAt) const {
  KYN_ASSERT(m_universe->m_bounds->low <= *member && *member <= m_universe->m_bounds->high);
  const double low = m_universe->m_bounds->low;
  const double high = m_universe->m_bounds->high;
  const int n = m_membNum[0];
  // With low 0, high 10 and n 6, a member at 3 gives pos 1.5, i 1 and f 0.5. At high, pos is 5 and
  // next == n, so the last degree is returned alone.
  const double pos = kyn::detail::gridPosition(*member - low, n - 1, high - low);
  const double fi = std::floor(pos);
  // Reached only when the range assertion was ignored: a point off the grid
  // (or NaN) must not become an index.
  if (!(fi >= 0 && fi < n)) throwIndexOutOfGrid();
  int i = static_cast<int>(fi);
  int next = i + 1;
  if (throughValueAt) {
    if (next == n) return valueAt(&i);
    const double f = pos - i;
    return valueAt(&i) * (1 - f) + valueAt(&next) * f;
  }
  // i, and next when it is read, lie on the grid: m_values[i] is valueAt(&i)
  // without the call.
  if (next == n) return m_values[i];
  const double f = pos - i;
  return m_values[i] * (1 - f) + m_values[next] * f;
}

double CFuzzyDiscreteSet::membership(const double* member) const {
  const int dim = m_universe->m_dim;
  if (dim == 1) return interpolate(member, !kyn::detail::degreesReadInPlace(*this));

  // Two or more dimensions: the nearest grid point. A point off the grid
  // (more than half a step outside, or NaN) is rejected like an index beyond
  // the grid, before it is converted to one.
  int stackIndex[8];
  std::unique_ptr<int[]> heapIndex;
  int* index = stackIndex;
  if (dim > 8) {
    heapIndex.reset(new int[dim]);
    index = heapIndex.get();
  }
  for (int d = 0; d < dim; ++d) {
    const CInterval& b = m_universe->m_bounds[d];
    // Adding 0.5 before floor rounds to the nearest point: on [0, 1] with 5 points, 0.6 gives pos
    // 2.4 and index 2. Up to half a step past either end still rounds onto the grid.
    const double k = std::floor(
        kyn::detail::gridPosition(member[d] - b.low, m_membNum[d] - 1, b.high - b.low) + 0.5);
    if (!(k >= 0 && k < m_membNum[d])) throwIndexOutOfGrid();
    index[d] = static_cast<int>(k);
  }
  return valueAt(index);
}

CACut CFuzzyDiscreteSet::aCut(double /*alpha*/) const {
  KYN_ASSERT(m_universe->m_dim == 1);
  return CACut(0.0, 1.0);
}

void CFuzzyDiscreteSet::setValues(const double* values) {
  // The copy is made before the old buffer is deleted, so values may point into m_values itself.
  double* copy = copyDegrees(values, m_totalMembNum);
  delete[] m_values;
  m_values = copy;
}

int CFuzzyDiscreteSet::firstNonZero() const {
  KYN_ASSERT(m_universe->m_dim == 1);
  std::vector<double> scratch;
  const double* degrees = kyn::detail::linearDegrees(*this, scratch);
  for (int i = 0; i < m_totalMembNum; ++i)
    if (degrees[i] != 0) return i;  // NaN != 0 as well
  return m_totalMembNum;
}

int CFuzzyDiscreteSet::lastNonZero() const {
  KYN_ASSERT(m_universe->m_dim == 1);
  std::vector<double> scratch;
  const double* degrees = kyn::detail::linearDegrees(*this, scratch);
  for (int i = m_totalMembNum - 1; i >= 0; --i)
    if (degrees[i] != 0) return i;
  return -1;
}

// Example on a 2 × 3 grid: (1, 0) becomes (0, 1), and (1, 2) wraps to (0, 0) and returns false.
bool CFuzzyDiscreteSet::nextIndex(int* index) const {
  const int dim = m_universe->m_dim;
  for (int d = 0; d < dim; ++d) {
    if (++index[d] < m_membNum[d]) return true;
    index[d] = 0;
  }
  return false;
}

// The pointers are overwritten without being freed; assign calls freeData first.
void CFuzzyDiscreteSet::takeData(CFuzzyDiscreteSet& src) {
  takeUniverse(src);
  m_membNum = src.m_membNum;
  m_values = src.m_values;
  m_totalMembNum = src.m_totalMembNum;
}

CFuzzyDiscreteSet& CFuzzyDiscreteSet::assign(CFuzzyDiscreteSet& src) {
  if (&src == this) return *this;
  const bool srcTemp = src.isTemp();
  // src's buffer can be taken or copied as it stands when it is the plain
  // grid, or laid out by this set's own class; any other storage (a
  // compressed set, a class that maps its indexes) is read through valueAt.
  // A class that lays out its own degrees otherwise overrides assign.
  const bool srcAsStored = kyn::detail::degreesReadInPlace(src) || typeid(src) == typeid(*this);

  if (srcTemp && srcAsStored) {
    // The temporary's buffers move over; nothing is copied.
    freeData();
    takeData(src);
    src.detachData();
    // The temporary must have been allocated with new, and its buffers now belong to this set.
    delete &src;
    return *this;
  }

  // Deep copy, built completely before this set's own data is released.
  const int dim = src.m_universe->m_dim;
  std::unique_ptr<CUniverse> universe(new CUniverse(*src.m_universe));
  std::unique_ptr<int[]> counts(new int[dim]);
  if (dim > 0) std::memcpy(counts.get(), src.m_membNum, sizeof(int) * dim);
  double* values;
  if (srcAsStored) {
    values = copyDegrees(src.m_values, src.m_totalMembNum);
  } else {
    std::vector<double> scratch;
    values = copyDegrees(kyn::detail::linearDegrees(src, scratch), src.m_totalMembNum);
  }
  freeData();
  m_universe = universe.release();
  m_membNum = counts.release();
  m_values = values;
  m_totalMembNum = src.m_totalMembNum;
  // A temporary of another storage is deleted after its degrees are expanded; when a temporary is
  // consumed, this set's own mark is left as it was.
  if (srcTemp)
    delete &src;  // a consumed temporary; this set's own mark stays
  else
    clearTemp();
  return *this;
}

// Degrees .2, .5 and 1 with alpha .5 sum to 1.5.
double CFuzzyDiscreteSet::sigmaCount(double alpha) const {
  std::vector<double> scratch;
  const double* degrees = kyn::detail::linearDegrees(*this, scratch);
  double sum = 0;
  for (int i = 0; i < m_totalMembNum; ++i)
    if (degrees[i] >= alpha) sum += degrees[i];
  return sum;
}

double CFuzzyDiscreteSet::relativeCount(double w1, double w2) const {
  // sigmaCount(1.0) counts only full degrees: for .2, .5 and 1 with w1 = w2 = 1 the result is (1 +
  // 1.7) / 3 = 0.9.
  return w1 * sigmaCount(1.0) / m_totalMembNum + w2 * sigmaCount(0.0) / m_totalMembNum;
}

double CFuzzyDiscreteSet::sumOfSquares() const {
  std::vector<double> scratch;
  const double* degrees = kyn::detail::linearDegrees(*this, scratch);
  double sum = 0;
  for (int i = 0; i < m_totalMembNum; ++i) sum += degrees[i] * degrees[i];
  return sum;
}

int CFuzzyDiscreteSet::compare(const CFuzzyDiscreteSet& other) const {
  // A different universe or grid returns -100 before any degree is read.
  if (!(*m_universe == *other.m_universe) || m_totalMembNum != other.m_totalMembNum) return -100;
  for (int d = 0; d < m_universe->m_dim; ++d)
    if (m_membNum[d] != other.m_membNum[d]) return -100;

  std::vector<double> scratch, otherScratch;
  const double* mine = kyn::detail::linearDegrees(*this, scratch);
  const double* theirs = kyn::detail::linearDegrees(other, otherScratch);
  bool equal = true;
  bool nowhereGreater = true;
  bool nowhereSmaller = true;
  for (int i = 0; i < m_totalMembNum; ++i) {
    const double a = mine[i];
    const double b = theirs[i];
    if (a != b) equal = false;
    if (a > b) nowhereGreater = false;
    if (a < b) nowhereSmaller = false;
  }
  // Equality is tested first, because equal sets are also nowhere greater and nowhere smaller.
  if (equal) return 0;
  if (nowhereGreater) return 1;
  if (nowhereSmaller) return -1;
  return -100;
}

// ------------------------------------------------------------------ output

namespace {

template <class ReadDegree>
std::ostream& writeDegrees(std::ostream& os, const CFuzzyDiscreteSet& set, int count,
                           ReadDegree read) {
  if (set.m_universe->m_dim == 1)
    os << "low = " << set.m_universe->m_bounds[0].low
       << "  high = " << set.m_universe->m_bounds[0].high << '\n';
  os << std::fixed << std::setprecision(3);
  for (int i = 0; i < count; ++i) {
    os << read(i) << " ";
    if ((i + 1) % 10 == 0) os << '\n';
  }
  os << '\n';
  // The stream's fixed flag is cleared and its precision set to 6, the stream defaults, rather
  // than to the caller's previous settings.
  os.unsetf(std::ios_base::fixed);
  os.precision(6);
  return os;
}

}  // namespace

std::ostream& kyn::detail::writeByIndex(std::ostream& os, const CFuzzyDiscreteSet& set) {
  // m_membNum[0] is the full grid count, so every index is read, including those outside a
  // compressed stretch.
  return writeDegrees(os, set, set.m_membNum[0], [&set](int i) { return set.valueAt(&i); });
}

std::ostream& operator<<(std::ostream& os, const CFuzzyDiscreteSet& set) {
  std::vector<double> scratch;
  const double* degrees = kyn::detail::linearDegrees(set, scratch);
  // The lambda captures the pointer; scratch outlives the call, so degrees stays valid while
  // writing.
  return writeDegrees(os, set, set.m_totalMembNum, [degrees](int i) { return degrees[i]; });
}
