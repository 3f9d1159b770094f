// Reading whole rule-base files: what a file builds, and for each way a file
// can be wrong the message, line and token of the error. Most cases are
// one-line edits of one fixture file, which as it stands is accepted.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "comma_locale.h"
#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_param.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_new.h"
#include "parser_expression/hedge_model.h"
#include "rb_read.h"
#include "rbfile/detail/rb_read_lexer.h"
#include "rbfile/detail/rb_read_parser.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"
#include "support/syntax_error.h"
#include "temp_file.h"

namespace {

// Line numbers are those of the fixture (1-based).
const char* const kFixtureLines[] = {
    "!COMMENT!",                              // 1
    "First line",                             // 2
    "Second line",                            // 3
    "!END_COMMENT!",                          // 4
    "",                                       // 5
    "TypeOfDescription=linguistic",           // 6
    "InfMethod=Logical_Deduction",            // 7
    "DefuzzMethod=SimpDefuzzLingExpression",  // 8
    "UseFuzzyFilter=false",                   // 9
    "",                                       // 10
    "NumberOfAntecedentVariables=1",          // 11
    "NumberOfSuccedentVariables=1",           // 12
    "NumberOfRules=2",                        // 13
    "",                                       // 14
    "AntVariable1",                           // 15
    " name=Speed",                            // 16
    " settings=new",                          // 17
    " context=<0,0.4,1>",                     // 18
    " discretization=101",                    // 19
    " UserTerm",                              // 20
    "  name=slow",                            // 21
    "  type=triang",                          // 22
    "  parameters= 0 0.2 0.4",                // 23
    " End_UserTerm",                          // 24
    "End_AntVariable1",                       // 25
    "",                                       // 26
    "SucVariable1",                           // 27
    " name=Force",                            // 28
    " settings=new",                          // 29
    " context=<-1,-0.4,0,0.4,1>",             // 30
    " discretization=151",                    // 31
    " discretization_left=151",               // 32
    "End_SucVariable1",                       // 33
    "",                                       // 34
    "RULES",                                  // 35
    " \"slow\" | \"sm\"",                     // 36
    "#\"ve sm\" | \"bi\"",                    // 37
    "END_RULES",                              // 38
};
// Counts the array's entries, 38 here. fixture() walks only 1 to this count, so an Edit whose line
// lies outside that range never matches and changes nothing.
const int kFixtureLineCount = sizeof(kFixtureLines) / sizeof(kFixtureLines[0]);

// One line replaced by a text (which may hold further lines).
struct Edit {
  // 1-based number of the fixture line to replace. It refers to the unedited fixture even when an
  // earlier edit has added lines.
  int line;
  std::string text;
};

// With no edits this yields the accepted fixture. Each fixture line is looked up against every
// edit, so when two edits name the same line the later one in the vector wins.
std::string fixture(const std::vector<Edit>& edits = {}) {
  std::string out;
  for (int i = 1; i <= kFixtureLineCount; ++i) {
    std::string line = kFixtureLines[i - 1];
    // Checks every edit for every line. The lists are short, and this keeps the edits in any
    // order.
    for (const Edit& e : edits)
      if (e.line == i) line = e.text;
    // Each line gets its own line feed, the last one included. The text therefore always ends with
    // "\n" after END_RULES, and an emptied line still counts as a line.
    out += line + "\n";
  }
  return out;
}

// Every load in this file goes through the process-wide model that CExprModel::getDefault returns.
// The pointer is not owned here and is never deleted.
CExprModel* model() { return CExprModel::getDefault(); }

// The stream name "fixture" becomes the rule base's m_name. The unique_ptr takes the pointer that
// loadRuleBase returns, and any exception from the read passes straight to the caller.
std::unique_ptr<CRuleBase> load(const std::string& text) {
  std::istringstream in(text);
  return std::unique_ptr<CRuleBase>(loadRuleBase(in, "fixture", model()));
}

// Expects loading text to fail with syntax_rb of the given message on the
// given line, and with the given token unless token is null.
void expectRefusedWith(const std::string& text, const char* message, int line,
                       const std::string* token) {
  // Only syntax_rb is caught. Any other exception, such as the expression parser's
  // syntax_expression, escapes and fails the test as unexpected. An accepted load's rule base is
  // freed at once, because the returned unique_ptr is a temporary.
  try {
    load(text);
    FAIL() << "accepted";
  } catch (const syntax_rb& e) {
    // what() holds the bare message only. The line and token are kept in separate fields, so they
    // are compared on their own.
    EXPECT_STREQ(message, e.what());
    // m_position is the line in the loaded text, counted after any edit has added lines.
    EXPECT_EQ(line, e.m_position);
    // A null token pointer means the token is not compared. It serves cases whose token is huge or
    // of no interest.
    if (token != nullptr) {
      EXPECT_EQ(*token, e.m_token);
    }
  }
}
// Checks the message and line but not the token.
void expectRefused(const std::string& text, const char* message, int line) {
  expectRefusedWith(text, message, line, nullptr);
}
// Checks the token as well. An empty string expects an empty token, which is what the reader
// reports at the end of input.
void expectRefused(const std::string& text, const char* message, int line,
                   const std::string& token) {
  expectRefusedWith(text, message, line, &token);
}

// A signed index of 0 or more picks an antecedent, and a negative one picks a succedent, -1 being
// the first. The dynamic_cast gives null for a context of another type. The succedent Force, whose
// context is two-sided, still comes through non-null, and later tests rely on that.
CNewLSettings* contextOf(const CRuleBase& rb, int signedIndex) {
  return dynamic_cast<CNewLSettings*>(rb.getVariable(signedIndex)->m_context);
}

// One table row for the parameterized test. Its message is compared with what(), its line with
// m_position, and its token always with m_token.
struct ErrorCase {
  const char* what;
  std::vector<Edit> edits;
  const char* message;
  int line;
  // The token is always compared for these rows. "" stands for the end of input, and a NUL or a
  // line feed can be the token itself.
  std::string token;
};

// Google Test calls this to print a parameter. A failing row then shows its description instead of
// a dump of the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

// The fixture carries no state. Each row of kErrorCases becomes one test.
class RBReadError : public ::testing::TestWithParam<ErrorCase> {};

// The generic message for input the grammar refuses. The later rows with their own messages come
// from checks made after a form has parsed.
const char* const kParse = "parse error";

const ErrorCase kErrorCases[] = {
    // --- comment block and header
    {"no comment block", {{1, ""}, {2, ""}, {3, ""}, {4, ""}}, kParse, 6, "TypeOfDescription"},
    {"marker right after the opening runs to the end",
     {{2, "!END_COMMENT!"}, {4, "Third"}},
     kParse,
     39,
     ""},
    {"!COMMENT! as a middle description line",
     {{3, "!COMMENT!\nThird"}},
     kParse,
     4,
     "First line\n!COMMENT!\n"},
    {"carriage return after the marker", {{1, "!COMMENT!\r"}}, kParse, 1, "!"},
    {"description type new", {{6, "TypeOfDescription=new"}}, kParse, 6, "new"},
    {"inference key with blanks",
     {{7, "InfMethod=Takagi-Sugeno Inference"}},
     "unknown type of inference method ",
     7,
     "Takagi-Sugeno"},
    {"inference method not in the table",
     {{7, "InfMethod=name"}},
     "unknown type of inference method ",
     7,
     "name"},
    {"defuzzification name on a later line",
     {{7, "InfMethod=LLogInfFuz DefuzzMethod\n=\nNone"}, {8, ""}},
     "unknown type of defuzzification method ",
     9,
     "None"},
    {"trailing blanks belong to the method name",
     {{8, "DefuzzMethod=Smooth Deffuz Ling Expr  "}},
     "unknown type of defuzzification method ",
     8,
     "Smooth Deffuz Ling Expr  "},
    {"DefuzzMethod before InfMethod",
     {{7, "DefuzzMethod=SimpDefuzzLingExpression"}, {8, "InfMethod=Logical_Deduction"}},
     kParse,
     7,
     "DefuzzMethod"},
    {"missing InfMethod", {{7, ""}}, kParse, 8, "DefuzzMethod"},
    {"filter value 1", {{9, "UseFuzzyFilter=1"}}, kParse, 9, "1"},
    {"count with a decimal point", {{13, "NumberOfRules=2.0"}}, kParse, 13, "2.0"},
    {"count with a plus sign", {{13, "NumberOfRules=+2"}}, kParse, 13, "+2"},
    {"count beyond int", {{13, "NumberOfRules=2147483648"}}, kParse, 13, "2147483648"},
    {"counts out of order",
     {{11, "NumberOfSuccedentVariables=1"}, {12, "NumberOfAntecedentVariables=1"}},
     kParse,
     11,
     "NumberOfSuccedentVariables"},
    {"misspelt keyword",
     {{11, "NumberOfAntecedentVariable=1"}},
     kParse,
     11,
     "NumberOfAntecedentVariable"},
    // --- variable blocks
    {"block number with a leading zero", {{15, "AntVariable01"}}, kParse, 15, "AntVariable01"},
    {"no antecedent block",
     {{15, ""},
      {16, ""},
      {17, ""},
      {18, ""},
      {19, ""},
      {20, ""},
      {21, ""},
      {22, ""},
      {23, ""},
      {24, ""},
      {25, ""}},
     kParse,
     27,
     "SucVariable1"},
    {"blank before the name's =", {{16, " name =x"}}, kParse, 16, " =x"},
    {"name value beginning with =", {{16, " name==x"}}, kParse, 16, "="},
    {"empty name takes the next line", {{16, " name="}}, kParse, 18, "context"},
    {"settings value basic", {{17, " settings=basic"}}, kParse, 17, "basic"},
    {"settings alias", {{17, " settings=alias(Force)"}}, kParse, 17, "alias"},
    {"context of four numbers", {{18, " context=<0,0.2,0.4,1>"}}, kParse, 18, ">"},
    {"context with blanks for commas", {{18, " context=<0 1>"}}, kParse, 18, "1"},
    {"missing context line", {{18, ""}}, kParse, 19, "discretization"},
    {"discretization as a real", {{19, " discretization=101.0"}}, kParse, 19, "101.0"},
    {"discretization_left before discretization",
     {{19, " discretization_left=5"}},
     kParse,
     19,
     "discretization_left"},
    {"lingparams before discretization_left",
     {{32, " lingparams=1 2 3 4\n discretization_left=151"}},
     kParse,
     33,
     "discretization_left"},
    {"lingparams with commas", {{19, " discretization=101\n lingparams=1,2,3,4"}}, kParse, 20, ","},
    {"parameters before type",
     {{22, "  parameters= 0 0.2 0.4"}, {23, "  type=triang"}},
     kParse,
     22,
     "parameters"},
    {"user term after the hedge list",
     {{20, " user_hedges\n end_user_hedges\n UserTerm"}},
     kParse,
     22,
     "UserTerm"},
    {"hedge entry with commas",
     {{25, " user_hedges\n  weak | 0.1 | 0.2 , 0.3\n end_user_hedges\nEnd_AntVariable1"}},
     kParse,
     26,
     ","},
    {"gaussian user term", {{22, "  type=gaussian"}}, kParse, 22, "gaussian"},
    {"four numbers for a triang", {{23, "  parameters= 0 0.2 0.4 0.5"}}, kParse, 23, "0.5"},
    {"two numbers for a triang", {{23, "  parameters= 0 0.2"}}, kParse, 24, "End_UserTerm"},
    {"End_UserTerm between blocks", {{26, "End_UserTerm"}}, kParse, 26, "End_UserTerm"},
    {"succedent closed as antecedent", {{33, "End_AntVariable1"}}, kParse, 33, "End_AntVariable1"},
    // --- rules section
    {"brace in the rules section", {{36, " { \"slow\" | \"sm\""}}, kParse, 36, "{"},
    {"empty line between rule lines", {{36, " \"slow\" | \"sm\"\n"}}, kParse, 38, "\n"},
    {"rule on the line of RULES", {{35, "RULES \"slow\" | \"sm\""}}, kParse, 35, "\"slow\""},
    {"END_RULES on the line of the last rule",
     {{37, "#\"ve sm\" | \"bi\" END_RULES"}, {38, ""}},
     kParse,
     37,
     "END_RULES"},
    {"RULES directly followed by END_RULES",
     {{36, "END_RULES"}, {37, ""}, {38, ""}},
     kParse,
     36,
     "END_RULES"},
    {"rule line with two bars", {{36, " \"slow\" | \"sm\" | \"x\""}}, kParse, 36, "|"},
    {"# after the first text", {{36, " \"slow\" # | \"sm\""}}, kParse, 36, "#"},
    {"rule line without a bar", {{36, " \"slow\" \"sm\""}}, kParse, 37, "\n"},
    {"empty succedent side", {{36, " \"slow\" |"}}, kParse, 37, "\n"},
    {"unquoted text", {{36, " slow | \"sm\""}}, kParse, 36, "slow"},
    {"unbalanced quotes", {{36, " \"slow | \"sm\""}}, kParse, 36, "sm"},
    {"second rules section", {{38, "END_RULES\n\n\nRULES"}}, kParse, 41, "RULES"},
    {"identifier after END_RULES", {{38, "END_RULES x"}}, kParse, 38, "x"},
    {"empty line instead of END_RULES", {{38, ""}}, kParse, 39, "\n"},
    // --- stray bytes
    {"byte above 127 outside a text", {{16, " name=Speed\n \xC3"}}, kParse, 17, "\xC3"},
    {"NUL byte", {{9, std::string("UseFuzzyFilter=\0", 16)}}, kParse, 9, std::string("\0", 1)},
    // --- mended: what the contexts and sets cannot carry is refused here
    {"discretization below 2",
     {{19, " discretization=1"}},
     "discretization out of range (2 to 100000 points)",
     19,
     "1"},
    {"discretization beyond the limit",
     {{19, " discretization=100001"}},
     "discretization out of range (2 to 100000 points)",
     19,
     "100001"},
    {"left discretization below 2 on a two-sided context",
     {{32, " discretization_left=1"}},
     "discretization_left out of range (2 to 100000 points)",
     32,
     "1"},
    {"empty context",
     {{18, " context=<0,0>"}},
     "unusable context: it needs low < left typical < centre < typical < high",
     18,
     "<0,0>"},
    {"reversed symmetric context",
     {{18, " context=<2,-2>"}},
     "unusable context: it needs low < left typical < centre < typical < high",
     18,
     "<2,-2>"},
    {"reversed context",
     {{18, " context=<3,1>"}},
     "unusable context: it needs low < typical < high",
     18,
     "<3,1>"},
    {"typical outside the interval",
     {{18, " context=<0,1.5,1>"}},
     "unusable context: it needs low < typical < high",
     18,
     "<0,1.5,1>"},
    {"centre outside the interval",
     {{30, " context=<-1,-0.4,2,0.4,1>"}},
     "unusable context: it needs low < left typical < centre < typical < high",
     30,
     "<-1,-0.4,2,0.4,1>"},
    {"infinite bound",
     {{18, " context=<0,0.4,1e400>"}},
     "unusable context: it needs low < typical < high",
     18,
     "<0,0.4,inf>"},
    {"span beyond double",
     {{18, " context=<-1e308,0,1e308>"}},
     "unusable context: it needs low < typical < high",
     18,
     "<-1e+308,0,1e+308>"},
    {"user-term parameters out of order",
     {{23, "  parameters= 0 0.4 0.2"}},
     "parameters of user term 'slow' are not in ascending order",
     23,
     "0.2"},
    {"user term beyond the interval",
     {{21, "  name= slow "}, {23, "  parameters= 0 0.2 1.5"}},
     "user term 'slow' does not lie inside the variable's interval",
     23,
     "1.5"},
    {"user term below the interval",
     {{23, "  parameters= -0.1 0.2 0.4"}},
     "user term 'slow' does not lie inside the variable's interval",
     23,
     "0.4"},
    {"quadratic out of order",
     {{22, "  type=quadratic"}, {23, "  parameters= 0 0.1 0.3 0.2 0.5 0.6"}},
     "parameters of user term 'slow' are not in ascending order",
     23,
     "0.6"},
    {"rule line with too many texts",
     {{37, "#\"ve sm\" \"x\" | \"bi\""}},
     "wrong number of texts in rule line",
     37,
     "3 texts, 2 expected"},
    {"rule line with too many texts before further lines",
     {{36, " \"slow\" | \"sm\" \"me\"\n \"a\" | \"b\""}, {37, " \"me\" | "}},
     "wrong number of texts in rule line",
     36,
     "3 texts, 2 expected"},
    {"rule line with too few texts",
     {{25,
       "End_AntVariable1\nAntVariable2\n name=B\n settings=new\n context=<0,1>\n"
       " discretization=11\nEnd_AntVariable2"}},
     "wrong number of texts in rule line",
     42,
     "2 texts, 3 expected"},
    // The token after a rule line's second side is judged before the texts
    // are counted: only a line end may stand there.
    {"too many texts, then a second bar",
     {{36, " \"slow\" \"x\" | \"sm\" | \"y\""}},
     kParse,
     36,
     "|"},
    {"too many texts, then #", {{36, " \"slow\" | \"sm\" \"x\" #"}}, kParse, 36, "#"},
    {"right count, then #", {{36, " \"slow\" | \"sm\" #"}}, kParse, 36, "#"},
    // Two antecedents and one succedent: three texts, but a second bar.
    {"three texts for three variables with two bars",
     {{25,
       "End_AntVariable1\nAntVariable2\n name=B\n settings=new\n context=<-1,1>\n"
       " discretization=11\nEnd_AntVariable2"},
      {36, " \"slow\" | \"-sm\" | \"bi\""}},
     kParse,
     42,
     "|"},
};

// One run per row of kErrorCases.
TEST_P(RBReadError, MessageLineAndToken) {
  const ErrorCase& c = GetParam();
  // Uses the overload that checks the token, so every row's token is compared.
  expectRefused(fixture(c.edits), c.message, c.line, c.token);
}

// ValuesIn makes one test per array entry, named by its index under the prefix Edits.
INSTANTIATE_TEST_SUITE_P(Edits, RBReadError, ::testing::ValuesIn(kErrorCases));

}  // namespace

