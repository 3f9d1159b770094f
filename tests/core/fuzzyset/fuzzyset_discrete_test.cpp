/*
 * Tests the plain discrete fuzzy set: a grid of degrees over a box universe, stored with the first
 * dimension fastest. It covers constructors, linear interpolation in one dimension and
 * nearest-point reads in more, off-grid checks, index stepping, resampling with toDiscrete,
 * nonzero bounds, counts, comparison and stream output. Local subclasses record the points they
 * are asked about, count their deletions, or keep storage that is padded or transposed. With them
 * the tests show that membership, counts, compare, assign and output read degrees through valueAt,
 * not by treating m_values as the grid. The temporaries protocol is covered too: assign takes over
 * a temporary's buffers when both sets are of the same class, otherwise it copies through valueAt,
 * and either way it deletes the temporary.
 */
#include "fuzzyset/fuzzyset_discrete.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "assert_throw.h"
#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/reversed_set.h"
#include "fuzzyset/universe.h"

namespace {

// The same text the library's out-of-grid assertion throws. The probe subclasses throw it too, so
// EXPECT_OUT_OF_GRID treats them like the base class.
const char* kOutOfGrid = "assertion failed: index[i] < m_membNum[i]";

// Expects std::runtime_error with the out-of-grid text.
#define EXPECT_OUT_OF_GRID(statement)       \
  do {                                      \
    try {                                   \
      statement;                            \
      ADD_FAILURE() << "no exception";      \
    } catch (const std::runtime_error& e) { \
      EXPECT_STREQ(kOutOfGrid, e.what());   \
    }                                       \
  } while (0)

// Reads raw storage in order, so it shows the grid only for the plain layout. It is used only on
// plain sets.
std::vector<double> degrees(const CFuzzyDiscreteSet& s) {
  return std::vector<double>(s.m_values, s.m_values + s.m_totalMembNum);
}

// A set whose degree encodes the point it is asked about (x0 + 10 x1) and
// that refuses points outside its universe, to watch the sampling grid.
class CProbeSet : public CFuzzySet {
 public:
  explicit CProbeSet(const CUniverse& u) : CFuzzySet(u) {}
  // The degree is x0 + 10·x1 (+ 100·x2 and so on), so each sampled coordinate can be read back
  // from the stored degree. A point outside the bounds throws std::logic_error, which makes any
  // sampling beyond the universe fail the test.
  double membership(const double* member) const override {
    double v = 0, scale = 1;
    for (int d = 0; d < m_universe->m_dim; ++d) {
      const CInterval& b = m_universe->m_bounds[d];
      if (member[d] < b.low || member[d] > b.high) throw std::logic_error("left the universe");
      v += scale * member[d];
      scale *= 10;
    }
    return v;
  }
  // A fixed cut is enough for an override that no test reads.
  CACut aCut(double) const override { return CACut(0.0, 1.0); }
};

// Counts deletions, to see the temporaries protocol delete its operands.
class CCountedSet : public CFuzzyDiscreteSet {
 public:
  CCountedSet(int n, const double* values) : CFuzzyDiscreteSet(n, values, 0.0, 1.0) {}
  ~CCountedSet() override { ++deleted; }
  static int deleted;
};
// A shared counter; tests reset it to 0 before counting.
int CCountedSet::deleted = 0;

// A set of its own kind whose storage starts with a degree of no grid point:
// valueAt(i) reads m_values[i + 1]. Code that reads the stored array as the
// grid sees the extra degree and misses the last one.
class CPaddedSet : public CFuzzyDiscreteSet {
 public:
  // The base gets null degrees, then a buffer one longer than the grid is allocated. Slot 0 holds
  // the pad and grid point i sits in slot i + 1.
  CPaddedSet(const std::vector<double>& degrees, double pad)
      : CFuzzyDiscreteSet(static_cast<int>(degrees.size()), nullptr, 0.0, 1.0) {
    m_values = new double[degrees.size() + 1];
    m_values[0] = pad;
    for (std::size_t i = 0; i < degrees.size(); ++i) m_values[i + 1] = degrees[i];
  }
  // Reading slot i + 1 skips the pad. An index outside 0..n-1 throws the out-of-grid text, like
  // the base class.
  double valueAt(const int* index) const override {
    if (index[0] < 0 || index[0] >= m_totalMembNum) throw std::runtime_error(kOutOfGrid);
    return m_values[index[0] + 1];
  }
};

// A two-dimensional set of p x q points that stores its degrees with the
// second dimension fastest.
class CTransposedSet : public CFuzzyDiscreteSet {
 public:
  // degrees in linear grid order (first dimension fastest).
  CTransposedSet(const int* membNum, const std::vector<double>& degrees)
      : CFuzzyDiscreteSet(membNum, nullptr, CUniverse(0, 1, 2)) {
    // Grid point (i, j), whose linear index is i + p·j, is stored at j + q·i. For p = 3 and q = 2,
    // point (1, 1) has linear index 4 and storage slot 3.
    const int p = membNum[0], q = membNum[1];
    m_values = new double[p * q];
    for (int i = 0; i < p; ++i)
      for (int j = 0; j < q; ++j) m_values[j + q * i] = degrees[i + p * j];
  }
  double valueAt(const int* index) const override {
    if (index[0] < 0 || index[0] >= m_membNum[0] || index[1] < 0 || index[1] >= m_membNum[1])
      throw std::runtime_error(kOutOfGrid);
    return m_values[index[1] + m_membNum[1] * index[0]];
  }
};

}  // namespace

