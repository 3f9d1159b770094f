// Inference methods for crisp inputs: fuzzy approximation in conjunctive and
// disjunctive form, perception-based logical deduction and its threshold, and
// the method tables. Expected degrees are worked out by hand from the rules'
// degrees (multiples of 1/16, so that every step is exact).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "assert_throw.h"
#include "inference/crisp_reference.h"
#include "inference/inference_fixture.h"
#include "inference/inference_methods.h"
#include "opers.h"

using namespace inference_test;

namespace {

const std::vector<double> kOnes = {1, 1, 1, 1, 1};

std::vector<double> constant(double d) { return std::vector<double>(5, d); }

// Antecedents x1, x2 and succedent y, each 5 points over [0, 4], so that an
// input on a grid point reads the degree there.
struct CrispRules : ::testing::Test {
  void build(int nRules, std::vector<int> disabled = {}) {
    addAntecedent(rb, oneSided("x1", 0, 4, 5));
    addAntecedent(rb, oneSided("x2", 0, 4, 5));
    addSuccedent(rb, oneSided("y", 0, 4, 5));
    installDistinctRules(rb, nRules, disabled);
  }
  // Rule r with antecedent degree a at the input (2, 2): x1 reads a, x2 reads 1
  // (or the other way round when viaSecond), and consequent c.
  void setRule(int r, double a, const std::vector<double>& c, bool viaSecond = false) {
    setDegrees(rb, 0, r, viaSecond ? kOnes : constant(a));
    setDegrees(rb, 1, r, viaSecond ? constant(a) : kOnes);
    setDegrees(rb, -1, r, c);
  }
  CRuleBase rb;
  const std::vector<double> at22 = {2, 2};
};

}  // namespace

// --- fuzzy approximation, conjunctive form -----------------------------------

TEST_F(CrispRules, LLogInfCrispTakesTheMinimumOfTheImplicationsAndMarksTheRulesThatLowerIt) {
  build(7, {3});
  setRule(0, 0.75, {1, 0.5, 0, 0.25, 1});
  setRule(1, 0.5, {0, 0.25, 1, 1, 0.5}, true);
  setRule(2, 0, {0, 0, 0, 0, 0});       // antecedent degree 0: passed over
  setRule(3, 1, {0, 0, 0, 0, 0});       // disabled
  setRule(4, 0.75, {1, 0.5, 1, 1, 1});  // only ties with rule 0: never fired
  setRule(5, 1, {1, 1, 1, 1, 0});       // implication 0 at point 4
  setRule(6, 1, {1, 1, 1, 1, 0});       // not looked at once point 4 is 0
  rb.m_firedCount = -7;

  // Point 0: rule 1 gives 1 - 0.5 + 0 = 0.5. Point 1: rule 0 gives 0.75,
  // rule 1 ties. Point 2: 0.25; point 3: 0.5; point 4: rule 1 gives 1, rule 5
  // gives 0.
  EXPECT_EQ((std::vector<double>{0.5, 0.75, 0.25, 0.5, 0}), infer(&LLogInfCrisp, rb, at22));
  EXPECT_EQ((std::vector<int>{1, 1, 0, 0, 0, 1, 0}), firedOf(rb));
  EXPECT_EQ(3, rb.m_firedCount);
}

TEST_F(CrispRules, LLogInfCrispLeavesDegreeOneWhereNoRuleApplies) {
  build(2);
  setRule(0, 0, {0, 0, 0, 0, 0});
  setRule(1, 0.5, {1, 1, 1, 1, 1});
  EXPECT_EQ(kOnes, infer(&LLogInfCrisp, rb, at22));
  EXPECT_EQ((std::vector<int>{0, 0}), firedOf(rb));
  EXPECT_EQ(0, rb.m_firedCount);
}

TEST_F(CrispRules, AntecedentDegreeInterpolatesBetweenGridPoints) {
  build(1);
  setDegrees(rb, 0, 0, {0, 0.25, 0.75, 1, 1});
  setDegrees(rb, 1, 0, kOnes);
  setDegrees(rb, -1, 0, {0, 0, 0, 0, 0});
  // x1 = 1.5 lies halfway between 0.25 and 0.75: a = 0.5, so 1 - a + 0 = 0.5.
  EXPECT_EQ(constant(0.5), infer(&LLogInfCrisp, rb, {1.5, 2}));
}