// --- what an accepted file builds ------------------------------------------

TEST(RBRead, FixtureBuildsTheRuleBase) {
  // The unedited fixture must load: every error row is one edit away from it.
  std::unique_ptr<CRuleBase> rb = load(fixture());
  // The lines between the markers are joined with "\n", with no line feed after the last.
  EXPECT_STREQ("First line\nSecond line", rb->m_description);
  EXPECT_STREQ("fixture", rb->m_name);
  // "linguistic" reads as 0. Elsewhere takagi_sugeno reads as 1 and singleton as 2.
  EXPECT_EQ(0, rb->m_typeOfDescription);
  // The key Logical_Deduction selects the method LLogInfPreCrisp. Later the short name selects the
  // same row.
  EXPECT_EQ(&LLogInfPreCrisp, rb->m_infMethod);
  EXPECT_EQ(&SimpDefuzzLingExpression, rb->m_defuzzMethod);
  EXPECT_FALSE(rb->m_useFuzzyFilter);
  ASSERT_EQ(1, rb->getAntecedentCount());
  ASSERT_EQ(1, rb->getSuccedentCount());
  EXPECT_EQ(2, rb->getRuleCount());
  EXPECT_NE(0, rb->m_ruleEnabled[0]);
  EXPECT_EQ(0, rb->m_ruleEnabled[1]);

  // Index 0 is the first antecedent.
  CLingVariable* speed = rb->getVariable(0);
  EXPECT_STREQ("Speed", speed->m_name);
  EXPECT_EQ(101, speed->m_discretization);
  // A one-sided context keeps no left points, so the left count is 0.
  EXPECT_EQ(0, speed->m_discretizationLeft);
  CNewLSettings* c = contextOf(*rb, 0);
  ASSERT_NE(nullptr, c);
  // Kind 0 is one-sided, and the two-sided succedent below reports 1. The three numbers <0,0.4,1>
  // become low, typical and high.
  EXPECT_EQ(0, c->getKind());
  EXPECT_DOUBLE_EQ(0.0, c->getUnivLow());
  EXPECT_DOUBLE_EQ(1.0, c->getUnivHigh());
  EXPECT_DOUBLE_EQ(0.4, c->m_typical);
  ASSERT_EQ(1, c->getUserTermCount());
  EXPECT_STREQ("slow", c->getUserTerm(0)->m_names[0]);
  // Only one name was given, so the second name slot is null.
  EXPECT_EQ(nullptr, c->getUserTerm(0)->m_names[1]);
  // type=triang yields a triangle whose three parameters are left support, kernel and right
  // support: 0, 0.2 and 0.4 here.
  CFuzzyTriangSet* slow = dynamic_cast<CFuzzyTriangSet*>(c->getUserTerm(0)->m_set);
  ASSERT_NE(nullptr, slow);
  EXPECT_DOUBLE_EQ(0.0, slow->m_leftSupp);
  EXPECT_DOUBLE_EQ(0.2, slow->m_kernel);
  EXPECT_DOUBLE_EQ(0.4, slow->m_rightSupp);

  // Index -1 is the first succedent.
  CLingVariable* force = rb->getVariable(-1);
  EXPECT_STREQ("Force", force->m_name);
  EXPECT_EQ(151, force->m_discretization);
  // The left part's count comes from discretization_left=151 in the succedent block.
  EXPECT_EQ(151, force->m_discretizationLeft);
  // The five numbers <-1,-0.4,0,0.4,1> are read as low, left typical, centre, typical and high.
  CNewLBothsidedSettings* f = dynamic_cast<CNewLBothsidedSettings*>(force->m_context);
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(1, f->getKind());
  EXPECT_DOUBLE_EQ(-1.0, f->getUnivLow());
  EXPECT_DOUBLE_EQ(0.0, f->getCentre());
  EXPECT_DOUBLE_EQ(1.0, f->getUnivHigh());
  EXPECT_DOUBLE_EQ(0.4, f->m_typical);
  EXPECT_DOUBLE_EQ(-0.4, f->m_leftTypical);
}

