#include "lingset/lingset_std.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "assert_throw.h"
#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_param.h"
#include "lingset/lingset_base.h"
#include "lingset/lingset_basic.h"
#include "opers.h"
#include "support/text_util.h"

// Expected shapes, factors, degrees and answers below were worked out by hand
// and with a short script from the formulas of the standard expressions, not
// read off the code.

namespace {

const double kEps = 1e-12;

std::unique_ptr<CFuzzySet> termSet(CLinguisticSettings& context, int index, int hedge) {
  return std::unique_ptr<CFuzzySet>(context.createLingTermSet(index, hedge));
}

void expectQuadratic(const CFuzzySet* set, const double (&expected)[6], double low, double high,
                     double eps = 1e-9) {
  const CFuzzyQuadraticSet* quadratic = dynamic_cast<const CFuzzyQuadraticSet*>(set);
  ASSERT_NE(nullptr, quadratic);
  double actual[6];
  quadratic->getParams(actual);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(expected[k], actual[k], eps) << "P" << k;
  EXPECT_EQ(low, set->getUnivLow());
  EXPECT_EQ(high, set->getUnivHigh());
}

void expectTriangle(const CBasicSettings& context, int index, const char* shortName,
                    const char* longName, double a, double k, double b) {
  SCOPED_TRACE(shortName);
  CUserTerm* userTerm = context.getUserTerm(index);
  ASSERT_NE(nullptr, userTerm->m_names);
  EXPECT_STREQ(shortName, userTerm->m_names[0]);
  EXPECT_STREQ(longName, userTerm->m_names[1]);
  EXPECT_EQ(nullptr, userTerm->m_names[2]);
  const CFuzzyTriangSet* triangle = dynamic_cast<const CFuzzyTriangSet*>(userTerm->m_set);
  ASSERT_NE(nullptr, triangle);
  EXPECT_NEAR(a, triangle->m_leftSupp, kEps);
  EXPECT_NEAR(k, triangle->m_kernel, kEps);
  EXPECT_NEAR(b, triangle->m_rightSupp, kEps);
  EXPECT_EQ(context.getUnivLow(), triangle->getUnivLow());
  EXPECT_EQ(context.getUnivHigh(), triangle->getUnivHigh());
}

// ---------------------------------------------------------------------------
// Construction, kinds, lingparams

TEST(LinguisticSettings, KindNameAndSymmetry) {
  CLinguisticSettings symmetric(-5.0, 5.0);
  EXPECT_STREQ("linguistic", symmetric.getTypeName());
  EXPECT_EQ(4, symmetric.getKind());
  EXPECT_FALSE(symmetric.isLinC());
  EXPECT_EQ(1, symmetric.m_symmetric);
  EXPECT_EQ(0, CLinguisticSettings(0.0, 10.0).m_symmetric);
  EXPECT_EQ(0, CLinguisticSettings(-2.0, 5.0).m_symmetric);

  // Moving a bound does not update the flag; updateSymmetric does.
  CLinguisticSettings context(0.0, 10.0);
  context.setUnivLow(-10.0);
  EXPECT_EQ(0, context.m_symmetric);
  EXPECT_EQ(1, context.updateSymmetric());
  EXPECT_EQ(1, context.m_symmetric);
}

TEST(LinguisticSettings, DefaultShapes) {
  CLinguisticSettings context(0.0, 1.0);
  double smc2, bic1, mea1, cent;
  context.getLingParams(smc2, bic1, mea1, cent);
  EXPECT_EQ(0.05, smc2);
  EXPECT_EQ(0.94, bic1);
  EXPECT_EQ(0.304, mea1);
  EXPECT_EQ(0.4, cent);

  const double small[6] = {0, 0, 0, 0.05, 0.24, 0.36};
  const double medium[6] = {0.304, 0.348, 0.392, 0.408, 0.476, 0.544};
  const double big[6] = {0.44, 0.6, 0.94, 1, 1, 1};
  const double zero[6] = {-0.05, -0.025, 0, 0, 0.025, 0.05};
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(small[k], context.m_smallShape[k], kEps) << k;
    EXPECT_NEAR(medium[k], context.m_mediumShape[k], kEps) << k;
    EXPECT_NEAR(big[k], context.m_bigShape[k], kEps) << k;
    EXPECT_EQ(zero[k], context.m_zeroShape[k]) << k;
  }
}

