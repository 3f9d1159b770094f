// Rule-list learning: rule lists as text, at least / at most rewriting and
// the grid-rule clustering learner.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/AproxLearnSTL.h"
#include "lingset/lingset_new.h"
#include "parser_expression/hedge_model.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_fixture.h"
#include "rulebase/rulebase_rulelist.h"
#include "rulebase/rulebase_variable.h"
#include "support/syntax_error.h"
#include "temp_file.h"

namespace {

using namespace rulebase_test;

CRuleList listOf(std::vector<std::vector<std::string>> rows) {
  CRuleList list;
  for (const auto& row : rows) list.m_rules.push_back(ruleOf(row));
  return list;
}

std::string printed(CAproxLearner& learner) {
  std::ostringstream out;
  out << learner;
  return out.str();
}

}  // namespace

// --- rule lists as text --------------------------------------------------------

TEST(RuleListText, RecordIsTermsThenCountWithoutEnabledFlag) {
  // Each record prints its terms and then its count, all separated by tabs and ended by a newline.
  // The second rule is disabled yet prints exactly like the first, so the enabled flag is not
  // written.
  CRuleList list;
  list.m_rules.push_back(ruleOf({"sm", "bi"}));
  // The second argument false builds a disabled rule; its count is set to 3 so the output shows
  // that the count comes from m_count.
  CRuleStrings second = ruleOf({"me", "ve bi"}, false);
  second.m_count = 3;
  list.m_rules.push_back(second);
  std::ostringstream out;
  out << list;
  EXPECT_EQ("sm\tbi\t1\nme\tve bi\t3\n", out.str());
}

TEST(RuleListText, WriteRuleListReplacesTheFile) {
  // The file lives under googletest's temporary directory and is removed at the end, so repeated
  // runs start from the same state.
  const std::string path = ::testing::TempDir() + "AproxLearnSTL_test_rules.txt";
  // The file is filled first with text longer than the new record. A writer that appended, or that
  // overwrote in place and left tail bytes, would fail the exact byte comparison below.
  std::ofstream(path) << "an older and much longer content of the file\n";
  WriteRuleList(listOf({{"sm", "bi"}}), path.c_str());
  EXPECT_EQ("sm\tbi\t1\n", readFileBytes(path));
  std::remove(path.c_str());
}