// The overloads take a degree array, one constant degree, or a per-dimension count array with a
// universe.
TEST(DiscreteSet, Constructors) {
  const double v[3] = {0.1, 0.2, 0.3};
  CFuzzyDiscreteSet a(3, v, -1.0, 1.0);
  EXPECT_STREQ("discrete", a.getTypeName());
  EXPECT_EQ(3, a.getMembNum(0));
  EXPECT_EQ(3, a.m_totalMembNum);
  EXPECT_EQ(std::vector<double>(v, v + 3), degrees(a));
  EXPECT_EQ(-1.0, a.getUnivLow());
  EXPECT_EQ(1.0, a.getUnivHigh());
  EXPECT_FALSE(a.isTemp());

  CFuzzyDiscreteSet none(3, static_cast<const double*>(nullptr), 0.0, 1.0);
  EXPECT_EQ(nullptr, none.m_values);

  CFuzzyDiscreteSet constant(4, 0.25, 0.0, 1.0);
  EXPECT_EQ(std::vector<double>(4, 0.25), degrees(constant));

  // A 3×2 grid has 6 points. getMembNum(1) reports the second dimension's count.
  const int membNum[2] = {3, 2};
  CFuzzyDiscreteSet grid(membNum, nullptr, CUniverse(0, 2, 2));
  EXPECT_EQ(6, grid.m_totalMembNum);
  EXPECT_EQ(2, grid.getMembNum(1));

  // Equal bounds and reversed bounds both assert, for the constant and the array constructor
  // alike.
  EXPECT_KYN_ASSERT(CFuzzyDiscreteSet(3, 0.0, 1.0, 1.0), "univLow < univHigh");
  EXPECT_KYN_ASSERT(CFuzzyDiscreteSet(3, v, 2.0, 1.0), "univLow < univHigh");
}

// Copying a temporary yields a kept set with its own degree buffer and universe, equal in every
// degree.
TEST(DiscreteSet, CopyIsDeepAndNotTemporary) {
  const double v[2] = {0.5, 1};
  CFuzzyDiscreteSet a(2, v, 0.0, 1.0);
  a.setTemp();
  CFuzzyDiscreteSet b(a);
  EXPECT_FALSE(b.isTemp());
  EXPECT_NE(a.m_values, b.m_values);
  EXPECT_NE(a.m_universe, b.m_universe);
  EXPECT_EQ(0, a.compare(b));
}

