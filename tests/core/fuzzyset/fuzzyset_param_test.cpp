/*
 * Checks the parametric fuzzy sets (triangle, trapezoid, quadratic and Gaussian) and the set
 * defined by a function. The tests cover degrees at chosen points, the range assertion, the order
 * of the constructor assertions, alpha cuts, how parameters follow a moved universe bound, type
 * names and parameter lists, and sampling into a discrete set. The helpers compare degrees within
 * 1e-12, accept only one-interval one-dimensional cuts, and copy a set's parameters into a vector
 * sized by getParamsN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "assert_throw.h"
#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/fuzzyset_param.h"
#include "fuzzyset/universe.h"

namespace {

// A point on a one-dimensional universe and the degree the set must give there.
struct Sample {
  double x;
  double degree;
};

// membership takes a pointer to a point, so each x is passed by address; a failure names the set's
// type and the point.
void expectDegrees(const CFuzzySet& set, const std::vector<Sample>& samples) {
  for (const Sample& s : samples)
    EXPECT_NEAR(s.degree, set.membership(&s.x), 1e-12) << set.getTypeName() << " at " << s.x;
}

void expectCut(const CACut& cut, double low, double high) {
  // ASSERT stops the helper before interval(1, 1) is read from a cut of any other shape; cut
  // intervals are indexed from 1.
  ASSERT_EQ(1, cut.m_intervalsN);
  ASSERT_EQ(1, cut.m_dim);
  EXPECT_NEAR(low, cut.interval(1, 1).low, 1e-12);
  EXPECT_NEAR(high, cut.interval(1, 1).high, 1e-12);
}

std::vector<double> paramsOf(const CFuzzyParamSet& set) {
  // Sizing from getParamsN gives getParams exactly as many doubles as it writes.
  std::vector<double> out(set.getParamsN());
  set.getParams(out.data());
  return out;
}

// The arguments are left support, kernel, right support, then the universe bounds. At 1 the rising
// flank from 0 to 2 gives 1 / 2 = 0.5, and at 3.5 the falling flank from 2 to 4 gives 0.5 / 2 =
// 0.25.
TEST(ParamSetMembership, Triangle) {
  expectDegrees(CFuzzyTriangSet(0, 2, 4, 0, 10),
                {{0, 0}, {1, 0.5}, {2, 1}, {3.5, 0.25}, {4, 0}, {7, 0}});
  // A kernel on the support point is a vertical flank of degree 1.
  expectDegrees(CFuzzyTriangSet(2, 2, 4, 0, 10), {{2, 1}, {1, 0}, {3, 0.5}});
  // The same holds on the right: the kernel at the right support keeps degree 1 there and drops to
  // 0 just beyond it.
  expectDegrees(CFuzzyTriangSet(0, 4, 4, 0, 10), {{4, 1}, {4.5, 0}});
}

TEST(ParamSetMembership, Trapezoid) {
  // Each flank is one unit wide, so 0.5 lies halfway up and 3.5 halfway down, both at 0.5.
  expectDegrees(CFuzzyTrapezoidSet(0, 1, 3, 4, 0, 4),
                {{0.5, 0.5}, {1, 1}, {3, 1}, {3.5, 0.5}, {0, 0}, {4, 0}, {2, 1}});
  // Vertical flanks: the kernel reaches the support on both sides.
  expectDegrees(CFuzzyTrapezoidSet(1, 1, 3, 3, 0, 4), {{0.5, 0}, {1, 1}, {3, 1}, {3.5, 0}});
}

TEST(ParamSetMembership, Quadratic) {
  // The arguments are left support, left equilibrium, left kernel, right kernel, right equilibrium
  // and right support. The expected degrees fit half-parabolas on each span. For example, 5 lies
  // halfway from support 6 to equilibrium 4, giving 0.5 * (1 / 2)^2 = 0.125, and 3.5 lies halfway
  // from kernel 3 to equilibrium 4, giving 1 - 0.5 * (1 / 2)^2 = 0.875.
  expectDegrees(CFuzzyQuadraticSet(0, 1, 2, 3, 4, 6, 0, 6), {{0.5, 0.125},
                                                             {1, 0.5},
                                                             {1.5, 0.875},
                                                             {2.5, 1},
                                                             {3.5, 0.875},
                                                             {4, 0.5},
                                                             {5, 0.125},
                                                             {0, 0},
                                                             {6, 0}});
  // The right equilibrium on the support end keeps 0.5 there.
  expectDegrees(CFuzzyQuadraticSet(0, 1, 2, 3, 6, 6, 0, 6), {{6, 0.5}, {4.5, 0.875}});
}

TEST(ParamSetMembership, Gaussian) {
  // Degree 1 holds on [2, 3]. exp(-1) is reached one unit left of 2 but two units right of 3, so
  // the two flanks fall at different rates.
  expectDegrees(
      CFuzzyGaussianSet(1, 2, 3, 4, 0, 10),
      {{2, 1}, {2.5, 1}, {3, 1}, {1, std::exp(-1.0)}, {5, std::exp(-1.0)}, {0, std::exp(-4.0)}});
}

TEST(ParamSetMembership, PointOutsideTheUniverseFailsTheRangeAssertion) {
  // The expected text is the asserted condition itself, so the test pins that exact check.
  const char* text =
      "m_universe->m_bounds->low <= *member && *member <= m_universe->m_bounds->high";
  // Half a unit past each end of the universe [0, 10].
  const double below = -0.5, above = 10.5;
  CFuzzyTriangSet triang(0, 2, 4, 0, 10);
  CFuzzyTrapezoidSet trap(0, 1, 3, 4, 0, 10);
  CFuzzyQuadraticSet quad(0, 1, 2, 3, 4, 6, 0, 10);
  CFuzzyGaussianSet gauss(1, 2, 3, 4, 0, 10);
  // Going through base pointers checks the virtual membership of each of the four kinds.
  for (const CFuzzySet* set : std::vector<const CFuzzySet*>{&triang, &trap, &quad, &gauss}) {
    EXPECT_KYN_ASSERT(set->membership(&below), text);
    EXPECT_KYN_ASSERT(set->membership(&above), text);
  }
}

// Each kind first asserts that its parameters are in order and then that the support fits the
// universe.
TEST(ParamSetConstruction, ParameterOrderIsCheckedBeforeTheUniverse) {
  EXPECT_KYN_ASSERT(CFuzzyTriangSet(3, 2, 4, 0, 10), "leftSupp <= kernel && kernel <= rightSupp");
  EXPECT_KYN_ASSERT(CFuzzyTriangSet(-1, 2, 4, 0, 10),
                    "univLow <= leftSupp && univHigh >= rightSupp");
  EXPECT_KYN_ASSERT(
      CFuzzyTrapezoidSet(0, 3, 2, 4, 0, 10),
      "leftSupp <= leftKernel && leftKernel <= rightKernel && rightKernel <= rightSupp");
  EXPECT_KYN_ASSERT(CFuzzyTrapezoidSet(0, 1, 2, 11, 0, 10),
                    "univLow <= leftSupp && univHigh >= rightSupp");
  EXPECT_KYN_ASSERT(CFuzzyQuadraticSet(0, 1, 2, 3, 5, 4, 0, 10),
                    "leftSupp <= leftEquilib && leftEquilib <= leftKernel && leftKernel <= "
                    "rightKernel && rightKernel <= rightEquilib && rightEquilib <= rightSupp");
  EXPECT_KYN_ASSERT(CFuzzyQuadraticSet(0, 1, 2, 3, 4, 5, 1, 10),
                    "univLow <= leftSupp && univHigh >= rightSupp");
  // Both checks fail here; the order check is the one reported.
  EXPECT_KYN_ASSERT(CFuzzyTriangSet(5, 2, 20, 0, 10), "leftSupp <= kernel && kernel <= rightSupp");
}

// For the triangle, the rising flank 0 to 2 reaches 0.5 at 1 and the falling flank reaches it at
// 3. The quadratic cuts land on the points where the membership test found the same degrees. The
// Gaussian gives its kernel [2, 3] at both 0.1 and 0.9.
TEST(ParamSetCut, CutsFollowTheFlanks) {
  expectCut(CFuzzyTriangSet(0, 2, 4, 0, 10).aCut(0.5), 1, 3);
  expectCut(CFuzzyTriangSet(0, 2, 4, 0, 10).aCut(1), 2, 2);
  expectCut(CFuzzyQuadraticSet(0, 1, 2, 3, 4, 6, 0, 6).aCut(0.5), 1, 4);
  expectCut(CFuzzyQuadraticSet(0, 1, 2, 3, 4, 6, 0, 6).aCut(0.125), 0.5, 5);
  expectCut(CFuzzyQuadraticSet(0, 1, 2, 3, 4, 6, 0, 6).aCut(0.875), 1.5, 3.5);
  expectCut(CFuzzyQuadraticSet(0, 1, 2, 3, 4, 6, 0, 6).aCut(1), 2, 3);
  expectCut(CFuzzyTrapezoidSet(0, 1, 3, 4, 0, 4).aCut(1), 1, 3);
  // A cut at 0 gives the whole support [0, 4].
  expectCut(CFuzzyTrapezoidSet(0, 1, 3, 4, 0, 4).aCut(0), 0, 4);
  expectCut(CFuzzyGaussianSet(1, 2, 3, 4, 0, 10).aCut(0.1), 2, 3);
  expectCut(CFuzzyGaussianSet(1, 2, 3, 4, 0, 10).aCut(0.9), 2, 3);
}

// The parameters map linearly from the old universe to the new one. Moving [0, 8] to [4, 8] sends
// x to 4 + x / 2, so 0, 2, 4 become 4, 5, 6.
TEST(ParamSetBounds, MovingABoundMapsTheParametersLinearly) {
  CFuzzyTriangSet low(0, 2, 4, 0, 8);
  low.setUnivLow(4);
  EXPECT_EQ((std::vector<double>{4, 5, 6}), paramsOf(low));
  EXPECT_EQ(4, low.getUnivLow());
  EXPECT_EQ(8, low.getUnivHigh());

  CFuzzyTriangSet high(0, 2, 4, 0, 8);
  high.setUnivHigh(4);
  EXPECT_EQ((std::vector<double>{0, 1, 2}), paramsOf(high));
  EXPECT_EQ(0, high.getUnivLow());
  EXPECT_EQ(4, high.getUnivHigh());

  CFuzzyTrapezoidSet trap(0, 1, 3, 4, 0, 4);
  trap.setUnivHigh(8);
  EXPECT_EQ((std::vector<double>{0, 2, 6, 8}), paramsOf(trap));

  CFuzzyQuadraticSet quad(0, 1, 2, 3, 4, 6, 0, 6);
  // Here [0, 6] becomes [-6, 6], so x goes to -6 + 2x: 1 becomes -4 and 4 becomes 2.
  quad.setUnivLow(-6);
  EXPECT_EQ((std::vector<double>{-6, -4, -2, 0, 2, 6}), paramsOf(quad));
}

// Positions move like the other kinds, but the spreads (the first and last parameters) are only
// multiplied by the width ratio. With setUnivHigh(5), all four values halve.
TEST(ParamSetBounds, GaussianSpreadsScaleWithTheUniverse) {
  CFuzzyGaussianSet high(1, 2, 3, 4, 0, 10);
  high.setUnivHigh(5);
  EXPECT_EQ((std::vector<double>{0.5, 1, 1.5, 2}), paramsOf(high));

  CFuzzyGaussianSet low(1, 2, 3, 4, 0, 10);
  low.setUnivLow(5);  // [0, 10] onto [5, 10]: ratio 0.5
  // Positions 2 and 3 go to 5 + x / 2, which gives 6 and 6.5; the spreads 1 and 4 halve.
  EXPECT_EQ((std::vector<double>{0.5, 6, 6.5, 2}), paramsOf(low));
  EXPECT_EQ(5, low.getUnivLow());
}

// The base alone: its own name and an empty parameter list.
class BareParamSet : public CFuzzyParamSet {
 public:
  // membership and aCut are overridden with constants so that only the base's name and parameter
  // list are under test.
  BareParamSet() : CFuzzyParamSet(0, 1) {}
  double membership(const double*) const override { return 0; }
  CACut aCut(double) const override { return CACut(); }
};

TEST(ParamSetParams, KindsNamesAndParameterLists) {
  CFuzzyTriangSet triang(0, 2, 4, 0, 10);
  CFuzzyTrapezoidSet trap(0, 1, 3, 4, 0, 10);
  CFuzzyQuadraticSet quad(0, 1, 2, 3, 4, 6, 0, 10);
  CFuzzyGaussianSet gauss(1, 2, 3, 4, 0, 10);
  BareParamSet plain;
  EXPECT_STREQ("triang", triang.getTypeName());
  EXPECT_STREQ("trapezoid", trap.getTypeName());
  EXPECT_STREQ("quadratic", quad.getTypeName());
  EXPECT_STREQ("gaussian", gauss.getTypeName());
  EXPECT_STREQ("noname", plain.getTypeName());
  EXPECT_EQ(0, plain.getParamsN());
  EXPECT_EQ((std::vector<double>{0, 2, 4}), paramsOf(triang));
  EXPECT_EQ((std::vector<double>{0, 1, 3, 4}), paramsOf(trap));
  EXPECT_EQ((std::vector<double>{0, 1, 2, 3, 4, 6}), paramsOf(quad));
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), paramsOf(gauss));

  // setParams reads the same order back, unchecked.
  const double moved[] = {5, 6, 7, 8, 9, 10};
  quad.setParams(moved);
  EXPECT_EQ((std::vector<double>(moved, moved + 6)), paramsOf(quad));
  EXPECT_EQ(5, quad.m_leftSupp);
  EXPECT_EQ(10, quad.m_rightSupp);
  // The triangle reads only the leading three values, so its kernel becomes moved[1], which is 6.
  triang.setParams(moved);
  EXPECT_EQ(6, triang.m_kernel);
}

TEST(ParamSetSampling, TriangleSampledThroughTheBase) {
  // Owned through the base pointer, as contexts hold user terms.
  std::unique_ptr<CFuzzySet> triang(new CFuzzyTriangSet(0, 2, 4, 0, 4));
  // Five points over [0, 4] are one unit apart, so they sample the triangle at 0, 1, 2, 3 and 4.
  const int membNum[] = {5};
  std::unique_ptr<CFuzzyDiscreteSet> sampled(triang->toDiscrete(membNum));
  ASSERT_EQ(5, sampled->m_totalMembNum);
  const double expected[] = {0, 0.5, 1, 0.5, 0};
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(expected[i], sampled->m_values[i]);
  EXPECT_FALSE(sampled->isTemp());
}

// Reads two coordinates; dividing by 4 keeps points of [0, 2] x [0, 2] within [0, 1]. For example,
// (1, 0.5) gives 1.5 / 4 = 0.375.
double sumOfCoordinates(const double* point) { return (point[0] + point[1]) / 4; }

TEST(FuncDefSet, MembershipComesFromTheFunction) {
  // Two dimensions, each bounded by [0, 2].
  const CUniverse plane(0.0, 2.0, 2);
  CFuzzyFuncDefSet set(&sumOfCoordinates, plane);
  EXPECT_STREQ("funcdef", set.getTypeName());
  EXPECT_EQ(2, set.m_universe->m_dim);
  const double point[] = {1, 0.5};
  EXPECT_DOUBLE_EQ(0.375, set.membership(point));
  // The cut is only defined in one dimension, and then it is [0, 1].
  EXPECT_KYN_ASSERT(set.aCut(0.5), "m_universe->m_dim == 1");
  CFuzzyFuncDefSet line(&sumOfCoordinates, CUniverse(3.0, 7.0, 1));
  // The universe bounds 3 and 7 do not appear in the cut.
  expectCut(line.aCut(0.3), 0, 1);
}

}  // namespace
