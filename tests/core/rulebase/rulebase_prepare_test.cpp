// Preparing a rule base: rule specificities from the cell expressions and
// their sets, buffers and inputs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzyset/fuzzyset_param.h"
#include "lingset/lingset_new.h"
#include "parser_expression/hedge_model.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_rulelist.h"
#include "rulebase/rulebase_variable.h"

namespace {

// A context over [0, 4] on 5 grid points (0, 1, 2, 3, 4) with two user
// terms whose samples are easy to count:
//   low  = triangle (0, 1, 2): degrees 0, 1, 0, 0, 0
//   wide = triangle (0, 2, 4): degrees 0, 0.5, 1, 0.5, 0
CLingVariable* varWithTerms(const char* name) {
  CNewLSettings* context = new CNewLSettings(CExprModel::getDefault(), 0, 4, 1.6);
  context->addUserTerm(kyn::makeNameList("low"), new CFuzzyTriangSet(0, 1, 2, 0, 4));
  context->addUserTerm(kyn::makeNameList("wide"), new CFuzzyTriangSet(0, 2, 4, 0, 4));
  return new CLingVariable(strdup(name), context, 5, 0);
}

}  // namespace

TEST(RuleSpecificity, SumsWeightAndRelativeCountPerAntecedentAndResetsDontCares) {
  CRuleBase rb;
  rb.m_antecedents.putAt(0, varWithTerms("a"));
  rb.m_antecedents.putAt(1, varWithTerms("b"));
  rb.m_succedents.putAt(0, varWithTerms("y"));
  CRuleList list;
  auto add = [&](std::vector<std::string> terms) {
    CRuleStrings r;
    r.m_terms = terms;
    list.m_rules.push_back(r);
  };
  add({"low", "wide", "low"});
  add({"ignor", "low", "low"});
  add({"undef", "low", "wide"});
  add({"wide", "ignor", "low"});
  add({"low", "low", "low"});
  rb.setRules(list);

  // User term: weight 10; relative count 0.7 * sigma(1) / 5 + 0.3 * sigma(0) / 5.
  //   low:  10 + 0.7 * 1 / 5 + 0.3 * 1 / 5 = 10.2
  //   wide: 10 + 0.7 * 1 / 5 + 0.3 * 2 / 5 = 10.26
  // undef: weight 1000 on the constant set 1: 1000 + 0.7 + 0.3 = 1001.
  // ignor: -1 and the rule's number becomes 0.
  ASSERT_EQ(5, rb.getRuleCount());
  EXPECT_DOUBLE_EQ(20.46, rb.m_ruleSpecificity[0]);
  EXPECT_EQ(0.0, rb.m_ruleSpecificity[1]);
  EXPECT_DOUBLE_EQ(1011.2, rb.m_ruleSpecificity[2]);
  EXPECT_EQ(0.0, rb.m_ruleSpecificity[3]);
  EXPECT_DOUBLE_EQ(20.4, rb.m_ruleSpecificity[4]);

  // Preparing again gives the same numbers (the expressions are parsed anew).
  rb.prepare();
  EXPECT_DOUBLE_EQ(20.46, rb.m_ruleSpecificity[0]);
  EXPECT_DOUBLE_EQ(1011.2, rb.m_ruleSpecificity[2]);
}

TEST(RuleSpecificity, FollowsTheCellsWhenTheyChange) {
  CRuleBase rb;
  rb.m_antecedents.putAt(0, varWithTerms("a"));
  rb.m_succedents.putAt(0, varWithTerms("y"));
  CRuleList list;
  CRuleStrings r;
  r.m_terms = {"wide", "low"};
  list.m_rules.push_back(r);
  rb.setRules(list);
  EXPECT_DOUBLE_EQ(10.26, rb.m_ruleSpecificity[0]);
  CValue* cell = rb.getCellValue(0, 0);
  free(cell->m_text);
  cell->m_text = strdup("undef");
  rb.prepare();
  EXPECT_DOUBLE_EQ(1001.0, rb.m_ruleSpecificity[0]);
  free(cell->m_text);
  cell->m_text = strdup("ignor");
  rb.prepare();
  EXPECT_EQ(0.0, rb.m_ruleSpecificity[0]);
}