TEST(LinguisticSettings, StandardExpressionsAndHedgeFactors) {
  CLinguisticSettings context(0.0, 1.0);
  struct Row {
    int term, hedge;
    double left, right;
  };
  const Row rows[25] = {{0, -1, 0, 0},
                        {0, 0, 0.2, 0.2},
                        {0, 1, 0.4, 0.4},
                        {0, 2, 0.6, 0.6},
                        {0, 3, 2.5, 2.5},
                        {0, 4, 2.38, 2.38},
                        {0, 5, 3.76, 3.76},
                        {0, 6, 5.14, 5.14},
                        {0, 7, 6.52, 6.52},
                        {2, -1, 0, 0},
                        {2, 0, 0.2, 0.2},
                        {2, 1, 0.4, 0.4},
                        {2, 2, 0.6, 0.6},
                        {2, 3, 2.5, 2.5},
                        {2, 4, 2.7916666666666647, 2.7916666666666647},
                        {2, 5, 4.5833333333333295, 4.5833333333333295},
                        {2, 6, 6.374999999999995, 6.374999999999995},
                        {2, 7, 8.166666666666659, 8.166666666666659},
                        {1, -1, 0, 0},
                        {1, 4, 3.875, 4.5},
                        {1, 5, 6.75, 8},
                        {1, 6, 9.625, 11.5},
                        {1, 7, 12.5, 15},
                        {3, -1, 0, 0},
                        {3, 5, 0, 0}};
  ASSERT_EQ(25, context.m_terms.getSize());
  for (int i = 0; i < 25; ++i) {
    const CLingTerm* term = static_cast<const CLingTerm*>(context.m_terms.getAt(i));
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].term, term->m_term);
    EXPECT_EQ(rows[i].hedge, term->m_hedge);
    EXPECT_NEAR(rows[i].left, term->m_leftFactor, 1e-9);
    EXPECT_NEAR(rows[i].right, term->m_rightFactor, 1e-9);
    EXPECT_EQ(0, term->m_sign);
  }
}

// The narrowing factors are the exact numbers 0.2, 0.4 and 0.6: a factor one
// ulp off shifts every point of the very-sets and their representative values.
TEST(LinguisticSettings, NarrowingFactorsAreExact) {
  CLinguisticSettings context(0.0, 10.0);
  const double factors[3] = {0.2, 0.4, 0.6};
  for (int i = 0; i < 3; ++i) {
    const CLingTerm* small = static_cast<const CLingTerm*>(context.m_terms.getAt(1 + i));
    const CLingTerm* big = static_cast<const CLingTerm*>(context.m_terms.getAt(10 + i));
    SCOPED_TRACE(i);
    EXPECT_EQ(factors[i], small->m_leftFactor);
    EXPECT_EQ(factors[i], small->m_rightFactor);
    EXPECT_EQ(factors[i], big->m_leftFactor);
    EXPECT_EQ(factors[i], big->m_rightFactor);
  }
  // ve sm = small's right points times 0.6; ve bi = big's left points pulled
  // towards 1 by the same factor.
  const double verySmall[6] = {0, 0, 0, 0.05 * 0.6, 0.24 * 0.6, 0.36 * 0.6};
  const double veryBig[6] = {0.664, 0.76, 0.964, 1, 1, 1};
  expectQuadratic(termSet(context, 0, 2).get(), verySmall, 0.0, 1.0, 0.0);
  expectQuadratic(termSet(context, 2, 2).get(), veryBig, 0.0, 1.0, 0.0);
  EXPECT_EQ(0.07146995145628732, context.representativeValue(CLingTerm(0, 2, 0, 0)));
  EXPECT_EQ(0.926132299134473, context.representativeValue(CLingTerm(2, 2, 0, 0)));
}

TEST(LinguisticSettings, SetLingParamsRecomputesShapesButKeepsFactors) {
  CLinguisticSettings context(0.0, 1.0);
  context.setLingParams(0.1, 0.9, 0.3, 0.5);
  double smc2, bic1, mea1, cent;
  context.getLingParams(smc2, bic1, mea1, cent);
  EXPECT_EQ(0.1, smc2);
  EXPECT_EQ(0.9, bic1);
  EXPECT_EQ(0.3, mea1);
  EXPECT_EQ(0.5, cent);
  // Small: P5 = T - ((T - 0.36) / (T - 0.304)) (T - Me), P4 = P5 - (T - S) 0.12 / (T - 0.05).
  const double p5 = 0.5 - (0.14 / 0.196) * 0.2;
  EXPECT_NEAR(0.1, context.m_smallShape[3], kEps);
  EXPECT_NEAR(p5, context.m_smallShape[5], kEps);
  EXPECT_NEAR(p5 - 0.4 * (0.12 / 0.45), context.m_smallShape[4], kEps);
  EXPECT_NEAR(0.9, context.m_bigShape[2], kEps);
  // ve sm keeps the factor 0.6 of construction.
  EXPECT_NEAR(0.6, static_cast<CLingTerm*>(context.m_terms.getAt(3))->m_rightFactor, kEps);
}

