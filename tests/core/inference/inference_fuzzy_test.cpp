// Inference methods for fuzzy inputs: the odometer over grid tuples, the
// sup-min and the logical composition (by hand on a small grid, and against a
// literal walk over every tuple on random degrees), two-sided antecedents and
// the checks of the input grids.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assert_throw.h"
#include "inference/inference_fixture.h"
#include "inference/inference_methods.h"
#include "opers.h"

using namespace inference_test;

TEST(NextIndexTuple, CountsWithPositionZeroFastestAndWrapsToZeros) {
  const int sizes[2] = {2, 3};
  int tuple[2] = {-1, 0};
  std::vector<std::vector<int>> seen;
  while (NextIndexTuple(2, sizes, tuple)) seen.push_back({tuple[0], tuple[1]});
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}), seen);
  EXPECT_EQ(0, tuple[0]);
  EXPECT_EQ(0, tuple[1]);

  int none[1] = {7};
  EXPECT_FALSE(NextIndexTuple(0, sizes, none));
  EXPECT_EQ(7, none[0]);
}

namespace {

// Input sets owned by a test, handed to the methods as 8-byte items.
struct FuzzyInputs {
  void add(CFuzzyDiscreteSet* set) {
    owned.emplace_back(set);
    CInferenceInput item;
    item.m_set = set;
    items.push_back(item);
  }
  const double* data() const { return &items[0].m_value; }
  std::vector<std::unique_ptr<CFuzzyDiscreteSet>> owned;
  std::vector<CInferenceInput> items;
};

std::vector<double> run(InferenceFunction method, CRuleBase& rb, const FuzzyInputs& in) {
  CFuzzyDiscreteSet* set = method(&rb, in.data());
  EXPECT_TRUE(set->isTemp());
  EXPECT_EQ(nullptr, dynamic_cast<CFuzzyDiscreteBothsidedSet*>(set));
  std::vector<double> d = degreesOf(set);
  delete set;
  return d;
}

// The compositions exactly as defined: every tuple of grid points, antecedent
// 0 fastest, every enabled rule at every output point.
const CFuzzyDiscreteSet& antecedentSet(CRuleBase& rb, int k, int r) {
  return *static_cast<CFuzValue*>(rb.getCellValue(k, r))->m_fuzzySet;
}
double consequentAt(CRuleBase& rb, int r, int j) {
  return static_cast<CFuzValue*>(rb.getCellValue(-1, r))->m_fuzzySet->valueAt(&j);
}

// Calls visit(t) for every tuple t of antecedent grid indexes, antecedent 0
// fastest.
template <class Visit>
void forEachGridTuple(CRuleBase& rb, Visit visit) {
  const int nAnt = rb.getAntecedentCount();
  std::vector<int> sizes(nAnt), t(nAnt, 0);
  for (int k = 0; k < nAnt; ++k) sizes[k] = rb.getPointCount(k);
  t[0] = -1;
  while (NextIndexTuple(nAnt, sizes.data(), t.data())) visit(t);
}

std::vector<double> literalSupMin(CRuleBase& rb, const std::vector<CFuzzyDiscreteSet*>& in) {
  const CMinTNorm tmin;
  const CMaxTConorm tmax;
  const int nAnt = rb.getAntecedentCount();
  const int n = rb.getPointCount(-1);
  std::vector<double> result(n, 0.0);
  forEachGridTuple(rb, [&](const std::vector<int>& t) {
    double m = 1;
    for (int k = 0; k < nAnt; ++k) m = tmin(m, in[k]->valueAt(&t[k]));
    std::vector<double> acc(n, 0.0);
    for (int r = 0; r < rb.getRuleCount(); ++r) {
      if (!rb.m_ruleEnabled[r]) continue;
      double d = 1;
      for (int k = 0; k < nAnt; ++k) d = tmin(d, antecedentSet(rb, k, r).valueAt(&t[k]));
      for (int j = 0; j < n; ++j) acc[j] = tmax(acc[j], tmin(d, consequentAt(rb, r, j)));
    }
    for (int j = 0; j < n; ++j) result[j] = tmax(result[j], tmin(m, acc[j]));
  });
  return result;
}

std::vector<double> literalLogical(CRuleBase& rb, const std::vector<CFuzzyDiscreteSet*>& in) {
  const CLukasiewiczImplication implication;
  const CLukasiewiczTNorm tnorm;
  const int nAnt = rb.getAntecedentCount();
  const int n = rb.getPointCount(-1);
  std::vector<double> result(n, 0.0);
  forEachGridTuple(rb, [&](const std::vector<int>& t) {
    double m = 1;
    bool zero = false;
    for (int k = 0; k < nAnt && !zero; ++k) {
      const double v = in[k]->valueAt(&t[k]);
      if (v == 0) zero = true;
      if (v < m) m = v;
    }
    if (zero) return;
    std::vector<double> acc(n, 1.0);
    for (int r = 0; r < rb.getRuleCount(); ++r) {
      if (!rb.m_ruleEnabled[r]) continue;
      double d = 1;
      for (int k = 0; k < nAnt && d != 0; ++k) {
        const double v = antecedentSet(rb, k, r).valueAt(&t[k]);
        d = v < d ? v : d;
      }
      for (int j = 0; j < n; ++j) {
        if (acc[j] == 0) continue;
        const double c = consequentAt(rb, r, j);
        if (c == 1) continue;
        const double p = implication(d, c);
        acc[j] = p < acc[j] ? p : acc[j];
      }
    }
    for (int j = 0; j < n; ++j)
      if (result[j] != 1) {
        const double v = tnorm(m, acc[j]);
        result[j] = v > result[j] ? v : result[j];
      }
  });
  return result;
}

// One antecedent x and the succedent y, 3 points each over [0, 2].
struct OneInput : ::testing::Test {
  void SetUp() override {
    addAntecedent(rb, oneSided("x", 0, 2, 3));
    addSuccedent(rb, oneSided("y", 0, 2, 3));
    installDistinctRules(rb, 2);
    setDegrees(rb, 0, 0, {1, 0.5, 0});
    setDegrees(rb, -1, 0, {1, 0.5, 0});
    setDegrees(rb, 0, 1, {0, 0.5, 1});
    setDegrees(rb, -1, 1, {0, 0.25, 1});
    const double input[3] = {1, 1, 0.75};
    in.add(new CFuzzyDiscreteSet(3, input, 0.0, 2.0));
  }
  CRuleBase rb;
  FuzzyInputs in;
};

}  // namespace

