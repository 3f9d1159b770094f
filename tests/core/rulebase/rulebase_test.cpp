// Rule base structure: variables, shared values, rule installation and
// removal, the text form of rules, input clamping and computeOutput.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "assert_throw.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/universe.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_linc.h"
#include "lingset/lingset_new.h"
#include "parser_expression/hedge_model.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_fixture.h"
#include "rulebase/rulebase_rulelist.h"
#include "rulebase/rulebase_variable.h"

namespace {

using namespace rulebase_test;

// The typical value lies at 40% of the range: [0, 4] gives 1.6, [0, 10] gives 4 and [0, 1] gives
// 0.4. Each call makes a context of its own, so two variables from newVar never share one.
CLingVariable* newVar(const char* name, double low, double high, int points) {
  return new CLingVariable(
      strdup(name), new CNewLSettings(model(), low, high, low + 0.4 * (high - low)), points, 0);
}

// Copies each rule into a list whose unique flag is left at its default.
CRuleList listOf(std::vector<CRuleStrings> rules) {
  CRuleList list;
  for (const CRuleStrings& r : rules) list.m_rules.push_back(r);
  return list;
}

// A variable's cells hold, per rule, an index into the rule base's value table; var -1 names the
// first succedent.
int cell(const CRuleBase& rb, int var, int r) { return rb.getVariable(var)->m_cells.getAt(r); }

// Two antecedents x (5 points over [0, 4]) and y (11 points over [0, 10]),
// one succedent z (5 points over [0, 1]).
struct SmallRuleBase : ::testing::Test {
  // The order of the calls fixes the indices: x is antecedent 0, y is antecedent 1 and z is
  // succedent -1.
  void SetUp() override {
    addAnt(rb, newVar("x", 0, 4, 5));
    addAnt(rb, newVar("y", 0, 10, 11));
    addSuc(rb, newVar("z", 0, 1, 5));
  }
  CRuleBase rb;
};

}  // namespace

TEST(RuleBaseDefaults, FreshRuleBaseHasNoInferenceFunctionAndNoRules) {
  CRuleBase rb;
  EXPECT_EQ(nullptr, rb.m_infMethod);
  EXPECT_EQ(&SimpDefuzzLingExpression, rb.m_defuzzMethod);
  EXPECT_FALSE(rb.m_useFuzzyFilter);
  EXPECT_EQ(nullptr, rb.m_description);
  EXPECT_EQ(nullptr, rb.m_name);
  EXPECT_EQ(0, rb.m_typeOfDescription);
  EXPECT_EQ(0.99, rb.m_pbldHigh);
  EXPECT_EQ(0.2, rb.m_pbldLow);
  EXPECT_EQ(100, rb.m_smoothResolution);
  EXPECT_EQ(-1, rb.m_firedCount);
  EXPECT_EQ(0, rb.getRuleCount());
  // prepare must cope with no variables and must not create rules.
  rb.prepare();  // nothing to evaluate, no specificity, an empty input array
  EXPECT_EQ(0, rb.getRuleCount());
}

// The rule count follows the antecedents alone, so removing the only antecedent reports no rules
// while the succedent still holds both cells.
TEST(RuleBaseDefaults, RuleCountIsZeroWithoutAntecedentsWhateverTheSuccedentsHold) {
  CRuleBase rb;
  addAnt(rb, newVar("x", 0, 1, 5));
  addSuc(rb, newVar("z", 0, 1, 5));
  installRows(rb, {{"sm", "bi"}, {"bi", "sm"}});
  EXPECT_EQ(2, rb.getRuleCount());
  rb.removeVariable(0);
  EXPECT_EQ(0, rb.getRuleCount());
  EXPECT_EQ(2, rb.getVariable(-1)->m_cells.getSize());
}

// Two-sided e has 5 points on each side, and the centre is shared: 5 + 5 - 1 = 9. One-sided x has
// all 301 points on its right side.
TEST(RuleBaseVariables, PointCountsCountTheCentreOnce) {
  CRuleBase rb;
  addAnt(rb, new CLingVariable(strdup("e"),
                               new CNewLBothsidedSettings(model(), 0, 1, -1, 0.4, -0.4), 5, 5));
  addAnt(rb, newVar("x", 0, 1, 301));
  EXPECT_EQ(9, rb.getPointCount(0));
  EXPECT_EQ(5, rb.getRightPointCount(0));
  EXPECT_EQ(5, rb.getLeftPointCount(0));
  EXPECT_EQ(301, rb.getPointCount(1));
  EXPECT_EQ(0, rb.getLeftPointCount(1));
}