// --- fuzzy approximation, disjunctive form -----------------------------------

struct Disjunctive : CrispRules {
  void SetUp() override {
    build(5, {3});
    setRule(0, 0.5, {0, 0.25, 0.5, 1, 0.75});
    setRule(1, 0.75, {0.5, 0.25, 0, 1, 0.25}, true);
    setRule(2, 0, {1, 1, 1, 1, 1});
    setRule(3, 1, {1, 1, 1, 1, 1});  // disabled
    setRule(4, 0.25, {0.5, 0.5, 0.5, 0.5, 0.5});
  }
};

TEST_F(Disjunctive, MinimumTakesTheHighestClippedConsequentAndFiresOnTies) {
  // Point 1: rules 0, 1 and 4 all give 0.25, each reaches the maximum so far.
  EXPECT_EQ((std::vector<double>{0.5, 0.25, 0.5, 0.75, 0.5}), infer(&LZadInfCrisp, rb, at22));
  EXPECT_EQ((std::vector<int>{1, 1, 0, 0, 1}), firedOf(rb));
  EXPECT_EQ(3, rb.m_firedCount);
}

TEST_F(Disjunctive, ProductScalesTheConsequents) {
  EXPECT_EQ((std::vector<double>{0.375, 0.1875, 0.25, 0.75, 0.375}),
            infer(&LZadInfCrispProd, rb, at22));
  // Rule 4 (0.125 everywhere) never reaches the running maximum.
  EXPECT_EQ((std::vector<int>{1, 1, 0, 0, 0}), firedOf(rb));
  EXPECT_EQ(2, rb.m_firedCount);
}

TEST_F(Disjunctive, LukasiewiczFiresARuleOfValueZeroWhileTheMaximumIsZero) {
  EXPECT_EQ((std::vector<double>{0.25, 0, 0, 0.75, 0.25}), infer(&LZadInfCrispLuk, rb, at22));
  // Rule 4 gives 0.25 + 0.5 - 1 < 0, that is 0, at points where the maximum is 0.
  EXPECT_EQ((std::vector<int>{1, 1, 0, 0, 1}), firedOf(rb));
}

TEST_F(Disjunctive, AnyOtherSelectorIsTheMinimum) {
  const std::vector<double> minimum = {0.5, 0.25, 0.5, 0.75, 0.5};
  for (int selector : {0, 5, -1}) {
    CFuzzyDiscreteSet* set = FunctionalApproximation(&rb, at22.data(), selector);
    EXPECT_EQ(minimum, degreesOf(set)) << selector;
    EXPECT_TRUE(set->isTemp());
    delete set;
  }
}

TEST_F(Disjunctive, AConsequentDegreeOutsideTheUnitIntervalFailsTheTNormsAssertion) {
  setDegrees(rb, -1, 0, {0, 0.25, 1.5, 1, 0.75});
  EXPECT_KYN_ASSERT(delete LZadInfCrisp(&rb, at22.data()), "(b >= 0) && (b <= 1)");
}

// --- perception-based logical deduction -------------------------------------

TEST(PerceptionThreshold, RisesLinearlyFromTheTypicalValueToTheEndsAndTheCentre) {
  CRuleBase rb;
  addAntecedent(rb, oneSided("x", 0, 4, 5));         // typical 2
  addAntecedent(rb, twoSided("e", -4, 0, 4, 5, 5));  // typicals -2 and 2
  rb.m_pbldLow = 0.25;
  rb.m_pbldHigh = 0.75;  // h = 0.5
  struct Case {
    double x, e, expected;
  };
  // One input at an end of its universe (0.75) leaves the other to decide.
  const Case cases[] = {
      {2, 4, 0.25},     // x at its typical value
      {1, 4, 0.5},      // (2 - 1) h / 2 + 0.25
      {0.5, 4, 0.625},  // (2 - 0.5) h / 2 + 0.25
      {3, 4, 0.5},      // (3 - 2) h / (4 - 2) + 0.25
      {4, 4, 0.75},     // both at the high end
      {4, 2, 0.25},     // e at its right typical value
      {4, 1, 0.5},      // right part below its typical: (2 - 1) h / (2 - 0)
      {4, 0, 0.75},     // at the centre
      {4, 3, 0.5},      // right part above its typical
      {4, -2, 0.25},    // at the left typical value
      {4, -1, 0.5},     // left part above its typical: (-1 + 2) h / (0 + 2)
      {4, -3, 0.5},     // left part below its typical: (-3 + 2) h / (-4 + 2)
      {4, -4, 0.75},    // at the low end
      {0.5, -3, 0.5},   // the lower of 0.625 and 0.5
  };
  for (const Case& c : cases) {
    const double x[2] = {c.x, c.e};
    EXPECT_DOUBLE_EQ(c.expected, PerceptionThreshold(&rb, x)) << c.x << ", " << c.e;
  }
  // Never above 1, whatever the map's upper end.
  rb.m_pbldHigh = 3;
  const double ends[2] = {4, -4};
  EXPECT_EQ(1.0, PerceptionThreshold(&rb, ends));
}