// Each load below replaces rb, which frees the previous rule base.
TEST(RBRead, OptionalItemsAndAlternatives) {
  // Without TypeOfDescription and UseFuzzyFilter.
  std::unique_ptr<CRuleBase> rb = load(fixture({{6, ""}, {9, ""}}));
  // Without a TypeOfDescription line the type is 0, as for linguistic.
  EXPECT_EQ(0, rb->m_typeOfDescription);
  rb = load(fixture({{6, "TypeOfDescription=takagi_sugeno"}}));
  EXPECT_EQ(1, rb->m_typeOfDescription);
  rb = load(fixture({{6, "TypeOfDescription=singleton"}, {9, "UseFuzzyFilter=true"}}));
  EXPECT_EQ(2, rb->m_typeOfDescription);
  // With the singleton type, the flag stays false even though the file says UseFuzzyFilter=true.
  EXPECT_FALSE(rb->m_useFuzzyFilter);
  // Key and short name select the same row.
  rb = load(fixture({{7, "InfMethod=LLogInfPreCrisp"}}));
  EXPECT_EQ(&LLogInfPreCrisp, rb->m_infMethod);
  rb = load(fixture({{7, "InfMethod=LLogInfFuz"}, {8, "DefuzzMethod=Smooth Deffuz Ling Expr"}}));
  EXPECT_EQ(&LLogInfFuz, rb->m_infMethod);
  // "Smooth Deffuz Ling Expr" selects row 6 of the defuzzification table.
  EXPECT_EQ(g_defuzzMethods[6].defuzzification(), rb->m_defuzzMethod);
  // The counts are not compared with what follows; block numbers neither.
  rb = load(fixture({{11, "NumberOfAntecedentVariables=0"},
                     {13, "NumberOfRules=7"},
                     {15, "AntVariable7"},
                     {25, "End_AntVariable2"}}));
  // The rule count comes from the two rule lines present, not from NumberOfRules=7. The zero
  // antecedent count and the block numbers 7 and 2 are not checked either.
  EXPECT_EQ(2, rb->getRuleCount());
  // Items may share lines or spread over several; braces are skipped.
  rb = load(fixture({{9, "UseFuzzyFilter\n=\nfalse NumberOfAntecedentVariables=1"},
                     {11, ""},
                     {16, " { name=Speed"},
                     {17, " settings = linguistic }"},
                     {20, " UserTerm {"},
                     {24, " } End_UserTerm }"}}));
  // Braces and split items did not change the variable, so its name is still read.
  EXPECT_STREQ("Speed", rb->getVariable(0)->m_name);
  // Single quotes; blanks before "#"; lingparams and a hedge list are dropped.
  rb = load(fixture({{19, " discretization=101 lingparams=1 2.5 -3 4e0"},
                     {25,
                      " user_hedges\n  weak | 0.1 | 0.2 | 0.3\n  strong|1|2|3\n"
                      " end_user_hedges\nEnd_AntVariable1"},
                     {36, " 'slow' | 'sm'"},
                     {37, "   # 've sm' | 'bi'"}}));
  // The '#' after leading blanks still disables the second rule.
  EXPECT_EQ(0, rb->m_ruleEnabled[1]);
  // Empty lines and braces after END_RULES.
  rb = load(fixture({{38, "END_RULES\n\n  { }\n"}}));
  // What follows END_RULES here is empty lines and braces, and the rules stay as they were.
  EXPECT_EQ(2, rb->getRuleCount());
}