TEST_F(OneInput, SupMinByHand) {
  // Tuple 0 (input 1): rule 0 at 1 gives its consequent (1, 0.5, 0). Tuple 1
  // (input 1): both rules at 0.5 give 0.5 everywhere. Tuple 2 (input 0.75):
  // rule 1 at 1, cut at 0.75: (0, 0.25, 0.75).
  EXPECT_EQ((std::vector<double>{1, 0.5, 0.75}), run(&LZadInfFuz, rb, in));
}

TEST_F(OneInput, LogicalCompositionByHand) {
  // Tuple 0: rule 0 at 1 implies (1, 0.5, 0). Tuple 1: rule 0 at 0.5 gives
  // (1, 1, 0.5), rule 1 at 0.5 gives (0.5, 0.75, 1): their minimum (0.5, 0.75,
  // 0.5) at input 1. Tuple 2: rule 1 at 1 gives (0, 0.25, 1), and 0.75 + acc - 1
  // leaves (0, 0, 0.75).
  EXPECT_EQ((std::vector<double>{1, 0.75, 0.75}), run(&LLogInfFuz, rb, in));
}

TEST_F(OneInput, FuzzyInputMethodsLeaveTheFiredFlagsAlone) {
  rb.m_fired[0] = 0;
  rb.m_fired[1] = 1;
  rb.m_firedCount = 42;
  run(&LZadInfFuz, rb, in);
  run(&LLogInfFuz, rb, in);
  EXPECT_EQ((std::vector<int>{0, 1}), firedOf(rb));
  EXPECT_EQ(42, rb.m_firedCount);
}

