#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/shape_classification.h"

namespace {

// A one-sided set over [low, high] with the given degrees.
CFuzzyDiscreteSet makeSet(const std::vector<double>& d, double low = 0.0, double high = 1.0) {
  return CFuzzyDiscreteSet(static_cast<int>(d.size()), d.data(), low, high);
}

struct Shape {
  ShapeKind kind;
  int firstAbove, lastAbove, firstMax, lastMax;
};

Shape strict(const CFuzzyDiscreteSet& s, int n, int bothsided = 0, int centre = 0) {
  Shape r;
  r.kind = ClassifyExpressionShape(s, bothsided, 0.0, 1.0, n, centre, r.firstAbove, r.lastAbove,
                                   r.firstMax, r.lastMax);
  return r;
}

Shape simple(const CFuzzyDiscreteSet& s, int n, int bothsided = 0, int centre = 0) {
  Shape r;
  r.kind = ClassifySimpleExpressionShape(s, bothsided, 0.0, 1.0, n, centre, r.firstAbove,
                                         r.lastAbove, r.firstMax, r.lastMax);
  return r;
}

double crisp(const Shape& r, const CFuzzyDiscreteSet& s, double low, double high, int n) {
  return ShapeToCrispValue(r.kind, s, low, high, n, r.firstAbove, r.lastAbove, r.firstMax,
                           r.lastMax);
}

struct OneSidedCase {
  std::vector<double> degrees;
  ShapeKind strictKind, simpleKind;
  int firstAbove, lastAbove, firstMax, lastMax;
  double value;  // ShapeToCrispValue over [0, n - 1] from the simple classification
};

// Shown in test listings in place of the object's bytes.
void PrintTo(const OneSidedCase& c, std::ostream* os) {
  const char* sep = "degrees ";
  for (double d : c.degrees) {
    *os << sep << d;
    sep = " ";
  }
}

class OneSidedShapes : public ::testing::TestWithParam<OneSidedCase> {};

TEST_P(OneSidedShapes, ClassifiesAndMapsToTheGrid) {
  const OneSidedCase& c = GetParam();
  const int n = static_cast<int>(c.degrees.size());
  CFuzzyDiscreteSet s = makeSet(c.degrees, 0.0, n - 1.0);
  Shape st = strict(s, n);
  Shape si = simple(s, n);
  EXPECT_EQ(c.strictKind, st.kind);
  EXPECT_EQ(c.simpleKind, si.kind);
  if (c.simpleKind != SHAPE_CONSTANT) {
    EXPECT_EQ(c.firstAbove, si.firstAbove);
    EXPECT_EQ(c.lastAbove, si.lastAbove);
    EXPECT_EQ(c.firstMax, si.firstMax);
    EXPECT_EQ(c.lastMax, si.lastMax);
    EXPECT_EQ(c.firstAbove, st.firstAbove);
    EXPECT_EQ(c.lastMax, st.lastMax);
  }
  EXPECT_DOUBLE_EQ(c.value, crisp(si, s, 0.0, n - 1.0, n));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneSidedShapes,
    ::testing::Values(
        // small-type: kernel at the low end; value = last kernel point
        OneSidedCase{{1, 1, 0.5, 0}, SHAPE_SMALL, SHAPE_SMALL, 0, 2, 0, 1, 1.0},
        // big-type: value = first kernel point
        OneSidedCase{{0, 0.5, 1, 1}, SHAPE_BIG, SHAPE_BIG, 1, 3, 2, 3, 2.0},
        // one point above the floor
        OneSidedCase{{0, 1, 0}, SHAPE_ONE_POINT, SHAPE_ONE_POINT, 1, 1, 1, 1, 1.0},
        // not unimodal: middle of maxima (single maximum at 1)
        OneSidedCase{{0.3, 1, 0.3, 0.6}, SHAPE_UNRECOGNISED, SHAPE_UNRECOGNISED, 1, 3, 1, 1, 1.0},
        // simple looks only at d(0); strict wants it non-increasing
        OneSidedCase{{1, 0.2, 0.9, 0.1}, SHAPE_UNRECOGNISED, SHAPE_SMALL, 0, 2, 0, 0, 0.0},
        // medium-type: kernel 2..3 of 6 points, value = (2 + 3) / 2
        OneSidedCase{{0, 0.4, 1, 1, 0.4, 0}, SHAPE_MEDIUM, SHAPE_MEDIUM, 1, 4, 2, 3, 2.5},
        // floor above zero: support counts above the minimum only
        OneSidedCase{{0.2, 0.2, 0.7, 0.2}, SHAPE_ONE_POINT, SHAPE_ONE_POINT, 2, 2, 2, 2, 2.0},
        // constant: midpoint of [0, 3]
        OneSidedCase{{0.4, 0.4, 0.4, 0.4}, SHAPE_CONSTANT, SHAPE_CONSTANT, 0, 0, 0, 0, 1.5}));

TEST(ShapeKindTest, CodesAreTheStableNumbers) {
  EXPECT_EQ(0, SHAPE_SMALL);
  EXPECT_EQ(1, SHAPE_MEDIUM);
  EXPECT_EQ(2, SHAPE_BIG);
  EXPECT_EQ(3, SHAPE_ONE_POINT);
  EXPECT_EQ(4, SHAPE_CONSTANT);
  EXPECT_EQ(5, SHAPE_UNRECOGNISED);
}

TEST(ShapeIndexes, ConstantSetReportsTheWholeGrid) {
  CFuzzyDiscreteSet s = makeSet({0.0, 0.0, 0.0, 0.0, 0.0});
  Shape r = strict(s, 5);
  EXPECT_EQ(SHAPE_CONSTANT, r.kind);
  EXPECT_EQ(0, r.firstAbove);
  EXPECT_EQ(4, r.lastAbove);
  EXPECT_EQ(0, r.firstMax);
  EXPECT_EQ(4, r.lastMax);
  EXPECT_EQ(SHAPE_CONSTANT, simple(s, 5).kind);
}

TEST(MiddleOfMaximaTest, PicksTheUpperMiddleEntryWithoutClamping) {
  // maxima at 2, 3, 5, 6: four entries, entry 4 / 2 = 2 is index 5
  CFuzzyDiscreteSet s = makeSet({0, 0.2, 1, 1, 0.5, 1, 1, 0}, 0.0, 7.0);
  EXPECT_DOUBLE_EQ(5.0, MiddleOfMaxima(s, 0.0, 7.0, 8));
  // the bounds given are used as they are: index 5 of 8 over [10, 24] is 20
  EXPECT_DOUBLE_EQ(20.0, MiddleOfMaxima(s, 10.0, 24.0, 8));
  // (0.3, 1, 0.3, 0.6) over [0, 3]
  CFuzzyDiscreteSet t = makeSet({0.3, 1, 0.3, 0.6}, 0.0, 3.0);
  EXPECT_DOUBLE_EQ(1.0, MiddleOfMaxima(t, 0.0, 3.0, 4));
}

TEST(ShapeToCrispValueTest, StaysInsideTheBoundsForEveryKind) {
  CFuzzyDiscreteSet s = makeSet({0, 0.5, 1, 1}, 0.0, 3.0);
  for (int k = 0; k <= 6; ++k) {
    // indexes beyond the grid must still give a value in [low, high]
    double v = ShapeToCrispValue(static_cast<ShapeKind>(k), s, 0.0, 3.0, 4, 5, 5, 7, 9);
    EXPECT_GE(v, 0.0) << k;
    EXPECT_LE(v, 3.0) << k;
  }
  EXPECT_DOUBLE_EQ(3.0, ShapeToCrispValue(SHAPE_SMALL, s, 0.0, 3.0, 4, 0, 0, 0, 9));
  EXPECT_DOUBLE_EQ(0.0, ShapeToCrispValue(SHAPE_BIG, s, 0.0, 3.0, 4, 0, 0, -2, 0));
  // the medium value on the even grid: low + w (firstMax + lastMax) / (2n - 2)
  EXPECT_DOUBLE_EQ(1.0 + 4.0 * 3.0 / 8.0,
                   ShapeToCrispValue(SHAPE_MEDIUM, s, 1.0, 5.0, 5, 0, 0, 1, 2));
}

TEST(RangeTests, EmptyAndOnePointRangesPass) {
  CFuzzyDiscreteSet s = makeSet({0.2, 0.8, 0.5, 0.5, 0.9});
  EXPECT_TRUE(isNonDecreasing(s, 0, 1));
  EXPECT_FALSE(isNonDecreasing(s, 0, 2));
  EXPECT_TRUE(isNonIncreasing(s, 1, 3));
  EXPECT_FALSE(isNonIncreasing(s, 1, 4));
  EXPECT_TRUE(isConstantRange(s, 2, 3));
  EXPECT_FALSE(isConstantRange(s, 1, 2));
  EXPECT_TRUE(isNonDecreasing(s, 3, 3));
  EXPECT_TRUE(isNonIncreasing(s, 4, 2));
  EXPECT_TRUE(isConstantRange(s, 0, -1));
}

TEST(RangeTests, AnIndexOffTheGridIsAnError) {
  CFuzzyDiscreteSet s = makeSet({0.2, 0.8, 0.5});
  EXPECT_THROW(isNonDecreasing(s, 0, 3), std::runtime_error);
  EXPECT_THROW(isNonIncreasing(s, -1, 1), std::runtime_error);
  Shape r;
  EXPECT_THROW(
      ClassifyExpressionShape(s, 0, 0, 1, 4, 0, r.firstAbove, r.lastAbove, r.firstMax, r.lastMax),
      std::runtime_error);
}

TEST(ShapeIndexes, CompressedStorageIsReadThroughItsIndexes) {
  CFuzzyDiscreteSet full = makeSet({0, 0, 0.4, 1, 0, 0}, 0.0, 5.0);
  CCompressedFuzzyDiscreteSet packed(full);
  Shape r = strict(packed, 6);
  EXPECT_EQ(SHAPE_MEDIUM, r.kind);
  EXPECT_EQ(2, r.firstAbove);
  EXPECT_EQ(3, r.lastAbove);
  EXPECT_EQ(3, r.firstMax);
  EXPECT_EQ(3, r.lastMax);
  EXPECT_DOUBLE_EQ(3.0, crisp(r, packed, 0.0, 5.0, 6));
  EXPECT_DOUBLE_EQ(3.0, MiddleOfMaxima(packed, 0.0, 5.0, 6));
}

// Two-sided grid: nLeft 3 points on [-1, 0], n 4 points on [0, 3]; positions
// -1, -0.5, 0, 1, 2, 3; the centre has index 2.
CFuzzyDiscreteBothsidedSet twoSided(const std::vector<double>& d) {
  return CFuzzyDiscreteBothsidedSet(4, 3, d.data(), -1.0, 3.0, 0.0);
}

TEST(TwoSidedShapes, SmallStartsAtTheCentreGoingRight) {
  CFuzzyDiscreteBothsidedSet s = twoSided({0, 0, 1, 1, 0.5, 0});
  Shape st = strict(s, 6, 1, 2);
  Shape si = simple(s, 6, 1, 2);
  EXPECT_EQ(SHAPE_SMALL, st.kind);
  EXPECT_EQ(SHAPE_SMALL, si.kind);
  EXPECT_EQ(3, si.lastMax);
  // index 3 is the grid point 1; the even mapping would give -1 + 4 * 3 / 5 = 1.4
  EXPECT_DOUBLE_EQ(
      1.0, kyn::detail::ShapeToCrispValueTwoSided(si.kind, s, -1.0, 0.0, 3.0, 4, 3, si.firstAbove,
                                                  si.firstMax, si.lastMax));
  EXPECT_DOUBLE_EQ(1.4, crisp(si, s, -1.0, 3.0, 6));
}

TEST(TwoSidedShapes, BigEndsAtTheCentreComingFromTheLeft) {
  CFuzzyDiscreteBothsidedSet s = twoSided({0.5, 1, 1, 0, 0, 0});
  Shape st = strict(s, 6, 1, 2);
  Shape si = simple(s, 6, 1, 2);
  EXPECT_EQ(SHAPE_BIG, st.kind);
  EXPECT_EQ(SHAPE_BIG, si.kind);
  EXPECT_EQ(1, si.firstMax);
  EXPECT_DOUBLE_EQ(
      -0.5, kyn::detail::ShapeToCrispValueTwoSided(si.kind, s, -1.0, 0.0, 3.0, 4, 3, si.firstAbove,
                                                   si.firstMax, si.lastMax));
}

TEST(TwoSidedShapes, MediumAndUnrecognisedUseRealPositions) {
  // kernel at indexes 1..3: positions -0.5 and 1, middle 0.25
  CFuzzyDiscreteBothsidedSet m = twoSided({0, 1, 1, 1, 0.5, 0.2});
  Shape si = simple(m, 6, 1, 2);
  EXPECT_EQ(SHAPE_MEDIUM, si.kind);
  EXPECT_DOUBLE_EQ(
      0.25, kyn::detail::ShapeToCrispValueTwoSided(si.kind, m, -1.0, 0.0, 3.0, 4, 3, si.firstAbove,
                                                   si.firstMax, si.lastMax));
  // maxima at 1 and 4: upper middle entry is index 4, position 2
  CFuzzyDiscreteBothsidedSet u = twoSided({0, 1, 0.3, 0.2, 1, 0});
  Shape su = simple(u, 6, 1, 2);
  EXPECT_EQ(SHAPE_UNRECOGNISED, su.kind);
  EXPECT_DOUBLE_EQ(
      2.0, kyn::detail::ShapeToCrispValueTwoSided(su.kind, u, -1.0, 0.0, 3.0, 4, 3, su.firstAbove,
                                                  su.firstMax, su.lastMax));
  // a constant two-sided set gives the midpoint of [low, high]
  CFuzzyDiscreteBothsidedSet c = twoSided({1, 1, 1, 1, 1, 1});
  EXPECT_DOUBLE_EQ(1.0, kyn::detail::ShapeToCrispValueTwoSided(SHAPE_CONSTANT, c, -1.0, 0.0, 3.0, 4,
                                                               3, 0, 0, 5));
}

TEST(TwoSidedShapes, TooFewPointsOnASideAreRefused) {
  CFuzzyDiscreteBothsidedSet s = twoSided({0, 0, 1, 1, 0.5, 0});
  EXPECT_THROW(
      kyn::detail::ShapeToCrispValueTwoSided(SHAPE_SMALL, s, -1.0, 0.0, 3.0, 5, 1, 0, 0, 0),
      std::runtime_error);
}

// The centre's neighbours are read only where they exist: a centre at either
// end of the grid falls through to the one-sided tests (ASan checks the reads).
TEST(TwoSidedShapes, CentreAtAnEndReadsNoMissingNeighbour) {
  CFuzzyDiscreteSet low = makeSet({1, 0.5, 0});
  EXPECT_EQ(SHAPE_SMALL, strict(low, 3, 1, 0).kind);
  EXPECT_EQ(SHAPE_SMALL, simple(low, 3, 1, 0).kind);
  CFuzzyDiscreteSet high = makeSet({0, 0.5, 1});
  EXPECT_EQ(SHAPE_BIG, strict(high, 3, 1, 2).kind);
  EXPECT_EQ(SHAPE_BIG, simple(high, 3, 1, 2).kind);
  CFuzzyDiscreteSet bumpy = makeSet({1, 0, 0.5});
  EXPECT_EQ(SHAPE_UNRECOGNISED, strict(bumpy, 3, 1, 0).kind);
}

}  // namespace
