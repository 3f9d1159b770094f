// Hedge models of one's own: the built-in hedge text written to a file,
// a hedge added to it, the file read back as a model, a hedge removed, rule
// bases loaded with that model, and the model written out again. The files
// are written to the current folder.
#include <cstdio>
#include <exception>
#include <fstream>
#include <ios>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <kyn/fuzzyset/fuzzyset_discrete.h>
#include <kyn/parser_expression/hedge_model.h>
#include <kyn/rb_read.h>
#include <kyn/rulebase.h>
#include <kyn/rulebase/rule_value.h>

namespace {

// A rule base over <0,10> whose single rule leads from `cell` to
// `conclusion`.
std::string ruleBase(const std::string& cell, const std::string& conclusion = "me") {
  return "!COMMENT!\nA rule base for a hedge of one's own.\n!END_COMMENT!\n"
         "InfMethod=Fuzzy_Approximation-functional\nDefuzzMethod=SimpleCenterOfGravity\n"
         "NumberOfAntecedentVariables=1\nNumberOfSuccedentVariables=1\nNumberOfRules=1\n"
         "AntVariable1\n name=x\n settings=new\n context=<0,10>\n discretization=101\n"
         "End_AntVariable1\n"
         "SucVariable1\n name=y\n settings=new\n context=<0,10>\n discretization=101\n"
         "End_SucVariable1\n"
         "RULES\n \"" +
         cell + "\" | \"" + conclusion + "\"\nEND_RULES\n";
}

void printFile(const char* path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) std::printf("  %s\n", line.c_str());
}

}  // namespace

int main() {
  try {
    // [write default]
    // The built-in hedge text, one hedge a line: name | abbreviation | a | b
    // | c | the atomic terms it may modify. True means the file could not
    // be written.
    if (writeDefaultHedgeFile("hedges.txt")) return 1;
    // [write default]

    // [add a hedge]
    // A hedge of one's own is one more line.
    std::ofstream("hedges.txt", std::ios::app) << "slightly|sl|0.2|0.35|0.5|sm|me|bi\n";
    CExprModel model("hedges.txt");
    std::printf("hedges in the model: %zu\n", model.m_hedges.size());
    // [add a hedge]

    // [without the default line]
    // The line "||..." is the hedge of every term written without one; a
    // model read from a file without it has no such hedge.
    std::ofstream("no_default.txt") << "very|ve|0.66|0.79|0.915|sm|bi\n";
    CExprModel noDefault("no_default.txt");
    for (const char* cell : {"very big", "big"}) {
      try {
        std::istringstream cellText(ruleBase(cell, "very small"));
        std::unique_ptr<CRuleBase> loaded(loadRuleBase(cellText, cell, &noDefault));
        std::printf("%s without the || line: loads\n", cell);
      } catch (const syntax_expression& e) {
        std::printf("%s without the || line: %s\n", cell, e.message());
      }
    }
    // [without the default line]

    // [remove a hedge]
    // A hedge is removed by the model's own pointer to it (a copy, which
    // stays valid while the model's list changes).
    refc::CountedPtr<CHedge> roughly = model.m_hedges[model.indexOf("roughly", 1)];
    model.removeHedge(roughly);
    std::printf("after removing roughly: %zu\n", model.m_hedges.size());
    // [remove a hedge]

    // [load with the model]
    // Rule bases loaded with the model know its words; the model must
    // outlive them.
    std::istringstream text(ruleBase("slightly big"));
    std::unique_ptr<CRuleBase> rb(loadRuleBase(text, "slightly", &model));
    const CFuzValue* cell = dynamic_cast<const CFuzValue*>(rb->getCellValue(0, 0));
    double x = 6;
    std::printf("slightly big at 6: %.4f\n", cell->m_fuzzySet->membership(&x));
    try {
      std::istringstream removed(ruleBase("roughly big"));
      std::unique_ptr<CRuleBase> none(loadRuleBase(removed, "roughly", &model));
    } catch (const syntax_expression& e) {
      std::printf("roughly big: %s\n", e.message());
    }
    // [load with the model]

    // [write the model]
    // True means the file could not be written.
    if (model.write("my_hedges.txt")) return 1;
    std::printf("my_hedges.txt:\n");
    printFile("my_hedges.txt");
    // [write the model]

    // [file errors]
    try {
      CExprModel missing("no_such_folder/hedges.txt");
    } catch (const std::ios_base::failure& e) {
      std::printf("%s\n", e.what());
    }
    std::ofstream("broken.txt") << "gently|ge|0.3|0.4|0.5|sm|huge\n";
    try {
      CExprModel broken("broken.txt");
    } catch (const std::runtime_error& e) {
      std::printf("%s\n", e.what());
    }
    // [file errors]
  } catch (const syntax_error& e) {
    std::fprintf(stderr, "hedge_models: %s\n", e.message());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "hedge_models: %s\n", e.what());
    return 1;
  }
  return 0;
}