// Two identical rule lines both become rules. Duplicates are not merged.
TEST(RBRead, EqualRuleLinesStaySeparate) {
  std::unique_ptr<CRuleBase> rb = load(fixture({{37, " \"slow\" | \"sm\""}}));
  EXPECT_EQ(2, rb->getRuleCount());
}

TEST(RBRead, EachRuleLineStartsAfresh) {
  // A disabled line before an enabled one, and lines of different lengths
  // in both orders: each rule has its own flag and exactly its own texts.
  std::unique_ptr<CRuleBase> rb =
      load(fixture({{36, "#\"ve sm\" | \"bi\""}, {37, " \"slow\" | \"sm\"\n\"me\" | \"me\""}}));
  // The edit at 37 holds two lines, so there are three rules.
  ASSERT_EQ(3, rb->getRuleCount());
  EXPECT_EQ(0, rb->m_ruleEnabled[0]);
  EXPECT_NE(0, rb->m_ruleEnabled[1]);
  EXPECT_NE(0, rb->m_ruleEnabled[2]);
  const std::vector<std::string> first = {"ve sm", "bi"};
  const std::vector<std::string> second = {"slow", "sm"};
  const std::vector<std::string> third = {"me", "me"};
  // The texts appear without their quotes, antecedents first and then the succedent.
  EXPECT_EQ(first, rb->getRuleStrings(0).m_terms);
  EXPECT_EQ(second, rb->getRuleStrings(1).m_terms);
  EXPECT_EQ(third, rb->getRuleStrings(2).m_terms);
}

