// Rule-base variables and the degrees of user terms in an inference result.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/fuzzyset_param.h"
#include "lingset/lingset_linc.h"
#include "lingset/lingset_new.h"
#include "parser_expression/hedge_model.h"
#include "rulebase/rulebase_variable.h"

// The test expects a two-sided grid of 5 left and 5 right points to share its centre point, giving
// 5 + 5 - 1 = 9, while a second count of 0 or 1 leaves the first count as the total.
TEST(LingVariable, PointCountOfOneAndTwoSidedGrids) {
  CLingVariable twoSided(strdup("e"), nullptr, 5, 5);
  CLingVariable oneSided(strdup("x"), nullptr, 301, 0);
  CLingVariable oneLeft(nullptr, nullptr, 7, 1);
  EXPECT_EQ(9, twoSided.getPointCount());
  EXPECT_EQ(301, oneSided.getPointCount());
  EXPECT_EQ(7, oneLeft.getPointCount());
}

TEST(MatchUserTerms, HeightOfEachUserTermMetWithTheSet) {
  // Grid 0, 1, 2, 3, 4; result degrees 0, 0, 0.6, 1, 0.4.
  CNewLSettings* context = new CNewLSettings(CExprModel::getDefault(), 0, 4, 1.6);
  context->addUserTerm(kyn::makeNameList("low"), new CFuzzyTriangSet(0, 1, 2, 0, 4));   // 0 1 0 0 0
  context->addUserTerm(kyn::makeNameList("mid"), new CFuzzyTriangSet(1, 2, 3, 0, 4));   // 0 0 1 0 0
  context->addUserTerm(kyn::makeNameList("high"), new CFuzzyTriangSet(2, 3, 4, 0, 4));  // 0 0 0 1 0
  CLingVariable var(strdup("y"), context, 5, 0);
  const double degrees[] = {0, 0, 0.6, 1, 0.4};
  CFuzzyDiscreteSet result(5, degrees, 0, 4);
  // Each term's level is the largest point-by-point minimum with the result: low peaks at point 1,
  // where the result is 0, giving 0; mid peaks at 2, giving min(1, 0.6) = 0.6; high peaks at 3,
  // giving min(1, 1) = 1.
  EXPECT_EQ((std::vector<double>{0.0, 0.6, 1.0}), matchUserTerms(var, result));
}

// A context with no user terms, a CLinCSettings context and no context at all are each expected to
// give an empty vector.
TEST(MatchUserTerms, EmptyWithoutUserTerms) {
  const double degrees[] = {0, 1, 0};
  CFuzzyDiscreteSet result(3, degrees, 0, 1);
  CLingVariable plain(strdup("y"), new CNewLSettings(CExprModel::getDefault(), 0, 1, 0.4), 3, 0);
  CLingVariable linc(strdup("y"), new CLinCSettings(), 3, 0);
  CLingVariable none(strdup("y"), nullptr, 3, 0);
  EXPECT_TRUE(matchUserTerms(plain, result).empty());
  EXPECT_TRUE(matchUserTerms(linc, result).empty());
  EXPECT_TRUE(matchUserTerms(none, result).empty());
}
