// Where a rule-base file is wrong: each file named on the command line is
// loaded with loadRuleBase, and one that does not load is reported with the
// line and the offending token, or for a rule cell with the position within
// the cell and the cell's text; the rule base block of a model reports the
// bare message only. Without a file named, it checks the example rule bases
// of examples/rulebases/. Exit status 1 when a file does not load.
//
//   check_rulebase my_controller.txt
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <kyn/parser_expression/hedge_model.h>  // CExprModel
#include <kyn/rb_read.h>                        // loadRuleBase, syntax_rb
#include <kyn/rulebase.h>                       // CRuleBase
#include <kyn/support/counted_ptr.h>            // refc::NullPointerException
#include <kyn/support/syntax_error.h>           // syntax_expression
#include <kyn/support/text_util.h>              // ESyntax

namespace {

// Loads the file and prints what it holds or where it is wrong; true when it
// loads.
bool check(const std::string& path) {
  try {
    std::unique_ptr<CRuleBase> rb(loadRuleBase(path.c_str(), CExprModel::getDefault()));
    std::printf("%s: loads: rules %d, inputs %d, outputs %d\n", path.c_str(), rb->getRuleCount(),
                rb->getAntecedentCount(), rb->getSuccedentCount());
    return true;
  } catch (const syntax_rb& e) {
    // The message, " at position: " and the line, " token: " and the token.
    std::printf("%s: %s\n", path.c_str(), e.message());
  } catch (const syntax_expression& e) {
    // A rule cell: the position within the cell, counted from 0.
    std::printf("%s: %s, in the cell \"%s\"\n", path.c_str(), e.message(), e.getText().c_str());
  } catch (const std::exception& e) {
    std::printf("%s: %s\n", path.c_str(), e.what());
  } catch (const ESyntax* e) {
    // Thrown as a pointer: the catcher deletes it.
    std::printf("%s: %s\n", path.c_str(), e->m_message);
    delete e;
  } catch (const refc::NullPointerException* e) {
    std::printf("%s: %s\n", path.c_str(), e->what());
    delete e;
  }
  return false;
}

// The rule-base files of examples/rulebases/ in name order; none when the
// folder is not there.
std::vector<std::string> exampleRuleBases() {
  std::vector<std::string> paths;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("examples/rulebases", error))
    if (entry.path().extension() == ".txt") paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> paths(argv + 1, argv + argc);
  if (paths.empty()) paths = exampleRuleBases();
  bool allLoad = true;
  for (const std::string& path : paths) allLoad = check(path) && allLoad;
  return allLoad ? 0 : 1;
}