TEST_F(OneInput, AnInputOfDegreeZeroEverywhereGivesZero) {
  FuzzyInputs empty;
  empty.add(new CFuzzyDiscreteSet(3, 0.0, 0.0, 2.0));
  EXPECT_EQ((std::vector<double>{0, 0, 0}), run(&LZadInfFuz, rb, empty));
  EXPECT_EQ((std::vector<double>{0, 0, 0}), run(&LLogInfFuz, rb, empty));
}

TEST_F(OneInput, DisabledRulesTakeNoPart) {
  rb.m_ruleEnabled[0] = 0;
  // Only rule 1: heights / implications of rule 1 alone.
  EXPECT_EQ(literalSupMin(rb, {in.owned[0].get()}), run(&LZadInfFuz, rb, in));
  EXPECT_EQ(literalLogical(rb, {in.owned[0].get()}), run(&LLogInfFuz, rb, in));
  EXPECT_EQ((std::vector<double>{0, 0.25, 0.75}), run(&LZadInfFuz, rb, in));
}

namespace {

// Random rule bases: x1 one-sided (4 points), x2 two-sided (3 left and 3 right
// points: 5 in all), x3 one-sided (3 points); y one-sided (5 points).
struct RandomRules : ::testing::TestWithParam<int> {
  void build(int nAnt, int nRules) {
    addAntecedent(rb, oneSided("x1", 0, 3, 4));
    addAntecedent(rb, twoSided("x2", -2, 0, 2, 3, 3));
    if (nAnt == 3) addAntecedent(rb, oneSided("x3", 0, 1, 3));
    addSuccedent(rb, oneSided("y", 0, 4, 5));
    installDistinctRules(rb, nRules, {1});
    for (int r = 0; r < nRules; ++r) {
      for (int k = 0; k < nAnt; ++k) setDegrees(rb, k, r, random(rb.getPointCount(k)));
      setDegrees(rb, -1, r, random(5));
    }
    for (int k = 0; k < nAnt; ++k) {
      const std::vector<double> d = random(rb.getPointCount(k));
      CFuzzyDiscreteSet* set = new CFuzzyDiscreteSet(static_cast<int>(d.size()), d.data(),
                                                     rb.getVariable(k)->m_context->getUnivLow(),
                                                     rb.getVariable(k)->m_context->getUnivHigh());
      in.add(set);
      raw.push_back(set);
    }
  }
  // Degrees in eighths (many ties, zeros and ones) for even seeds, any double
  // in [0, 1] for odd ones.
  std::vector<double> random(int n) {
    std::vector<double> d(n);
    for (double& v : d) {
      if (GetParam() % 2 == 0) {
        const int q = static_cast<int>(engine() % 12);
        v = q >= 8 ? (q >= 10 ? 1.0 : 0.0) : q / 8.0;
      } else {
        v = std::uniform_real_distribution<double>(0, 1)(engine);
      }
    }
    return d;
  }
  std::mt19937 engine{static_cast<unsigned>(GetParam())};
  CRuleBase rb;
  FuzzyInputs in;
  std::vector<CFuzzyDiscreteSet*> raw;
};

}  // namespace

TEST_P(RandomRules, TwoInputsMatchTheLiteralTupleWalk) {
  build(2, 5);
  EXPECT_EQ(literalSupMin(rb, raw), run(&LZadInfFuz, rb, in));
  EXPECT_EQ(literalLogical(rb, raw), run(&LLogInfFuz, rb, in));
}