// The succedents are searched from the last one back, then the antecedents. "out" is found at -3
// before -2, and "y" at -1 before antecedent 1. A name that no variable has, or that differs only
// in case, gives 16777216.
TEST(RuleBaseVariables, FindVariableSearchesSuccedentsBackwardsThenAntecedents) {
  CRuleBase rb;
  addAnt(rb, newVar("x", 0, 1, 5));
  addAnt(rb, newVar("y", 0, 1, 5));
  addSuc(rb, newVar("y", 0, 1, 5));
  addSuc(rb, newVar("out", 0, 1, 5));
  addSuc(rb, newVar("out", 0, 1, 5));
  EXPECT_EQ(-1, rb.findVariable("y"));    // the succedent, not antecedent 1
  EXPECT_EQ(-3, rb.findVariable("out"));  // the later of two succedents
  EXPECT_EQ(0, rb.findVariable("x"));
  EXPECT_EQ(16777216, rb.findVariable("none"));
  EXPECT_EQ(16777216, rb.findVariable("X"));
}

// In these three cases only a holder that comes before the given variable counts. c comes first
// and finds none, b finds c at -1, and a finds none because the only earlier variable has another
// context.
TEST(RuleBaseVariables, FindContextOwnerNamesTheFirstHolderInSearchOrder) {
  CRuleBase rb;
  CSettings* shared = new CNewLSettings(model(), 0, 1, 0.4);
  addAnt(rb, newVar("a", 0, 1, 5));
  addAnt(rb, new CLingVariable(strdup("b"), shared, 5, 0));
  addSuc(rb, new CLingVariable(strdup("c"), shared, 5, 0));
  // Search order: succedent 0, then antecedents 0 and 1.
  EXPECT_EQ(16777216, rb.findContextOwner(shared, -1));
  EXPECT_EQ(-1, rb.findContextOwner(shared, 1));
  EXPECT_EQ(16777216, rb.findContextOwner(rb.getVariable(0)->m_context, 0));
  // Removing one holder leaves the context to the other; the last holder
  // deletes it (the sanitizers check both).
  rb.removeVariable(1);
  // After b is gone, c still holds the shared context and can read it.
  EXPECT_EQ(0.0, rb.getVariable(-1)->m_context->getUnivLow());
  rb.removeVariable(-1);
}

// getVariable checks the index against the array it picks. With no succedent, -1 fails as well as
// an antecedent index one past the end.
TEST(RuleBaseVariables, BadSignedIndexFailsTheArrayAssertion) {
  CRuleBase rb;
  addAnt(rb, newVar("x", 0, 1, 5));
  EXPECT_KYN_ASSERT(rb.getVariable(1), "nIndex >= 0 && nIndex < m_nSize");
  EXPECT_KYN_ASSERT(rb.getVariable(-1), "nIndex >= 0 && nIndex < m_nSize");
}

TEST_F(SmallRuleBase, EqualTextsOfAVariableShareOneValue) {
  // Values are numbered as they first appear, variable by variable: x gets 0, y gets 1 to 3, z
  // gets 4 and 5. "sm " and "SM" count as texts of their own.
  installRows(rb, {{"sm", "sm", "bi"}, {"sm", "bi", "bi"}, {"sm", "sm ", "SM"}});
  // Antecedent x: one value for three "sm" cells.
  EXPECT_EQ(0, cell(rb, 0, 0));
  EXPECT_EQ(0, cell(rb, 0, 1));
  EXPECT_EQ(0, cell(rb, 0, 2));
  EXPECT_EQ(3, rb.getValue(0)->m_refCount);
  // Antecedent y has another context: its "sm" is a value of its own; blanks
  // count.
  EXPECT_EQ(1, cell(rb, 1, 0));
  EXPECT_EQ(2, cell(rb, 1, 1));
  EXPECT_EQ(3, cell(rb, 1, 2));
  EXPECT_EQ(1, rb.getValue(1)->m_varIndex);
  // Succedent values come after all antecedent values; case counts.
  EXPECT_EQ(4, cell(rb, -1, 0));
  EXPECT_EQ(4, cell(rb, -1, 1));
  EXPECT_EQ(5, cell(rb, -1, 2));
  EXPECT_EQ(-1, rb.getValue(5)->m_varIndex);
  EXPECT_EQ(2, rb.getValue(4)->m_refCount);
  EXPECT_EQ(6, rb.m_values.getSize());
}

// Sharing needs both the same context object and the same number of points. a and b share value 0,
// while c's 7-point grid needs value 1 of its own.
TEST(RuleBaseValues, VariablesShareValuesOnlyWithTheSameContextAndGrid) {
  CRuleBase rb;
  CSettings* shared = new CNewLSettings(model(), 0, 1, 0.4);
  addAnt(rb, new CLingVariable(strdup("a"), shared, 5, 0));
  addAnt(rb, new CLingVariable(strdup("b"), shared, 5, 0));
  addAnt(rb, new CLingVariable(strdup("c"), shared, 7, 0));
  addSuc(rb, newVar("z", 0, 1, 5));
  installRows(rb, {{"me", "me", "me", "me"}});
  EXPECT_EQ(0, cell(rb, 0, 0));
  EXPECT_EQ(0, cell(rb, 1, 0));  // same context object, same grid
  EXPECT_EQ(1, cell(rb, 2, 0));  // same context, another grid
  EXPECT_EQ(2, cell(rb, -1, 0));
  EXPECT_EQ(2, rb.getValue(0)->m_refCount);
}