TEST(DiscreteSet, OneDimensionalMembershipInterpolates) {
  const double v[5] = {0, 0.5, 1, 0.5, 0};
  CFuzzyDiscreteSet s(5, v, 0.0, 4.0);
  const struct {
    double x, expected;
  } cases[] = {{1.25, 0.625}, {4, 0}, {0, 0}, {2, 1}, {2.5, 0.75}, {3.999, 0.0005}};
  for (const auto& c : cases) EXPECT_NEAR(c.expected, s.membership(&c.x), 1e-12) << c.x;

  // Outside the one-dimensional universe the bounds assertion fires, not the out-of-grid one.
  double outside = 4.5;
  EXPECT_KYN_ASSERT(
      s.membership(&outside),
      "m_universe->m_bounds->low <= *member && *member <= m_universe->m_bounds->high");
}

// A subclass that maps its indexes is interpolated between the degrees its
// valueAt gives, not between the stored ones.
TEST(DiscreteSet, MembershipReadsTheDegreesThroughValueAt) {
  // The expected degrees follow the list as given. Midpoints interpolate the valueAt results, so
  // 1.5 lies halfway between 0.25 and 1, giving 0.625.
  ReversedSet s({0, 0.25, 1}, 0.0, 2.0);
  const struct {
    double x, expected;
  } cases[] = {{0, 0}, {0.5, 0.125}, {1, 0.25}, {1.5, 0.625}, {2, 1}};
  for (const auto& c : cases) EXPECT_NEAR(c.expected, s.membership(&c.x), 1e-12) << c.x;
}

TEST(DiscreteSet, SinglePointAnswersItsDegreeEverywhere) {
  // A single point has no neighbour to interpolate toward, so its degree holds on the whole
  // universe.
  CFuzzyDiscreteSet s(1, 0.7, 0.0, 1.0);
  for (double x : {0.0, 0.3, 1.0}) EXPECT_EQ(0.7, s.membership(&x));
}

class TwoDimSet : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so bounds, universe and the default-initialised
  // membNum and v exist before set is built from them. Reordering the fields would build set from
  // unconstructed data.
  TwoDimSet() : bounds{{0, 2}, {0, 1}}, universe(bounds, 2), set(membNum, v, universe) {}
  const int membNum[2] = {3, 2};
  const double v[6] = {0, 0.1, 0.2, 0.3, 0.4, 0.5};
  CInterval bounds[2];
  CUniverse universe;
  CFuzzyDiscreteSet set;
};

TEST_F(TwoDimSet, MembershipReadsNearestGridPoint) {
  // In two dimensions membership takes the nearest grid point, with steps of 1 in both dimensions.
  // (0.9, 0.6) rounds to (1, 1), whose linear index is 1 + 3·1 = 4.
  const double p[2] = {0.9, 0.6};  // grid point (1, 1), linear index 4
  EXPECT_EQ(0.4, set.membership(p));
  // 2.4 rounds to index 2, so a point past the bound by less than half a step is still accepted.
  const double q[2] = {2.4, 0.0};  // less than half a step above: last point
  EXPECT_EQ(0.2, set.membership(q));
}

// Points off the grid are refused before they become an index, on either
// side and in every dimension.
TEST_F(TwoDimSet, MembershipOffTheGridThrowsLikeValueAt) {
  // 2.6 rounds to 3, which equals the count, and -0.6 rounds to -1. NaN and 1e300 must be refused
  // before conversion to an int index.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double points[][2] = {{2.6, 0}, {-0.6, 0}, {0, 1.6}, {0, -0.6}, {nan, 0}, {1e300, 0}};
  for (const auto& p : points) EXPECT_OUT_OF_GRID(set.membership(p));
}

// (2, 1) has linear index 2 + 3·1 = 5, which holds 0.5. Each index entry is bounds-checked on both
// sides, and failed reads leave the set unchanged.
TEST_F(TwoDimSet, ValueAtChecksEveryDimension) {
  const int ok[2] = {2, 1};
  EXPECT_EQ(0.5, set.valueAt(ok));
  const int bad[][2] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}};
  for (const auto& i : bad) EXPECT_OUT_OF_GRID(set.valueAt(i));
  EXPECT_EQ(0.5, set.valueAt(ok));  // unchanged
}

