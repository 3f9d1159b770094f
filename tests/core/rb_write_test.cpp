// Writing rule bases: the exact text of the format for small rule bases, the
// forms the reader never produces (shared contexts, other context kinds,
// gaussian terms, several names), round trips of every example file, the
// methods that cannot be written, and the locale.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assert_throw.h"
#include "comma_locale.h"
#include "file_size_limit.h"
#include "fuzzyset/fuzzyset_param.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_base.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_new.h"
#include "lingset/lingset_std.h"
#include "parser_expression/hedge_model.h"
#include "rb_read.h"
#include "rb_write.h"
#include "rbfile/detail/rb_read_lexer.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"
#include "temp_file.h"

namespace {

// The default expression model is passed to every load and to every hand-built CNewLSettings here,
// so both sides of a round trip are built against one model.
CExprModel* model() { return CExprModel::getDefault(); }

// Loads from an in-memory stream under the name "fixture"; the caller owns the result through the
// unique_ptr.
std::unique_ptr<CRuleBase> loadText(const std::string& text) {
  std::istringstream in(text);
  return std::unique_ptr<CRuleBase>(loadRuleBase(in, "fixture", model()));
}

// What CRuleBase::write puts into a stream (write closes it).
std::string writeToText(CRuleBase& rb) {
  // open_memstream publishes buffer and size only when the stream is flushed or closed; write()
  // closes it, so both are valid after the call without an fclose here.
  char* buffer = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&buffer, &size);
  EXPECT_EQ(0, rb.write(file));
  // Copies by size rather than up to a NUL, so every byte written is kept.
  std::string text(buffer, size);
  // The memstream buffer is malloc'd and owned by the caller once the stream is closed.
  free(buffer);
  return text;
}

// The process id in the name keeps test processes that run side by side from sharing a file in the
// temporary directory.
std::string tempPath(const char* name) {
  return ::testing::TempDir() + "kyn_rb_write_" + std::to_string(getpid()) + "_" + name;
}

// Three cells per rule: the enabled flag, then one text per variable.
struct RuleTable {
  // One 0/1 byte per row, taken from the row's first cell: only the exact text "1" gives 1, so "0"
  // or any other text disables the rule.
  std::vector<char> flags;
  // The variable texts of all rows in row order; each keeps its own storage, which entries points
  // into.
  std::vector<std::string> texts;
  // Row-major cells handed to setRulesByRows: a pointer to the row's flag, then a pointer to each
  // of its texts. For {"1","sm","bi"} this is {&flags[0], "sm", "bi"}.
  std::vector<char*> entries;
  RuleTable(std::initializer_list<std::initializer_list<const char*>> rows) {
    // Pointers are taken only in the second loop, after both vectors are fully filled, so no
    // growth can move what entries points at.
    flags.reserve(rows.size());
    for (const auto& row : rows) {
      auto it = row.begin();
      flags.push_back(static_cast<char>(std::strcmp(*it, "1") == 0));
      for (++it; it != row.end(); ++it) texts.push_back(*it);
    }
    // t runs over texts across all rows and r over rows; the table must stay alive and unchanged
    // while entries is in use.
    size_t t = 0;
    size_t r = 0;
    for (const auto& row : rows) {
      entries.push_back(&flags[r++]);
      for (size_t c = 1; c < row.size(); ++c) entries.push_back(&texts[t++][0]);
    }
  }
};

// putAt at the current size appends, so variables are numbered in the order they are added.
void add(CDynPtrArray& vars, CLingVariable* var) { vars.putAt(vars.getSize(), var); }

// The name is handed over as a malloc'd copy. nLeft is the left-hand grid: the two-sided test
// below passes 5 and 3 and gets discretization=5 and discretization_left=3.
CLingVariable* variable(const char* name, CSettings* context, int n, int nLeft = 0) {
  return new CLingVariable(strdup(name), context, n, nLeft);
}

// --- a rule base as the reader builds it ------------------------------------

// The input uses forms the writer normalises: a short inference name, a short
// defuzzification name, a filter flag that is not stored, a two-number
// one-sided and a symmetric two-number two-sided context, a padded term name,
// single quotes, "#" directly before the first quote.
const char* const kLoadedInput =
    "!COMMENT!\n"
    "Belt drive\n"
    "second line\n"
    "!END_COMMENT!\n"
    "\n"
    "InfMethod=LLogInfPreCrisp\n"
    "DefuzzMethod=MOM\n"
    "UseFuzzyFilter=true\n"
    "NumberOfAntecedentVariables=2 NumberOfSuccedentVariables=1\n"
    "NumberOfRules=3\n"
    "AntVariable1\n"
    " name=Speed\n"
    " settings=new\n"
    " context=<0,1>\n"
    " discretization=101\n"
    " UserTerm\n"
    "  name= slow \n"
    "  type=triang\n"
    "  parameters= 0 0.2 0.4\n"
    " End_UserTerm\n"
    " UserTerm\n"
    "  name=fast\n"
    "  type=trapezoid\n"
    "  parameters= 0.5 0.7 1 1\n"
    " End_UserTerm\n"
    "End_AntVariable1\n"
    "AntVariable2\n"
    " name=Load\n"
    " settings=linguistic\n"
    " context=<-2,2>\n"
    " discretization=21\n"
    " lingparams=0.1 0.2 0.3 0.4\n"
    "End_AntVariable2\n"
    "SucVariable1\n"
    " name=Force\n"
    " settings=new\n"
    " context=<-1,-0.3,0.1,0.45,1.5>\n"
    " discretization=151\n"
    " discretization_left=31\n"
    " UserTerm\n"
    "  name=peak\n"
    "  type=quadratic\n"
    "  parameters= -1 -0.5 0 0.1 0.4 1.5\n"
    " End_UserTerm\n"
    "End_SucVariable1\n"
    "RULES\n"
    " \"slow\" '+sm' | \"sm\"\n"
    "#\"ve sm\" \"-bi\" | \"+bi\"\n"
    " \"fast\" \"ze\" | \"-ex bi\"\n"
    "END_RULES\n";

