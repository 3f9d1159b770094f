// This library side by side with fuzzylite, a mature fuzzy-logic library for
// C++, on the same controllers in one process, each row doing the same work
// on both sides: one crisp evaluation at 101, 301 and 1001 grid points (and
// the same arithmetic as a plain loop), one model step (inference and the
// levels of the output terms) through the block nodes and through the
// library's public calls, the same for the heater example, and loading a
// controller from a file. Before timing, every row checks that both sides
// agree. Every benchmark runs interleaved with the others, repeated, and the
// report ends with the ratio of the medians per row and the heap allocations
// per call. See the README, "Benchmarks".
#include <benchmark/benchmark.h>
#include <fl/Headers.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "alloc_counter.h"
#include "block_system.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_base.h"
#include "parser_expression/hedge_model.h"
#include "peer_controllers.h"
#include "peer_report.h"
#include "rb_read.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"

namespace {

using kynbench::allocationCount;

const int kResolutions[3] = {101, 301, 1001};

// The triangle controller at each resolution, as a rule-base file and as a
// file in the peer's format (written once per run).
struct ControllerFiles {
  std::string rules;
  std::string fll;
};
ControllerFiles g_files[3];

int resolutionIndex(int points) {
  for (int i = 0; i < 3; ++i)
    if (kResolutions[i] == points) return i;
  std::abort();
}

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

// --- the two sides of each row ---------------------------------------------------

// This library: the triangle controller, disjunctive approximation with the
// minimum and the centre of gravity.
std::unique_ptr<CRuleBase> loadTriangles(int points) {
  std::unique_ptr<CRuleBase> rb(
      loadRuleBase(g_files[resolutionIndex(points)].rules.c_str(), CExprModel::getDefault()));
  rb->m_infMethod = &LZadInfCrisp;
  rb->m_defuzzMethod = &SimpleCenterOfGravity;
  return rb;
}

std::unique_ptr<fl::Engine> loadFll(int points) {
  return std::unique_ptr<fl::Engine>(
      fl::FllImporter().fromFile(g_files[resolutionIndex(points)].fll));
}

// One model step of the peer: the inference (the aggregated output, without
// a defuzzification, as the blocks do none) and the levels of `terms` read on
// the output's grid of `points` points: per term the largest minimum of the
// term and the aggregated output. The terms are sampled on the grid once and
// the samples kept while the output's range stays the same, as this library
// keeps its user terms' samples while the terms and the grid stay the same
// (CLingVariable::m_termLevels); a step evaluates only the aggregated output
// at each grid point.
class PeerStep {
 public:
  // Takes the terms (new'ed) over.
  PeerStep(fl::Engine* engine, const std::vector<fl::Term*>& terms, int points)
      : m_engine(engine),
        m_points(points),
        m_levels(terms.size()),
        m_samples(terms.size(), std::vector<double>(static_cast<std::size_t>(points))) {
    for (fl::Term* t : terms) m_terms.emplace_back(t);
  }
  PeerStep(const PeerStep&) = delete;
  PeerStep& operator=(const PeerStep&) = delete;

  const std::vector<double>& step(const double* x) {
    for (std::size_t k = 0; k < m_engine->numberOfInputVariables(); ++k)
      m_engine->getInputVariable(k)->setValue(x[k]);
    fl::OutputVariable* out = m_engine->getOutputVariable(0);
    out->fuzzyOutput()->clear();
    m_engine->getRuleBlock(0)->activate();
    const double low = out->getMinimum();
    const double high = out->getMaximum();
    if (!(low == m_sampledLow && high == m_sampledHigh)) sampleTerms(low, high);
    for (double& h : m_levels) h = 0;
    for (int j = 0; j < m_points; ++j) {
      const double a = out->fuzzyOutput()->membership(gridPoint(low, high, j));
      for (std::size_t t = 0; t < m_terms.size(); ++t)
        m_levels[t] = std::fmax(m_levels[t], std::fmin(a, m_samples[t][j]));
    }
    return m_levels;
  }