// nextIndex advances the first dimension fastest and carries into the next. After the last point
// it returns false and resets to all zeros, so the visit order matches storage.
TEST_F(TwoDimSet, NextIndexVisitsGridInStorageOrder) {
  int index[2] = {0, 0};
  std::vector<double> seen{set.valueAt(index)};
  while (set.nextIndex(index)) seen.push_back(set.valueAt(index));
  EXPECT_EQ(degrees(set), seen);
  EXPECT_EQ(0, index[0]);
  EXPECT_EQ(0, index[1]);
}

// Each of these operations asserts unless the universe has exactly one dimension.
TEST_F(TwoDimSet, OneDimensionalOperationsAssert) {
  const char* oneDim = "m_universe->m_dim == 1";
  EXPECT_KYN_ASSERT(set.getUnivLow(), oneDim);
  EXPECT_KYN_ASSERT(set.getUnivHigh(), oneDim);
  EXPECT_KYN_ASSERT(set.setUnivLow(0), oneDim);
  EXPECT_KYN_ASSERT(set.setUnivHigh(0), oneDim);
  EXPECT_KYN_ASSERT(set.firstNonZero(), oneDim);
  EXPECT_KYN_ASSERT(set.lastNonZero(), oneDim);
  EXPECT_KYN_ASSERT(set.aCut(0.5), oneDim);
}

// From the last point (1, 1) nextIndex wraps to (0, 0) and returns false. From (1, 0) the carry
// gives (0, 1).
TEST(DiscreteSet, NextIndexWrapsAfterLastPoint) {
  const int membNum[2] = {2, 2};
  CFuzzyDiscreteSet s(membNum, nullptr, CUniverse(0, 1, 2));
  int index[2] = {1, 1};
  EXPECT_FALSE(s.nextIndex(index));
  EXPECT_EQ(0, index[0]);
  EXPECT_EQ(0, index[1]);
  index[0] = 1;
  index[1] = 0;
  EXPECT_TRUE(s.nextIndex(index));
  EXPECT_EQ(0, index[0]);
  EXPECT_EQ(1, index[1]);
}

// Samples include both ends: 2 points on [0, 1] land at 0 and 1, and 11 points land at steps of
// 0.1. The last sample must be exactly 1.0. The result is a kept set whose universe equals the
// probe's.
TEST(DiscreteSet, ToDiscreteSamplesEvenGridEndsIncluded) {
  CProbeSet probe(CUniverse(0, 1, 1));
  const int two[1] = {2};
  CFuzzyDiscreteSet* s = probe.toDiscrete(two);
  EXPECT_EQ((std::vector<double>{0, 1}), degrees(*s));
  EXPECT_FALSE(s->isTemp());
  delete s;

  const int eleven[1] = {11};
  s = probe.toDiscrete(eleven);
  ASSERT_EQ(11, s->m_totalMembNum);
  for (int i = 0; i < 11; ++i) EXPECT_DOUBLE_EQ(i / 10.0, s->m_values[i]);
  EXPECT_EQ(1.0, s->m_values[10]);
  EXPECT_TRUE(*s->m_universe == *probe.m_universe);
  delete s;
}

// On [0.1, 0.9] with 4 points the last coordinate computes to
// 0.9000000000000001; it is pulled back onto the bound.
TEST(DiscreteSet, ToDiscreteKeepsLastPointInsideUniverse) {
  // If the last point stayed above 0.9, the probe would throw instead of returning 0.9.
  CProbeSet probe(CUniverse(0.1, 0.9, 1));
  const int four[1] = {4};
  CFuzzyDiscreteSet* s = probe.toDiscrete(four);
  EXPECT_EQ(0.9, s->m_values[3]);
  delete s;
}

// Spacing is 1 in both dimensions. The six degrees show the sampling order, first dimension
// fastest.
TEST(DiscreteSet, ToDiscreteTwoDimensionsFirstFastest) {
  CInterval b[2] = {{0, 1}, {0, 2}};
  CProbeSet probe(CUniverse(b, 2));
  const int membNum[2] = {2, 3};
  CFuzzyDiscreteSet* s = probe.toDiscrete(membNum);
  // (x0, x1) -> x0 + 10 x1 in the order (0,0) (1,0) (0,1) (1,1) (0,2) (1,2).
  EXPECT_EQ((std::vector<double>{0, 1, 10, 11, 20, 21}), degrees(*s));
  delete s;

  // Every dimension needs more than one point, so a count of 1 asserts.
  const int tooFew[2] = {2, 1};
  EXPECT_KYN_ASSERT(probe.toDiscrete(tooFew), "membNum[i] > 1");
}