// Worked out line by line from the format: <0,1> has typical 0.4 and <-2,2>
// left typical -0.8, centre 0, typical 0.8 and as many left points as right.
const char* const kLoadedOutput =
    "!COMMENT!\n"
    "Belt drive\n"
    "second line\n"
    "!END_COMMENT!\n"
    "\n"
    "TypeOfDescription=linguistic\n"
    "InfMethod=Logical_Deduction\n"
    "DefuzzMethod=MeanOfMaxima\n"
    "UseFuzzyFilter=false\n"
    "\n"
    "NumberOfAntecedentVariables=2\n"
    "NumberOfSuccedentVariables=1\n"
    "NumberOfRules=3\n"
    "\n"
    "AntVariable1\n"
    " name=Speed\n"
    " settings=new\n"
    " context=<0,0.4,1>\n"
    " discretization=101\n"
    " UserTerm\n"
    "  name=slow\n"
    "  type=triang\n"
    "  parameters= 0 0.2 0.4\n"
    " End_UserTerm\n"
    " UserTerm\n"
    "  name=fast\n"
    "  type=trapezoid\n"
    "  parameters= 0.5 0.7 1 1\n"
    " End_UserTerm\n"
    "End_AntVariable1\n"
    "\n"
    "AntVariable2\n"
    " name=Load\n"
    " settings=new\n"
    " context=<-2,-0.8,0,0.8,2>\n"
    " discretization=21\n"
    " discretization_left=21\n"
    "End_AntVariable2\n"
    "\n"
    "SucVariable1\n"
    " name=Force\n"
    " settings=new\n"
    " context=<-1,-0.3,0.1,0.45,1.5>\n"
    " discretization=151\n"
    " discretization_left=31\n"
    " UserTerm\n"
    "  name=peak\n"
    "  type=quadratic\n"
    "  parameters= -1 -0.5 0 0.1 0.4 1.5\n"
    " End_UserTerm\n"
    "End_SucVariable1\n"
    "\n"
    "RULES\n"
    " \"slow\" \"+sm\" | \"sm\"\n"
    "# \"ve sm\" \"-bi\" | \"+bi\"\n"
    " \"fast\" \"ze\" | \"-ex bi\"\n"
    "END_RULES\n";

}  // namespace

// The input differs from the expected output in the method names, the contexts, the filter flag
// and the quoting, so one comparison checks every normalisation at once.
TEST(RBWrite, LoadedRuleBaseWritesTheCanonicalText) {
  std::unique_ptr<CRuleBase> rb = loadText(kLoadedInput);
  EXPECT_EQ(kLoadedOutput, writeToText(*rb));
  // The canonical text reads back into a rule base that writes it again.
  std::unique_ptr<CRuleBase> again = loadText(kLoadedOutput);
  // Writing the canonical text after reading it gives the same bytes, so the format is a fixed
  // point of read then write.
  EXPECT_EQ(kLoadedOutput, writeToText(*again));
}

// --- hand-built rule bases: forms the reader never produces -----------------

TEST(RBWrite, SharedContextIsAnAliasAndOtherContextKindsWriteTheirBounds) {
  CRuleBase rb;
  // An empty malloc'd description still gets its comment block, with one empty line between the
  // markers.
  rb.m_description = strdup("");
  // Type 1 is written as takagi_sugeno.
  rb.m_typeOfDescription = 1;
  rb.m_infMethod = &LLogInfCrisp;
  rb.m_defuzzMethod = &SimpleCenterOfGravity;
  // Set through the setter, the filter flag is written as true; the reader dropped it in the
  // loaded case above.
  rb.setUseFuzzyFilter(true);
  // The three numbers come out as low, typical and high: context=<0,4,10>.
  CSettings* shared = new CNewLSettings(model(), 0, 10, 4);
  // A basic context writes only its two bounds, <-1,2.5>.
  CBasicSettings* basic = new CBasicSettings(-1, 2.5);
  // Both names go on one line, joined by ", ". Of the six numbers only the first four appear after
  // parameters=; the last two equal the context's bounds.
  basic->addUserTerm(kyn::makeNameList("low", "small"),
                     new CFuzzyGaussianSet(0.5, -1, 0, 0.25, -1, 2.5));
  // Both antecedents hold the same context object. The first one written carries it in full, and
  // the second writes only settings=alias(a) with no context or discretization lines.
  add(rb.m_antecedents, variable("a", shared, 11));
  add(rb.m_antecedents, variable("b", shared, 11));
  add(rb.m_succedents, variable("y", basic, 7));
  // The second row's flag "0" makes its rule line start with "#".
  RuleTable rules{{"1", "sm", "bi", "low"}, {"0", "ze", "me", "small"}};
  rb.setRulesByRows(rules.entries.data(), 2);

  EXPECT_EQ(
      "!COMMENT!\n"
      "\n"
      "!END_COMMENT!\n"
      "\n"
      "TypeOfDescription=takagi_sugeno\n"
      "InfMethod=Fuzzy_Approximation-logical\n"
      "DefuzzMethod=SimpleCenterOfGravity\n"
      "UseFuzzyFilter=true\n"
      "\n"
      "NumberOfAntecedentVariables=2\n"
      "NumberOfSuccedentVariables=1\n"
      "NumberOfRules=2\n"
      "\n"
      "AntVariable1\n"
      " name=a\n"
      " settings=new\n"
      " context=<0,4,10>\n"
      " discretization=11\n"
      "End_AntVariable1\n"
      "\n"
      "AntVariable2\n"
      " name=b\n"
      " settings=alias(a)\n"
      "End_AntVariable2\n"
      "\n"
      "SucVariable1\n"
      " name=y\n"
      " settings=basic\n"
      " context=<-1,2.5>\n"
      " discretization=7\n"
      " UserTerm\n"
      "  name=low, small\n"
      "  type=gaussian\n"
      "  parameters= 0.5 -1 0 0.25\n"
      " End_UserTerm\n"
      "End_SucVariable1\n"
      "\n"
      "RULES\n"
      " \"sm\" \"bi\" | \"low\"\n"
      "# \"ze\" \"me\" | \"small\"\n"
      "END_RULES\n",
      writeToText(rb));
}

TEST(RBWrite, AntecedentNamesASuccedentThatHoldsItsContext) {
  // The holder is searched among the succedents first, so the antecedent,
  // written first, names the succedent written after it.
  CRuleBase rb;
  rb.m_infMethod = &LLogInfPreCrisp;
  // Two-sided: the arguments 0, 1, -1, 0.5, -0.5 come out as low, left typical, centre, typical
  // and high, <-1,-0.5,0,0.5,1>.
  CSettings* shared = new CNewLBothsidedSettings(model(), 0, 1, -1, 0.5, -0.5);
  // Five points on the right and three on the left; only the holder's block shows them.
  add(rb.m_antecedents, variable("u", shared, 5, 3));
  add(rb.m_succedents, variable("v", shared, 5, 3));
  RuleTable rules{{"1", "ze", "ze"}};
  rb.setRulesByRows(rules.entries.data(), 1);
  const std::string text = writeToText(rb);
  // The alias block closes right after the settings line and is followed by the blank separator
  // line.
  EXPECT_NE(std::string::npos, text.find("AntVariable1\n name=u\n settings=alias(v)\n"
                                         "End_AntVariable1\n\n"));
  // The succedent holds the context, so it writes the full two-sided form even though it is
  // written second.
  EXPECT_NE(std::string::npos,
            text.find("SucVariable1\n name=v\n settings=new\n context=<-1,-0.5,0,0.5,1>\n"
                      " discretization=5\n discretization_left=3\nEnd_SucVariable1\n\n"));
}

