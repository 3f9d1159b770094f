// Rule analysis: cell and rule comparison, rule groups, rules as lists and
// text, restricted copies and the merging of conflicting rules.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/rule_analysis.h"
#include "assert_throw.h"
#include "comma_locale.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_new.h"
#include "lingset/lingset_std.h"
#include "parser_expression/hedge_model.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_fixture.h"

namespace {

using namespace rulebase_test;

// Builds a variable in a new context over [0, 1] with 11 points by default. The name is copied
// with strdup so the variable gets its own heap string.
CLingVariable* newVar(const char* name, int points = 11) {
  return new CLingVariable(strdup(name), new CNewLSettings(model(), 0.0, 1.0, 0.4), points, 0);
}

// Like newVar, but with a context the caller supplies, such as a triangle or linguistic one.
CLingVariable* varWith(const char* name, CSettings* context, int points = 11) {
  return new CLingVariable(strdup(name), context, points, 0);
}

// Installs and prepares the rules (every text is a cell of a new context).
void setRules(CRuleBase& rb, const std::vector<CRuleStrings>& rules) {
  // The rules are copied into a list so that setRules can install them and evaluate their cells.
  CRuleList list;
  for (const CRuleStrings& r : rules) list.m_rules.push_back(r);
  rb.setRules(list);
}

// Returns the stored text of one cell. Negative variable numbers select succedents, with -1 as the
// first.
std::string text(const CRuleBase& rb, int var, int rule) {
  return rb.getCellValue(var, rule)->m_text;
}

// Takes ownership of the groups and frees them with deleteRuleGroups after copying. A null result
// becomes an empty vector.
std::vector<std::vector<int>> groupsOf(CDynPtrArray* groups) {
  std::vector<std::vector<int>> out;
  if (groups == nullptr) return out;
  for (int g = 0; g < groups->getSize(); ++g) {
    std::vector<int> members;
    const CDynArray<int>& group = *kyn::ruleGroupAt(groups, g);
    for (int k = 0; k < group.getSize(); ++k) members.push_back(group.getAt(k));
    out.push_back(members);
  }
  kyn::deleteRuleGroups(groups);
  return out;
}

using Groups = std::vector<std::vector<int>>;

// Two antecedents x, y and one succedent z, all new contexts over [0, 1]
// with 11 points.
struct Analysis : ::testing::Test {
  void SetUp() override {
    addAnt(rb, newVar("x"));
    addAnt(rb, newVar("y"));
    addSuc(rb, newVar("z"));
  }
  CRuleBase rb;
};

}  // namespace

// --- cells -----------------------------------------------------------------------

TEST_F(Analysis, CellSetCodesFollowInclusionOfTheSets) {
  // compareCellSets(var, a, b) gives 0 for equal sets, 1 when a lies within b, 2 when a contains
  // b, and 100 when neither holds. Variable -1 is the succedent z.
  setRules(rb, {ruleOf({"sm", "bi", "me"}), ruleOf({"sm or me", "bi", "me"}),
                ruleOf({"bi", "sm", "me"})});
  EXPECT_EQ(0, rb.compareCellSets(1, 0, 1));  // bi, bi
  EXPECT_EQ(1, rb.compareCellSets(0, 0, 1));  // sm within sm or me
  EXPECT_EQ(2, rb.compareCellSets(0, 1, 0));
  EXPECT_EQ(100, rb.compareCellSets(0, 0, 2));  // sm, bi
  EXPECT_EQ(0, rb.compareCellSets(-1, 0, 2));
}

TEST_F(Analysis, CellWithoutSetGivesMinusOne) {
  // installRows stores texts without building fuzzy sets. compareCellSets then gives -1, and so
  // does compareCells for different texts. Equal texts give 0 without looking at any set.
  installRows(rb, {{"sm", "bi", "me"}, {"bi", "bi", "me"}});  // not evaluated
  EXPECT_EQ(-1, rb.compareCellSets(0, 0, 1));
  EXPECT_EQ(-1, rb.compareCells(0, 0, 0, 1));
  EXPECT_EQ(0, rb.compareCells(1, 0, 1, 1));  // equal texts need no set
}