TEST(LinguisticSettings, HedgeFactorsAssertTheOrderOfTheLingparams) {
  CLinguisticSettings context(0.0, 1.0);
  context.setLingParams(0.5, 0.94, 0.304, 0.4);  // not checked here
  EXPECT_KYN_ASSERT(context.computeHedgeFactors(),
                    "(m_smc2 < m_mea1) && (m_mea1 < m_centOfTerms) && (m_centOfTerms < m_bic1)");
}

// ---------------------------------------------------------------------------
// Sets of the standard expressions

TEST(LinguisticSettings, HedgedSetsOnTheDefaultScale) {
  CLinguisticSettings context(0.0, 1.0);
  struct Case {
    int index, hedge;
    double p[6];
  };
  const Case cases[] = {
      {0, -1, {0, 0, 0, 0.05, 0.24, 0.36}},
      {1, -1, {0.304, 0.348, 0.392, 0.408, 0.476, 0.544}},
      {2, -1, {0.44, 0.6, 0.94, 1, 1, 1}},
      {0, 0, {0, 0, 0, 0.01, 0.048, 0.072}},                            // ex sm
      {0, 2, {0, 0, 0, 0.03, 0.144, 0.216}},                            // ve sm
      {0, 7, {0, 0, 0, 0.326, 0.3713548387096774, 0.4}},                // vr sm
      {0, 3, {0, 0, 0, 0.125, 0.23225806451612901, 0.3}},               // ra sm
      {0, 5, {0, 0, 0, 0.188, 0.31793548387096776, 0.4}},               // ro sm
      {2, 0, {0.888, 0.92, 0.988, 1, 1, 1}},                            // ex bi
      {2, 7, {0.4, 0.4352, 0.51, 1, 1, 1}},                             // vr bi
      {2, 3, {0.5333333333333333, 0.6346666666666665, 0.85, 1, 1, 1}},  // ra bi
      {2, 5, {0.4, 0.504, 0.725, 1, 1, 1}},                             // ro bi
      {1, 4, {0.145, 0.257, 0.369, 0.436, 0.603, 0.77}},                // ml me
      {1, 5, {0.145, 0.2455, 0.346, 0.464, 0.617, 0.77}},               // ro me
      {1, 7, {0.145, 0.2225, 0.3, 0.52, 0.645, 0.77}},                  // vr me
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << " hedge " << c.hedge);
    expectQuadratic(termSet(context, c.index, c.hedge).get(), c.p, 0.0, 1.0);
  }
  // '+' keeps the shape; an interval that starts below 0 allows it.
  CLinguisticSettings shifted(-2.0, 5.0);
  expectQuadratic(termSet(shifted, 4, 2).get(), {0, 0, 0, 0.03, 0.144, 0.216}, 0.0, 1.0);
}

TEST(LinguisticSettings, ZeroAndSignedSets) {
  CLinguisticSettings unit(-1.0, 1.0);
  expectQuadratic(termSet(unit, 8, -1).get(), {-0.36, -0.24, -0.05, 0, 0, 0}, -1.0, 1.0);
  expectQuadratic(termSet(unit, 10, 2).get(), {-1, -1, -1, -0.964, -0.76, -0.664}, -1.0, 1.0);
  expectQuadratic(termSet(unit, 6, -1).get(), {0.44, 0.6, 0.94, 1, 1, 1}, -1.0, 1.0);
  // Zero: both halves unsigned, the right half with '+', the left with '-';
  // roughly doubles; never mirrored.
  expectQuadratic(termSet(unit, 3, -1).get(), {-0.05, -0.025, 0, 0, 0.025, 0.05}, -1.0, 1.0);
  expectQuadratic(termSet(unit, 3, 5).get(), {-0.1, -0.05, 0, 0, 0.05, 0.1}, -1.0, 1.0);
  expectQuadratic(termSet(unit, 7, -1).get(), {0, 0, 0, 0, 0.025, 0.05}, -1.0, 1.0);
  expectQuadratic(termSet(unit, 11, 5).get(), {-0.1, -0.05, 0, 0, 0, 0}, -1.0, 1.0);

  // Not symmetric, not starting at 0: zero is its right half whatever the sign.
  CLinguisticSettings shifted(-2.0, 5.0);
  expectQuadratic(termSet(shifted, 3, -1).get(), {0, 0, 0, 0, 0.025, 0.05}, 0.0, 1.0);
  expectQuadratic(termSet(shifted, 11, 5).get(), {0, 0, 0, 0, 0.05, 0.1}, 0.0, 1.0);
}

