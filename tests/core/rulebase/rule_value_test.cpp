// Rule values: reference counts, evaluation on one- and two-sided grids,
// failed evaluations and linear-combination coefficients.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "assert_throw.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_linc.h"
#include "lingset/lingset_new.h"
#include "parser_expression/FEParser.h"
#include "parser_expression/expression_base.h"
#include "parser_expression/expression_factory.h"
#include "parser_expression/hedge_model.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_fixture.h"
#include "rulebase/rulebase_rulelist.h"
#include "rulebase/rulebase_variable.h"
#include "support/counted_ptr.h"
#include "support/syntax_error.h"

namespace {

using namespace rulebase_test;

// Yields nullptr when the value in that slot is not a CFuzValue, so callers use it only on slots
// that hold fuzzy values.
CFuzValue* fuzzy(CRuleBase& rb, int slot) { return dynamic_cast<CFuzValue*>(rb.getValue(slot)); }

// The set that the context's own parser and builder give for text.
CFuzzyDiscreteSet* builtDirectly(CSettings* context, const char* text, int count, int countLeft) {
  // Parses and builds with the same point counts as the variable, but outside the rule base,
  // giving a reference set to compare against the one the rule base evaluated.
  refc::CountedPtr<ELingExprBase> expr = context->m_parser->parse(text);
  CFuzzyDiscreteSet* set = asExprBuilder(expr.get())->build(count, countLeft);
  // The built set comes back marked temporary, and the evaluated set is expected not to be; the
  // caller owns the returned set and deletes it.
  set->clearTemp();
  return set;
}

void expectSameDegrees(const CFuzzyDiscreteSet& expected, const CFuzzyDiscreteSet& actual) {
  // Asserting equal sizes first stops the loop from reading past the end of the smaller grid.
  ASSERT_EQ(expected.m_totalMembNum, actual.m_totalMembNum);
  for (int i = 0; i < expected.m_totalMembNum; ++i)
    EXPECT_EQ(expected.valueAt(&i), actual.valueAt(&i)) << "grid index " << i;
}

}  // namespace

// Adding the same text for the same variable twice returns the same index and raises the count to
// 2; release and addRef return the new count, and reaching 0 does not delete the value.
TEST(RuleValue, CountsCellsAndLeavesDeletionToItsOwner) {
  CRuleBase rb;
  addAnt(rb, new CLingVariable(strdup("x"), new CNewLSettings(model(), 0, 1, 0.4), 5, 0));
  int first = rb.addValue("sm", 0);
  EXPECT_EQ(first, rb.addValue("sm", 0));
  CValue* value = rb.getValue(first);
  EXPECT_EQ(2, value->m_refCount);
  EXPECT_EQ(1, value->release());
  EXPECT_EQ(0, value->release());
  // The count is back at 1, so the rule base's reference from the cell below is the one that frees
  // the value.
  EXPECT_EQ(1, value->addRef());
  // A cell names it again, so the rule base releases it with the variable.
  rb.getVariable(0)->m_cells.putAt(0, first);
}

// The variable has 301 right points and no left points, and the reference build passes -1 as the
// left count for a one-sided set.
TEST(RuleValue, OneSidedValueIsSampledOnTheWholeGrid) {
  CRuleBase rb;
  CSettings* context = new CNewLSettings(model(), 0, 10, 4);
  addAnt(rb, new CLingVariable(strdup("x"), context, 301, 0));
  rb.getVariable(0)->m_cells.putAt(0, rb.addValue("ve sm", 0));
  rb.prepare();
  const CFuzzyDiscreteSet* set = fuzzy(rb, 0)->m_fuzzySet;
  ASSERT_NE(nullptr, set);
  EXPECT_FALSE(set->isTemp());
  CFuzzyDiscreteSet* expected = builtDirectly(context, "ve sm", 301, -1);
  expectSameDegrees(*expected, *set);
  delete expected;
}

// Five right and five left points share the zero point, so each set has 5 + 5 - 1 = 9 grid points.
TEST(RuleValue, TwoSidedValueIsBuiltFromTheRightAndLeftPointCounts) {
  CRuleBase rb;
  CSettings* context = new CNewLBothsidedSettings(model(), 0, 1, -1, 0.4, -0.4);
  addAnt(rb, new CLingVariable(strdup("e"), context, 5, 5));
  rb.getVariable(0)->m_cells.putAt(0, rb.addValue("-sm", 0));
  rb.getVariable(0)->m_cells.putAt(1, rb.addValue("bi", 0));
  rb.prepare();
  for (int slot = 0; slot < 2; ++slot) {
    const CFuzzyDiscreteSet* set = fuzzy(rb, slot)->m_fuzzySet;
    ASSERT_NE(nullptr, set);
    CFuzzyDiscreteSet* expected = builtDirectly(context, rb.getValue(slot)->m_text, 5, 5);
    EXPECT_EQ(9, expected->m_totalMembNum);
    expectSameDegrees(*expected, *set);
    delete expected;
  }
}

