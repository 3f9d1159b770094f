// A user's program that gives functions of its own the names and parameter
// types of helpers the library keeps inside, at global scope, and includes
// the library's headers as a user does (<kyn/...>). It must compile beside
// the headers, link beside the archive without a duplicate symbol, and the
// library must reach only its own helpers while the program reaches only
// its own: a helper of ours left at global scope would either break the link
// or be silently replaced by the program's function below, whose answers
// would then show in the library's results.
#include <gtest/gtest.h>

#include <kyn/analysis/rule_analysis.h>
#include <kyn/fuzzyset.h>
#include <kyn/inference.h>
#include <kyn/lingset.h>
#include <kyn/opers.h>
#include <kyn/parser_expression/hedge_model.h>
#include <kyn/rb_read.h>
#include <kyn/rb_write.h>
#include <kyn/rulebase.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "temp_file.h"

namespace {

// Calls of the program's own functions below.
int g_ownCalls = 0;

}  // namespace

// The program's own functions. Each one answers what no helper of the
// library would, and counts its calls.
std::string formatGeneral(double, int) {
  ++g_ownCalls;
  return "own";
}
std::string formatFixed(double, int) {
  ++g_ownCalls;
  return "own";
}
int roundTripPrecision(double) {
  ++g_ownCalls;
  return 1;
}
std::string formatRoundTrip(double) {
  ++g_ownCalls;
  return "own";
}
double parseDecimal(const char*, const char*) {
  ++g_ownCalls;
  return -1.0;
}
bool replaceFileContents(const std::string&, const std::string&) {
  ++g_ownCalls;
  return false;
}
double gridPosition(double, int, double) {
  ++g_ownCalls;
  return 0.0;
}
bool degreesReadInPlace(const CFuzzyDiscreteSet&) {
  ++g_ownCalls;
  return false;
}
std::ostream& writeByIndex(std::ostream& os, const CFuzzyDiscreteSet&) {
  ++g_ownCalls;
  return os << "own";
}
char** makeNameList(const char*, const char*) {
  ++g_ownCalls;
  return nullptr;
}
void freeNameList(char**) { ++g_ownCalls; }
void appendNamedOperator(CDynPtrArray&, const char*, const char*, C1ArgOper*) { ++g_ownCalls; }
void appendNamedOperator(CDynPtrArray&, const char*, const char*, C2ArgOper*) { ++g_ownCalls; }
int analysedRuleCount(const CRuleBase&) {
  ++g_ownCalls;
  return 0;
}
void deleteRuleGroups(CDynPtrArray*) { ++g_ownCalls; }
double ShapeToCrispValueTwoSided(ShapeKind, const CFuzzyDiscreteSet&, double, double, double, int,
                                 int, int, int, int) {
  ++g_ownCalls;
  return -1.0;
}
bool isFuzzyInputInference(InferenceFunction) {
  ++g_ownCalls;
  return true;
}
InferenceFunction takagiSugenoInference() {
  ++g_ownCalls;
  return nullptr;
}

namespace {

std::string fanSpeedPath() {
  return std::string(KYN_SOURCE_DIR) + "/examples/rulebases/fan_speed.txt";
}

std::unique_ptr<CRuleBase> load(const std::string& path) {
  return std::unique_ptr<CRuleBase>(loadRuleBase(path.c_str(), CExprModel::getDefault()));
}

// Only "me ignor | me" fires at (75, 25), to degree 0.33205 (medium at 75 on
// <30,60,100>); the output is the centre of gravity of min(0.33205, medium)
// on 101 points over [0, 100].
const double kFanSpeedAt75And25 = 44.3586;

class UserNames : public ::testing::Test {
 protected:
  void SetUp() override { g_ownCalls = 0; }
};

TEST_F(UserNames, LoadingAndInferenceUseTheLibrarysHelpers) {
  std::unique_ptr<CRuleBase> rb = load(fanSpeedPath());
  ASSERT_NE(nullptr, rb);
  double inputs[] = {75.0, 25.0};
  EXPECT_NEAR(kFanSpeedAt75And25, rb->computeOutput(inputs), 5e-5);
  // One line per rule: number, antecedent texts, the arrow, succedent texts.
  EXPECT_EQ(
      "\t1\t&\tsm\t&\tsm\t&\t --> \t&\tze\n"
      "\t2\t&\tsm\t&\tbi\t&\t --> \t&\tsm\n"
      "\t3\t&\tme\t&\tignor\t&\t --> \t&\tme\n"
      "\t4\t&\tbi\t&\tignor\t&\t --> \t&\tbi\n"
      "\t5\t&\toverheated\t&\tignor\t&\t --> \t&\tex bi\n",
      rb->rulesToText());
  EXPECT_EQ(0, g_ownCalls);
}

TEST_F(UserNames, SavingWritesTheLibrarysNumbersAndReadsBack) {
  std::unique_ptr<CRuleBase> rb = load(fanSpeedPath());
  ASSERT_NE(nullptr, rb);
  const std::string path = makeTempFile("user_names_save_");
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(0, rb->save(path.c_str()));
  const std::string text = readFileBytes(path);
  EXPECT_NE(std::string::npos, text.find(" context=<30,60,100>\n discretization=71\n")) << text;
  EXPECT_NE(std::string::npos, text.find("  parameters= 80 90 100 100\n")) << text;
  EXPECT_NE(std::string::npos, text.find("InfMethod=Fuzzy_Approximation-functional\n")) << text;

  std::unique_ptr<CRuleBase> again = load(path);
  std::remove(path.c_str());
  ASSERT_NE(nullptr, again);
  double inputs[] = {75.0, 25.0};
  EXPECT_NEAR(kFanSpeedAt75And25, again->computeOutput(inputs), 5e-5);
  EXPECT_EQ(0, g_ownCalls);
}

TEST_F(UserNames, HedgeFileIsWrittenByTheLibrary) {
  const std::string path = makeTempFile("user_names_hedges_");
  ASSERT_FALSE(path.empty());
  // false: the file opened and was written.
  EXPECT_FALSE(writeDefaultHedgeFile(path));
  EXPECT_EQ(defaultHedgeText(), readFileBytes(path));
  std::remove(path.c_str());
  EXPECT_EQ(0, g_ownCalls);
}

TEST_F(UserNames, NameListsAndInferenceKindsAreTheLibrarysUnderItsNamespace) {
  char** names = kyn::makeNameList("low", "small");
  ASSERT_NE(nullptr, names);
  EXPECT_STREQ("low", names[0]);
  EXPECT_STREQ("small", names[1]);
  EXPECT_EQ(nullptr, names[2]);
  kyn::freeNameList(names);
  EXPECT_TRUE(kyn::isFuzzyInputInference(&LZadInfFuz));
  EXPECT_FALSE(kyn::isFuzzyInputInference(&LZadInfCrisp));
  EXPECT_EQ(g_takagiSugenoMethod[0].inference(), kyn::takagiSugenoInference());
  EXPECT_EQ(0, g_ownCalls);
}

TEST_F(UserNames, TheProgramsOwnFunctionsStayItsOwn) {
  EXPECT_EQ("own", formatGeneral(0.5, 6));
  EXPECT_EQ(-1.0, parseDecimal("2.5", nullptr));
  EXPECT_EQ(nullptr, makeNameList("low", nullptr));
  EXPECT_EQ(nullptr, takagiSugenoInference());
  EXPECT_EQ(4, g_ownCalls);
}

}  // namespace