TEST(RBWrite, LinguisticContextWritesLingparamsAndNoContextLine) {
  CRuleBase rb;
  rb.m_infMethod = &LLogInfPreCrisp;
  // A hand-built linguistic context is written as linguistic; the reader turned the linguistic
  // variable of the loaded input into settings=new.
  CLinguisticSettings* ling = new CLinguisticSettings(0, 1);
  // Set as 0.1, 0.9, 0.3, 0.45, the values come out as 0.1 0.3 0.45 0.9, and before the
  // discretization line.
  ling->setLingParams(0.1, 0.9, 0.3, 0.45);
  add(rb.m_succedents, variable("w", ling, 9));
  const std::string text = writeToText(rb);
  EXPECT_NE(std::string::npos,
            text.find("SucVariable1\n name=w\n settings=linguistic\n"
                      " lingparams=0.1 0.3 0.45 0.9\n discretization=9\nEnd_SucVariable1\n"));
  // No variable in this rule base writes a context line, so the text holds none at all.
  EXPECT_EQ(std::string::npos, text.find("context="));
}

TEST(RBWrite, RuleBaseWithoutAntecedentsHasNoRules) {
  CRuleBase rb;
  rb.m_description = strdup("only an output");
  // Type 2 is written as singleton.
  rb.m_typeOfDescription = 2;
  rb.m_infMethod = &LZadInfCrispLuk;
  // This key contains spaces and is written as it stands after DefuzzMethod=.
  rb.m_defuzzMethod = &SmoothDeffuzLingExpr;
  add(rb.m_succedents, variable("out", new CNewLSettings(model(), 0, 1, 0.4), 3));
  // write() returns 0 for a rule base with no antecedents and no rules, but save() refuses one
  // (see SaveRefusesARuleBaseWithoutVariablesOrRules), and the reader refuses this text.
  EXPECT_EQ(
      "!COMMENT!\n"
      "only an output\n"
      "!END_COMMENT!\n"
      "\n"
      "TypeOfDescription=singleton\n"
      "InfMethod=Fuzzy_Approximation-func_luk\n"
      "DefuzzMethod=Smooth Deffuz Ling Expr\n"
      "UseFuzzyFilter=false\n"
      "\n"
      "NumberOfAntecedentVariables=0\n"
      "NumberOfSuccedentVariables=1\n"
      "NumberOfRules=0\n"
      "\n"
      "SucVariable1\n"
      " name=out\n"
      " settings=new\n"
      " context=<0,0.4,1>\n"
      " discretization=3\n"
      "End_SucVariable1\n"
      "\n"
      "RULES\n"
      "END_RULES\n",
      writeToText(rb));
}

// Only 0 and 2 have names of their own; every other value, here 5 and -1, is written as
// takagi_sugeno.
TEST(RBWrite, TypeOfDescriptionNames) {
  const struct {
    int type;
    const char* line;
  } cases[] = {{0, "TypeOfDescription=linguistic\n"},
               {1, "TypeOfDescription=takagi_sugeno\n"},
               {2, "TypeOfDescription=singleton\n"},
               {5, "TypeOfDescription=takagi_sugeno\n"},
               {-1, "TypeOfDescription=takagi_sugeno\n"}};
  for (const auto& c : cases) {
    CRuleBase rb;
    rb.m_infMethod = &LLogInfPreCrisp;
    rb.m_typeOfDescription = c.type;
    const std::string text = writeToText(rb);
    // Without a description an empty comment block opens the file, so that
    // the reader, which requires the block, loads it again.
    EXPECT_EQ(0u, text.find(std::string("!COMMENT!\n\n!END_COMMENT!\n\n") + c.line)) << c.type;
  }
}

TEST(RBWrite, LongTextsAndBytesAbove127AreWrittenWhole) {
  CRuleBase rb;
  rb.m_infMethod = &LLogInfPreCrisp;
  std::string description;
  // 5000 lines of 16 bytes each, so the description is far longer than
  // RBLexer::MAX_DESCRIPTION_LENGTH; write() puts it out all the same, and only save() checks that
  // limit.
  for (int i = 0; i < 5000; ++i)
    description +=
        "Gr\xC3\xB6\xC3\x9F"
        "e \xCE\x94 line\n";
  // The text ends without a newline; the writer adds one before the end marker.
  description += "end";
  rb.m_description = strdup(description.c_str());
  const std::string name(3000, 'n');
  // The hedge prefix, 4000 filler bytes and two bytes above 127 that do not form valid UTF-8 must
  // all pass through byte for byte.
  const std::string cell = "ve sm " + std::string(4000, 'x') + " \xFF\x80";
  add(rb.m_antecedents, variable(name.c_str(), new CNewLSettings(model(), 0, 1, 0.4), 3));
  add(rb.m_succedents, variable("\xC3\xA9t\xC3\xA9", new CNewLSettings(model(), 0, 1, 0.4), 3));
  RuleTable rules{{"1", cell.c_str(), "sm"}};
  rb.setRulesByRows(rules.entries.data(), 1);
  const std::string text = writeToText(rb);
  // The description is written exactly as stored, then a newline, the end marker and a blank line.
  EXPECT_EQ(0u, text.find("!COMMENT!\n" + description + "\n!END_COMMENT!\n\n"));
  EXPECT_NE(std::string::npos, text.find("AntVariable1\n name=" + name + "\n"));
  EXPECT_NE(std::string::npos, text.find(" name=\xC3\xA9t\xC3\xA9\n"));
  // The rule line quotes each cell in double quotes and puts " | " between the antecedent and
  // succedent cells.
  EXPECT_NE(std::string::npos, text.find("RULES\n \"" + cell + "\" | \"sm\"\nEND_RULES\n"));
}

// --- method keys ----------------------------------------------------------------

TEST(RBWrite, MethodKeys) {
  EXPECT_STREQ("Fuzzy_Approximation-logical", getInfMethodKey(&LLogInfCrisp));
  EXPECT_STREQ("Logical_Deduction", getInfMethodKey(&LLogInfPreCrisp));
  // LLogInfFuz has a key here, yet save and write refuse it (see the test below); having a key
  // alone does not let a method be written.
  EXPECT_STREQ("LLogInfFuz", getInfMethodKey(&LLogInfFuz));
  EXPECT_STREQ("Takagi-Sugeno Inference", getInfMethodKey(kyn::takagiSugenoInference()));
  // A null function and a function that is in no table, as at 404, both map to no key.
  EXPECT_EQ(nullptr, getInfMethodKey(nullptr));
  EXPECT_EQ(nullptr, getInfMethodKey(&SampledPerceptionDeduction));
  EXPECT_STREQ("SimpleCenterOfGravity", getDefuzzMethodKey(&SimpleCenterOfGravity));
  EXPECT_STREQ("Smooth Deffuz Ling Expr", getDefuzzMethodKey(&SmoothDeffuzLingExpr));
  EXPECT_EQ(nullptr, getDefuzzMethodKey(nullptr));
  // Every row's function gives that row's key (no two rows share a function).
  for (const CMethodEntry& row : g_allInfMethods)
    EXPECT_STREQ(row.m_key, getInfMethodKey(row.inference()));
  for (const CMethodEntry& row : g_defuzzMethods)
    EXPECT_STREQ(row.m_key, getDefuzzMethodKey(row.defuzzification()));
}

