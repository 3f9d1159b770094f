/*
 * Tests the alpha-cut form of a fuzzy set, which keeps a list of levels and one cut per level. A
 * fixture cuts a triangle set at four evenly spaced levels. The tests then read back the stored
 * levels and intervals, stepwise membership and cut lookup, level-wise interval arithmetic,
 * distance, deep copying, convexity and nesting. Other sets are built straight from level and cut
 * arrays, and null arrays give default levels and empty cuts. m_levels is indexed from 0 while
 * getACut counts from 1, so loops pair levels[i] with getACut(i + 1).
 */
#include <gtest/gtest.h>

#include <memory>

#include "assert_throw.h"
#include "fuzzyset/acut_expect.h"
#include "fuzzyset/fuzzyset_acut.h"
#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_param.h"
#include "fuzzyset/universe.h"

namespace {

// Membership takes a pointer to the coordinates, so a one-dimensional point is passed as the
// address of the local copy.
double degreeAt(const CFuzzySet& set, double x) { return set.membership(&x); }

// The triangle (0, 2, 4) over [0, 4] cut at 0.25, 0.5, 0.75 and 1.
class TriangleCuts : public ::testing::Test {
 protected:
  // toACutSet(4) gives the levels 0.25, 0.5, 0.75 and 1. The triangle with feet 0 and 4 and peak 2
  // has the cut [2a, 4 - 2a] at level a, so level 0.25 gives [0.5, 3.5]. The fixture owns the
  // returned set through the unique_ptr.
  TriangleCuts() : m_triang(0, 2, 4, 0, 4), m_set(m_triang.toACutSet(4)) {}

  CFuzzyTriangSet m_triang;
  std::unique_ptr<CFuzzyACutSet> m_set;
};

TEST_F(TriangleCuts, LevelsAndCuts) {
  EXPECT_STREQ("alfacut", m_set->getTypeName());
  ASSERT_EQ(4, m_set->m_aCutsN);
  const double levels[] = {0.25, 0.5, 0.75, 1};
  // The low ends 2a and high ends 4 - 2a for a = 0.25, 0.5, 0.75 and 1.
  const double lows[] = {0.5, 1, 1.5, 2};
  const double highs[] = {3.5, 3, 2.5, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(levels[i], m_set->m_levels[i]);
    expectSingleInterval(m_set->getACut(i + 1), lows[i], highs[i]);
  }
  EXPECT_EQ(0, m_set->getUnivLow());
  EXPECT_EQ(4, m_set->getUnivHigh());
  EXPECT_TRUE(m_set->isConvex());
  EXPECT_TRUE(m_set->isNested());
}

// Membership is the highest stored level whose cut holds the point. 1.2 lies in [1, 3] (0.5) but
// not in [1.5, 2.5] (0.75), so it gets 0.5. 0.2 lies in no cut and gets 0. 0.5 is the low end of
// the 0.25 cut, so cut ends count as inside.
TEST_F(TriangleCuts, StepwiseMembershipAndCuts) {
  EXPECT_DOUBLE_EQ(0.5, degreeAt(*m_set, 1.2));
  EXPECT_DOUBLE_EQ(1, degreeAt(*m_set, 2));
  EXPECT_DOUBLE_EQ(0, degreeAt(*m_set, 0.2));
  EXPECT_DOUBLE_EQ(0.25, degreeAt(*m_set, 0.5));
  // aCut between stored levels returns the cut of the largest stored level not above it. For 0.6
  // that is level 0.5's [1, 3]. Above the top level, 1.5 gives level 1's [2, 2]. Below the lowest
  // level, 0.1 gives an empty cut.
  expectSingleInterval(m_set->aCut(0.6), 1, 3);
  expectSingleInterval(m_set->aCut(0.5), 1, 3);
  expectSingleInterval(m_set->aCut(1.5), 2, 2);
  EXPECT_TRUE(m_set->aCut(0.1).isEmpty());
  // Even the empty cut carries one interval.
  ASSERT_EQ(1, m_set->aCut(0.1).m_intervalsN);
}

TEST_F(TriangleCuts, OnlyTheStepwiseFormExists) {
  const double x = 1;
  // Both calls pass a nonzero interpolation argument. Only 0 is accepted, so each call trips the
  // assertion.
  EXPECT_KYN_ASSERT(m_set->membership(&x, 1), "interpolation == 0");
  EXPECT_KYN_ASSERT(m_set->aCut(0.5, 1), "interpolation == 0");
}

TEST_F(TriangleCuts, AddingTheSetToItself) {
  // Addition sums the cuts level by level, so [0.5, 3.5] + [0.5, 3.5] = [1, 7] at level 0.25. The
  // levels are taken over unchanged.
  const CFuzzyACutSet sum = CFuzzyACutSet::add(*m_set, *m_set);
  ASSERT_EQ(4, sum.m_aCutsN);
  const double lows[] = {1, 2, 3, 4};
  const double highs[] = {7, 6, 5, 4};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(m_set->m_levels[i], sum.m_levels[i]);
    expectSingleInterval(sum.getACut(i + 1), lows[i], highs[i]);
  }
  // The test expects the sum's universe to be [0, 1], not the operands' [0, 4].
  EXPECT_EQ(0.0, sum.getUnivLow());
  EXPECT_EQ(1.0, sum.getUnivHigh());
  EXPECT_EQ(0, m_set->distance(*m_set));
}

