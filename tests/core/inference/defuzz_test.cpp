// Defuzzification of one set per succedent: centre of gravity, DEE in its
// simple, centre-of-gravity and strict forms, mean of maxima, the window
// centroid, the frame's grid test and the release of temporary sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "assert_throw.h"
#include "inference/defuzz.h"
#include "inference/inference_fixture.h"
#include "inference/inference_methods.h"

using namespace inference_test;

namespace {

int g_deleted = 0;

// A set that counts its deletions (and is stored like a plain one).
class CountedSet : public CFuzzyDiscreteSet {
 public:
  CountedSet(const std::vector<double>& d, double low, double high)
      : CFuzzyDiscreteSet(static_cast<int>(d.size()), d.data(), low, high) {}
  ~CountedSet() override { ++g_deleted; }
};

// A rule base whose only role here is to give the succedents' grids.
struct Grid {
  explicit Grid(double low, double high, int n) { addSuccedent(rb, oneSided("y", low, high, n)); }
  Grid(double low, double centre, double high, int nLeft, int nRight) {
    addSuccedent(rb, twoSided("y", low, centre, high, nLeft, nRight));
  }
  // The value of one method for a (kept) set of these degrees.
  double value(DefuzzFunction method, const std::vector<double>& degrees) {
    const double low = rb.getVariable(-1)->m_context->getUnivLow();
    const double high = rb.getVariable(-1)->m_context->getUnivHigh();
    CFuzzyDiscreteSet set(static_cast<int>(degrees.size()), degrees.data(), low, high);
    CFuzzyDiscreteSet* sets[1] = {&set};
    double out[1] = {-99};
    method(&rb, sets, out);
    return out[0];
  }
  CRuleBase rb;
};

}  // namespace

TEST(CenterOfGravity, SimpleFormWeighsEveryPoint) {
  Grid g(0, 2, 3);
  EXPECT_EQ(1.0, g.value(&SimpleCenterOfGravity, {0, 1, 0}));
  EXPECT_EQ(1.0, g.value(&SimpleCenterOfGravity, {0, 0, 0}));  // midpoint
  Grid h(0, 3, 4);
  EXPECT_DOUBLE_EQ(1.75, h.value(&SimpleCenterOfGravity, {0.2, 0.2, 1, 0.2}));
  Grid k(-1, 3, 5);
  // (1 * 0.5 + 4 * 1) / 1.5 = 3 grid steps of 1 from -1.
  EXPECT_DOUBLE_EQ(2.0, k.value(&SimpleCenterOfGravity, {0, 0.5, 0, 0, 1}));
  // Every degree is summed as it is: a NaN degree is not skipped, it spoils
  // the value.
  EXPECT_TRUE(std::isnan(g.value(&SimpleCenterOfGravity, {0, std::nan(""), 1})));
}

TEST(CenterOfGravity, ModifiedFormIgnoresTheFloor) {
  Grid g(0, 3, 4);
  EXPECT_DOUBLE_EQ(2.0, g.value(&ModifiedCenterOfGravity, {0.2, 0.2, 1, 0.2}));
  EXPECT_EQ(1.5, g.value(&ModifiedCenterOfGravity, {0.7, 0.7, 0.7, 0.7}));  // constant: midpoint
  EXPECT_EQ(1.5, g.value(&ModifiedCenterOfGravity, {1, 1, 1, 1}));
  // Floor 0.25: only the points above it, (0.5 * 1 + 1 * 3) / 1.5.
  EXPECT_DOUBLE_EQ(3.5 / 1.5, g.value(&ModifiedCenterOfGravity, {0.25, 0.5, 0.25, 1}));
}

TEST(IndexCentroid, CentroidOfTheWindowOrItsMiddle) {
  CFuzzyDiscreteSet zeros(10, 0.0, 0.0, 9.0);
  EXPECT_EQ(5.0, IndexCentroid(zeros, 3, 8));
  EXPECT_EQ(-1.0, IndexCentroid(zeros, -3, 0));  // (-3 + 0) / 2 truncated toward zero
  const double d[3] = {1, 1, 0};
  CFuzzyDiscreteSet set(3, d, 0.0, 2.0);
  EXPECT_EQ(0.5, IndexCentroid(set, -2, 2));
  EXPECT_EQ(0.5, IndexCentroid(set, 0, 7));  // limited to the grid
  EXPECT_EQ(4.0, IndexCentroid(set, 5, 3));  // empty window
  EXPECT_EQ(1.0, IndexCentroid(set, 1, 2));
}