TEST(RBWrite, EveryCrispMethodAndDefuzzificationIsWrittenByItsKey) {
  // Every pairing of a crisp inference with a defuzzification is written, so no key depends on
  // which other method is set.
  for (const CMethodEntry& inf : g_crispInfMethods) {
    for (const CMethodEntry& defuzz : g_defuzzMethods) {
      CRuleBase rb;
      rb.m_infMethod = inf.inference();
      rb.m_defuzzMethod = defuzz.defuzzification();
      const std::string text = writeToText(rb);
      // The leading "\n" anchors the key to the start of its line, so a key that is a suffix of
      // another key cannot match.
      EXPECT_NE(std::string::npos, text.find(std::string("\nInfMethod=") + inf.m_key + "\n"));
      EXPECT_NE(std::string::npos, text.find(std::string("\nDefuzzMethod=") + defuzz.m_key + "\n"));
    }
  }
}

TEST(RBWrite, MethodsWithoutAFileKeyFailBeforeAnythingIsWritten) {
  // The two fuzzy-input methods, Takagi-Sugeno and a null method all have no key a file may hold.
  const InferenceFunction unwritable[] = {&LLogInfFuz, &LZadInfFuz, kyn::takagiSugenoInference(),
                                          nullptr};
  const std::string path = tempPath("kept.txt");
  for (InferenceFunction f : unwritable) {
    { std::ofstream(path) << "old contents\n"; }
    CRuleBase rb;
    rb.m_infMethod = f;
    EXPECT_THROW(rb.save(path.c_str()), std::runtime_error);
    EXPECT_EQ("old contents\n", readFileBytes(path));
    // write() closes the stream it was given, with nothing in it.
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    // write() throws, yet it still closes the stream it was given, which is why buffer is set
    // afterwards.
    EXPECT_THROW(rb.write(file), std::runtime_error);
    ASSERT_NE(nullptr, buffer);  // set by the stream's closing
    // Zero bytes: the method check comes before the first line is written.
    EXPECT_EQ(0u, size);
    free(buffer);
  }
  // A valid inference with no defuzzification is refused too. The file still holds the text from
  // the last loop pass.
  CRuleBase rb;
  rb.m_infMethod = &LLogInfPreCrisp;
  rb.m_defuzzMethod = nullptr;
  EXPECT_THROW(rb.save(path.c_str()), std::runtime_error);
  EXPECT_EQ("old contents\n", readFileBytes(path));
  std::remove(path.c_str());
}

TEST(RBWrite, PathThatCannotBeOpenedIsAnError) {
  std::unique_ptr<CRuleBase> rb = loadText(kLoadedInput);
  // The directory does not exist, so the file cannot be created.
  const std::string path = tempPath("no_such_dir") + "/rules.txt";
  EXPECT_THROW(rb->save(path.c_str()), std::runtime_error);
  // A null path is reported as the same exception type, not as a crash.
  EXPECT_THROW(rb->save(nullptr), std::runtime_error);
}

TEST(RBWrite, FailedWriteIsReported) {
  // /dev/full accepts the open and refuses the data.
  struct stat st;
  if (stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
  std::unique_ptr<CRuleBase> rb = loadText(kLoadedInput);
  // The error has to come from checking the writes or the close, since the open succeeds.
  EXPECT_THROW(rb->save("/dev/full"), std::runtime_error);
}

TEST(RBWrite, WriteVariableAlone) {
  CRuleBase rb;
  add(rb.m_antecedents, variable("x", new CNewLSettings(model(), -3, 5, 1.25), 17));
  char* buffer = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&buffer, &size);
  // writeVariable(file, kind, index): kind 0 is an antecedent, and the zero-based index is printed
  // one-based as AntVariable1.
  EXPECT_EQ(0, rb.writeVariable(file, 0, 0));
  // Unlike write(), writeVariable leaves the stream open; it must be closed here before buffer and
  // size can be read.
  fclose(file);
  // CNewLSettings(model, -3, 5, 1.25) is written low, typical, high, <-3,1.25,5>. The block ends
  // with a blank line.
  EXPECT_EQ(
      "AntVariable1\n name=x\n settings=new\n context=<-3,1.25,5>\n discretization=17\n"
      "End_AntVariable1\n\n",
      std::string(buffer, size));
  free(buffer);
}

TEST(RBWrite, WriteVariableEdges) {
  CRuleBase rb;
  // A variable without a context still writes its grid.
  add(rb.m_succedents, variable("bare", nullptr, 4));
  char* buffer = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&buffer, &size);
  EXPECT_EQ(0, rb.writeVariable(file, 1, 0));
  // Kind 2 fails the assertion before it writes anything, so the buffer holds only the first
  // block.
  EXPECT_KYN_ASSERT(rb.writeVariable(file, 2, 0), "(kind == 0) || (kind == 1)");
  fclose(file);
  EXPECT_EQ("SucVariable1\n name=bare\n discretization=4\nEnd_SucVariable1\n\n",
            std::string(buffer, size));
  free(buffer);
}

// --- locale -------------------------------------------------------------------

TEST(RBWrite, LocaleIsRestoredAfterWritingAndAfterAFailure) {
  const CommaLocaleScope locale;
  const std::string before = locale.cLocale();

  std::unique_ptr<CRuleBase> rb = loadText(kLoadedInput);
  // The numbers in the output still use dots, so the writer formats them independently of the
  // current locale.
  EXPECT_EQ(kLoadedOutput, writeToText(*rb));
  // Both the C locale and the C++ global locale must be as they were before the write.
  EXPECT_EQ(before, setlocale(LC_ALL, nullptr));
  EXPECT_EQ(',', std::use_facet<std::numpunct<char>>(std::locale()).decimal_point());

  // A method with no file key makes write() throw partway, which checks that the locale is
  // restored on the error path as well.
  rb->m_infMethod = &LLogInfFuz;
  char* buffer = nullptr;
  size_t size = 0;
  // The stream is opened inline because write() closes it even when it throws; only the buffer is
  // freed afterwards.
  EXPECT_THROW(rb->write(open_memstream(&buffer, &size)), std::runtime_error);
  free(buffer);
  EXPECT_EQ(before, setlocale(LC_ALL, nullptr));
  EXPECT_EQ(',', std::use_facet<std::numpunct<char>>(std::locale()).decimal_point());
}

// --- round trips of the example files ---------------------------------------