namespace {

// One antecedent x over [0, 4] (typical 2) and the succedent y; with the
// threshold map from 0.5 to 0.75 the input 3 gives T = 0.5 + 0.25 / 2 = 0.625.
struct Deduction : ::testing::Test {
  void build(int nRules) {
    addAntecedent(rb, oneSided("x", 0, 4, 5));
    addSuccedent(rb, oneSided("y", 0, 4, 5));
    installDistinctRules(rb, nRules);
    rb.m_pbldLow = 0.5;
    rb.m_pbldHigh = 0.75;
  }
  // Rule r fires to degree b at x = 3.
  void setRule(int r, double b, const std::vector<double>& c, double specificity) {
    setDegrees(rb, 0, r, {0, 0, 0, b, 0});
    setDegrees(rb, -1, r, c);
    rb.m_ruleSpecificity[r] = specificity;
  }
  CRuleBase rb;
  const std::vector<double> at3 = {3};
};

}  // namespace

TEST_F(Deduction, TheThresholdIsThePerceptionMapAtTheInput) {
  build(1);
  EXPECT_EQ(0.625, PerceptionThreshold(&rb, at3.data()));
}

TEST_F(Deduction, AboveTheThresholdTheMoreSpecificRulesWin) {
  build(3);
  const std::vector<double> c1 = {0, 1, 0.5, 1, 1};
  const std::vector<double> c2 = {1, 0, 1, 0.25, 1};
  // Degrees 0.5, 0.75 (raises the level to T), 0.6875 (competes on specificity).
  struct Case {
    double s2;
    std::vector<double> expected;
    std::vector<int> fired;
  };
  const Case cases[] = {
      // Equal: both listed, v = 0.75 from the head. Point 0: 1 - v; point 1:
      // rule 2 has 0 there, 1 - v again; point 2: 1 - 0.75 + 0.5; point 3:
      // 1 - 0.6875 + 0.25.
      {1.0, {0.25, 0.25, 0.75, 0.5625, 1}, {0, 1, 1}},
      // Smaller: rule 2 alone, v = 0.6875.
      {0.5, {1, 0.3125, 1, 0.5625, 1}, {0, 0, 1}},
      // Larger: rule 2 passed over.
      {2.0, {0.25, 1, 0.75, 1, 1}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    setRule(0, 0.5, {0, 0, 0, 0, 0}, 0);
    setRule(1, 0.75, c1, 1.0);
    setRule(2, 0.6875, c2, c.s2);
    CFuzzyDiscreteSet* set = LLogInfPreCrisp(&rb, at3.data());
    EXPECT_EQ(c.expected, degreesOf(set)) << c.s2;
    EXPECT_TRUE(set->isTemp());
    delete set;
    EXPECT_EQ(c.fired, firedOf(rb)) << c.s2;
    EXPECT_EQ(2 - (c.s2 != 1.0), rb.m_firedCount);
  }
}

TEST_F(Deduction, BelowTheLevelReachedARuleIsPassedOverHoweverSpecific) {
  build(2);
  setRule(0, 0.5, {1, 0.5, 1, 1, 1}, 3);
  setRule(1, 0.375, {0, 0, 0, 0, 0}, -5);
  EXPECT_EQ((std::vector<double>{1, 1, 1, 1, 1}), infer(&LLogInfPreCrisp, rb, at3));
  EXPECT_EQ((std::vector<int>{1, 0}), firedOf(rb));
}

TEST_F(Deduction, EqualDegreesBelowTheThresholdCompeteOnSpecificity) {
  build(3);
  setRule(0, 0.5, {0, 1, 1, 1, 1}, 2);
  setRule(1, 0.5, {1, 0, 1, 1, 1}, 2);  // equal: listed too
  setRule(2, 0.5, {1, 1, 0, 1, 1}, 3);  // larger: passed over
  EXPECT_EQ((std::vector<double>{0.5, 0.5, 1, 1, 1}), infer(&LLogInfPreCrisp, rb, at3));
  EXPECT_EQ((std::vector<int>{1, 1, 0}), firedOf(rb));

  rb.m_ruleSpecificity[2] = 1;  // smaller: replaces the list
  EXPECT_EQ((std::vector<double>{1, 1, 0.5, 1, 1}), infer(&LLogInfPreCrisp, rb, at3));
  EXPECT_EQ((std::vector<int>{0, 0, 1}), firedOf(rb));
}

TEST_F(Deduction, AZeroConsequentCapsThePointAtOneMinusTheHeadsDegree) {
  build(2);
  setRule(0, 0.75, {0.5, 1, 1, 1, 1}, 1);
  setRule(1, 0.75, {0, 1, 1, 1, 1}, 1);
  // Both listed (level T = 0.625, equal specificity). Point 0: rule 0 gives
  // 1 - 0.75 + 0.5 = 0.75, rule 1 caps it at 1 - v = 1 - 0.75 (v is the head's
  // own degree, not the level).
  EXPECT_EQ((std::vector<double>{0.25, 1, 1, 1, 1}), infer(&LLogInfPreCrisp, rb, at3));
}

TEST_F(Deduction, NoRuleFiredGivesAllZeros) {
  build(2);
  setRule(0, 0, {1, 1, 1, 1, 1}, 0);
  setRule(1, 0, {1, 1, 1, 1, 1}, 0);
  rb.m_fired[1] = 1;
  EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 0}), infer(&LLogInfPreCrisp, rb, at3));
  EXPECT_EQ((std::vector<int>{0, 0}), firedOf(rb));
  EXPECT_EQ(0, rb.m_firedCount);
}

