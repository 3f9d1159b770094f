/*
 * Checks CUniverse, which holds bounds per dimension and supports deep copies, bitwise equality
 * and checked 0-based indexes. Also checks CACut, a union of boxes, each with one interval per
 * dimension, reached through 1-based (box, dimension) indexes. The tests cover emptiness,
 * membership, interval arithmetic on one-interval cuts, inclusion, and the assertions that guard
 * every operand.
 */
#include "fuzzyset/universe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "assert_throw.h"
#include "fuzzyset/acut_expect.h"

TEST(Universe, Constructors) {
  // Bounds [0, 10] in each of the two dimensions.
  CUniverse a(0, 10, 2);
  EXPECT_EQ(2, a.m_dim);
  EXPECT_EQ(10, a.getBounds(1).high);

  CInterval bounds[2] = {{0, 1}, {-2, 3}};
  CUniverse b(bounds, 2);
  EXPECT_EQ(-2, b.getBounds(1).low);
  bounds[1].low = 99;  // copied, not borrowed
  EXPECT_EQ(-2, b.getBounds(1).low);

  const double pair[2] = {4, 5};
  // The pair supplies the bounds [4, 5] used here for dimension 2 of the three.
  CUniverse c(pair, 3);
  EXPECT_EQ(3, c.m_dim);
  EXPECT_EQ(4, c.getBounds(2).low);
  EXPECT_EQ(5, c.getBounds(2).high);
}

TEST(Universe, CopyAndAssignAreDeep) {
  CUniverse a(0, 10, 2);
  CUniverse b(a);
  // getBounds returns a writable reference, so only b changes.
  b.getBounds(0).low = -1;
  EXPECT_EQ(0, a.getBounds(0).low);

  CUniverse c(5, 6, 1);
  c = a;
  EXPECT_EQ(2, c.m_dim);
  EXPECT_TRUE(c == a);
  // Assigning through a const reference to itself must leave the contents intact.
  const CUniverse& self = c;
  c = self;
  EXPECT_TRUE(c == a);
}

TEST(Universe, EqualityIsBitwise) {
  EXPECT_TRUE(CUniverse(0, 10, 2) == CUniverse(0, 10, 2));
  EXPECT_FALSE(CUniverse(0, 10, 1) == CUniverse(0, 10, 2));
  // The comparison is bitwise, so 0.0 and -0.0 differ while a NaN bound equals itself, unlike with
  // ordinary double comparison.
  EXPECT_FALSE(CUniverse(0.0, 10, 1) == CUniverse(-0.0, 10, 1));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(CUniverse(nan, 10, 1) == CUniverse(nan, 10, 1));
  EXPECT_TRUE(CUniverse(0, 10, 1) != CUniverse(0, 11, 1));
}

TEST(Universe, IndexesAreChecked) {
  CUniverse u(0, 1, 2);
  EXPECT_KYN_ASSERT(u.getBounds(2), "i >= 0 && i < m_dim");
  EXPECT_KYN_ASSERT(u.getBounds(-1), "i >= 0 && i < m_dim");
  // Two boxes in one dimension, so only interval(1, 1) and interval(2, 1) are valid.
  CACut cut(2, 1);
  EXPECT_KYN_ASSERT(cut.interval(0, 1), "i >= 1 && i <= m_intervalsN && d >= 1 && d <= m_dim");
  EXPECT_KYN_ASSERT(cut.interval(3, 1), "i >= 1 && i <= m_intervalsN && d >= 1 && d <= m_dim");
  EXPECT_KYN_ASSERT(cut.interval(1, 2), "i >= 1 && i <= m_intervalsN && d >= 1 && d <= m_dim");
}