// Removing x frees values 0 and 1, and y's value 2 now names antecedent 0.
TEST_F(SmallRuleBase, RemovingAVariableFreesItsValuesAndRenumbersTheOthers) {
  installRows(rb, {{"sm", "bi", "me"}, {"bi", "bi", "me"}});
  // Values: 0 x:sm, 1 x:bi, 2 y:bi, 3 z:me.
  rb.removeVariable(0);
  EXPECT_EQ(nullptr, rb.getValue(0));
  EXPECT_EQ(nullptr, rb.getValue(1));
  // y moved down to antecedent 0, and so did the index of its value.
  EXPECT_EQ(0, rb.getValue(2)->m_varIndex);
  EXPECT_EQ(-1, rb.getValue(3)->m_varIndex);
  // The table is not compacted: a new value goes behind the null slots.
  CDynArray<int>& cells = rb.getVariable(0)->m_cells;
  // "ve sm" becomes value 4 at the end of the table, not freed slot 0. "bi" finds y's value 2,
  // whose two cells become three.
  cells.putAt(2, rb.addValue("ve sm", 0));
  cells.putAt(3, rb.addValue("bi", 0));
  EXPECT_EQ(4, cells.getAt(2));
  EXPECT_EQ(2, cells.getAt(3));
  EXPECT_EQ(3, rb.getValue(2)->m_refCount);
  // Every value is evaluated on the grid of the variable that now owns it.
  rb.prepare();
  EXPECT_EQ(11, static_cast<CFuzValue*>(rb.getValue(2))->m_fuzzySet->getMembNum(0));
  EXPECT_EQ(11, static_cast<CFuzValue*>(rb.getValue(4))->m_fuzzySet->getMembNum(0));
  EXPECT_EQ(5, static_cast<CFuzValue*>(rb.getValue(3))->m_fuzzySet->getMembNum(0));
}

// b and z share a context on [0, 2] with 7 points, so z's "bi" reuses value 1 made by b.
TEST(RuleBaseValues, ASharedValueOfARemovedVariablePassesToAVariableThatNamesIt) {
  CRuleBase rb;
  CSettings* shared = new CNewLSettings(model(), 0, 2, 0.8);
  addAnt(rb, newVar("a", 0, 1, 5));
  addAnt(rb, new CLingVariable(strdup("b"), shared, 7, 0));
  addAnt(rb, newVar("c", 0, 10, 11));
  addSuc(rb, new CLingVariable(strdup("z"), shared, 7, 0));
  installRows(rb, {{"sm", "bi", "me", "bi"}});
  // Value 1 was made by b and is shared by z.
  ASSERT_EQ(1, cell(rb, -1, 0));
  // The value survives b's removal because z still refers to it. It now names succedent -1 and is
  // evaluated on z's grid.
  rb.removeVariable(1);
  EXPECT_EQ(-1, rb.getValue(1)->m_varIndex);
  EXPECT_EQ(1, rb.getValue(2)->m_varIndex);  // c moved down
  rb.prepare();
  const CFuzzyDiscreteSet* set = static_cast<CFuzValue*>(rb.getValue(1))->m_fuzzySet;
  ASSERT_NE(nullptr, set);
  EXPECT_EQ(7, set->getMembNum(0));
  EXPECT_EQ(2.0, set->getUnivHigh());
}

// Appended cells find their values among those already in the table, in
// table order, and new values go behind the slots a removal left empty.
TEST(RuleBaseValues, AnAppendedAntecedentSharesTheValuesAlreadyInTheTable) {
  // a and the new antecedents b and d share one context; c has a context of its own, and z is the
  // succedent.
  CRuleBase rb;
  CSettings* shared = new CNewLSettings(model(), 0, 1, 0.4);
  addAnt(rb, new CLingVariable(strdup("a"), shared, 5, 0));
  addAnt(rb, newVar("c", 0, 10, 11));
  addSuc(rb, newVar("z", 0, 1, 5));
  installRows(rb, {{"sm", "me", "bi"}, {"bi", "me", "bi"}, {"sm", "me", "me"}});
  // Values: 0 a:sm, 1 a:bi, 2 c:me, 3 z:bi, 4 z:me.
  rb.removeVariable(1);
  ASSERT_EQ(nullptr, rb.getValue(2));

  // Same context object and grid as a: a's values are shared.
  rb.appendAntecedent(new CLingVariable(strdup("b"), shared, 5, 0), 0);
  EXPECT_EQ(0, cell(rb, 1, 0));
  EXPECT_EQ(1, cell(rb, 1, 1));
  EXPECT_EQ(0, cell(rb, 1, 2));
  EXPECT_EQ(4, rb.getValue(0)->m_refCount);
  EXPECT_EQ(2, rb.getValue(1)->m_refCount);
  EXPECT_EQ(5, rb.m_values.getSize());

  // The same context on another grid: values of its own, behind the table.
  rb.appendAntecedent(new CLingVariable(strdup("d"), shared, 7, 0), 1);
  EXPECT_EQ(5, cell(rb, 2, 0));
  EXPECT_EQ(6, cell(rb, 2, 1));
  EXPECT_EQ(5, cell(rb, 2, 2));
  EXPECT_EQ(2, rb.getValue(5)->m_varIndex);
  EXPECT_EQ(7, rb.m_values.getSize());
  EXPECT_EQ(7, static_cast<CFuzValue*>(rb.getValue(6))->m_fuzzySet->getMembNum(0));
}

