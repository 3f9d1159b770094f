// This library side by side with fuzzylite, a mature fuzzy-logic library for
// C++, on the same controllers in one process: one crisp evaluation, one model
// step as the blocks run it, one step of the heater example, and loading a
// controller from text. Every pair runs interleaved with the others, repeated,
// and the report ends with the ratio of the medians per row and the heap
// allocations per call. See the README, "Benchmarks".
#include <benchmark/benchmark.h>
#include <fl/Headers.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "alloc_counter.h"
#include "block_system.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "parser_expression/hedge_model.h"
#include "peer_controllers.h"
#include "peer_report.h"
#include "rb_read.h"
#include "rulebase/rulebase_base.h"

namespace {

using kynbench::allocationCount;

// The triangle controller as a rule-base file (written once per run).
std::string g_trianglePath;

const std::string& heaterPath() {
  static const std::string path = std::string(KYN_SOURCE_DIR) + "/examples/models/heater.rb";
  return path;
}

// Input pairs spread over [0, 1]^2, so that different rules fire from one
// call to the next.
std::vector<double> triangleInputs() {
  const int count = 64;
  std::vector<double> x;
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < 2; ++k) x.push_back(((i * (7 + 3 * k)) % count + 0.5) / count);
  return x;
}

// The heater model's source values (temperature, cooling), step by step.
const std::vector<double> kHeaterInputs = {12, 4, 15, 3, 18, 2, 20, 1, 22, 0.5, 24, 0};

// Runs body(i) once per iteration with i cycling through count cases, and
// reports the heap allocations per call.
template <class Body>
void measure(benchmark::State& state, int count, Body body) {
  int i = 0;
  body(i);  // a first call outside the count, as a long run has had
  const unsigned long long before = allocationCount();
  for (auto _ : state) {
    body(i);
    i = i + 1 == count ? 0 : i + 1;
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["allocs"] = static_cast<double>(allocationCount() - before) / calls;
}

// --- one crisp evaluation -------------------------------------------------------

void evaluateKyn(benchmark::State& state) {
  std::unique_ptr<CRuleBase> rb(loadRuleBase(g_trianglePath.c_str(), CExprModel::getDefault()));
  rb->m_infMethod = &LZadInfCrisp;
  rb->m_defuzzMethod = &SimpleCenterOfGravity;
  const std::vector<double> inputs = triangleInputs();
  double x[2];
  measure(state, static_cast<int>(inputs.size() / 2), [&](int i) {
    x[0] = inputs[2 * i];
    x[1] = inputs[2 * i + 1];
    benchmark::DoNotOptimize(rb->computeOutput(x));
  });
}

void evaluateFuzzylite(benchmark::State& state) {
  std::unique_ptr<fl::Engine> engine(fl::FllImporter().fromString(kynbench::triangleFllText()));
  fl::InputVariable* x1 = engine->getInputVariable(0);
  fl::InputVariable* x2 = engine->getInputVariable(1);
  fl::OutputVariable* y = engine->getOutputVariable(0);
  const std::vector<double> inputs = triangleInputs();
  measure(state, static_cast<int>(inputs.size() / 2), [&](int i) {
    x1->setValue(inputs[2 * i]);
    x2->setValue(inputs[2 * i + 1]);
    engine->process();
    benchmark::DoNotOptimize(y->getValue());
  });
}

// --- one model step as the blocks run it ---------------------------------------

void modelStepKyn(benchmark::State& state) {
  // Method number 3: disjunctive fuzzy approximation with the minimum.
  BlockSystem system(g_trianglePath, 2, {{0, 1}, {0, 1}}, 0, 1);
  const std::vector<double> inputs = triangleInputs();
  measure(state, static_cast<int>(inputs.size() / 2), [&](int i) { system.step(&inputs[2 * i]); });
  if (system.levels().m_outputs.size() != 5) std::abort();
}

// --- one step of the heater example --------------------------------------------

void heaterStepKyn(benchmark::State& state) {
  // Method number 1: perception-based logical deduction, as heater.json.
  BlockSystem system(heaterPath(), 0, {{10, 26}, {0, 5}}, 0, 100);
  measure(state, static_cast<int>(kHeaterInputs.size() / 2),
          [&](int i) { system.step(&kHeaterInputs[2 * i]); });
  if (system.levels().m_outputs.size() != 3) std::abort();
}

void heaterStepFuzzylite(benchmark::State& state) {
  std::unique_ptr<CRuleBase> rb(loadRuleBase(heaterPath().c_str(), CExprModel::getDefault()));
  std::unique_ptr<fl::Engine> engine(kynbench::engineFromSampledSets(*rb));
  fl::InputVariable* temperature = engine->getInputVariable(0);
  fl::InputVariable* cooling = engine->getInputVariable(1);
  fl::OutputVariable* power = engine->getOutputVariable(0);
  measure(state, static_cast<int>(kHeaterInputs.size() / 2), [&](int i) {
    temperature->setValue(kHeaterInputs[2 * i]);
    cooling->setValue(kHeaterInputs[2 * i + 1]);
    engine->process();
    benchmark::DoNotOptimize(power->getValue());
  });
}

// --- loading -------------------------------------------------------------------

void loadKyn(benchmark::State& state) {
  measure(state, 1,
          [&](int) { delete loadRuleBase(g_trianglePath.c_str(), CExprModel::getDefault()); });
}

void loadFuzzylite(benchmark::State& state) {
  const std::string text = kynbench::triangleFllText();
  measure(state, 1, [&](int) { delete fl::FllImporter().fromString(text); });
}

// Both libraries give nearly the same output for the triangle controller:
// the same rules, sets read on grids of 301 points (this library) or exactly
// (the peer), centroids over 301 points.
void checkAgreement() {
  std::unique_ptr<CRuleBase> rb(loadRuleBase(g_trianglePath.c_str(), CExprModel::getDefault()));
  rb->m_infMethod = &LZadInfCrisp;
  rb->m_defuzzMethod = &SimpleCenterOfGravity;
  std::unique_ptr<fl::Engine> engine(fl::FllImporter().fromString(kynbench::triangleFllText()));
  double worst = 0;
  const std::vector<double> inputs = triangleInputs();
  for (std::size_t i = 0; i + 1 < inputs.size(); i += 2) {
    double x[2] = {inputs[i], inputs[i + 1]};
    const double own = rb->computeOutput(x);
    engine->getInputVariable(0)->setValue(inputs[i]);
    engine->getInputVariable(1)->setValue(inputs[i + 1]);
    engine->process();
    const double peer = engine->getOutputVariable(0)->getValue();
    if (std::abs(own - peer) > worst) worst = std::abs(own - peer);
  }
  std::printf("triangle controller: outputs of the two libraries differ by at most %.4f\n", worst);
}

std::string writeTriangleFile() {
  char path[] = "/tmp/kyn_peer_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "";
  const std::string text = kynbench::triangleRuleBaseText();
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok ? path : "";
}

}  // namespace