TEST(RuleListText, WrittenCountsIgnoreTheGlobalLocalesGrouping) {
  // With '.' as the separator and groups of three, a stream using this facet would write 1234 as
  // "1.234".
  struct Grouping : std::numpunct<char> {
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  const std::string path = ::testing::TempDir() + "AproxLearnSTL_test_counts.txt";
  CRuleList list = listOf({{"sm", "bi"}});
  list.m_rules[0].m_count = 1234;
  // std::locale::global returns the previous global locale. It is put back on the next line,
  // before the assertion, so later tests never see the grouping.
  const std::locale old = std::locale::global(std::locale(std::locale::classic(), new Grouping));
  WriteRuleList(list, path.c_str());
  std::locale::global(old);
  EXPECT_EQ("sm\tbi\t1234\n", readFileBytes(path));
  std::remove(path.c_str());
}

TEST(RuleListText, UnopenableFileIsSilentlySkipped) {
  // The directory does not exist, so opening fails. Both this and a null path must return quietly
  // and leave nothing to clean up.
  const std::string path = ::testing::TempDir() + "no_such_dir_xyz/rules.txt";
  EXPECT_NO_THROW(WriteRuleList(listOf({{"sm"}}), path.c_str()));
  EXPECT_NO_THROW(WriteRuleList(listOf({{"sm"}}), nullptr));
}

TEST(RuleListText, SameTerms) {
  // sameTerms needs equal lengths and equal texts at each position; two empty lists count as
  // equal.
  EXPECT_TRUE(sameTerms({"a", "b"}, {"a", "b"}));
  EXPECT_FALSE(sameTerms({"a", "b"}, {"a", "c"}));
  EXPECT_FALSE(sameTerms({"a"}, {"a", "b"}));
  EXPECT_TRUE(sameTerms({}, {}));
}

// --- at least / at most ----------------------------------------------------------

namespace {

// The fixture holds one antecedent x and one succedent y, each a new context over [0, 1] with 11
// points. applyBounds and removeBounds check rule widths against these two variables.
struct Bounds : ::testing::Test {
  void SetUp() override {
    CExprModel* model = CExprModel::getDefault();
    rb.m_antecedents.putAt(
        0, new CLingVariable(strdup("x"), new CNewLSettings(model, 0, 1, 0.4), 11, 0));
    rb.m_succedents.putAt(
        0, new CLingVariable(strdup("y"), new CNewLSettings(model, 0, 1, 0.4), 11, 0));
  }
  CRuleBase rb;
};

}  // namespace

TEST_F(Bounds, ApplyBoundsReplacesExistingBounds) {
  // An existing bound is replaced rather than stacked: "atl bi" becomes "atm bi". A hedge such as
  // "ve" stays after the new prefix.
  CRuleList list = listOf({{"sm", "atl bi"}, {"atm ve sm", "me"}});
  list.applyBounds(&rb, 12, 13);
  EXPECT_EQ((std::vector<std::string>{"atl sm", "atm bi"}), list.m_rules[0].m_terms);
  EXPECT_EQ((std::vector<std::string>{"atl ve sm", "atm me"}), list.m_rules[1].m_terms);
  // With the two kinds swapped, the antecedent and succedent prefixes swap too: with 12 first the
  // antecedent carries "atl", with 13 first it carries "atm".
  list.applyBounds(&rb, 13, 12);
  EXPECT_EQ((std::vector<std::string>{"atm sm", "atl bi"}), list.m_rules[0].m_terms);
}

TEST_F(Bounds, DontCareCellsStayAsTheyAreAndTheBoundedListIsReadBack) {
  // "ignor" cells are left untouched by applyBounds. The bounded output can be parsed again:
  // removeBounds restores the plain terms, and setRules accepts the bounded list as two rules.
  CRuleList list = listOf({{"ignor", "sm"}, {"bi", "ignor"}});
  list.applyBounds(&rb, 12, 13);
  EXPECT_EQ((std::vector<std::string>{"ignor", "atm sm"}), list.m_rules[0].m_terms);
  EXPECT_EQ((std::vector<std::string>{"atl bi", "ignor"}), list.m_rules[1].m_terms);
  // The library takes its own output: bounds removed, and as rules.
  CRuleList again = list;
  again.removeBounds(&rb);
  EXPECT_EQ((std::vector<std::string>{"ignor", "sm"}), again.m_rules[0].m_terms);
  EXPECT_EQ((std::vector<std::string>{"bi", "ignor"}), again.m_rules[1].m_terms);
  rb.setRules(list);
  EXPECT_EQ(2, rb.getRuleCount());
  // What a bounded don't-care cell would be.
  CRuleList bounded = listOf({{"atl ignor", "sm"}});
  EXPECT_THROW(bounded.removeBounds(&rb), syntax_expression);
}

TEST_F(Bounds, RemoveBoundsKeepsOtherExpressions) {
  // removeBounds strips the short "atl"/"atm" prefixes and also the spelled-out "at least medium",
  // which becomes "me". Any other expression, such as "or" or "not", is kept as written.
  CRuleList list =
      listOf({{"atl sm", "atm bi"}, {"sm or bi", "not me"}, {"at least medium", "ve bi"}});
  list.removeBounds(&rb);
  EXPECT_EQ((std::vector<std::string>{"sm", "bi"}), list.m_rules[0].m_terms);
  EXPECT_EQ((std::vector<std::string>{"sm or bi", "not me"}), list.m_rules[1].m_terms);
  EXPECT_EQ((std::vector<std::string>{"me", "ve bi"}), list.m_rules[2].m_terms);
}

TEST_F(Bounds, RejectedTextRaisesTheParserError) {
  CRuleList list = listOf({{"atl sm", "bi"}, {"sm", "nonsense ("}});
  // Records are rewritten in order and the parser error stops the loop. There is no roll-back, so
  // the first record already lost its bound when the second one throws.
  EXPECT_THROW(list.removeBounds(&rb), syntax_expression);
  EXPECT_EQ("sm", list.m_rules[0].m_terms[0]);  // records before it are rewritten
  EXPECT_THROW(list.applyBounds(&rb, 12, 12), syntax_expression);
}

TEST_F(Bounds, OtherKindsAndWidthsAreRefusedBeforeAnyChange) {
  CRuleList list = listOf({{"atl sm", "bi"}});
  // Kinds 11 and 0 are refused with invalid_argument. The list must still be unchanged after both
  // throws.
  EXPECT_THROW(list.applyBounds(&rb, 11, 13), std::invalid_argument);
  EXPECT_THROW(list.applyBounds(&rb, 12, 0), std::invalid_argument);
  EXPECT_EQ("atl sm", list.m_rules[0].m_terms[0]);
  // The rows are one and three wide, while the rule base has two variables. The width check runs
  // before any rewriting, so the first row keeps its "atl".
  CRuleList wide = listOf({{"atl sm"}, {"sm", "bi", "me"}});
  EXPECT_THROW(wide.removeBounds(&rb), std::invalid_argument);
  EXPECT_EQ("atl sm", wide.m_rules[0].m_terms[0]);
}

// --- grid terms and rules ---------------------------------------------------------

TEST(GridTerms, VariableAndIndex) {
  struct Case {
    const char* term;
    int var;
    int index;
  } cases[] = {
      {"p2_17", 2, 17}, {"p0_0", 0, 0}, {"p12_3_4", 12, 4}, {"q7_5", 7, 5},
      {"abc", 0, 0},    {"x5", 5, 0},   {"p_9", 0, 9},      {"p3_", 3, 0},
  };
  // From these cases, termVariable reads the digits that follow the first character, up to an
  // underscore. termIndex reads the digits after the last underscore: "p12_3_4" gives variable 12
  // and index 4. A missing part reads as 0, and the leading letter is not checked.
  for (const Case& c : cases) {
    EXPECT_EQ(c.var, termVariable(c.term)) << c.term;
    EXPECT_EQ(c.index, termIndex(c.term)) << c.term;
  }
  // An empty text makes termVariable throw out_of_range, while termIndex gives 0.
  EXPECT_THROW(termVariable(""), std::out_of_range);
  EXPECT_EQ(0, termIndex(""));
}

TEST(GridTerms, MakeGridRule) {
  // makeGridRule stores the index parsed from each term together with the given variable numbers.
  // print rebuilds each term as p<var>_<index>, each followed by a tab.
  GridRule rule = makeGridRule({"p0_3", "p1_4", "p5_1"}, {0, 1, 5});
  EXPECT_EQ((std::vector<int>{3, 4, 1}), rule.m_indices);
  EXPECT_EQ((std::vector<int>{0, 1, 5}), rule.m_vars);
  std::ostringstream out;
  rule.print(out);
  EXPECT_EQ("p0_3\tp1_4\tp5_1\t", out.str());
}

TEST(GridTerms, Neighbours) {
  // The rules carry only m_indices, so isNeighbour reads nothing else.
  auto rule = [](std::vector<int> indices) {
    GridRule r;
    r.m_indices = indices;
    return r;
  };
  // Neighbours have the same width and differ at most at one position, by exactly 1. The last
  // position, the succedent, must be equal.
  const GridRule base = rule({1, 1, 0});
  EXPECT_TRUE(base.isNeighbour(rule({1, 1, 0})));  // equal
  EXPECT_TRUE(base.isNeighbour(rule({2, 1, 0})));
  EXPECT_TRUE(base.isNeighbour(rule({1, 0, 0})));
  EXPECT_FALSE(base.isNeighbour(rule({3, 1, 0})));  // step 2
  EXPECT_FALSE(base.isNeighbour(rule({2, 2, 0})));  // two positions
  EXPECT_FALSE(base.isNeighbour(rule({1, 1, 1})));  // succedent differs
  EXPECT_FALSE(base.isNeighbour(rule({1, 1})));     // other width
  EXPECT_FALSE(base.isNeighbour(rule({1, 1, 0, 0})));
}

// --- learner -------------------------------------------------------------------------

TEST(Learner, OneStepApartJoinIntoAnIntervalTerm) {
  // The two rules differ by one step at position 0, so they form one cluster. That position prints
  // as the interval term t_<min>_<max>, and the other positions keep their grid terms. m_width and
  // m_vars are taken from the rules.
  CAproxLearner learner;
  learner.learn(listOf({{"p0_1", "p1_1", "p2_0"}, {"p0_2", "p1_1", "p2_0"}}));
  EXPECT_EQ(3, learner.m_width);
  EXPECT_EQ((std::vector<int>{0, 1, 2}), learner.m_vars);
  EXPECT_EQ(1u, learner.m_clusters.size());
  // Each cluster prints as quoted, tab-separated terms followed by a blank line. Under "new
  // terms", each position then lists the interval names it gained.
  const std::string expected =
      "\"t_1_2\"\t\"p1_1\"\t\"p2_0\"\t\n"
      "\n"
      "new terms:\n"
      "var 0:\tt_1_2\t\n"
      "var 1:\t\n"
      "var 2:\t\n";
  EXPECT_EQ(expected, printed(learner));
  EXPECT_EQ(expected, printed(learner));  // printing again adds no names
}

TEST(Learner, TwoDifferingAntecedentsMakeTwoClusters) {
  CAproxLearner learner;
  // The rules differ at positions 0 and 1, so they are not neighbours. Each one stays a cluster of
  // its own, and no interval term is made.
  learner.learn(listOf({{"p0_1", "p1_1", "p2_0"}, {"p0_2", "p1_2", "p2_0"}}));
  EXPECT_EQ(
      "\"p0_1\"\t\"p1_1\"\t\"p2_0\"\t\n\n"
      "\"p0_2\"\t\"p1_2\"\t\"p2_0\"\t\n\n"
      "new terms:\nvar 0:\t\nvar 1:\t\nvar 2:\t\n",
      printed(learner));
}

TEST(Learner, DifferentSuccedentsMakeTwoClusters) {
  CAproxLearner learner;
  learner.learn(listOf({{"p0_1", "p1_1", "p2_0"}, {"p0_2", "p1_1", "p2_1"}}));
  EXPECT_EQ(
      "\"p0_1\"\t\"p1_1\"\t\"p2_0\"\t\n\n"
      "\"p0_2\"\t\"p1_1\"\t\"p2_1\"\t\n\n"
      "new terms:\nvar 0:\t\nvar 1:\t\nvar 2:\t\n",
      printed(learner));
}

TEST(Learner, LinkingRuleMergesClustersIntoTheFirst) {
  CAproxLearner learner;
  // Rules with index 1 and 3 are two steps apart and start separate clusters. Rule index 2
  // neighbours both, so it joins the first cluster, and the second cluster's rules are moved after
  // it. The emptied cluster stays in m_clusters and prints nothing.
  learner.learn(
      listOf({{"p0_1", "p1_1", "p2_0"}, {"p0_3", "p1_1", "p2_0"}, {"p0_2", "p1_1", "p2_0"}}));
  ASSERT_EQ(2u, learner.m_clusters.size());
  EXPECT_EQ(3u, learner.m_clusters[0].m_rules.size());
  EXPECT_TRUE(learner.m_clusters[1].m_rules.empty());
  // Joined in order: the first rule, the linking rule, then the absorbed one.
  EXPECT_EQ(2, learner.m_clusters[0].m_rules[1].m_indices[0]);
  EXPECT_EQ(3, learner.m_clusters[0].m_rules[2].m_indices[0]);
  EXPECT_EQ(
      "\"t_1_3\"\t\"p1_1\"\t\"p2_0\"\t\n\n"
      "new terms:\nvar 0:\tt_1_3\t\nvar 1:\t\nvar 2:\t\n",
      printed(learner));
}

TEST(Learner, VariableNumbersComeFromTheFirstRuleAndTermsAreSorted) {
  CAproxLearner learner;
  // The first three rules chain into one cluster: 5→6 at position 0 and 2→3 at position 1. The
  // last two form a second cluster with 10→11. Output positions are named var 0..2, not the
  // variable numbers 4, 7, 9. Names are sorted as text, so t_10_11 comes before t_5_6.
  learner.learn(listOf({{"p4_5", "p7_2", "p9_1"},
                        {"p4_6", "p7_2", "p9_1"},
                        {"p4_5", "p7_3", "p9_1"},
                        {"p4_10", "p7_2", "p9_4"},
                        {"p4_11", "p7_2", "p9_4"}}));
  EXPECT_EQ((std::vector<int>{4, 7, 9}), learner.m_vars);
  EXPECT_EQ(
      "\"t_5_6\"\t\"t_2_3\"\t\"p9_1\"\t\n\n"
      "\"t_10_11\"\t\"p7_2\"\t\"p9_4\"\t\n\n"
      "new terms:\nvar 0:\tt_10_11\tt_5_6\t\nvar 1:\tt_2_3\t\nvar 2:\t\n",
      printed(learner));
}

TEST(Learner, ListsOutsideTheGridFormAreRefused) {
  CAproxLearner learner;
  // An empty list and a list whose rows differ in width are both refused. m_clusters and m_vars
  // stay empty afterwards.
  EXPECT_THROW(learner.learn(CRuleList()), std::invalid_argument);
  EXPECT_THROW(learner.learn(listOf({{"p0_1", "p1_1"}, {"p0_1"}})), std::invalid_argument);
  EXPECT_TRUE(learner.m_clusters.empty());
  EXPECT_TRUE(learner.m_vars.empty());
}

TEST(Learner, TextsThatAreNoGridTermsAreRefusedNamingTextAndRule) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"sm", "no grid term 'sm' in rule 2"},
      {"bi", "no grid term 'bi' in rule 2"},
      {"", "no grid term '' in rule 2"},
      {"q7_5", "no grid term 'q7_5' in rule 2"},
      {"p_9", "no grid term 'p_9' in rule 2"},
      {"p3_", "no grid term 'p3_' in rule 2"},
      {"p12_3_4", "no grid term 'p12_3_4' in rule 2"},
      {"p-1_2", "no grid term 'p-1_2' in rule 2"},
      {"p1_+2", "no grid term 'p1_+2' in rule 2"},
      {"p 1_2", "no grid term 'p 1_2' in rule 2"},
      {"p1_2 ", "no grid term 'p1_2 ' in rule 2"},
  };
  // Unlike termVariable, the learner accepts only "p", digits, one underscore and digits, with
  // nothing else around them. The message quotes the text and numbers rules from 1, so the second
  // row is "rule 2".
  for (const auto& c : cases) {
    // A fresh learner for each case lets the test check that nothing changed after a refusal.
    CAproxLearner learner;
    std::string message = "no error";
    try {
      learner.learn(listOf({{"p0_1", "p1_1"}, {"p0_2", c.text}}));
    } catch (const std::invalid_argument& e) {
      message = e.what();
    }
    EXPECT_EQ(c.message, message) << c.text;
    // Refused before anything changed.
    EXPECT_TRUE(learner.m_clusters.empty()) << c.text;
    EXPECT_TRUE(learner.m_vars.empty()) << c.text;
    EXPECT_EQ(0, learner.m_width) << c.text;
  }
}

TEST(Learner, EmptyClusterPrintsNothing) {
  RuleCluster cluster;
  std::ostringstream out;
  cluster.print(out);
  EXPECT_EQ("", out.str());
}