TEST_F(Deduction, DisabledRulesTakeNoPart) {
  addAntecedent(rb, oneSided("x", 0, 4, 5));
  addSuccedent(rb, oneSided("y", 0, 4, 5));
  installDistinctRules(rb, 2, {0});
  rb.m_pbldLow = 0.5;
  rb.m_pbldHigh = 0.75;
  setRule(0, 0.75, {0, 0, 0, 0, 0}, 0);
  setRule(1, 0.5, {1, 0.5, 1, 1, 1}, 0);
  EXPECT_EQ((std::vector<double>{1, 1, 1, 1, 1}), infer(&LLogInfPreCrisp, rb, at3));
  EXPECT_EQ((std::vector<int>{0, 1}), firedOf(rb));
}

// --- result sets ----------------------------------------------------------

TEST(ConclusionSets, ATwoSidedSuccedentGivesDeductionATwoSidedSetAndTheOthersAPlainOne) {
  CRuleBase rb;
  addAntecedent(rb, oneSided("x", 0, 4, 5));
  addSuccedent(rb, twoSided("y", -2, 0, 2, 3, 3));
  installDistinctRules(rb, 1);
  setDegrees(rb, 0, 0, {1, 1, 1, 1, 1});
  setDegrees(rb, -1, 0, {0, 0.5, 1, 0.5, 0});
  const double x[1] = {2};

  CFuzzyDiscreteSet* deduced = LLogInfPreCrisp(&rb, x);
  const CFuzzyDiscreteBothsidedSet* both = dynamic_cast<CFuzzyDiscreteBothsidedSet*>(deduced);
  ASSERT_NE(nullptr, both);
  EXPECT_EQ(3, both->m_leftMembNum[0]);
  EXPECT_EQ(3, both->m_rightMembNum[0]);
  EXPECT_EQ(0.0, both->m_center[0]);
  // T = 0.2 at the typical value 2: the rule (degree 1) is listed with v = 1.
  EXPECT_EQ((std::vector<double>{0, 0.5, 1, 0.5, 0}), degreesOf(deduced));
  delete deduced;

  CFuzzyDiscreteSet* blank = CreateConclusionSet(&rb);
  EXPECT_NE(nullptr, dynamic_cast<CFuzzyDiscreteBothsidedSet*>(blank));
  EXPECT_FALSE(blank->isTemp());
  delete blank;

  for (InferenceFunction f : {&LLogInfCrisp, &LZadInfCrisp, &LZadInfCrispProd, &LZadInfCrispLuk}) {
    CFuzzyDiscreteSet* set = f(&rb, x);
    EXPECT_EQ(nullptr, dynamic_cast<CFuzzyDiscreteBothsidedSet*>(set));
    EXPECT_EQ(5, set->getMembNum(0));
    EXPECT_EQ(-2.0, set->getUnivLow());
    EXPECT_EQ(2.0, set->getUnivHigh());
    delete set;
  }
}

