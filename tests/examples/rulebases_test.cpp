// The example rule bases run as examples/rulebases/README.md says: each file
// loads with the inference and defuzzification methods its line names, and
// computes what its method takes: an output for crisp inputs, a fuzzy result
// for fuzzy inputs; the Takagi-Sugeno header alone is refused as the README
// explains.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_base.h"
#include "parser_expression/hedge_model.h"
#include "rb_read.h"
#include "rulebase.h"

namespace {

// Ends in a slash because README file names and "README.md" are appended to it directly.
const std::string kDir = std::string(KYN_SOURCE_DIR) + "/examples/rulebases/";

// One README row: the rule-base file and the names in its third and fourth cells; the contexts and
// "also shows" cells are not kept.
struct Line {
  std::string file, infMethod, defuzzMethod;
};

// Shown in test listings in place of the object's bytes.
void PrintTo(const Line& line, std::ostream* os) { *os << line.file; }

// The rows of the README's table: file | contexts | InfMethod | DefuzzMethod | also shows.
std::vector<Line> readmeLines() {
  // If the README cannot be opened the stream yields no rows, so no Example cases are made.
  std::ifstream in(kDir + "README.md");
  std::vector<Line> lines;
  for (std::string row; std::getline(in, row);) {
    if (row.rfind("| ", 0) != 0) continue;
    std::vector<std::string> cells;
    // Dropping the leading bar makes the file name cells[0]; "| a.txt | x | M | D |" gives
    // "a.txt", "x", "M", "D" after trimming.
    std::istringstream cellsIn(row.substr(1));
    for (std::string cell; std::getline(cellsIn, cell, '|');) {
      // Trims spaces only; a cell of only spaces becomes empty.
      size_t b = cell.find_first_not_of(' '), e = cell.find_last_not_of(' ');
      cells.push_back(b == std::string::npos ? "" : cell.substr(b, e - b + 1));
    }
    // The ".txt" ending on the first cell skips the header row and any row of another table.
    if (cells.size() >= 4 && cells[0].size() > 4 && cells[0].substr(cells[0].size() - 4) == ".txt")
      lines.push_back({cells[0], cells[2], cells[3]});
  }
  return lines;
}

// Matches either the full key or the short name; nullptr when neither matches, which the test
// reports as a failure.
const CMethodEntry* byName(const CMethodEntry* table, size_t n, const std::string& name) {
  for (size_t i = 0; i < n; ++i)
    if (name == table[i].m_key || name == table[i].m_shortName) return &table[i];
  return nullptr;
}

// These two methods take fuzzy sets as inputs rather than crisp numbers, which decides how the
// inputs below are built.
bool isFuzzyInput(InferenceFunction f) { return f == &LLogInfFuz || f == &LZadInfFuz; }

class Example : public testing::TestWithParam<Line> {};

TEST_P(Example, RunsAsItsLineSays) {
  const Line& line = GetParam();
  std::unique_ptr<CRuleBase> rb(loadRuleBase((kDir + line.file).c_str(), CExprModel::getDefault()));

  const CMethodEntry* inf = byName(g_allInfMethods, std::size(g_allInfMethods), line.infMethod);
  const CMethodEntry* defuzz =
      byName(g_defuzzMethods, std::size(g_defuzzMethods), line.defuzzMethod);
  ASSERT_TRUE(inf && defuzz) << "the README names a method no table holds";
  // Loading the file must select the same functions that the README's names map to.
  EXPECT_EQ(inf->inference(), rb->m_infMethod);
  EXPECT_EQ(defuzz->defuzzification(), rb->m_defuzzMethod);

  // Index -1 gives the consequent variable, whose universe bounds the result checked at the end.
  const CSettings* out = rb->getVariable(-1)->m_context;
  const int nAnt = rb->getAntecedentCount();
  // The only accepted outcome is a runtime_error with exactly this message; any other exception
  // type escapes and fails the test.
  if (rb->m_infMethod == kyn::takagiSugenoInference()) {
    std::vector<double> inputs(nAnt, 0.0);
    try {
      rb->computeOutput(inputs.data());
      ADD_FAILURE() << "a Takagi-Sugeno header over fuzzy consequents ran";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string("Takagi-Sugeno inference needs linear-combination consequents; this "
                            "rule base has fuzzy ones."),
                e.what());
    }
    return;
  }

  double y = 0;
  if (isFuzzyInput(rb->m_infMethod)) {
    // Fuzzy inputs on each antecedent's grid: a triangle around the middle.
    std::vector<std::unique_ptr<CFuzzyDiscreteSet>> sets;
    std::vector<CInferenceInput> items(nAnt);
    for (int k = 0; k < nAnt; ++k) {
      const CLingVariable* v = rb->getVariable(k);
      const int n = v->m_discretization;
      std::vector<double> degrees(n);
      // A triangle peaking in the middle point: n = 5 gives 0, 0.5, 1, 0.5, 0; with n = 1 the
      // division is by zero.
      for (int i = 0; i < n; ++i) degrees[i] = 1.0 - std::fabs(2.0 * i / (n - 1) - 1.0);
      sets.emplace_back(new CFuzzyDiscreteSet(n, degrees.data(), v->m_context->getUnivLow(),
                                              v->m_context->getUnivHigh()));
      // sets owns each fuzzy set and items only points at it, so the sets must outlive the
      // inference call.
      items[k].m_set = sets.back().get();
    }
    CFuzzyDiscreteSet* result[1] = {
        rb->m_infMethod(rb.get(), reinterpret_cast<const double*>(items.data()))};
    rb->m_defuzzMethod(rb.get(), result, &y);  // deletes the temporary result
  } else {
    std::vector<double> inputs;
    for (int k = 0; k < nAnt; ++k) {
      const CSettings* c = rb->getVariable(k)->m_context;
      // Each crisp input is the midpoint of its antecedent's universe.
      inputs.push_back((c->getUnivLow() + c->getUnivHigh()) / 2);
    }
    y = rb->computeOutput(inputs.data());
  }
  // Only the range is checked, not a particular output value.
  EXPECT_GE(y, out->getUnivLow());
  EXPECT_LE(y, out->getUnivHigh());
}

std::string lineName(const testing::TestParamInfo<Line>& info) {
  // Drops ".txt" and turns every non-alphanumeric character into '_', so "heat-1.txt" becomes
  // "heat_1".
  std::string name = info.param.file.substr(0, info.param.file.size() - 4);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Rulebases, Example, testing::ValuesIn(readmeLines()), lineName);

// Every file of the folder has its line.
TEST(RulebasesReadme, ListsEveryFile) {
  std::vector<Line> lines = readmeLines();
  for (const auto& entry : std::filesystem::directory_iterator(kDir)) {
    std::string name = entry.path().filename().string();
    // Only .txt files need a row, so README.md is skipped.
    if (entry.path().extension() != ".txt") continue;
    bool listed = false;
    for (const Line& l : lines) listed = listed || l.file == name;
    EXPECT_TRUE(listed) << name;
  }
}

}  // namespace