TEST(LinguisticSettings, EveryStandardExpressionBuilds) {
  const int hedgesOf[4][9] = {{-1, 0, 1, 2, 3, 4, 5, 6, 7},
                              {-1, 4, 5, 6, 7, -9, -9, -9, -9},
                              {-1, 0, 1, 2, 3, 4, 5, 6, 7},
                              {-1, 5, -9, -9, -9, -9, -9, -9, -9}};
  CLinguisticSettings symmetric(-3.0, 3.0);
  CLinguisticSettings positive(0.0, 3.0);
  for (int index = 0; index < 12; ++index) {
    for (int hedge : hedgesOf[index % 4]) {
      if (hedge == -9) continue;
      SCOPED_TRACE(testing::Message() << "index " << index << " hedge " << hedge);
      std::unique_ptr<CFuzzySet> set = termSet(symmetric, index, hedge);
      ASSERT_NE(nullptr, set);
      // Degrees stay in [0, 1] across the scale.
      for (double x = -1.0; x <= 1.0; x += 0.125) {
        const double degree = set->membership(&x);
        EXPECT_GE(degree, 0.0);
        EXPECT_LE(degree, 1.0);
      }
      if (index < 3) {
        EXPECT_NE(nullptr, termSet(positive, index, hedge));
      }
    }
  }
}

TEST(LinguisticSettings, CreateLingTermSetErrors) {
  CLinguisticSettings positive(0.0, 10.0);
  try {
    positive.createLingTermSet(3, -1);
    FAIL() << "expected std::runtime_error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ("Not satisfied condition: (m_mainUniv.m_bounds->low == 0) && (term > 2)",
                 error.what());
  }
  EXPECT_THROW(positive.createLingTermSet(4, -1), std::runtime_error);

  // Pairs that are no standard expression break the invariant.
  CLinguisticSettings unit(-1.0, 1.0);
  EXPECT_KYN_ASSERT(unit.createLingTermSet(1, 0), "i < j");  // ex me
  EXPECT_KYN_ASSERT(unit.createLingTermSet(3, 2), "i < j");  // ve ze
  EXPECT_KYN_ASSERT(unit.createLingTermSet(0, 8), "i < j");  // no sm
  EXPECT_KYN_ASSERT(unit.createLingTermSet(12, -1), "i < j");
  EXPECT_KYN_ASSERT(unit.createLingTermSet(-1, -1), "i < j");
}

TEST(LinguisticSettings, UnusableShapesThrowInsteadOfAsserting) {
  // A mirrored expression has no room on the [0, 1] scale of an interval
  // that is not symmetric.
  CLinguisticSettings shifted(-2.0, 5.0);
  EXPECT_THROW(shifted.createLingTermSet(8, -1), std::runtime_error);
  EXPECT_THROW(shifted.createLingTermSet(10, 2), std::runtime_error);
  EXPECT_NE(nullptr, termSet(shifted, 4, -1));

  // Lingparams out of order give shapes out of order.
  CLinguisticSettings context(0.0, 1.0);
  context.setLingParams(0.5, 0.94, 0.304, 0.4);
  EXPECT_THROW(context.createLingTermSet(0, -1), std::runtime_error);
  context.setLingParams(0.05, 0.94, std::nan(""), 0.4);
  EXPECT_THROW(context.createLingTermSet(1, -1), std::runtime_error);
}

// ---------------------------------------------------------------------------
// Representative values

TEST(LinguisticSettings, RepresentativeValue) {
  CLinguisticSettings context(0.0, 10.0);
  // Small without hedge: 0.7 of the way along its 0.8-cut [0, 0.05 + 0.19 sqrt(0.4)].
  const double smallCutHigh = 0.05 + 0.19 * std::sqrt(0.4);
  EXPECT_NEAR(0.7 * smallCutHigh, context.representativeValue(CLingTerm(0, -1, 0, 0)), kEps);
  struct Case {
    int term, hedge;
    double value;
  };
  const Case cases[] = {
      {0, 0, 0.015411658576047893}, {0, 2, 0.07146995145628733},  {0, 4, 0.2019244288278782},
      {0, 7, 0.31921642678178747},  {1, -1, 0.40758946638440413}, {1, 4, 0.4238014084041409},
      {1, 6, 0.4233113883008418},   {2, -1, 0.8624825595542751},  {2, 2, 0.926132299134473},
      {2, 3, 0.8569056210510408},   {2, 5, 0.7926136637102787}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "term " << c.term << " hedge " << c.hedge);
    CLingTerm term(c.term, c.hedge, 0, 0);
    EXPECT_NEAR(c.value, context.representativeValue(term), 1e-9);
    term.m_sign = -1;  // the sign is not used
    EXPECT_NEAR(c.value, context.representativeValue(term), 1e-9);
  }

  CLinguisticSettings symmetric(-1.0, 1.0);
  EXPECT_NEAR(0.0, symmetric.representativeValue(CLingTerm(3, -1, 0, 0)), kEps);
  // Zero on an interval from 0 has no set.
  EXPECT_THROW(context.representativeValue(CLingTerm(3, -1, 0, 0)), std::runtime_error);
  // Texts such as "ex me" parse, but name no standard expression.
  EXPECT_THROW(context.representativeValue(CLingTerm(1, 0, 0, 0)), std::runtime_error);
  CLingTerm userTerm;
  userTerm.m_term = CLingTerm::TERM_USER;
  EXPECT_THROW(context.representativeValue(userTerm), std::runtime_error);
}

