// Uses the installed library as any program would: loads the example rule
// base fan_speed.txt and computes the fan speed for one pair of inputs, then
// builds a Takagi-Sugeno rule base in C++ (the rule-base file format cannot
// hold linear-combination consequents) and computes its output along the
// input's range.
//
//   consumer <path of examples/rulebases/fan_speed.txt>
#include <cstdio>
#include <exception>
#include <memory>

#include <kyn/parser_expression/hedge_model.h>
#include <kyn/rb_read.h>
#include <kyn/rulebase.h>

namespace {

// A rule "if X is <antecedent> then Y = <consequent>".
void addRule(CRuleList& rules, const char* antecedent, const char* consequent) {
  CRuleStrings rule;
  rule.m_terms = {antecedent, consequent};
  rules.AddRule(rule);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: consumer <path of fan_speed.txt>\n");
    return 2;
  }
  try {
    // [rule-base file]
    std::unique_ptr<CRuleBase> fan(loadRuleBase(argv[1], CExprModel::getDefault()));
    double inputs[] = {75.0, 25.0};  // CPU and ambient temperature
    double speed = fan->computeOutput(inputs);
    // [rule-base file]
    std::printf("fan speed at 75 and 25 degrees: %.4f\n", speed);

    // [Takagi-Sugeno]
    // Input X over [0, 1]; the consequents are linear combinations of the
    // input x1. The output is the mean of the consequents weighted by the
    // degrees of the antecedents.
    CRuleBase valve(1, CExprModel::getDefault());
    CRuleList rules;
    addRule(rules, "sm", "0.2");
    addRule(rules, "me", "0.1 + 0.5x1");
    addRule(rules, "bi", "1 - 0.5x1");
    valve.setRules(rules);
    for (double x : {0.0, 0.4, 0.7, 1.0}) {
      double in[] = {x};
      std::printf("Takagi-Sugeno output at %.1f: %.4f\n", x, valve.computeOutput(in));
    }
    // [Takagi-Sugeno]
  } catch (const syntax_error& e) {  // a malformed file or expression
    std::fprintf(stderr, "consumer: %s\n", e.message());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "consumer: %s\n", e.what());
    return 1;
  }
  return 0;
}
