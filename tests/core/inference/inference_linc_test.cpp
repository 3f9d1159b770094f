// Takagi-Sugeno inference: the mean of the rules' linear combinations weighted
// by their antecedent degrees.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "assert_throw.h"
#include "inference/inference_fixture.h"
#include "inference/inference_methods.h"

using namespace inference_test;

namespace {

// Antecedents x1 and x2, 5 points over [0, 4]; succedent y linear over [0, 1].
struct TakagiSugeno : ::testing::Test {
  void SetUp() override {
    // Type 1 reads the third term of each rule as a linear combination. The tests below switch it
    // to 2 (constants only) and 0 (linguistic).
    rb.m_typeOfDescription = 1;
    addAntecedent(rb, oneSided("x1", 0, 4, 5));
    addAntecedent(rb, oneSided("x2", 0, 4, 5));
    // The succedent's universe [0, 1] is what supplies the 0.5 returned when no rule carries any
    // weight.
    addSuccedent(rb, new CLingVariable(strdup("y"), new CLinCSettings(), 5, 0));
    CRuleList list;
    const char* rules[4][3] = {
        {"sm", "sm", "1 + 2x1"}, {"me", "me", "3x2"}, {"bi", "bi", "100"}, {"ve sm", "ve sm", "7"}};
    for (int r = 0; r < 4; ++r) {
      CRuleStrings rule;
      rule.m_terms = {rules[r][0], rules[r][1], rules[r][2]};
      // Rule 2 is disabled, so its weight of 1 never enters the mean and its fired flag stays 0.
      rule.m_enabled = r != 2;
      list.m_rules.push_back(rule);
    }
    rb.setRules(list);
    // At (2, 1): rule 0 weighs min(0.5, 1), rule 1 min(1, 0.25), rule 2 (disabled)
    // 1, rule 3 min(0, 1).
    setDegrees(rb, 0, 0, {0.5, 0.5, 0.5, 0.5, 0.5});
    // Every set is flat, so a rule's degree is the same wherever the input falls on the grid.
    setDegrees(rb, 1, 0, {1, 1, 1, 1, 1});
    setDegrees(rb, 0, 1, {1, 1, 1, 1, 1});
    setDegrees(rb, 1, 1, {0.25, 0.25, 0.25, 0.25, 0.25});
    setDegrees(rb, 0, 2, {1, 1, 1, 1, 1});
    setDegrees(rb, 1, 2, {1, 1, 1, 1, 1});
    // Rule 3's x1 degree of 0 brings its minimum to 0, so it is enabled but does not fire.
    setDegrees(rb, 0, 3, {0, 0, 0, 0, 0});
    setDegrees(rb, 1, 3, {1, 1, 1, 1, 1});
  }
  CRuleBase rb;
  const double x[2] = {2, 1};
};

}  // namespace

TEST_F(TakagiSugeno, WeightsTheLinearCombinationsByTheAntecedentDegrees) {
  // Rule 0: 1 + 2 * 2 = 5 at weight 0.5; rule 1: 3 * 1 = 3 at weight 0.25.
  EXPECT_DOUBLE_EQ((0.5 * 5 + 0.25 * 3) / 0.75, LLinCInfCrisp(&rb, x));
  // Only rules 0 and 1 have non-zero weight, hence the two flags and a count of 2.
  EXPECT_EQ((std::vector<int>{1, 1, 0, 0}), firedOf(rb));
  EXPECT_EQ(2, rb.m_firedCount);
  EXPECT_EQ(2.0, rb.m_inputValues[0].m_value);
}

TEST_F(TakagiSugeno, ASingletonRuleBaseUsesTheConstantTermsOnly) {
  // Rule 0's constant is 1 and rule 1's "3x2" has none, so 0. The weights stay 0.5 and 0.25,
  // giving 0.5 / 0.75.
  rb.m_typeOfDescription = 2;
  EXPECT_DOUBLE_EQ((0.5 * 1 + 0.25 * 0) / 0.75, LLinCInfCrisp(&rb, x));
}

TEST_F(TakagiSugeno, WithoutAnyWeightTheResultIsTheMiddleOfTheOutputUniverse) {
  // Rule 0 loses its x1 degree and rule 1 its x2 degree, so every enabled rule now weighs 0.
  setDegrees(rb, 0, 0, {0, 0, 0, 0, 0});
  setDegrees(rb, 1, 1, {0, 0, 0, 0, 0});
  EXPECT_EQ(0.5, LLinCInfCrisp(&rb, x));
  EXPECT_EQ(0, rb.m_firedCount);
}

TEST_F(TakagiSugeno, ALinguisticRuleBaseGivesInfinityAndTouchesNothingElse) {
  rb.m_typeOfDescription = 0;
  // The flags and count are preset to odd values so the test can show the linguistic case leaves
  // them as they were.
  rb.m_fired[0] = 1;
  rb.m_firedCount = 9;
  EXPECT_EQ(std::numeric_limits<double>::infinity(), LLinCInfCrisp(&rb, x));
  EXPECT_EQ((std::vector<int>{1, 0, 0, 0}), firedOf(rb));
  EXPECT_EQ(9, rb.m_firedCount);
}

TEST(TakagiSugenoErrors, FuzzyConsequentsAreRefused) {
  CRuleBase rb;
  rb.m_typeOfDescription = 1;
  addAntecedent(rb, oneSided("x", 0, 4, 5));
  // A one-sided succedent gives fuzzy consequents rather than linear combinations, which the
  // method refuses.
  addSuccedent(rb, oneSided("y", 0, 4, 5));
  installDistinctRules(rb, 1);
  const double x[1] = {1};
  EXPECT_EQ(
      "Takagi-Sugeno inference needs linear-combination consequents; this rule base has fuzzy "
      "ones.",
      errorOf([&] { LLinCInfCrisp(&rb, x); }));
}
