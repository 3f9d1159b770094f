// Speed of rule-base preparation, crisp inference with its usual
// defuzzification (computeOutput) and the two fuzzy-input methods, on
// generated rule bases: every combination of five standard terms per input
// (25 rules for 2 inputs, 125 for 3), 301 grid points per variable.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_base.h"
#include "lingset/lingset_new.h"
#include "parser_expression/hedge_model.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_rulelist.h"
#include "rulebase/rulebase_variable.h"

namespace {

const int kPoints = 301;
const char* const kInputTerms[5] = {"ve sm", "ml sm", "me", "ml bi", "ve bi"};
const char* const kOutputTerms[5] = {"ex sm", "sm", "me", "bi", "ex bi"};

CLingVariable* newVariable(const std::string& name) {
  return new CLingVariable(strdup(name.c_str()),
                           new CNewLSettings(CExprModel::getDefault(), 0.0, 1.0, 0.4), kPoints, 0);
}

// A full grid of rules: input terms t_0..t_{n-1} conclude the output term of
// index round(mean of the t_k).
std::unique_ptr<CRuleBase> makeRuleBase(int nInputs) {
  std::unique_ptr<CRuleBase> rb(new CRuleBase());
  for (int k = 0; k < nInputs; ++k)
    rb->m_antecedents.putAt(k, newVariable("x" + std::to_string(k + 1)));
  rb->m_succedents.putAt(0, newVariable("y"));
  CRuleList list;
  int rules = 1;
  for (int k = 0; k < nInputs; ++k) rules *= 5;
  for (int r = 0; r < rules; ++r) {
    CRuleStrings rule;
    int code = r;
    int sum = 0;
    for (int k = 0; k < nInputs; ++k) {
      rule.m_terms.push_back(kInputTerms[code % 5]);
      sum += code % 5;
      code /= 5;
    }
    rule.m_terms.push_back(kOutputTerms[(2 * sum + nInputs) / (2 * nInputs)]);
    rule.m_enabled = true;
    list.m_rules.push_back(rule);
  }
  rb->setRules(list);
  return rb;
}

// Input tuples spread over the universe, so that different rules fire.
std::vector<double> inputTuples(int nInputs, int count) {
  std::vector<double> x;
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < nInputs; ++k) x.push_back(((i * (7 + 3 * k)) % count + 0.5) / count);
  return x;
}

// Preparing again with nothing changed, as the output variable block does at
// every step while the intervals stay: every value keeps its set.
void BM_Prepare(benchmark::State& state) {
  std::unique_ptr<CRuleBase> rb = makeRuleBase(static_cast<int>(state.range(0)));
  for (auto _ : state) rb->prepare();
  state.SetLabel(std::to_string(rb->getRuleCount()) + " rules");
}
BENCHMARK(BM_Prepare)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// Preparing after every variable's interval moved: every distinct cell text
// parsed and sampled again.
void BM_PrepareNewBounds(benchmark::State& state) {
  std::unique_ptr<CRuleBase> rb = makeRuleBase(static_cast<int>(state.range(0)));
  const int nAnt = rb->getAntecedentCount();
  double high = 1.0;
  for (auto _ : state) {
    high = high == 1.0 ? 1.5 : 1.0;
    for (int i = -1; i < nAnt; ++i) rb->getVariable(i)->m_context->setUnivHigh(high);
    rb->prepare();
  }
  state.SetLabel(std::to_string(rb->getRuleCount()) + " rules");
}
BENCHMARK(BM_PrepareNewBounds)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// computeOutput with inference row `method` of g_crispInfMethods and
// defuzzification row `defuzz` of g_defuzzMethods.
void computeOutput(benchmark::State& state, int method, int defuzz) {
  const int nInputs = static_cast<int>(state.range(0));
  std::unique_ptr<CRuleBase> rb = makeRuleBase(nInputs);
  rb->m_infMethod = g_crispInfMethods[method].inference();
  rb->m_defuzzMethod = g_defuzzMethods[defuzz].defuzzification();
  const int count = 64;
  const std::vector<double> tuples = inputTuples(nInputs, count);
  std::vector<double> x(nInputs);
  int i = 0;
  for (auto _ : state) {
    std::memcpy(x.data(), &tuples[nInputs * i], sizeof(double) * nInputs);
    benchmark::DoNotOptimize(rb->computeOutput(x.data()));
    i = (i + 1) % count;
  }
  state.SetLabel(std::string(g_crispInfMethods[method].m_shortName) + " + " +
                 g_defuzzMethods[defuzz].m_shortName);
}