TEST_F(SmallRuleBase, SetRulesInstallsTextsFlagsAndPreparedValues) {
  // The second rule is disabled. Its flag is stored, and the fired flags of both rules start at 0.
  rb.setRules(listOf({ruleOf({"sm", "bi", "me"}), ruleOf({"bi", "sm", "me"}, false)}));
  EXPECT_EQ(2, rb.getRuleCount());
  EXPECT_EQ(1, rb.m_ruleEnabled[0]);
  EXPECT_EQ(0, rb.m_ruleEnabled[1]);
  EXPECT_EQ(0, rb.m_fired[0]);
  EXPECT_EQ(0, rb.m_fired[1]);
  EXPECT_STREQ("bi", rb.getCellValue(1, 0)->m_text);
  EXPECT_STREQ("me", rb.getCellValue(-1, 1)->m_text);
  for (int k = 0; k < rb.m_values.getSize(); ++k)
    EXPECT_NE(nullptr, static_cast<CFuzValue*>(rb.getValue(k))->m_fuzzySet);
  // Inputs can be handed over once prepared.
  double inputs[2] = {1.5, 7.0};
  // setInputs needs the input array that setRules prepared, one entry per antecedent.
  rb.setInputs(inputs);
  EXPECT_EQ(1.5, rb.m_inputValues[0].m_value);
  EXPECT_EQ(7.0, rb.m_inputValues[1].m_value);
}

// Values are x:sm 0, u:me 1, v:bi 2 and w:sm 3; removing u (-1) moves v and w up one succedent
// each.
TEST(RuleBaseValues, RemovingASuccedentRenumbersTheValuesOfTheLaterSuccedents) {
  CRuleBase rb;
  addAnt(rb, newVar("x", 0, 1, 5));
  addSuc(rb, newVar("u", 0, 1, 5));
  addSuc(rb, newVar("v", 0, 2, 7));
  addSuc(rb, newVar("w", 0, 3, 9));
  installRows(rb, {{"sm", "me", "bi", "sm"}});
  // Values: 0 x:sm, 1 u:me, 2 v:bi, 3 w:sm.
  rb.removeVariable(-1);
  EXPECT_EQ(nullptr, rb.getValue(1));
  EXPECT_EQ(0, rb.getValue(0)->m_varIndex);   // antecedents are not touched
  EXPECT_EQ(-1, rb.getValue(2)->m_varIndex);  // v is succedent 0 now
  EXPECT_EQ(-2, rb.getValue(3)->m_varIndex);  // w is succedent 1 now
  // After the renumbering, v's value is evaluated on 7 points and w's on [0, 3].
  rb.prepare();
  EXPECT_EQ(7, static_cast<CFuzValue*>(rb.getValue(2))->m_fuzzySet->getMembNum(0));
  EXPECT_EQ(3.0, static_cast<CFuzValue*>(rb.getValue(3))->m_fuzzySet->getUnivHigh());
}

// With both antecedents gone no rule is counted, yet the succedent keeps its cells and the flag
// array keeps its entries.
TEST_F(SmallRuleBase, RuleFlagsOutliveTheAntecedentsWhileTheSuccedentsHoldTheRules) {
  rb.setRules(listOf({ruleOf({"sm", "bi", "me"}), ruleOf({"bi", "sm", "bi"}, false)}));
  rb.removeVariable(0);
  rb.removeVariable(0);
  EXPECT_EQ(0, rb.getRuleCount());
  rb.prepare();  // no antecedent: no rule to rank, the flags stay
  // Only setRules* install flags: the two rules that come back through a new
  // antecedent are still the enabled one and the disabled one.
  rb.appendAntecedent(newVar("x", 0, 4, 5), -1);
  ASSERT_EQ(2, rb.getRuleCount());
  EXPECT_EQ(1, rb.m_ruleEnabled[0]);
  EXPECT_EQ(0, rb.m_ruleEnabled[1]);
  EXPECT_STREQ("bi", rb.getCellValue(0, 1)->m_text);
}

