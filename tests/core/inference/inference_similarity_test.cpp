// Similarity of fuzzy sets and the ranking of rules by the similarity of
// fuzzy inputs to their antecedents.
#include <gtest/gtest.h>

#include <vector>

#include "assert_throw.h"
#include "inference/inference_fixture.h"
#include "inference/inference_methods.h"
#include "opers.h"

using namespace inference_test;

TEST(FuzzySetSimilarity, CommonPartOverCommonPartAndBothDifferences) {
  const double a[4] = {1, 0.5, 0, 0.25};
  const double b[4] = {0.5, 0.5, 0.75, 0};
  CFuzzyDiscreteSet A(4, a, 0.0, 3.0);
  CFuzzyDiscreteSet B(4, b, 0.0, 3.0);
  // min: 0.5 + 0.5 = 1; A - B: 0.5 + 0.25 = 0.75; B - A: 0.75.
  EXPECT_DOUBLE_EQ(1 / 2.5, FuzzySetSimilarity(A, B, CMinTNorm()));
  // product: 0.5 + 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(0.75 / 2.25, FuzzySetSimilarity(A, B, CProductTNorm()));
  EXPECT_EQ(1.0, FuzzySetSimilarity(A, A, CMinTNorm()));
  // Temporary operands are only read, not consumed.
  A.setTemp();
  EXPECT_DOUBLE_EQ(0.4, FuzzySetSimilarity(A, B, CMinTNorm()));
  EXPECT_TRUE(A.isTemp());
  EXPECT_EQ(0.5, A.valueAt(std::vector<int>{1}.data()));
}

TEST(FuzzySetSimilarity, SetsOnDifferentGridsFailTheAssertions) {
  CFuzzyDiscreteSet A(4, 1.0, 0.0, 3.0);
  CFuzzyDiscreteSet B(4, 1.0, 0.0, 2.0);
  CFuzzyDiscreteSet C(5, 1.0, 0.0, 3.0);
  EXPECT_KYN_ASSERT(FuzzySetSimilarity(A, B, CMinTNorm()),
                    "*(fs1.m_universe) == *(fs2.m_universe)");
  EXPECT_KYN_ASSERT(FuzzySetSimilarity(A, C, CMinTNorm()),
                    "fs1.m_totalMembNum == fs2.m_totalMembNum");
}

TEST(RankRulesBySimilarity, RanksTheBestRulesAndLeavesTheOthers) {
  CRuleBase rb;
  addAntecedent(rb, oneSided("x", 0, 2, 3));
  addSuccedent(rb, oneSided("y", 0, 2, 3));
  installDistinctRules(rb, 5, {4});
  const double in[3] = {0, 1, 0.5};
  CFuzzyDiscreteSet input(3, in, 0.0, 2.0);
  // Similarities to the input: rule 0 equal (1); rule 1 (0, 0.5, 0.5): 1 / 1.5;
  // rule 2 (1, 0, 0): 0; rule 3 like rule 1; rule 4 equal but disabled.
  setDegrees(rb, 0, 0, {0, 1, 0.5});
  setDegrees(rb, 0, 1, {0, 0.5, 0.5});
  setDegrees(rb, 0, 2, {1, 0, 0});
  setDegrees(rb, 0, 3, {0, 0.5, 0.5});
  setDegrees(rb, 0, 4, {0, 1, 0.5});
  CFuzzyDiscreteSet* inputs[1] = {&input};
  int ranks[5] = {-1, -1, -1, -1, -1};
  EXPECT_EQ(0, RankRulesBySimilarity(inputs, &rb, 2, ranks));
  EXPECT_EQ((std::vector<int>{1, 2, -1, -1, -1}), std::vector<int>(ranks, ranks + 5));

  // All ranks: ties go to the earlier rule; the disabled rule gets none.
  EXPECT_EQ(0, RankRulesBySimilarity(inputs, &rb, 5, ranks));
  EXPECT_EQ((std::vector<int>{1, 2, 4, 3, -1}), std::vector<int>(ranks, ranks + 5));
}