// Three points on [0, 2] resampled to five at steps of 0.5 read interpolated degrees 0, 0.5, 1,
// 0.5, 0.
TEST(DiscreteSet, ToDiscreteOfADiscreteSetResamples) {
  const double v[3] = {0, 1, 0};
  CFuzzyDiscreteSet s(3, v, 0.0, 2.0);
  const int five[1] = {5};
  CFuzzyDiscreteSet* r = s.toDiscrete(five);
  EXPECT_EQ((std::vector<double>{0, 0.5, 1, 0.5, 0}), degrees(*r));
  delete r;
}

// With no nonzero degree, firstNonZero returns the point count and lastNonZero returns -1. NaN is
// not equal to 0, so it counts as nonzero.
TEST(DiscreteSet, NonZeroBounds) {
  const double some[4] = {0, 0, 0.3, 0};
  CFuzzyDiscreteSet a(4, some, 0.0, 1.0);
  EXPECT_EQ(2, a.firstNonZero());
  EXPECT_EQ(2, a.lastNonZero());
  CFuzzyDiscreteSet zero(4, 0.0, 0.0, 1.0);
  EXPECT_EQ(4, zero.firstNonZero());
  EXPECT_EQ(-1, zero.lastNonZero());
  const double nan[3] = {0, std::numeric_limits<double>::quiet_NaN(), 0};
  CFuzzyDiscreteSet n(3, nan, 0.0, 1.0);
  EXPECT_EQ(1, n.firstNonZero());
  EXPECT_EQ(1, n.lastNonZero());
}

// sigmaCount(t) sums the degrees at or above t: 0.5 + 1 = 1.5 for t = 0.5. A NaN fails the
// comparison and is skipped.
TEST(DiscreteSet, Counts) {
  const double v[3] = {0.2, 0.5, 1};
  CFuzzyDiscreteSet a(3, v, 0.0, 1.0);
  EXPECT_DOUBLE_EQ(1.5, a.sigmaCount(0.5));
  EXPECT_DOUBLE_EQ(1.7, a.sigmaCount(0.0));
  EXPECT_DOUBLE_EQ(1.0, a.sigmaCount(1.0));
  EXPECT_DOUBLE_EQ(0.04 + 0.25 + 1, a.sumOfSquares());

  const double w[4] = {0, 1, 1, 0.5};
  CFuzzyDiscreteSet b(4, w, 0.0, 1.0);
  // The expected value fits (0.7 × the sum of degrees ≥ 0.7 + 0.3 × the sum of all degrees) /
  // point count, which is (0.7·2 + 0.3·2.5) / 4 = 0.5375.
  EXPECT_DOUBLE_EQ(0.5375, b.relativeCount(0.7, 0.3));

  const double withNan[2] = {std::numeric_limits<double>::quiet_NaN(), 0.5};
  CFuzzyDiscreteSet c(2, withNan, 0.0, 1.0);
  EXPECT_EQ(0.5, c.sigmaCount(0.0));
}

// compare returns 0 for equal degrees. It returns 1 when this set is below or equal everywhere, -1
// when it is above, and -100 when the sets cross or differ in point count, universe or grid shape.
// lo and mixed cross (0 < 0.2 but 0.5 > 0.1).
TEST(DiscreteSet, Compare) {
  const double lo[3] = {0, 0.5, 0.2};
  const double hi[3] = {0.1, 0.5, 0.3};
  const double mixed[3] = {0.2, 0.1, 0.2};
  CFuzzyDiscreteSet a(3, lo, 0.0, 1.0), b(3, hi, 0.0, 1.0), c(3, mixed, 0.0, 1.0);
  EXPECT_EQ(0, a.compare(CFuzzyDiscreteSet(a)));
  EXPECT_EQ(1, a.compare(b));
  EXPECT_EQ(-1, b.compare(a));
  EXPECT_EQ(-100, a.compare(c));

  CFuzzyDiscreteSet longer(4, 0.0, 0.0, 1.0);
  EXPECT_EQ(-100, a.compare(longer));
  CFuzzyDiscreteSet otherUniverse(3, lo, 0.0, 2.0);
  EXPECT_EQ(-100, a.compare(otherUniverse));
  // Same number of points, different shape.
  const int m23[2] = {2, 3}, m32[2] = {3, 2};
  // Both grids have 6 points and equal degrees, yet 2×3 and 3×2 differ in shape.
  CFuzzyDiscreteSet g23(m23, nullptr, CUniverse(0, 1, 2)), g32(m32, nullptr, CUniverse(0, 1, 2));
  g23.setValues(std::vector<double>(6, 0.5).data());
  g32.setValues(std::vector<double>(6, 0.5).data());
  EXPECT_EQ(-100, g23.compare(g32));
}