// The copy must own its cut and level arrays and its universe. Writing into the copy leaves the
// source's first cut and level as they were. The universes are distinct objects that compare
// equal.
TEST_F(TriangleCuts, CopyIsDeep) {
  CFuzzyACutSet copy(*m_set);
  copy.m_aCuts[0] = CACut(-1.0, 9.0);
  copy.m_levels[0] = 0.1;
  expectSingleInterval(m_set->getACut(1), 0.5, 3.5);
  EXPECT_DOUBLE_EQ(0.25, m_set->m_levels[0]);
  expectSingleInterval(copy.getACut(2), 1, 3);
  EXPECT_FALSE(copy.m_universe == m_set->m_universe);
  EXPECT_TRUE(*copy.m_universe == *m_set->m_universe);
}

// With an explicit level array the cuts follow those levels. getACut accepts only 1 to m_aCutsN,
// so 0 and 3 both assert.
TEST_F(TriangleCuts, GivenLevels) {
  const double levels[] = {0.5, 1};
  std::unique_ptr<CFuzzyACutSet> set(m_triang.toACutSet(2, levels));
  expectSingleInterval(set->getACut(1), 1, 3);
  expectSingleInterval(set->getACut(2), 2, 2);
  EXPECT_KYN_ASSERT(set->getACut(3), "i >= 1 && i <= m_aCutsN");
  EXPECT_KYN_ASSERT(set->getACut(0), "i >= 1 && i <= m_aCutsN");
}

// The two sets share the 0.5 cut [0, 4]. At level 1 their cuts are [1, 3] and [2, 3]. The result 1
// equals the largest endpoint gap over the levels, and the same value comes back in either order.
TEST(ACutSet, DistanceIsDecidedByTheWorstLevel) {
  const double levels[] = {0.5, 1};
  const CACut cuts1[] = {CACut(0.0, 4.0), CACut(1.0, 3.0)};
  const CACut cuts2[] = {CACut(0.0, 4.0), CACut(2.0, 3.0)};
  const CFuzzyACutSet set1(2, levels, cuts1, 0, 4);
  const CFuzzyACutSet set2(2, levels, cuts2, 0, 4);
  EXPECT_DOUBLE_EQ(1, set1.distance(set2));
  EXPECT_DOUBLE_EQ(1, set2.distance(set1));
}

// Each set has one cut and null levels, which makes its single level 1. Interval rules: [-2,
// 3]·[4, 5] runs from -2·5 to 3·5. [5, 7] - [1, 2] is [5 - 2, 7 - 1]. [1, 2] / [4, 8] is [1/8,
// 2/4]. [-2, 3] + [4, 5] is [2, 8].
TEST(ACutSet, LevelWiseArithmetic) {
  const CACut a[] = {CACut(-2.0, 3.0)};
  const CACut b[] = {CACut(4.0, 5.0)};
  const CACut c[] = {CACut(5.0, 7.0)};
  const CACut d[] = {CACut(1.0, 2.0)};
  const CACut e[] = {CACut(4.0, 8.0)};
  const CFuzzyACutSet A(1, nullptr, a, -5, 5), B(1, nullptr, b, 0, 10), C(1, nullptr, c, 0, 10),
      D(1, nullptr, d, 0, 10), E(1, nullptr, e, 0, 10);
  expectSingleInterval(CFuzzyACutSet::multiply(A, B).getACut(1), -10, 15);
  expectSingleInterval(CFuzzyACutSet::subtract(C, D).getACut(1), 3, 6);
  expectSingleInterval(CFuzzyACutSet::divide(D, E).getACut(1), 0.125, 0.5);
  expectSingleInterval(CFuzzyACutSet::add(A, B).getACut(1), 2, 8);
  EXPECT_DOUBLE_EQ(1, CFuzzyACutSet::add(A, B).m_levels[0]);
}

