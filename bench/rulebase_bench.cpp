// Speed of the rule base's own bookkeeping, as a program that composes a model
// step from the library's calls meets it:
// - CRuleBase::prepare with nothing changed (the check that every value still
//   holds the set a new evaluation would make);
// - matchUserTerms on the result of the last inference;
// - one step through the public calls: prepare, computeOutput, matchUserTerms;
// - loading a rule base whose rule cells are all distinct texts, where finding
//   each cell's shared value used to scan the whole value table.
// Two rule bases: the 25-rule controller of the peer benchmark (two inputs and
// an output with five triangular user terms each, minimum inference, centre of
// gravity) and examples/models/heater.rb (logical deduction).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "lingset/lingset_base.h"
#include "parser_expression/hedge_model.h"
#include "rb_read.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"

namespace {

struct Triangle {
  const char* name;
  const char* parameters;
};

const Triangle kTerms[5] = {{"n2", "0 0 0.25"},
                            {"n1", "0 0.25 0.5"},
                            {"z0", "0.25 0.5 0.75"},
                            {"p1", "0.5 0.75 1"},
                            {"p2", "0.75 1 1"}};

void variableBlock(std::ostringstream& out, const char* kind, int index, const char* name) {
  out << kind << index << "\n name=" << name
      << "\n settings=new\n context=<0,0.5,1>\n discretization=301\n";
  for (const Triangle& t : kTerms)
    out << " UserTerm\n  name=" << t.name << "\n  type=triang\n  parameters= " << t.parameters
        << "\n End_UserTerm\n";
  out << "End_" << kind << index << "\n";
}

std::string controllerText() {
  std::ostringstream out;
  out << "!COMMENT!\nBenchmark.\n!END_COMMENT!\n"
      << "TypeOfDescription=linguistic\nInfMethod=Fuzzy_Approximation-functional\n"
      << "DefuzzMethod=SimpleCenterOfGravity\nNumberOfAntecedentVariables=2\n"
      << "NumberOfSuccedentVariables=1\nNumberOfRules=25\n";
  variableBlock(out, "AntVariable", 1, "x1");
  variableBlock(out, "AntVariable", 2, "x2");
  variableBlock(out, "SucVariable", 1, "y");
  out << "RULES\n";
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      out << " \"" << kTerms[i].name << "\" \"" << kTerms[j].name << "\" | \""
          << kTerms[(2 * (i + j) + 2) / 4].name << "\"\n";
  out << "END_RULES\n";
  return out.str();
}

std::unique_ptr<CRuleBase> load(const std::string& text) {
  std::istringstream in(text);
  return std::unique_ptr<CRuleBase>(loadRuleBase(in, "bench", CExprModel::getDefault()));
}

std::unique_ptr<CRuleBase> heater() {
  return std::unique_ptr<CRuleBase>(
      loadRuleBase(KYN_SOURCE_DIR "/examples/models/heater.rb", CExprModel::getDefault()));
}

std::unique_ptr<CRuleBase> ruleBase(int which) {
  return which == 0 ? load(controllerText()) : heater();
}

const char* label(int which) { return which == 0 ? "controller, 25 rules" : "heater, 9 rules"; }

// Input pairs spread over each antecedent's interval, so that different rules
// fire from one call to the next.
std::vector<double> inputPairs(const CRuleBase& rb, int count) {
  std::vector<double> x;
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < 2; ++k) {
      const CSettings* context = rb.getVariable(k)->m_context;
      const double low = context->getUnivLow();
      const double high = context->getUnivHigh();
      const double t = ((i * (k == 0 ? 7 : 11)) % count + 0.5) / count;
      x.push_back(low + t * (high - low));
    }
  return x;
}

