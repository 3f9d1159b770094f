// Rule analysis: conflicting, redundant and covering rules of a rule base
// read from a file, then a rule base with standard-term ("linguistic")
// contexts built in C++, restricted to some of its rules and variables, with
// its conflicts merged.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <sstream>

#include <kyn/analysis/rule_analysis.h>
#include <kyn/lingset/lingset_std.h>
#include <kyn/parser_expression/hedge_model.h>
#include <kyn/rb_read.h>
#include <kyn/rulebase.h>

namespace {

// [rules]
const char* const kRules = R"(!COMMENT!
Six rules over one input, with a conflict and two narrower rules.
!END_COMMENT!
InfMethod=Fuzzy_Approximation-functional
DefuzzMethod=SimpleCenterOfGravity
NumberOfAntecedentVariables=1
NumberOfSuccedentVariables=1
NumberOfRules=6
AntVariable1
 name=x
 settings=new
 context=<0,10>
 discretization=101
End_AntVariable1
SucVariable1
 name=y
 settings=new
 context=<0,10>
 discretization=101
End_SucVariable1
RULES
 "sm" | "bi"
 "sm" | "me"
 "ve sm" | "bi"
 "bi" | "sm"
 "ex bi" | "sm"
 "me" | "me"
END_RULES
)";
// [rules]

void printGroups(const char* title, const CDynPtrArray* groups) {
  std::printf("%s:", title);
  if (groups == nullptr) std::printf(" none");
  for (int g = 0; groups != nullptr && g < groups->getSize(); ++g) {
    const CDynArray<int>& group = *kyn::ruleGroupAt(groups, g);
    std::printf(" (");
    for (int k = 0; k < group.getSize(); ++k) std::printf(k ? " %d" : "%d", group.getAt(k));
    std::printf(")");
  }
  std::printf("\n");
}

// [build]
// A variable over [low, high] with a standard-term context; the variable
// takes the name (strdup) and the context.
CLingVariable* standardVariable(const char* name, double low, double high) {
  return new CLingVariable(strdup(name), new CLinguisticSettings(low, high), 101, 0);
}
// [build]

}  // namespace

int main() {
  try {
    // [analysis]
    std::istringstream text(kRules);
    std::unique_ptr<CRuleBase> rb(loadRuleBase(text, "six rules", CExprModel::getDefault()));
    const int n = rb->getRuleCount();
    std::printf("rule  conflict  redundant\n");
    for (int r = 0; r < n; ++r)
      std::printf("%4d  %8d  %9d\n", r, rb->hasConflict(r), rb->isRedundant(r));
    kyn::RuleGroupsPtr conflicts(rb->findRuleGroups(1));
    kyn::RuleGroupsPtr covering(rb->findCoveringRules());
    printGroups("conflicting rules", conflicts.get());
    printGroups("covered rule, then the rules that cover it", covering.get());
    // [analysis]

    // [sub-rule-base]
    // Rules and variables of one's own with standard-term contexts; the rule
    // rows hold the enabled flag, then one text per variable.
    CRuleBase heater;
    heater.m_antecedents.putAt(0, standardVariable("temperature", 0, 10));
    heater.m_antecedents.putAt(1, standardVariable("humidity", 0, 100));
    heater.m_succedents.putAt(0, standardVariable("power", 0, 100));
    char on = 1;
    const char* rows[][4] = {{&on, "sm", "sm", "bi"},
                             {&on, "sm", "sm", "sm"},
                             {&on, "bi", "sm", "sm"},
                             {&on, "bi", "bi", "me"}};
    heater.setRulesByRows(const_cast<char**>(&rows[0][0]), 4);

    // Rules 0, 2 and 3; temperature as input, humidity dropped, power as
    // output. The copy belongs to the caller.
    const int keepRules[] = {1, 0, 1, 1};
    const int roles[] = {1, 0, 2};  // 0 drop, 1 input, 2 output
    std::unique_ptr<CRuleBase> sub(heater.createSubRuleBase(keepRules, roles));
    std::printf("without humidity:\n%s", sub->rulesToText().c_str());
    // [sub-rule-base]

    // [merge]
    // Without humidity, rules 1 and 2 conflict: one rule with the mean of
    // their conclusions takes their place.
    if (sub->mergeConflicts()) std::printf("merged:\n%s", sub->rulesToText().c_str());
    // [merge]
  } catch (const syntax_error& e) {
    std::fprintf(stderr, "rule_analysis: %s\n", e.message());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rule_analysis: %s\n", e.what());
    return 1;
  }
  return 0;
}