TEST_F(Analysis, DifferentTextsWithEqualSetsCompareAs1000) {
  // "sm or sm" and "sm" differ as text but have equal sets, which compareCells reports as 1000.
  // Mode 0 of compareRules then fails, while mode 2 still holds.
  setRules(rb, {ruleOf({"sm", "bi", "me"}), ruleOf({"sm or sm", "bi", "me"})});
  EXPECT_EQ(1000, rb.compareCells(0, 0, 0, 1));
  EXPECT_EQ(-1, rb.compareRules(0, 1, 0));  // not identical
  EXPECT_EQ(0, rb.compareRules(0, 1, 2));
}

TEST_F(Analysis, CellsOfDifferentVariablesAreABrokenInvariant) {
  setRules(rb, {ruleOf({"sm", "bi", "me"})});
  // Comparing a cell of x with one of y raises the kyn assertion, whose message is "0".
  EXPECT_KYN_ASSERT(rb.compareCells(0, 0, 1, 0), "0");
}

// --- rules -----------------------------------------------------------------------

TEST_F(Analysis, ConflictingRulesStandInModeOneOnly) {
  // The rules have the same antecedents and different conclusions. Mode 1 holds for them; modes 0,
  // 2 and -1 fail.
  setRules(rb, {ruleOf({"sm", "bi", "me"}), ruleOf({"sm", "bi", "bi"})});
  EXPECT_EQ(0, rb.compareRules(0, 1, 1));
  EXPECT_EQ(-1, rb.compareRules(0, 1, 0));
  EXPECT_EQ(-1, rb.compareRules(0, 1, 2));
  EXPECT_EQ(-1, rb.compareRules(0, 1, -1));
  EXPECT_EQ(0, rb.compareRules(0, 1, 7));  // an unknown mode always holds
  EXPECT_EQ(1, rb.hasConflict(0));
  EXPECT_EQ(1, rb.hasConflict(1));
}

TEST_F(Analysis, RelationModesOnIdenticalAndFullyDifferentRules) {
  setRules(rb,
           {ruleOf({"sm", "bi", "me"}), ruleOf({"sm", "bi", "me"}), ruleOf({"bi", "bi", "sm"})});
  // Identical rules satisfy mode 0 but not mode 1. Rules that differ everywhere satisfy mode -1
  // but not mode 2, and neither has a conflict.
  EXPECT_EQ(0, rb.compareRules(0, 1, 0));
  EXPECT_EQ(-1, rb.compareRules(0, 1, 1));
  EXPECT_EQ(0, rb.compareRules(0, 2, -1));
  EXPECT_EQ(-1, rb.compareRules(0, 2, 2));
  EXPECT_EQ(0, rb.hasConflict(0));
}

TEST_F(Analysis, CoveringComparisonCountsAWiderSecondCellAsEqual) {
  // Rule 1's first cell is narrower than rule 0's: code 2 from (0, 1).
  setRules(rb, {ruleOf({"sm or me", "bi", "me"}), ruleOf({"sm", "bi", "bi"})});
  // Cell code 2 means rule 0's "sm or me" contains rule 1's "sm". compareRulesCovering counts code
  // 2 as equal and code 1 as different, so argument order matters.
  EXPECT_EQ(2, rb.compareCells(0, 0, 0, 1));
  EXPECT_EQ(-1, rb.compareRules(0, 1, 1));
  EXPECT_EQ(0, rb.compareRulesCovering(0, 1, 1));
  EXPECT_EQ(-1, rb.compareRulesCovering(1, 0, 1));  // code 1 still differs
}

TEST_F(Analysis, CompareAntecedents) {
  setRules(rb, {ruleOf({"sm", "bi", "me"}), ruleOf({"sm or me", "bi", "me"}),
                ruleOf({"sm", "bi or me", "me"}), ruleOf({"bi", "bi", "me"}),
                ruleOf({"sm", "bi", "bi"})});
  // The codes match compareCellSets, applied over all antecedents, and the conclusions are
  // ignored. Rule 4 differs from rule 0 only in its conclusion and compares as 0.
  EXPECT_EQ(0, rb.compareAntecedents(0, 4));
  EXPECT_EQ(1, rb.compareAntecedents(0, 1));
  EXPECT_EQ(2, rb.compareAntecedents(1, 0));
  EXPECT_EQ(100, rb.compareAntecedents(1, 2));  // one wider, one narrower
  EXPECT_EQ(100, rb.compareAntecedents(0, 3));  // sm, bi not comparable
}