namespace {

// Every number saved reads back as the very same double.
void expectSameNumber(double expected, double actual, const char* what) {
  // Exact equality, not a tolerance: every saved number must read back bit for bit.
  EXPECT_EQ(expected, actual) << what;
}

void expectSameContext(const CSettings* a, const CSettings* b) {
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_STREQ(a->getTypeName(), b->getTypeName());
  EXPECT_EQ(a->getKind(), b->getKind());
  expectSameNumber(a->getUnivLow(), b->getUnivLow(), "low");
  expectSameNumber(a->getUnivHigh(), b->getUnivHigh(), "high");
  // The round-tripped files hold only new-kind contexts, so both sides must cast to CNewLSettings;
  // a basic or linguistic context fails here.
  const CNewLSettings* na = dynamic_cast<const CNewLSettings*>(a);
  const CNewLSettings* nb = dynamic_cast<const CNewLSettings*>(b);
  ASSERT_NE(nullptr, na);
  ASSERT_NE(nullptr, nb);
  expectSameNumber(na->m_typical, nb->m_typical, "typical");
  const CNewLBothsidedSettings* ba = dynamic_cast<const CNewLBothsidedSettings*>(a);
  const CNewLBothsidedSettings* bb = dynamic_cast<const CNewLBothsidedSettings*>(b);
  // Either both contexts are two-sided or neither is; only then are the centre and left typical
  // compared.
  ASSERT_EQ(ba == nullptr, bb == nullptr);
  if (ba != nullptr) {
    expectSameNumber(ba->getCentre(), bb->getCentre(), "centre");
    expectSameNumber(ba->m_leftTypical, bb->m_leftTypical, "left typical");
  }
  ASSERT_EQ(na->getUserTermCount(), nb->getUserTermCount());
  for (int t = 0; t < na->getUserTermCount(); ++t) {
    const CUserTerm* ta = na->getUserTerm(t);
    const CUserTerm* tb = nb->getUserTerm(t);
    EXPECT_STREQ(ta->m_names[0], tb->m_names[0]);
    // The term read back has no second name.
    EXPECT_EQ(nullptr, tb->m_names[1]);
    EXPECT_STREQ(ta->m_set->getTypeName(), tb->m_set->getTypeName());
    const CFuzzyParamSet* pa = dynamic_cast<const CFuzzyParamSet*>(ta->m_set);
    const CFuzzyParamSet* pb = dynamic_cast<const CFuzzyParamSet*>(tb->m_set);
    ASSERT_NE(nullptr, pa);
    ASSERT_NE(nullptr, pb);
    // The parameters are compared one by one after the counts match, so a dropped or added
    // parameter fails at this line and not in the loop.
    ASSERT_EQ(pa->getParamsN(), pb->getParamsN());
    std::vector<double> va(pa->getParamsN()), vb(pb->getParamsN());
    pa->getParams(va.data());
    pb->getParams(vb.data());
    for (size_t i = 0; i < va.size(); ++i) expectSameNumber(va[i], vb[i], "parameter");
  }
}

void expectSameRuleBase(const CRuleBase& a, const CRuleBase& b) {
  EXPECT_STREQ(a.m_description, b.m_description);
  EXPECT_EQ(a.m_typeOfDescription, b.m_typeOfDescription);
  // Methods are compared as function pointers, so a round trip must resolve each key back to the
  // very same function.
  EXPECT_EQ(a.m_infMethod, b.m_infMethod);
  EXPECT_EQ(a.m_defuzzMethod, b.m_defuzzMethod);
  EXPECT_EQ(a.m_useFuzzyFilter, b.m_useFuzzyFilter);
  ASSERT_EQ(a.getAntecedentCount(), b.getAntecedentCount());
  ASSERT_EQ(a.getSuccedentCount(), b.getSuccedentCount());
  ASSERT_EQ(a.getRuleCount(), b.getRuleCount());
  for (int j = 0; j < a.getAntecedentCount() + a.getSuccedentCount(); ++j) {
    // Signed numbering: antecedents are 0..n-1 and succedent k is ~k. With 2 antecedents, j=2
    // gives ~0 = -1 (succedent 0) and j=3 gives ~1 = -2.
    const int i = j < a.getAntecedentCount() ? j : ~(j - a.getAntecedentCount());
    SCOPED_TRACE("variable " + std::to_string(i));
    const CLingVariable* va = a.getVariable(i);
    const CLingVariable* vb = b.getVariable(i);
    EXPECT_STREQ(va->m_name, vb->m_name);
    EXPECT_EQ(va->m_discretization, vb->m_discretization);
    EXPECT_EQ(va->m_discretizationLeft, vb->m_discretizationLeft);
    expectSameContext(va->m_context, vb->m_context);
    // Each variable's cell text is compared for every rule, so the column order of the rule lines
    // is checked too.
    for (int r = 0; r < a.getRuleCount(); ++r)
      EXPECT_STREQ(a.getCellValue(i, r)->m_text, b.getCellValue(i, r)->m_text) << "rule " << r;
  }
  for (int r = 0; r < a.getRuleCount(); ++r)
    EXPECT_EQ(a.m_ruleEnabled[r] != 0, b.m_ruleEnabled[r] != 0) << "rule " << r;
}

}  // namespace

TEST(RBWrite, EveryExampleSurvivesASaveAndALoad) {
  // Falls back to the current directory when KYN_SOURCE_DIR is unset.
  const char* root = std::getenv("KYN_SOURCE_DIR");
  const std::string dir = std::string(root ? root : ".") + "/examples/rulebases/";
  const char* const files[] = {
      "room_heating.txt",         "steering.txt",          "tank_level_fuzzy_input.txt",
      "conveyor_fuzzy_input.txt", "fan_speed.txt",         "dryer_product.txt",
      "pump_lukasiewicz.txt",     "oven_takagi_sugeno.txt"};
  const std::string out = tempPath("roundtrip.txt");
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const std::string path = dir + file;
    std::unique_ptr<CRuleBase> first(loadRuleBase(path.c_str(), model()));
    // A method is crisp only when its function pointer is in g_crispInfMethods.
    bool crisp = false;
    for (const CMethodEntry& row : g_crispInfMethods)
      crisp = crisp || row.inference() == first->m_infMethod;
    if (!crisp) {
      // A fuzzy-input or Takagi-Sugeno method has no key a file may hold:
      // the save fails; the rest of the rule base round-trips with another.
      EXPECT_THROW(first->save(out.c_str()), std::runtime_error);
      // The method is replaced so that the rest of the rule base can still be saved and compared.
      first->m_infMethod = &LLogInfPreCrisp;
    }
    ASSERT_EQ(0, first->save(out.c_str()));
    const std::string written = readFileBytes(out);
    std::unique_ptr<CRuleBase> second(loadRuleBase(out.c_str(), model()));
    expectSameRuleBase(*first, *second);
    // What was read back writes the same text again.
    ASSERT_EQ(0, second->save(out.c_str()));
    EXPECT_EQ(written, readFileBytes(out));
  }
  std::remove(out.c_str());
}

// --- the save round trip of a loaded rule base ----------------------------------

