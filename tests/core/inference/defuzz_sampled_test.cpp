// Defuzzification over sampled neighbourhoods of the inputs: the smooth DEE
// (with a stand-in inference whose DEE value is known at every sample) and
// the sampled perception-based deductions. Expected values come from the
// sampling rules worked through in python3 (the same double arithmetic).
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "assert_throw.h"
#include "inference/defuzz.h"
#include "inference/inference_fixture.h"
#include "inference/inference_methods.h"

using namespace inference_test;

namespace {

int g_calls = 0;
int g_failAt = -1;

// A one-point set at grid index floor(x) on y's 11 points over [0, 10]: its
// simple DEE value is floor(x).
CFuzzyDiscreteSet* floorInference(CRuleBase* rb, const double* inputs) {
  rb->setInputs(inputs);
  if (g_calls++ == g_failAt) throw std::runtime_error("stand-in inference failed");
  CFuzzyDiscreteSet* set = new CFuzzyDiscreteSet(11, 0.0, 0.0, 10.0);
  set->m_values[static_cast<int>(std::floor(inputs[0]))] = 1;
  set->setTemp();
  return set;
}

// x over [0, 10] and y over [0, 10], 11 points each, one rule.
struct Smooth : ::testing::Test {
  void SetUp() override {
    addAntecedent(rb, oneSided("x", 0, 10, 11));
    addSuccedent(rb, oneSided("y", 0, 10, 11));
    installDistinctRules(rb, 1);
    rb.m_infMethod = &floorInference;
    const double x[1] = {5};
    rb.setInputs(x);
    g_calls = 0;
    g_failAt = -1;
  }
  double run(CFuzzyDiscreteSet* given = nullptr) {
    CFuzzyDiscreteSet* sets[1] = {given};
    double out[1] = {-1};
    SmoothDeffuzLingExpr(&rb, sets, out);
    return out[0];
  }
  CRuleBase rb;
};

}  // namespace

TEST_F(Smooth, AveragesTheSimpleDeeOverTheTriangleAroundTheInput) {
  // Triangle (4, 5, 6); step 2 * 1 * 0.999 / 80; 81 samples from 4 to 5.998.
  EXPECT_DOUBLE_EQ(4.488523976023961, run());
  EXPECT_EQ(81, g_calls);
  EXPECT_EQ(5.0, rb.m_inputValues[0].m_value);  // restored
}

TEST_F(Smooth, TheResolutionSetsTheNumberOfSamples) {
  rb.m_smoothResolution = 10;  // 8 steps of 2 * 0.999 / 8 over [4, 6]
  run();
  EXPECT_EQ(9, g_calls);
  rb.m_smoothResolution = 1;  // no step at all: the start point only
  g_calls = 0;
  run();
  EXPECT_EQ(1, g_calls);
}

TEST_F(Smooth, ReleasesTheGivenTemporarySetAndRestoresTheInputsWhenAnInferenceFails) {
  CFuzzyDiscreteSet* given = new CFuzzyDiscreteSet(11, 0.5, 0.0, 10.0);
  given->setTemp();  // leak-checked under the sanitizers
  g_failAt = 3;
  EXPECT_THROW(run(given), std::runtime_error);
  EXPECT_EQ(5.0, rb.m_inputValues[0].m_value);
}

TEST_F(Smooth, NeedsASetProducingCrispMethod) {
  rb.m_infMethod = nullptr;
  EXPECT_EQ("No inference method is set.", errorOf([&] { run(); }));
  for (InferenceFunction f : {&LZadInfFuz, &LLogInfFuz, kyn::takagiSugenoInference()}) {
    rb.m_infMethod = f;
    EXPECT_EQ(
        "The smooth defuzzification re-runs the inference: it needs a method that makes a set "
        "from crisp inputs.",
        errorOf([&] { run(); }));
  }
}

TEST_F(Smooth, AnInputOutsideItsUniverseCannotBeSampled) {
  const double x[1] = {12};
  rb.setInputs(x);
  EXPECT_EQ("Input 1 lies outside its universe; it cannot be sampled.", errorOf([&] { run(); }));
  EXPECT_EQ(12.0, rb.m_inputValues[0].m_value);
}