// setValues copies the given degrees, and a null pointer leaves m_values null.
TEST(DiscreteSet, SetValuesReplacesOrClears) {
  CFuzzyDiscreteSet a(2, 0.0, 0.0, 1.0);
  const double v[2] = {0.3, 0.4};
  a.setValues(v);
  EXPECT_EQ((std::vector<double>{0.3, 0.4}), degrees(a));
  a.setValues(nullptr);
  EXPECT_EQ(nullptr, a.m_values);
}

TEST(DiscreteSet, UniverseBoundsAndACut) {
  CFuzzyDiscreteSet a(2, 0.0, 0.0, 1.0);
  a.setUnivLow(-3);
  a.setUnivHigh(3);
  EXPECT_EQ(-3, a.getUnivLow());
  EXPECT_EQ(3, a.getUnivHigh());
  CACut cut = a.aCut(0.9);
  EXPECT_EQ(0.0, cut.interval(1, 1).low);
  EXPECT_EQ(1.0, cut.interval(1, 1).high);
}

// A temporary of the plain class hands its buffers over. One of another
// class is read through its valueAt, since its buffer need not be the plain
// grid; either way the temporary is deleted and this set's mark stays.
TEST(DiscreteSet, AssignMovesOutOfTemporaryAndDeletesIt) {
  // The test keeps the temporary's buffer and universe pointers to check that assign moves them
  // rather than copying.
  const double v[3] = {0.1, 0.2, 0.3};
  CFuzzyDiscreteSet* temp = new CFuzzyDiscreteSet(3, v, 0.0, 1.0);
  temp->setTemp();
  const double* buffer = temp->m_values;
  const CUniverse* universe = temp->m_universe;

  CFuzzyDiscreteSet keeper(2, 0.0, 5.0, 6.0);
  keeper.setTemp();
  keeper.assign(*temp);
  EXPECT_EQ(buffer, keeper.m_values);
  EXPECT_EQ(universe, keeper.m_universe);
  EXPECT_EQ(3, keeper.m_totalMembNum);
  EXPECT_EQ(3, keeper.getMembNum(0));
  // A move replaces the data but not the receiver's own temporary mark.
  EXPECT_TRUE(keeper.isTemp());  // own mark unchanged by a move

  // A temporary of another class is read through valueAt into keeper's buffer. The counter shows
  // it was deleted exactly once, and keeper takes over its universe (high bound 1).
  CCountedSet::deleted = 0;
  CCountedSet* counted = new CCountedSet(3, v);
  counted->setTemp();
  keeper.assign(*counted);
  EXPECT_EQ(1, CCountedSet::deleted);
  EXPECT_EQ(std::vector<double>(v, v + 3), degrees(keeper));
  EXPECT_EQ(1.0, keeper.getUnivHigh());
  EXPECT_TRUE(keeper.isTemp());
}