 private:
  double gridPoint(double low, double high, int j) const {
    return low + j * (high - low) / (m_points - 1);
  }

  void sampleTerms(double low, double high) {
    for (std::size_t t = 0; t < m_terms.size(); ++t)
      for (int j = 0; j < m_points; ++j)
        m_samples[t][j] = m_terms[t]->membership(gridPoint(low, high, j));
    m_sampledLow = low;
    m_sampledHigh = high;
  }

  fl::Engine* m_engine;  // borrowed
  std::vector<std::unique_ptr<fl::Term>> m_terms;
  int m_points;
  std::vector<double> m_levels;
  std::vector<std::vector<double>> m_samples;  // per term, its degree at each grid point
  double m_sampledLow = NAN;                   // the output's range the samples were taken on
  double m_sampledHigh = NAN;
};

// One model step through the library's public calls, as a user composes it
// in C++: the bounds written into the contexts, the rule base prepared, the
// inference, and the levels of the output variable's user terms.
class CallsStep {
 public:
  CallsStep(CRuleBase* rb, std::vector<std::pair<double, double>> bounds)
      : m_rb(rb), m_bounds(std::move(bounds)) {}
  std::vector<double> step(const double* x) {
    for (int i = -1; i < m_rb->getAntecedentCount(); ++i) {
      CSettings* context = m_rb->getVariable(i)->m_context;
      context->setUnivLow(m_bounds[i + 1].first);
      context->setUnivHigh(m_bounds[i + 1].second);
    }
    m_rb->prepare();
    std::unique_ptr<CFuzzyDiscreteSet> set(m_rb->m_infMethod(m_rb, x));
    return matchUserTerms(*m_rb->getVariable(-1), *set);
  }

 private:
  CRuleBase* m_rb;                                  // borrowed
  std::vector<std::pair<double, double>> m_bounds;  // output first, then each input
};

// The heater on the peer's side: its cells as discrete terms made of this
// library's sampled sets (its evaluative expressions have no shape of the
// peer's), its output user terms as the peer's triangles.
std::unique_ptr<fl::Engine> heaterEngine() {
  std::unique_ptr<CRuleBase> rb(loadRuleBase(heaterPath().c_str(), CExprModel::getDefault()));
  return std::unique_ptr<fl::Engine>(kynbench::engineFromSampledSets(*rb));
}

std::vector<fl::Term*> heaterTerms() {
  return {new fl::Triangle("low", 0, 0, 50), new fl::Triangle("half", 0, 50, 100),
          new fl::Triangle("full", 50, 100, 100)};
}

const std::vector<std::pair<double, double>> kTriangleBounds = {{0, 1}, {0, 1}, {0, 1}};
const std::vector<std::pair<double, double>> kHeaterBounds = {{0, 100}, {10, 26}, {0, 5}};

// --- the plain loop ----------------------------------------------------------------

// The crisp evaluation of the triangle controller written as a plain loop
// over the same sampled sets: memberships interpolated between grid points,
// the minimum of the two, each rule's consequent clipped and the maximum
// taken at every point, the centre of gravity over every point. The same
// operations in the same order for each number, so the same outputs.
class PlainLoop {
 public:
  explicit PlainLoop(const CRuleBase& rb) : m_n(rb.getPointCount(-1)), m_f(m_n) {
    for (int k = 0; k < 2; ++k) {
      const CSettings* c = rb.getVariable(k)->m_context;
      m_low[k] = c->getUnivLow();
      m_high[k] = c->getUnivHigh();
    }
    m_outLow = rb.getVariable(-1)->m_context->getUnivLow();
    m_outHigh = rb.getVariable(-1)->m_context->getUnivHigh();
    for (int r = 0; r < rb.getRuleCount(); ++r) {
      for (int k = 0; k < 2; ++k) m_ant[k].push_back(degrees(rb, k, r));
      m_cons.push_back(degrees(rb, -1, r));
    }
    m_mu[0].resize(m_cons.size());
    m_mu[1].resize(m_cons.size());
  }

