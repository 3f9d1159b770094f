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

// --- messages ----------------------------------------------------------------------------

// Appends the string literals of C++ source text to `out`, adjacent literals
// joined ("a" "b" is "ab"); comments and character literals are skipped.
void collectLiterals(const std::string& src, std::vector<std::string>* out) {
  std::string current;
  bool open = false;  // a literal was read and only blanks followed
  size_t i = 0;
  auto close = [&] {
    if (open) out->push_back(current);
    current.clear();
    open = false;
  };
  while (i < src.size()) {
    const char c = src[i];
    if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
      i = src.find('\n', i);
      if (i == std::string::npos) break;
    } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
      i = src.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (c == '\'') {
      close();
      for (++i; i < src.size() && src[i] != '\''; ++i)
        if (src[i] == '\\') ++i;
      ++i;
    } else if (c == '"') {
      for (++i; i < src.size() && src[i] != '"'; ++i) {
        if (src[i] == '\\' && i + 1 < src.size()) {
          ++i;
          current += src[i] == 'n' ? '\n' : src[i] == 't' ? '\t' : src[i];
        } else {
          current += src[i];
        }
      }
      ++i;
      open = true;
    } else {
      if (!std::isspace(static_cast<unsigned char>(c))) close();
      ++i;
    }
  }
  close();
}

const std::vector<std::string>& sourceLiterals() {
  static const std::vector<std::string> literals = [] {
    std::vector<std::string> all;
    for (const char* dir : {"core", "blocks", "platform"}) {
      for (const auto& entry : fs::recursive_directory_iterator(kSource + "/" + dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".cpp" || ext == ".h") collectLiterals(readFile(entry.path().string()), &all);
      }
    }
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
    else if (ex.kind == "messages")
      checkMessages(ex);
    else if (ex.kind == "model-output" || ex.kind == "model-error")
      EXPECT_TRUE(i > 0 && examples[i - 1].kind == "model") << "belongs after a model";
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