TEST(AnalysisNoAntecedents, CompareAntecedentsAndConflictsAreTrivial) {
  CRuleBase rb;
  // With no antecedents, any two rules compare as equal antecedents. Even so, hasConflict reports
  // 0 for conclusions sm and bi.
  addSuc(rb, newVar("z"));
  installRows(rb, {{"sm"}, {"bi"}});
  EXPECT_EQ(0, rb.compareAntecedents(0, 1));
  EXPECT_EQ(0, rb.hasConflict(0));
}

TEST_F(Analysis, RedundantRuleIsCoveredByAWiderOneWithTheSameConclusion) {
  // A rule is redundant when another rule with the same conclusion is as wide or wider. Rule 0 is
  // covered by rule 1 and by its identical twin, rule 2. Rule 1 itself and rule 3 are not covered.
  setRules(rb, {ruleOf({"sm", "bi", "me"}), ruleOf({"sm or me", "bi", "me"}),
                ruleOf({"sm", "bi", "me"}), ruleOf({"me", "me", "bi"})});
  EXPECT_EQ(1, rb.isRedundant(0));
  EXPECT_EQ(0, rb.isRedundant(1));
  EXPECT_EQ(1, rb.isRedundant(2));
  EXPECT_EQ(0, rb.isRedundant(3));
}

TEST(AnalysisNoSuccedents, RulesWithoutConclusionsAreNeitherRedundantNorInConflict) {
  // The succedent removed from a loaded rule base: the rules keep their
  // antecedent cells.
  CRuleBase rb;
  addAnt(rb, newVar("x"));
  addSuc(rb, newVar("z"));
  setRules(rb, {ruleOf({"sm", "me"}), ruleOf({"sm", "bi"}), ruleOf({"sm or me", "me"})});
  // removeVariable(-1) drops the only succedent, and the rules keep their antecedent cells. With
  // no conclusions to compare, nothing is redundant or in conflict, and merging changes nothing.
  rb.removeVariable(-1);
  ASSERT_EQ(3, rb.getRuleCount());
  EXPECT_EQ(0, rb.isRedundant(0));
  EXPECT_EQ(0, rb.hasConflict(0));
  EXPECT_EQ(nullptr, rb.findConflictTermGroups());
  EXPECT_FALSE(rb.mergeConflicts());
  EXPECT_EQ("sm", text(rb, 0, 1));
}

// --- groups ------------------------------------------------------------------------

TEST_F(Analysis, ConflictGroupsCompareMembersWithTheFirstRuleOnly) {
  // r1 and r2 conflict with r0 but not with each other (they are identical);
  // r3 stands alone; r4 and r5 conflict.
  setRules(rb,
           {ruleOf({"sm", "sm", "sm"}), ruleOf({"sm", "sm", "me"}), ruleOf({"sm", "sm", "me"}),
            ruleOf({"bi", "bi", "bi"}), ruleOf({"me", "me", "sm"}), ruleOf({"me", "me", "bi"})});
  // In mode 1, r1 and r2 join r0's group even though they do not conflict with each other. In mode
  // 0 only the identical pair r1, r2 forms a group. Rules without a partner are not listed.
  EXPECT_EQ((Groups{{0, 1, 2}, {4, 5}}), groupsOf(rb.findRuleGroups(1)));
  EXPECT_EQ((Groups{{1, 2}}), groupsOf(rb.findRuleGroups(0)));
}