  double evaluate(const double* x) {
    const int rules = static_cast<int>(m_cons.size());
    for (int k = 0; k < 2; ++k) {
      const double pos = (x[k] - m_low[k]) * (m_n - 1) / (m_high[k] - m_low[k]);
      const int i = static_cast<int>(std::floor(pos));
      const double f = pos - i;
      for (int r = 0; r < rules; ++r) {
        const double* d = m_ant[k][r];
        m_mu[k][r] = i + 1 == m_n ? d[i] : d[i] * (1 - f) + d[i + 1] * f;
      }
    }
    double* f = m_f.data();
    for (int j = 0; j < m_n; ++j) f[j] = 0;
    for (int r = 0; r < rules; ++r) {
      const double w = std::min(m_mu[0][r], m_mu[1][r]);
      if (w == 0) continue;
      const double* c = m_cons[r];
      for (int j = 0; j < m_n; ++j) f[j] = std::max(f[j], std::min(w, c[j]));
    }
    double sum = 0;
    double moment = 0;
    for (int j = 0; j < m_n; ++j) {
      sum += f[j];
      moment += j * f[j];
    }
    if (sum == 0) return (m_outLow + m_outHigh) / 2;
    return m_outLow + (moment / sum) / (m_n - 1) * (m_outHigh - m_outLow);
  }

 private:
  static const double* degrees(const CRuleBase& rb, int var, int r) {
    return static_cast<const CFuzValue*>(rb.getCellValue(var, r))->m_fuzzySet->m_values;
  }