// A set whose class maps its indexes or keeps other storage is counted,
// compared, assigned and written by the degrees its valueAt gives.
TEST(DiscreteSet, CountsReadTheDegreesThroughValueAt) {
  // A pad of 0.9 would change every count if storage were read as the grid. Through valueAt,
  // sigmaCount(0.5) is 0.5 + 1 = 1.5.
  CPaddedSet padded({0.2, 0.5, 1}, 0.9);
  EXPECT_DOUBLE_EQ(1.5, padded.sigmaCount(0.5));
  EXPECT_DOUBLE_EQ(1.7, padded.sigmaCount(0.0));
  EXPECT_DOUBLE_EQ(1.0, padded.sigmaCount(1.0));
  EXPECT_DOUBLE_EQ(0.04 + 0.25 + 1, padded.sumOfSquares());
  // The same formula as the plain set: 1.0 is the sum of degrees ≥ 0.7 and 1.7 the sum of all
  // three.
  EXPECT_DOUBLE_EQ((0.7 * 1.0 + 0.3 * 1.7) / 3, padded.relativeCount(0.7, 0.3));

  ReversedSet reversed({0, 0.3, 0, 0}, 0.0, 1.0);
  EXPECT_EQ(1, reversed.firstNonZero());
  EXPECT_EQ(1, reversed.lastNonZero());

  const int membNum[2] = {3, 2};
  CTransposedSet transposed(membNum, {0, 0.1, 0.2, 0.3, 0.4, 0.5});
  // Through valueAt the transposed set's degrees at or above 0.3 are 0.3, 0.4 and 0.5, summing to
  // 1.2.
  EXPECT_DOUBLE_EQ(0.3 + 0.4 + 0.5, transposed.sigmaCount(0.3));
}

TEST(DiscreteSet, CompareReadsTheDegreesThroughValueAt) {
  ReversedSet reversed({0, 0.25, 1}, 0.0, 1.0);
  CFuzzyDiscreteSet same(3, std::vector<double>{0, 0.25, 1}.data(), 0.0, 1.0);
  CFuzzyDiscreteSet above(3, std::vector<double>{0.1, 0.5, 1}.data(), 0.0, 1.0);
  EXPECT_EQ(0, reversed.compare(same));
  EXPECT_EQ(0, same.compare(reversed));
  EXPECT_EQ(1, reversed.compare(above));
  EXPECT_EQ(-1, above.compare(reversed));
  CPaddedSet padded({0, 0.25, 1}, 0.9);
  // padded and reversed give the same degrees through valueAt, so they compare equal however they
  // store them.
  EXPECT_EQ(0, padded.compare(reversed));

  // Two dimensions: every index entry is honoured.
  const int membNum[2] = {3, 2};
  const std::vector<double> grid = {0, 0.1, 0.2, 0.3, 0.4, 0.5};
  CTransposedSet transposed(membNum, grid);
  CFuzzyDiscreteSet plain(membNum, grid.data(), CUniverse(0, 1, 2));
  EXPECT_EQ(0, transposed.compare(plain));
  EXPECT_EQ(0, plain.compare(transposed));
  // Slot 4 of the plain grid is point (1, 1). Raising it to 0.6 puts plain above transposed there,
  // so the results become 1 and -1.
  plain.m_values[4] = 0.6;
  EXPECT_EQ(1, transposed.compare(plain));
  EXPECT_EQ(-1, plain.compare(transposed));
}

// Assigning a kept set of another class copies its degrees through valueAt into the plain layout
// and leaves the source intact.
TEST(DiscreteSet, AssignExpandsAnotherStorageToThePlainGrid) {
  CFuzzyDiscreteSet dst(2, 0.0, 0.0, 1.0);
  ReversedSet reversed({0, 0.25, 1}, 0.0, 1.0);
  dst.assign(reversed);
  EXPECT_EQ((std::vector<double>{0, 0.25, 1}), degrees(dst));
  EXPECT_EQ(0, reversed.compare(dst));  // the source is kept as it was

  CPaddedSet* padded = new CPaddedSet({0.2, 0.5, 1}, 0.9);
  padded->setTemp();
  // padded is marked temporary, so assign deletes it and the test must not.
  dst.assign(*padded);  // consumed
  EXPECT_EQ((std::vector<double>{0.2, 0.5, 1}), degrees(dst));

  const int membNum[2] = {3, 2};
  const std::vector<double> grid = {0, 0.1, 0.2, 0.3, 0.4, 0.5};
  CTransposedSet transposed(membNum, grid);
  // dst takes the transposed set's shape as well: two dimensions, with degrees rewritten in grid
  // order.
  dst.assign(transposed);
  EXPECT_EQ(grid, degrees(dst));
  EXPECT_EQ(2, dst.m_universe->m_dim);

  // A set of the same class takes the buffer as its class lays it out.
  ReversedSet target({1, 1, 1}, 0.0, 1.0);
  ReversedSet* temp = new ReversedSet({0, 0.25, 1}, 0.0, 1.0);
  temp->setTemp();
  const double* buffer = temp->m_values;
  target.assign(*temp);
  EXPECT_EQ(buffer, target.m_values);
  for (int i = 0; i < 3; ++i) EXPECT_EQ((std::vector<double>{0, 0.25, 1})[i], target.valueAt(&i));
}

