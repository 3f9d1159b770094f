// The examples of the user reference (docs/*.md) and of the README, run as
// the pages say. A comment line "<!-- test: KIND key=value ... -->" before a
// fenced block or a table says what is checked:
//
//   rulebase [name=N] [file=PATH] [save=FILE] [check=IN,IN:OUT]...
//       the block is a rule-base file that loads; with file=, it is that
//       file's whole text; with save=, it is also written as FILE into the
//       folder the models run in; every check computes the output for the
//       inputs
//   rulebase-edits base=N     table: replace | with | reported message
//   hedges                    table: hedge | abbreviation | a | b | c | may modify
//   degrees context=C points=P  table: expression | at | degree
//   expressions context=C     table: you write | long form | short form
//   expression-errors context=C  table: text | message | position
//   inference-methods         table: number in the inference block | key | short name
//   defuzz-methods            table: key | short name
//   defuzz over=LOW,HIGH      table: degrees | one column per method
//   from file=PATH            the block's lines stand together in that file
//   model file=NAME [plugins]  the block is a model; kynsim runs it (with
//                             plugins, also with the example plug-ins of
//                             examples/consumer), and a following
//                             "model-output" or "model-error" block is its
//                             output or its error
//   messages                  table: message | ...; every message stands in
//                             the sources, a <placeholder> for each part
//                             that varies
//   kynsim                    each line of the block is a kynsim command
//   file name=NAME            the block is written as NAME into the folder
//                             the models run in
//   program [status=N]        the block is a command line of an example
//                             program of examples/library, run in the
//                             folder the models run in; a following
//                             "program-output" block is what it prints, N
//                             its exit status (0 when not given)
//
// A number in a table is matched to the digits written: 83.67 accepts
// anything that rounds to it. Every fenced block of docs/ carries a marker,
// so that no example goes unchecked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_base.h"
#include "parser_expression/FEParser.h"
#include "parser_expression/hedge_model.h"
#include "rb_read.h"
#include "rulebase.h"
#include "support/syntax_error.h"

#include "command_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kSource = KYN_SOURCE_DIR;

// --- reading the pages --------------------------------------------------------

struct Example {
  std::string page;
  int line = 0;  // of the marker
  std::string kind;
  std::multimap<std::string, std::string> args;
  bool isTable = false;
  std::string text;                            // a fenced block's content
  std::vector<std::vector<std::string>> rows;  // a table's rows, header first
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The cells of a table row; "\|" is a bar inside a cell, and a cell that is
// one code span loses its backticks.
std::vector<std::string> tableCells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  std::string body = trim(row);
  for (size_t i = 1; i < body.size(); ++i) {
    if (body[i] == '\\' && i + 1 < body.size() && body[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (body[i] == '|') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += body[i];
    }
  }
  for (std::string& c : cells) {
    c = trim(c);
    if (c.size() >= 2 && c.front() == '`' && c.back() == '`' && c.find('`', 1) == c.size() - 1)
      c = c.substr(1, c.size() - 2);
  }
  return cells;
}

// Every marked example of a page, and the lines of fenced blocks without a
// marker.
std::vector<Example> readExamples(const std::string& page, std::vector<int>* unmarked) {
  std::vector<Example> examples;
  std::vector<std::string> lines = splitLines(readFile(kSource + "/" + page));
  const std::string open = "<!-- test: ";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (startsWith(lines[i], "```")) {
      if (unmarked) unmarked->push_back(static_cast<int>(i + 1));
      while (++i < lines.size() && !startsWith(lines[i], "```")) {
      }
      continue;
    }
    if (!startsWith(lines[i], open)) continue;
    Example ex;
    ex.page = page;
    ex.line = static_cast<int>(i + 1);
    std::istringstream words(lines[i].substr(open.size()));
    words >> ex.kind;
    for (std::string word; words >> word && word != "-->";) {
      size_t eq = word.find('=');
      ex.args.emplace(word.substr(0, eq), eq == std::string::npos ? "" : word.substr(eq + 1));
    }
    size_t j = i + 1;
    while (j < lines.size() && trim(lines[j]).empty()) ++j;
    if (j < lines.size() && startsWith(lines[j], "```")) {
      for (++j; j < lines.size() && !startsWith(lines[j], "```"); ++j) ex.text += lines[j] + "\n";
      i = j;  // the closing fence
    } else {
      ex.isTable = true;
      for (; j < lines.size() && startsWith(trim(lines[j]), "|"); ++j) {
        std::vector<std::string> cells = tableCells(lines[j]);
        bool separator = !cells.empty();
        for (const std::string& c : cells)
          separator = separator && !c.empty() && c.find_first_not_of("-:") == std::string::npos;
        if (!separator) ex.rows.push_back(cells);
      }
      i = j - 1;  // the last row
    }
    examples.push_back(ex);
  }
  return examples;
}

