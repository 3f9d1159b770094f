// Speed of the rule-base reader: the scanner alone over the text of a small
// controller and of a large file, and whole loads (scan, parse, build and
// prepare the rule base) from a stream and from a file. The controller has
// two inputs and one output with five triangular user terms each over 301
// grid points, and a rule for every pair of input terms (25 rules); the load
// benchmarks take its first N rules, so that the cost of the rules'
// preparation can be told apart from the reader's own. A last benchmark loads
// rule bases whose cells are all distinct texts.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "parser_expression/hedge_model.h"
#include "rb_read.h"
#include "rbfile/detail/rb_read_lexer.h"
#include "rulebase/rulebase_base.h"

namespace {

struct Term {
  const char* name;
  const char* parameters;
};

// Five triangles over [0, 1] that overlap their neighbours by half.
const Term kTerms[5] = {{"lo", "0 0 0.25"},
                        {"ml", "0 0.25 0.5"},
                        {"mid", "0.25 0.5 0.75"},
                        {"mh", "0.5 0.75 1"},
                        {"hi", "0.75 1 1"}};

void variableBlock(std::ostringstream& out, const char* kind, const char* name) {
  out << kind << "1\n name=" << name
      << "\n settings=new\n context=<0,0.5,1>\n discretization=301\n";
  for (const Term& t : kTerms)
    out << " UserTerm\n  name=" << t.name << "\n  type=triang\n  parameters= " << t.parameters
        << "\n End_UserTerm\n";
  out << "End_" << kind << "1\n";
}

// The controller's text with `rules` rule lines (the grid of input term pairs
// row by row, repeated when more than 25 are asked for) and `description`
// as its comment.
std::string controllerText(int rules, const std::string& description) {
  std::ostringstream out;
  out << "!COMMENT!\n"
      << description << "\n!END_COMMENT!\n\n"
      << "TypeOfDescription=linguistic\nInfMethod=Fuzzy_Approximation-functional\n"
      << "DefuzzMethod=SimpleCenterOfGravity\nUseFuzzyFilter=false\n\n"
      << "NumberOfAntecedentVariables=2\nNumberOfSuccedentVariables=1\nNumberOfRules=" << rules
      << "\n\n";
  variableBlock(out, "AntVariable", "x1");
  variableBlock(out, "AntVariable", "x2");
  variableBlock(out, "SucVariable", "y");
  out << "RULES\n";
  for (int r = 0; r < rules; ++r) {
    const int i = r / 5 % 5;
    const int j = r % 5;
    // The output term nearest to the mean of the two input positions.
    out << " \"" << kTerms[i].name << "\" \"" << kTerms[j].name << "\" | \""
        << kTerms[(i + j + 1) / 2].name << "\"\n";
  }
  out << "END_RULES\n";
  return out.str();
}

const char kShortDescription[] = "Two inputs, five triangles each, a rule for every pair.";

// A description of about 12 KB (the scanner keeps a comment whole in its
// buffer, which holds 16 KB).
std::string longDescription() {
  std::string text;
  for (int i = 0; i < 160; ++i) {
    if (i) text += '\n';
    text += "Line " + std::to_string(i) + " of a long description of the controller and its use.";
  }
  return text;
}

// Every token of the text, as the parser would take them.
void scanAll(const std::string& text, benchmark::State& state) {
  long tokens = 0;
  for (auto _ : state) {
    std::istringstream in(text);
    RBLexer lexer(&in);
    RBValue value;
    int code;
    do {
      code = lexer.lex(&value);
      std::free(value.m_text);
      ++tokens;
    } while (code != RB_END);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["tokens"] =
      benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kAvgIterations);
}

void BM_ScanController(benchmark::State& state) {
  scanAll(controllerText(25, kShortDescription), state);
}
BENCHMARK(BM_ScanController)->Unit(benchmark::kMicrosecond);

// About 70 KB: the long description and 2000 rule lines, so that the buffer
// is refilled many times.
void BM_ScanLargeFile(benchmark::State& state) {
  scanAll(controllerText(2000, longDescription()), state);
}
BENCHMARK(BM_ScanLargeFile)->Unit(benchmark::kMicrosecond);

// loadRuleBase from a stream holding the controller with range(0) rules.
void BM_LoadFromStream(benchmark::State& state) {
  const std::string text = controllerText(static_cast<int>(state.range(0)), kShortDescription);
  for (auto _ : state) {
    std::istringstream in(text);
    std::unique_ptr<CRuleBase> rb(loadRuleBase(in, "controller", CExprModel::getDefault()));
    benchmark::DoNotOptimize(rb.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadFromStream)->Arg(1)->Arg(25)->Unit(benchmark::kMicrosecond);

// loadRuleBase from a file, as the rule base block calls it.
void BM_LoadFromFile(benchmark::State& state) {
  char path[] = "/tmp/kyn_rb_read_bench_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("cannot create a temporary file");
    return;
  }
  close(fd);
  {
    std::ofstream out(path);
    out << controllerText(static_cast<int>(state.range(0)), kShortDescription);
  }
  for (auto _ : state) {
    std::unique_ptr<CRuleBase> rb(loadRuleBase(path, CExprModel::getDefault()));
    benchmark::DoNotOptimize(rb.get());
  }
  std::remove(path);
}
BENCHMARK(BM_LoadFromFile)->Arg(25)->Unit(benchmark::kMicrosecond);

// A rule base of range(0) rules whose cells are all distinct texts ("about x"
// with a number of its own in every cell), loaded from a stream: every cell
// becomes a value of its own, so the value table grows with every cell.
std::string distinctCellsText(int rules) {
  std::ostringstream out;
  out << "!COMMENT!\nDistinct cells.\n!END_COMMENT!\n"
      << "TypeOfDescription=linguistic\nInfMethod=Fuzzy_Approximation-functional\n"
      << "DefuzzMethod=SimpleCenterOfGravity\nNumberOfAntecedentVariables=2\n"
      << "NumberOfSuccedentVariables=1\nNumberOfRules=" << rules << "\n";
  for (const char* block : {"AntVariable1", "AntVariable2", "SucVariable1"})
    out << block << "\n name=" << block
        << "\n settings=new\n context=<0,0.5,1>\n discretization=301\nEnd_" << block << "\n";
  out << "RULES\n";
  char number[32];
  int cell = 0;
  for (int r = 0; r < rules; ++r) {
    for (int k = 0; k < 3; ++k) {
      std::snprintf(number, sizeof number, "%.9f", (++cell + 0.5) / (3.0 * rules + 1));
      out << (k == 2 ? " | " : " ") << "\"about " << number << "\"";
    }
    out << "\n";
  }
  out << "END_RULES\n";
  return out.str();
}

void BM_LoadDistinctCells(benchmark::State& state) {
  const std::string text = distinctCellsText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::istringstream in(text);
    std::unique_ptr<CRuleBase> rb(loadRuleBase(in, "distinct", CExprModel::getDefault()));
    benchmark::DoNotOptimize(rb.get());
  }
}
BENCHMARK(BM_LoadDistinctCells)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