TEST_F(Analysis, NoConflictsGiveNullAndMergeChangesNothing) {
  setRules(rb, {ruleOf({"sm", "sm", "sm"}), ruleOf({"bi", "bi", "bi"})});
  // findRuleGroups gives null when there is no group at all, not an empty array.
  EXPECT_EQ(nullptr, rb.findRuleGroups(1));
  EXPECT_EQ(nullptr, rb.findConflictTermGroups());
  EXPECT_FALSE(rb.mergeConflicts());
  EXPECT_EQ(2, rb.getRuleCount());
  EXPECT_EQ("bi", text(rb, -1, 1));
}

TEST_F(Analysis, CoveringRulesListTheRuleThenTheRulesCoveringIt) {
  // The group lists rule 0 and then rule 1, which covers it with the same conclusion. Rule 3 is
  // narrower than rule 1 but has another conclusion, so it is not listed.
  setRules(rb, {ruleOf({"sm", "bi", "me"}), ruleOf({"sm or me", "bi", "me"}),
                ruleOf({"me", "me", "me"}), ruleOf({"sm", "bi", "bi"})});
  EXPECT_EQ((Groups{{0, 1}}), groupsOf(rb.findCoveringRules()));
}

TEST_F(Analysis, NoCoveringRulesGiveNull) {
  setRules(rb, {ruleOf({"sm", "bi", "me"}), ruleOf({"bi", "sm", "me"})});
  EXPECT_EQ(nullptr, rb.findCoveringRules());
}

TEST_F(Analysis, ConflictTermGroupsAreAlwaysNullSinceTermsStayUnparsed) {
  setRules(rb, {ruleOf({"sm", "sm", "sm"}), ruleOf({"sm", "sm", "ve sm"})});
  EXPECT_EQ(nullptr, rb.findConflictTermGroups());
}

// --- rules as lists and text -------------------------------------------------------

TEST_F(Analysis, RuleStringsAndRuleLists) {
  setRules(rb, {ruleOf({"sm", "bi", "me"}), ruleOf({"bi", "sm", "ze"}, false)});
  // getRuleStrings gives the antecedent texts and then the succedent texts, with the enabled flag
  // and a count of 1.
  CRuleStrings r1 = rb.getRuleStrings(1);
  EXPECT_EQ((std::vector<std::string>{"bi", "sm", "ze"}), r1.m_terms);
  EXPECT_FALSE(r1.m_enabled);
  EXPECT_EQ(1, r1.m_count);
  EXPECT_TRUE(rb.getRuleStrings(0).m_enabled);

  // getRuleList returns a heap list owned by the caller and marked m_unique. The CRuleList(rb)
  // constructor lists the same rules without that mark.
  std::unique_ptr<CRuleList> list(rb.getRuleList());
  EXPECT_TRUE(list->m_unique);
  ASSERT_EQ(2u, list->m_rules.size());
  EXPECT_EQ((std::vector<std::string>{"sm", "bi", "me"}), list->m_rules[0].m_terms);
  EXPECT_FALSE(list->m_rules[1].m_enabled);

  CRuleList plain(rb);
  EXPECT_FALSE(plain.m_unique);
  ASSERT_EQ(2u, plain.m_rules.size());
  EXPECT_EQ(r1.m_terms, plain.m_rules[1].m_terms);
}

TEST_F(Analysis, EqualRulesAreListedSeparately) {
  // Two equal rules still give two records, each with count 1, even though the list is marked
  // unique.
  setRules(rb, {ruleOf({"sm", "bi", "me"}), ruleOf({"sm", "bi", "me"})});
  std::unique_ptr<CRuleList> list(rb.getRuleList());
  ASSERT_EQ(2u, list->m_rules.size());
  EXPECT_EQ(1, list->m_rules[0].m_count);
}

TEST_F(Analysis, RulesToTextTable) {
  setRules(rb, {ruleOf({"sm", "bi", "me"}), ruleOf({"bi", "ze", "sm"}, false)});
  // Each line has a tab, the rule number from 1, and the cells separated by "&", with " --> "
  // between antecedents and succedents. A disabled rule has '#' before its first cell.
  EXPECT_EQ(
      "\t1\t&\tsm\t&\tbi\t&\t --> \t&\tme\n"
      "\t2\t&\t#bi\t&\tze\t&\t --> \t&\tsm\n",
      rb.rulesToText());
}