// Every binary operation and distance requires equal level counts and asserts on 2 against 3.
TEST(ACutSet, DifferentLevelCountsFailTheAssertion) {
  const CFuzzyACutSet two(2, nullptr, nullptr, 0, 1);
  const CFuzzyACutSet three(3, nullptr, nullptr, 0, 1);
  const char* text = "fS1.m_aCutsN == fS2.m_aCutsN";
  EXPECT_KYN_ASSERT(CFuzzyACutSet::add(two, three), text);
  EXPECT_KYN_ASSERT(CFuzzyACutSet::subtract(two, three), text);
  EXPECT_KYN_ASSERT(CFuzzyACutSet::multiply(two, three), text);
  EXPECT_KYN_ASSERT(CFuzzyACutSet::divide(two, three), text);
  EXPECT_KYN_ASSERT(two.distance(three), text);
}

// Null levels default to i / n for i = 1..n, here 1/3, 2/3 and 1. Null cuts give empty
// one-interval cuts, so no point is a member.
TEST(ACutSet, DefaultsWithoutCuts) {
  const CFuzzyACutSet set(3, nullptr, nullptr, 0, 1);
  EXPECT_DOUBLE_EQ(1.0 / 3, set.m_levels[0]);
  EXPECT_DOUBLE_EQ(2.0 / 3, set.m_levels[1]);
  EXPECT_DOUBLE_EQ(1, set.m_levels[2]);
  for (int i = 1; i <= 3; ++i) {
    const CACut cut = set.getACut(i);
    EXPECT_TRUE(cut.isEmpty());
    EXPECT_EQ(1, cut.m_intervalsN);
  }
  EXPECT_EQ(0, degreeAt(set, 0.5));

  // No levels at all: nothing is a member, every cut is empty.
  const CFuzzyACutSet none(0, nullptr, nullptr, 0, 1);
  EXPECT_EQ(0, degreeAt(none, 0.5));
  EXPECT_TRUE(none.aCut(0.5).isEmpty());
  // With zero levels there is no cut to break convexity or nesting.
  EXPECT_TRUE(none.isConvex());
  EXPECT_TRUE(none.isNested());
}

// CACut(2, 1) holds two intervals in one dimension, filled through interval(k, 1) with k counted
// from 1. The test expects notNested to be not nested, since its higher level's [0, 3] is not
// inside the lower level's [1, 2]. It is still convex, because each cut is one interval. The split
// set's first cut has two boxes, so the set is not convex.
TEST(ACutSet, ConvexityAndNesting) {
  CACut twoBoxes(2, 1);
  twoBoxes.interval(1, 1) = CInterval{0, 1};
  twoBoxes.interval(2, 1) = CInterval{2, 3};
  const double levels[] = {0.5, 1};
  const CACut notNested[] = {CACut(1.0, 2.0), CACut(0.0, 3.0)};
  const CACut nested[] = {CACut(0.0, 3.0), CACut(1.0, 2.0)};
  const CACut split[] = {twoBoxes, CACut(2.0, 3.0)};
  EXPECT_FALSE(CFuzzyACutSet(2, levels, notNested, 0, 4).isNested());
  EXPECT_TRUE(CFuzzyACutSet(2, levels, notNested, 0, 4).isConvex());
  EXPECT_TRUE(CFuzzyACutSet(2, levels, nested, 0, 4).isNested());
  EXPECT_FALSE(CFuzzyACutSet(2, levels, split, 0, 4).isConvex());

  // Membership walks up while the cuts contain the point; a point in the
  // second box of a split cut still counts.
  const CFuzzyACutSet splitSet(2, levels, split, 0, 4);
  // 2.5 lies in the second box at level 0.5 and in [2, 3] at level 1, so it gets 1. 0.5 is only in
  // the first box and gets 0.5. 1.5 falls in the gap between the boxes and gets 0.
  EXPECT_DOUBLE_EQ(1, degreeAt(splitSet, 2.5));
  EXPECT_DOUBLE_EQ(0.5, degreeAt(splitSet, 0.5));
  EXPECT_DOUBLE_EQ(0, degreeAt(splitSet, 1.5));
}

}  // namespace
