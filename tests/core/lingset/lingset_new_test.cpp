/*
 * Tests the one-sided CNewLSettings context, which is built over an interval [low, high] with a
 * typical value and a CExprModel of atomic terms and hedges. The free functions hedgeFunction,
 * horizon and gridPoint are checked first. Then come the sets the context samples onto evenly
 * spaced grids: expressions, support, constant, fuzzy numbers and user terms. Later tests show
 * that unusable geometry throws, and that fitInterval keeps the typical value at its relative
 * place, computed from the given geometry rather than from earlier fits. Defuzzification,
 * approximation by expressions, comparison and rewriting of expression texts close the file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assert_throw.h"
#include "comma_locale.h"
#include "fuzzyset/fuzzyset_param.h"
#include "lingset/lingset_new.h"
#include "lingset/lingset_new_fixture.h"
#include "parser_expression/expression_base.h"
#include "parser_expression/expression_factory.h"
#include "parser_expression/hedge_model.h"
#include "support/syntax_error.h"

// Expected degrees below were worked out from the hedge function, the
// horizons and the built-in hedge parameters with a short script.

namespace {

using namespace lingset_new_test;

class NewContext : public ::testing::Test {
 protected:
  // The model is declared before ctx, so it is constructed before ctx's constructor receives its
  // address.
  NewContext() : ctx(&model, 0.0, 10.0, 5.0) {}
  CExprModel model;
  CNewLSettings ctx;
};

// Saturates at 0 up to a and at 1 from c on. Both pieces meet at b with (0.79 - 0.66) / (0.915 -
// 0.66) ≈ 0.5098; nextafter checks the value just below b.
TEST(HedgeFunction, PiecesMeetAndSaturate) {
  const double a = 0.66, b = 0.79, c = 0.915;  // very
  EXPECT_EQ(0.0, hedgeFunction(a, a, b, c));
  EXPECT_EQ(0.0, hedgeFunction(0.1, a, b, c));
  EXPECT_NEAR((b - a) / (c - a), hedgeFunction(b, a, b, c), 1e-15);
  EXPECT_NEAR((b - a) / (c - a), hedgeFunction(std::nextafter(b, 0.0), a, b, c), 1e-12);
  EXPECT_NEAR(0.048265460030165734, hedgeFunction(0.7, a, b, c), 1e-15);
  EXPECT_EQ(1.0, hedgeFunction(c, a, b, c));
  EXPECT_EQ(1.0, hedgeFunction(2.0, a, b, c));
}

TEST(Horizon, EachKindOverItsRange) {
  // medium: 0 at low, 1 at typical, 0 at high
  EXPECT_EQ(0.0, horizon(0, 0, 4, 10, 1));
  EXPECT_EQ(1.0, horizon(4, 0, 4, 10, 1));
  EXPECT_EQ(0.0, horizon(10, 0, 4, 10, 1));
  // Medium falls linearly from typical to high: (10 - 7) / (10 - 4) = 0.5. Small at 1 is 1 - 1 / 4
  // = 0.75.
  EXPECT_DOUBLE_EQ(0.5, horizon(7, 0, 4, 10, 1));
  // small: 1 at low, 0 from typical on
  EXPECT_EQ(1.0, horizon(0, 0, 4, 10, 0));
  EXPECT_DOUBLE_EQ(0.75, horizon(1, 0, 4, 10, 0));
  EXPECT_EQ(0.0, horizon(4, 0, 4, 10, 0));
  // big: 0 up to typical, 1 at high
  EXPECT_EQ(0.0, horizon(4, 0, 4, 10, 2));
  EXPECT_DOUBLE_EQ(0.5, horizon(7, 0, 4, 10, 2));
  EXPECT_EQ(1.0, horizon(10, 0, 4, 10, 2));
  // zero: small squeezed to low + (typical - low) / 25 = 0.2
  EXPECT_EQ(1.0, horizon(0, 0, 5, 10, 3));
  EXPECT_DOUBLE_EQ(0.5, horizon(0.1, 0, 5, 10, 3));
  EXPECT_EQ(0.0, horizon(0.2, 0, 5, 10, 3));
  EXPECT_EQ(0.0, horizon(3, 0, 5, 10, 4));
  // Five points over [0, 10] are 2.5 apart, so point 1 lies at 2.5.
  EXPECT_DOUBLE_EQ(2.5, gridPoint(1, 0, 10, 5));
}

// The builder factory points back at this context and shares its one-sided expression context.
TEST_F(NewContext, KindNameAndFactoryLink) {
  EXPECT_STREQ("new", ctx.getTypeName());
  EXPECT_EQ(0, ctx.getKind());
  ASSERT_NE(nullptr, ctx.m_exprContext);
  EXPECT_FALSE(ctx.m_exprContext->m_bothsided);
  EXPECT_EQ(&model, ctx.m_exprContext->m_model);
  EXPECT_EQ(&ctx, ctx.m_builderFactory->m_settings);
  EXPECT_EQ(ctx.m_exprContext, ctx.m_builderFactory->m_context);
}

// Eleven points over [0, 10] lie 1 apart. The arguments are atomic, hedge, sign, point count and
// nLeft.
TEST_F(NewContext, ExpressionSetsSampleHedgeOfHorizon) {
  SetPtr small(ctx.createExprSet(kSmall, kDefault, 0, 11, -1));
  expectDegrees({1.0, 0.9620685129282058, 0.24395532906863263, 0, 0, 0, 0, 0, 0, 0, 0}, *small);
  EXPECT_FALSE(small->isTemp());
  EXPECT_EQ(0.0, small->getUnivLow());
  EXPECT_EQ(10.0, small->getUnivHigh());

  CNewLSettings ctx4(&model, 0.0, 10.0, 4.0);
  // ctx4 has the typical value 4, and its six points lie at 0, 2, …, 10.
  SetPtr veryBig(ctx4.createExprSet(kBig, kVery, 0, 6, -1));
  expectDegrees({0, 0, 0, 0, 0.001340707223060137, 1.0}, *veryBig);
  SetPtr roughlyMedium(ctx4.createExprSet(kMedium, kRoughly, 1, 6, 7));  // sign, nLeft ignored
  expectDegrees({0, 0.3805175038051749, 1.0, 1.0, 0, 0}, *roughlyMedium);
  // With typical 5, zero's horizon ends at 5 / 25 = 0.2, so only the point at 0 is nonzero.
  SetPtr zero(ctx.createExprSet(kZero, kDefault, 0, 6, -1));
  expectDegrees({1.0, 0, 0, 0, 0, 0}, *zero);
}

// With two points the grid is exactly low and high, where big is 0 and 1.
TEST_F(NewContext, TwoPointsSampleExactlyLowAndHigh) {
  SetPtr big(ctx.createExprSet(kBig, kDefault, 0, 2, -1));
  expectDegrees({0.0, 1.0}, *big);
}

// Negative indexes, atomic 4 and hedge 11 give null rather than throwing.
TEST_F(NewContext, IndexesOutsideTheModelGiveNull) {
  EXPECT_EQ(nullptr, ctx.createExprSet(-1, kDefault, 0, 11, -1));
  EXPECT_EQ(nullptr, ctx.createExprSet(kSmall, -1, 0, 11, -1));
  EXPECT_EQ(nullptr, ctx.createExprSet(4, kDefault, 0, 11, -1));
  EXPECT_EQ(nullptr, ctx.createExprSet(kSmall, 11, 0, 11, -1));
}

// Full names and prefixes find the same terms. An empty hedge name means the default hedge, and an
// unknown name gives null.
TEST_F(NewContext, ByNameAcceptsNamesAndAbbreviations) {
  SetPtr byIndex(ctx.createExprSet(kSmall, kVery, 0, 21, -1));
  SetPtr byName(ctx.createExprSetByName("small", "very", 0, 21, -1));
  SetPtr byAbbrev(ctx.createExprSetByName("sm", "ve", 0, 21, -1));
  ASSERT_TRUE(byName && byAbbrev);
  EXPECT_EQ(0, byIndex->compare(*byName));
  EXPECT_EQ(0, byIndex->compare(*byAbbrev));
  SetPtr plain(ctx.createExprSetByName("small", "", 0, 21, -1));  // the default hedge
  SetPtr plainByIndex(ctx.createExprSet(kSmall, kDefault, 0, 21, -1));
  EXPECT_EQ(0, plain->compare(*plainByIndex));
  EXPECT_EQ(nullptr, ctx.createExprSetByName("huge", "very", 0, 21, -1));
  EXPECT_EQ(nullptr, ctx.createExprSetByName("small", "hugely", 0, 21, -1));
}

// A null model entry surfaces as a thrown NullPointerException pointer. kept holds the term alive
// and puts it back for the rest of the fixture.
TEST_F(NewContext, NullModelEntryThrowsNullPointer) {
  refc::CountedPtr<CAtomicTerm> kept = model.m_atomics[kSmall];
  model.m_atomics[kSmall] = refc::CountedPtr<CAtomicTerm>();
  try {
    delete ctx.createExprSet(kSmall, kDefault, 0, 11, -1);
    ADD_FAILURE() << "no exception";
  } catch (refc::NullPointerException* e) {
    delete e;
  }
  model.m_atomics[kSmall] = kept;
}

// The support set is all ones whatever the sign and is marked temporary; a constant set is not.
TEST_F(NewContext, SupportAndConstantSets) {
  for (int sign = -1; sign <= 1; ++sign) {
    SetPtr support(ctx.createSupportSet(sign, 5, -1));
    expectDegrees({1, 1, 1, 1, 1}, *support);
    EXPECT_TRUE(support->isTemp());
  }
  SetPtr constant(ctx.createConstantSet(4, 0.25, -1));
  expectDegrees({0.25, 0.25, 0.25, 0.25}, *constant);
  EXPECT_FALSE(constant->isTemp());
}

// Single-point grids, empty grids, reversed bounds, and a typical value at low or NaN all throw
// std::runtime_error at creation, not at construction.
TEST_F(NewContext, UnusableGeometryIsARuntimeError) {
  EXPECT_THROW(ctx.createExprSet(kSmall, kDefault, 0, 1, -1), std::runtime_error);
  EXPECT_THROW(ctx.createConstantSet(1, 1.0, -1), std::runtime_error);
  EXPECT_THROW(ctx.createSupportSet(0, 0, -1), std::runtime_error);

  CNewLSettings reversed(&model, 10.0, 0.0, 5.0);  // accepted when made
  EXPECT_THROW(reversed.createConstantSet(11, 1.0, -1), std::runtime_error);
  EXPECT_THROW(reversed.createExprSet(kSmall, kDefault, 0, 11, -1), std::runtime_error);

  CNewLSettings typicalAtLow(&model, 0.0, 10.0, 0.0);
  EXPECT_THROW(typicalAtLow.createExprSet(kMedium, kDefault, 0, 11, -1), std::runtime_error);
  CNewLSettings typicalNaN(&model, 0.0, 10.0, std::nan(""));
  EXPECT_THROW(typicalNaN.createExprSet(kBig, kDefault, 0, 11, -1), std::runtime_error);
  // a constant set needs no typical value
  SetPtr ok(typicalAtLow.createConstantSet(3, 1.0, -1));
  EXPECT_EQ(3, ok->m_totalMembNum);
}

// A context laid over another interval keeps the typical value at its
// relative place: its sets are those of a context made over the new interval
// with that typical value.
TEST_F(NewContext, FitIntervalMovesTheTypicalValueWithTheBounds) {
  const struct {
    double low, high, typical;
  } cases[] = {{0, 1, 0.5}, {2, 4, 3}, {-10, 30, 10}, {20, 21, 20.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.low << ", " << c.high << "]");
    // The typical value 5 sits at place 0.5, so [2, 4] gives 2 + 0.5·2 = 3 and [-10, 30] gives -10
    // + 0.5·40 = 10.
    CNewLSettings fitted(&model, 0.0, 10.0, 5.0);
    fitted.fitInterval(c.low, c.high);
    EXPECT_EQ(c.low, fitted.getUnivLow());
    EXPECT_EQ(c.high, fitted.getUnivHigh());
    EXPECT_DOUBLE_EQ(c.typical, fitted.m_typical);
    CNewLSettings made(&model, c.low, c.high, c.typical);
    for (int atomic : {kSmall, kMedium, kBig}) {
      SetPtr expected(made.createExprSet(atomic, kRoughly, 0, 11, -1));
      SetPtr actual(fitted.createExprSet(atomic, kRoughly, 0, 11, -1));
      // The expected degrees are copied into a vector so expectDegrees compares them within 1e-12.
      expectDegrees(std::vector<double>(expected->m_values, expected->m_values + 11), *actual);
    }
  }
  // The file's <0,10> has the typical value 4, which [0, 1] makes 0.4.
  CNewLSettings file(&model, 0.0, 10.0, 4.0);
  file.fitInterval(0.0, 1.0);
  EXPECT_DOUBLE_EQ(0.4, file.m_typical);
}

// Bounds that do not change move nothing, not even by rounding.
TEST_F(NewContext, FitIntervalToTheSameBoundsKeepsTheTypicalValueExactly) {
  // 0.1 + 0.2 + 4.0 carries rounding, so recomputing it through place and bounds would likely
  // change its last bits.
  ctx.m_typical = 0.1 + 0.2 + 4.0;
  const double typical = ctx.m_typical;
  ctx.fitInterval(0.0, 10.0);
  EXPECT_EQ(typical, ctx.m_typical);
}

// Every fit is made from the geometry the context was given, so the file's
// interval gives the file's typical value and sets bit for bit whatever fits
// came before: [0, 3] and back to [0, 10] used to leave 4.0000000000000009.
TEST(NewContextFits, TheGivenIntervalGivesTheGivenValuesBitForBit) {
  CExprModel model;
  const struct {
    const char* what;
    std::vector<std::pair<double, double>> fits;
  } histories[] = {
      {"[0, 3]", {{0, 3}}},
      {"[0.3, 1.1]", {{0.3, 1.1}}},
      {"[2, 4]", {{2, 4}}},
      {"alternating", {{0, 3}, {0, 10}, {0, 3}, {0, 10}, {0.3, 1.1}, {0, 10}, {0.3, 1.1}}},
      {"many intervals", {{0, 3}, {2, 4}, {-7, 0.1}, {1e-3, 1e5}, {0.3, 1.1}, {-1, 1}}},
  };
  for (const auto& h : histories) {
    SCOPED_TRACE(h.what);
    // Each history starts from the file's geometry and ends on [0, 10]. The values must then match
    // a freshly made context exactly, via EXPECT_EQ and bitwise degree comparison on 301 points.
    CNewLSettings file(&model, 0.0, 10.0, 4.0);
    for (const auto& fit : h.fits) file.fitInterval(fit.first, fit.second);
    file.fitInterval(0.0, 10.0);
    EXPECT_EQ(0.0, file.getUnivLow());
    EXPECT_EQ(10.0, file.getUnivHigh());
    EXPECT_EQ(4.0, file.m_typical);
    CNewLSettings made(&model, 0.0, 10.0, 4.0);
    for (int atomic : {kZero, kSmall, kMedium, kBig}) {
      SetPtr expected(made.createExprSet(atomic, kVery, 0, 301, -1));
      SetPtr actual(file.createExprSet(atomic, kVery, 0, 301, -1));
      expectSameDegrees(*expected, *actual);
    }
  }
}

// Any other interval gives the same typical value whatever came before: the
// relative place 0.4 of the file's <0,10>.
TEST(NewContextFits, AFitDoesNotDependOnTheFitsBefore) {
  CExprModel model;
  const struct {
    double low, high, typical;
  } targets[] = {{0, 3, 1.2}, {0.3, 1.1, 0.62}, {2, 4, 2.8}, {-7, 0.1, -4.16}};
  for (const auto& t : targets) {
    SCOPED_TRACE(testing::Message() << "[" << t.low << ", " << t.high << "]");
    CNewLSettings direct(&model, 0.0, 10.0, 4.0);
    direct.fitInterval(t.low, t.high);
    EXPECT_DOUBLE_EQ(t.typical, direct.m_typical);
    CNewLSettings travelled(&model, 0.0, 10.0, 4.0);
    // The detour visits every target and [0, 1] first, yet must land on the direct result bit for
    // bit.
    for (const auto& other : targets) travelled.fitInterval(other.low, other.high);
    travelled.fitInterval(0.0, 1.0);
    travelled.fitInterval(t.low, t.high);
    EXPECT_EQ(direct.m_typical, travelled.m_typical);
  }
}

// A geometry set by other means than fitting (the setters, the typical value
// written directly) is carried along by the next fits as a file's would be.
TEST(NewContextFits, AGeometrySetByOtherMeansBecomesTheGivenOne) {
  CExprModel model;
  CNewLSettings ctx(&model, 0.0, 10.0, 4.0);
  ctx.fitInterval(0.0, 3.0);
  ctx.setUnivHigh(20.0);  // [0, 20] with the typical value 1.2 (place 0.06)
  const double typical = ctx.m_typical;
  // The place 1.2 / 20 = 0.06 on [0, 100] gives 6.
  ctx.fitInterval(0.0, 100.0);
  EXPECT_DOUBLE_EQ(6.0, ctx.m_typical);
  ctx.fitInterval(0.0, 20.0);
  EXPECT_EQ(typical, ctx.m_typical);
  EXPECT_DOUBLE_EQ(1.2, ctx.m_typical);

  // A directly written typical value becomes the given one: 5 on [0, 20] is place 0.25, and [0, 4]
  // gives 1.
  ctx.m_typical = 5.0;  // on [0, 20]: place 0.25
  ctx.fitInterval(0.0, 4.0);
  EXPECT_DOUBLE_EQ(1.0, ctx.m_typical);
  ctx.fitInterval(0.0, 20.0);
  EXPECT_EQ(5.0, ctx.m_typical);
}

// Whether the interval is symmetric follows the fit (fuzzy numbers and the
// rule analysis read it).
TEST(NewContextFits, SymmetryFollowsTheInterval) {
  CExprModel model;
  CNewLSettings ctx(&model, 0.0, 10.0, 4.0);
  // m_symmetric is recomputed on each fit: 1 for [-1, 1], 0 for [0, 10].
  EXPECT_EQ(0, ctx.m_symmetric);
  ctx.fitInterval(-1.0, 1.0);
  EXPECT_EQ(1, ctx.m_symmetric);
  ctx.fitInterval(0.0, 10.0);
  EXPECT_EQ(0, ctx.m_symmetric);
}

TEST_F(NewContext, FuzzyNumberIsAQuadraticAroundX) {
  // width 0.2 over [0, 10]: support 3 +- 1, equilibrium 3 +- 0.5
  SetPtr number(ctx.createFuzzyNumberSet(3.0, 41, 0.2, -1));
  std::vector<double> expected(41, 0.0);
  const double around[] = {0.0, 0.125, 0.5, 0.875, 1, 0.875, 0.5, 0.125, 0.0};
  for (int k = 0; k < 9; ++k) expected[8 + k] = around[k];
  expectDegrees(expected, *number);
  // at the low end the left flank is clipped to low; the kernel stays at low
  SetPtr atLow(ctx.createFuzzyNumberSet(0.0, 41, 0.2, -1));
  EXPECT_EQ(1.0, atLow->m_values[0]);
  EXPECT_NEAR(0.875, atLow->m_values[1], 1e-12);
  EXPECT_NEAR(0.5, atLow->m_values[2], 1e-12);
  EXPECT_NEAR(0.0, atLow->m_values[4], 1e-12);
}

TEST_F(NewContext, FuzzyNumberOfNegativeWidthIsRefused) {
  EXPECT_THROW(ctx.createFuzzyNumberSet(3.0, 11, -0.2, -1), std::runtime_error);
  // On the 1-apart grid, zero width leaves only index 3 at 1.
  SetPtr crisp(ctx.createFuzzyNumberSet(3.0, 11, 0.0, -1));  // a spike at 3
  expectDegrees({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, *crisp);
}

TEST_F(NewContext, FuzzyNumberOutsideTheContextIsASyntaxError) {
  const double outside[] = {-0.5, 10.5, std::numeric_limits<double>::quiet_NaN()};
  for (double x : outside) {
    // Unlike ESyntax, this error is thrown by value and caught by const reference.
    try {
      delete ctx.createFuzzyNumberSet(x, 11, 0.2, -1);
      ADD_FAILURE() << "no exception for " << x;
    } catch (const syntax_expression& e) {
      EXPECT_STREQ("fuzzy number out of context", e.what());
      EXPECT_EQ(0, e.m_position);
    }
  }
  // The error's text is the refused number as an expression, "about 12".
  try {
    delete ctx.createFuzzyNumberSet(12, 11, 0.2, -1);
  } catch (const syntax_expression& e) {
    EXPECT_EQ("about 12", e.getText());
  }
}

// A decimal comma in the process's locale must not reach the text of the
// refused expression, which reads as the expression language writes it.

TEST_F(NewContext, FuzzyNumberOutsideTheContextPrintsWithADecimalPoint) {
  // CommaPunct gives the global C++ locale a decimal comma. The old locale is restored before the
  // check, whatever was caught.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  std::string text;
  try {
    delete ctx.createFuzzyNumberSet(12.5, 11, 0.2, -1);
  } catch (const syntax_expression& e) {
    text = e.getText();
  }
  std::locale::global(previous);
  EXPECT_EQ("about 12.5", text);
}

class UserTerms : public NewContext {
 protected:
  // Adds a triangle over 2, 5, 8 on [0, 10] as user term 0.
  UserTerms() { ctx.addUserTerm(kyn::makeNameList("mid"), new CFuzzyTriangSet(2, 5, 8, 0, 10)); }
};

TEST_F(UserTerms, SampledOnTheGrid) {
  // Sampled at 0, 1, …, 10, so 3 gives 1/3 and 5 gives 1.
  SetPtr term(ctx.discretizeUserTerm(0, 11, -1));
  expectDegrees({0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 2.0 / 3, 1.0 / 3, 0, 0, 0}, *term);
  EXPECT_FALSE(term->isTemp());
}

TEST_F(UserTerms, FollowTheContextWhenItsBoundsMove) {
  // After the move the same degrees lie at 0, 2, …, 20, in the same universe as a standard set of
  // the moved context.
  ctx.setUnivHigh(20.0);
  SetPtr term(ctx.discretizeUserTerm(0, 11, -1));
  // the evenly sampled degrees, now laid over [0, 20]
  expectDegrees({0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 2.0 / 3, 1.0 / 3, 0, 0, 0}, *term);
  EXPECT_EQ(0.0, term->getUnivLow());
  EXPECT_EQ(20.0, term->getUnivHigh());
  // and combine with a standard term of the moved context
  SetPtr small(ctx.createExprSet(kSmall, kDefault, 0, 11, -1));
  EXPECT_TRUE(*small->m_universe == *term->m_universe);
  // 15 lies halfway between 14 (1/3) and 16 (0), so membership interpolates to 1/6.
  double x = 15.0;
  EXPECT_NEAR(1.0 / 3 * 0.5 + 0, term->membership(&x), 1e-12);
}

TEST_F(UserTerms, IndexOutsideTheListFailsTheArrayAssertion) {
  // Indexes outside the single-entry user-term list trip this array assertion.
  EXPECT_KYN_ASSERT(ctx.discretizeUserTerm(1, 11, -1), "nIndex >= 0 && nIndex < m_nSize");
  EXPECT_KYN_ASSERT(ctx.discretizeUserTerm(-1, 11, -1), "nIndex >= 0 && nIndex < m_nSize");
}

// Crisp values of expressions: the 301-point set classified by shape.
TEST_F(NewContext, DefuzzifyByShape) {
  // The hedge sign is ignored in one-sided contexts, so a record with sign -1 gives the same crisp
  // value.
  EXPECT_NEAR(0.7333333333333333, ctx.defuzzify(model.makeExprRecord(kSmall, kDefault)), 1e-12);
  CNewLSettings ctx4(&model, 0.0, 10.0, 4.0);
  EXPECT_NEAR(4.15, ctx4.defuzzify(model.makeExprRecord(kMedium, kDefault)), 1e-12);
  EXPECT_NEAR(9.5, ctx4.defuzzify(model.makeExprRecord(kBig, kVery)), 1e-12);
  // the sign does not matter on one side
  refc::CountedPtr<CExprRecord> negative = model.makeExprRecord(kBig, kVery);
  negative->m_sign = -1;
  EXPECT_NEAR(9.5, ctx4.defuzzify(negative), 1e-12);
}

// A null record, or a record without a hedge, throws a NullPointerException pointer that the
// catcher deletes.
TEST_F(NewContext, DefuzzifyNeedsACompleteRecord) {
  refc::CountedPtr<CExprRecord> none;
  refc::CountedPtr<CExprRecord> noHedge(
      new CExprRecord(refc::CountedPtr<CHedge>(), model.m_atomics[kSmall], 1));
  for (const refc::CountedPtr<CExprRecord>* r : {&none, &noHedge}) {
    try {
      ctx.defuzzify(*r);
      ADD_FAILURE() << "no exception";
    } catch (refc::NullPointerException* e) {
      delete e;
    }
  }
}

struct ApproxCase {
  double x;
  int hedge, atomic;
};

// Each call returns true with a positive record whose hedge and atomic term must be the listed
// model entries.
TEST_F(NewContext, ApproximateFindsTheWidestSureExpression) {
  const ApproxCase cases[] = {{0.0, kDefault, kZero},
                              {2.0, kRoughly, kSmall},
                              {3.3, 7 /* very roughly */, kSmall},
                              {5.0, 9 /* typically */, kMedium},
                              {8.5, 4 /* more or less */, kBig}};
  for (const ApproxCase& c : cases) {
    refc::CountedPtr<CExprRecord> result;
    EXPECT_TRUE(ctx.approximateExpr(c.x, result, 0));
    ASSERT_FALSE(result == nullptr);
    EXPECT_EQ(model.m_hedges[c.hedge].get(), result->m_hedge.get()) << c.x;
    EXPECT_EQ(model.m_atomics[c.atomic].get(), result->m_atomic.get()) << c.x;
    EXPECT_EQ(1, result->m_sign);
  }
}

