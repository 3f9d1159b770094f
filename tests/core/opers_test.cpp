/*
 * Tests the fuzzy set operations: negation and power modifiers, the running maxima at least and at
 * most, the t-norms, conorm and implication, the free set differences and Cartesian products.
 * TrackedSet counts its destructions in a static counter that the fixture resets before each test.
 * Each test can then check which operands an operation deleted: operands marked temporary are
 * expected to be consumed, others to survive. Results go through take, which owns and deletes each
 * one after checking that it is a temporary plain discrete set and copying out its degrees.
 * expectNear then compares the degrees one by one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "assert_throw.h"
#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/reversed_set.h"
#include "fuzzyset/universe.h"
#include "opers.h"

namespace {

typedef std::vector<double> Degrees;

// A discrete set that counts its destructions, to see which operands an
// operation consumed (a double delete is caught by the sanitizer build).
class TrackedSet : public CFuzzyDiscreteSet {
 public:
  // The degrees lie on an evenly spaced grid over [0, 1]. With temp set, the tests below expect
  // any operation that receives the set to delete it.
  explicit TrackedSet(const Degrees& degrees, bool temp = false)
      : CFuzzyDiscreteSet(static_cast<int>(degrees.size()), degrees.data(), 0.0, 1.0) {
    if (temp) setTemp();
  }
  ~TrackedSet() override { ++destroyed; }
  // Shared by all instances and reset by SetOperations::SetUp, so every test counts from zero.
  static int destroyed;
};
int TrackedSet::destroyed = 0;

class SetOperations : public ::testing::Test {
 protected:
  void SetUp() override { TrackedSet::destroyed = 0; }
};

// Copies the m_totalMembNum flat degrees, so the set may be deleted afterwards.
Degrees degreesOf(const CFuzzyDiscreteSet& set) {
  return Degrees(set.m_values, set.m_values + set.m_totalMembNum);
}

// Takes over an operation's result: checks that it is a temporary plain
// discrete set and returns its degrees.
Degrees take(CFuzzyDiscreteSet* result) {
  // The unique_ptr deletes the result on return, after its degrees have been copied.
  std::unique_ptr<CFuzzyDiscreteSet> owned(result);
  EXPECT_TRUE(owned->isTemp());
  EXPECT_STREQ("discrete", owned->getTypeName());
  return degreesOf(*owned);
}

void expectNear(const Degrees& expected, const Degrees& actual) {
  // The ASSERT ends only this helper, not the calling test. The index is streamed so that a
  // failure names the grid point.
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], actual[i], 1e-12) << i;
}

TEST_F(SetOperations, OneArgumentOperationsOnDegreesAndSets) {
  const CNegation negation;
  const CModifier square(2), root(0.5);
  // Negation maps d to 1 - d, and CModifier(p) raises d to the power p: 0.5 squared is 0.25, and
  // the square root of 0.25 is 0.5.
  EXPECT_EQ(1, negation(0));
  EXPECT_EQ(0.75, negation(0.25));
  EXPECT_EQ(0.25, square(0.5));
  EXPECT_EQ(0.5, root(0.25));

  TrackedSet set({0, 0.25, 1});
  expectNear({1, 0.75, 0}, take(negation.apply(set)));
  // The pointer overload gets a non-temporary set and must leave it alone, as the zero count below
  // checks.
  expectNear({0, 0.0625, 1}, take(square.apply(&set)));
  expectNear({0, 0.5, 1}, take(root.apply(set)));
  // Through the base, as contexts hold their operators.
  std::unique_ptr<C1ArgOper> owned(new CModifier(2));
  expectNear({0, 0.0625, 1}, take(owned->apply(set)));
  EXPECT_EQ(0, TrackedSet::destroyed);
}

TEST_F(SetOperations, AtLeastAndAtMostAreRunningMaxima) {
  TrackedSet set({0, 0.5, 1, 0.3, 0});
  // For 0, 0.5, 1, 0.3, 0, at least takes the maximum so far from the left (0, 0.5, 1, 1, 1) and
  // at most the maximum from the right (1, 1, 1, 0.3, 0). A single point is its own maximum.
  expectNear({0, 0.5, 1, 1, 1}, take(CAtLeast().apply(set)));
  expectNear({1, 1, 1, 0.3, 0}, take(CAtMost().apply(set)));
  TrackedSet single({0.4});
  expectNear({0.4}, take(CAtLeast().apply(single)));
  expectNear({0.4}, take(CAtMost().apply(single)));

  const int membNum[] = {2, 2};
  // A two-dimensional 2 by 2 grid: both running maxima accept only one dimension.
  CFuzzyDiscreteSet plane(membNum, Degrees{0, 1, 0, 1}.data(), CUniverse(0.0, 1.0, 2));
  EXPECT_KYN_ASSERT(CAtLeast().apply(plane), "fs.m_universe->m_dim == 1");
  EXPECT_KYN_ASSERT(CAtMost().apply(plane), "fs.m_universe->m_dim == 1");
}

TEST_F(SetOperations, PointwiseTNormsAndSetDifferences) {
  TrackedSet a({0.2, 0.8}), b({0.5, 0.5});
  expectNear({0.2, 0.5}, take(CMinTNorm().apply(a, b)));
  expectNear({0.5, 0.8}, take(CMaxTConorm().apply(a, b)));
  // With a = 0.2, 0.8 and b = 0.5, the product gives 0.1, 0.4. Lukasiewicz max(0, a + b - 1) gives
  // 0 (from -0.3) and 0.3. The implication min(1, 1 - a + b) gives 1 (from 1.3) and 0.7.
  expectNear({0.1, 0.4}, take(CProductTNorm().apply(&a, &b)));
  expectNear({0, 0.3}, take(CLukasiewiczTNorm().apply(&a, b)));
  expectNear({1, 0.7}, take(CLukasiewiczImplication().apply(a, &b)));

  TrackedSet c({0.5, 0.2}), d({0.3, 0.6}), e({0, 0.6});
  // max(0, c - d) gives 0.2 and 0 (from -0.4). outsideSupport keeps c's 0.5 where e is 0 and gives
  // 0 where e is positive. absDifference gives |0.5 - 0| and |0.2 - 0.6|.
  expectNear({0.2, 0}, take(boundedDifference(c, d)));
  expectNear({0.5, 0}, take(outsideSupport(c, e)));
  expectNear({0.5, 0.4}, take(absDifference(c, e)));
  EXPECT_EQ(0, TrackedSet::destroyed);
}

TEST_F(SetOperations, DegreeOperators) {
  struct Case {
    double s, a, b, expected;
  };
  // For s = 2 and a = b = 0.5, log_s(1 + (s^a - 1)(s^b - 1)/(s - 1)) is log2(1 + (sqrt 2 - 1)^2),
  // about 0.2284. s = 1 gives the product 0.2, and s = 0 gives the minimum in either order. A
  // degree of 1 returns the other degree, and a degree of 0 returns 0.
  const Case frank[] = {
      {2, 1, 1, 1},       {2, 0.5, 0.5, 0.22844669683638807},
      {3, 0.5, 1, 0.5},   {0, 0.3, 0.6, 0.3},
      {0, 0.6, 0.3, 0.3}, {1, 0.5, 0.4, 0.2},
      {2, 0, 0.7, 0},
  };
  for (const Case& c : frank) EXPECT_NEAR(c.expected, CFrankTNorm(c.s)(c.a, c.b), 1e-12) << c.s;
  EXPECT_EQ(0.3, CMinTNorm()(0.3, 0.6));
  EXPECT_EQ(0.6, CMaxTConorm()(0.3, 0.6));
  EXPECT_DOUBLE_EQ(0.18, CProductTNorm()(0.3, 0.6));
  // 0.3 + 0.6 - 1 is negative, giving 0, and 0.7 + 0.8 - 1 = 0.5. The implication gives min(1,
  // 1.3) = 1 and 1 - 0.8 + 0.3 = 0.5.
  EXPECT_EQ(0, CLukasiewiczTNorm()(0.3, 0.6));
  EXPECT_DOUBLE_EQ(0.5, CLukasiewiczTNorm()(0.7, 0.8));
  EXPECT_EQ(1, CLukasiewiczImplication()(0.3, 0.6));
  EXPECT_DOUBLE_EQ(0.5, CLukasiewiczImplication()(0.8, 0.3));
}

TEST_F(SetOperations, EveryTNormChecksBothDegrees) {
  const CMinTNorm minimum;
  const CMaxTConorm maximum;
  const CFrankTNorm frank(2);
  const CProductTNorm product;
  const CLukasiewiczTNorm lukasiewicz;
  const CLukasiewiczImplication implication;
  // All six are called through the C2ArgOper base. When both degrees are out of range, the message
  // expected is the one for a, so a is checked first.
  const C2ArgOper* opers[] = {&minimum, &maximum, &frank, &product, &lukasiewicz, &implication};
  for (const C2ArgOper* op : opers) {
    EXPECT_KYN_ASSERT((*op)(1.2, 0.5), "(a >= 0) && (a <= 1)");
    EXPECT_KYN_ASSERT((*op)(-0.1, 0.5), "(a >= 0) && (a <= 1)");
    EXPECT_KYN_ASSERT((*op)(0.5, 1.5), "(b >= 0) && (b <= 1)");
    EXPECT_KYN_ASSERT((*op)(0.5, -1e-9), "(b >= 0) && (b <= 1)");
    EXPECT_KYN_ASSERT((*op)(2, 2), "(a >= 0) && (a <= 1)");
  }
  // The same check inside a whole-set application; nothing is consumed.
  TrackedSet bad({0.5, 1.2}, true), good({0.5, 0.5}, true);
  EXPECT_KYN_ASSERT(minimum.apply(bad, good), "(a >= 0) && (a <= 1)");
  EXPECT_KYN_ASSERT(maximum.apply(good, bad), "(b >= 0) && (b <= 1)");
  EXPECT_EQ(0, TrackedSet::destroyed);
  bad.clearTemp();
  good.clearTemp();
}

TEST_F(SetOperations, OperandsMustShareTheGrid) {
  // unit and wide differ only in their bounds, and unit and finer only in their point count. The
  // messages show that the universe is compared before the count.
  CFuzzyDiscreteSet unit(2, 0.5, 0.0, 1.0), wide(2, 0.5, 0.0, 2.0), finer(3, 0.5, 0.0, 1.0);
  const CMinTNorm minimum;
  EXPECT_KYN_ASSERT(minimum.apply(unit, wide), "*(fs1.m_universe) == *(fs2.m_universe)");
  EXPECT_KYN_ASSERT(minimum.apply(unit, finer), "fs1.m_totalMembNum == fs2.m_totalMembNum");
  EXPECT_KYN_ASSERT(boundedDifference(unit, finer), "fs1.m_totalMembNum == fs2.m_totalMembNum");
  EXPECT_KYN_ASSERT(CProductTNorm().apply(unit, wide), "*(fs1.m_universe) == *(fs2.m_universe)");

  // Same universe and size, grids transposed.
  const CUniverse plane(0.0, 1.0, 2);
  const int rows[] = {2, 3}, cols[] = {3, 2};
  // Both grids have six points over the same universe, so only the counts per dimension tell them
  // apart.
  CFuzzyDiscreteSet p(rows, nullptr, plane), q(cols, nullptr, plane);
  EXPECT_KYN_ASSERT(minimum.apply(p, q),
                    "!memcmp(fs1.m_membNum, fs2.m_membNum, fs1.m_universe->m_dim * sizeof(int))");
  EXPECT_KYN_ASSERT(outsideSupport(p, q),
                    "!memcmp(fs1.m_membNum, fs2.m_membNum, fs1.m_universe->m_dim * sizeof(int))");
}

TEST_F(SetOperations, CartesianProduct) {
  TrackedSet* a = new TrackedSet({0.2, 1}, true);
  CFuzzyDiscreteSet b(3, Degrees{0.5, 0.7, 1}.data(), 2.0, 5.0);
  // A 2-point set over [0, 1] times a 3-point set over [2, 5] gives a 2 by 3 grid that keeps both
  // bounds. Its degree is min(a[i], b[j]) at flat index i + 2j, the first dimension varying
  // fastest: 0.2, 0.5, 0.2, 0.7, 0.2, 1.
  std::unique_ptr<CFuzzyDiscreteSet> product(CMinTNorm().applyCartesian(*a, b));
  EXPECT_EQ(1, TrackedSet::destroyed);  // the temporary operand is consumed
  EXPECT_TRUE(product->isTemp());
  ASSERT_EQ(2, product->m_universe->m_dim);
  EXPECT_EQ(2, product->m_membNum[0]);
  EXPECT_EQ(3, product->m_membNum[1]);
  EXPECT_EQ(0, product->m_universe->m_bounds[0].low);
  EXPECT_EQ(1, product->m_universe->m_bounds[0].high);
  EXPECT_EQ(2, product->m_universe->m_bounds[1].low);
  EXPECT_EQ(5, product->m_universe->m_bounds[1].high);
  expectNear({0.2, 0.5, 0.2, 0.7, 0.2, 1}, degreesOf(*product));

  // Products of products keep the first operand's dimensions first.
  product->clearTemp();
  CFuzzyDiscreteSet c(2, Degrees{0.9, 0.1}.data(), 0.0, 1.0);
  std::unique_ptr<CFuzzyDiscreteSet> cube(CMaxTConorm().applyCartesian(*product, c));
  ASSERT_EQ(3, cube->m_universe->m_dim);
  EXPECT_EQ(12, cube->m_totalMembNum);
  // 2 × 3 × 2 = 12 points. The product holds 0.7 at (1, 1), and max with 0.9 gives 0.9. At (0, 2)
  // it holds 0.2, and max with 0.1 gives 0.2.
  const int index[] = {1, 1, 0};  // product degree 0.7 against 0.9
  EXPECT_EQ(0.9, cube->valueAt(index));
  const int other[] = {0, 2, 1};  // product degree 0.2 against 0.1
  EXPECT_EQ(0.2, cube->valueAt(other));
}

TEST_F(SetOperations, TemporaryOperandsAreConsumedKeptOnesSurvive) {
  TrackedSet* temp = new TrackedSet({0.2, 0.8}, true);
  TrackedSet kept({0.5, 0.5});
  expectNear({0.2, 0.5}, take(CMinTNorm().apply(temp, kept)));
  EXPECT_EQ(1, TrackedSet::destroyed);

  temp = new TrackedSet({0.2, 0.8}, true);
  expectNear({0.8, 0.2}, take(CNegation().apply(temp)));
  EXPECT_EQ(2, TrackedSet::destroyed);

  // Two temporaries: both consumed.
  TrackedSet* left = new TrackedSet({0.2, 0.8}, true);
  TrackedSet* right = new TrackedSet({0.5, 0.5}, true);
  expectNear({0.5, 0.8}, take(CMaxTConorm().apply(left, right)));
  EXPECT_EQ(4, TrackedSet::destroyed);

  // Results chain: every intermediate is consumed by the next operation.
  TrackedSet x({0.1, 0.9}), y({0.6, 0.3});
  // not x = 0.9, 0.1 and max(x, y) = 0.6, 0.9 are untracked temporaries, so their minimum 0.6, 0.1
  // adds no count. x must come out unchanged.
  expectNear({0.6, 0.1}, take(CMinTNorm().apply(CNegation().apply(x), CMaxTConorm().apply(x, y))));
  expectNear({0.1, 0.9}, degreesOf(x));
  EXPECT_EQ(4, TrackedSet::destroyed);
}

TEST_F(SetOperations, OneTemporaryAsBothOperandsIsDeletedOnce) {
  TrackedSet* shared = new TrackedSet({0.2, 0.8}, true);
  // With one pointer on both sides, it is deleted once, after both are read. min with itself
  // returns its degrees, the bounded difference gives zeros, and the self-product min(d[i], d[j])
  // gives 0.2, 0.2, 0.2, 0.8.
  expectNear({0.2, 0.8}, take(CMinTNorm().apply(shared, shared)));
  EXPECT_EQ(1, TrackedSet::destroyed);

  shared = new TrackedSet({0.2, 0.8}, true);
  expectNear({0, 0}, take(boundedDifference(*shared, *shared)));
  EXPECT_EQ(2, TrackedSet::destroyed);

  shared = new TrackedSet({0.2, 0.8}, true);
  std::unique_ptr<CFuzzyDiscreteSet> product(CMinTNorm().applyCartesian(*shared, *shared));
  EXPECT_EQ(3, TrackedSet::destroyed);
  expectNear({0.2, 0.2, 0.2, 0.8}, degreesOf(*product));
}

TEST_F(SetOperations, ASetCutByTheNegationOfAnother) {
  const CMinTNorm minimum;
  const CNegation negation;
  TrackedSet a({0.2, 0.8, 1}), b({0.5, 0.1, 1});
  // The three-argument form gives min(a, not b). not b is 0.5, 0.9, 0, so the minimum with 0.2,
  // 0.8, 1 is 0.2, 0.8, 0.
  expectNear({0.2, 0.8, 0}, take(minimum.apply(negation, a, b)));
  EXPECT_EQ(0, TrackedSet::destroyed);

  TrackedSet* tempB = new TrackedSet({0.5, 0.1, 1}, true);
  expectNear({0.2, 0.8, 0}, take(minimum.apply(negation, a, *tempB)));
  EXPECT_EQ(1, TrackedSet::destroyed);

  // The same temporary on both sides: it must stay readable until the
  // result is complete, then go exactly once.
  TrackedSet* shared = new TrackedSet({0.2, 0.7, 1}, true);
  // min(d, 1 - d) for 0.2, 0.7, 1 gives 0.2, 0.3, 0.
  expectNear({0.2, 0.3, 0}, take(minimum.apply(negation, *shared, *shared)));
  EXPECT_EQ(2, TrackedSet::destroyed);

  // A failing operation leaves the shared temporary to its caller, still
  // marked temporary.
  TrackedSet* bad = new TrackedSet({0.2, 1.5}, true);
  // 1.5 fails the check on the first argument. The test keeps ownership and deletes bad itself.
  EXPECT_KYN_ASSERT(minimum.apply(negation, *bad, *bad), "(a >= 0) && (a <= 1)");
  EXPECT_TRUE(bad->isTemp());
  EXPECT_EQ(2, TrackedSet::destroyed);
  delete bad;
}

TEST_F(SetOperations, OtherDiscreteKindsAreReadThroughTheirIndexMapping) {
  CFuzzyDiscreteSet source(6, Degrees{0, 0, 0.4, 1, 0, 0}.data(), 0.0, 5.0);
  // Results are plain discrete sets over all six points: negation gives 1, 1, 0.6, 0, 1, 1, and
  // the running maximum gives 0, 0, 0.4, 1, 1, 1.
  CCompressedFuzzyDiscreteSet compressed(source);
  expectNear({1, 1, 0.6, 0, 1, 1}, take(CNegation().apply(compressed)));
  expectNear({0, 0, 0.4, 1, 1, 1}, take(CAtLeast().apply(compressed)));
  CFuzzyDiscreteSet other(6, 0.5, 0.0, 5.0);
  expectNear({0.5, 0.5, 0.5, 1, 0.5, 0.5}, take(CMaxTConorm().apply(other, compressed)));
}

// Every operand is read through its valueAt: a set that keeps its degrees
// back to front gives its degrees in grid order to every operation.
TEST_F(SetOperations, OperandsThatMapTheirIndexesAreReadThroughValueAt) {
  ReversedSet reversed({0, 0.25, 1}, 0.0, 1.0);
  CFuzzyDiscreteSet plain(3, 0.5, 0.0, 1.0);
  expectNear({1, 0.75, 0}, take(CNegation().apply(reversed)));
  expectNear({0, 0.0625, 1}, take(CModifier(2).apply(reversed)));
  expectNear({0, 0.25, 1}, take(CAtLeast().apply(reversed)));
  // Over 0, 0.25, 1 the maximum from the right is 1 everywhere. The product with 1, 0.5 lists 0,
  // 0.25, 1 and then 0, 0.25, 0.5.
  expectNear({1, 1, 1}, take(CAtMost().apply(reversed)));
  expectNear({0, 0.25, 0.5}, take(CMinTNorm().apply(reversed, plain)));
  expectNear({0.5, 0.5, 1}, take(CMaxTConorm().apply(plain, reversed)));
  expectNear({0, 0, 0.5}, take(boundedDifference(reversed, plain)));
  CFuzzyDiscreteSet pair(2, Degrees{1, 0.5}.data(), 0.0, 1.0);
  expectNear({0, 0.25, 1, 0, 0.25, 0.5}, take(CMinTNorm().applyCartesian(reversed, pair)));
}

// Points 0, 2, 6, 10: 2 left and 3 right points around the centre 2.
TEST_F(SetOperations, TwoSidedGridsStayTwoSided) {
  // Degrees 0, 1, 0.5, 0. Negation gives 1, 0, 0.5, 1, at most gives 1, 1, 0.5, 0, and max with
  // 0.2 gives 0.2, 1, 0.5, 0.2. Each result keeps the two-sided layout.
  CFuzzyDiscreteBothsidedSet bothsided(3, 2, Degrees{0, 1, 0.5, 0}.data(), 0.0, 10.0, 2.0);
  CFuzzyDiscreteBothsidedSet other(3, 2, Degrees{0.2, 0.2, 0.2, 0.2}.data(), 0.0, 10.0, 2.0);
  const CNegation negation;
  const CAtMost atMost;
  const CMaxTConorm maximum;
  CFuzzyDiscreteSet* results[] = {negation.apply(bothsided), atMost.apply(bothsided),
                                  maximum.apply(bothsided, other)};
  const Degrees expected[] = {{1, 0, 0.5, 1}, {1, 1, 0.5, 0}, {0.2, 1, 0.5, 0.2}};
  for (int k = 0; k < 3; ++k) {
    std::unique_ptr<CFuzzyDiscreteSet> result(results[k]);
    EXPECT_TRUE(result->isTemp());
    const CFuzzyDiscreteBothsidedSet* twoSided =
        dynamic_cast<const CFuzzyDiscreteBothsidedSet*>(result.get());
    ASSERT_NE(nullptr, twoSided);
    EXPECT_EQ(2, twoSided->m_leftMembNum[0]);
    EXPECT_EQ(3, twoSided->m_rightMembNum[0]);
    EXPECT_EQ(2, twoSided->m_center[0]);
    EXPECT_EQ(4, result->getMembNum(0));
    expectNear(expected[k], degreesOf(*result));
  }
  // Membership follows the two spacings: 4 lies halfway between 2 and 6.
  std::unique_ptr<CFuzzyDiscreteSet> negated(negation.apply(bothsided));
  const double x = 4;
  // The negated degrees at 2 and 6 are 0 and 0.5, so 4 gets 0.25.
  EXPECT_DOUBLE_EQ(0.25, negated->membership(&x));
}

}  // namespace