TEST(ACut, EmptyBoxesAndPoints) {
  // New intervals start as [1, -1], with low above high, so every new box is empty. An empty cut
  // still counts as convex.
  CACut twoEmpty(2, 1);
  EXPECT_TRUE(twoEmpty.isEmpty());
  EXPECT_TRUE(twoEmpty.isConvex());
  EXPECT_FALSE(twoEmpty.isIn(0.0));
  EXPECT_EQ(1.0, twoEmpty.interval(2, 1).low);
  EXPECT_EQ(-1.0, twoEmpty.interval(2, 1).high);

  // A single point [3, 3]; the neighbouring doubles on both sides show that the bounds are closed
  // and exact.
  CACut point(3.0);
  EXPECT_TRUE(point.isIn(3.0));
  EXPECT_FALSE(point.isIn(std::nextafter(3.0, 4.0)));
  EXPECT_FALSE(point.isIn(std::nextafter(3.0, 2.0)));

  CACut defaulted;
  EXPECT_EQ(1, defaulted.m_intervalsN);
  EXPECT_EQ(1, defaulted.m_dim);
  EXPECT_TRUE(defaulted.isEmpty());
}

TEST(ACut, BoxesWithZeroDimensionsOrNoBoxes) {
  // A cut with no boxes is empty and holds no point.
  CACut none(0, 1);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_FALSE(none.isIn(0.0));
  CACut flat(1, 0);
  EXPECT_FALSE(flat.isEmpty());
  // A box with zero dimensions reads no coordinate, so even a null point is inside it.
  EXPECT_TRUE(flat.isIn(static_cast<const double*>(nullptr)));
}

TEST(ACut, TwoDimensionalBoxWithAnEmptyInterval) {
  CACut cut(1, 2);
  cut.interval(1, 1) = CInterval{1, 2};
  cut.interval(1, 2) = CInterval{5, 4};
  // One empty interval makes the whole box empty.
  EXPECT_TRUE(cut.isEmpty());
  const double p[2] = {1.5, 4.5};
  EXPECT_FALSE(cut.isIn(p));
  cut.interval(1, 2) = CInterval{4, 5};
  EXPECT_TRUE(cut.isIn(p));
}

TEST(ACut, UnionOfBoxes) {
  CACut cut(2, 1);
  cut.interval(1, 1) = CInterval{0, 1};
  cut.interval(2, 1) = CInterval{2, 3};
  EXPECT_TRUE(cut.isIn(2.5));
  // 1.5 falls in the gap between [0, 1] and [2, 3], which is also why the union is not convex.
  EXPECT_FALSE(cut.isIn(1.5));
  EXPECT_FALSE(cut.isEmpty());
  EXPECT_FALSE(cut.isConvex());
}

TEST(ACut, CopyAndAssignAreDeep) {
  CACut a(0.0, 1.0);
  CACut b(a);
  b.interval(1, 1).low = 0.5;
  EXPECT_EQ(0.0, a.interval(1, 1).low);
  CACut c(3, 2);
  // Assignment replaces the 3 x 2 shape with a's single interval.
  c = a;
  expectSingleInterval(c, 0.0, 1.0);
  const CACut& self = c;
  c = self;
  expectSingleInterval(c, 0.0, 1.0);
}

TEST(ACut, IntervalArithmetic) {
  expectSingleInterval(CACut::add(CACut(1.0, 2.0), CACut(10.0, 20.0)), 11, 22);
  expectSingleInterval(CACut::subtract(CACut(5.0, 7.0), CACut(1.0, 2.0)), 3, 6);
  // The product bounds are the extremes of -8, -10, 12 and 15.
  expectSingleInterval(CACut::multiply(CACut(-2.0, 3.0), CACut(4.0, 5.0)), -10, 15);
  expectSingleInterval(CACut::divide(CACut(1.0, 2.0), CACut(4.0, 8.0)), 0.125, 0.5);
  // The quotients of the endpoints are 0.25, 0.5, -0.5 and -1, giving [-1, 0.5].
  expectSingleInterval(CACut::divide(CACut(-1.0, 2.0), CACut(-4.0, -2.0)), -1, 0.5);
  // 0.5 matches the larger of the endpoint gaps 0.25 and 0.5.
  EXPECT_DOUBLE_EQ(0.5, CACut(0.0, 1.0).distance(CACut(0.25, 0.5)));
}

