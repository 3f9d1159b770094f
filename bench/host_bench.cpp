// What a long run of the heater model costs per step in the model runner,
// against the same step run in process through the blocks' nodes. Every row
// runs whole runs of a given number of steps of examples/models/heater.json,
// whose sources repeat their values over and over, so that every step infers
// from another input pair:
//
//   in_process   the steps through the nodes of the five blocks, no host
//   kynsim_run   what kynsim does once the model file is read: the
//                plug-ins' methods called through the host and the sink's
//                table printed to /dev/null at the end
//   host_steps   the same run without the table
//
// The repetitions run interleaved and the medians compare; "step_time" is
// the time of one step, "allocs" the heap allocations per step. Under
// callgrind (--benchmark_min_time=0 --benchmark_repetitions=1 runs a row
// once) the difference between the /20000 and /10000 rows, divided by
// 10000, is the instruction count of one step without what a run costs
// once. See the README, "Benchmarks".
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "alloc_counter.h"
#include "block_system.h"
#include "model.h"
#include "simulation.h"
#include "sink_report.h"

namespace {

using nlohmann::json;

const std::string kModelDir = std::string(KYN_SOURCE_DIR) + "/examples/models";

const json& heaterJson() {
  static const json model = [] {
    std::ifstream in(kModelDir + "/heater.json");
    return json::parse(in);
  }();
  return model;
}

const json& blockOfKind(const std::string& kind, int index = 0) {
  for (const json& b : heaterJson()["blocks"]) {
    if (b["kind"] == kind && index-- == 0) return b;
  }
  throw std::runtime_error("heater.json has no block of kind " + kind);
}

// The rule-base path of the model, found from the source folder.
std::string ruleBasePath() {
  return std::string(KYN_SOURCE_DIR) + "/" + blockOfKind("tambour")["params"][0].get<std::string>();
}

// heater.json for the given number of steps: each source's values repeated
// to that length, the rule base named by its full path.
std::string modelText(int steps) {
  json model = heaterJson();
  model["steps"] = steps;
  for (json& b : model["blocks"]) {
    if (b["kind"] == "source") {
      const json values = b["values"];
      json repeated = json::array();
      for (int k = 0; k < steps; ++k) repeated.push_back(values[k % values.size()]);
      b["values"] = repeated;
    } else if (b["kind"] == "tambour") {
      b["params"][0] = ruleBasePath();
    }
  }
  return model.dump();
}

// The sources' value pairs (temperature, cooling), step by step.
std::vector<double> sourcePairs() {
  const json& first = blockOfKind("source", 0)["values"];
  const json& second = blockOfKind("source", 1)["values"];
  std::vector<double> pairs;
  for (std::size_t k = 0; k < first.size(); ++k) {
    pairs.push_back(first[k].get<double>());
    pairs.push_back(second[k].get<double>());
  }
  return pairs;
}

// The heater's nodes wired as its blocks are, with the model's parameters.
BlockSystem heaterNodes() {
  std::vector<std::pair<double, double>> inputs;
  for (int k = 0; k < 2; ++k) {
    const json& params = blockOfKind("sorrel", k)["params"];
    inputs.emplace_back(params[0].get<double>(), params[1].get<double>());
  }
  const json& output = blockOfKind("pelmet")["params"];
  return BlockSystem(ruleBasePath(), blockOfKind("corvina")["params"][0].get<int>() - 1, inputs,
                     output[0].get<double>(), output[1].get<double>());
}

kyn::sim::SimOptions hostOptions() {
  kyn::sim::SimOptions options;
  options.pluginDirs.push_back(KYN_PLUGIN_DIR);
  return options;
}

kyn::sim::Model heaterModel(int steps) {
  return kyn::sim::parseModel(modelText(steps), "heater.json", kModelDir);
}

// The run lengths of the rows. Every host row reads the model of the longest
// one and runs as many of its steps as the row asks for, so that what a row
// costs before its first step is the same for every length.
const int kShortRun = 10000;
const int kLongRun = 20000;

// The steps of the run that loads the plug-ins and warms the caches before
// a row is measured, as the first steps of a long run do.
const int kWarmUpSteps = 6;

// The time and the heap allocations of one step, from runs of state.range(0)
// steps each: run(prepare(), steps) once per iteration, prepare untimed and
// its allocations not counted. A short run warms up first.
template <class Prepare, class Run>
void measureRuns(benchmark::State& state, Prepare prepare, Run run) {
  const int steps = static_cast<int>(state.range(0));
  run(prepare(), kWarmUpSteps);
  unsigned long long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto prepared = prepare();
    state.ResumeTiming();
    const unsigned long long before = kynbench::allocationCount();
    run(std::move(prepared), steps);
    allocations += kynbench::allocationCount() - before;
  }
  state.counters["step_time"] = benchmark::Counter(
      steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs"] =
      static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * steps);
}

void inProcess(benchmark::State& state) {
  const std::vector<double> pairs = sourcePairs();
  const int count = static_cast<int>(pairs.size() / 2);
  BlockSystem nodes = heaterNodes();
  measureRuns(
      state, [] { return 0; },
      [&](int, int steps) {
        for (int k = 0; k < steps; ++k) nodes.step(&pairs[2 * (k % count)]);
      });
}

// A run as kynsim makes it once the model file is read: the blocks made and
// initialized, every step, the blocks terminated and, with printTable, the
// sink's table printed.
void hostRun(benchmark::State& state, bool printTable) {
  const kyn::sim::Model model = heaterModel(kLongRun);
  std::ofstream null("/dev/null");
  measureRuns(
      state, [&] { return model; },
      [&](kyn::sim::Model copy, int steps) {
        kyn::sim::Simulation simulation(std::move(copy), hostOptions());
        simulation.run(steps);
        if (printTable) kyn::sim::printSinkTable(null, "levels", simulation.sink("levels"));
      });
  if (!null) state.SkipWithError("cannot write to /dev/null");
}

void kynsimRun(benchmark::State& state) { hostRun(state, true); }
void hostSteps(benchmark::State& state) { hostRun(state, false); }

}  // namespace

int main(int argc, char** argv) {
  // Interleaved repetitions with medians unless the command line says
  // otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::vector<std::string> defaults = {
      "--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true",
      "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.3"};
  for (std::string& option : defaults) {
    const std::string name = option.substr(0, option.find('='));
    bool given = false;
    for (int i = 1; i < argc; ++i) given |= std::strncmp(argv[i], name.c_str(), name.size()) == 0;
    if (!given) args.insert(args.begin() + 1, &option[0]);
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);

  for (auto* b : {benchmark::RegisterBenchmark("heater/in_process", inProcess),
                  benchmark::RegisterBenchmark("heater/kynsim_run", kynsimRun),
                  benchmark::RegisterBenchmark("heater/host_steps", hostSteps)}) {
    b->Arg(kShortRun)->Arg(kLongRun)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