// --- errors ----------------------------------------------------------------

TEST_F(CrispRules, ARuleBaseWithLinearConsequentsIsRefused) {
  CRuleBase ts;
  ts.m_typeOfDescription = 1;
  addAntecedent(ts, oneSided("x1", 0, 4, 5));
  addSuccedent(ts, new CLingVariable(strdup("y"), new CLinCSettings(), 5, 0));
  CRuleList list;
  CRuleStrings rule;
  rule.m_terms = {"sm", "1 + x1"};
  list.m_rules.push_back(rule);
  ts.setRules(list);
  const double x[1] = {1};
  for (InferenceFunction f :
       {&LLogInfCrisp, &LLogInfPreCrisp, &LZadInfCrisp, &LZadInfCrispProd, &LZadInfCrispLuk})
    EXPECT_EQ(
        "The inference method needs fuzzy consequents; this rule base has linear-combination "
        "consequents (Takagi-Sugeno).",
        errorOf([&] { delete f(&ts, x); }));
}

TEST_F(CrispRules, AConsequentSetShorterThanTheGridIsReportedAsAnIndexBeyondIt) {
  build(1);
  CFuzValue* value = static_cast<CFuzValue*>(rb.getCellValue(-1, 0));
  delete value->m_fuzzySet;
  value->m_fuzzySet = new CFuzzyDiscreteSet(3, 1.0, 0.0, 4.0);
  EXPECT_EQ("assertion failed: index[i] < m_membNum[i]",
            errorOf([&] { delete LZadInfCrisp(&rb, at22.data()); }));
}

TEST_F(CrispRules, AnInputTheSetsRefuseLeavesNoFiredFlagsOfThePreviousInference) {
  build(2);
  setRule(0, 1, {0, 0.5, 1, 0.5, 0});
  setRule(1, 0.5, {1, 0.5, 0, 0, 0}, true);
  const std::vector<double> outside = {5, 2};  // x1 beyond its sets' universe [0, 4]
  for (const CMethodEntry& row : g_crispInfMethods) {
    infer(row.inference(), rb, at22);
    ASSERT_GT(rb.m_firedCount, 0) << row.m_shortName;
    EXPECT_ANY_THROW(delete row.inference()(&rb, outside.data())) << row.m_shortName;
    EXPECT_EQ((std::vector<int>{0, 0}), firedOf(rb)) << row.m_shortName;
    EXPECT_EQ(0, rb.m_firedCount) << row.m_shortName;
  }
}

TEST_F(CrispRules, RulesInstalledWithoutPreparingAreReported) {
  addAntecedent(rb, oneSided("x1", 0, 4, 5));
  addAntecedent(rb, oneSided("x2", 0, 4, 5));
  addSuccedent(rb, oneSided("y", 0, 4, 5));
  static char on = 1;
  char* row[] = {&on, const_cast<char*>("sm"), const_cast<char*>("sm"), const_cast<char*>("bi")};
  rb.setRulesByRows(row, 1);
  EXPECT_EQ("The rule values have not been evaluated; prepare the rule base first.",
            errorOf([&] { delete LLogInfCrisp(&rb, at22.data()); }));
}

TEST(CrispInference, ARuleBaseWithoutSuccedentIsReported) {
  CRuleBase rb;
  addAntecedent(rb, oneSided("x", 0, 4, 5));
  const double x[1] = {1};
  EXPECT_EQ("The rule base has no succedent variable to infer.",
            errorOf([&] { delete LZadInfCrisp(&rb, x); }));
}

// --- tables ----------------------------------------------------------------

