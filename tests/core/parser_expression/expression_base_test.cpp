/*
 * Checks the ordering used to sort lists of shared expressions and the small text and clamp
 * helpers of the expression base. lessSharedExpr compares type codes first and only then the
 * nodes' own order. A null counted pointer on either side throws a heap NullPointerException,
 * which the handler frees.
 */
#include "parser_expression/expression_base.h"

#include <gtest/gtest.h>

#include "parser_expression/expr.h"
#include "parser_expression/hedge_model.h"

namespace {

TEST(ExpressionBase, SharedExpressionsSortByTypeCodeFirst) {
  CExprContext oneSided(false, CExprModel::getDefault());
  refc::CountedPtr<ELingExprBase> undef(new EUndefExprBase(&oneSided));
  refc::CountedPtr<ELingExprBase> zero(new EFuzzyTermBase(&oneSided, HEDGE_NONE, 0));
  refc::CountedPtr<ELingExprBase> big(new EFuzzyTermBase(&oneSided, HEDGE_NONE, 3));
  EXPECT_TRUE(lessSharedExpr(undef, zero));  // code 2 before 10, though "undef" > "zero"
  EXPECT_FALSE(lessSharedExpr(zero, undef));
  EXPECT_TRUE(lessSharedExpr(zero, big));
  EXPECT_FALSE(lessSharedExpr(big, zero));
  const refc::CountedPtr<ELingExprBase> null;
  for (int order = 0; order < 2; ++order) {
    try {
      // Both argument positions are tried, so a null on either side throws.
      order ? lessSharedExpr(undef, null) : lessSharedExpr(null, undef);
      ADD_FAILURE() << "no exception";
    } catch (refc::NullPointerException* x) {
      delete x;
    }
  }
}

TEST(ExpressionHelpers, NamesPrefixesAndClamping) {
  EXPECT_EQ("and", connectiveName(0));
  EXPECT_EQ("or", connectiveName(1));
  EXPECT_EQ("atl", connectiveName(2));
  EXPECT_EQ("atm", connectiveName(3));
  // Codes 0 to 3 have names; any other code, negative or past 3, gives an empty string.
  EXPECT_EQ("", connectiveName(4));
  EXPECT_EQ("", connectiveName(-1));
  EXPECT_EQ("-", signPrefix(-1));
  EXPECT_EQ("+", signPrefix(1));
  EXPECT_EQ("", signPrefix(0));
  EXPECT_EQ("", signPrefix(2));
  EXPECT_EQ(0.0, clampValue(0, -1, 1));
  EXPECT_EQ(1.0, clampValue(0, 2, 1));
  EXPECT_EQ(0.5, clampValue(0, 0.5, 1));
  // The arguments are low, value, high; with low 2 above high 1 the checks below show the order of
  // the two tests.
  EXPECT_EQ(2.0, clampValue(2, 1.5, 1));  // empty interval: below low gives low,
  EXPECT_EQ(1.0, clampValue(2, 3, 1));    // otherwise high

  ESingletonExprBase s(1);
  // bracketed adds parentheses only when the node's bracket flag is set, and toString uses it too.
  EXPECT_EQ("x", bracketed(&s, "x"));
  s.m_inBrackets = true;
  EXPECT_EQ("(x)", bracketed(&s, "x"));
  EXPECT_EQ("(1)", s.toString(true));
}

}  // namespace