// The pointers are compared, so a prepare that reallocated buffers of an unchanged size would fail
// here even with the same contents.
TEST_F(SmallRuleBase, PreparingAgainKeepsTheBuffersWhoseSizesDidNotChange) {
  rb.setRules(listOf({ruleOf({"sm", "bi", "me"}), ruleOf({"bi", "sm", "bi"}, false)}));
  const CInferenceInput* inputs = rb.m_inputValues;
  const char* enabled = rb.m_ruleEnabled;
  const char* fired = rb.m_fired;
  const double* specificity = rb.m_ruleSpecificity;
  rb.prepare();
  EXPECT_EQ(inputs, rb.m_inputValues);
  EXPECT_EQ(enabled, rb.m_ruleEnabled);
  EXPECT_EQ(fired, rb.m_fired);
  EXPECT_EQ(specificity, rb.m_ruleSpecificity);
  EXPECT_EQ(0, rb.m_ruleEnabled[1]);
  // One more antecedent: the input array follows the antecedent count.
  rb.appendAntecedent(newVar("w", 0, 1, 5), 0);
  double three[3] = {1, 2, 0.5};
  rb.setInputs(three);
  EXPECT_EQ(0.5, rb.m_inputValues[2].m_value);
}

TEST(RuleBaseValues, AFailedInstallationLeavesOnlyCellsThatHoldAReference) {
  // A variable without a context cannot make values; what was installed
  // before the failure must still be released cleanly with the rule base.
  CRuleBase rb;
  // The context is null, so the first value of x cannot be made.
  addAnt(rb, new CLingVariable(strdup("x"), nullptr, 5, 0));
  addSuc(rb, newVar("z", 0, 1, 5));
  // The assertion fires during the first row. Afterwards no cell is left pointing at a value that
  // was not counted, and the table is empty.
  EXPECT_KYN_ASSERT(installRows(rb, {{"sm", "bi"}, {"me", "bi"}}), "context != NULL");
  EXPECT_EQ(0, rb.getVariable(0)->m_cells.getSize());
  EXPECT_EQ(0, rb.m_values.getSize());
}

TEST_F(SmallRuleBase, SetRulesWithAnEmptyListLeavesNoCells) {
  // An empty list after a real one must remove every cell and every value, not only the rules.
  rb.setRules(listOf({ruleOf({"sm", "bi", "me"})}));
  rb.setRules(CRuleList());
  EXPECT_EQ(0, rb.getRuleCount());
  EXPECT_EQ(0, rb.getVariable(1)->m_cells.getSize());
  EXPECT_EQ(0, rb.getVariable(-1)->m_cells.getSize());
  EXPECT_EQ(0, rb.m_values.getSize());
}

// Each bad list has a good first rule. Checking the whole list before installing anything leaves
// the earlier single rule in place.
TEST_F(SmallRuleBase, RecordsOfTheWrongLengthAreRefusedAndChangeNothing) {
  rb.setRules(listOf({ruleOf({"sm", "bi", "me"})}));
  for (auto terms :
       {std::vector<std::string>{"sm", "bi"}, std::vector<std::string>{"sm", "bi", "me", "me"}}) {
    try {
      rb.setRules(listOf({ruleOf({"bi", "bi", "bi"}), ruleOf(terms)}));
      FAIL() << "expected std::runtime_error";
    } catch (const std::runtime_error& e) {
      // Rules are numbered from 1 in the message, so the second record is "Rule 2".
      EXPECT_EQ(
          "Rule 2 has " + std::to_string(terms.size()) + " texts, the rule base has 3 variables.",
          std::string(e.what()));
    }
    EXPECT_EQ(1, rb.getRuleCount());
    EXPECT_STREQ("sm", rb.getCellValue(0, 0)->m_text);
  }
}

TEST_F(SmallRuleBase, ColumnMajorTableGivesTheSameRules) {
  // The first two entries are the flags of rules 1 and 2 as char pointers. Then come the columns
  // of x, y and z, two texts each.
  char on = 1, off = 0;
  // Two rules; columns: flags, x, y, z.
  const char* cols[] = {&on, &off, "sm", "bi", "me", "me", "bi", "sm"};
  rb.setRulesByColumns(const_cast<char**>(cols), 2);
  EXPECT_EQ(1, rb.m_ruleEnabled[0]);
  EXPECT_EQ(0, rb.m_ruleEnabled[1]);
  EXPECT_STREQ("bi", rb.getCellValue(0, 1)->m_text);
  EXPECT_STREQ("me", rb.getCellValue(1, 0)->m_text);
  EXPECT_STREQ("me", rb.getCellValue(1, 1)->m_text);
  EXPECT_STREQ("sm", rb.getCellValue(-1, 1)->m_text);
  // Both y texts are "me", so they share one value.
  EXPECT_EQ(cell(rb, 1, 0), cell(rb, 1, 1));
}