TEST(AnalysisText, TwoSuccedentsAreSeparatedToo) {
  CRuleBase rb;
  addAnt(rb, newVar("x"));
  addSuc(rb, newVar("z"));
  addSuc(rb, newVar("w"));
  installRows(rb, {{"sm", "me", "bi"}});
  // With two succedents, "&" separates the two conclusions as well.
  EXPECT_EQ("\t1\t&\tsm\t&\t --> \t&\tme\t&\tbi\n", rb.rulesToText());
}

namespace {

// For its lifetime a global C++ locale that groups thousands with '.'.
class GroupingLocaleScope {
 public:
  // Installs the grouping facet as the global locale and keeps the previous one. The destructor
  // restores it, even when an ASSERT leaves the test early.
  GroupingLocaleScope()
      : m_old(std::locale::global(std::locale(std::locale::classic(), new Grouping))) {}
  ~GroupingLocaleScope() { std::locale::global(m_old); }

 private:
  struct Grouping : std::numpunct<char> {
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  std::locale m_old;
};

}  // namespace

TEST(AnalysisText, RuleNumbersIgnoreTheGlobalLocalesGrouping) {
  CRuleBase rb;
  addAnt(rb, newVar("x"));
  addSuc(rb, newVar("z"));
  // 1000 rules make the last number four digits long, which a grouping-aware stream would print as
  // "1.000". Only the table's tail is compared.
  installRows(rb, std::vector<std::vector<const char*>>(1000, {"sm", "me"}));
  GroupingLocaleScope grouping;
  const std::string table = rb.rulesToText();
  const std::string last = "\t1000\t&\tsm\t&\t --> \t&\tme\n";
  ASSERT_GE(table.size(), last.size());
  EXPECT_EQ(last, table.substr(table.size() - last.size()));
}

// --- restricted copies ---------------------------------------------------------------

namespace {

// Antecedents: t "triang" [0, 10], l "linguistic" [-1, 1] (lingparams
// changed), n a new context (never copied); succedent s "linguistic" [0, 1].
struct SubRuleBase : ::testing::Test {
  void SetUp() override {
    triang = new CTriangSettings(0.0, 10.0);
    ling = new CLinguisticSettings(-1.0, 1.0);
    ling->setLingParams(0.06, 0.9, 0.3, 0.45);
    out = new CLinguisticSettings(0.0, 1.0);
    addAnt(rb, varWith("t", triang, 21));
    addAnt(rb, varWith("l", ling, 31));
    addAnt(rb, newVar("n"));
    addSuc(rb, varWith("s", out, 41));
    // Each text names its variable and its rule, so every copied cell can be traced back to its
    // source.
    installRows(rb, {{"t1", "l1", "n1", "s1"}, {"t2", "l2", "n2", "s2"}, {"t3", "l3", "n3", "s3"}});
    // The description is duplicated with strdup so the test can check that the copy holds its own
    // string.
    rb.m_description = strdup("a comment");
    rb.m_typeOfDescription = 2;
    rb.m_infMethod = &LLogInfFuz;
  }
  CRuleBase rb;
  CTriangSettings* triang;
  CLinguisticSettings* ling;
  CLinguisticSettings* out;
};

}  // namespace

TEST_F(SubRuleBase, NullSelectionsCopyEveryRuleAndEveryCopyableVariable) {
  // With null selections, every rule and every copyable variable is copied. The new-context
  // variable n is left out, which leaves two antecedents. Contexts are copied rather than shared,
  // and the discretization, universe and lingparams are kept.
  std::unique_ptr<CRuleBase> sub(rb.createSubRuleBase(nullptr, nullptr));
  ASSERT_EQ(2, sub->getAntecedentCount());
  ASSERT_EQ(1, sub->getSuccedentCount());
  EXPECT_STREQ("t", sub->getVariable(0)->m_name);
  EXPECT_STREQ("l", sub->getVariable(1)->m_name);
  EXPECT_STREQ("s", sub->getVariable(-1)->m_name);
  EXPECT_STREQ("triang", sub->getVariable(0)->m_context->getTypeName());
  EXPECT_STREQ("linguistic", sub->getVariable(1)->m_context->getTypeName());
  EXPECT_NE(static_cast<CSettings*>(triang), sub->getVariable(0)->m_context);  // own contexts
  EXPECT_EQ(21, sub->getVariable(0)->m_discretization);
  EXPECT_EQ(31, sub->getVariable(1)->m_discretization);
  EXPECT_EQ(41, sub->getVariable(-1)->m_discretization);
  EXPECT_EQ(0, sub->getVariable(0)->m_discretizationLeft);
  EXPECT_DOUBLE_EQ(-1.0, sub->getVariable(1)->m_context->getUnivLow());
  EXPECT_DOUBLE_EQ(10.0, sub->getVariable(0)->m_context->getUnivHigh());

  // Its own standard triangles, then every user term of the source.
  auto* triCopy = static_cast<CTriangSettings*>(sub->getVariable(0)->m_context);
  EXPECT_EQ(2 * triang->getUserTermCount(), triCopy->getUserTermCount());

  auto* lingCopy = static_cast<CLinguisticSettings*>(sub->getVariable(1)->m_context);
  double p[4];
  lingCopy->getLingParams(p[0], p[1], p[2], p[3]);
  EXPECT_EQ(0.06, p[0]);
  EXPECT_EQ(0.9, p[1]);
  EXPECT_EQ(0.3, p[2]);
  EXPECT_EQ(0.45, p[3]);
  EXPECT_EQ(1, lingCopy->m_symmetric);

  ASSERT_EQ(3, sub->getRuleCount());
  EXPECT_EQ("t2", text(*sub, 0, 1));
  EXPECT_EQ("l3", text(*sub, 1, 2));
  EXPECT_EQ("s1", text(*sub, -1, 0));

  EXPECT_STREQ("a comment", sub->m_description);
  EXPECT_NE(rb.m_description, sub->m_description);
  EXPECT_EQ(2, sub->m_typeOfDescription);
  EXPECT_EQ(rb.m_infMethod, sub->m_infMethod);
  EXPECT_EQ(rb.m_defuzzMethod, sub->m_defuzzMethod);
  // The copy starts with fired count -1, every rule enabled and unfired, and a specificity of 0.
  EXPECT_EQ(-1, sub->m_firedCount);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(1, sub->m_ruleEnabled[r]);
    EXPECT_EQ(0, sub->m_fired[r]);
    EXPECT_EQ(0.0, sub->m_ruleSpecificity[r]);
  }
  // Not evaluated.
  EXPECT_EQ(nullptr, static_cast<CFuzValue*>(sub->getCellValue(0, 0))->m_fuzzySet);
}