TEST(DefuzzLingExpression, SimpleAndStrictFormsOnTheClassicShapes) {
  Grid g(0, 3, 4);
  // Small-type: the largest kernel point; strict: centroid of [0, 2).
  EXPECT_EQ(1.0, g.value(&SimpDefuzzLingExpression, {1, 1, 0.5, 0}));
  EXPECT_EQ(0.5, g.value(&DefuzzLingExpression, {1, 1, 0.5, 0}));
  EXPECT_EQ(1.0, g.value(&SimpDefuzzLingExpression_COG, {1, 1, 0.5, 0}));
  // Big-type: the smallest kernel point; strict: centroid of [1, 3), 2.5 / 1.5.
  EXPECT_EQ(2.0, g.value(&SimpDefuzzLingExpression, {0, 0.5, 1, 1}));
  EXPECT_DOUBLE_EQ(5.0 / 3, g.value(&DefuzzLingExpression, {0, 0.5, 1, 1}));
  // One point and constant sets.
  EXPECT_EQ(2.0, g.value(&SimpDefuzzLingExpression, {0, 0, 1, 0}));
  EXPECT_EQ(2.0, g.value(&DefuzzLingExpression, {0, 0, 1, 0}));
  EXPECT_EQ(1.5, g.value(&SimpDefuzzLingExpression, {0.5, 0.5, 0.5, 0.5}));
  EXPECT_EQ(1.5, g.value(&DefuzzLingExpression, {0.5, 0.5, 0.5, 0.5}));
}

TEST(DefuzzLingExpression, MediumShapesByKernelMiddleOrCentroid) {
  Grid g(0, 4, 5);
  const std::vector<double> medium = {0, 0.25, 1, 0.5, 0.5};
  EXPECT_EQ(2.0, g.value(&SimpDefuzzLingExpression, medium));
  // Centroid of [0, 4): (0.25 + 2 + 1.5) / 1.75.
  EXPECT_DOUBLE_EQ(3.75 / 1.75, g.value(&SimpDefuzzLingExpression_COG, medium));
  // Strict: centroid of [firstAbove 1, lastAbove 4), the same points.
  EXPECT_DOUBLE_EQ(3.75 / 1.75, g.value(&DefuzzLingExpression, medium));
  EXPECT_EQ(2.0, g.value(&MeanOfMaxima, medium));
  // Unrecognised (two humps): the simple form takes the middle of the maxima,
  // the COG form the centroid of [0, 4), the strict form the same centroid.
  const std::vector<double> humps = {0.25, 1, 0.25, 1, 0.5};
  EXPECT_EQ(3.0, g.value(&SimpDefuzzLingExpression, humps));
  EXPECT_DOUBLE_EQ((1 + 0.5 + 3) / 2.5, g.value(&SimpDefuzzLingExpression_COG, humps));
  EXPECT_DOUBLE_EQ((1 + 0.5 + 3) / 2.5, g.value(&DefuzzLingExpression, humps));
}

TEST(DefuzzLingExpression, StrictWindowsPulledInAtTheEndsOfTheGrid) {
  Grid g(0, 10, 11);
  // Small-type, kernel [0, 2], support to 8: t = round(2 - 0.577 * 6) = -1, one
  // step beyond 0: window [-1, round(8 - 0.54)) = [.., 7), centroid moved 0.46
  // towards 0.
  const std::vector<double> small = {1, 1, 1, 0.875, 0.75, 0.625, 0.5, 0.25, 0.125, 0, 0};
  EXPECT_DOUBLE_EQ(14.75 / 5.75 - (1 - 0.54), g.value(&DefuzzLingExpression, small));
  EXPECT_EQ(2.0, g.value(&SimpDefuzzLingExpression, small));
  // Big-type mirrored: kernel [8, 10], support from 2: t = round(8 + 0.577 * 6)
  // = 11, one step beyond 10: window [round(2 + 0.54), 11) = [3, 11).
  const std::vector<double> big = {0, 0, 0.125, 0.25, 0.5, 0.625, 0.75, 0.875, 1, 1, 1};
  EXPECT_DOUBLE_EQ(43.5 / 6 + (1 - 0.54), g.value(&DefuzzLingExpression, big));
  EXPECT_EQ(8.0, g.value(&SimpDefuzzLingExpression, big));
  // A window reaching far beyond 0 moves the centroid below low: clamped.
  const std::vector<double> steep = {1, 0.75, 0.5, 0.25, 0.125, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0.0, g.value(&DefuzzLingExpression, steep));
}