  int m_n;
  double m_low[2], m_high[2], m_outLow, m_outHigh;
  std::vector<const double*> m_ant[2];  // borrowed from the rule base, per rule
  std::vector<const double*> m_cons;    // borrowed, per rule
  std::vector<double> m_mu[2];
  std::vector<double> m_f;
};

// --- benchmarks ----------------------------------------------------------------------

void evaluateKyn(benchmark::State& state, int points) {
  std::unique_ptr<CRuleBase> rb = loadTriangles(points);
  const std::vector<double> inputs = triangleInputs();
  double x[2];
  measure(state, static_cast<int>(inputs.size() / 2), [&](int i) {
    x[0] = inputs[2 * i];
    x[1] = inputs[2 * i + 1];
    benchmark::DoNotOptimize(rb->computeOutput(x));
  });
}

void evaluateFuzzylite(benchmark::State& state, int points) {
  std::unique_ptr<fl::Engine> engine = loadFll(points);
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

void evaluatePlain(benchmark::State& state) {
  std::unique_ptr<CRuleBase> rb = loadTriangles(301);
  PlainLoop plain(*rb);
  const std::vector<double> inputs = triangleInputs();
  measure(state, static_cast<int>(inputs.size() / 2),
          [&](int i) { benchmark::DoNotOptimize(plain.evaluate(&inputs[2 * i])); });
}

void modelStepBlocks(benchmark::State& state) {
  // Method number 3: disjunctive fuzzy approximation with the minimum.
  BlockSystem system(g_files[resolutionIndex(301)].rules, 2, {{0, 1}, {0, 1}}, 0, 1);
  const std::vector<double> inputs = triangleInputs();
  measure(state, static_cast<int>(inputs.size() / 2), [&](int i) { system.step(&inputs[2 * i]); });
}

void modelStepCalls(benchmark::State& state) {
  std::unique_ptr<CRuleBase> rb = loadTriangles(301);
  CallsStep calls(rb.get(), kTriangleBounds);
  const std::vector<double> inputs = triangleInputs();
  measure(state, static_cast<int>(inputs.size() / 2),
          [&](int i) { benchmark::DoNotOptimize(calls.step(&inputs[2 * i])); });
}

void modelStepFuzzylite(benchmark::State& state) {
  std::unique_ptr<fl::Engine> engine = loadFll(301);
  PeerStep peer(engine.get(), kynbench::triangleTerms(), 301);
  const std::vector<double> inputs = triangleInputs();
  measure(state, static_cast<int>(inputs.size() / 2),
          [&](int i) { benchmark::DoNotOptimize(peer.step(&inputs[2 * i]).data()); });
}

void heaterStepBlocks(benchmark::State& state) {
  BlockSystem system(heaterPath(), 2, {{10, 26}, {0, 5}}, 0, 100);
  measure(state, static_cast<int>(kHeaterInputs.size() / 2),
          [&](int i) { system.step(&kHeaterInputs[2 * i]); });
}

void heaterStepCalls(benchmark::State& state) {
  std::unique_ptr<CRuleBase> rb(loadRuleBase(heaterPath().c_str(), CExprModel::getDefault()));
  rb->m_infMethod = &LZadInfCrisp;
  CallsStep calls(rb.get(), kHeaterBounds);
  measure(state, static_cast<int>(kHeaterInputs.size() / 2),
          [&](int i) { benchmark::DoNotOptimize(calls.step(&kHeaterInputs[2 * i])); });
}

void heaterStepFuzzylite(benchmark::State& state) {
  std::unique_ptr<fl::Engine> engine = heaterEngine();
  PeerStep peer(engine.get(), heaterTerms(), 301);
  measure(state, static_cast<int>(kHeaterInputs.size() / 2),
          [&](int i) { benchmark::DoNotOptimize(peer.step(&kHeaterInputs[2 * i]).data()); });
}

void loadKyn(benchmark::State& state) {
  const std::string& path = g_files[resolutionIndex(301)].rules;
  measure(state, 1, [&](int) { delete loadRuleBase(path.c_str(), CExprModel::getDefault()); });
}

void loadFuzzylite(benchmark::State& state) {
  const std::string& path = g_files[resolutionIndex(301)].fll;
  measure(state, 1, [&](int) { delete fl::FllImporter().fromFile(path); });
}

// --- agreement ---------------------------------------------------------------------

// The levels block's outputs as numbers.
std::vector<double> levelsOf(const kyn::Levels& levels) {
  std::vector<double> out;
  for (kyn::WrapperBase* w : levels.m_outputs)
    out.push_back(static_cast<kyn::WDouble*>(w)->m_value);
  return out;
}

double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return INFINITY;
  double worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::fmax(worst, std::fabs(a[i] - b[i]));
  return worst;
}

// Prints how far the two sides of a row lie apart and whether that is
// within `tolerance`; returns false when it is not.
bool report(const char* row, double difference, double tolerance) {
  const bool ok = difference <= tolerance;
  std::printf("agreement, %-40s at most %.3g apart (allowed %.3g): %s\n", row, difference,
              tolerance, ok ? "yes" : "NO");
  return ok;
}

bool checkEvaluations() {
  bool ok = true;
  const std::vector<double> inputs = triangleInputs();
  for (int points : kResolutions) {
    std::unique_ptr<CRuleBase> rb = loadTriangles(points);
    std::unique_ptr<fl::Engine> engine = loadFll(points);
    double worst = 0;
    for (std::size_t i = 0; i + 1 < inputs.size(); i += 2) {
      double x[2] = {inputs[i], inputs[i + 1]};
      const double own = rb->computeOutput(x);
      engine->getInputVariable(0)->setValue(inputs[i]);
      engine->getInputVariable(1)->setValue(inputs[i + 1]);
      engine->process();
      worst = std::fmax(worst, std::fabs(own - engine->getOutputVariable(0)->getValue()));
    }
    // This library reads the triangles on its grid, the peer exactly.
    const std::string row = "crisp evaluation, " + std::to_string(points) + " points";
    ok &= report(row.c_str(), worst, 0.4 / (points - 1));
  }
  // The plain loop: the same outputs to the bit, so the same checksum.
  std::unique_ptr<CRuleBase> rb = loadTriangles(301);
  PlainLoop plain(*rb);
  double own = 0;
  double loop = 0;
  for (std::size_t i = 0; i + 1 < inputs.size(); i += 2) {
    double x[2] = {inputs[i], inputs[i + 1]};
    own += rb->computeOutput(x);
    loop += plain.evaluate(&inputs[i]);
  }
  std::printf("agreement, plain loop: checksums %.17g and %.17g: %s\n", own, loop,
              own == loop ? "yes" : "NO");
  return ok && own == loop;
}

bool checkSteps() {
  bool ok = true;
  const std::vector<double> inputs = triangleInputs();
  {
    BlockSystem system(g_files[resolutionIndex(301)].rules, 2, {{0, 1}, {0, 1}}, 0, 1);
    std::unique_ptr<CRuleBase> rb = loadTriangles(301);
    CallsStep calls(rb.get(), kTriangleBounds);
    std::unique_ptr<fl::Engine> engine = loadFll(301);
    PeerStep peer(engine.get(), kynbench::triangleTerms(), 301);
    double blocksVsCalls = 0;
    double callsVsPeer = 0;
    for (std::size_t i = 0; i + 1 < inputs.size(); i += 2) {
      system.step(&inputs[i]);
      const std::vector<double> own = calls.step(&inputs[i]);
      blocksVsCalls = std::fmax(blocksVsCalls, largestDifference(levelsOf(system.levels()), own));
      callsVsPeer = std::fmax(callsVsPeer, largestDifference(own, peer.step(&inputs[i])));
    }
    ok &= report("model step, blocks and public calls", blocksVsCalls, 0);
    ok &= report("model step, this library and fuzzylite", callsVsPeer, 0.01);
  }
  {
    BlockSystem system(heaterPath(), 2, {{10, 26}, {0, 5}}, 0, 100);
    std::unique_ptr<CRuleBase> rb(loadRuleBase(heaterPath().c_str(), CExprModel::getDefault()));
    rb->m_infMethod = &LZadInfCrisp;
    CallsStep calls(rb.get(), kHeaterBounds);
    std::unique_ptr<fl::Engine> engine = heaterEngine();
    PeerStep peer(engine.get(), heaterTerms(), 301);
    double blocksVsCalls = 0;
    double callsVsPeer = 0;
    for (std::size_t i = 0; i + 1 < kHeaterInputs.size(); i += 2) {
      system.step(&kHeaterInputs[i]);
      const std::vector<double> own = calls.step(&kHeaterInputs[i]);
      blocksVsCalls = std::fmax(blocksVsCalls, largestDifference(levelsOf(system.levels()), own));
      callsVsPeer = std::fmax(callsVsPeer, largestDifference(own, peer.step(&kHeaterInputs[i])));
    }
    ok &= report("heater step, blocks and public calls", blocksVsCalls, 0);
    // Both read the same sampled sets; the peer interpolates its discrete
    // terms at the grid points.
    ok &= report("heater step, this library and fuzzylite", callsVsPeer, 1e-9);
  }
  return ok;
}

bool checkLoads() {
  // Both loaded controllers answer alike.
  std::unique_ptr<CRuleBase> rb(
      loadRuleBase(g_files[resolutionIndex(301)].rules.c_str(), CExprModel::getDefault()));
  std::unique_ptr<fl::Engine> engine(fl::FllImporter().fromFile(g_files[resolutionIndex(301)].fll));
  double worst = 0;
  const std::vector<double> inputs = triangleInputs();
  for (std::size_t i = 0; i + 1 < inputs.size(); i += 2) {
    double x[2] = {inputs[i], inputs[i + 1]};
    const double own = rb->computeOutput(x);  // the file's own methods
    engine->getInputVariable(0)->setValue(inputs[i]);
    engine->getInputVariable(1)->setValue(inputs[i + 1]);
    engine->process();
    worst = std::fmax(worst, std::fabs(own - engine->getOutputVariable(0)->getValue()));
  }
  return report("loaded controllers", worst, 0.4 / 300);
}

std::string writeTemp(const std::string& text) {
  char path[] = "/tmp/kyn_peer_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "";
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok ? path : "";
}

void registerBenchmarks() {
  const benchmark::TimeUnit us = benchmark::kMicrosecond;
  for (int points : kResolutions) {
    const std::string n = std::to_string(points);
    benchmark::RegisterBenchmark(("evaluate_" + n + "/kyn").c_str(), evaluateKyn, points)->Unit(us);
    benchmark::RegisterBenchmark(("evaluate_" + n + "/fuzzylite").c_str(), evaluateFuzzylite,
                                 points)
        ->Unit(us);
  }
  benchmark::RegisterBenchmark("evaluate_301/plain_loop", evaluatePlain)->Unit(us);
  benchmark::RegisterBenchmark("model_step/kyn_blocks", modelStepBlocks)->Unit(us);
  benchmark::RegisterBenchmark("model_step/kyn_calls", modelStepCalls)->Unit(us);
  benchmark::RegisterBenchmark("model_step/fuzzylite", modelStepFuzzylite)->Unit(us);
  benchmark::RegisterBenchmark("heater_step/kyn_blocks", heaterStepBlocks)->Unit(us);
  benchmark::RegisterBenchmark("heater_step/kyn_calls", heaterStepCalls)->Unit(us);
  benchmark::RegisterBenchmark("heater_step/fuzzylite", heaterStepFuzzylite)->Unit(us);
  benchmark::RegisterBenchmark("load/kyn", loadKyn)->Unit(us);
  benchmark::RegisterBenchmark("load/fuzzylite", loadFuzzylite)->Unit(us);
}

std::vector<kynbench::PeerRow> rows() {
  std::vector<kynbench::PeerRow> r;
  for (int points : kResolutions) {
    const std::string n = std::to_string(points);
    // The target is set at the resolution of the examples, 301 points.
    r.push_back({"evaluate_" + n + "/kyn", "evaluate_" + n + "/fuzzylite",
                 "crisp evaluation, 25 rules, min/max, COG, " + n + " points / fuzzylite",
                 points == 301 ? 0.08 : 0.0});
  }
  r.push_back({"evaluate_301/kyn", "evaluate_301/plain_loop",
               "crisp evaluation, 301 points / the same as a plain loop", 2.0});
  r.push_back({"model_step/kyn_blocks", "model_step/fuzzylite",
               "model step, 25 rules, levels: block nodes / fuzzylite", 0.40});
  r.push_back({"model_step/kyn_calls", "model_step/fuzzylite",
               "model step, 25 rules, levels: public calls / fuzzylite", 0.30});
  r.push_back({"heater_step/kyn_blocks", "heater_step/fuzzylite",
               "heater step, min/max, levels: block nodes / fuzzylite", 0.10});
  r.push_back({"heater_step/kyn_calls", "heater_step/fuzzylite",
               "heater step, min/max, levels: public calls / fuzzylite", 0.10});
  r.push_back({"load/kyn", "load/fuzzylite", "loading the 25-rule controller from a file", 0.30});
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 0; i < 3; ++i) {
    g_files[i].rules = writeTemp(kynbench::triangleRuleBaseText(kResolutions[i]));
    g_files[i].fll = writeTemp(kynbench::triangleFllText(kResolutions[i]));
    if (g_files[i].rules.empty() || g_files[i].fll.empty()) {
      std::fprintf(stderr, "cannot write the controller files in /tmp\n");
      return 1;
    }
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
  registerBenchmarks();
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  const bool agree = checkEvaluations() & checkSteps() & checkLoads();
  int status = 0;
  if (agree) {
    kynbench::PeerReporter reporter(rows());
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    std::fprintf(stderr, "the two sides of a row disagree: nothing timed\n");
    status = 1;
  }
  benchmark::Shutdown();
  for (const ControllerFiles& f : g_files) {
    std::remove(f.rules.c_str());
    std::remove(f.fll.c_str());
  }
  return status;
}