TEST_F(SubRuleBase, SelectionsPickRulesAndRoles) {
  // The rule selection keeps rules 0 and 2, which become rules 0 and 1 of the copy. Role codes are
  // 0 to drop, 1 for an antecedent and 2 for a succedent. The new succedent l comes before s.
  const int rules[] = {1, 0, 1};
  const int roles[] = {0, 2, 1, 2};  // drop t, l becomes a succedent, n is not copyable
  std::unique_ptr<CRuleBase> sub(rb.createSubRuleBase(rules, roles));
  EXPECT_EQ(0, sub->getAntecedentCount());
  ASSERT_EQ(2, sub->getSuccedentCount());
  EXPECT_STREQ("l", sub->getVariable(-1)->m_name);
  EXPECT_STREQ("s", sub->getVariable(-2)->m_name);
  ASSERT_EQ(2, sub->getVariable(-1)->m_cells.getSize());
  EXPECT_EQ("l1", text(*sub, -1, 0));
  EXPECT_EQ("l3", text(*sub, -1, 1));
  EXPECT_EQ("s3", text(*sub, -2, 1));
}

TEST_F(SubRuleBase, TriangVariableKeepsItsSideAndItsCells) {
  // n is dropped. t keeps its antecedent place and its cells although it was asked to become a
  // succedent, so all three rules still have three cells.
  const int roles[] = {2, 1, 0, 2};  // triang asked to become a succedent
  std::unique_ptr<CRuleBase> sub(rb.createSubRuleBase(nullptr, roles));
  ASSERT_EQ(2, sub->getAntecedentCount());
  ASSERT_EQ(1, sub->getSuccedentCount());
  EXPECT_STREQ("t", sub->getVariable(0)->m_name);
  EXPECT_STREQ("l", sub->getVariable(1)->m_name);
  EXPECT_EQ("t2", text(*sub, 0, 1));
  EXPECT_EQ("l2", text(*sub, 1, 1));
  EXPECT_EQ("s2", text(*sub, -1, 1));
}

