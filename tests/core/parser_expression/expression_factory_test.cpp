/*
 * Checks the builder layer that turns parsed expressions into discrete fuzzy sets. It covers the
 * factory that links each node to its settings, the exact-type dispatch from a node to its
 * builder, and the set each kind of node builds. Simple nodes take their set straight from the
 * context and return non-temporary sets. Compound nodes combine operand sets by min, max, 1 -
 * degree or the at-least and at-most operators and return temporaries. Two-sided contexts are
 * checked for keeping their left and right grids, and the error paths for out-of-context numbers,
 * crisp numbers, missing sets and unlinked factories.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "assert_throw.h"
#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/fuzzyset_param.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_new.h"
#include "opers.h"
#include "parser_expression/FEParser.h"
#include "parser_expression/expression_factory.h"
#include "parser_expression/hedge_model.h"
#include "support/syntax_error.h"

namespace {

using SetPtr = std::unique_ptr<CFuzzyDiscreteSet>;

// Indexes in the built-in model: atomic terms small 1 and big 3, hedges very 2 and default 3.
const int kSmall = 1, kBig = 3, kVery = 2, kDefault = 3;

// A new context over [0, 10] (typical 5) with one user term "mid", a
// triangle (2, 5, 8).
class Builders : public ::testing::Test {
 protected:
  // The user term added here gets index 0, which both build("mid") and discretizeUserTerm(0, ...)
  // reach.
  Builders() : ctx(&model, 0.0, 10.0, 5.0) {
    ctx.addUserTerm(kyn::makeNameList("mid"), new CFuzzyTriangSet(2, 5, 8, 0, 10));
  }

  // The set of an expression text, as the rule values build it.
  SetPtr build(const char* text, int count = 21, int countLeft = -1) {
    // count is the number of grid points on the right side and countLeft those on the left; -1,
    // the default, is what the one-sided tests pass.
    refc::CountedPtr<ELingExprBase> expr = ctx.m_parser->parse(text);
    // The builder is the node itself, reached through asExprBuilder, and the returned set is owned
    // by the test.
    return SetPtr(asExprBuilder(expr.get())->build(count, countLeft));
  }

  CExprModel model;
  CNewLSettings ctx;
};

void expectSameDegrees(const CFuzzyDiscreteSet& expected, const CFuzzyDiscreteSet& actual) {
  // Stops before the loop when the sizes differ, so it never indexes past the shorter array.
  ASSERT_EQ(expected.m_totalMembNum, actual.m_totalMembNum);
  for (int i = 0; i < expected.m_totalMembNum; ++i)
    EXPECT_DOUBLE_EQ(expected.m_values[i], actual.m_values[i]) << "index " << i;
}

TEST_F(Builders, FactoryLinksEveryNodeToTheContext) {
  ExprBuilderFactory& f = *ctx.m_builderFactory;
  EXPECT_EQ(ctx.m_exprContext, f.getContext());
  std::unique_ptr<ELingExprBase> term(f.createFuzzyTerm(kVery, kSmall));
  ELingExprBase& termNode = *term;
  // typeid compares the exact dynamic type, so a subclass would fail here.
  ASSERT_EQ(typeid(EFuzzyTerm), typeid(termNode));
  EFuzzyTerm& t = static_cast<EFuzzyTerm&>(termNode);
  EXPECT_EQ(&ctx, t.m_settings);
  EXPECT_EQ(ctx.m_exprContext, t.m_context);
  // createFuzzyTerm takes no sign and leaves it 0.
  EXPECT_EQ(0, t.m_sign);
  EXPECT_EQ(kVery, t.m_hedge);
  EXPECT_EQ(kSmall, t.m_atomic);
  std::unique_ptr<ELingExprBase> single(f.createSingleton(0.5));
  const ELingExprBase& singleNode = *single;
  EXPECT_EQ(typeid(ESingletonExpr), typeid(singleNode));
  // Even a linked factory gives singletons no context.
  EXPECT_EQ(nullptr, single->m_context);
  std::unique_ptr<ELingExprBase> binary(
      f.createBinary(f.createUndef(), 1, f.createNegation(f.createUserTerm(0))));
  const ELingExprBase& binaryNode = *binary;
  EXPECT_EQ(typeid(EBinaryExpr), typeid(binaryNode));
  EXPECT_EQ(1, f.getUserTermCount());
  EXPECT_EQ("mid", f.getUserTermName(0));
  // Index 1 lies past the single user term and fails the array bounds assertion.
  EXPECT_KYN_ASSERT(f.getUserTermName(1), "nIndex >= 0 && nIndex < m_nSize");
}

// With no context and no settings, every node that needs a context is refused with
// syntax_expression; only singletons are still made.
TEST(UnlinkedFactory, HasNoUserTermsAndMakesNoContextNodes) {
  ExprBuilderFactory f;
  EXPECT_EQ(nullptr, f.m_context);
  EXPECT_EQ(nullptr, f.m_settings);
  EXPECT_EQ(nullptr, f.getContext());
  EXPECT_EQ(0, f.getUserTermCount());
  EXPECT_KYN_ASSERT(f.getUserTermName(0), "nIndex >= 0 && nIndex < m_nSize");
  EXPECT_THROW(f.createFuzzyTerm(kDefault, kSmall), syntax_expression);
  EXPECT_THROW(f.createUndef(), syntax_expression);
  // A refused create leaves its operands with the caller, as the parser
  // expects: it deletes every node it still lists when a parse fails, so a
  // factory that freed them too would free them twice (ASan checks both).
  std::unique_ptr<ELingExprBase> a(new ESingletonExpr(1.0));
  std::unique_ptr<ELingExprBase> b(new ESingletonExpr(2.0));
  EXPECT_THROW(f.createNegation(a.get()), syntax_expression);
  EXPECT_THROW(f.createAtLeast(a.get()), syntax_expression);
  EXPECT_THROW(f.createAtMost(b.get()), syntax_expression);
  EXPECT_THROW(f.createBinary(a.get(), 0, b.get()), syntax_expression);
  // a still holds its value after four refused calls, so none of them freed it.
  EXPECT_EQ(1.0, static_cast<ESingletonExpr&>(*a).m_value);
  std::unique_ptr<ELingExprBase> single(f.createSingleton(2.5));
  EXPECT_EQ(EXPR_SINGLETON, single->m_type);
}

TEST(UnlinkedFactory, ParsingInAContextWithoutExpressionsFails) {
  CBasicSettings basic(0.0, 10.0);
  // Plain settings have a parser that refuses expressions, while tryParseTerm still returns 1 for
  // the same word.
  EXPECT_THROW(basic.m_parser->parse("small"), syntax_expression);
  CLingTerm term;
  EXPECT_EQ(1, basic.tryParseTerm("small", &term));
}

TEST_F(Builders, DispatchIsByExactType) {
  // Dispatch takes typeid of the dereferenced node, so a null node throws std::bad_typeid.
  EXPECT_THROW(asExprBuilder(nullptr), std::bad_typeid);
  // an abstract-level node that no builder class stands for
  EFuzzyTermBase plain(ctx.m_exprContext, kDefault, kSmall);
  // A base-level fuzzy term matches no builder type and reaches the assertion on false.
  EXPECT_KYN_ASSERT(asExprBuilder(&plain), "false");
  refc::CountedPtr<ELingExprBase> term = ctx.m_parser->parse("small");
  IExprBuilder* builder = asExprBuilder(term.get());
  // The builder pointer equals the node seen through its builder base, so no separate builder
  // object is made.
  EXPECT_EQ(static_cast<IExprBuilder*>(static_cast<EFuzzyTerm*>(term.get())), builder);
}

TEST_F(Builders, SimpleNodesAskTheContext) {
  SetPtr small = build("small");
  SetPtr direct(ctx.createExprSet(kSmall, kDefault, 0, 21, -1));
  // compare gives 0 for two sets with the same contents.
  EXPECT_EQ(0, direct->compare(*small));
  EXPECT_FALSE(small->isTemp());

  SetPtr mid = build("mid");
  SetPtr midDirect(ctx.discretizeUserTerm(0, 21, -1));
  EXPECT_EQ(0, midDirect->compare(*mid));
  EXPECT_FALSE(mid->isTemp());

  // undef and ignor both build an all-one set of exactly the requested size, here 7.
  for (const char* text : {"undef", "ignor"}) {
    SetPtr all = build(text, 7);
    ASSERT_EQ(7, all->m_totalMembNum);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(1.0, all->m_values[i]);
    EXPECT_FALSE(all->isTemp());
  }

  SetPtr about = build("about 3");
  // The parsed fuzzy number builds the same set as a direct call with these arguments.
  SetPtr aboutDirect(ctx.createFuzzyNumberSet(3.0, 21, 0.2, -1));
  EXPECT_EQ(0, aboutDirect->compare(*about));
  EXPECT_FALSE(about->isTemp());
}

TEST_F(Builders, CompoundNodesCombineOperandSetsAndReturnTemporaries) {
  SetPtr small(ctx.createExprSet(kSmall, kDefault, 0, 21, -1));
  SetPtr big(ctx.createExprSet(kBig, kDefault, 0, 21, -1));

  SetPtr atLeast = build("at least small");
  SetPtr atLeastDirect(CAtLeast().apply(*small));
  expectSameDegrees(*atLeastDirect, *atLeast);
  EXPECT_TRUE(atLeast->isTemp());

  SetPtr atMost = build("at most big");
  SetPtr atMostDirect(CAtMost().apply(*big));
  expectSameDegrees(*atMostDirect, *atMost);
  EXPECT_TRUE(atMost->isTemp());

  SetPtr both = build("small and big");
  SetPtr either = build("small or big");
  for (int i = 0; i < 21; ++i) {
    // Exact equality: "and" keeps the smaller degree at each point and "or" the larger, with no
    // rounding.
    EXPECT_EQ(std::min(small->m_values[i], big->m_values[i]), both->m_values[i]);
    EXPECT_EQ(std::max(small->m_values[i], big->m_values[i]), either->m_values[i]);
  }
  EXPECT_TRUE(both->isTemp());
  EXPECT_TRUE(either->isTemp());

  // one-sided support is everywhere 1: the negation is 1 - degree
  SetPtr notSmall = build("not small");
  for (int i = 0; i < 21; ++i) EXPECT_DOUBLE_EQ(1.0 - small->m_values[i], notSmall->m_values[i]);
  EXPECT_TRUE(notSmall->isTemp());

  // Nesting four operators still yields one temporary set on the same 21 points.
  SetPtr nested = build("not (small or big) and at least mid");
  ASSERT_EQ(21, nested->m_totalMembNum);
  EXPECT_TRUE(nested->isTemp());
}

TEST_F(Builders, NegationOfAUserTermUsesNoSupport) {
  SetPtr mid(ctx.discretizeUserTerm(0, 21, -1));
  SetPtr notMid = build("not mid");
  // Negating a user term is 1 - degree at every point, as for the built-in term above.
  for (int i = 0; i < 21; ++i) EXPECT_DOUBLE_EQ(1.0 - mid->m_values[i], notMid->m_values[i]);
}

TEST(TwoSidedBuilders, NegationStaysOnTheSideOfItsSign) {
  CExprModel model;
  CNewLBothsidedSettings ctx(&model, 0.0, 10.0, -10.0, 5.0, -5.0);
  ctx.addUserTerm(kyn::makeNameList("near"), new CFuzzyTriangSet(-2, 0, 2, -10, 10));
  refc::CountedPtr<ELingExprBase> expr = ctx.m_parser->parse("not -small");
  // 11 points on each side share the centre, so the set has 11 + 11 - 1 = 21 points.
  SetPtr negated(asExprBuilder(expr.get())->build(11, 11));
  SetPtr minusSmall(ctx.createExprSet(kSmall, kDefault, -1, 11, 11));
  ASSERT_EQ(21, negated->m_totalMembNum);
  EXPECT_STREQ("discrete_bothsided", negated->getTypeName());
  // 1 - (-small) left of the centre, 0 at the centre and on the right
  for (int k = 0; k < 10; ++k)
    EXPECT_DOUBLE_EQ(1.0 - minusSmall->m_values[k], negated->m_values[k]);
  // Index 10 is the centre; from there to the right end the negated set is 0.
  for (int k = 10; k < 21; ++k) EXPECT_EQ(0.0, negated->m_values[k]) << k;

  expr = ctx.m_parser->parse("not near");
  SetPtr notNear(asExprBuilder(expr.get())->build(11, 11));
  SetPtr nearSet(ctx.discretizeUserTerm(0, 11, 11));
  // Unlike "not -small", the negated user term is 1 - degree on both sides of the centre.
  for (int k = 0; k < 21; ++k) EXPECT_DOUBLE_EQ(1.0 - nearSet->m_values[k], notNear->m_values[k]);
}

// On an asymmetric two-sided scale (left step 2 over [-10, 0], right step 5
// over [0, 20]) a compound result keeps its operands' grid: the degrees stay
// at their indexes and membership reads them at their real positions.
TEST(TwoSidedBuilders, CompoundResultsKeepTheTwoSidedGrid) {
  CExprModel model;
  CNewLBothsidedSettings ctx(&model, 0.0, 20.0, -10.0, 8.0, -4.0);
  const double d4 = 0.027106147674292515;  // -small at -2
  const double d8 = 0.9413259945984452;    // roughly big at 15
  struct Case {
    const char* text;
    std::vector<double> degrees;
    double x, degreeAtX;
  };
  const Case cases[] = {
      {"-small or roughly big", {0, 0, 0, 0, d4, 1, 0, 0, d8, 1}, 17.5, (d8 + 1) / 2},
      {"at most -small", {1, 1, 1, 1, 1, 1, 0, 0, 0, 0}, 2.5, 0.5},
      {"not -small", {1, 1, 1, 1, 1 - d4, 0, 0, 0, 0, 0}, -1.0, (1 - d4) / 2}};
  for (const Case& c : cases) {
    refc::CountedPtr<ELingExprBase> expr = ctx.m_parser->parse(c.text);
    // 5 right points over [0, 20] lie at 0, 5, 10, 15, 20 and 6 left points over [-10, 0] at -10,
    // -8, ... 0. The centre is shared, giving 10 points, with -2 at index 4 and 15 at index 8.
    SetPtr set(asExprBuilder(expr.get())->build(5, 6));
    const CFuzzyDiscreteBothsidedSet* twoSided =
        dynamic_cast<const CFuzzyDiscreteBothsidedSet*>(set.get());
    ASSERT_NE(nullptr, twoSided) << c.text;
    EXPECT_EQ(5, twoSided->m_rightMembNum[0]) << c.text;
    EXPECT_EQ(6, twoSided->m_leftMembNum[0]) << c.text;
    EXPECT_EQ(0.0, twoSided->m_center[0]) << c.text;
    EXPECT_TRUE(set->isTemp()) << c.text;
    ASSERT_EQ(10, set->m_totalMembNum) << c.text;
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(c.degrees[k], set->m_values[k], 1e-12) << c.text << k;
    // Membership interpolates linearly between grid points: 17.5 lies midway between 15 (d8) and
    // 20 (1), and 2.5 midway between 0 (1) and 5 (0).
    EXPECT_NEAR(c.degreeAtX, set->membership(&c.x), 1e-12) << c.text;
  }
}

TEST_F(Builders, FuzzyNumberOutsideTheContextIsRefusedBeforeBuilding) {
  // 30 lies above and -1 below the context's [0, 10], so both are refused before any set is built.
  for (const char* text : {"about 30", "about -1"}) {
    try {
      build(text);
      ADD_FAILURE() << text;
    } catch (const syntax_expression& e) {
      EXPECT_STREQ("fuzzy number out of context", e.what());
    }
  }
  // A NaN value is refused both by build and by check.
  EFuzzyNumber nan(ctx.m_exprContext, HEDGE_ABOUT, std::numeric_limits<double>::quiet_NaN(), &ctx);
  EXPECT_THROW(nan.build(21, -1), syntax_expression);
  EXPECT_THROW(nan.check(), syntax_expression);
  // The upper bound 10 is accepted, while 10.5 is refused with position 0 and the node's long
  // text.
  EFuzzyNumber inside(ctx.m_exprContext, HEDGE_ABOUT, 10.0, &ctx);
  EXPECT_TRUE(inside.check());
  EFuzzyNumber outside(ctx.m_exprContext, HEDGE_ABOUT, 10.5, &ctx);
  try {
    outside.check();
    ADD_FAILURE();
  } catch (const syntax_expression& e) {
    EXPECT_STREQ("fuzzy number out of context", e.what());
    EXPECT_EQ("about 10.5", e.getText());
    EXPECT_EQ(0, e.m_position);
  }
}

TEST_F(Builders, CrispNumberHasNoSetAndSaysSo) {
  try {
    // A crisp number builds no set; the error carries the number's text.
    build("0.5");
    ADD_FAILURE();
  } catch (const syntax_expression& e) {
    EXPECT_EQ("0.5", e.getText());
  }
}

TEST_F(Builders, MissingSetIsAnErrorNotANull) {
  // an atomic index the model lacks: the context gives null
  EFuzzyTerm unknown(ctx.m_exprContext, kDefault, 7, &ctx);
  // Index 7 has no set in the model, and build throws rather than returning null.
  EXPECT_THROW(unknown.build(21, -1), std::runtime_error);
  EModifTerm hedgeOnly(ctx.m_exprContext, kVery, &ctx);
  // A modifier node on its own has no set either.
  EXPECT_THROW(hedgeOnly.build(21, -1), std::runtime_error);
  // a compound over it passes the error on without leaking its other operand
  EBinaryExpr binary(ctx.m_exprContext, new EUndefExpr(ctx.m_exprContext, &ctx), 0,
                     new EFuzzyTerm(ctx.m_exprContext, kDefault, 7, &ctx), &ctx);
  // The undef operand is built before the error, so the throw must not leak its set.
  EXPECT_THROW(binary.build(21, -1), std::runtime_error);
}

TEST_F(Builders, UnknownConnectiveFailsTheArrayAssertion) {
  // Connective 2 has a name but no binary operator, so build fails the same bounds assertion as a
  // bad user-term index.
  EBinaryExpr binary(ctx.m_exprContext, new EUndefExpr(ctx.m_exprContext, &ctx), 2,
                     new EIgnorExpr(ctx.m_exprContext, &ctx), &ctx);
  EXPECT_KYN_ASSERT(binary.build(5, -1), "nIndex >= 0 && nIndex < m_nSize");
}

TEST_F(Builders, UserTermPrintsItsName) {
  refc::CountedPtr<ELingExprBase> expr = ctx.m_parser->parse("mid");
  // A user term prints its own name in both forms.
  EXPECT_EQ("mid", expr->toString(true));
  EXPECT_EQ("mid", expr->toString(false));
  expr = ctx.m_parser->parse("not (mid)");
  EXPECT_EQ("not (mid)", expr->toString(true));
}

TEST_F(Builders, FuzzyTermValueIsTheContextsDefuzzification) {
  EFuzzyTerm small(ctx.m_exprContext, kDefault, kSmall, &ctx);
  // The value comes from the context; the tolerance allows only rounding differences.
  EXPECT_NEAR(0.7333333333333333, small.getValue(), 1e-12);
}

TEST(NumericHelpers, MidpointMapRoundRandom) {
  EXPECT_DOUBLE_EQ(2.5, midpoint(1.0, 4.0));
  // The arguments are value, source low, source high, target low, target high: 0 in [1, 3] maps to
  // -1 in [0, 2].
  EXPECT_DOUBLE_EQ(25.0, linearMap(0.5, 0.0, 1.0, 0.0, 50.0));
  EXPECT_DOUBLE_EQ(-1.0, linearMap(0.0, 1.0, 3.0, 0.0, 2.0));
  // Halves round away from zero at both signs: 1.25 becomes 1.3 and -2.5 becomes -3.
  EXPECT_DOUBLE_EQ(1.3, roundTo(1.25, 1));
  EXPECT_DOUBLE_EQ(-1.3, roundTo(-1.25, 1));
  EXPECT_DOUBLE_EQ(3.0, roundTo(2.5, 0));
  EXPECT_DOUBLE_EQ(-3.0, roundTo(-2.5, 0));
  for (int i = 0; i < 20; ++i) {
    // Each draw lies in [0, 7).
    int r = randomBelow(7);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 7);
  }
}

}  // namespace