// Each load below replaces the previous rule base.
TEST(RBRead, DescriptionForms) {
  // Nothing between the markers gives an empty string, not null. expectEmpty uses null to tell
  // apart a rule base that was never filled.
  std::unique_ptr<CRuleBase> rb = load(fixture({{2, ""}, {3, "!END_COMMENT!"}, {4, ""}}));
  EXPECT_STREQ("", rb->m_description);
  rb = load(fixture({{2, "!END_COMMENT!"}}));  // runs on to the next marker
  EXPECT_STREQ("!END_COMMENT!\nSecond line", rb->m_description);
  // A !COMMENT! as the last description line is kept as text. The error table refuses it when a
  // further line follows it.
  rb = load(fixture({{3, "!COMMENT!"}}));
  EXPECT_STREQ("First line\n!COMMENT!", rb->m_description);
  // Blank and tab-only lines before the opening marker are skipped. "!END_COMMENT!!" does not
  // close the block and is kept as text.
  rb = load(fixture({{1, "\n \t\n!COMMENT!"}, {3, "!END_COMMENT!!"}}));
  EXPECT_STREQ("First line\n!END_COMMENT!!", rb->m_description);
  // Bytes above 127 load whole in descriptions, names and rule texts.
  rb = load(fixture({{2, "Vitesse \xC3\xA0 r\xC3\xA9gler"},
                     {16, " name=Geschwindigkeit \xC3\xBC"},
                     {21, "  name=langsam \xC3\xBC"},
                     {36, " \"langsam \xC3\xBC\" | \"sm\""}}));
  // The bytes are kept exactly as they are, with no decoding.
  EXPECT_STREQ("Vitesse \xC3\xA0 r\xC3\xA9gler\nSecond line", rb->m_description);
  EXPECT_STREQ("Geschwindigkeit \xC3\xBC", rb->getVariable(0)->m_name);
}

// Variable names keep everything after '=' up to the line end.
TEST(RBRead, NamesAreLineValues) {
  std::unique_ptr<CRuleBase> rb = load(fixture({{16, " name=x"}}));
  EXPECT_STREQ("x", rb->getVariable(0)->m_name);
  // The blanks around x stay in the name.
  rb = load(fixture({{16, " name= x "}}));
  EXPECT_STREQ(" x ", rb->getVariable(0)->m_name);
  // A user-term name is trimmed; commas stay inside the one name.
  rb = load(fixture({{21, "  name= low, small "}, {36, " \"low, small\" | \"sm\""}}));
  CNewLSettings* c = contextOf(*rb, 0);
  ASSERT_EQ(1, c->getUserTermCount());
  EXPECT_STREQ("low, small", c->getUserTerm(0)->m_names[0]);
}

// Each load below replaces the previous rule base.
TEST(RBRead, ContextForms) {
  // Two numbers, not symmetric: one-sided, typical at 40 % of the interval.
  std::unique_ptr<CRuleBase> rb = load(fixture({{18, " context=<0,1>"}}));
  // With <0,1>: typical = 0 + 0.4 × (1 − 0) = 0.4.
  CNewLSettings* c = contextOf(*rb, 0);
  EXPECT_EQ(0, c->getKind());
  EXPECT_DOUBLE_EQ(0.4, c->m_typical);
  // Two symmetric numbers: two-sided about 0, typical values at 40 %.
  rb = load(fixture({{18, " context=<-2,2>"}, {23, "  parameters= -2 0 1"}}));
  // With <-2,2>: typical = 0.4 × 2 = 0.8, and left typical = −0.8. The user term is changed to -2
  // 0 1 so that it lies inside [-2, 2].
  CNewLBothsidedSettings* b = dynamic_cast<CNewLBothsidedSettings*>(contextOf(*rb, 0));
  ASSERT_NE(nullptr, b);
  EXPECT_DOUBLE_EQ(0.0, b->getCentre());
  EXPECT_DOUBLE_EQ(0.8, b->m_typical);
  EXPECT_DOUBLE_EQ(-0.8, b->m_leftTypical);
  EXPECT_DOUBLE_EQ(-2.0, b->getUnivLow());
  EXPECT_DOUBLE_EQ(2.0, b->getUnivHigh());
  // Without discretization_left the left part has as many points.
  EXPECT_EQ(101, rb->getVariable(0)->m_discretizationLeft);
  // Five numbers: centre anywhere inside.
  rb = load(fixture({{18, " context=<0,0.2,0.5,0.7,1>"},
                     {19, " discretization=11"},
                     {20, " discretization_left=21\n UserTerm"}}));
  // The edit at 20 places discretization_left before the user term, giving the left part 21 points
  // and the right part 11.
  b = dynamic_cast<CNewLBothsidedSettings*>(contextOf(*rb, 0));
  ASSERT_NE(nullptr, b);
  EXPECT_DOUBLE_EQ(0.5, b->getCentre());
  EXPECT_DOUBLE_EQ(0.7, b->m_typical);
  EXPECT_DOUBLE_EQ(0.2, b->m_leftTypical);
  EXPECT_EQ(11, rb->getVariable(0)->m_discretization);
  EXPECT_EQ(21, rb->getVariable(0)->m_discretizationLeft);
  // discretization_left after a one-sided context is read and ignored.
  rb = load(fixture({{19, " discretization=101 discretization_left=7"}}));
  // The left count is parsed but not stored, so it stays 0.
  EXPECT_EQ(0, rb->getVariable(0)->m_discretizationLeft);
}

// Each load below replaces the previous rule base.
TEST(RBRead, EveryContextFormSetsTheIntervalOfItsUserTerms) {
  // The succedent's user term lies inside its own interval [-1, 1] but not
  // inside the antecedent's [0, 1]: it must be built over its own variable.
  std::unique_ptr<CRuleBase> rb =
      load(fixture({{32,
                     " discretization_left=151\n UserTerm\n  name=push left\n  type=trapezoid\n"
                     "  parameters= -1 -1 -0.6 -0.2\n End_UserTerm"}}));
  // Index -1 is the succedent, which now holds the added trapezoid "push left".
  CNewLSettings* f = contextOf(*rb, -1);
  ASSERT_EQ(1, f->getUserTermCount());
  // The set takes its universe from Force, [-1, 1], not from Speed's [0, 1].
  EXPECT_DOUBLE_EQ(-1.0, f->getUserTerm(0)->m_set->getUnivLow());
  EXPECT_DOUBLE_EQ(1.0, f->getUserTerm(0)->m_set->getUnivHigh());
  // A three-number context after a two-sided one is one-sided again: no
  // left points for it.
  const std::string twoThenOne =
      fixture({{15,
                "AntVariable1\n name=A\n settings=new\n context=<-1,1>\n discretization=5\n"
                " discretization_left=9\nEnd_AntVariable1\nAntVariable2"},
               {36, " \"ze\" \"slow\" | \"sm\""},
               {37, " \"sm\" \"slow\" | \"sm\""}});
  // Edit 15 places a complete block for A before the fixture's own block, which becomes
  // AntVariable2. Each rule line then needs three texts: two antecedents and one succedent.
  rb = load(twoThenOne);
  // A is two-sided and keeps its 9 left points.
  EXPECT_EQ(9, rb->getVariable(0)->m_discretizationLeft);
  // Speed, read after A, is one-sided again, so it has 0 left points.
  EXPECT_EQ(0, rb->getVariable(1)->m_discretizationLeft);
}