TEST(InferenceTables, RowsNameTheirMethods) {
  struct Row {
    const CMethodEntry& entry;
    const char* key;
    InferenceFunction function;
    const char* shortName;
    const char* displayName;
  };
  const Row rows[] = {
      {g_crispInfMethods[0], "Logical_Deduction", &LLogInfPreCrisp, "LLogInfPreCrisp",
       "Perception-based Logical Deduction"},
      {g_crispInfMethods[1], "Fuzzy_Approximation-logical", &LLogInfCrisp, "LLogInfCrisp",
       "Fuzzy Approximation (CNF)"},
      {g_crispInfMethods[2], "Fuzzy_Approximation-functional", &LZadInfCrisp, "LZadInfCrisp",
       "Fuzzy Approximation (DNF) with Minimum"},
      {g_crispInfMethods[3], "Fuzzy_Approximation-func_prod", &LZadInfCrispProd, "LZadInfCrispProd",
       "Fuzzy Approximation (DNF) with Product"},
      {g_crispInfMethods[4], "Fuzzy_Approximation-func_luk", &LZadInfCrispLuk, "LZadInfCrispLuk",
       "Fuzzy Approximation (DNF) with Lukasiewicz"},
      {g_allInfMethods[0], "Fuzzy_Approximation-logical", &LLogInfCrisp, "LLogInfCrisp",
       "Fuzzy Approximation (CNF)"},
      {g_allInfMethods[1], "Logical_Deduction", &LLogInfPreCrisp, "LLogInfPreCrisp",
       "Perception-based Logical Deduction"},
      {g_allInfMethods[2], "LLogInfFuz", &LLogInfFuz, "LLogInfFuz", "LLogInfFuz"},
      {g_allInfMethods[3], "Fuzzy_Approximation-functional", &LZadInfCrisp, "LZadInfCrisp",
       "Fuzzy Approximation (DNF) with Minimum"},
      {g_allInfMethods[4], "Fuzzy_Approximation-func_prod", &LZadInfCrispProd, "LZadInfCrispProd",
       "Fuzzy Approximation (DNF) with Product"},
      {g_allInfMethods[5], "Fuzzy_Approximation-func_luk", &LZadInfCrispLuk, "LZadInfCrispLuk",
       "Fuzzy Approximation (DNF) with Lukasiewicz"},
      {g_allInfMethods[6], "LZadInfFuz", &LZadInfFuz, "LZadInfFuz", "LZadInfFuz"},
      {g_allInfMethods[7], "Takagi-Sugeno Inference", kyn::takagiSugenoInference(), "LLinCInfCrisp",
       "Takagi-Sugeno Inference"},
      {g_takagiSugenoMethod[0], "Takagi-Sugeno Inference", kyn::takagiSugenoInference(),
       "LLinCInfCrisp", "Takagi-Sugeno Inference"},
  };
  for (const Row& row : rows) {
    EXPECT_STREQ(row.key, row.entry.m_key);
    EXPECT_EQ(row.function, row.entry.inference()) << row.key;
    EXPECT_STREQ(row.shortName, row.entry.m_shortName);
    EXPECT_STREQ(row.displayName, row.entry.m_displayName);
  }
  EXPECT_EQ(5u, sizeof g_crispInfMethods / sizeof g_crispInfMethods[0]);
  EXPECT_EQ(8u, sizeof g_allInfMethods / sizeof g_allInfMethods[0]);
}

TEST(CrispInference, RulesSharingAnAntecedentValueKeepTheirOwnDegrees) {
  CRuleBase rb;
  addAntecedent(rb, oneSided("x1", 0, 4, 5));
  addAntecedent(rb, oneSided("x2", 0, 4, 5));
  addSuccedent(rb, oneSided("y", 0, 4, 5));
  CRuleList list;
  const char* rules[3][3] = {{"sm", "sm", "sm"}, {"sm", "bi", "me"}, {"bi", "bi", "bi"}};
  for (auto& r : rules) {
    CRuleStrings rule;
    rule.m_terms = {r[0], r[1], r[2]};
    list.m_rules.push_back(rule);
  }
  rb.setRules(list);
  ASSERT_EQ(rb.getCellValue(0, 0), rb.getCellValue(0, 1));  // one shared value
  ASSERT_EQ(rb.getCellValue(1, 1), rb.getCellValue(1, 2));
  setDegrees(rb, 0, 0, {0, 0, 0.75, 0, 0});  // x1 "sm", rules 0 and 1
  setDegrees(rb, 0, 2, {0, 0, 0.5, 0, 0});   // x1 "bi", rule 2
  setDegrees(rb, 1, 0, {0, 0, 0.25, 0, 0});  // x2 "sm", rule 0
  setDegrees(rb, 1, 1, {0, 0, 1, 0, 0});     // x2 "bi", rules 1 and 2
  setDegrees(rb, -1, 0, {1, 0, 0, 0, 0});
  setDegrees(rb, -1, 1, {0, 0, 1, 0, 0});
  setDegrees(rb, -1, 2, {0, 0, 0, 0, 1});
  // Degrees 0.25, 0.75 and 0.5.
  EXPECT_EQ((std::vector<double>{0.25, 0, 0.75, 0, 0.5}), infer(&LZadInfCrisp, rb, {2, 2}));
}