// A second prepare must build a new set over the current bounds instead of keeping the first one;
// here the upper bound moves from 1 to 2.
TEST(RuleValue, EvaluatingAgainReplacesTheSetAndFollowsTheInterval) {
  CRuleBase rb;
  CSettings* context = new CNewLSettings(model(), 0, 1, 0.4);
  addAnt(rb, new CLingVariable(strdup("x"), context, 11, 0));
  rb.getVariable(0)->m_cells.putAt(0, rb.addValue("me", 0));
  rb.prepare();
  // The output variable block moves the interval and prepares again.
  context->m_mainUniv.getBounds(0).high = 2.0;
  rb.prepare();
  const CFuzzyDiscreteSet* set = fuzzy(rb, 0)->m_fuzzySet;
  ASSERT_NE(nullptr, set);
  EXPECT_EQ(2.0, set->getUnivHigh());
}

// setRules evaluates the values one after another, so the exception leaves the values before the
// bad text with sets and the bad one without.
TEST(RuleValue, ACellThatDoesNotParseLeavesItsValueWithoutASet) {
  CRuleBase rb;
  addAnt(rb, new CLingVariable(strdup("x"), new CNewLSettings(model(), 0, 1, 0.4), 11, 0));
  addSuc(rb, new CLingVariable(strdup("y"), new CNewLSettings(model(), 0, 1, 0.4), 11, 0));
  CRuleList list;
  CRuleStrings good, bad;
  good.m_terms = {"sm", "bi"};
  bad.m_terms = {"(", "bi"};
  list.m_rules = {good, bad};
  EXPECT_THROW(rb.setRules(list), syntax_expression);
  EXPECT_NE(nullptr, fuzzy(rb, 0)->m_fuzzySet);  // evaluated before the failing one
  EXPECT_EQ(nullptr, fuzzy(rb, 1)->m_fuzzySet);
  // Mended, it evaluates; broken again, its old set goes too.
  free(rb.getValue(1)->m_text);
  rb.getValue(1)->m_text = strdup("me");
  rb.prepare();
  EXPECT_NE(nullptr, fuzzy(rb, 1)->m_fuzzySet);
  free(rb.getValue(1)->m_text);
  rb.getValue(1)->m_text = strdup("(");
  // A failed prepare also drops the set that the earlier successful prepare built for this value.
  EXPECT_THROW(rb.prepare(), syntax_expression);
  EXPECT_EQ(nullptr, fuzzy(rb, 1)->m_fuzzySet);
}

// "0.5" is a crisp number, not a linguistic expression, so its builder throws; the test accepts
// any exception type.
TEST(RuleValue, ACrispNumberCellIsRefusedByItsBuilder) {
  CRuleBase rb;
  addAnt(rb, new CLingVariable(strdup("x"), new CNewLSettings(model(), 0, 1, 0.4), 11, 0));
  rb.getVariable(0)->m_cells.putAt(0, rb.addValue("0.5", 0));
  EXPECT_ANY_THROW(rb.prepare());
  EXPECT_EQ(nullptr, fuzzy(rb, 0)->m_fuzzySet);
}

// CBasicSettings has no expression parser, so evaluate fails the library assertion with the
// message "false".
TEST(RuleValue, FuzzyValueInAContextWithoutExpressionsFailsTheAssertion) {
  CRuleBase rb;
  addAnt(rb, new CLingVariable(strdup("x"), new CBasicSettings(0, 1), 11, 0));
  rb.getVariable(0)->m_cells.putAt(0, rb.addValue("sm", 0));
  EXPECT_KYN_ASSERT(rb.getValue(0)->evaluate(&rb), "false");
  EXPECT_EQ(nullptr, fuzzy(rb, 0)->m_fuzzySet);
}

// With two antecedents, "1 + 2x1 - x2*0.5" gives three coefficients: the constant 1 first, then 2
// for x1 and -0.5 for x2.
TEST(RuleValue, LinearCombinationHoldsOneCoefficientPerAntecedentAndTheConstant) {
  CRuleBase rb;
  addAnt(rb, new CLingVariable(strdup("x1"), new CNewLSettings(model(), 0, 1, 0.4), 11, 0));
  addAnt(rb, new CLingVariable(strdup("x2"), new CNewLSettings(model(), 0, 1, 0.4), 11, 0));
  addSuc(rb, new CLingVariable(strdup("y"), new CLinCSettings(), 11, 0));
  CRuleList list;
  CRuleStrings r;
  r.m_terms = {"sm", "bi", "1 + 2x1 - x2*0.5"};
  list.m_rules = {r};
  rb.setRules(list);
  CLinCValue* y = dynamic_cast<CLinCValue*>(rb.getCellValue(-1, 0));
  ASSERT_NE(nullptr, y);
  ASSERT_EQ(3, y->m_coefCount);
  EXPECT_EQ(1.0, y->m_coefs[0]);
  EXPECT_EQ(2.0, y->m_coefs[1]);
  EXPECT_EQ(-0.5, y->m_coefs[2]);
  // Antecedent cells stay fuzzy values, even in a Takagi-Sugeno rule base.
  EXPECT_NE(nullptr, dynamic_cast<CFuzValue*>(rb.getCellValue(0, 0)));
}