TEST(RBRead, PartsOwnContextExamplesHoldAtTheParser) {
  // <0,0> and <2,-2> cannot carry sets, so the load refuses them; the parser
  // has still taken the numbers as the format defines them.
  for (const char* context : {" context=<0,0>", " context=<2,-2>"}) {
    // Runs the parser itself rather than loadRuleBase, so its fields can be inspected after the
    // refusal.
    std::istringstream in(fixture({{18, context}}));
    CRuleBase rb;
    RBParser parser(&in, model());
    // The rule base is set before parse() as the parser's target. It is a local, so it is freed at
    // the end of each iteration.
    parser.m_ruleBase = &rb;
    // parse() throws, but the parser keeps the context numbers it has read.
    EXPECT_THROW(parser.parse(), syntax_rb);
    if (std::string(context) == " context=<0,0>") {
      EXPECT_TRUE(parser.m_bothSided);
      // Both numbers are 0, and 0 equals −0, so the context is read as two-sided about 0. Typical
      // = 0.4 × 0 = 0.
      EXPECT_EQ(0.0, parser.m_low);
      EXPECT_EQ(0.0, parser.m_high);
      EXPECT_EQ(0.0, parser.m_centre);
      EXPECT_EQ(0.0, parser.m_typical);
      EXPECT_EQ(0.0, parser.m_leftTypical);
    } else {
      // b equals -a, so the numbers are read as a two-sided context about 0.
      EXPECT_TRUE(parser.m_bothSided);
      // The numbers are taken as given, with low 2 above high −2.
      EXPECT_EQ(2.0, parser.m_low);
      EXPECT_EQ(-2.0, parser.m_high);
      EXPECT_EQ(0.0, parser.m_centre);
      // Typical = 0.4 × high = 0.4 × (−2) = −0.8, and left typical is its mirror, 0.8.
      EXPECT_DOUBLE_EQ(-0.8, parser.m_typical);
      EXPECT_DOUBLE_EQ(0.8, parser.m_leftTypical);
    }
  }
}

TEST(RBRead, ParametricShapes) {
  // The quadratic takes six parameters and the trapezoid four. The edit at 24 closes the first
  // user term and opens a second.
  std::unique_ptr<CRuleBase> rb =
      load(fixture({{22, "  type=quadratic"},
                    {23, "  parameters= 0 0.05 0.1 0.2 0.3 0.4"},
                    {24,
                     " End_UserTerm\n UserTerm\n  name=fast\n  type=trapezoid\n"
                     "  parameters= 0.6 0.8 1 1\n End_UserTerm"}}));
  CNewLSettings* c = contextOf(*rb, 0);
  ASSERT_EQ(2, c->getUserTermCount());
  CFuzzyQuadraticSet* q = dynamic_cast<CFuzzyQuadraticSet*>(c->getUserTerm(0)->m_set);
  ASSERT_NE(nullptr, q);
  // For the quadratic, the second parameter is read as the left equilibrium (0.05) and the fifth
  // as the right one (0.3).
  EXPECT_DOUBLE_EQ(0.05, q->m_leftEquilib);
  EXPECT_DOUBLE_EQ(0.3, q->m_rightEquilib);
  CFuzzyTrapezoidSet* t = dynamic_cast<CFuzzyTrapezoidSet*>(c->getUserTerm(1)->m_set);
  ASSERT_NE(nullptr, t);
  EXPECT_STREQ("fast", c->getUserTerm(1)->m_names[0]);
  // The trapezoid's four numbers 0.6 0.8 1 1 are left support, left kernel, right kernel and right
  // support.
  EXPECT_DOUBLE_EQ(0.8, t->m_leftKernel);
  EXPECT_DOUBLE_EQ(1.0, t->m_rightSupp);
  // Integers are numbers too.
  rb = load(fixture({{23, "  parameters= 0 1 1"}}));
  EXPECT_DOUBLE_EQ(
      1.0, dynamic_cast<CFuzzyTriangSet*>(contextOf(*rb, 0)->getUserTerm(0)->m_set)->m_rightSupp);
}

TEST(RBRead, RejectedRuleCellEndsTheLoadWithTheParsersError) {
  // The load ends with the expression parser's own exception type rather than syntax_rb, so
  // expectRefused cannot serve here.
  EXPECT_THROW(load(fixture({{36, " \"slow\" | \"nonsense words\""}})), syntax_expression);
}

TEST(RBRead, ActionsRunBeforeTheNextTokenIsScanned) {
  // The method lookup fails before the scanner meets the next token, which
  // would overflow its buffer.
  const std::string huge(20000, 'x');
  expectRefused(fixture({{7, "InfMethod=nothing"}, {8, huge}}), "unknown type of inference method ",
                7);
  // Here the huge token comes on the line after the unknown defuzzification name.
  expectRefused(fixture({{8, "DefuzzMethod=nothing\n" + huge}}),
                "unknown type of defuzzification method ", 8);
  // The rules are installed right after END_RULES: a bad cell is reported
  // before the stray text that follows.
  EXPECT_THROW(load(fixture({{36, " \"slow\" | \"nonsense words\""}, {38, "END_RULES x"}})),
               syntax_expression);
}

// Both loads that throw are followed by a good load, which must give the full rule count.
TEST(RBRead, AReadAfterAFailureInsideAPushedBlockStartsAfresh) {
  // A failure inside a user-term block (pushed) leaves nothing that the next
  // read could meet.
  EXPECT_THROW(load(fixture({{22, "  type=gaussian"}})), syntax_rb);
  // A fresh good load after a failure inside a user-term block still reads both rules.
  std::unique_ptr<CRuleBase> rb = load(fixture());
  EXPECT_EQ(2, rb->getRuleCount());
  // End_UserTerm between blocks pops nothing and is refused.
  EXPECT_THROW(load(fixture({{26, "End_UserTerm"}})), syntax_rb);
  // The load after the refused End_UserTerm also gives both rules.
  EXPECT_EQ(2, load(fixture())->getRuleCount());
}