namespace {

// x and y over [0, 4], 5 points; one rule that holds everywhere and concludes
// (0, 1, 0.5, 0, 0), whose strict DEE is 1 (centroid of [1, 2)).
struct Sampled : ::testing::Test {
  void SetUp() override {
    addAntecedent(rb, oneSided("x", 0, 4, 5));
    addSuccedent(rb, oneSided("y", 0, 4, 5));
    installDistinctRules(rb, 1);
    setDegrees(rb, 0, 0, {1, 1, 1, 1, 1});
    setDegrees(rb, -1, 0, {0, 1, 0.5, 0, 0});
  }
  CRuleBase rb;
};

}  // namespace

TEST_F(Sampled, DeductionOverTheNeighbourhoodMarksTheMeanOnTheGrid) {
  const double x[1] = {2};
  CFuzzyDiscreteSet* set = SampledPerceptionDeduction(&rb, x);
  // y' = 1: index 5 * 1 / 4 truncated.
  EXPECT_EQ((std::vector<double>{0, 1, 0, 0, 0}), degreesOf(set));
  EXPECT_FALSE(set->isTemp());
  delete set;
  // Samples 1.6, 1.68, ... by steps of 0.08: the last below 2.4 stays.
  EXPECT_EQ(2.3200000000000007, rb.m_inputValues[0].m_value);
}

TEST_F(Sampled, FirstInputSamplingWritesTheLastSampleBack) {
  double x[1] = {2};
  CFuzzyDiscreteSet* set = SampledPerceptionDeductionFirst(&rb, x);
  EXPECT_EQ((std::vector<double>{0, 1, 0, 0, 0}), degreesOf(set));
  EXPECT_FALSE(set->isTemp());
  delete set;
  EXPECT_EQ(2.3200000000000007, x[0]);
  EXPECT_EQ(2.3200000000000007, rb.m_inputValues[0].m_value);

  double outside[1] = {5};
  EXPECT_EQ("Input 1 lies outside its universe; it cannot be sampled.",
            errorOf([&] { delete SampledPerceptionDeductionFirst(&rb, outside); }));
}

namespace {

// x and y over [-1, 1], 11 points, two rules, inferred at -0.95 by `method`;
// then x's low bound moves to -2 without a new preparation, so the sets
// still cover [-1, 1] only and the neighbourhood of -0.95, sampled from
// -1.25, starts outside them.
void makeStale(CRuleBase& rb, InferenceFunction method) {
  addAntecedent(rb, oneSided("x", -1, 1, 11));
  addSuccedent(rb, oneSided("y", -1, 1, 11));
  installDistinctRules(rb, 2);
  rb.m_infMethod = method;
  const double x[1] = {-0.95};
  delete method(&rb, x);
  ASSERT_GT(rb.m_firedCount, 0);
  rb.getVariable(0)->m_context->setUnivLow(-2);
}

}  // namespace

TEST(StaleSets, TheSampledDefuzzificationsReleaseEverySetWhenTheFirstSampleFails) {
  // Under the sanitizers a set made before the failing inference would show
  // as a leak.
  for (const CMethodEntry& row : g_crispInfMethods) {
    SCOPED_TRACE(row.m_shortName);
    CRuleBase rb;
    makeStale(rb, row.inference());
    CFuzzyDiscreteSet* given = new CFuzzyDiscreteSet(11, 0.5, -1.0, 1.0);
    given->setTemp();
    CFuzzyDiscreteSet* sets[1] = {given};
    double out[1] = {7};
    EXPECT_ANY_THROW(SmoothDeffuzLingExpr(&rb, sets, out));
    EXPECT_EQ(7, out[0]);
    EXPECT_EQ(-0.95, rb.m_inputValues[0].m_value);  // restored
    EXPECT_EQ(0, rb.m_firedCount);                  // as the failed inference left it
  }
  CRuleBase rb;
  makeStale(rb, &LLogInfPreCrisp);
  double x[1] = {-0.95};
  EXPECT_ANY_THROW(delete SampledPerceptionDeduction(&rb, x));
  // The first input is sampled over the succedent's universe.
  rb.getVariable(-1)->m_context->setUnivLow(-2);
  EXPECT_ANY_THROW(delete SampledPerceptionDeductionFirst(&rb, x));
}
