// Rule lists learnt from data: samples turned into grid rules, equal rules
// counted, the list written as text, neighbouring grid rules merged into
// rules over intervals of the grid; then the rules of a rule base as a list,
// turned into "at least" and "at most" rules and back.
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <kyn/analysis/AproxLearnSTL.h>
#include <kyn/parser_expression/hedge_model.h>
#include <kyn/rb_read.h>
#include <kyn/rulebase.h>

namespace {

// [grid rule]
// The grid term of a value: variable v, nearest point of a grid of unit
// steps from 0 ("p1_3" is point 3 of variable 1).
std::string gridTerm(int v, double value) {
  return "p" + std::to_string(v) + "_" + std::to_string(std::lround(value));
}
// [grid rule]

const char* const kTwoRules = R"(!COMMENT!
Two rules to bound.
!END_COMMENT!
InfMethod=Fuzzy_Approximation-functional
DefuzzMethod=SimpleCenterOfGravity
NumberOfAntecedentVariables=1
NumberOfSuccedentVariables=1
NumberOfRules=2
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
 "me" | "me"
END_RULES
)";

}  // namespace

int main() {
  try {
    // [learn]
    // Samples of two inputs and one output, each on a grid of unit steps.
    const double samples[][3] = {{1.1, 0.9, 0.2}, {1.8, 1.2, 0.4}, {3.2, 0.8, 0.1},
                                 {0.9, 2.1, 1.3}, {3.1, 2.8, 0.3}, {1.0, 1.1, 0.0}};
    CRuleList grid(true);  // unique: an equal rule raises the count of the first
    for (const auto& s : samples) {
      CRuleStrings rule;
      for (int v = 0; v < 3; ++v) rule.m_terms.push_back(gridTerm(v, s[v]));
      grid.AddRule(rule);
    }
    std::cout << "grid rules with their counts:\n" << grid;
    WriteRuleList(grid, "grid_rules.txt");  // the same text in a file

    // Rules that differ in one input by one grid step and agree in the
    // output are merged: the cell that varies becomes an interval term.
    CAproxLearner learner;
    learner.learn(grid);
    std::cout << "merged rules:\n" << learner;
    // [learn]

    // [bounds]
    std::istringstream text(kTwoRules);
    std::unique_ptr<CRuleBase> rb(loadRuleBase(text, "two rules", CExprModel::getDefault()));
    CRuleList list(*rb);                 // the rules of the rule base, in order
    list.applyBounds(rb.get(), 12, 13);  // inputs "at least", outputs "at most"
    std::cout << "bounded:\n" << list;
    list.removeBounds(rb.get());
    std::cout << "unbounded again:\n" << list;
    // [bounds]
  } catch (const syntax_error& e) {
    std::fprintf(stderr, "rule_learning: %s\n", e.message());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rule_learning: %s\n", e.what());
    return 1;
  }
  return 0;
}