void BM_LogicalDeduction_DEE(benchmark::State& s) { computeOutput(s, 0, 2); }
void BM_FuzzyApproxCNF_ModCOG(benchmark::State& s) { computeOutput(s, 1, 1); }
void BM_FuzzyApproxMin_COG(benchmark::State& s) { computeOutput(s, 2, 0); }
void BM_FuzzyApproxProd_COG(benchmark::State& s) { computeOutput(s, 3, 0); }
void BM_FuzzyApproxLuk_COG(benchmark::State& s) { computeOutput(s, 4, 0); }
BENCHMARK(BM_LogicalDeduction_DEE)->Arg(2)->Arg(3);
BENCHMARK(BM_FuzzyApproxCNF_ModCOG)->Arg(2)->Arg(3);
BENCHMARK(BM_FuzzyApproxMin_COG)->Arg(2)->Arg(3);
BENCHMARK(BM_FuzzyApproxProd_COG)->Arg(2)->Arg(3);
BENCHMARK(BM_FuzzyApproxLuk_COG)->Arg(2)->Arg(3);

// Fuzzy inputs as another rule base would hand them over: the result of a
// fuzzy approximation, one per input, on the antecedents' grids.
void fuzzyInference(benchmark::State& state, InferenceFunction method) {
  const int nInputs = static_cast<int>(state.range(0));
  std::unique_ptr<CRuleBase> rb = makeRuleBase(nInputs);
  std::vector<std::unique_ptr<CFuzzyDiscreteSet>> owned;
  std::vector<CInferenceInput> in(nInputs);
  const std::vector<double> tuples = inputTuples(nInputs, 5);
  for (int k = 0; k < nInputs; ++k) {
    owned.emplace_back(LZadInfCrisp(rb.get(), &tuples[nInputs * (k + 1)]));
    owned.back()->clearTemp();
    in[k].m_set = owned.back().get();
  }
  for (auto _ : state) {
    CFuzzyDiscreteSet* result = method(rb.get(), &in[0].m_value);
    benchmark::DoNotOptimize(result->m_values);
    delete result;
  }
}

// The smooth defuzzification after an inference by `method` (a row of
// g_crispInfMethods): it runs the inference again at 81 samples per input.
void smoothDefuzzification(benchmark::State& state, int method) {
  const int nInputs = static_cast<int>(state.range(0));
  std::unique_ptr<CRuleBase> rb = makeRuleBase(nInputs);
  rb->m_infMethod = g_crispInfMethods[method].inference();
  rb->m_defuzzMethod = &SmoothDeffuzLingExpr;
  const int count = 8;
  const std::vector<double> tuples = inputTuples(nInputs, count);
  std::vector<double> x(nInputs);
  int i = 0;
  for (auto _ : state) {
    std::memcpy(x.data(), &tuples[nInputs * i], sizeof(double) * nInputs);
    benchmark::DoNotOptimize(rb->computeOutput(x.data()));
    i = (i + 1) % count;
  }
  state.SetLabel(std::string(g_crispInfMethods[method].m_shortName) + " + SmoothDeffuzLingExpr");
}

void BM_Smooth_LogicalDeduction(benchmark::State& s) { smoothDefuzzification(s, 0); }
void BM_Smooth_FuzzyApproxMin(benchmark::State& s) { smoothDefuzzification(s, 2); }
BENCHMARK(BM_Smooth_LogicalDeduction)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smooth_FuzzyApproxMin)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_LZadInfFuz(benchmark::State& s) { fuzzyInference(s, &LZadInfFuz); }
void BM_LLogInfFuz(benchmark::State& s) { fuzzyInference(s, &LLogInfFuz); }
BENCHMARK(BM_LZadInfFuz)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LLogInfFuz)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