TEST(ACut, Inclusion) {
  EXPECT_TRUE(CACut(0.2, 0.8).isSubsetOf(CACut(0.0, 1.0)));
  EXPECT_TRUE(CACut(0.0, 1.0).contains(CACut(0.2, 0.8)));
  EXPECT_FALSE(CACut(0.0, 1.0).isSubsetOf(CACut(0.2, 0.8)));
}

// Every binary operation checks both operands, not only the first.
TEST(ACut, OperationsCheckBothOperands) {
  CACut one(0.0, 1.0);
  CACut two(2, 1);
  const char* single = "aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1";
  EXPECT_KYN_ASSERT(CACut::add(one, two), single);
  EXPECT_KYN_ASSERT(CACut::add(two, one), single);
  EXPECT_KYN_ASSERT(CACut::subtract(one, two), single);
  EXPECT_KYN_ASSERT(CACut::multiply(two, one), single);
  EXPECT_KYN_ASSERT(one.distance(two), single);
  EXPECT_KYN_ASSERT(two.distance(one), single);

  // A divisor whose interval holds 0 is refused.
  EXPECT_KYN_ASSERT(CACut::divide(one, CACut(-1.0, 1.0)),
                    "aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1 && !(aCut2.isIn(0))");
  EXPECT_KYN_ASSERT(CACut::divide(one, two),
                    "aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1 && !(aCut2.isIn(0))");

  // Each assertion names the operand that failed, aCut1 or aCut2.
  EXPECT_KYN_ASSERT(two.isSubsetOf(one), "aCut1.m_dim == 1 && aCut1.m_intervalsN == 1");
  EXPECT_KYN_ASSERT(one.isSubsetOf(two), "aCut2.m_dim == 1 && aCut2.m_intervalsN == 1");
  EXPECT_KYN_ASSERT(two.contains(one), "aCut2.m_dim == 1 && aCut2.m_intervalsN == 1");

  // A box without dimensions has no first interval to read.
  CACut flat(1, 0);
  EXPECT_KYN_ASSERT(CACut::add(one, flat), "aCut1.m_dim >= 1 && aCut2.m_dim >= 1");
  EXPECT_KYN_ASSERT(flat.distance(one), "aCut1.m_dim >= 1 && aCut2.m_dim >= 1");
}

// A scalar is a one-dimensional point: it is compared with the first interval
// of each box only (the one interval arithmetic reads), never with
// coordinates it does not have.
TEST(ACut, ScalarPointMeetsTheFirstIntervalOnly) {
  CACut plane(1, 2);
  plane.interval(1, 1) = CInterval{-1, 1};
  plane.interval(1, 2) = CInterval{5, 6};
  EXPECT_TRUE(plane.isIn(0.0));
  EXPECT_TRUE(plane.isIn(0));
  // 5.5 lies only in the second coordinate's interval, which a scalar never reaches.
  EXPECT_FALSE(plane.isIn(5.5));
  // The divisor's first interval [-1, 1] holds 0.
  EXPECT_KYN_ASSERT(CACut::divide(CACut(1.0, 2.0), plane),
                    "aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1 && !(aCut2.isIn(0))");
  plane.interval(1, 1) = CInterval{2, 4};
  // [1, 2] / [2, 4] has endpoint quotients 0.25 to 1.
  expectSingleInterval(CACut::divide(CACut(1.0, 2.0), plane), 0.25, 1);

  CACut twoBoxes(2, 2);
  // Box 1 keeps its empty start [1, -1], so only box 2 can hold a scalar.
  twoBoxes.interval(2, 1) = CInterval{-3, -2};
  EXPECT_TRUE(twoBoxes.isIn(-2.5));
  EXPECT_FALSE(twoBoxes.isIn(0.0));

  EXPECT_TRUE(CACut(1, 0).isIn(7.0));  // a box without dimensions holds every point
  // With no boxes, no point is held, not even one that a zero-dimensional box would accept.
  EXPECT_FALSE(CACut(0, 0).isIn(7.0));
}