// --- merging conflicts -------------------------------------------------------------

namespace {

// One linguistic antecedent over [0, 1] and a linguistic succedent over
// [low, high].
void buildLinguistic(CRuleBase& rb, double low, double high,
                     const std::vector<std::vector<const char*>>& rows) {
  addAnt(rb, varWith("x", new CLinguisticSettings(0.0, 1.0)));
  addSuc(rb, varWith("y", new CLinguisticSettings(low, high)));
  installRows(rb, rows);
}

}  // namespace

TEST(MergeConflicts, OppositeTermsInASymmetricContextAverageToZero) {
  CRuleBase rb;
  // Rules 0 and 2 conflict on antecedent sm. They merge into one rule at rule 0's place, with
  // conclusion "about <mean>" printed with six decimals. bi and -bi cancel to 0. The other rule is
  // kept after it, both rules stay enabled, and the C locale is unchanged.
  buildLinguistic(rb, -1.0, 1.0, {{"sm", "bi"}, {"me", "ze"}, {"sm", "-bi"}});
  const std::string localeBefore = std::setlocale(LC_ALL, nullptr);
  EXPECT_TRUE(rb.mergeConflicts());
  EXPECT_EQ(localeBefore, std::setlocale(LC_ALL, nullptr));
  ASSERT_EQ(2, rb.getRuleCount());
  EXPECT_EQ("sm", text(rb, 0, 0));
  EXPECT_EQ("about 0.000000", text(rb, -1, 0));
  EXPECT_EQ("me", text(rb, 0, 1));
  EXPECT_EQ("ze", text(rb, -1, 1));
  EXPECT_EQ(1, rb.m_ruleEnabled[0]);
  EXPECT_EQ(1, rb.m_ruleEnabled[1]);
}

TEST(MergeConflicts, OneSidedContextMapsTheMeanOntoItsInterval) {
  CRuleBase rb;
  // sm and -sm cancel: the mean 0 lies at the low bound.
  buildLinguistic(rb, 2.0, 10.0, {{"bi", "sm"}, {"bi", "-sm"}});
  EXPECT_TRUE(rb.mergeConflicts());
  ASSERT_EQ(1, rb.getRuleCount());
  EXPECT_EQ("bi", text(rb, 0, 0));
  EXPECT_EQ("about 2.000000", text(rb, -1, 0));
}

TEST(MergeConflicts, EqualMergedRulesAreKeptOnce) {
  CRuleBase rb;
  // Two groups with the same antecedent cannot arise, but a merged rule may
  // equal an unmerged one: the unique list keeps one.
  buildLinguistic(rb, -1.0, 1.0, {{"sm", "bi"}, {"sm", "-bi"}, {"me", "ze"}, {"me", "ze"}});
  EXPECT_TRUE(rb.mergeConflicts());
  ASSERT_EQ(2, rb.getRuleCount());
  EXPECT_EQ("about 0.000000", text(rb, -1, 0));
  EXPECT_EQ("ze", text(rb, -1, 1));
}

TEST(MergeConflicts, ConsequentWithoutStandardTermIsRefusedBeforeAnyChange) {
  CRuleBase rb;
  // "whatever" has no standard term to turn into a value. The error comes before any change, so
  // both rules and their texts remain.
  buildLinguistic(rb, -1.0, 1.0, {{"sm", "bi"}, {"sm", "whatever"}});
  EXPECT_THROW(rb.mergeConflicts(), std::runtime_error);
  ASSERT_EQ(2, rb.getRuleCount());
  EXPECT_EQ("whatever", text(rb, -1, 1));
}