TEST_P(RandomRules, ThreeInputsMatchTheLiteralTupleWalk) {
  build(3, 6);
  EXPECT_EQ(literalSupMin(rb, raw), run(&LZadInfFuz, rb, in));
  EXPECT_EQ(literalLogical(rb, raw), run(&LLogInfFuz, rb, in));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomRules, ::testing::Range(1, 21));

TEST(FuzzyInputGrid, TheRightEndOfATwoSidedAntecedentTakesPart) {
  CRuleBase rb;
  addAntecedent(rb, twoSided("e", -2, 0, 2, 3, 3));
  addSuccedent(rb, oneSided("y", 0, 2, 3));
  installDistinctRules(rb, 1);
  // Input and antecedent meet only at index 4 (the high end), beyond the
  // right part's point count.
  setDegrees(rb, 0, 0, {0, 0, 0, 0, 1});
  setDegrees(rb, -1, 0, {0, 0.5, 1});
  FuzzyInputs in;
  const double input[5] = {0, 0, 0, 0, 0.75};
  in.add(new CFuzzyDiscreteBothsidedSet(3, 3, input, -2.0, 2.0, 0.0));
  EXPECT_EQ((std::vector<double>{0, 0.5, 0.75}), run(&LZadInfFuz, rb, in));
  // Logical: at index 4, 0.75 + (1 - 1 + c) - 1 = c - 0.25; at the other
  // tuples the input is 0.
  EXPECT_EQ((std::vector<double>{0, 0.25, 0.75}), run(&LLogInfFuz, rb, in));
}

TEST(FuzzyInputGrid, InputsAndAntecedentSetsMustLieOnTheWholeGrid) {
  CRuleBase rb;
  addAntecedent(rb, oneSided("x", 0, 2, 3));
  addAntecedent(rb, twoSided("e", -2, 0, 2, 3, 3));
  addSuccedent(rb, oneSided("y", 0, 2, 3));
  installDistinctRules(rb, 2);

  FuzzyInputs rightPartOnly;
  rightPartOnly.add(new CFuzzyDiscreteSet(3, 1.0, 0.0, 2.0));
  rightPartOnly.add(new CFuzzyDiscreteSet(3, 1.0, 0.0, 2.0));
  FuzzyInputs larger;
  larger.add(new CFuzzyDiscreteSet(4, 1.0, 0.0, 2.0));
  larger.add(new CFuzzyDiscreteSet(5, 1.0, -2.0, 2.0));
  FuzzyInputs missing;
  missing.add(new CFuzzyDiscreteSet(3, 1.0, 0.0, 2.0));
  missing.items.push_back(CInferenceInput());
  missing.items.back().m_set = nullptr;

  for (InferenceFunction method : {&LZadInfFuz, &LLogInfFuz}) {
    EXPECT_EQ("The fuzzy input of antecedent 2 does not have the 5 grid points of its variable.",
              errorOf([&] { delete method(&rb, rightPartOnly.data()); }));
    EXPECT_EQ("The fuzzy input of antecedent 1 does not have the 3 grid points of its variable.",
              errorOf([&] { delete method(&rb, larger.data()); }));
    EXPECT_EQ("The fuzzy input of antecedent 2 is missing.",
              errorOf([&] { delete method(&rb, missing.data()); }));
  }

  FuzzyInputs fitting;
  fitting.add(new CFuzzyDiscreteSet(3, 1.0, 0.0, 2.0));
  fitting.add(new CFuzzyDiscreteSet(5, 1.0, -2.0, 2.0));
  CFuzValue* value = static_cast<CFuzValue*>(rb.getCellValue(1, 1));
  delete value->m_fuzzySet;
  value->m_fuzzySet = new CFuzzyDiscreteSet(3, 1.0, 0.0, 2.0);
  for (InferenceFunction method : {&LZadInfFuz, &LLogInfFuz})
    EXPECT_EQ("The set of rule 2 in antecedent 2 does not have the 5 grid points of its variable.",
              errorOf([&] { delete method(&rb, fitting.data()); }));
}
