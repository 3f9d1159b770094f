// The inference methods on rule bases whose rules share values (several rules
// concluding the same consequent, several reading the same antecedent value),
// on grids large enough for the methods' shortcuts to matter, against plain
// point-by-point and tuple-by-tuple walks of the methods' definitions written
// here; degrees written in place into a value's set between two inferences;
// and the smooth defuzzification against its sampling definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assert_throw.h"
#include "fuzzyset/fuzzyset_param.h"
#include "inference/crisp_reference.h"
#include "inference/defuzz.h"
#include "inference/inference_fixture.h"
#include "inference/inference_methods.h"
#include "opers.h"

using namespace inference_test;

namespace {

const char* const kAntecedentTexts[] = {"sm", "me", "bi", "ve sm", "ro me"};
const char* const kConsequentTexts[] = {"sm", "me", "bi"};

// Random degrees shaped like expression sets: a trapezoid (rising, a
// plateau, falling) at a random place, its plateau at 1 or below, in eighths
// for even seeds (many ties, exact zeros and ones) and any double for odd
// ones; now and then a bump that breaks the shape.
std::vector<double> shape(std::mt19937& engine, int n, bool eighths) {
  std::uniform_int_distribution<int> at(0, n - 1);
  int p[4] = {at(engine), at(engine), at(engine), at(engine)};
  std::sort(p, p + 4);
  const double top = engine() % 3 == 0 ? 1.0 : (1 + engine() % 8) / 8.0;
  std::vector<double> d(n, 0.0);
  for (int i = 0; i < n; ++i) {
    double v = 0;
    if (i >= p[1] && i <= p[2])
      v = top;
    else if (i > p[0] && i < p[1])
      v = top * (i - p[0]) / (p[1] - p[0]);
    else if (i > p[2] && i < p[3])
      v = top * (p[3] - i) / (p[3] - p[2]);
    if (eighths) v = static_cast<int>(v * 8) / 8.0;
    d[i] = v;
  }
  if (engine() % 4 == 0) d[at(engine)] = eighths ? (engine() % 9) / 8.0 : 0.5;
  return d;
}

// A rule base over one-sided variables on [0, 1] of `points` grid points
// (antecedent 1 two-sided on [-1, 1] when asked), its cells drawn from small
// pools of texts so that values are shared, each value's set overwritten
// with a random shape, and random specificities (in halves, so that they
// tie).
struct SharedRules {
  SharedRules(int seed, int nAnt, int points, int nRules, bool twoSided = false)
      : engine(static_cast<unsigned>(seed)), eighths(seed % 2 == 0) {
    for (int k = 0; k < nAnt; ++k) {
      const std::string name = "x" + std::to_string(k + 1);
      if (k == 1 && twoSided)
        addAntecedent(
            rb, inference_test::twoSided(name.c_str(), -1, 0, 1, points / 2 + 1, points / 2 + 1));
      else
        addAntecedent(rb, oneSided(name.c_str(), 0, 1, points));
    }
    addSuccedent(rb, oneSided("y", 0, 1, points));
    CRuleList list;
    for (int r = 0; r < nRules; ++r) {
      CRuleStrings rule;
      for (int k = 0; k < nAnt; ++k) rule.m_terms.push_back(kAntecedentTexts[engine() % 5]);
      rule.m_terms.push_back(kConsequentTexts[engine() % 3]);
      rule.m_enabled = engine() % 7 != 0;
      list.m_rules.push_back(rule);
    }
    rb.setRules(list);
    std::vector<CValue*> shaped;
    for (int v = -1; v < nAnt; ++v)
      for (int r = 0; r < nRules; ++r) {
        CValue* value = rb.getCellValue(v, r);
        if (std::find(shaped.begin(), shaped.end(), value) != shaped.end()) continue;
        shaped.push_back(value);
        setDegrees(rb, v, r, shape(engine, rb.getPointCount(v), eighths));
      }
    for (int r = 0; r < nRules; ++r) rb.m_ruleSpecificity[r] = 0.5 * (engine() % 3);
  }