// ---------------------------------------------------------------------------
// Approximation

struct ApproxCase {
  double low, high, x;
  int mode;
  int term, hedge, sign;
};

void expectApproximation(CLinguisticSettings& context, const ApproxCase& c, bool withUserTerms) {
  SCOPED_TRACE(testing::Message() << "[" << c.low << ", " << c.high << "] x " << c.x << " mode "
                                  << c.mode);
  CLingTerm term;
  const int result = withUserTerms ? context.approximateWithUserTerms(c.x, &term, c.mode)
                                   : context.approximate(c.x, &term, c.mode);
  EXPECT_EQ(0, result);
  EXPECT_EQ(c.term, term.m_term);
  EXPECT_EQ(c.hedge, term.m_hedge);
  EXPECT_EQ(c.sign, term.m_sign);
}

TEST(LinguisticSettings, Approximate) {
  const ApproxCase cases[] = {
      {0, 10, 0, 2, 3, -1, 0},   // zero without search
      {0, 10, -1, 2, 3, -1, 0},  // below the interval: zero
      {0, 10, 10, 2, 2, 0, 0},   // every big candidate is capped: lowest priority
      {0, 10, 10, 1, 2, 2, 0},
      {0, 10, 10, 0, 2, -1, 0},
      {0, 10, 10, 3, 2, 0, 0},
      {0, 10, 12, 2, 2, 0, 0},  // clamped to the high end
      {0, 10, 12, 1, 2, 2, 0},
      {0, 10, 12, 0, 2, -1, 0},
      {0, 10, 0.5, 1, 0, 2, 0},  // ve sm
      {0, 10, 0.5, 2, 0, 1, 0},  // si sm
      {0, 10, 1.5, 0, 0, -1, 0},
      {0, 10, 1.5, 1, 0, 4, 0},  // ml sm
      {0, 10, 1.5, 2, 0, 3, 0},  // ra sm
      {0, 10, 1.5, 3, 0, 4, 0},  // mode 3 leaves out ra
      {0, 10, 2.5, 1, 0, 4, 0},
      {0, 10, 2.5, 2, 0, 6, 0},   // qr sm
      {0, 10, 3.5, 0, 1, -1, 0},  // medium from the second pass
      {0, 10, 3.5, 2, 1, 4, 0},
      {0, 10, 4, 2, 1, -1, 0},
      {0, 10, 5, 1, 1, 4, 0},
      {0, 10, 5, 2, 2, 7, 0},  // vr bi
      {0, 10, 6, 1, 2, 4, 0},
      {0, 10, 6, 2, 2, 6, 0},
      {0, 10, 7, 2, 2, 5, 0},
      {0, 10, 9.5, 1, 2, 2, 0},
      {0, 10, 9.5, 2, 2, 1, 0},
      {-10, 10, -10, 2, 2, 0, -1},  // big mirrored
      {-10, 10, -10, 0, 2, -1, -1},
      {-10, 10, 0, 2, 3, -1, 1},  // zero, sign of the non-negative side
      {-10, 10, -3, 0, 0, -1, -1},
      {-10, 10, -3, 1, 1, 4, -1},
      {-10, 10, -3, 2, 0, 7, -1},
      {-10, 10, 3, 2, 0, 7, 1},
  };
  for (const ApproxCase& c : cases) {
    CLinguisticSettings context(c.low, c.high);
    expectApproximation(context, c, false);
  }
}