TEST(DefuzzLingExpression, TwoSidedGridsClassifyAroundTheCentre) {
  // 5 left and 5 right points over [-4, 4]: centre index 4.
  Grid g(-4, 0, 4, 5, 5);
  const std::vector<double> positiveSmall = {0, 0, 0, 0, 1, 0.75, 0.5, 0.25, 0};
  EXPECT_EQ(0.0, g.value(&SimpDefuzzLingExpression, positiveSmall));
  // Strict: t = round(4 - 0.577 * 3) = 2 lies below the centre 4: e = 2, the
  // window [2, round(7 - 1.08)) = [2, 6) has centroid 7.75 / 1.75, moved 0.92
  // towards the low end.
  EXPECT_DOUBLE_EQ(-4 + (7.75 / 1.75 - 2 * (1 - 0.54)),
                   g.value(&DefuzzLingExpression, positiveSmall));
  const std::vector<double> negativeBig = {0, 0.25, 0.5, 0.75, 1, 0, 0, 0, 0};
  EXPECT_EQ(0.0, g.value(&SimpDefuzzLingExpression, negativeBig));
}

TEST(MeanOfMaxima, PicksTheUpperMiddleOfTheKernel) {
  Grid g(0, 7, 8);
  EXPECT_EQ(5.0, g.value(&MeanOfMaxima, {0, 0, 1, 1, 0.5, 1, 1, 0}));
  EXPECT_EQ(3.0, g.value(&MeanOfMaxima, {0.25, 0.25, 0.25, 1, 0.25, 0, 0, 0}));
}

TEST(DefuzzificationFrame, EvenlySpacedTwoSidedGridsOnly) {
  Grid even(-1, 0, 2, 11, 21);  // steps 0.1 on both sides
  std::vector<double> d(31, 0.0);
  d[20] = 1;
  EXPECT_DOUBLE_EQ(1.0, even.value(&SimpDefuzzLingExpression, d));
  EXPECT_DOUBLE_EQ(1.0, even.value(&SimpleCenterOfGravity, d));

  Grid uneven(-1, 0, 2, 10, 20);
  std::vector<double> e(29, 0.0);
  for (DefuzzFunction method :
       {&SimpleCenterOfGravity, &ModifiedCenterOfGravity, &SimpDefuzzLingExpression,
        &SimpDefuzzLingExpression_COG, &DefuzzLingExpression, &MeanOfMaxima})
    EXPECT_EQ("Not implemented recomputation of fuzzy set for non-equidistant discretizations",
              errorOf([&] { uneven.value(method, e); }));
}

TEST(DefuzzificationFrame, TemporarySetsAreDeletedOnEveryPathOthersKept) {
  Grid g(0, 2, 3);
  g_deleted = 0;
  CountedSet* temp = new CountedSet({0, 1, 0}, 0, 2);
  temp->setTemp();
  CFuzzyDiscreteSet* sets[1] = {temp};
  double out[1];
  SimpleCenterOfGravity(&g.rb, sets, out);
  EXPECT_EQ(1, g_deleted);
  EXPECT_EQ(1.0, out[0]);

  CountedSet kept({0, 1, 0}, 0, 2);
  sets[0] = &kept;
  MeanOfMaxima(&g.rb, sets, out);
  EXPECT_EQ(1, g_deleted);

  // The error path: an uneven two-sided grid still releases the temporary.
  Grid uneven(-1, 0, 2, 10, 20);
  CountedSet* failing = new CountedSet(std::vector<double>(29, 0.0), -1, 2);
  failing->setTemp();
  sets[0] = failing;
  EXPECT_THROW(DefuzzLingExpression(&uneven.rb, sets, out), std::runtime_error);
  EXPECT_EQ(2, g_deleted);
}

TEST(DefuzzificationFrame, OneValuePerSuccedent) {
  CRuleBase rb;
  addSuccedent(rb, oneSided("y", 0, 2, 3));
  addSuccedent(rb, oneSided("z", 0, 8, 5));
  const double a[3] = {0, 0, 1};
  const double b[5] = {0, 1, 0, 0, 0};
  CFuzzyDiscreteSet* first = new CFuzzyDiscreteSet(3, a, 0.0, 2.0);
  CFuzzyDiscreteSet second(5, b, 0.0, 8.0);
  first->setTemp();
  CFuzzyDiscreteSet* sets[2] = {first, &second};
  double out[2];
  SimpleCenterOfGravity(&rb, sets, out);
  EXPECT_EQ(2.0, out[0]);
  EXPECT_EQ(2.0, out[1]);
}