// --- against the point-by-point definitions ---------------------------------

namespace {

using kyntest::CrispReference;

// x1 one-sided over [0, 4] (5 points), e two-sided over [-2, 2] (centre 0,
// 3 + 3 points), y one-sided over [0, 6] (7 points); 8 rules, rule 2
// disabled. Even seeds: degrees in eighths (many ties, zeros and ones),
// inputs on grid points and a threshold map from 0.25 to 0.75, so that levels
// meet the threshold exactly; odd seeds: any degrees and inputs.
struct RandomCrispRules : ::testing::TestWithParam<int> {
  void SetUp() override {
    addAntecedent(rb, oneSided("x1", 0, 4, 5));
    addAntecedent(rb, twoSided("e", -2, 0, 2, 3, 3));
    addSuccedent(rb, oneSided("y", 0, 6, 7));
    installDistinctRules(rb, 8, {2});
    for (int r = 0; r < 8; ++r) {
      setDegrees(rb, 0, r, degrees(5));
      setDegrees(rb, 1, r, degrees(5));
      setDegrees(rb, -1, r, degrees(7));
      rb.m_ruleSpecificity[r] = 0.5 * (1 + engine() % 3);
    }
    if (exact()) {
      rb.m_pbldLow = 0.25;
      rb.m_pbldHigh = 0.75;
    }
  }
  bool exact() const { return GetParam() % 2 == 0; }
  std::vector<double> degrees(int n) {
    std::vector<double> d(n);
    for (double& v : d) {
      if (exact()) {
        const int q = static_cast<int>(engine() % 12);
        v = q >= 8 ? (q >= 10 ? 1.0 : 0.0) : q / 8.0;
      } else {
        v = std::uniform_real_distribution<double>(0, 1)(engine);
      }
    }
    return d;
  }
  std::vector<double> inputs() {
    if (exact()) return {static_cast<double>(engine() % 5), static_cast<double>(engine() % 5) - 2};
    return {std::uniform_real_distribution<double>(0, 4)(engine),
            std::uniform_real_distribution<double>(-2, 2)(engine)};
  }
  std::mt19937 engine{static_cast<unsigned>(GetParam())};
  CRuleBase rb;
};

}  // namespace

TEST_P(RandomCrispRules, EveryMethodMatchesItsPointByPointDefinition) {
  for (int trial = 0; trial < 6; ++trial) {
    const std::vector<double> x = inputs();
    {
      CrispReference literal(rb, x);
      EXPECT_EQ(literal.conjunctive(), infer(&LLogInfCrisp, rb, x));
      EXPECT_EQ(literal.fired, firedOf(rb));
    }
    {
      CrispReference literal(rb, x);
      EXPECT_EQ(literal.deduction(), infer(&LLogInfPreCrisp, rb, x));
      EXPECT_EQ(literal.fired, firedOf(rb));
    }
    const CMinTNorm minimum;
    const CProductTNorm product;
    const CLukasiewiczTNorm lukasiewicz;
    const std::pair<InferenceFunction, const C2ArgOper*> disjunctive[] = {
        {&LZadInfCrisp, &minimum}, {&LZadInfCrispProd, &product}, {&LZadInfCrispLuk, &lukasiewicz}};
    for (const auto& method : disjunctive) {
      CrispReference literal(rb, x);
      EXPECT_EQ(literal.disjunctive(*method.second), infer(method.first, rb, x));
      EXPECT_EQ(literal.fired, firedOf(rb));
      int count = 0;
      for (int f : literal.fired) count += f;
      EXPECT_EQ(count, rb.m_firedCount);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomCrispRules, ::testing::Range(1, 41));