TEST(LinguisticSettings, FindBestExpressionKeepsTheTermWithoutCandidates) {
  CLinguisticSettings context(0.0, 10.0);
  CLingTerm term(1, 7, 0, 0);
  // Medium "none" is 0 at 0.95 in mode 0, and small none too.
  EXPECT_EQ(0.0, context.findBestExpression(&term, 0.95, CLingTerm::TERM_SMALL, 0));
  EXPECT_EQ(1, term.m_term);
  EXPECT_EQ(7, term.m_hedge);
  // Degrees are capped at 0.9.
  EXPECT_EQ(0.9, context.findBestExpression(&term, 0.95, CLingTerm::TERM_BIG, 2));
}

TEST(LinguisticSettings, ApproximateRejectsUnusableInput) {
  CLinguisticSettings context(0.0, 10.0);
  CLingTerm term;
  EXPECT_THROW(context.approximate(std::nan(""), &term, 2), std::runtime_error);
  EXPECT_THROW(context.approximateWithUserTerms(std::nan(""), &term, 2), std::runtime_error);
  CLinguisticSettings empty(5.0, 5.0);
  EXPECT_THROW(empty.approximate(5.0, &term, 2), std::runtime_error);
  CLinguisticSettings inverted(10.0, 0.0);
  EXPECT_THROW(inverted.approximate(5.0, &term, 2), std::runtime_error);
  // Infinite values clamp like any value beyond the interval.
  context.approximate(std::numeric_limits<double>::infinity(), &term, 0);
  EXPECT_EQ(2, term.m_term);
}

TEST(LinguisticSettings, ApproximateWithUserTerms) {
  {
    CLinguisticSettings context(0.0, 10.0);
    context.addUserTerm(kyn::makeNameList("mid"), new CFuzzyTriangSet(3, 5, 7, 0, 10));
    const ApproxCase cases[] = {
        {0, 10, 5, 2, CLingTerm::TERM_USER, -1, 0},  // capped tie: priority 10 beats ml me
        {0, 10, 9.5, 2, 2, 1, 0},                    // outside the user term
        {0, 10, 12, 2, 2, 0, 0},                     // taken as 10, where mid is 0
        {0, 10, 0, 2, 3, -1, 0},
        {0, 10, 4.2, 0, 1, -1, 0},  // medium's degree is higher
        {0, 10, 4.2, 2, 1, -1, 0},
    };
    for (const ApproxCase& c : cases) expectApproximation(context, c, true);
    CLingTerm term;
    context.approximateWithUserTerms(5.0, &term, 2);
    EXPECT_EQ(0, term.m_userTerm);
  }
  {
    // The search with user terms keeps "rather" in mode 3.
    CLinguisticSettings context(0.0, 10.0);
    context.addUserTerm(kyn::makeNameList("high"), new CFuzzyTriangSet(6, 8, 10, 0, 10));
    expectApproximation(context, {0, 10, 1.5, 3, 0, 3, 0}, true);
    expectApproximation(context, {0, 10, 1.5, 3, 0, 4, 0}, false);
    expectApproximation(context, {0, 10, 1.5, 2, 0, 3, 0}, true);
    // First pass stops at roughly: qr sm (the answer without user terms) is
    // not tried, so the widest small candidate left wins at 2.5.
    expectApproximation(context, {0, 10, 2.5, 2, 0, 5, 0}, true);
  }
  {
    // A value beyond the interval is described as the bound it passed, user
    // terms included: where a user term covers the bound it wins the capped
    // tie against ex bi (priority 12) beyond the bound as at it.
    CLinguisticSettings context(0.0, 10.0);
    context.addUserTerm(kyn::makeNameList("top"), new CFuzzyTriangSet(8, 10, 10, 0, 10));
    for (double x : {10.0, 12.0, 1e300, std::numeric_limits<double>::infinity()}) {
      expectApproximation(context, {0, 10, x, 2, CLingTerm::TERM_USER, -1, 0}, true);
      expectApproximation(context, {0, 10, x, 2, 2, 0, 0}, false);
    }
    CLinguisticSettings symmetric(-10.0, 10.0);
    symmetric.addUserTerm(kyn::makeNameList("bottom"), new CFuzzyTriangSet(-10, -10, -8, -10, 10));
    for (double x : {-10.0, -12.0})
      expectApproximation(symmetric, {-10, 10, x, 2, CLingTerm::TERM_USER, -1, -1}, true);
  }
}

// ---------------------------------------------------------------------------
// Texts: name matching, parsing, order