TEST(MergeConflicts, ConsequentContextMustBeLinguistic) {
  CRuleBase rb;
  addAnt(rb, newVar("x"));
  addSuc(rb, newVar("z"));
  // The succedent has a new context rather than a linguistic one, so merging is refused and the
  // rules stay.
  setRules(rb, {ruleOf({"sm", "sm"}), ruleOf({"sm", "bi"})});
  EXPECT_THROW(rb.mergeConflicts(), std::runtime_error);
  EXPECT_EQ(2, rb.getRuleCount());
}

// Representative values with the default lingparams: small's 0.8-cut is
// [0, 0.05 + 0.19 s] and big's [0.94 - 0.34 s, 1], s = sqrt(0.4); small
// takes 0.7 of its cut, big the midpoint: 0.1191166 and 0.8624826.
TEST(MergeConflicts, MeanOfRepresentativeValues) {
  struct Case {
    double low, high;
    std::vector<std::vector<const char*>> rows;
    const char* merged;
  } cases[] = {
      {2.0, 10.0, {{"me", "sm"}, {"me", "bi"}}, "about 5.926397"},
      {-10.0, 10.0, {{"me", "sm"}, {"me", "-bi"}}, "about -3.716830"},
      // r1 and r2 are identical, yet both conflict with r0: one group of 3.
      {0.0, 10.0, {{"me", "sm"}, {"me", "bi"}, {"me", "bi"}}, "about 6.146939"},
  };
  // Worked values: on [2, 10], the mean of 0.1191166 and 0.8624826 is 0.4907996, and 2 + 8 ×
  // 0.4907996 gives 5.926397. On [-10, 10], the mean with -bi is -0.371683, times 10 gives
  // -3.716830. On [0, 10], (0.1191166 + 2 × 0.8624826) / 3 = 0.6146939 gives 6.146939.
  for (const Case& c : cases) {
    CRuleBase rb;
    buildLinguistic(rb, c.low, c.high, c.rows);
    EXPECT_TRUE(rb.mergeConflicts());
    ASSERT_EQ(1, rb.getRuleCount());
    EXPECT_EQ("me", text(rb, 0, 0));
    EXPECT_EQ(c.merged, text(rb, -1, 0));
  }
}

TEST(MergeConflicts, WritesTheMeanWithAPointAndLeavesTheLocaleAlone) {
  // A host locale with a decimal comma where one is installed, else C.UTF-8.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // installedCommaLocale gives an empty name when no such locale is installed, and the test then
  // tries C.UTF-8.
  const std::string comma = installedCommaLocale();
  if (std::setlocale(LC_ALL, comma.empty() ? "C.UTF-8" : comma.c_str()) == nullptr)
    GTEST_SKIP() << "no locale other than C";
  // The name actually in effect is kept, since mergeConflicts must leave exactly this locale in
  // place.
  const std::string chosen = std::setlocale(LC_ALL, nullptr);
  CRuleBase rb;
  buildLinguistic(rb, -1.0, 1.0, {{"sm", "bi"}, {"sm", "-bi"}});
  EXPECT_TRUE(rb.mergeConflicts());
  EXPECT_EQ(chosen, std::setlocale(LC_ALL, nullptr));
  // The locale is restored before the text check, so a failure there cannot leave it changed for
  // later tests.
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ("about 0.000000", text(rb, -1, 0));
}

TEST(MergeConflicts, MergedRulesCarryOneConsequentOnly) {
  CRuleBase rb;
  addAnt(rb, varWith("x", new CLinguisticSettings(0.0, 1.0)));
  addSuc(rb, varWith("y", new CLinguisticSettings(-1.0, 1.0)));
  addSuc(rb, varWith("w", new CLinguisticSettings(-1.0, 1.0)));
  // Two succedents are refused with runtime_error before any change, so rule 1 still reads -bi.
  installRows(rb, {{"sm", "bi", "me"}, {"sm", "-bi", "me"}});
  EXPECT_THROW(rb.mergeConflicts(), std::runtime_error);
  ASSERT_EQ(2, rb.getRuleCount());
  EXPECT_EQ("-bi", text(rb, -1, 1));
}