std::string arg(const Example& ex, const std::string& key) {
  auto it = ex.args.find(key);
  return it == ex.args.end() ? "" : it->second;
}

std::vector<std::string> splitOn(const std::string& s, char c) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, c)) parts.push_back(trim(part));
  return parts;
}

// Half a unit of the last digit written: "83.67" gives 0.005, "1" 0.5.
double tolerance(const std::string& written) {
  size_t point = written.find('.');
  int decimals = point == std::string::npos ? 0 : static_cast<int>(written.size() - point - 1);
  return 0.5 * std::pow(10.0, -decimals) + 1e-12;
}

#define EXPECT_WRITTEN(written, actual) \
  EXPECT_NEAR(std::stod(written), (actual), tolerance(written)) << "written as " << (written)

// --- rule bases ---------------------------------------------------------------------

CExprModel* model() { return CExprModel::getDefault(); }

std::unique_ptr<CRuleBase> load(const std::string& text) {
  std::istringstream in(text);
  return std::unique_ptr<CRuleBase>(loadRuleBase(in, "docs", model()));
}

// A rule base of one input in context `context` (with `points` grid points
// on each side) and one output over [0, 1], with one rule.
std::string oneRuleFile(const std::string& context, int points, const std::string& cell,
                        const std::string& method = "InfMethod=Logical_Deduction",
                        const std::string& defuzz = "DefuzzMethod=SimpDefuzzLingExpression",
                        const std::string& output = "<0,1>", int outputPoints = 11) {
  std::ostringstream f;
  f << "!COMMENT!\nfor the user reference\n!END_COMMENT!\n"
    << method << "\n"
    << defuzz << "\n"
    << "NumberOfAntecedentVariables=1\nNumberOfSuccedentVariables=1\nNumberOfRules=1\n"
    << "AntVariable1\n name=x\n settings=new\n context=" << context
    << "\n discretization=" << points << "\n"
    << " UserTerm\n  name=comfortable\n  type=triang\n  parameters= ";
  std::vector<std::string> n = splitOn(context.substr(1, context.size() - 2), ',');
  double low = std::stod(n.front()), high = std::stod(n.back());
  f << low << " " << (low + high) / 2 << " " << high << "\n End_UserTerm\n"
    << "End_AntVariable1\n"
    << "SucVariable1\n name=y\n settings=new\n context=" << output
    << "\n discretization=" << outputPoints << "\nEnd_SucVariable1\n"
    << "RULES\n\"" << cell << "\" | \"ze\"\nEND_RULES\n";
  return f.str();
}