  std::vector<double> inputs() {
    std::vector<double> x;
    for (int k = 0; k < rb.getAntecedentCount(); ++k) {
      const double lo = rb.getVariable(k)->m_context->getUnivLow();
      const double hi = rb.getVariable(k)->m_context->getUnivHigh();
      const int n = rb.getPointCount(k);
      // Even seeds: grid points, where degrees are read exactly.
      if (eighths)
        x.push_back(lo + (hi - lo) * static_cast<int>(engine() % n) / (n - 1));
      else
        x.push_back(std::uniform_real_distribution<double>(lo, hi)(engine));
    }
    return x;
  }

  std::mt19937 engine;
  bool eighths;
  CRuleBase rb;
};

// --- the methods as defined, point by point ---------------------------------------

using kyntest::CrispReference;

// Every crisp set-producing method against its definition: degrees, fired
// flags and fired count.
void expectCrispMethodsAsDefined(CRuleBase& rb, const std::vector<double>& x) {
  {
    CrispReference ref(rb, x);
    EXPECT_EQ(ref.conjunctive(), infer(&LLogInfCrisp, rb, x));
    EXPECT_EQ(ref.fired, firedOf(rb));
    EXPECT_EQ(ref.firedCount(), rb.m_firedCount);
  }
  {
    CrispReference ref(rb, x);
    EXPECT_EQ(ref.deduction(), infer(&LLogInfPreCrisp, rb, x));
    EXPECT_EQ(ref.fired, firedOf(rb));
    EXPECT_EQ(ref.firedCount(), rb.m_firedCount);
  }
  const CMinTNorm minimum;
  const CProductTNorm product;
  const CLukasiewiczTNorm lukasiewicz;
  const std::pair<InferenceFunction, const C2ArgOper*> forms[] = {
      {&LZadInfCrisp, &minimum}, {&LZadInfCrispProd, &product}, {&LZadInfCrispLuk, &lukasiewicz}};
  for (const auto& form : forms) {
    CrispReference ref(rb, x);
    EXPECT_EQ(ref.disjunctive(*form.second), infer(form.first, rb, x));
    EXPECT_EQ(ref.fired, firedOf(rb));
    EXPECT_EQ(ref.firedCount(), rb.m_firedCount);
  }
}

// --- the fuzzy-input compositions as defined, tuple by tuple ---------------------------

template <class Visit>
void forEachTuple(CRuleBase& rb, Visit visit) {
  const int nAnt = rb.getAntecedentCount();
  std::vector<int> sizes(nAnt), t(nAnt, 0);
  for (int k = 0; k < nAnt; ++k) sizes[k] = rb.getPointCount(k);
  t[0] = -1;
  while (NextIndexTuple(nAnt, sizes.data(), t.data())) visit(t);
}

double antecedentAt(CRuleBase& rb, int k, int r, int i) {
  return static_cast<CFuzValue*>(rb.getCellValue(k, r))->m_fuzzySet->valueAt(&i);
}

std::vector<double> supMinByTuples(CRuleBase& rb, const std::vector<CFuzzyDiscreteSet*>& in) {
  const int n = rb.getPointCount(-1);
  CrispReference ref(rb, {});
  std::vector<double> result(n, 0.0);
  forEachTuple(rb, [&](const std::vector<int>& t) {
    double m = 1;
    for (size_t k = 0; k < t.size(); ++k) m = std::min(m, in[k]->valueAt(&t[k]));
    std::vector<double> acc(n, 0.0);
    for (int r = 0; r < rb.getRuleCount(); ++r) {
      if (!ref.enabled(r)) continue;
      double d = 1;
      for (size_t k = 0; k < t.size(); ++k) d = std::min(d, antecedentAt(rb, k, r, t[k]));
      for (int j = 0; j < n; ++j) acc[j] = std::max(acc[j], std::min(d, ref.consequent(r, j)));
    }
    for (int j = 0; j < n; ++j) result[j] = std::max(result[j], std::min(m, acc[j]));
  });
  return result;
}

std::vector<double> logicalByTuples(CRuleBase& rb, const std::vector<CFuzzyDiscreteSet*>& in) {
  const CLukasiewiczImplication implication;
  const CLukasiewiczTNorm tnorm;
  const int n = rb.getPointCount(-1);
  CrispReference ref(rb, {});
  std::vector<double> result(n, 0.0);
  forEachTuple(rb, [&](const std::vector<int>& t) {
    double m = 1;
    for (size_t k = 0; k < t.size(); ++k) {
      const double v = in[k]->valueAt(&t[k]);
      if (v == 0) return;
      m = std::min(m, v);
    }
    std::vector<double> acc(n, 1.0);
    for (int r = 0; r < rb.getRuleCount(); ++r) {
      if (!ref.enabled(r)) continue;
      double d = 1;
      for (size_t k = 0; k < t.size() && d != 0; ++k) d = std::min(d, antecedentAt(rb, k, r, t[k]));
      for (int j = 0; j < n; ++j) {
        if (acc[j] == 0 || ref.consequent(r, j) == 1) continue;
        acc[j] = std::min(acc[j], implication(d, ref.consequent(r, j)));
      }
    }
    for (int j = 0; j < n; ++j)
      if (result[j] != 1) result[j] = std::max(result[j], tnorm(m, acc[j]));
  });
  return result;
}

// Fuzzy inputs, one per antecedent, on its grid, handed over as 8-byte items.
struct FuzzyInputSets {
  explicit FuzzyInputSets(SharedRules& rules) {
    CRuleBase& rb = rules.rb;
    for (int k = 0; k < rb.getAntecedentCount(); ++k) {
      const std::vector<double> d = shape(rules.engine, rb.getPointCount(k), rules.eighths);
      const CSettings* context = rb.getVariable(k)->m_context;
      sets.emplace_back(new CFuzzyDiscreteSet(static_cast<int>(d.size()), d.data(),
                                              context->getUnivLow(), context->getUnivHigh()));
      raw.push_back(sets.back().get());
      CInferenceInput item;
      item.m_set = sets.back().get();
      items.push_back(item);
    }
  }
  const double* data() const { return &items[0].m_value; }
  std::vector<std::unique_ptr<CFuzzyDiscreteSet>> sets;
  std::vector<CFuzzyDiscreteSet*> raw;
  std::vector<CInferenceInput> items;
};

std::vector<double> runFuzzy(InferenceFunction method, CRuleBase& rb, const FuzzyInputSets& in) {
  std::unique_ptr<CFuzzyDiscreteSet> set(method(&rb, in.data()));
  return degreesOf(set.get());
}

struct Seeds : ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(Seeds, CrispMethodsOnSharedValuesMatchTheirDefinitions) {
  SharedRules rules(GetParam(), 2, 41, 18, GetParam() % 3 == 0);
  if (rules.eighths) {
    rules.rb.m_pbldLow = 0.25;
    rules.rb.m_pbldHigh = 0.75;
  }
  for (int trial = 0; trial < 8; ++trial) expectCrispMethodsAsDefined(rules.rb, rules.inputs());
}

TEST_P(Seeds, FuzzyInputCompositionsOnSharedValuesMatchTheTupleWalk) {
  for (int nAnt : {2, 3}) {
    SharedRules rules(GetParam(), nAnt, nAnt == 2 ? 41 : 17, nAnt == 2 ? 16 : 30);
    const FuzzyInputSets in(rules);
    EXPECT_EQ(supMinByTuples(rules.rb, in.raw), runFuzzy(&LZadInfFuz, rules.rb, in)) << nAnt;
    EXPECT_EQ(logicalByTuples(rules.rb, in.raw), runFuzzy(&LLogInfFuz, rules.rb, in)) << nAnt;
  }
}

INSTANTIATE_TEST_SUITE_P(Random, Seeds, ::testing::Range(1, 25));

// Broad input sets (most tuples count) over rules whose consequents overlap:
// the logical composition's bounds leave out most tuples here.
TEST(LogicalComposition, BroadInputsOverOverlappingConsequentsMatchTheTupleWalk) {
  for (int seed = 1; seed <= 6; ++seed) {
    SharedRules rules(seed, 2, 61, 25);
    FuzzyInputSets in(rules);
    for (auto& set : in.sets)
      for (int i = 0; i < set->m_totalMembNum; ++i)
        set->m_values[i] = std::max(set->m_values[i], seed % 2 == 0 ? 0.75 : 0.6180339887);
    EXPECT_EQ(logicalByTuples(rules.rb, in.raw), runFuzzy(&LLogInfFuz, rules.rb, in)) << seed;
  }
}

// --- degrees written in place -----------------------------------------------------------

namespace {

// Two rule bases built alike; `written` gets its degrees written in place
// after an inference, `fresh` gets the same degrees through setValues before
// its first inference.
struct InPlace : ::testing::Test {
  void SetUp() override {
    for (CRuleBase* rb : {&written, &fresh}) {
      addAntecedent(*rb, oneSided("x", 0, 1, 5));
      addSuccedent(*rb, oneSided("y", 0, 1, 5));
      CRuleList list;
      for (const char* text : {"sm", "bi"}) {
        CRuleStrings rule;
        rule.m_terms = {text, text};
        rule.m_enabled = true;
        list.m_rules.push_back(rule);
      }
      rb->setRules(list);
      setDegrees(*rb, 0, 0, {1, 1, 0.5, 0, 0});
      setDegrees(*rb, 0, 1, {0, 0, 0.5, 1, 1});
      setDegrees(*rb, -1, 0, {1, 0.5, 0, 0, 0});
      setDegrees(*rb, -1, 1, {0, 0, 0, 0.5, 1});
    }
    // The table of `written` is built and reads these degrees.
    for (InferenceFunction method : methods()) infer(method, written, {0.5});
  }
  static std::vector<InferenceFunction> methods() {
    return {&LLogInfCrisp, &LLogInfPreCrisp, &LZadInfCrisp, &LZadInfCrispProd, &LZadInfCrispLuk};
  }
  // Writes degree i of the set of the cell (var, r) of both rule bases: in
  // place into `written`, through a fresh array into `fresh`.
  void write(int var, int r, int i, double degree) {
    static_cast<CFuzValue*>(written.getCellValue(var, r))->m_fuzzySet->m_values[i] = degree;
    std::vector<double> d =
        degreesOf(static_cast<CFuzValue*>(fresh.getCellValue(var, r))->m_fuzzySet);
    d[i] = degree;
    setDegrees(fresh, var, r, d);
  }
  void expectSameResults(const std::vector<double>& x) {
    for (InferenceFunction method : methods()) {
      EXPECT_EQ(infer(method, fresh, x), infer(method, written, x));
      EXPECT_EQ(firedOf(fresh), firedOf(written));
      EXPECT_EQ(fresh.m_firedCount, written.m_firedCount);
    }
  }
  CRuleBase written;
  CRuleBase fresh;
};

}  // namespace

TEST_F(InPlace, ConsequentDegreesWrittenInPlaceAreReadByTheNextInference) {
  // Beyond the consequent's old non-zero range, and within it.
  write(-1, 0, 4, 0.75);
  write(-1, 1, 1, 0.25);
  expectSameResults({0.5});
  expectSameResults({0.3});
  // A consequent made 0 everywhere.
  for (int i = 0; i < 5; ++i) write(-1, 1, i, 0);
  expectSameResults({0.8});
  // By hand, the disjunctive form with the minimum at x = 0.5 (both rules at
  // 0.5): rule 0's consequent (1, 0.5, 0, 0, 0.75) clipped at 0.5, rule 1's
  // all 0.
  EXPECT_EQ((std::vector<double>{0.5, 0.5, 0, 0, 0.5}), infer(&LZadInfCrisp, written, {0.5}));
}

TEST_F(InPlace, AntecedentDegreesWrittenInPlaceAreReadByTheNextInference) {
  write(0, 0, 2, 1);
  write(0, 1, 3, 0.25);
  expectSameResults({0.5});
  expectSameResults({0.7});
}

TEST_F(InPlace, FuzzyInputMethodsReadDegreesWrittenInPlace) {
  const double d[5] = {0, 0.5, 1, 0.5, 0};
  CFuzzyDiscreteSet input(5, d, 0.0, 1.0);
  CInferenceInput item;
  item.m_set = &input;
  for (InferenceFunction method : {&LZadInfFuz, &LLogInfFuz})
    delete method(&written, &item.m_value);
  // Beyond rule 1's old consequent range, where rule 0's consequent is 0.
  write(-1, 1, 2, 0.5);
  write(0, 0, 4, 0.75);
  for (InferenceFunction method : {&LZadInfFuz, &LLogInfFuz}) {
    std::unique_ptr<CFuzzyDiscreteSet> a(method(&fresh, &item.m_value));
    std::unique_ptr<CFuzzyDiscreteSet> b(method(&written, &item.m_value));
    EXPECT_EQ(degreesOf(a.get()), degreesOf(b.get()));
  }
}

TEST_F(InPlace, AConsequentDegreeOutOfRangeWrittenInPlaceFailsTheTNormsAssertion) {
  static_cast<CFuzValue*>(written.getCellValue(-1, 0))->m_fuzzySet->m_values[1] = 1.5;
  EXPECT_KYN_ASSERT(delete LZadInfCrisp(&written, std::vector<double>{0.5}.data()),
                    "(b >= 0) && (b <= 1)");
  EXPECT_KYN_ASSERT(delete LLogInfCrisp(&written, std::vector<double>{0.5}.data()),
                    "(b >= 0) && (b <= 1)");
}

// --- the smooth defuzzification ---------------------------------------------------------

namespace {

// The smooth defuzzification by its definition: triangles of half-width a
// tenth of each universe around the inputs, samples 2 e 0.999 / (resolution
// 8 / 10) apart from each triangle's left end, position 0 fastest, the
// simple DEE of the inference at each sample weighed by the product of the
// triangles' degrees.
double smoothByDefinition(CRuleBase& rb, const std::vector<double>& x) {
  const int nAnt = rb.getAntecedentCount();
  std::vector<std::unique_ptr<CFuzzyTriangSet>> triangles;
  std::vector<double> steps;
  for (int k = 0; k < nAnt; ++k) {
    const double lo = rb.getVariable(k)->m_context->getUnivLow();
    const double hi = rb.getVariable(k)->m_context->getUnivHigh();
    const double e = (hi - lo) / 10;
    triangles.emplace_back(
        new CFuzzyTriangSet(std::max(x[k] - e, lo), x[k], std::min(x[k] + e, hi), lo, hi));
    steps.push_back(2 * e * 0.999 / (rb.m_smoothResolution * 8 / 10));
  }
  std::vector<double> sample(nAnt);
  for (int k = 0; k < nAnt; ++k) sample[k] = triangles[k]->m_leftSupp;
  double sumW = 0;
  double sumWY = 0;
  for (;;) {
    CFuzzyDiscreteSet* sets[1] = {rb.m_infMethod(&rb, sample.data())};
    double y = 0;
    SimpDefuzzLingExpression(&rb, sets, &y);
    double w = 1;
    for (int k = 0; k < nAnt; ++k) w *= triangles[k]->membership(&sample[k]);
    sumW += w;
    sumWY += w * y;
    int k = 0;
    for (; k < nAnt; ++k) {
      sample[k] += steps[k];
      if (sample[k] <= triangles[k]->m_rightSupp) break;
      sample[k] = triangles[k]->m_leftSupp;
    }
    if (k == nAnt) break;
  }
  return sumW != 0 ? sumWY / sumW : 0;
}

// LZadInfCrisp under another name: a method the smooth defuzzification does
// not know, so it takes the plain walk.
CFuzzyDiscreteSet* unknownMethod(CRuleBase* rb, const double* inputs) {
  return LZadInfCrisp(rb, inputs);
}

}  // namespace

TEST(SmoothDefuzzification, MatchesItsSamplingDefinitionAndLeavesTheLastSamplesFlags) {
  for (int seed = 1; seed <= 4; ++seed) {
    SharedRules rules(seed, 2, 31, 12);
    CRuleBase& rb = rules.rb;
    rb.m_smoothResolution = 40;
    for (InferenceFunction method :
         {&LLogInfPreCrisp, &LLogInfCrisp, &LZadInfCrisp, &LZadInfCrispLuk, &unknownMethod}) {
      rb.m_infMethod = method;
      const std::vector<double> x = rules.inputs();
      const double expected = smoothByDefinition(rb, x);
      const std::vector<int> lastFired = firedOf(rb);
      const int lastCount = rb.m_firedCount;
      delete rb.m_infMethod(&rb, x.data());  // the inputs of the last inference
      CFuzzyDiscreteSet kept(31, 0.0, 0.0, 1.0);
      CFuzzyDiscreteSet* sets[1] = {&kept};
      double out = -1;
      SmoothDeffuzLingExpr(&rb, sets, &out);
      EXPECT_EQ(expected, out) << seed;
      EXPECT_EQ(lastFired, firedOf(rb)) << seed;
      EXPECT_EQ(lastCount, rb.m_firedCount) << seed;
      for (int k = 0; k < 2; ++k) EXPECT_EQ(x[k], rb.m_inputValues[k].m_value);
    }
  }
}