TEST(DefuzzificationFrame, MissingOrShortSetsAreReported) {
  Grid g(0, 4, 5);
  CFuzzyDiscreteSet* none[1] = {nullptr};
  double out[1];
  EXPECT_EQ("A succedent has no set to defuzzify.",
            errorOf([&] { SimpleCenterOfGravity(&g.rb, none, out); }));
  EXPECT_EQ("assertion failed: index[i] < m_membNum[i]", errorOf([&] {
              g.value(&SimpleCenterOfGravity, {0, 1, 0});
            }));
}

TEST(DefuzzificationTable, RowsNameTheirMethods) {
  struct Row {
    const char* key;
    DefuzzFunction function;
    const char* shortName;
    const char* displayName;
  };
  const Row rows[7] = {
      {"SimpleCenterOfGravity", &SimpleCenterOfGravity, "SimpleCOG",
       "Simple Center Of Gravity (COG)"},
      {"ModifiedCenterOfGravity", &ModifiedCenterOfGravity, "ModCOG", "Modified Center Of Gravity"},
      {"SimpDefuzzLingExpression", &SimpDefuzzLingExpression, "SimpDefuzzLingExpression",
       "Simple Defuzzification of Linguistic Expressions (DEE)"},
      {"SimpDefuzzLingExpression_COG", &SimpDefuzzLingExpression_COG,
       "SimpDefuzzLingExpression_COG", "Simple DEE using COG"},
      {"DefuzzLingExpression", &DefuzzLingExpression, "DefuzZEMO",
       "Defuzzification of Linguistic Expressions"},
      {"MeanOfMaxima", &MeanOfMaxima, "MOM", "Mean Of Maxima (MOM)"},
      {"Smooth Deffuz Ling Expr", &SmoothDeffuzLingExpr, "SmoothDeffuzLingExpr",
       "Smooth Deffuzification of Linguistic Expressions"},
  };
  ASSERT_EQ(7u, sizeof g_defuzzMethods / sizeof g_defuzzMethods[0]);
  for (int i = 0; i < 7; ++i) {
    EXPECT_STREQ(rows[i].key, g_defuzzMethods[i].m_key);
    EXPECT_EQ(rows[i].function, g_defuzzMethods[i].defuzzification()) << i;
    EXPECT_STREQ(rows[i].shortName, g_defuzzMethods[i].m_shortName);
    EXPECT_STREQ(rows[i].displayName, g_defuzzMethods[i].m_displayName);
  }
  EXPECT_EQ(&SimpDefuzzLingExpression, CRuleBase().m_defuzzMethod);
}

TEST(ComputeOutputEndToEnd, FuzzyApproximationAndCentreOfGravity) {
  CRuleBase rb;
  addAntecedent(rb, oneSided("x", 0, 4, 5));
  addSuccedent(rb, oneSided("y", 0, 4, 5));
  installDistinctRules(rb, 2);
  setDegrees(rb, 0, 0, {0, 0, 0.5, 1, 1});
  setDegrees(rb, -1, 0, {0, 1, 0.5, 0, 0});
  setDegrees(rb, 0, 1, {1, 1, 0.25, 0, 0});
  setDegrees(rb, -1, 1, {0, 0, 0, 0.75, 1});
  rb.m_infMethod = &LZadInfCrisp;
  rb.m_defuzzMethod = &SimpleCenterOfGravity;
  // At 2: rule 0 (0.5) gives (0, 0.5, 0.5, 0, 0), rule 1 (0.25) gives
  // (0, 0, 0, 0.25, 0.25): moments 0.5 + 1 + 0.75 + 1 = 3.25 over 1.5.
  double x[1] = {2};
  EXPECT_DOUBLE_EQ(3.25 / 1.5, rb.computeOutput(x));
  // Above the universe: clamped to 4, where only rule 0 fires, fully.
  double above[1] = {9};
  EXPECT_DOUBLE_EQ((1 + 1) / 1.5, rb.computeOutput(above));
  EXPECT_EQ(4.0, above[0]);
}