// Each cut ends the input just after a complete line, before a block is closed.
TEST(RBRead, EndOfInputTooEarlyHasAnEmptyToken) {
  const std::string whole = fixture();
  for (const char* cut : {"\nEND_RULES", "\nRULES", "\nEnd_SucVariable1"}) {
    SCOPED_TRACE(cut);
    const std::string text = whole.substr(0, whole.find(cut) + 1);
    expectRefused(text, "parse error",
                  1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')), "");
  }
}

// The end of the input right after a rule line's second side is the parse
// error, whatever the number of texts.
TEST(RBRead, RuleLineCutByTheEndOfInputIsAParseError) {
  // One line has three texts and the other the right two. Both must give the parse error, not the
  // count error.
  for (const char* last : {"#\"ve sm\" | \"bi\" \"x\"", "#\"ve sm\" | \"bi\""}) {
    SCOPED_TRACE(last);
    const std::string whole = fixture({{37, last}});
    expectRefused(whole.substr(0, whole.find("\nEND_RULES")), "parse error", 37, "");
  }
}

TEST(RBRead, SyntaxRbMessage) {
  // Message, position and token.
  syntax_rb e("parse error", 12, "x");
  EXPECT_STREQ("parse error", e.what());
  // message() joins all three. what() gives the bare message.
  EXPECT_STREQ("parse error at position: 12 token: x", e.message());
  EXPECT_EQ(12, e.getPosition());
}

// --- files and the locale --------------------------------------------------

TEST(RBReadFile, LoadsAFileAndNamesTheRuleBaseAfterItsPath) {
  // writeTempFile gives the path of the new file.
  const std::string path = writeTempFile("kyn_rb_read_", fixture());
  CRuleBase* rb = loadRuleBase(path.c_str(), model());
  // A file load names the rule base after its path, where a stream load uses the name passed in.
  EXPECT_EQ(path, rb->m_name);
  EXPECT_EQ(2, rb->getRuleCount());
  // loadRuleBase hands over a raw pointer, so it is deleted here.
  delete rb;
  // The path constructor reads too.
  CRuleBase direct(path.c_str(), model());
  EXPECT_EQ(path, direct.m_name);
  std::remove(path.c_str());
}

TEST(RBReadFile, MissingFileIsAParseErrorOnLineOne) {
  try {
    loadRuleBase("/nonexistent/dir/rules.txt", model());
    FAIL() << "accepted";
  } catch (const syntax_rb& e) {
    EXPECT_STREQ("parse error", e.what());
    EXPECT_EQ(1, e.m_position);
    EXPECT_EQ("", e.m_token);
  }
}

TEST(RBReadFile, DirectoryIsAStreamErrorOnLineOne) {
  // A directory opens as a stream but fails when it is read: the scanner's
  // input error, not an empty file.
  char dir[] = "/tmp/kyn_rb_read_dir_XXXXXX";
  // mkdtemp replaces the X's in place, so the name must sit in a writable array.
  ASSERT_NE(nullptr, mkdtemp(dir));
  try {
    loadRuleBase(dir, model());
    FAIL() << "accepted";
  } catch (const syntax_rb& e) {
    // The message comes from the flex scanner's input step failing on the directory.
    EXPECT_STREQ("YY_INPUT() in flex scanner failed", e.what());
    EXPECT_EQ(1, e.m_position);
    EXPECT_EQ("", e.m_token);
  }
  // rmdir removes the directory, which is still empty.
  rmdir(dir);
}

TEST(RBReadFile, DecimalPointsReadWhateverTheLocaleAndItStaysAsItWas) {
  // Some locale other than "C" on both sides (a named one when available).
  const CommaLocaleScope locale;
  // The name of the C locale in force before any load.
  const std::string before = locale.cLocale();

  const std::string good =
      writeTempFile("kyn_rb_read_", fixture({{23, "  parameters= 0 0.25 0.5"}}));
  const std::string bad = writeTempFile("kyn_rb_read_", fixture({{7, "InfMethod=nothing"}}));
  CRuleBase* rb = loadRuleBase(good.c_str(), model());
  // Decimal points were read as such.
  CFuzzyTriangSet* slow = dynamic_cast<CFuzzyTriangSet*>(contextOf(*rb, 0)->getUserTerm(0)->m_set);
  // The kernel 0.25 was read with '.' as the decimal point, under a global locale whose decimal
  // point is ','.
  EXPECT_DOUBLE_EQ(0.25, slow->m_kernel);
  delete rb;
  // setlocale with a null name only asks, so the check itself changes nothing.
  EXPECT_EQ(before, setlocale(LC_ALL, nullptr));
  // The global C++ locale still uses ',' after the load.
  EXPECT_EQ(',', std::use_facet<std::numpunct<char> >(std::locale()).decimal_point());

  // A failed load must leave both locales as they were too.
  EXPECT_THROW(loadRuleBase(bad.c_str(), model()), syntax_rb);
  EXPECT_EQ(before, setlocale(LC_ALL, nullptr));
  EXPECT_EQ(',', std::use_facet<std::numpunct<char> >(std::locale()).decimal_point());

  std::remove(good.c_str());
  std::remove(bad.c_str());
}

namespace {

// A stream that notes both locales at the moment the reader first reads it.
class LocaleProbeBuf : public std::streambuf {
 public:
  // Copies the text. The stream reads from that copy, so the argument need not outlive the buffer.
  explicit LocaleProbeBuf(const std::string& text) : m_text(text) {}
  std::string m_cLocaleSeen;
  std::string m_globalSeen;

 protected:
  // The stream calls this when its get area is empty. The first call records both locales and
  // hands over the whole text at once. Any later call comes only after all of it has been read,
  // and gets EOF.
  int_type underflow() override {
    if (m_given) return traits_type::eof();
    m_given = true;
    // Queries the C locale without changing it.
    m_cLocaleSeen = setlocale(LC_ALL, nullptr);
    // The name of a copy of the global C++ locale at this moment.
    m_globalSeen = std::locale().name();
    // The get area points into m_text, which lives as long as the buffer.
    setg(&m_text[0], &m_text[0], &m_text[0] + m_text.size());
    // Returns the first character without consuming it. The read position stays at its start, so
    // the reader reads it once more.
    return traits_type::to_int_type(m_text[0]);
  }

 private:
  std::string m_text;
  // Set by the first underflow, so the locales are sampled only once and later calls give EOF.
  bool m_given = false;
};

}  // namespace

TEST(RBReadFile, TheReadLeavesBothLocalesAloneWhileItRuns) {
  // Other threads of the host go on formatting numbers in its locale while a
  // rule base loads: the reader must not switch it, not even for a moment.
  const CommaLocaleScope locale;  // the C side stays "C" where C.UTF-8 is missing
  // Both locale names, taken before any load.
  const std::string before = locale.cLocale();
  // The global C++ locale's name, taken before any load.
  const std::string globalBefore = std::locale().name();

  for (const std::string& text : {fixture(), fixture({{7, "InfMethod=nothing"}})}) {
    // The buffer is declared before the stream, so it outlives the stream.
    LocaleProbeBuf buf(text);
    std::istream in(&buf);
    try {
      // The rule base from the accepted load is freed at once. A failed load has nothing to free.
      delete loadRuleBase(in, "probe", model());
    } catch (const syntax_rb&) {
    }
    // These are the locales in force at the reader's first read, which must match those from
    // before the load. This sample shows no switch happened before reading began.
    EXPECT_EQ(before, buf.m_cLocaleSeen);
    EXPECT_EQ(globalBefore, buf.m_globalSeen);
    EXPECT_EQ(before, setlocale(LC_ALL, nullptr));
    EXPECT_EQ(',', std::use_facet<std::numpunct<char> >(std::locale()).decimal_point());
  }
}

TEST(RBReadFile, ExamplesLoad) {
  // KYN_SOURCE_DIR gives the source tree. Without it, the example paths are taken from the current
  // directory.
  const char* root = std::getenv("KYN_SOURCE_DIR");
  const std::string dir = std::string(root ? root : ".") + "/examples/rulebases/";
  const char* const files[] = {
      "room_heating.txt",         "steering.txt",          "tank_level_fuzzy_input.txt",
      "conveyor_fuzzy_input.txt", "fan_speed.txt",         "dryer_product.txt",
      "pump_lukasiewicz.txt",     "oven_takagi_sugeno.txt"};
  // Gathers each example's methods for the table check after the loop.
  std::vector<InferenceFunction> inf;
  std::vector<DefuzzFunction> defuzz;
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const std::string path = dir + file;
    std::unique_ptr<CRuleBase> rb;
    try {
      // FAIL() returns from the test, so a null rb is never dereferenced after a failed load.
      rb.reset(loadRuleBase(path.c_str(), model()));
    } catch (const syntax_error& e) {
      FAIL() << e.message();
    }
    EXPECT_GT(rb->getRuleCount(), 0);
    inf.push_back(rb->m_infMethod);
    defuzz.push_back(rb->m_defuzzMethod);
  }
  // Together the examples name every row of both method tables.
  for (int row = 0; row < 8; ++row)
    EXPECT_NE(inf.end(), std::find(inf.begin(), inf.end(), g_allInfMethods[row].inference()))
        << "inference row " << row;
  // Only the first 7 defuzzification rows and the first 8 inference rows are required to appear.
  for (int row = 0; row < 7; ++row)
    EXPECT_NE(defuzz.end(),
              std::find(defuzz.begin(), defuzz.end(), g_defuzzMethods[row].defuzzification()))
        << "defuzzification row " << row;
}