TEST(LinguisticSettings, NameMatching) {
  CLinguisticSettings context(0.0, 1.0);
  context.addUserTerm(kyn::makeNameList("warm"), new CFuzzyTriangSet(0, 0.5, 1, 0, 1));
  struct Case {
    int which;  // 0 term, 1 hedge, 2 connective
    const char* text;
    int number;
    const char* rest;
  };
  const Case cases[] = {
      {1, "very roughly sm", 102, "roughly sm"},  // "very" is read before "very roughly"
      {1, "vr sm", 107, "sm"},
      {1, "more or less big", 104, "big"},
      {1, "quite roughly", 106, ""},
      {1, "not sm", 0, "sm"},  // basic operator
      {1, "verysm", -1, "verysm"},
      {0, "small", 100, ""},
      {0, "-big x", 110, "x"},
      {0, "+ze", 107, ""},
      {0, "medium big", 101, "big"},
      {0, "warm", 0, ""},  // user term after the tables
      {0, "smaller", -1, "smaller"},
      {0, "Small", -1, "Small"},  // case matters
      {2, "and x", 100, "x"},
      {2, "lor", 101, ""},
      {2, "or", 101, ""},
      {2, "xor", -1, "xor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    char* cursor = &text[0];
    int number = c.which == 0   ? context.matchTermName(&cursor)
                 : c.which == 1 ? context.matchHedgeName(&cursor)
                                : context.matchConnectiveName(&cursor);
    EXPECT_EQ(c.number, number);
    EXPECT_STREQ(c.rest, cursor);
  }
}

TEST(LinguisticSettings, ParseTerm) {
  CLinguisticSettings context(-1.0, 1.0);
  struct Case {
    const char* text;
    int result, term, hedge, sign;
  };
  const Case cases[] = {
      {"ve sm", 0, 0, 2, 0},           {"-ve sm", 0, 0, 2, -1},  {"+bi", 0, 2, -1, 0},
      {"-ze", 0, 3, -1, -1},           {"very big", 0, 2, 2, 0}, {"ro -medium", 0, 1, 5, -1},
      {"extremely small", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CLingTerm term;
    EXPECT_EQ(c.result, context.parseTerm(c.text, &term));
    EXPECT_EQ(c.term, term.m_term);
    EXPECT_EQ(c.hedge, term.m_hedge);
    EXPECT_EQ(c.sign, term.m_sign);
  }
  for (const char* text : {"+ve -sm", "-ve +sm"}) {
    SCOPED_TRACE(text);
    CLingTerm term;
    try {
      context.parseTerm(text, &term);
      FAIL() << "expected ESyntax*";
    } catch (ESyntax* error) {
      EXPECT_STREQ("bad sign", error->m_message);
      delete error;
    }
  }
}

TEST(LinguisticSettings, LessThan) {
  CLinguisticSettings context(0.0, 1.0);
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  const Case cases[] = {
      {"sm", "bi", true},        {"bi", "sm", false},  // standard terms
      {"ex sm", "sm", true},     {"bi", "ex bi", true},
      {"-bi", "sm", true},       {"sm", "sm", false},
      {"apple", "Banana", true}, {"Banana", "apple", false},  // folded text order
      {"sm", "apple", false},                                 // only one is standard
      {"ABC", "abc", false},     {"abc", "ABC", false},       // equal after folding
      {"ab", "abc", true},       {"abc", "ab", false},        // a prefix comes first
      {"", "x", true},           {"x", "", false},
      {"a{", "a|", true},        {"x\xe9", "x!", true},  // folding stops at 127
      {"+ve -sm", "bi", true},                           // bad sign: text order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " < " << c.b);
    EXPECT_EQ(c.less, context.lessThan(c.a, c.b));
  }
}

TEST(LinguisticSettings, FuzzyNumberOnTheNormalisedScale) {
  CLinguisticSettings context(0.0, 1.0);
  std::unique_ptr<CFuzzySet> number(context.createFuzzyNumber(0.5));
  expectQuadratic(number.get(), {0.3, 0.38, 0.46, 0.54, 0.62, 0.7}, 0.0, 1.0);
  CLinguisticSettings symmetric(-10.0, 10.0);
  std::unique_ptr<CFuzzySet> negative(symmetric.createFuzzyNumber(-10.0));
  expectQuadratic(negative.get(), {-1, -1, -1, -0.96, -0.88, -0.8}, -1.0, 1.0);
}

TEST(LinguisticSettings, CopyUserTermsKeepsTheStandardTerms) {
  CLinguisticSettings source(0.0, 10.0);
  source.addUserTerm(kyn::makeNameList("low"), new CFuzzyTriangSet(1, 2, 3, 0, 10));
  CLinguisticSettings copy(0.0, 5.0);
  EXPECT_EQ(0, copy.copyUserTerms(&source));
  ASSERT_EQ(1, copy.getUserTermCount());
  EXPECT_EQ(25, copy.m_terms.getSize());
  std::string text = "low";
  char* cursor = &text[0];
  EXPECT_EQ(0, copy.matchTermName(&cursor));
}

// ---------------------------------------------------------------------------
// CTriangSettings

void expectTriangHedges(const CTriangSettings& context) {
  ASSERT_EQ(3, context.m_unaryOps.getSize());
  const char* const names[3][2] = {{"not", "no"}, {"ve", "very"}, {"ro", "roughly"}};
  for (int i = 0; i < 3; ++i) {
    const CNamedUnaryOper* op = static_cast<const CNamedUnaryOper*>(context.m_unaryOps.getAt(i));
    EXPECT_STREQ(names[i][0], op->m_names[0]);
    EXPECT_STREQ(names[i][1], op->m_names[1]);
    EXPECT_EQ(nullptr, op->m_names[2]);
  }
  const C1ArgOper& very = *static_cast<const CNamedUnaryOper*>(context.m_unaryOps.getAt(1))->m_oper;
  const C1ArgOper& roughly =
      *static_cast<const CNamedUnaryOper*>(context.m_unaryOps.getAt(2))->m_oper;
  EXPECT_NEAR(0.5, very(0.25), kEps);     // exponent 0.5
  EXPECT_NEAR(0.25, roughly(0.5), kEps);  // exponent 2
  EXPECT_EQ(2, context.m_binaryOps.getSize());
}

TEST(TriangSettings, FromZero) {
  CTriangSettings context(0.0, 10.0);
  EXPECT_STREQ("triang", context.getTypeName());
  EXPECT_EQ(2, context.getKind());
  expectTriangHedges(context);
  ASSERT_EQ(3, context.getUserTermCount());
  expectTriangle(context, 0, "sm", "small", 0, 0, 5);
  expectTriangle(context, 1, "me", "medium", 2.5, 5, 7.5);
  expectTriangle(context, 2, "bi", "big", 5, 10, 10);
  // The user terms answer to their names.
  std::string text = "medium";
  char* cursor = &text[0];
  EXPECT_EQ(1, context.matchTermName(&cursor));
  text = "very x";
  cursor = &text[0];
  EXPECT_EQ(1, context.matchHedgeName(&cursor));
}

TEST(TriangSettings, AroundZero) {
  CTriangSettings context(-6.0, 9.0);
  expectTriangHedges(context);
  ASSERT_EQ(7, context.getUserTermCount());
  expectTriangle(context, 0, "-bi", "-big", -6, -6, -4);
  expectTriangle(context, 1, "-me", "-medium", -6, -4, -2);
  expectTriangle(context, 2, "-sm", "-small", -4, -2, 0);
  expectTriangle(context, 3, "ze", "zero", -2, 0, 3);
  expectTriangle(context, 4, "+sm", "+small", 0, 3, 6);
  expectTriangle(context, 5, "+me", "+medium", 3, 6, 9);
  expectTriangle(context, 6, "+bi", "+big", 6, 9, 9);
  // Degrees of the triangles at a crisp value.
  const double x = 1.5;
  EXPECT_NEAR(0.5, context.getUserTerm(3)->m_set->membership(&x), kEps);
  EXPECT_NEAR(0.5, context.getUserTerm(4)->m_set->membership(&x), kEps);
}

TEST(TriangSettings, OtherIntervals) {
  CTriangSettings shifted(2.0, 8.0);
  EXPECT_EQ(0, shifted.getUserTermCount());
  expectTriangHedges(shifted);
  CTriangSettings negative(-8.0, -2.0);
  EXPECT_EQ(0, negative.getUserTermCount());
  CTriangSettings point(0.0, 0.0);  // degenerate but ordered triangles
  EXPECT_EQ(3, point.getUserTermCount());
  // An interval from 0 downwards has no ordered triangles.
  EXPECT_THROW(CTriangSettings(0.0, -5.0), std::runtime_error);
  EXPECT_THROW(CTriangSettings(0.0, std::nan("")), std::runtime_error);
}

// A context laid over a symmetric interval reads values on the signed scale
// [-1, 1] like one made over it: a negative value gets a negative
// expression, and back on [0, 10] the unsigned scale again.
TEST(LinguisticFit, TheScaleFollowsTheIntervalsSymmetry) {
  CLinguisticSettings context(0.0, 10.0);
  context.fitInterval(-5.0, 5.0);
  EXPECT_EQ(1, context.m_symmetric);
  CLingTerm term;
  context.approximate(-4.0, &term, 2);
  EXPECT_EQ(-1, term.m_sign);
  context.fitInterval(0.0, 10.0);
  EXPECT_EQ(0, context.m_symmetric);
  context.approximate(4.0, &term, 2);
  EXPECT_EQ(0, term.m_sign);
}

}  // namespace
