#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fuzzyset/fuzzyset_param.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_new_fixture.h"
#include "parser_expression/expression_base.h"
#include "parser_expression/hedge_model.h"

// Expected degrees were worked out from the hedge function, the horizons and
// the built-in hedge parameters with a short script.

namespace {

using namespace lingset_new_test;

// An asymmetric scale: left part [-10, 0] with 6 points (step 2), right part
// [0, 20] with 11 points (step 2); typical values -4 and 8.
class TwoSided : public ::testing::Test {
 protected:
  TwoSided() : ctx(&model, 0.0, 20.0, -10.0, 8.0, -4.0) {}
  CExprModel model;
  CNewLBothsidedSettings ctx;
};

TEST_F(TwoSided, BoundsLiveInTwoUniverses) {
  EXPECT_EQ(1, ctx.getKind());
  EXPECT_STREQ("new", ctx.getTypeName());
  EXPECT_TRUE(ctx.m_exprContext->m_bothsided);
  EXPECT_EQ(-10.0, ctx.getUnivLow());
  EXPECT_EQ(0.0, ctx.getCentre());
  EXPECT_EQ(20.0, ctx.getUnivHigh());
  EXPECT_EQ(-10.0, ctx.m_mainUniv.getBounds(0).low);
  ctx.setUnivLow(-12.0);
  EXPECT_EQ(-12.0, ctx.getUnivLow());
  EXPECT_EQ(0.0, ctx.getCentre());
  EXPECT_EQ(-10.0, ctx.m_mainUniv.getBounds(0).low);
  EXPECT_EQ(8.0, ctx.m_typical);
  EXPECT_EQ(-4.0, ctx.m_leftTypical);
}

TEST_F(TwoSided, SignSelectsThePart) {
  SetPtr right(ctx.createExprSet(kSmall, kRoughly, 1, 11, 6));
  expectDegrees({0, 0, 0, 0, 0, 1, 1, 0.3805175038051749, 0, 0, 0, 0, 0, 0, 0, 0}, *right);
  EXPECT_STREQ("discrete_bothsided", right->getTypeName());
  EXPECT_FALSE(right->isTemp());
  SetPtr left(ctx.createExprSet(kSmall, kRoughly, -1, 11, 6));
  expectDegrees({0, 0, 0, 0, 0.3805175038051749, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, *left);
  // without a sign any term but zero lives on the right part
  SetPtr unsignedSmall(ctx.createExprSet(kSmall, kRoughly, 0, 11, 6));
  EXPECT_EQ(0, right->compare(*unsignedSmall));
  SetPtr medium(ctx.createExprSet(kMedium, kRoughly, 0, 11, 6));
  expectDegrees({0, 0, 0, 0, 0, 0, 0, 0.3805175038051749, 1, 1, 1, 1, 0.3805175038051749, 0, 0, 0},
                *medium);
  EXPECT_EQ(nullptr, ctx.createExprSet(kSmall, kRoughly, 2, 11, 6));
  EXPECT_EQ(nullptr, ctx.createExprSet(kSmall, -1, 1, 11, 6));
  EXPECT_EQ(nullptr, ctx.createExprSet(kSmall, 11, 1, 11, 6));
}

TEST(TwoSidedSymmetric, NegativeIsTheMirrorImage) {
  CExprModel model;
  CNewLBothsidedSettings ctx(&model, 0.0, 10.0, -10.0, 5.0, -5.0);
  for (int atomic = 1; atomic <= 3; ++atomic) {
    SetPtr pos(ctx.createExprSet(atomic, kVery, 1, 21, 21));
    SetPtr neg(ctx.createExprSet(atomic, kVery, -1, 21, 21));
    ASSERT_EQ(41, pos->m_totalMembNum);
    for (int k = 0; k < 41; ++k) EXPECT_EQ(pos->m_values[k], neg->m_values[40 - k]) << k;
  }
  SetPtr roughlySmall(ctx.createExprSet(kSmall, kRoughly, 1, 6, 6));
  expectDegrees({0, 0, 0, 0, 0, 1, 0.9833494765001614, 0, 0, 0, 0}, *roughlySmall);
}

TEST(TwoSidedSymmetric, ZeroWithoutSignSpansBothSides) {
  CExprModel model;
  // typical 0.5 on each side of [-1, 1]: zero reaches 0.02 from the centre
  CNewLBothsidedSettings ctx(&model, 0.0, 1.0, -1.0, 0.5, -0.5);
  SetPtr both(ctx.createExprSet(kZero, kRoughly, 0, 101, 101));
  SetPtr right(ctx.createExprSet(kZero, kRoughly, 1, 101, 101));
  // grid step 0.01: horizon 0.5 at distance 0.01, hedge roughly of 0.5
  const double a = 0.4, b = 0.52, c = 0.619;
  const double half = (0.5 - a) * (0.5 - a) / ((b - a) * (c - a));
  EXPECT_EQ(1.0, both->m_values[100]);
  EXPECT_NEAR(half, both->m_values[99], 1e-12);
  EXPECT_NEAR(half, both->m_values[101], 1e-12);
  EXPECT_EQ(0.0, both->m_values[98]);
  EXPECT_EQ(1.0, right->m_values[100]);
  EXPECT_NEAR(half, right->m_values[101], 1e-12);
  for (int k = 0; k < 100; ++k) EXPECT_EQ(0.0, right->m_values[k]) << k;
}

TEST_F(TwoSided, SupportLeavesOutTheCentre) {
  SetPtr plus(ctx.createSupportSet(1, 4, 3));
  expectDegrees({0, 0, 0, 1, 1, 1}, *plus);
  EXPECT_TRUE(plus->isTemp());
  SetPtr minus(ctx.createSupportSet(-1, 4, 3));
  expectDegrees({1, 1, 0, 0, 0, 0}, *minus);
  SetPtr all(ctx.createSupportSet(0, 4, 3));
  expectDegrees({1, 1, 1, 1, 1, 1}, *all);
  SetPtr constant(ctx.createConstantSet(4, 0.5, 3));
  expectDegrees({0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, *constant);
  EXPECT_FALSE(constant->isTemp());
}

TEST_F(TwoSided, GridsNeedTwoPointsOnEachSide) {
  EXPECT_THROW(ctx.createConstantSet(4, 1.0, 1), std::runtime_error);
  EXPECT_THROW(ctx.createConstantSet(4, 1.0, -1), std::runtime_error);
  EXPECT_THROW(ctx.createSupportSet(1, 1, 4), std::runtime_error);
  EXPECT_THROW(ctx.createExprSet(kSmall, kDefault, 1, 11, -1), std::runtime_error);
  CNewLBothsidedSettings centreOutside(&model, 30.0, 20.0, -10.0, 8.0, -4.0);
  EXPECT_THROW(centreOutside.createConstantSet(4, 1.0, 4), std::runtime_error);
  CNewLBothsidedSettings badLeftTypical(&model, 0.0, 20.0, -10.0, 8.0, 3.0);
  EXPECT_THROW(badLeftTypical.createExprSet(kSmall, kDefault, -1, 11, 6), std::runtime_error);
  // the right part alone does not need the left typical value
  SetPtr right(badLeftTypical.createExprSet(kSmall, kDefault, 1, 11, 6));
  EXPECT_EQ(16, right->m_totalMembNum);
}

// A refused geometry leaves every count of the hedge model as it was: no
// reference to a hedge or an atomic term outlives the refusal.
TEST_F(TwoSided, RefusedGeometryKeepsNoReference) {
  CNewLBothsidedSettings centreOutside(&model, 30.0, 20.0, -10.0, 8.0, -4.0);
  CNewLBothsidedSettings badLeftTypical(&model, 0.0, 20.0, -10.0, 8.0, 3.0);
  CNewLBothsidedSettings badRightTypical(&model, 0.0, 20.0, -10.0, 25.0, -4.0);
  std::vector<int> hedges, atomics;
  for (const auto& h : model.m_hedges) hedges.push_back(h.useCount());
  for (const auto& a : model.m_atomics) atomics.push_back(a.useCount());
  for (int hedge = 0; hedge < static_cast<int>(model.m_hedges.size()); ++hedge) {
    for (int sign : {-1, 0, 1}) {
      EXPECT_THROW(centreOutside.createExprSet(kSmall, hedge, sign, 11, 6), std::runtime_error);
      EXPECT_THROW(ctx.createExprSet(kSmall, hedge, sign, 11, 1), std::runtime_error);
    }
    EXPECT_THROW(badLeftTypical.createExprSet(kBig, hedge, -1, 11, 6), std::runtime_error);
    EXPECT_THROW(badRightTypical.createExprSet(kBig, hedge, 1, 11, 6), std::runtime_error);
  }
  for (std::size_t k = 0; k < hedges.size(); ++k)
    EXPECT_EQ(hedges[k], model.m_hedges[k].useCount()) << "hedge " << k;
  for (std::size_t k = 0; k < atomics.size(); ++k)
    EXPECT_EQ(atomics[k], model.m_atomics[k].useCount()) << "atomic term " << k;
}

// The context follows a new interval around the same centre: each typical
// value keeps its relative place in its part, and the sets are those of a
// context made over the new interval with the moved typical values.
TEST_F(TwoSided, FitIntervalKeepsTheCentreAndMovesBothTypicals) {
  ctx.fitInterval(-5.0, 40.0);
  EXPECT_EQ(-5.0, ctx.getUnivLow());
  EXPECT_EQ(0.0, ctx.getCentre());
  EXPECT_EQ(40.0, ctx.getUnivHigh());
  EXPECT_EQ(-5.0, ctx.m_mainUniv.getBounds(0).low);
  EXPECT_EQ(40.0, ctx.m_mainUniv.getBounds(0).high);
  EXPECT_DOUBLE_EQ(16.0, ctx.m_typical);
  EXPECT_DOUBLE_EQ(-2.0, ctx.m_leftTypical);
  CNewLBothsidedSettings made(&model, 0.0, 40.0, -5.0, 16.0, -2.0);
  for (int sign : {-1, 0, 1}) {
    SetPtr expected(made.createExprSet(kSmall, kRoughly, sign, 11, 6));
    SetPtr actual(ctx.createExprSet(kSmall, kRoughly, sign, 11, 6));
    expectDegrees(std::vector<double>(expected->m_values, expected->m_values + 16), *actual);
  }
  // Back to the old interval: the typical values come back too.
  ctx.fitInterval(-10.0, 20.0);
  EXPECT_DOUBLE_EQ(8.0, ctx.m_typical);
  EXPECT_DOUBLE_EQ(-4.0, ctx.m_leftTypical);
}

// A file's symmetric <-5,5> under an interval [-1, 1] becomes the file's
// <-1,1>: typical values 0.4 and -0.4.
TEST(TwoSidedSymmetric, FitIntervalNarrowsAroundTheCentre) {
  CExprModel model;
  CNewLBothsidedSettings ctx(&model, 0.0, 5.0, -5.0, 2.0, -2.0);
  ctx.fitInterval(-1.0, 1.0);
  EXPECT_EQ(-1.0, ctx.getUnivLow());
  EXPECT_EQ(0.0, ctx.getCentre());
  EXPECT_EQ(1.0, ctx.getUnivHigh());
  EXPECT_EQ(-1.0, ctx.m_mainUniv.getBounds(0).low);
  EXPECT_DOUBLE_EQ(0.4, ctx.m_typical);
  EXPECT_DOUBLE_EQ(-0.4, ctx.m_leftTypical);
}

// Every fit is made from the geometry the context was given: the given
// interval gives back both typical values and every set bit for bit, however
// many fits came before.
TEST_F(TwoSided, TheGivenIntervalGivesTheGivenValuesBitForBit) {
  const std::pair<double, double> fits[] = {{-5, 40}, {-10, 20}, {-0.3, 1.1}, {-10, 20},
                                            {-1, 3},  {-7, 0.7}, {-10, 2.9},  {-0.1, 20}};
  for (const auto& fit : fits) ctx.fitInterval(fit.first, fit.second);
  ctx.fitInterval(-10.0, 20.0);
  EXPECT_EQ(8.0, ctx.m_typical);
  EXPECT_EQ(-4.0, ctx.m_leftTypical);
  CNewLBothsidedSettings made(&model, 0.0, 20.0, -10.0, 8.0, -4.0);
  for (int sign : {-1, 0, 1}) {
    for (int atomic : {kZero, kSmall, kMedium, kBig}) {
      SetPtr expected(made.createExprSet(atomic, kVery, sign, 201, 101));
      SetPtr actual(ctx.createExprSet(atomic, kVery, sign, 201, 101));
      expectSameDegrees(*expected, *actual);
    }
  }
}

// Each side is fitted from its own given part: a bound equal to the given
// one gives its side's typical value exactly, whatever the other bound does.
TEST_F(TwoSided, EachSideFollowsItsOwnBound) {
  ctx.fitInterval(-3.0, 20.0);
  EXPECT_EQ(8.0, ctx.m_typical);
  EXPECT_DOUBLE_EQ(-1.2, ctx.m_leftTypical);
  ctx.fitInterval(-10.0, 7.0);
  EXPECT_DOUBLE_EQ(2.8, ctx.m_typical);
  EXPECT_EQ(-4.0, ctx.m_leftTypical);
}

// A file's symmetric <-5,5> (typical values 2 and -2) under [-1, 1] and back.
TEST(TwoSidedSymmetric, BackToTheFileIntervalGivesTheFileValues) {
  CExprModel model;
  CNewLBothsidedSettings ctx(&model, 0.0, 5.0, -5.0, 2.0, -2.0);
  for (int k = 0; k < 3; ++k) {
    ctx.fitInterval(-1.0, 1.0);
    EXPECT_DOUBLE_EQ(0.4, ctx.m_typical);
    EXPECT_DOUBLE_EQ(-0.4, ctx.m_leftTypical);
    ctx.fitInterval(-0.3, 0.3);
    EXPECT_DOUBLE_EQ(0.12, ctx.m_typical);
    ctx.fitInterval(-5.0, 5.0);
    EXPECT_EQ(2.0, ctx.m_typical);
    EXPECT_EQ(-2.0, ctx.m_leftTypical);
    EXPECT_EQ(-5.0, ctx.m_mainUniv.getBounds(0).low);
  }
}

// A bound moved by a setter (its typical value stays) makes the geometry the
// given one for the next fits, as the geometry of a file.
TEST_F(TwoSided, AGeometrySetByOtherMeansBecomesTheGivenOne) {
  ctx.setUnivLow(-12.0);  // left typical -4 now at a third of [-12, 0]
  ctx.fitInterval(-6.0, 20.0);
  EXPECT_DOUBLE_EQ(-2.0, ctx.m_leftTypical);
  EXPECT_EQ(8.0, ctx.m_typical);
  ctx.fitInterval(-12.0, 10.0);
  EXPECT_EQ(-4.0, ctx.m_leftTypical);
  EXPECT_DOUBLE_EQ(4.0, ctx.m_typical);
  ctx.fitInterval(-12.0, 20.0);
  EXPECT_EQ(8.0, ctx.m_typical);
}

// Whether the interval is symmetric follows the fit.
TEST_F(TwoSided, SymmetryFollowsTheInterval) {
  EXPECT_EQ(0, ctx.m_symmetric);
  ctx.fitInterval(-3.0, 3.0);
  EXPECT_EQ(1, ctx.m_symmetric);
  ctx.fitInterval(-3.0, 4.0);
  EXPECT_EQ(0, ctx.m_symmetric);
}

// An interval that does not hold the centre strictly inside is refused, and
// the context stays as it was.
TEST_F(TwoSided, FitIntervalRefusesAnIntervalWithoutTheCentre) {
  const double nan = std::nan("");
  const struct {
    double low, high;
    const char* text;
  } cases[] = {
      {1, 20, "[1, 20]"}, {-10, 0, "[-10, 0]"},   {0, 20, "[0, 20]"},       {-10, -1, "[-10, -1]"},
      {5, -5, "[5, -5]"}, {nan, 20, "[nan, 20]"}, {-10, nan, "[-10, nan]"},
  };
  for (const auto& c : cases) {
    try {
      ctx.fitInterval(c.low, c.high);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string("two-sided linguistic context: the centre 0 lies outside the "
                            "interval ") +
                    c.text,
                e.what());
    }
    EXPECT_EQ(-10.0, ctx.getUnivLow());
    EXPECT_EQ(20.0, ctx.getUnivHigh());
    EXPECT_EQ(-10.0, ctx.m_mainUniv.getBounds(0).low);
    EXPECT_EQ(8.0, ctx.m_typical);
    EXPECT_EQ(-4.0, ctx.m_leftTypical);
  }
}

TEST(TwoSidedDiscretize, UserTermOnAnAsymmetricGrid) {
  CExprModel model;
  CNewLBothsidedSettings ctx(&model, 0.0, 3.0, -1.0, 1.5, -0.5);
  CFuzzyTriangSet term(-0.5, 0.5, 2.0, -1.0, 3.0);
  // grid -1, -0.5, 0 | 0, 1, 2, 3
  SetPtr set(ctx.discretize(&term, 4, 3));
  expectDegrees({0, 0, 0.5, 2.0 / 3, 0, 0}, *set);
  // after the high bound moved to 5 the term is laid over [-1, 5]:
  // grid -1, -0.5, 0, 5/3, 10/3, 5 reads the term at -1, -2/3, -1/3, 7/9, 17/9, 3
  ctx.setUnivHigh(5.0);
  SetPtr moved(ctx.discretize(&term, 4, 3));
  expectDegrees({0, 0, 1.0 / 6, 22.0 / 27, 2.0 / 27, 0}, *moved);
}

TEST(TwoSidedDiscretize, UserTermsAndFuzzyNumbersGoThroughTheTwoSidedGrid) {
  CExprModel model;
  CNewLBothsidedSettings ctx(&model, 0.0, 3.0, -1.0, 1.5, -0.5);
  ctx.addUserTerm(kyn::makeNameList("t"), new CFuzzyTriangSet(-0.5, 0.5, 2.0, -1.0, 3.0));
  SetPtr user(ctx.discretizeUserTerm(0, 4, 3));
  expectDegrees({0, 0, 0.5, 2.0 / 3, 0, 0}, *user);
  // about 0: width 0.2 of [-1, 3] gives support 0 +- 0.4, equilibrium 0 +- 0.2
  SetPtr number(ctx.createFuzzyNumberSet(0.0, 5, 0.2, 5));
  ASSERT_EQ(9, number->m_totalMembNum);
  // grid -1, -0.75, -0.5, -0.25, 0, 0.75, 1.5, 2.25, 3; at -0.25 the rising
  // flank reads 0.5 t^2 with t = (-0.25 + 0.4) / 0.2
  expectDegrees({0, 0, 0, 0.5 * (0.15 / 0.2) * (0.15 / 0.2), 1, 0, 0, 0, 0}, *number);
}

// Crisp values on the real two-sided grid (301 points a side).
TEST_F(TwoSided, DefuzzifyPlacesIndexesOnTheirSide) {
  refc::CountedPtr<CExprRecord> r = model.makeExprRecord(kSmall, kDefault);
  EXPECT_NEAR(1.1333333333333333, ctx.defuzzify(r), 1e-12);  // kernel ends 17 steps right
  r->m_sign = -1;
  EXPECT_NEAR(-0.5666666666666664, ctx.defuzzify(r), 1e-12);  // big-type, left of centre
  refc::CountedPtr<CExprRecord> medium = model.makeExprRecord(kMedium, kDefault);
  EXPECT_NEAR(8.3, ctx.defuzzify(medium), 1e-12);
  refc::CountedPtr<CExprRecord> negBig = model.makeExprRecord(kBig, kDefault);
  negBig->m_sign = -1;
  EXPECT_NEAR(-9.133333333333333, ctx.defuzzify(negBig), 1e-12);
  refc::CountedPtr<CExprRecord> zero = model.makeExprRecord(kZero, kDefault);
  zero->m_sign = 0;
  EXPECT_NEAR(0.0, ctx.defuzzify(zero), 1e-12);
}

TEST_F(TwoSided, ApproximateSplitsAtTheCentre) {
  refc::CountedPtr<CExprRecord> result;
  EXPECT_TRUE(ctx.approximateExpr(20.0, result, 0));
  EXPECT_EQ(model.m_atomics[kBig].get(), result->m_atomic.get());
  EXPECT_EQ(model.m_hedges[0].get(), result->m_hedge.get());  // extremely
  EXPECT_EQ(1, result->m_sign);
  EXPECT_TRUE(ctx.approximateExpr(0.0, result, 0));
  EXPECT_EQ(model.m_atomics[kZero].get(), result->m_atomic.get());
  EXPECT_EQ(model.m_hedges[kDefault].get(), result->m_hedge.get());
  EXPECT_EQ(-1, result->m_sign);
  // -7 is 7 from the centre on a left part of width 10 with typical distance 4
  EXPECT_TRUE(ctx.approximateExpr(-7.0, result, 0));
  EXPECT_EQ(model.m_atomics[kBig].get(), result->m_atomic.get());
  EXPECT_EQ(model.m_hedges[6].get(), result->m_hedge.get());  // quite roughly
  EXPECT_EQ(-1, result->m_sign);
  EXPECT_TRUE(ctx.approximateExpr(6.0, result, 0));
  EXPECT_EQ(model.m_atomics[kMedium].get(), result->m_atomic.get());
  EXPECT_EQ(model.m_hedges[4].get(), result->m_hedge.get());  // more or less
  EXPECT_EQ(1, result->m_sign);
}

TEST_F(TwoSided, RewriteKeepsTheSign) {
  EXPECT_EQ("-ve bi", ctx.rewriteExpression("-ve sm", "bi"));
  EXPECT_EQ("-ro sm", ctx.rewriteExpression("-ve sm", "ro"));
}

}  // namespace