namespace {

// A short inference name, the default defuzzification, numbers that %g
// writes with an exponent, one that six digits do not show exactly, and a
// disabled rule sm | bi.
const char* const kSavedInput =
    "!COMMENT!\n"
    "Mixer\n"
    "!END_COMMENT!\n"
    "InfMethod=LLogInfPreCrisp\n"
    "DefuzzMethod=SimpDefuzzLingExpression\n"
    "NumberOfAntecedentVariables=1\n"
    "NumberOfSuccedentVariables=1\n"
    "NumberOfRules=2\n"
    "AntVariable1\n"
    " name=Flow\n"
    " settings=new\n"
    " context=<0,0.123456789,1500000>\n"
    " discretization=41\n"
    " UserTerm\n"
    "  name=trickle\n"
    "  type=triang\n"
    "  parameters= 0 0.00001 0.3\n"
    " End_UserTerm\n"
    "End_AntVariable1\n"
    "SucVariable1\n"
    " name=Valve\n"
    " settings=new\n"
    " context=<-1,-0.4,0,0.4,1>\n"
    " discretization=151\n"
    " discretization_left=151\n"
    "End_SucVariable1\n"
    "RULES\n"
    " \"trickle\" | \"bi\"\n"
    "#\"sm\" | \"bi\"\n"
    "END_RULES\n";

// By hand: %g gives 1.5e+06 and 1e-05, which read back exactly; six digits
// of 0.123456789 (0.123457) would not, so all nine are written; the key of
// LLogInfPreCrisp is Logical_Deduction; the filter line and the blank lines
// are added.
const char* const kSavedOutput =
    "!COMMENT!\n"
    "Mixer\n"
    "!END_COMMENT!\n"
    "\n"
    "TypeOfDescription=linguistic\n"
    "InfMethod=Logical_Deduction\n"
    "DefuzzMethod=SimpDefuzzLingExpression\n"
    "UseFuzzyFilter=false\n"
    "\n"
    "NumberOfAntecedentVariables=1\n"
    "NumberOfSuccedentVariables=1\n"
    "NumberOfRules=2\n"
    "\n"
    "AntVariable1\n"
    " name=Flow\n"
    " settings=new\n"
    " context=<0,0.123456789,1.5e+06>\n"
    " discretization=41\n"
    " UserTerm\n"
    "  name=trickle\n"
    "  type=triang\n"
    "  parameters= 0 1e-05 0.3\n"
    " End_UserTerm\n"
    "End_AntVariable1\n"
    "\n"
    "SucVariable1\n"
    " name=Valve\n"
    " settings=new\n"
    " context=<-1,-0.4,0,0.4,1>\n"
    " discretization=151\n"
    " discretization_left=151\n"
    "End_SucVariable1\n"
    "\n"
    "RULES\n"
    " \"trickle\" | \"bi\"\n"
    "# \"sm\" | \"bi\"\n"
    "END_RULES\n";

}  // namespace

TEST(RBWrite, SavedFileOfALoadedRuleBaseReadsBackTheSame) {
  std::unique_ptr<CRuleBase> first = loadText(kSavedInput);
  const std::string path = tempPath("saved.txt");
  { std::ofstream(path) << "a longer text that the save must truncate away entirely\n"; }
  ASSERT_EQ(0, first->save(path.c_str()));
  EXPECT_EQ(kSavedOutput, readFileBytes(path));
  std::unique_ptr<CRuleBase> second(loadRuleBase(path.c_str(), model()));
  // A rule base loaded from a file takes the path as its name.
  EXPECT_STREQ(path.c_str(), second->m_name);
  expectSameRuleBase(*first, *second);
  // The second rule, written with "# ", reads back disabled.
  EXPECT_EQ(0, second->m_ruleEnabled[1]);
  std::remove(path.c_str());
}

TEST(RBWrite, NumbersThatSixDigitsCannotShowReadBackExactly) {
  // Six digits would write <1e+06,1e+06,1e+06>, which the reader refuses.
  std::string input = kSavedInput;
  const std::pair<const char*, const char*> edits[] = {
      {" context=<0,0.123456789,1500000>", " context=<1000000,1000000.4,1000001>"},
      {"  parameters= 0 0.00001 0.3", "  parameters= 1000000 1000000.2 1000000.7"}};
  // Each edit replaces the first occurrence of its text exactly once; both texts occur once in the
  // input.
  for (const auto& edit : edits)
    input.replace(input.find(edit.first), strlen(edit.first), edit.second);
  std::unique_ptr<CRuleBase> first = loadText(input);
  const std::string path = tempPath("exact.txt");
  // Only the rule base is edited; the save itself is unchanged.
  ASSERT_EQ(0, first->save(path.c_str()));
  // By hand: 1000000 is exact in six digits, the others need eight or seven.
  const std::string written = readFileBytes(path);
  // 1000000 is exact in six digits and so stays 1e+06, while 1000000.4 keeps all eight digits.
  EXPECT_NE(std::string::npos, written.find(" context=<1e+06,1000000.4,1000001>\n"));
  EXPECT_NE(std::string::npos, written.find("  parameters= 1e+06 1000000.2 1000000.7\n"));
  std::unique_ptr<CRuleBase> second(loadRuleBase(path.c_str(), model()));
  expectSameRuleBase(*first, *second);
  std::remove(path.c_str());
}

TEST(RBWrite, AFailedSaveLeavesThePreviousFileByteForByte) {
  std::unique_ptr<CRuleBase> rb = loadText(kSavedInput);
  const std::string path = tempPath("guarded.txt");
  const std::string previous = "!COMMENT!\nthe previous rule base\n!END_COMMENT!\n";
  { std::ofstream(path) << previous; }
  // The saved text is far longer than 200 bytes; the save stops half way.
  const int status = runWithFileSizeLimit(200, [&] {
    try {
      rb->save(path.c_str());
    } catch (const std::runtime_error&) {
      return 1;
    }
    return 0;
  });
  EXPECT_EQ(1, status) << "the failed save was not reported";
  // The previous file survives the failed save byte for byte.
  EXPECT_EQ(previous, readFileBytes(path));
  // No temporary is left next to the file.
  const std::string folder = ::testing::TempDir();
  // Any directory entry whose name contains the file's base name and is not the file itself counts
  // as a leftover.
  const std::string base = path.substr(path.rfind('/') + 1);
  std::vector<std::string> leftovers;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::string(e->d_name).find(base) != std::string::npos && std::string(e->d_name) != base)
        leftovers.push_back(e->d_name);
    closedir(d);
  }
  EXPECT_TRUE(leftovers.empty()) << leftovers.size() << " temporaries left";
  // Without the limit the same save replaces the file.
  ASSERT_EQ(0, rb->save(path.c_str()));
  EXPECT_EQ(kSavedOutput, readFileBytes(path));
  std::remove(path.c_str());
}