// A last argument of 3 gives true with an empty record. A value outside [0, 10] throws even with
// 0.
TEST_F(NewContext, ApproximateWithNothingAllowedGivesAnEmptyRecord) {
  refc::CountedPtr<CExprRecord> result;
  EXPECT_TRUE(ctx.approximateExpr(4.0, result, 3));
  EXPECT_TRUE(result->m_hedge == nullptr);
  EXPECT_TRUE(result->m_atomic == nullptr);
  EXPECT_THROW(ctx.approximateExpr(11.0, result, 0), std::runtime_error);
}

// Type codes are compared first. isEqual parses abbreviations, and unparsable text throws
// syntax_expression.
TEST_F(NewContext, ComparesTextsByTypeCodeThenStructure) {
  EXPECT_TRUE(ctx.lessThan("small", "not small"));  // 10 < 11
  EXPECT_FALSE(ctx.lessThan("not small", "small"));
  EXPECT_TRUE(ctx.lessThan("small", "big"));
  EXPECT_FALSE(ctx.lessThan("big", "small"));
  EXPECT_TRUE(ctx.isEqual("very small", "ve sm"));
  EXPECT_FALSE(ctx.isEqual("small", "not small"));
  EXPECT_THROW(ctx.lessThan("small", "smallx"), syntax_expression);
}

// The replacement takes the place of whichever part it names, with results written in
// abbreviations and the sign kept. Text naming no term comes back as it is.
TEST_F(NewContext, RewriteReplacesHedgeOrAtomicTerm) {
  EXPECT_EQ("ve bi", ctx.rewriteExpression("ve sm", "bi"));
  EXPECT_EQ("+ro sm", ctx.rewriteExpression("+ve sm", "roughly"));
  EXPECT_EQ("me", ctx.rewriteExpression("sm", "medium"));
  EXPECT_EQ("xyz", ctx.rewriteExpression("ve sm", "xyz"));
}

}  // namespace