// Assigning from a kept set copies the degrees and universe deeply and clears the receiver's
// temporary mark. Self-assignment leaves the degrees as they were.
TEST(DiscreteSet, AssignFromKeptSetCopies) {
  const double v[3] = {0.1, 0.2, 0.3};
  CFuzzyDiscreteSet src(3, v, 0.0, 1.0);
  CFuzzyDiscreteSet dst(5, 1.0, 2.0, 3.0);
  dst.setTemp();
  dst.assign(src);
  EXPECT_EQ(0, dst.compare(src));
  EXPECT_NE(src.m_values, dst.m_values);
  EXPECT_NE(src.m_universe, dst.m_universe);
  EXPECT_FALSE(dst.isTemp());
  dst.assign(dst);
  EXPECT_EQ(0, dst.compare(src));

  // A temporary assigned to itself is neither moved nor deleted.
  CFuzzyDiscreteSet* temp = new CFuzzyDiscreteSet(src);
  temp->setTemp();
  const double* buffer = temp->m_values;
  temp->assign(*temp);
  EXPECT_EQ(buffer, temp->m_values);
  EXPECT_TRUE(temp->isTemp());
  delete temp;
}

// freeData nulls the universe, the counts and the degrees. takeData gives b a's pointers, and
// detachData then drops them from a, so deleting a afterwards leaves b's data alone.
TEST(DiscreteSet, FreeDetachAndTakeData) {
  CFuzzyDiscreteSet* a = new CFuzzyDiscreteSet(3, 0.5, 0.0, 1.0);
  CFuzzyDiscreteSet b(2, 0.0, 0.0, 1.0);
  b.freeData();
  EXPECT_EQ(nullptr, b.m_universe);
  EXPECT_EQ(nullptr, b.m_membNum);
  EXPECT_EQ(nullptr, b.m_values);
  b.takeData(*a);
  a->detachData();
  delete a;
  EXPECT_EQ(std::vector<double>(3, 0.5), degrees(b));
  EXPECT_EQ(1.0, b.getUnivHigh());
}

// The output starts with a line holding the bounds, then writes ten degrees per line with three
// decimals and a trailing space. The stream's precision and fixed flag are restored afterwards.
TEST(DiscreteSet, StreamOutput) {
  std::vector<double> v;
  for (int i = 0; i < 12; ++i) v.push_back(i / 11.0);
  CFuzzyDiscreteSet s(12, v.data(), 0.0, 2.5);
  std::ostringstream os;
  os << s;
  EXPECT_EQ(
      "low = 0  high = 2.5\n"
      "0.000 0.091 0.182 0.273 0.364 0.455 0.545 0.636 0.727 0.818 \n"
      "0.909 1.000 \n",
      os.str());
  EXPECT_EQ(6, os.precision());
  EXPECT_FALSE(os.flags() & std::ios_base::fixed);

  std::ostringstream byIndex;
  // The index-based writer must produce the same text as operator<<.
  kyn::detail::writeByIndex(byIndex, s);
  EXPECT_EQ(os.str(), byIndex.str());

  // A set that maps its indexes is written in grid order.
  std::ostringstream mapped;
  // A set that maps its indexes is written through valueAt in grid order.
  mapped << ReversedSet({0, 0.25, 1}, 0.0, 2.5);
  EXPECT_EQ("low = 0  high = 2.5\n0.000 0.250 1.000 \n", mapped.str());
}