TEST(RBWrite, WriteVariableRefusesANegativeIndex) {
  // Through the signed numbering -1 would be succedent 0 (and ~(-1) antecedent 0).
  CRuleBase rb;
  add(rb.m_antecedents, variable("x", new CNewLSettings(model(), 0, 1, 0.4), 3));
  add(rb.m_succedents, variable("y", new CNewLSettings(model(), 0, 1, 0.4), 3));
  char* buffer = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&buffer, &size);
  // With kind 0, index -1 would otherwise reach succedent 0 through the signed numbering, so the
  // non-negative check comes first.
  EXPECT_KYN_ASSERT(rb.writeVariable(file, 0, -1), "index >= 0");
  EXPECT_KYN_ASSERT(rb.writeVariable(file, 1, -1), "index >= 0");
  // Index 1 is past the single succedent, so the array's bounds assertion fires.
  EXPECT_KYN_ASSERT(rb.writeVariable(file, 1, 1), "nIndex >= 0 && nIndex < m_nSize");
  fclose(file);
  // None of the three refused calls wrote a byte.
  EXPECT_EQ(0u, size);
  free(buffer);
}

TEST(RBWrite, RuleBaseWithoutDescriptionLoadsAgain) {
  // Both a null and an empty description must produce a comment block that the reader accepts.
  for (const char* description : {static_cast<const char*>(nullptr), ""}) {
    CRuleBase rb;
    rb.m_description = description ? strdup(description) : nullptr;
    rb.m_infMethod = &LLogInfPreCrisp;
    add(rb.m_antecedents, variable("in", new CNewLSettings(model(), 0, 1, 0.4), 3));
    add(rb.m_succedents, variable("out", new CNewLSettings(model(), 0, 1, 0.4), 3));
    RuleTable rules{{"1", "sm", "bi"}};
    rb.setRulesByRows(rules.entries.data(), 1);
    std::unique_ptr<CRuleBase> again = loadText(writeToText(rb));
    ASSERT_TRUE(again);
    // In both cases the description reads back as an empty string, not as null.
    EXPECT_STREQ("", again->m_description);
    EXPECT_EQ(1, again->getSuccedentCount());
  }
}

// --- numbers that the reader would take for an int ------------------------------

namespace {

// Whole numbers beyond int's range and minus zero, written as reals.
const char* const kWholeNumbersInput =
    "!COMMENT!\n"
    "Large\n"
    "!END_COMMENT!\n"
    "InfMethod=Logical_Deduction\n"
    "DefuzzMethod=SimpDefuzzLingExpression\n"
    "NumberOfAntecedentVariables=1\n"
    "NumberOfSuccedentVariables=1\n"
    "NumberOfRules=1\n"
    "AntVariable1\n"
    " name=Count\n"
    " settings=new\n"
    " context=<-0.0,2.147483648e9,1.0000000001e10>\n"
    " discretization=11\n"
    " UserTerm\n"
    "  name=few\n"
    "  type=triang\n"
    "  parameters= -0.0 2147483647 1e20\n"
    " End_UserTerm\n"
    "End_AntVariable1\n"
    "SucVariable1\n"
    " name=Level\n"
    " settings=new\n"
    " context=<-2147483649.0,-2147483648,0,2147483647,2147483649.0>\n"
    " discretization=11\n"
    " discretization_left=11\n"
    "End_SucVariable1\n"
    "RULES\n"
    " \"few\" | \"bi\"\n"
    "END_RULES\n";

}  // namespace

TEST(RBWrite, WholeNumbersBeyondIntAndMinusZeroReadBackAsTheSameDouble) {
  std::string input = kWholeNumbersInput;
  // 1e20 lies beyond the interval: the user term ends at its high bound.
  input.replace(input.find(" 1e20"), 5, " 1.0000000001e10");
  std::unique_ptr<CRuleBase> first = loadText(input);
  const std::string path = tempPath("whole.txt");
  ASSERT_EQ(0, first->save(path.c_str()));
  const std::string written = readFileBytes(path);
  // By hand: "%g" with the digits that read back exactly gives -0,
  // 2147483648, 10000000001, -2147483649 and 2147483649, which the reader
  // would take for ints (+0, or a number it refuses); a ".0" makes them
  // reals. The ints at the ends of int's range stay as they are.
  EXPECT_NE(std::string::npos, written.find(" context=<-0.0,2147483648.0,10000000001.0>\n"))
      << written;
  EXPECT_NE(std::string::npos, written.find("  parameters= -0.0 2147483647 10000000001.0\n"));
  EXPECT_NE(std::string::npos,
            written.find(" context=<-2147483649.0,-2147483648,0,2147483647,2147483649.0>\n"));
  std::unique_ptr<CRuleBase> second(loadRuleBase(path.c_str(), model()));
  expectSameRuleBase(*first, *second);
  // The low bound read back is still minus zero, not plus zero.
  EXPECT_TRUE(std::signbit(second->getVariable(0)->m_context->getUnivLow()));
  // A saved file that is read again saves the same bytes.
  ASSERT_EQ(0, second->save(path.c_str()));
  EXPECT_EQ(written, readFileBytes(path));
  std::remove(path.c_str());
}

TEST(RBWrite, OtherNumbersKeepTheirGeneralForm) {
  // Six digits where they are exact, an exponent where %g gives one: the
  // same text as before.
  CRuleBase rb;
  rb.m_infMethod = &LLogInfPreCrisp;
  // -1e20 keeps the exponent %g gives it; 2147483647 lies within int's range and is written bare.
  add(rb.m_antecedents, variable("x", new CNewLSettings(model(), -1e20, 2147483647.0, 0), 3));
  // 1234567 is written in full, with no exponent and no ".0".
  add(rb.m_succedents, variable("y", new CNewLSettings(model(), -2147483648.0, 1234567.0, 0.5), 3));
  const std::string text = writeToText(rb);
  EXPECT_NE(std::string::npos, text.find(" context=<-1e+20,0,2147483647>\n"));
  EXPECT_NE(std::string::npos, text.find(" context=<-2147483648,0.5,1234567>\n"));
}

// --- what the reader would refuse is not saved ------------------------------------