TEST(RuleList, UniqueModeMergesEqualTextsAndKeepsTheStoredFlag) {
  // In unique mode AddRule returns 1 for a new rule and 0 when it merges into an equal one.
  CRuleList list(true);
  EXPECT_EQ(1, list.AddRule(ruleOf({"sm", "bi"})));
  CRuleStrings again = ruleOf({"sm", "bi"}, false);
  // The stored count goes from 1 to 2, not to 6, so a merge ignores the incoming count. The stored
  // enabled flag stays as well.
  again.m_count = 5;
  EXPECT_EQ(0, list.AddRule(again));
  ASSERT_EQ(1u, list.m_rules.size());
  EXPECT_EQ(2, list.m_rules[0].m_count);
  EXPECT_TRUE(list.m_rules[0].m_enabled);
  // Different lengths and a trailing blank make different rules.
  EXPECT_EQ(1, list.AddRule(ruleOf({"sm", "bi", "me"})));
  EXPECT_EQ(1, list.AddRule(ruleOf({"sm", "bi "})));

  // Without unique mode, equal rules are kept apart.
  CRuleList plain;
  EXPECT_EQ(1, plain.AddRule(ruleOf({"sm"})));
  EXPECT_EQ(1, plain.AddRule(ruleOf({"sm"})));
  EXPECT_EQ(2u, plain.m_rules.size());
}

TEST_F(SmallRuleBase, RuleToTextJoinsCellsAndHonoursTheCapacity) {
  addSuc(rb, newVar("w", 0, 1, 5));
  installRows(rb, {{"sm", "ve bi", "me", "bi"}});
  char out[64];
  // The return is the full length of "sm | ve bi => me | bi", 21 characters, whatever the
  // capacity.
  EXPECT_EQ(21, rb.ruleToText(0, out, sizeof out));
  EXPECT_STREQ("sm | ve bi => me | bi", out);
  char small[8];
  // An 8-byte buffer gets the first 7 characters and a terminator, while the return still says 21.
  EXPECT_EQ(21, rb.ruleToText(0, small, sizeof small));
  EXPECT_STREQ("sm | ve", small);
}

// With no succedent, building the rule's text fails the array index assertion.
TEST(RuleBaseText, RuleToTextNeedsAnAntecedentAndASuccedent) {
  CRuleBase rb;
  addAnt(rb, newVar("x", 0, 1, 5));
  char out[16];
  EXPECT_KYN_ASSERT(rb.ruleToText(0, out, sizeof out), "nIndex >= 0 && nIndex < m_nSize");
}

TEST_F(SmallRuleBase, ClampInputsKeepsInsideAndNaNAndClampsOutside) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x, y, clampedX, clampedY;
  } cases[] = {{2, 5, 2, 5}, {0, 10, 0, 10}, {-1, 11, 0, 10}, {4.5, -0.1, 4, 0}};
  for (const Case& c : cases) {
    double in[2] = {c.x, c.y};
    rb.clampInputs(in);
    EXPECT_EQ(c.clampedX, in[0]);
    EXPECT_EQ(c.clampedY, in[1]);
  }
  double in[2] = {nan, 20};
  rb.clampInputs(in);
  EXPECT_TRUE(std::isnan(in[0]));
  EXPECT_EQ(10, in[1]);
}

// --- computeOutput -----------------------------------------------------------