void BM_PrepareUnchanged(benchmark::State& state) {
  std::unique_ptr<CRuleBase> rb = ruleBase(static_cast<int>(state.range(0)));
  for (auto _ : state) rb->prepare();
  state.SetLabel(label(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_PrepareUnchanged)->Arg(0)->Arg(1);

void BM_MatchUserTerms(benchmark::State& state) {
  std::unique_ptr<CRuleBase> rb = ruleBase(static_cast<int>(state.range(0)));
  const std::vector<double> x = inputPairs(*rb, 1);
  std::vector<double> inputs = x;
  rb->computeOutput(inputs.data());
  const CLingVariable& output = *rb->getVariable(-1);
  for (auto _ : state) benchmark::DoNotOptimize(matchUserTerms(output, *rb->m_outputSet));
  state.SetLabel(label(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_MatchUserTerms)->Arg(0)->Arg(1);

// A model step composed of the public calls, cycling through 16 input pairs.
void BM_PublicCallsStep(benchmark::State& state) {
  std::unique_ptr<CRuleBase> rb = ruleBase(static_cast<int>(state.range(0)));
  const int count = 16;
  const std::vector<double> pairs = inputPairs(*rb, count);
  const CLingVariable& output = *rb->getVariable(-1);
  int i = 0;
  for (auto _ : state) {
    double x[2] = {pairs[2 * i], pairs[2 * i + 1]};
    rb->prepare();
    benchmark::DoNotOptimize(rb->computeOutput(x));
    benchmark::DoNotOptimize(matchUserTerms(output, *rb->m_outputSet));
    i = (i + 1) % count;
  }
  state.SetLabel(label(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_PublicCallsStep)->Arg(0)->Arg(1);

// range(0) rules over two inputs and one output whose every cell is a text of
// its own ("about" a number no other cell names), on 31-point grids so that
// sampling the cells does not hide the time spent finding them.
std::string distinctCellsText(int rules) {
  std::ostringstream out;
  out << "!COMMENT!\nBenchmark.\n!END_COMMENT!\n"
      << "TypeOfDescription=linguistic\nInfMethod=Fuzzy_Approximation-functional\n"
      << "DefuzzMethod=SimpleCenterOfGravity\nNumberOfAntecedentVariables=2\n"
      << "NumberOfSuccedentVariables=1\nNumberOfRules=" << rules << "\n";
  for (const char* block : {"AntVariable1", "AntVariable2", "SucVariable1"})
    out << block << "\n name=v\n settings=new\n context=<0,0.5,1>\n discretization=31\nEnd_"
        << block << "\n";
  out << "RULES\n";
  char cell[32];
  for (int r = 0; r < rules; ++r) {
    for (int c = 0; c < 3; ++c) {
      std::snprintf(cell, sizeof cell, "about 0.%07d", r * 3 + c + 1);
      out << (c == 2 ? " | \"" : " \"") << cell << '"';
    }
    out << '\n';
  }
  out << "END_RULES\n";
  return out.str();
}

void BM_LoadDistinctCells(benchmark::State& state) {
  const std::string text = distinctCellsText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<CRuleBase> rb = load(text);
    benchmark::DoNotOptimize(rb.get());
  }
  state.SetLabel(std::to_string(state.range(0)) + " rules, 3 distinct cells each");
}
BENCHMARK(BM_LoadDistinctCells)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// For instruction counts under callgrind, which are steadier than times on a
// shared machine: `--calls=N --work=W` makes N calls of one work and exits
// (W: prepare, match or step, then /0 for the controller or /1 for the heater).
// The count of 2N calls less that of N, divided by N, is one call.
int countCalls(long calls, const std::string& work) {
  const int which = work.size() > 2 && work.compare(work.size() - 2, 2, "/1") == 0 ? 1 : 0;
  const std::string name = work.substr(0, work.find('/'));
  std::unique_ptr<CRuleBase> rb = ruleBase(which);
  const std::vector<double> pairs = inputPairs(*rb, 1);
  double x[2] = {pairs[0], pairs[1]};
  rb->computeOutput(x);
  const CLingVariable& output = *rb->getVariable(-1);
  std::vector<double> levels;
  double sum = 0;
  for (long i = 0; i < calls; ++i) {
    if (name == "prepare") {
      rb->prepare();
    } else if (name == "match") {
      matchUserTerms(output, *rb->m_outputSet, levels);
      sum += levels[0];
    } else if (name == "step") {
      x[0] = pairs[0];
      x[1] = pairs[1];
      rb->prepare();
      sum += rb->computeOutput(x);
      sum += matchUserTerms(output, *rb->m_outputSet)[0];
    } else {
      std::fprintf(stderr, "unknown work %s\n", work.c_str());
      return 2;
    }
  }
  std::printf("%s: %ld calls (%g)\n", work.c_str(), calls, sum);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  long calls = 0;
  std::string work;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.compare(0, 8, "--calls=") == 0) calls = std::atol(arg.c_str() + 8);
    if (arg.compare(0, 7, "--work=") == 0) work = arg.substr(7);
  }
  if (calls > 0) return countCalls(calls, work);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
