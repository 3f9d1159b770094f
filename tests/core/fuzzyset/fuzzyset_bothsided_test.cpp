/*
 * Tests two variants of the discrete fuzzy set. The both-sided set keeps separate point counts
 * left and right of a centre, each side with its own spacing. The compressed set stores only the
 * stretch from the first to the last nonzero degree. Each is checked against the plain discrete
 * set for shape, membership interpolation, index reads, resampling through toDiscrete, deep copies
 * and the temporaries protocol. In that protocol, assigning from a set marked temporary consumes
 * the operand and deletes it. Reads off the grid surface as std::runtime_error carrying the failed
 * assertion's text.
 */
#include "fuzzyset/fuzzyset_bothsided.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "assert_throw.h"
#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/universe.h"

namespace {

// Copies m_totalMembNum stored degrees in storage order, so it shows the raw buffer rather than
// valueAt results.
std::vector<double> degrees(const CFuzzyDiscreteSet& s) {
  return std::vector<double>(s.m_values, s.m_values + s.m_totalMembNum);
}

// Returns true only for the exact out-of-grid message. It returns false when nothing is thrown,
// and any other exception type propagates.
bool throwsOutOfGrid(const CFuzzySet& s, double x) {
  try {
    s.membership(&x);
  } catch (const std::runtime_error& e) {
    return std::string(e.what()) == "assertion failed: index[i] < m_membNum[i]";
  }
  return false;
}

// Grid points 0, 2 | 6, 10: two left points on [0, 2], three right points
// on [2, 10], sharing the centre 2.
class BothsidedSet : public ::testing::Test {
 protected:
  const double v[4] = {0, 1, 0.5, 0};
  // The arguments are right count 3, left count 2, the degrees, the bounds 0 and 10, and the
  // centre 2. The centre is shared, so the set has 2 + 3 - 1 = 4 degrees. The left points 0 and 2
  // carry 0 and 1 with spacing 2. The right points 2, 6 and 10 carry 1, 0.5 and 0 with spacing 4.
  CFuzzyDiscreteBothsidedSet set{3, 2, v, 0.0, 10.0, 2.0};
};

}  // namespace

TEST_F(BothsidedSet, Shape) {
  EXPECT_STREQ("discrete_bothsided", set.getTypeName());
  EXPECT_EQ(4, set.getMembNum(0));
  EXPECT_EQ(4, set.m_totalMembNum);
  EXPECT_EQ(2, set.m_leftMembNum[0]);
  EXPECT_EQ(3, set.m_rightMembNum[0]);
  EXPECT_EQ(2.0, set.m_center[0]);
  EXPECT_FALSE(set.isTemp());
}

