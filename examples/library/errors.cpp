// Error handling in a program that uses the library: every call that reads
// a rule base, builds rules or computes an output runs inside report(),
// which catches each kind of error the library raises and prints it. Run it
// from the folder that holds examples/: rule-base paths are relative to the
// current folder.
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <sstream>
#include <string>

#include <kyn/parser_expression/hedge_model.h>  // CExprModel
#include <kyn/rb_read.h>                        // loadRuleBase, syntax_rb
#include <kyn/rulebase.h>                       // CRuleBase, CRuleList
#include <kyn/support/counted_ptr.h>            // refc::NullPointerException
#include <kyn/support/syntax_error.h>           // syntax_error, syntax_expression
#include <kyn/support/text_util.h>              // ESyntax

namespace {

// Runs work() and reports what it throws; true when it ran through.
template <class Work>
bool report(const char* what, Work work) {
  try {
    work();
    return true;
  } catch (const syntax_rb& e) {
    // A rule-base file that does not follow the format: the message, the
    // line and the offending token.
    std::printf("%s: %s\n", what, e.message());
  } catch (const syntax_expression& e) {
    // An expression in a rule cell: the message, the position within the
    // cell (counted from 0) and the cell's text.
    std::printf("%s: %s, in \"%s\"\n", what, e.message(), e.getText().c_str());
  } catch (const std::exception& e) {
    // Contexts, rule values, computeOutput, saving, hedge-model files.
    std::printf("%s: %s\n", what, e.what());
  } catch (const ESyntax* e) {
    // Thrown as a pointer: the catcher deletes it.
    std::printf("%s: %s\n", what, e->m_message);
    delete e;
  } catch (const refc::NullPointerException* e) {
    std::printf("%s: %s\n", what, e->what());
    delete e;
  }
  return false;
}

// A rule base whose output cell is no expression of the language.
const char* const kBadCell = R"(!COMMENT!
A rule base with a mistake in its rules.
!END_COMMENT!
InfMethod=Fuzzy_Approximation-functional
DefuzzMethod=SimpleCenterOfGravity
NumberOfAntecedentVariables=1
NumberOfSuccedentVariables=1
NumberOfRules=1
AntVariable1
 name=x
 settings=new
 context=<0,40,100>
 discretization=101
End_AntVariable1
SucVariable1
 name=y
 settings=new
 context=<0,40,100>
 discretization=101
End_SucVariable1
RULES
 "sm" | "very medium"
END_RULES
)";

}  // namespace

int main() {
  // The default hedge model lives until the program ends; every rule base
  // borrows the model it was loaded with, so the model must outlive it.
  CExprModel* model = CExprModel::getDefault();

  // loadRuleBase hands over a new rule base: the caller deletes it. A failed
  // load throws and hands over nothing.
  std::unique_ptr<CRuleBase> heating;
  report("heating.txt",
         [&] { heating.reset(loadRuleBase("examples/rulebases/heating.txt", model)); });
  report("at 10 degrees", [&] {
    double inputs[] = {10.0, 0.0};  // room temperature, trend
    std::printf("heating power at 10 degrees: %.4f\n", heating->computeOutput(inputs));
  });
  report("an input that is not a number", [&] {
    double inputs[] = {NAN, 0.0};
    heating->computeOutput(inputs);
  });

  // A file that cannot be opened reads as an empty one.
  report("missing.txt",
         [&] { heating.reset(loadRuleBase("examples/rulebases/missing.txt", model)); });

  // The same reader on a stream; the name becomes the rule base's name.
  report("a wrong rule cell", [&] {
    std::istringstream text(kBadCell);
    std::unique_ptr<CRuleBase> rb(loadRuleBase(text, "bad cell", model));
  });

  // Takagi-Sugeno rules built in C++: a formula may name only the inputs
  // x1 ... xn of the rule base.
  report("a Takagi-Sugeno formula", [&] {
    CRuleBase valve(1, model);  // one input X, a formula output Y
    CRuleList rules;
    CRuleStrings rule;
    rule.m_terms = {"me", "0.1 + 0.5x2"};
    rules.AddRule(rule);
    valve.setRules(rules);
  });

  // One token may not exceed the reader's buffer of about 16 KB; the whole
  // comment block is one token. The reader also writes the message to the
  // standard error stream.
  std::string longComment = "!COMMENT!\n";
  for (int i = 0; i < 300; ++i) longComment += std::string(79, '-') + "\n";
  longComment += "!END_COMMENT!\n";
  try {
    std::istringstream text(longComment);
    std::unique_ptr<CRuleBase> rb(loadRuleBase(text, "long comment", model));
  } catch (const syntax_rb& e) {
    std::printf("a long comment: %s\n", e.what());
  }
  return 0;
}