namespace {

// These record what the inference and defuzzification methods below were given; the fixture resets
// them for each test.
std::vector<double> g_seenInputs;
int g_inferenceCalls = 0;
CFuzzyDiscreteSet* g_madeSet = nullptr;
CFuzzyDiscreteSet* g_defuzzified = nullptr;

// Copies as many inputs as there are antecedents, to show what computeOutput passed after
// clamping. The set is marked temporary so the defuzzification frees it.
CFuzzyDiscreteSet* recordingInference(CRuleBase* rb, const double* inputs) {
  ++g_inferenceCalls;
  g_seenInputs.assign(inputs, inputs + rb->getAntecedentCount());
  g_madeSet = new CFuzzyDiscreteSet(3, 0.5, 0.0, 1.0);
  g_madeSet->setTemp();
  return g_madeSet;
}

// Frees the set only when it is temporary, so a set the rule base still owns is left alone.
void recordingDefuzz(CRuleBase*, CFuzzyDiscreteSet** sets, double* out) {
  g_defuzzified = sets[0];
  out[0] = 0.75;
  if (sets[0]->isTemp()) delete sets[0];
}

// One rule is installed so the rule base is prepared before the methods are replaced.
struct ComputeOutput : SmallRuleBase {
  void SetUp() override {
    SmallRuleBase::SetUp();
    rb.setRules(listOf({ruleOf({"sm", "bi", "me"})}));
    rb.m_infMethod = &recordingInference;
    rb.m_defuzzMethod = &recordingDefuzz;
    g_inferenceCalls = 0;
    g_seenInputs.clear();
    g_madeSet = g_defuzzified = nullptr;
  }
};

// Returns the message of the runtime_error, or "no error" when computeOutput returns.
std::string errorOf(CRuleBase& rb, double* inputs) {
  try {
    rb.computeOutput(inputs);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST_F(ComputeOutput, ClampsTheCallersInputsInfersAndDefuzzifies) {
  // x is clamped in the caller's array, -3 becoming 0, and the inference sees the clamped values.
  double inputs[2] = {-3, 4};
  EXPECT_EQ(0.75, rb.computeOutput(inputs));
  EXPECT_EQ(0, inputs[0]);
  EXPECT_EQ((std::vector<double>{0, 4}), g_seenInputs);
  // The set given to the defuzzification must be the very one the inference made.
  EXPECT_EQ(g_madeSet, g_defuzzified);
}

TEST_F(ComputeOutput, RefusesWhatNoMethodCanTakeBeforeAnyInference) {
  double inputs[2] = {1, 4};
  rb.m_infMethod = nullptr;
  EXPECT_EQ("No inference method is set.", errorOf(rb, inputs));
  // Methods that take fuzzy inputs are refused by name before they run.
  rb.m_infMethod = &LZadInfFuz;
  EXPECT_EQ("The inference method takes fuzzy inputs, not crisp values.", errorOf(rb, inputs));
  rb.m_infMethod = &LLogInfFuz;
  EXPECT_EQ("The inference method takes fuzzy inputs, not crisp values.", errorOf(rb, inputs));

  rb.m_infMethod = &recordingInference;
  double withNaN[2] = {1, std::numeric_limits<double>::quiet_NaN()};
  // Inputs are numbered from 1, so the NaN in the second slot is "Input 2".
  EXPECT_EQ("Input 2 is not a number.", errorOf(rb, withNaN));

  rb.m_defuzzMethod = nullptr;
  EXPECT_EQ("No defuzzification method is set.", errorOf(rb, inputs));
  rb.m_defuzzMethod = &recordingDefuzz;

  // A second succedent makes one crisp output impossible.
  addSuc(rb, newVar("w", 0, 1, 5));
  EXPECT_EQ("Crisp output needs a rule base with one succedent.", errorOf(rb, inputs));
  // Every refusal above comes before the inference, which never ran.
  EXPECT_EQ(0, g_inferenceCalls);
}

// --- constructors ------------------------------------------------------------

TEST(RuleBaseConstruction, NamesAndRolesBuildOnlyTheVariablesTheyAdd) {
  // Role 0 adds an antecedent and role 1 a succedent. "ignored" has role 2 and is not built.
  char n0[] = "speed", n1[] = "ignored", n2[] = "force", n3[] = "error";
  char* names[] = {n0, n1, n2, n3};
  int roles[] = {0, 2, 1, 0};
  CInterval bounds[] = {{0, 10}, {0, 1}, {0, 5}, {-2, 3}};
  CUniverse ranges(bounds, 4);
  CRuleBase rb(model(), 2, 2, names, roles, &ranges, 11);
  EXPECT_STREQ("Ahoj", rb.m_description);
  EXPECT_STREQ("Default name", rb.m_name);
  EXPECT_EQ(&LLogInfPreCrisp, rb.m_infMethod);
  ASSERT_EQ(2, rb.getAntecedentCount());
  ASSERT_EQ(1, rb.getSuccedentCount());
  EXPECT_STREQ("speed", rb.getVariable(0)->m_name);
  EXPECT_STREQ("error", rb.getVariable(1)->m_name);
  EXPECT_STREQ("force", rb.getVariable(-1)->m_name);
  EXPECT_EQ(0, rb.getRuleCount());

  // speed's bounds [0, 10] give a one-sided context with typical value 0.4 * 10 = 4.
  const CNewLSettings* speed = dynamic_cast<const CNewLSettings*>(rb.getVariable(0)->m_context);
  ASSERT_NE(nullptr, speed);
  EXPECT_EQ(0, speed->getKind());
  EXPECT_EQ(4.0, speed->m_typical);
  EXPECT_EQ(0, rb.getLeftPointCount(0));

  // A negative low bound gives a symmetric two-sided scale over [-high, high].
  const CNewLBothsidedSettings* error =
      dynamic_cast<const CNewLBothsidedSettings*>(rb.getVariable(1)->m_context);
  ASSERT_NE(nullptr, error);
  EXPECT_EQ(-3.0, error->getUnivLow());
  EXPECT_EQ(0.0, error->getCentre());
  EXPECT_EQ(3.0, error->getUnivHigh());
  EXPECT_DOUBLE_EQ(1.2, error->m_typical);
  EXPECT_DOUBLE_EQ(-1.2, error->m_leftTypical);
  EXPECT_EQ(11, rb.getRightPointCount(1));
  EXPECT_EQ(11, rb.getLeftPointCount(1));

  // The input array has one entry per antecedent added, not per name.
  double inputs[2] = {1, 2};
  rb.setInputs(inputs);  // an input array of the two antecedents added
  EXPECT_EQ(2.0, rb.m_inputValues[1].m_value);
}

TEST(RuleBaseConstruction, StartingLinguisticRuleBase) {
  // Type 0 gives one antecedent X and one succedent Y of 301 points each, and one enabled rule "me
  // => me" whose values are already evaluated.
  CRuleBase rb(0, model());
  EXPECT_STREQ("Enter your description of the rulebase here.", rb.m_description);
  EXPECT_STREQ("Default name", rb.m_name);
  EXPECT_EQ(0, rb.m_typeOfDescription);
  EXPECT_EQ(&LLogInfPreCrisp, rb.m_infMethod);
  EXPECT_STREQ("X", rb.getVariable(0)->m_name);
  EXPECT_STREQ("Y", rb.getVariable(-1)->m_name);
  EXPECT_EQ(301, rb.getPointCount(0));
  EXPECT_EQ(301, rb.getPointCount(-1));
  ASSERT_EQ(1, rb.getRuleCount());
  EXPECT_EQ(1, rb.m_ruleEnabled[0]);
  char out[32];
  rb.ruleToText(0, out, sizeof out);
  EXPECT_STREQ("me => me", out);
  const CFuzValue* y = dynamic_cast<const CFuzValue*>(rb.getCellValue(-1, 0));
  ASSERT_NE(nullptr, y);
  ASSERT_NE(nullptr, y->m_fuzzySet);
  EXPECT_EQ(301, y->m_fuzzySet->getMembNum(0));
}

TEST(RuleBaseConstruction, StartingTakagiSugenoRuleBase) {
  // Type 1 gives a succedent whose value has one constant coefficient and one per antecedent: 0.5
  // and 0.
  CRuleBase rb(1, model());
  EXPECT_EQ(1, rb.m_typeOfDescription);
  EXPECT_EQ(kyn::takagiSugenoInference(), rb.m_infMethod);
  EXPECT_TRUE(rb.getVariable(-1)->m_context->isLinC());
  const CLinCValue* y = dynamic_cast<const CLinCValue*>(rb.getCellValue(-1, 0));
  ASSERT_NE(nullptr, y);
  ASSERT_EQ(2, y->m_coefCount);
  EXPECT_EQ(0.5, y->m_coefs[0]);
  EXPECT_EQ(0.0, y->m_coefs[1]);
}

TEST(RuleBaseConstruction, AppendingAnAntecedentToATakagiSugenoRuleBaseWidensTheCoefficients) {
  CRuleBase rb;
  rb.m_typeOfDescription = 1;
  addAnt(rb, newVar("x1", 0, 1, 11));
  addSuc(rb, new CLingVariable(strdup("y"), new CLinCSettings(), 11, 0));
  // "0.25 + 2x1" stores the constant first, then x1's coefficient.
  rb.setRules(listOf({ruleOf({"sm", "0.25 + 2x1"}), ruleOf({"bi", "x1"})}));
  ASSERT_EQ(2, static_cast<CLinCValue*>(rb.getCellValue(-1, 0))->m_coefCount);

  // 0 makes x2 take x1's texts; the new coefficient of each succedent value starts at 0.
  rb.appendAntecedent(newVar("x2", 0, 2, 21), 0);
  ASSERT_EQ(2, rb.getAntecedentCount());
  EXPECT_STREQ("sm", rb.getCellValue(1, 0)->m_text);
  EXPECT_STREQ("bi", rb.getCellValue(1, 1)->m_text);
  EXPECT_EQ(1, rb.getCellValue(1, 0)->m_varIndex);
  // x2 has its own context: its cells are values of their own, evaluated.
  EXPECT_NE(rb.getCellValue(0, 0), rb.getCellValue(1, 0));
  EXPECT_EQ(21, static_cast<CFuzValue*>(rb.getCellValue(1, 0))->m_fuzzySet->getMembNum(0));
  const CLinCValue* y = dynamic_cast<const CLinCValue*>(rb.getCellValue(-1, 0));
  ASSERT_NE(nullptr, y);
  ASSERT_EQ(3, y->m_coefCount);
  EXPECT_EQ(0.25, y->m_coefs[0]);
  EXPECT_EQ(2.0, y->m_coefs[1]);
  EXPECT_EQ(0.0, y->m_coefs[2]);
}

TEST(ComputeOutputTakagiSugeno, ReturnsTheMethodsCrispValue) {
  CRuleBase rb;
  rb.m_typeOfDescription = 1;
  addAnt(rb, newVar("x1", 0, 1, 11));
  addSuc(rb, new CLingVariable(strdup("y"), new CLinCSettings(), 11, 0));
  rb.setRules(listOf({ruleOf({"sm", "0.2 + 0.5x1"})}));
  rb.m_infMethod = kyn::takagiSugenoInference();
  // The takagi-sugeno method's value is returned without a defuzzification, so a null method
  // raises no error here.
  rb.m_defuzzMethod = nullptr;  // not needed: the method's value is the output
  // One rule of weight w > 0: (w * 0.25) / w, exact since 0.25 is a power of 2.
  double inside[1] = {0.1};
  EXPECT_EQ(0.25, rb.computeOutput(inside));
  // Clamped to 1, where small is 0: no weight, the middle of y's universe.
  double outside[1] = {2.0};
  EXPECT_EQ(0.5, rb.computeOutput(outside));
  EXPECT_EQ(1.0, outside[0]);
}