TEST_F(BothsidedSet, MembershipInterpolatesOnEachSidesSpacing) {
  const struct {
    double x, expected;
  } cases[] = {{0, 0}, {1, 0.5}, {2, 1}, {4, 0.75}, {6, 0.5}, {8, 0.25}, {10, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.expected, set.membership(&c.x)) << c.x;
}

TEST_F(BothsidedSet, PointsOutsideTheUniverseAreRejected) {
  // NaN, infinity and a huge negative value are all refused with the same out-of-grid assertion,
  // just like points slightly outside the bounds.
  for (double x : {-0.5, 10.5, -1e300, std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity()})
    EXPECT_TRUE(throwsOutOfGrid(set, x)) << x;
}

// valueAt takes one flat index into the four stored degrees. Index 4 equals m_totalMembNum and
// throws. The nonzero stretch is indexes 1 (1) and 2 (0.5).
TEST_F(BothsidedSet, ValueAtUsesTheFlatArray) {
  int i = 3;
  EXPECT_EQ(0, set.valueAt(&i));
  i = 1;
  EXPECT_EQ(1, set.valueAt(&i));
  i = 4;
  EXPECT_THROW(set.valueAt(&i), std::runtime_error);
  EXPECT_EQ(1, set.firstNonZero());
  EXPECT_EQ(2, set.lastNonZero());
}

// Six even samples of [0, 10] sit at 0, 2, 4, 6, 8 and 10. Their membership degrees through both
// spacings are 0, 1, 0.75, 0.5, 0.25 and 0. The returned plain set belongs to the caller and is
// deleted here.
TEST_F(BothsidedSet, ToDiscreteResamplesEvenlyThroughMembership) {
  const int six[1] = {6};
  CFuzzyDiscreteSet* even = set.toDiscrete(six);
  EXPECT_STREQ("discrete", even->getTypeName());
  const std::vector<double> expected{0, 1, 0.75, 0.5, 0.25, 0};
  ASSERT_EQ(expected.size(), degrees(*even).size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(expected[i], even->m_values[i]);
  delete even;
}

// Copying a temporary gives a kept set with its own centre array, and the copy still interpolates
// the right side correctly (x = 4 gives 0.75).
TEST_F(BothsidedSet, CopyIsDeep) {
  set.setTemp();
  CFuzzyDiscreteBothsidedSet copy(set);
  EXPECT_FALSE(copy.isTemp());
  EXPECT_NE(set.m_center, copy.m_center);
  double x = 4;
  EXPECT_DOUBLE_EQ(0.75, copy.membership(&x));
}

TEST(Bothsided, ConstantAndCentreAtAnEnd) {
  // Here the constant constructor has right count 4 and left count 3, giving 4 + 3 - 1 = 6 degrees
  // of 0.25.
  CFuzzyDiscreteBothsidedSet constant(4, 3, 0.25, -1.0, 1.0, 0.0);
  EXPECT_EQ(std::vector<double>(6, 0.25), degrees(constant));

  // The right side collapses onto the centre at the high bound.
  const double v[3] = {0, 0.5, 1};
  // Right count 1 and left count 3, with the centre at the high bound 2. The left points 0, 1 and
  // 2 carry 0, 0.5 and 1, so x = 1.5 gives 0.75.
  CFuzzyDiscreteBothsidedSet leftOnly(1, 3, v, 0.0, 2.0, 2.0);
  double x = 2;
  EXPECT_EQ(1, leftOnly.membership(&x));
  x = 1.5;
  EXPECT_DOUBLE_EQ(0.75, leftOnly.membership(&x));

  // Here the degree is 0, the low bound 1, the high bound 0 and the centre 0.5. The bounds are out
  // of order, so the constructor asserts.
  EXPECT_KYN_ASSERT(CFuzzyDiscreteBothsidedSet(2, 2, 0.0, 1.0, 0.0, 0.5), "univLow < univHigh");
}

// assign reads the temporary's 2 + 2 - 1 = 3 degrees into the plain set and deletes it, so the
// test must not delete temp itself.
TEST(Bothsided, TemporaryMovesIntoAPlainSet) {
  CFuzzyDiscreteBothsidedSet* temp = new CFuzzyDiscreteBothsidedSet(2, 2, 0.5, 0.0, 1.0, 0.5);
  temp->setTemp();
  CFuzzyDiscreteSet keeper(2, 0.0, 0.0, 1.0);
  keeper.assign(*temp);  // deletes temp: LeakSanitizer checks its arrays go too
  EXPECT_EQ(std::vector<double>(3, 0.5), degrees(keeper));
}

// ---------------------------------------------------------------- compressed

namespace {

// Degrees 0, 0, 0.4, 1, 0, 0 on the points 0..5.
class CompressedSet : public ::testing::Test {
 protected:
  const double v[6] = {0, 0, 0.4, 1, 0, 0};
  CFuzzyDiscreteSet full{6, v, 0.0, 5.0};
  // Built from full, the compressed set keeps only indexes 2 and 3 (0.4 and 1).
  CCompressedFuzzyDiscreteSet set{full};
};

}  // namespace

// m_first and m_last are grid indexes into the full grid of 6 points. m_values holds only the
// stretch, and m_totalMembNum still counts the full grid.
TEST_F(CompressedSet, StoresOnlyTheNonZeroStretch) {
  EXPECT_STREQ("ocmpset", set.getTypeName());
  EXPECT_EQ(2, set.m_first);
  EXPECT_EQ(3, set.m_last);
  EXPECT_EQ(0.4, set.m_values[0]);
  EXPECT_EQ(1, set.m_values[1]);
  EXPECT_EQ(6, set.m_totalMembNum);
  EXPECT_EQ(6, set.getMembNum(0));
  EXPECT_EQ(2, set.firstNonZero());
  EXPECT_EQ(3, set.lastNonZero());
}

TEST_F(CompressedSet, ReadsZeroOutsideTheStretch) {
  // Unlike the plain set, any index outside the stretch reads 0, even one past the grid or
  // negative, instead of throwing.
  for (int i : {0, 1, 4, 5, 6, 100, -7}) EXPECT_EQ(0, set.valueAt(&i)) << i;
  int i = 3;
  EXPECT_EQ(1, set.valueAt(&i));
  double x = 2.5;
  // 2.5 is halfway from index 2 (0.4) to index 3 (1), giving 0.7. At x = 1.5, index 1 reads 0 and
  // index 2 reads 0.4, giving 0.2.
  EXPECT_DOUBLE_EQ(0.7, set.membership(&x));
  x = 5;
  EXPECT_EQ(0, set.membership(&x));
  // Interpolation reads grid indexes, not storage slots: index 0 holds no
  // stored degree, index 2 the first one.
  x = 0;
  EXPECT_EQ(0, set.membership(&x));
  x = 1.5;
  EXPECT_DOUBLE_EQ(0.2, set.membership(&x));
}

// The compressed set must match its source in comparison, counts, stream text (also through a
// base-class reference) and resampling onto 11 points.
TEST_F(CompressedSet, AgreesWithItsSource) {
  EXPECT_EQ(0, set.compare(full));
  EXPECT_EQ(0, full.compare(set));
  EXPECT_DOUBLE_EQ(full.sigmaCount(0.0), set.sigmaCount(0.0));
  EXPECT_DOUBLE_EQ(full.sigmaCount(0.5), set.sigmaCount(0.5));
  EXPECT_DOUBLE_EQ(full.sumOfSquares(), set.sumOfSquares());
  EXPECT_DOUBLE_EQ(full.relativeCount(0.7, 0.3), set.relativeCount(0.7, 0.3));

  std::ostringstream a, b, c;
  a << full;
  b << set;
  c << static_cast<const CFuzzyDiscreteSet&>(set);
  EXPECT_EQ(a.str(), b.str());
  EXPECT_EQ(a.str(), c.str());

  const int eleven[1] = {11};
  CFuzzyDiscreteSet* fromFull = full.toDiscrete(eleven);
  CFuzzyDiscreteSet* fromCompressed = set.toDiscrete(eleven);
  EXPECT_EQ(0, fromFull->compare(*fromCompressed));
  delete fromFull;
  delete fromCompressed;
}

TEST_F(CompressedSet, CopiesAndExpansion) {
  // The copy allocates its own stretch buffer.
  CCompressedFuzzyDiscreteSet copy(set);
  EXPECT_EQ(0, copy.compare(full));
  EXPECT_NE(copy.m_values, set.m_values);

  // Building from a compressed set seen as a plain discrete set still yields the same degrees as
  // full.
  CCompressedFuzzyDiscreteSet again(static_cast<const CFuzzyDiscreteSet&>(set));
  EXPECT_EQ(0, again.compare(full));

  // A plain set assigned from a compressed one gets the full grid back,
  // also when the compressed set is a temporary.
  CFuzzyDiscreteSet plain(2, 0.0, 0.0, 1.0);
  // assign into a plain set expands the stretch back to all six degrees, including the zeros
  // outside it.
  plain.assign(set);
  EXPECT_EQ(std::vector<double>(v, v + 6), degrees(plain));
  CCompressedFuzzyDiscreteSet* temp = new CCompressedFuzzyDiscreteSet(full);
  temp->setTemp();
  CFuzzyDiscreteSet other(2, 0.0, 0.0, 1.0);
  other.assign(*temp);
  EXPECT_EQ(std::vector<double>(v, v + 6), degrees(other));
}

// setValues recompresses. For w, the first nonzero index is 0 and the last is 4. After
// setValues(nullptr), m_last is -1 and every read gives 0.
TEST_F(CompressedSet, SetValuesCompressesAgain) {
  const double w[6] = {0.1, 0, 0, 0, 0.2, 0};
  set.setValues(w);
  EXPECT_EQ(0, set.m_first);
  EXPECT_EQ(4, set.m_last);
  int i = 4;
  EXPECT_EQ(0.2, set.valueAt(&i));
  set.setValues(nullptr);
  EXPECT_EQ(-1, set.m_last);
  EXPECT_EQ(0, set.valueAt(&i));
}

// A compressed set refuses to receive a full grid, through either assign or takeData.
TEST_F(CompressedSet, FullGridTransfersAreRefused) {
  EXPECT_KYN_ASSERT(set.assign(full), "!\"a compressed set cannot be assigned to\"");
  EXPECT_KYN_ASSERT(set.takeData(full), "!\"a compressed set cannot take over a full grid\"");
}

// With no nonzero degree, m_first is the point count 4, m_last is -1 and no buffer is allocated.
// Copies and counts still work on the null buffer.
TEST(Compressed, AllZeroStoresNothing) {
  CFuzzyDiscreteSet zero(4, 0.0, 0.0, 1.0);
  CCompressedFuzzyDiscreteSet c(zero);
  EXPECT_EQ(4, c.m_first);
  EXPECT_EQ(-1, c.m_last);
  EXPECT_EQ(nullptr, c.m_values);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(0, c.valueAt(&i));
  EXPECT_EQ(0, c.sigmaCount(0.0));
  CCompressedFuzzyDiscreteSet copy(c);
  EXPECT_EQ(0, copy.compare(zero));
}

// The compressed form only takes one-dimensional sources and asserts on a 2×2 grid.
TEST(Compressed, OnlyOneDimension) {
  const int membNum[2] = {2, 2};
  CFuzzyDiscreteSet grid(membNum, nullptr, CUniverse(0, 1, 2));
  EXPECT_KYN_ASSERT(CCompressedFuzzyDiscreteSet{grid}, "f.m_universe->m_dim == 1");
}
