// Small helpers shared by the tests that build rule bases by hand: the
// default hedge model, adding variables, rules as text lists and rule tables
// installed without evaluation.
#ifndef KYN_TESTS_RULEBASE_FIXTURE_H
#define KYN_TESTS_RULEBASE_FIXTURE_H

#include <string>
#include <vector>

#include "parser_expression/hedge_model.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_rulelist.h"
#include "rulebase/rulebase_variable.h"

namespace rulebase_test {

inline CExprModel* model() { return CExprModel::getDefault(); }

// The rule base takes ownership of v.
inline void addAnt(CRuleBase& rb, CLingVariable* v) {
  rb.m_antecedents.putAt(rb.getAntecedentCount(), v);
}
inline void addSuc(CRuleBase& rb, CLingVariable* v) {
  rb.m_succedents.putAt(rb.getSuccedentCount(), v);
}

// One rule: a text per variable, antecedents first.
inline CRuleStrings ruleOf(std::vector<std::string> terms, bool enabled = true) {
  CRuleStrings r;
  r.m_terms = terms;
  r.m_enabled = enabled;
  return r;
}

// Installs enabled rules by rows without evaluating them (texts need not
// parse).
inline void installRows(CRuleBase& rb, const std::vector<std::vector<const char*>>& rows) {
  static char on = 1;
  std::vector<char*> table;
  for (const auto& row : rows) {
    table.push_back(&on);
    for (const char* t : row) table.push_back(const_cast<char*>(t));
  }
  rb.setRulesByRows(table.data(), static_cast<int>(rows.size()));
}

}  // namespace rulebase_test

#endif