// The message a failed load reports: message() of the syntax errors, what()
// of the others.
std::string loadError(const std::string& text) {
  try {
    load(text);
  } catch (const syntax_error& e) {
    return e.message();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(loaded)";
}

std::map<std::string, std::string>& namedRuleBases() {
  static std::map<std::string, std::string> texts;
  return texts;
}

// The folder the models run in (see the kynsim section).
const fs::path& workDir();

void checkRuleBase(const Example& ex) {
  ASSERT_FALSE(ex.isTable);
  std::string file = arg(ex, "file");
  if (!file.empty()) {
    EXPECT_EQ(readFile(kSource + "/" + file), ex.text) << file;
  }
  const std::string save = arg(ex, "save");
  if (!save.empty()) std::ofstream(workDir() / save, std::ios::binary) << ex.text;
  std::unique_ptr<CRuleBase> rb;
  try {
    rb = load(ex.text);
  } catch (const syntax_error& e) {
    FAIL() << e.message();
  }
  if (!arg(ex, "name").empty()) namedRuleBases()[arg(ex, "name")] = ex.text;
  auto range = ex.args.equal_range("check");
  for (auto it = range.first; it != range.second; ++it) {
    SCOPED_TRACE("check=" + it->second);
    size_t colon = it->second.find(':');
    std::vector<double> inputs;
    for (const std::string& v : splitOn(it->second.substr(0, colon), ','))
      inputs.push_back(std::stod(v));
    ASSERT_EQ(static_cast<size_t>(rb->getAntecedentCount()), inputs.size());
    EXPECT_WRITTEN(it->second.substr(colon + 1), rb->computeOutput(inputs.data()));
  }
}

void checkRuleBaseEdits(const Example& ex) {
  ASSERT_TRUE(ex.isTable);
  ASSERT_TRUE(namedRuleBases().count(arg(ex, "base"))) << "no rule base named " << arg(ex, "base");
  const std::string& base = namedRuleBases()[arg(ex, "base")];
  for (size_t r = 1; r < ex.rows.size(); ++r) {
    const std::vector<std::string>& row = ex.rows[r];
    SCOPED_TRACE(row[0] + " -> " + row[1]);
    ASSERT_EQ(3u, row.size());
    size_t at = base.find(row[0]);
    ASSERT_NE(std::string::npos, at) << "not in the example";
    ASSERT_EQ(std::string::npos, base.find(row[0], at + 1)) << "more than once in the example";
    std::string edited = base;
    edited.replace(at, row[0].size(), row[1]);
    EXPECT_EQ(row[2], loadError(edited));
  }
}

// --- the expression language -----------------------------------------------------

// A loaded rule base whose input variable has the context form `context`.
std::unique_ptr<CRuleBase> contextRuleBase(const std::string& context, int points = 101) {
  return load(oneRuleFile(context, points, "ignor"));
}

void checkHedges(const Example& ex) {
  ASSERT_TRUE(ex.isTable);
  const CExprModel* m = model();
  EXPECT_EQ(m->m_hedges.size(), ex.rows.size() - 1) << "every hedge of the model, once";
  for (size_t r = 1; r < ex.rows.size(); ++r) {
    const std::vector<std::string>& row = ex.rows[r];
    SCOPED_TRACE(row[0]);
    ASSERT_EQ(6u, row.size());
    const std::string name = row[0] == "(none)" ? "" : row[0];
    const std::string abbrev = row[1] == "(none)" ? "" : row[1];
    const CHedge* hedge = nullptr;
    for (const auto& h : m->m_hedges)
      if (h->m_name == name) hedge = h.get();
    ASSERT_NE(nullptr, hedge);
    EXPECT_EQ(abbrev, hedge->m_abbrev);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(std::stod(row[2 + p]), hedge->m_params[p]);
    std::vector<std::string> modifies = splitOn(row[5], ',');
    for (const char* atomic : {"ze", "sm", "me", "bi"}) {
      bool listed = std::find(modifies.begin(), modifies.end(), atomic) != modifies.end();
      EXPECT_EQ(listed, m->isAllowed(name, atomic, 0)) << atomic;
    }
  }
}

void checkDegrees(const Example& ex) {
  ASSERT_TRUE(ex.isTable);
  const int points = std::stoi(arg(ex, "points"));
  for (size_t r = 1; r < ex.rows.size(); ++r) {
    const std::vector<std::string>& row = ex.rows[r];
    SCOPED_TRACE(row[0] + " at " + row[1]);
    ASSERT_EQ(3u, row.size());
    std::unique_ptr<CRuleBase> rb;
    try {
      rb = load(oneRuleFile(arg(ex, "context"), points, row[0]));
    } catch (const syntax_error& e) {
      FAIL() << e.message();
    }
    const CFuzValue* value = dynamic_cast<const CFuzValue*>(rb->getCellValue(0, 0));
    ASSERT_TRUE(value && value->m_fuzzySet);
    double x = std::stod(row[1]);
    EXPECT_WRITTEN(row[2], value->m_fuzzySet->membership(&x));
  }
}

void checkExpressions(const Example& ex) {
  ASSERT_TRUE(ex.isTable);
  std::unique_ptr<CRuleBase> rb = contextRuleBase(arg(ex, "context"));
  CFEParser* parser = rb->getVariable(0)->m_context->m_parser;
  for (size_t r = 1; r < ex.rows.size(); ++r) {
    const std::vector<std::string>& row = ex.rows[r];
    SCOPED_TRACE(row[0]);
    ASSERT_EQ(3u, row.size());
    try {
      refc::CountedPtr<ELingExprBase> e = parser->parse(row[0].c_str());
      EXPECT_EQ(row[1], e->toString(true));
      EXPECT_EQ(row[2], e->toString(false));
    } catch (const syntax_error& e) {
      ADD_FAILURE() << e.message();
    }
  }
}

void checkExpressionErrors(const Example& ex) {
  ASSERT_TRUE(ex.isTable);
  std::unique_ptr<CRuleBase> rb = contextRuleBase(arg(ex, "context"));
  CFEParser* parser = rb->getVariable(0)->m_context->m_parser;
  for (size_t r = 1; r < ex.rows.size(); ++r) {
    const std::vector<std::string>& row = ex.rows[r];
    SCOPED_TRACE(row[0]);
    ASSERT_EQ(3u, row.size());
    const std::string text = row[0] == "(empty)" ? "" : row[0];
    try {
      parser->parse(text.c_str());
      ADD_FAILURE() << "accepted";
    } catch (const syntax_expression& e) {
      EXPECT_EQ(row[1], e.what());
      EXPECT_EQ(std::stoi(row[2]), e.m_position);
    }
  }
}

// --- method tables ---------------------------------------------------------------------

std::string methodFile(const std::string& inf, const std::string& defuzz) {
  return oneRuleFile("<0,1>", 11, "sm", "InfMethod=" + inf, "DefuzzMethod=" + defuzz);
}

void checkInferenceMethods(const Example& ex) {
  ASSERT_TRUE(ex.isTable);
  EXPECT_EQ(std::size(g_allInfMethods), ex.rows.size() - 1) << "every inference method, once";
  for (size_t r = 1; r < ex.rows.size(); ++r) {
    const std::vector<std::string>& row = ex.rows[r];
    SCOPED_TRACE(row[1]);
    ASSERT_GE(row.size(), 3u);
    const std::string& key = row[1];
    const std::string& shortName = row[2];
    const CMethodEntry* entry = nullptr;
    for (const CMethodEntry& e : g_allInfMethods)
      if (key == e.m_key) entry = &e;
    ASSERT_NE(nullptr, entry) << "no method has this key";
    EXPECT_EQ(shortName, entry->m_shortName);
    EXPECT_EQ(entry->inference(), load(methodFile(shortName, "MOM"))->m_infMethod);
    if (key.find(' ') == std::string::npos) {
      EXPECT_EQ(entry->inference(), load(methodFile(key, "MOM"))->m_infMethod);
    } else {
      // A key with blanks cannot stand in a file: the name ends at the blank.
      EXPECT_EQ(
          "unknown type of inference method  at position: 4 token: " + key.substr(0, key.find(' ')),
          loadError(methodFile(key, "MOM")));
    }
    if (!row[0].empty()) {
      const int number = std::stoi(row[0]);
      ASSERT_GE(number, 1);
      ASSERT_LE(number, static_cast<int>(std::size(g_crispInfMethods)));
      EXPECT_STREQ(key.c_str(), g_crispInfMethods[number - 1].m_key);
    } else {
      for (const CMethodEntry& e : g_crispInfMethods) EXPECT_STRNE(key.c_str(), e.m_key);
    }
  }
}

void checkDefuzzMethods(const Example& ex) {
  ASSERT_TRUE(ex.isTable);
  EXPECT_EQ(std::size(g_defuzzMethods), ex.rows.size() - 1) << "every method, once";
  for (size_t r = 1; r < ex.rows.size(); ++r) {
    const std::vector<std::string>& row = ex.rows[r];
    SCOPED_TRACE(row[0]);
    ASSERT_GE(row.size(), 2u);
    const CMethodEntry* entry = nullptr;
    for (const CMethodEntry& e : g_defuzzMethods)
      if (row[0] == e.m_key) entry = &e;
    ASSERT_NE(nullptr, entry) << "no method has this key";
    EXPECT_EQ(row[1], entry->m_shortName);
    for (const std::string& name : {row[0], row[1]})
      EXPECT_EQ(entry->defuzzification(),
                load(methodFile("Logical_Deduction", name))->m_defuzzMethod)
          << name;
  }
}

void checkDefuzz(const Example& ex) {
  ASSERT_TRUE(ex.isTable);
  std::vector<std::string> over = splitOn(arg(ex, "over"), ',');
  const std::vector<std::string>& header = ex.rows[0];
  for (size_t r = 1; r < ex.rows.size(); ++r) {
    const std::vector<std::string>& row = ex.rows[r];
    SCOPED_TRACE(row[0]);
    ASSERT_EQ(header.size(), row.size());
    std::vector<double> degrees;
    for (const std::string& d : splitOn(row[0], ',')) degrees.push_back(std::stod(d));
    const int n = static_cast<int>(degrees.size());
    // The output variable's grid is the set's.
    std::unique_ptr<CRuleBase> rb =
        load(oneRuleFile("<0,1>", 11, "sm", "InfMethod=Logical_Deduction", "DefuzzMethod=MOM",
                         "<" + over[0] + "," + over[1] + ">", n));
    for (size_t c = 1; c < header.size(); ++c) {
      SCOPED_TRACE(header[c]);
      const CMethodEntry* entry = nullptr;
      for (const CMethodEntry& e : g_defuzzMethods)
        if (header[c] == e.m_shortName || header[c] == e.m_key) entry = &e;
      ASSERT_NE(nullptr, entry);
      CFuzzyDiscreteSet set(n, degrees.data(), std::stod(over[0]), std::stod(over[1]));
      CFuzzyDiscreteSet* sets[1] = {&set};
      double out[1] = {0};
      entry->defuzzification()(rb.get(), sets, out);
      EXPECT_WRITTEN(row[c], out[0]);
    }
  }
}

void checkFrom(const Example& ex) {
  ASSERT_FALSE(ex.isTable);
  const std::string path = arg(ex, "file");
  const std::string file = readFile(kSource + "/" + path);
  ASSERT_FALSE(file.empty()) << path;
  size_t at = ("\n" + file).find("\n" + ex.text);
  EXPECT_NE(std::string::npos, at) << "these lines do not stand together in " << path;
}

// --- kynsim ------------------------------------------------------------------------

// A folder to run kynsim in: it holds the models of the pages and a link to
// the examples, so that paths read as they do from the repository root. It
// is removed when the program ends.
fs::path g_workDir;

const fs::path& workDir() {
  if (g_workDir.empty()) {
    std::string pattern = (fs::temp_directory_path() / "kyn_docs_XXXXXX").string();
    g_workDir = mkdtemp(pattern.data());
    fs::create_directory_symlink(kSource + "/examples", g_workDir / "examples");
  }
  return g_workDir;
}

class RemoveWorkDir : public testing::Environment {
 public:
  void TearDown() override {
    if (!g_workDir.empty()) fs::remove_all(g_workDir);  // the link, not the examples
  }
};

testing::Environment* const g_removeWorkDir = testing::AddGlobalTestEnvironment(new RemoveWorkDir);

CommandRun kynsim(const std::vector<std::string>& args) {
  std::string command = "'" KYN_KYNSIM "'";
  for (const std::string& a : args) command += " '" + a + "'";
  return runCommandIn(workDir().string(), command);
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> w;
  std::istringstream in(text);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// Printed tables: the same words, numbers to the digits written.
void expectSameTable(const std::string& written, const std::string& printed) {
  std::vector<std::string> a = words(written), b = words(printed);
  ASSERT_EQ(a.size(), b.size()) << printed;
  for (size_t i = 0; i < a.size(); ++i) {
    char* end = nullptr;
    std::strtod(a[i].c_str(), &end);
    if (*end == '\0') {
      EXPECT_WRITTEN(a[i], std::stod(b[i]));
    } else {
      EXPECT_EQ(a[i], b[i]);
    }
  }
}

// `next` is the example after the model, or null.
void checkModel(const Example& ex, const Example* next) {
  ASSERT_FALSE(ex.isTable);
  const std::string name = arg(ex, "file");
  ASSERT_FALSE(name.empty());
  std::ofstream(workDir() / name) << ex.text;
  std::vector<std::string> args = {name};
  if (ex.args.count("plugins")) args.insert(args.end(), {"--plugins", KYN_EXAMPLE_PLUGIN_DIR});
  CommandRun run = kynsim(args);
  if (next && next->kind == "model-output") {
    EXPECT_EQ(0, run.status) << run.err;
    expectSameTable(next->text, run.out);
  } else if (next && next->kind == "model-error") {
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(trim(next->text), trim(run.err));
  } else {
    EXPECT_EQ(0, run.status) << run.err;
  }
}

void checkCommands(const Example& ex) {
  ASSERT_FALSE(ex.isTable);
  for (const std::string& line : splitLines(ex.text)) {
    std::vector<std::string> w = words(line.substr(0, line.find('#')));
    if (w.empty()) continue;
    SCOPED_TRACE(line);
    ASSERT_EQ("kynsim", w[0]);
    CommandRun run = kynsim(std::vector<std::string>(w.begin() + 1, w.end()));
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_FALSE(run.out.empty());
  }
}

void checkFile(const Example& ex) {
  ASSERT_FALSE(ex.isTable);
  const std::string name = arg(ex, "name");
  ASSERT_FALSE(name.empty());
  std::ofstream(workDir() / name, std::ios::binary) << ex.text;
}

// `next` is the example after the command line, or null.
void checkProgram(const Example& ex, const Example* next) {
  ASSERT_FALSE(ex.isTable);
  std::vector<std::string> w = words(ex.text);
  ASSERT_FALSE(w.empty());
  ASSERT_EQ(std::string::npos, w[0].find('/')) << "a program of examples/library, by its name";
  std::string command = "'" KYN_EXAMPLE_BIN_DIR "/" + w[0] + "'";
  for (size_t i = 1; i < w.size(); ++i) command += " '" + w[i] + "'";
  CommandRun run = runCommandIn(workDir().string(), command);
  const std::string status = arg(ex, "status");
  EXPECT_EQ(status.empty() ? 0 : std::stoi(status), run.status) << run.err;
  ASSERT_TRUE(next && next->kind == "program-output") << "a program-output block follows";
  expectSameTable(next->text, run.out);
}

// --- messages ----------------------------------------------------------------------------

// Reads the string literals of C++ source text as the compiler does:
// adjacent literals joined ("a" "b" is "ab"), raw strings with their text
// as written; comments, character literals and digit separators (1'000)
// are no literals.
class LiteralScanner {
 public:
  explicit LiteralScanner(const std::string& src) : m_src(src) {}

  void scan(std::vector<std::string>* out) {
    while (m_at < m_src.size()) {
      const char c = m_src[m_at];
      if (startsWithAt("//")) {
        skipTo("\n", 0);
      } else if (startsWithAt("/*")) {
        skipTo("*/", 2);
      } else if (c == '\'' && separatorAt(m_at)) {
        ++m_at;
      } else if (c == '\'') {
        close(out);
        skipCharacter();
      } else if (c == '"' && rawAt(m_at)) {
        readRaw();
      } else if (c == '"') {
        readQuoted();
      } else {
        if (!std::isspace(byteAt(m_at))) close(out);
        ++m_at;
      }
    }
    close(out);
  }

 private:
  unsigned char byteAt(size_t k) const { return static_cast<unsigned char>(m_src[k]); }
  bool wordChar(size_t k) const { return std::isalnum(byteAt(k)) || m_src[k] == '_'; }
  bool startsWithAt(const char* text) const {
    return m_src.compare(m_at, std::strlen(text), text) == 0;
  }

  // Moves past the next `end` (or to the end of the text), keeping
  // `keep` characters of it behind the position.
  void skipTo(const char* end, size_t keep) {
    const size_t found = m_src.find(end, m_at + keep);
    m_at = found == std::string::npos ? m_src.size() : found + keep;
  }

  // A literal read, and only blanks after it so far, ends here.
  void close(std::vector<std::string>* out) {
    if (m_open) out->push_back(m_current);
    m_current.clear();
    m_open = false;
  }

  // The quote at q opens a raw string: R, u8R, uR, UR or LR stands before
  // it as a word of its own.
  bool rawAt(size_t q) const {
    if (q == 0 || m_src[q - 1] != 'R') return false;
    size_t b = q - 1;
    for (const char* prefix : {"u8R", "uR", "UR", "LR"}) {
      const size_t n = std::strlen(prefix);
      if (q >= n && m_src.compare(q - n, n, prefix) == 0) b = q - n;
    }
    return b == 0 || !wordChar(b - 1);
  }

  // The apostrophe at q stands inside a number (1'000'000, 0xFF'FF).
  bool separatorAt(size_t q) const {
    size_t b = q;
    while (b > 0 && (std::isxdigit(byteAt(b - 1)) || std::strchr("'xX.", m_src[b - 1]) != nullptr))
      --b;
    return b < q && std::isdigit(byteAt(b)) && (b == 0 || !wordChar(b - 1)) &&
           q + 1 < m_src.size() && std::isxdigit(byteAt(q + 1));
  }

  void skipCharacter() {
    for (++m_at; m_at < m_src.size() && m_src[m_at] != '\''; ++m_at)
      if (m_src[m_at] == '\\') ++m_at;
    ++m_at;
  }

  void readRaw() {
    const size_t paren = m_src.find('(', m_at);
    const std::string end =
        paren == std::string::npos ? "" : ")" + m_src.substr(m_at + 1, paren - m_at - 1) + "\"";
    const size_t stop = end.empty() ? std::string::npos : m_src.find(end, paren);
    if (stop == std::string::npos) {
      m_at = m_src.size();
      return;
    }
    m_current += m_src.substr(paren + 1, stop - paren - 1);
    m_at = stop + end.size();
    m_open = true;
  }

  void readQuoted() {
    for (++m_at; m_at < m_src.size() && m_src[m_at] != '"'; ++m_at) {
      if (m_src[m_at] == '\\' && m_at + 1 < m_src.size()) {
        const char escaped = m_src[++m_at];
        m_current += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
      } else {
        m_current += m_src[m_at];
      }
    }
    ++m_at;
    m_open = true;
  }

  const std::string& m_src;  // borrowed
  size_t m_at = 0;
  std::string m_current;  // the literal being read
  bool m_open = false;    // a literal was read and only blanks followed
};

// Appends the string literals of C++ source text to `out` (LiteralScanner).
void collectLiterals(const std::string& src, std::vector<std::string>* out) {
  LiteralScanner(src).scan(out);
}

// The C and C++ sources (.cpp, .h, .c) under a folder of the source tree, in name
// order.
std::vector<fs::path> sourcesUnder(const std::string& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(kSource + "/" + dir)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".cpp" || ext == ".h" || ext == ".c") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

const std::vector<std::string>& sourceLiterals() {
  static const std::vector<std::string> literals = [] {
    std::vector<std::string> all;
    for (const char* dir : {"core", "blocks", "platform"})
      for (const fs::path& file : sourcesUnder(dir)) collectLiterals(readFile(file.string()), &all);
    return all;
  }();
  return literals;
}

// A message as the pages write it: "<name>" stands for a part that varies
// (a lower-case word or words in angle brackets); every other piece must
// stand within one string literal of the sources.
void checkMessages(const Example& ex) {
  ASSERT_TRUE(ex.isTable);
  ASSERT_FALSE(ex.rows.empty());
  ASSERT_EQ("message", ex.rows[0][0]);
  const std::regex placeholder("<[a-z][a-z0-9 _]*>");
  for (size_t r = 1; r < ex.rows.size(); ++r) {
    const std::string& message = ex.rows[r][0];
    SCOPED_TRACE(message);
    std::sregex_token_iterator piece(message.begin(), message.end(), placeholder, -1), end;
    for (; piece != end; ++piece) {
      const std::string text = *piece;
      if (text.empty()) continue;
      bool found = false;
      for (const std::string& literal : sourceLiterals())
        found = found || literal.find(text) != std::string::npos;
      EXPECT_TRUE(found) << "\"" << text << "\" stands in no string of core/, blocks/, platform/";
    }
  }
}

// --- kynsim's messages on the page ----------------------------------------------------

// What kynsim's sources hold that reads as text but is no message: what
// kynsim prints besides its messages, and the place the block harness gives
// its one block.
const char* const kNotMessages[] = {
    "kynsim: ",       // before everything kynsim writes to standard error
    "trace: ",        // the lines of --trace
    "sink ",          // a sink table's header line: sink <name> (width <w>)
    " (width ",       //
    "block 'block'",  // BlockHarness's block
};
// The usage text, after a wrong command line (docs/kynsim.md shows it).
const char* const kUsageStart = "usage: kynsim ";

// A literal that may be a message or a piece of one: it holds a letter and
// a blank. Keys, method names, file names and punctuation do not.
bool readsAsText(const std::string& literal) {
  const bool letter = std::any_of(literal.begin(), literal.end(),
                                  [](unsigned char c) { return std::isalpha(c) != 0; });
  return letter && literal.find(' ') != std::string::npos;
}

bool isNoMessage(const std::string& literal) {
  if (startsWith(literal, kUsageStart)) return true;
  return std::find(std::begin(kNotMessages), std::end(kNotMessages), literal) !=
         std::end(kNotMessages);
}

// --- the pages -------------------------------------------------------------------------

void checkPage(const std::string& page) {
  std::vector<Example> examples = readExamples(page, nullptr);
  for (size_t i = 0; i < examples.size(); ++i) {
    const Example& ex = examples[i];
    SCOPED_TRACE(page + ":" + std::to_string(ex.line) + " " + ex.kind);
    const Example* next = i + 1 < examples.size() ? &examples[i + 1] : nullptr;
    if (ex.kind == "rulebase")
      checkRuleBase(ex);
    else if (ex.kind == "rulebase-edits")
      checkRuleBaseEdits(ex);
    else if (ex.kind == "hedges")
      checkHedges(ex);
    else if (ex.kind == "degrees")
      checkDegrees(ex);
    else if (ex.kind == "expressions")
      checkExpressions(ex);
    else if (ex.kind == "expression-errors")
      checkExpressionErrors(ex);
    else if (ex.kind == "inference-methods")
      checkInferenceMethods(ex);
    else if (ex.kind == "defuzz-methods")
      checkDefuzzMethods(ex);
    else if (ex.kind == "defuzz")
      checkDefuzz(ex);
    else if (ex.kind == "from")
      checkFrom(ex);
    else if (ex.kind == "model")
      checkModel(ex, next);
    else if (ex.kind == "kynsim")
      checkCommands(ex);
    else if (ex.kind == "file")
      checkFile(ex);
    else if (ex.kind == "program")
      checkProgram(ex, next);
    else if (ex.kind == "messages")
      checkMessages(ex);
    else if (ex.kind == "model-output" || ex.kind == "model-error")
      EXPECT_TRUE(i > 0 && examples[i - 1].kind == "model") << "belongs after a model";
    else if (ex.kind == "program-output")
      EXPECT_TRUE(i > 0 && examples[i - 1].kind == "program") << "belongs after a program";
    else
      ADD_FAILURE() << "unknown kind of example";
  }
}

class Page : public testing::TestWithParam<std::string> {};

TEST_P(Page, ExamplesRunAsWritten) { checkPage(GetParam()); }

std::string pageName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

const std::vector<std::string> kPages = {"docs/README.md",
                                         "docs/rule-base-files.md",
                                         "docs/expressions.md",
                                         "docs/inference-methods.md",
                                         "docs/blocks.md",
                                         "docs/kynsim.md",
                                         "docs/cpp-programs.md",
                                         "docs/fuzzy-sets.md",
                                         "docs/hedge-models.md",
                                         "docs/rule-analysis.md",
                                         "docs/rule-learning.md",
                                         "docs/messages.md",
                                         "README.md"};

INSTANTIATE_TEST_SUITE_P(Docs, Page, testing::ValuesIn(kPages), pageName);

// Every code block of the user reference is an example that runs.
TEST(Docs, EveryBlockIsChecked) {
  for (const std::string& page : kPages) {
    if (!startsWith(page, "docs/")) continue;
    std::vector<int> unmarked;
    readExamples(page, &unmarked);
    for (int line : unmarked)
      ADD_FAILURE() << page << ":" << line << ": a code block without a test";
  }
}

// Every message of kynsim and its host library stands in docs/messages.md:
// each literal of their sources that reads as text is a message or a piece
// of one, and stands in a cell of one of the page's message tables (the
// message, or its cause for a variant such as a word that fills a
// placeholder). A message added to the sources without a row fails here,
// however the sources build and raise it.
TEST(Docs, EveryKynsimMessageIsListed) {
  std::string cells;
  for (const Example& ex : readExamples("docs/messages.md", nullptr)) {
    if (ex.kind != "messages") continue;
    for (const std::vector<std::string>& row : ex.rows)
      for (const std::string& cell : row) cells += cell + "\n";
  }
  ASSERT_FALSE(cells.empty());
  bool anyText = false;
  for (const char* dir : {"platform/kynsim", "platform/host"}) {
    for (const fs::path& file : sourcesUnder(dir)) {
      std::vector<std::string> literals;
      collectLiterals(readFile(file.string()), &literals);
      for (const std::string& literal : literals) {
        if (!readsAsText(literal) || isNoMessage(literal)) continue;
        anyText = true;
        EXPECT_NE(std::string::npos, cells.find(literal))
            << file.lexically_relative(kSource).string() << ": \"" << literal
            << "\" stands in no message of docs/messages.md";
      }
    }
  }
  EXPECT_TRUE(anyText) << "no message found in kynsim's sources";
}

// The literals of source text as the compiler reads them: the messages of
// the two tests above are found whatever literal forms the sources use.
TEST(Docs, LiteralsAreReadAsWritten) {
  struct Case {
    const char* source;
    std::vector<std::string> literals;
  };
  const Case cases[] = {
      {R"src(f("a " "b", "c");)src", {"a b", "c"}},
      {R"src(x = "say \"hi\"\n"; // "not this")src", {"say \"hi\"\n"}},
      {R"src(/* "not this" */ g('"', "yes");)src", {"yes"}},
      {R"src(n = 1'000'000; h = 0xFF'FF; m = "after";)src", {"after"}},
      {R"src(s = R"(raw "quoted")"; t = R"x(a )" b)x";)src", {"raw \"quoted\"", "a )\" b"}},
      {R"src(c = L'x'; d = u8"utf"; e = LR"(wide)";)src", {"utf", "wide"}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<std::string> literals;
    collectLiterals(c.source, &literals);
    EXPECT_EQ(c.literals, literals);
  }
}

// The anchor a heading gets: lower case, blanks as hyphens, other
// punctuation dropped ("Computing an output in C++" -> computing-an-output-in-c).
std::string anchorOf(const std::string& heading) {
  std::string anchor;
  for (unsigned char c : heading) {
    if (std::isalnum(c) || c == '-' || c == '_')
      anchor += static_cast<char>(std::tolower(c));
    else if (c == ' ')
      anchor += '-';
  }
  return anchor;
}

// Every relative link of the pages leads to a file, and to a heading of it
// when it names one.
TEST(Docs, LinksLeadToFilesAndHeadings) {
  for (const std::string& page : kPages) {
    const fs::path dir = fs::path(kSource + "/" + page).parent_path();
    const std::string text = readFile(kSource + "/" + page);
    for (size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
      const std::string target = text.substr(at + 2, text.find(')', at) - at - 2);
      if (target.find("://") != std::string::npos) continue;
      SCOPED_TRACE(page + " -> " + target);
      const size_t hash = target.find('#');
      const std::string file = target.substr(0, hash);
      const fs::path path = file.empty() ? fs::path(kSource + "/" + page) : dir / file;
      ASSERT_TRUE(fs::exists(path));
      if (hash == std::string::npos) continue;
      bool found = false;
      for (const std::string& line : splitLines(readFile(path.string())))
        if (startsWith(line, "#"))
          found = found || anchorOf(line.substr(line.find(' ') + 1)) == target.substr(hash + 1);
      EXPECT_TRUE(found) << "no such heading";
    }
  }
}

// The page list above covers the user reference.
TEST(Docs, EveryPageIsListed) {
  for (const auto& entry : fs::directory_iterator(kSource + "/docs")) {
    std::string page = "docs/" + entry.path().filename().string();
    EXPECT_NE(kPages.end(), std::find(kPages.begin(), kPages.end(), page)) << page;
  }
}

}  // namespace