// --- reading into a rule base that holds one -------------------------------------

namespace {

// The fixture with a second antecedent, Load, after the first.
const Edit kSecondAntecedent = {25,
                                "End_AntVariable1\n"
                                "AntVariable2\n"
                                " name=Load\n"
                                " settings=new\n"
                                " context=<0,1>\n"
                                " discretization=11\n"
                                "End_AntVariable2"};

// Everything a new rule base holds, and nothing more.
void expectEmpty(const CRuleBase& rb) {
  // No variables and no rules.
  EXPECT_EQ(0, rb.getAntecedentCount());
  EXPECT_EQ(0, rb.getSuccedentCount());
  EXPECT_EQ(0, rb.getRuleCount());
  // Null rather than "": a loaded empty description reads as "".
  EXPECT_EQ(nullptr, rb.m_description);
  EXPECT_EQ(nullptr, rb.m_infMethod);
  // m_values holds nothing either.
  EXPECT_EQ(0, rb.m_values.getSize());
}

}  // namespace

TEST(RBReadFile, AReadThatFailsPartWayLeavesAnEmptyRuleBaseThatWorksOrThrows) {
  // A file the reader accepts.
  const std::string good = writeTempFile("kyn_rb_read_", fixture());
  // Two antecedents, rule lines of two texts: the read fails at the first
  // rule line, after both variable blocks were read.
  const std::string bad = writeTempFile("kyn_rb_read_", fixture({kSecondAntecedent}));
  // Loads the good file first, so the failing read must throw away content that was already held.
  CRuleBase rb(good.c_str(), model());
  ASSERT_EQ(2, rb.getRuleCount());
  try {
    // Both variable blocks are read before the first rule line has too few texts.
    rb.readFile(bad.c_str(), model());
    FAIL() << "accepted";
  } catch (const syntax_rb& e) {
    EXPECT_STREQ("wrong number of texts in rule line", e.what());
  }
  // The failed read empties everything, including the name that the good file had set.
  expectEmpty(rb);
  EXPECT_EQ(nullptr, rb.m_name);

  // Every call works or throws; a save leaves the file as it was.
  rb.prepare();
  double input = 0.5;
  // Computing an output needs rules and variables, so this throws.
  EXPECT_THROW(rb.computeOutput(&input), std::runtime_error);
  const std::string out = writeTempFile("kyn_rb_read_out_", "previous\n");
  // The save throws before writing anything, so the target keeps its old content.
  EXPECT_THROW(rb.save(out.c_str()), std::runtime_error);
  EXPECT_EQ("previous\n", readFileBytes(out));
  // Setting an inference method alone does not make the empty rule base savable.
  rb.m_infMethod = &LLogInfPreCrisp;
  EXPECT_THROW(rb.save(out.c_str()), std::runtime_error);
  EXPECT_EQ("previous\n", readFileBytes(out));

  // A good file fills it again.
  rb.readFile(good.c_str(), model());
  // Reading the good file again restores the name and the rules.
  EXPECT_EQ(good, rb.m_name);
  EXPECT_EQ(2, rb.getRuleCount());
  // 0 is the return value of a successful save.
  EXPECT_EQ(0, rb.save(out.c_str()));
  for (const std::string& path : {good, bad, out}) std::remove(path.c_str());
}

TEST(RBReadFile, AReadIntoARuleBaseThatHoldsOneReplacesIt) {
  const std::string one = writeTempFile("kyn_rb_read_", fixture());
  // Two antecedents, so each rule line carries three texts.
  const std::string two =
      writeTempFile("kyn_rb_read_", fixture({{2, "Two antecedents"},
                                             kSecondAntecedent,
                                             {36, " \"slow\" \"sm\" | \"sm\""},
                                             {37, "#\"ve sm\" \"bi\" | \"bi\""}}));
  CRuleBase rb(one.c_str(), model());
  // Reading a second file replaces everything the first one built.
  rb.readFile(two.c_str(), model());
  EXPECT_EQ(two, rb.m_name);
  EXPECT_STREQ("Two antecedents\nSecond line", rb.m_description);
  ASSERT_EQ(2, rb.getAntecedentCount());
  EXPECT_STREQ("Speed", rb.getVariable(0)->m_name);
  EXPECT_STREQ("Load", rb.getVariable(1)->m_name);
  EXPECT_EQ(1, rb.getSuccedentCount());
  ASSERT_EQ(2, rb.getRuleCount());
  EXPECT_STREQ("sm", rb.getCellValue(1, 0)->m_text);
  // The second rule begins with '#', so it is disabled.
  EXPECT_EQ(0, rb.m_ruleEnabled[1]);

  // From a stream: the same, and the name stays, also after a failure.
  std::istringstream first(fixture());
  // A stream read replaces the content but keeps the name set by the last file read.
  readRuleBase(&rb, &first, model());
  EXPECT_EQ(two, rb.m_name);
  // Back to the one-antecedent fixture.
  EXPECT_EQ(1, rb.getAntecedentCount());
  EXPECT_STREQ("First line\nSecond line", rb.m_description);
  // One antecedent but three texts in a rule line, so this read fails.
  std::istringstream broken(fixture({{36, " \"slow\" \"sm\" | \"sm\""}}));
  EXPECT_THROW(readRuleBase(&rb, &broken, model()), syntax_rb);
  // The failed stream read empties the rule base just as the failed file read did, yet the name is
  // kept.
  expectEmpty(rb);
  EXPECT_EQ(two, rb.m_name);
  for (const std::string& path : {one, two}) std::remove(path.c_str());
}