int main(int argc, char** argv) {
  g_trianglePath = writeTriangleFile();
  if (g_trianglePath.empty()) {
    std::fprintf(stderr, "cannot write the controller file in /tmp\n");
    return 1;
  }
  // Interleaved repetitions with medians unless the command line says
  // otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::vector<std::string> defaults = {
      "--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true",
      "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.2"};
  for (std::string& option : defaults) {
    const std::string name = option.substr(0, option.find('='));
    bool given = false;
    for (int i = 1; i < argc; ++i) given |= std::strncmp(argv[i], name.c_str(), name.size()) == 0;
    if (!given) args.insert(args.begin() + 1, &option[0]);
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);

  const benchmark::TimeUnit us = benchmark::kMicrosecond;
  benchmark::RegisterBenchmark("evaluate/kyn", evaluateKyn)->Unit(us);
  benchmark::RegisterBenchmark("evaluate/fuzzylite", evaluateFuzzylite)->Unit(us);
  benchmark::RegisterBenchmark("model_step/kyn", modelStepKyn)->Unit(us);
  benchmark::RegisterBenchmark("model_step/fuzzylite", evaluateFuzzylite)->Unit(us);
  benchmark::RegisterBenchmark("heater_step/kyn", heaterStepKyn)->Unit(us);
  benchmark::RegisterBenchmark("heater_step/fuzzylite", heaterStepFuzzylite)->Unit(us);
  benchmark::RegisterBenchmark("load/kyn", loadKyn)->Unit(us);
  benchmark::RegisterBenchmark("load/fuzzylite", loadFuzzylite)->Unit(us);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  checkAgreement();
  kynbench::PeerReporter reporter(
      {{"evaluate", "crisp evaluation, 2 x 5 triangles, 25 rules, min/max, COG", 0.20},
       {"model_step", "model step of that controller (fuzzylite: one evaluation)", 0.40},
       {"heater_step", "model step of examples/models/heater", 0.15},
       {"load", "loading the 25-rule controller from text", 0.35}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::remove(g_trianglePath.c_str());
  return 0;
}