namespace {

// A rule base that saves and loads; the cases below spoil one part of it.
std::unique_ptr<CRuleBase> loadable() {
  // One antecedent with one user term "low", one succedent with none, and two enabled rules; each
  // case below spoils one part of a fresh copy.
  return loadText(
      "!COMMENT!\nSmall\n!END_COMMENT!\n"
      "InfMethod=Logical_Deduction\nDefuzzMethod=MeanOfMaxima\n"
      "NumberOfAntecedentVariables=1 NumberOfSuccedentVariables=1 NumberOfRules=2\n"
      "AntVariable1\n name=In\n settings=new\n context=<0,1>\n discretization=11\n"
      " UserTerm\n  name=low\n  type=triang\n  parameters= 0 0 0.5\n End_UserTerm\n"
      "End_AntVariable1\n"
      "SucVariable1\n name=Out\n settings=new\n context=<-1,1>\n discretization=11\n"
      "End_SucVariable1\n"
      "RULES\n \"sm\" | \"sm\"\n \"bi\" | \"-sm\"\nEND_RULES\n");
}

// Frees the old malloc'd text and returns a malloc'd copy, so the rule base keeps owning heap
// strings it can free.
char* replaced(char* old, const std::string& text) {
  free(old);
  return strdup(text.c_str());
}

// Texts of exactly `length` characters that read as what they stand for.
std::string filler(size_t length) { return std::string(length, 'n'); }
// Pads with spaces so that the cell still reads as the term sm at any length of 2 or more.
std::string cellOf(size_t length) { return std::string(length - 2, ' ') + "sm"; }

void setDescription(CRuleBase& rb, size_t length) {
  rb.m_description = replaced(rb.m_description, filler(length));
}
void setName(CRuleBase& rb, size_t length) {
  // ~0 is the first succedent in the signed numbering.
  rb.getVariable(~0)->m_name = replaced(rb.getVariable(~0)->m_name, filler(length));
}
void setTermName(CRuleBase& rb, size_t length) {
  // The first antecedent holds the only user term, "low".
  CBasicSettings* context = static_cast<CBasicSettings*>(rb.getVariable(0)->m_context);
  char** names = context->getUserTerm(0)->m_names;
  names[0] = replaced(names[0], filler(length));
}
void setCell(CRuleBase& rb, size_t length) {
  // Rule index 1 is the second rule, reported one-based as "rule 2".
  CValue* value = rb.getCellValue(~0, 1);
  value->m_text = replaced(value->m_text, cellOf(length));
}

}  // namespace

TEST(RBWrite, SaveRefusesTextsLongerThanTheReaderTakes) {
  const struct {
    const char* what;
    void (*set)(CRuleBase&, size_t);
    size_t limit;
    std::string message;  // for limit + 1 characters
  } cases[] = {
      {"description", setDescription, RBLexer::MAX_DESCRIPTION_LENGTH,
       "the description is 16369 characters long"},
      {"variable name", setName, RBLexer::MAX_LINE_VALUE_LENGTH,
       "the name of succedent variable 1 is 16383 characters long"},
      {"user term name", setTermName, RBLexer::MAX_LINE_VALUE_LENGTH,
       "the name of user term 1 of antecedent variable 1 is 16383 characters long"},
      {"rule text", setCell, RBLexer::MAX_QUOTED_TEXT_LENGTH,
       "the text of rule 2 for the succedent variable 1 is 16382 characters long"},
  };
  // The reader's buffer holds 16384 characters; what a token needs behind
  // it (the comment's end marker line, a newline, a closing quote) and one
  // place it keeps free set these limits.
  EXPECT_EQ(16368, RBLexer::MAX_DESCRIPTION_LENGTH);
  EXPECT_EQ(16382, RBLexer::MAX_LINE_VALUE_LENGTH);
  EXPECT_EQ(16381, RBLexer::MAX_QUOTED_TEXT_LENGTH);
  const std::string path = tempPath("long.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // At the limit the file is saved and loads again.
    std::unique_ptr<CRuleBase> rb = loadable();
    c.set(*rb, c.limit);
    // At exactly the limit the save succeeds and the file reads back equal.
    ASSERT_EQ(0, rb->save(path.c_str()));
    std::unique_ptr<CRuleBase> again(loadRuleBase(path.c_str(), model()));
    expectSameRuleBase(*rb, *again);

    // One character more: the reader's buffer overflows on the text...
    c.set(*rb, c.limit + 1);
    // write() does not enforce the limits, so one more character yields text the reader refuses
    // with a scanner overflow.
    try {
      loadText(writeToText(*rb));
      ADD_FAILURE() << "read";
    } catch (const syntax_rb& e) {
      EXPECT_STREQ("fatal error - scanner input buffer overflow", e.what());
    }
    // ...so the save refuses it and leaves the file as it was.
    const std::string previous = readFileBytes(path);
    try {
      rb->save(path.c_str());
      ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& e) {
      // The message names the part, its one-based position and its length, then the limit.
      EXPECT_EQ("The rule base cannot be saved: " + c.message +
                    ", and a rule-base file takes at most " + std::to_string(c.limit) + ".",
                e.what());
    }
    EXPECT_EQ(previous, readFileBytes(path));
  }
  std::remove(path.c_str());
}

TEST(RBWrite, SaveRefusesARuleBaseWithoutVariablesOrRules) {
  const std::string path = tempPath("empty.txt");
  const std::string previous = "!COMMENT!\nthe previous rule base\n!END_COMMENT!\n";
  const struct {
    const char* what;
    void (*spoil)(CRuleBase&);
    const char* message;
  } cases[] = {
      {"no rules", [](CRuleBase& rb) { rb.setRulesByRows(nullptr, 0); },
       "The rule base cannot be saved: it has no rules, and a rule-base file needs at least one."},
      {"no antecedents", [](CRuleBase& rb) { rb.removeVariable(0); },
       "The rule base cannot be saved: it has no antecedent variables, and a rule-base file "
       "needs at least one."},
      {"no succedents", [](CRuleBase& rb) { rb.removeVariable(~0); },
       "The rule base cannot be saved: it has no succedent variables, and a rule-base file "
       "needs at least one."},
      {"nothing", [](CRuleBase& rb) { rb.removeVariable(0), rb.removeVariable(~0); },
       "The rule base cannot be saved: it has no antecedent variables, and a rule-base file "
       "needs at least one."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CRuleBase> rb = loadable();
    c.spoil(*rb);
    // What the writer writes for it, the reader refuses.
    EXPECT_THROW(loadText(writeToText(*rb)), syntax_rb);
    { std::ofstream(path) << previous; }
    try {
      rb->save(path.c_str());
      ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(c.message, e.what());
    }
    // Each refusal leaves the previous file unchanged.
    EXPECT_EQ(previous, readFileBytes(path));
  }
  std::remove(path.c_str());
}

TEST(RBWrite, SaveRefusesAVariableWithoutCellsBeforeWritingAnything) {
  // A variable appended behind the rules' back has no cell for them: the
  // save stops before it writes a line, where writing its cells would fail
  // an invariant half way through the file.
  std::unique_ptr<CRuleBase> rb = loadable();
  // Appended directly to the array after the rules were set, so this second succedent has no
  // cells.
  add(rb->m_succedents, variable("late", new CNewLSettings(model(), 0, 1, 0.4), 3));
  const std::string path = tempPath("cells.txt");
  { std::ofstream(path) << "previous\n"; }
  try {
    rb->save(path.c_str());
    ADD_FAILURE() << "saved";
  } catch (const std::runtime_error& e) {
    // Variable 2 is one-based, and the count of 2 rules comes from loadable().
    EXPECT_STREQ("The rule base cannot be saved: the succedent variable 2 has 0 cells for 2 rules.",
                 e.what());
  }
  // Nothing reached the file, so the check came before writing began.
  EXPECT_EQ("previous\n", readFileBytes(path));
  std::remove(path.c_str());
}
