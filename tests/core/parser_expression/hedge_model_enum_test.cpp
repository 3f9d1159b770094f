// Enumeration of the standard expressions a context's parser accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <list>
#include <set>
#include <sstream>
#include <string>

#include "counting_factory.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_new.h"
#include "parser_expression/expression_base.h"
#include "parser_expression/expression_factory.h"
#include "parser_expression/hedge_model.h"
#include "support/text_util.h"

namespace {

using ExprList = std::list<refc::CountedPtr<ELingExprBase>>;

ExprList enumerate(CSettings& context) {
  ExprBuilderFactory* factory = context.m_builderFactory;
  return CExprModel::enumerateTerms(*factory->getContext(), factory);
}

std::set<std::string> shortTexts(const ExprList& list) {
  std::set<std::string> texts;
  for (const auto& e : list) texts.insert(e->toString(false));
  return texts;
}

bool sorted(const ExprList& list) {
  return std::is_sorted(list.begin(), list.end(), lessSharedExpr);
}

// Hedge text: "very" for small only, and the default hedge for every term.
const char* kSmallModel =
    "very|ve|0.66|0.79|0.915|sm\n"
    "||0.45|0.68|0.851|ze|sm|me|bi\n";

}  // namespace

TEST(EnumerateTerms, BuiltInModelOneSidedGivesTheAllowedPairsAndPlusZero) {
  CExprModel model;
  CNewLSettings context(&model, 0.0, 1.0, 0.4);
  ExprList list = enumerate(context);
  EXPECT_EQ(32u, list.size());
  EXPECT_TRUE(sorted(list));
  std::set<std::string> texts = shortTexts(list);
  EXPECT_EQ(32u, texts.size());  // no text twice
  EXPECT_TRUE(texts.count("ve sm"));
  EXPECT_TRUE(texts.count("sm"));
  for (const std::string& t : texts) EXPECT_NE('-', t[0]) << t;
}

TEST(EnumerateTerms, BuiltInModelTwoSidedAddsTheNegativeForms) {
  CExprModel model;
  CNewLBothsidedSettings context(&model, 0.0, 1.0, -1.0, 0.5, -0.5);
  ExprList list = enumerate(context);
  EXPECT_EQ(63u, list.size());
  EXPECT_TRUE(sorted(list));
  std::set<std::string> texts = shortTexts(list);
  EXPECT_TRUE(texts.count("ve sm"));
  EXPECT_TRUE(texts.count("-ve sm"));
}

// A model read from a file of two hedge lines: very (small only) and the
// default hedge (every term).
struct SmallModel : ::testing::Test {
  void SetUp() override {
    path = ::testing::TempDir() + "hedge_model_enum_test.txt";
    std::ofstream(path) << kSmallModel;
    model = new CExprModel(path);
  }
  void TearDown() override {
    delete model;
    std::remove(path.c_str());
  }
  std::string path;
  CExprModel* model = nullptr;
};

TEST_F(SmallModel, WordsComeFromTheModel) {
  CNewLSettings oneSided(model, 0.0, 1.0, 0.4);
  EXPECT_EQ((std::set<std::string>{"ve sm", "ze", "sm", "me", "bi", "+ze"}),
            shortTexts(enumerate(oneSided)));

  CNewLBothsidedSettings twoSided(model, 0.0, 1.0, -1.0, 0.5, -0.5);
  ExprList list = enumerate(twoSided);
  EXPECT_EQ(11u, list.size());
  EXPECT_TRUE(shortTexts(list).count("-ve sm"));
  EXPECT_TRUE(sorted(list));
}

TEST(EnumerateTerms, RejectedTextsAreDroppedNeverThrown) {
  // An unlinked factory refuses every expression node.
  CExprModel model;
  CExprContext context(false, &model);
  ExprBuilderFactory factory;
  ExprList list;
  EXPECT_NO_THROW(list = CExprModel::enumerateTerms(context, &factory));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(CExprModel::enumerateTerms(context, nullptr).empty());
}

namespace {

// Refuses the atomic term "small" (index 1 of the built-in model) the way
// older code fails: by throwing a new'ed exception object.
struct PointerThrowingFactory : CountingFactory {
  ELingExprBase* createFuzzyTerm(int hedge, int atomic) override {
    if (atomic == 1) {
      if (hedge % 2 == 0) throw new refc::NullPointerException();
      throw new ESyntax("refused", 0, "sm");
    }
    return CountingFactory::createFuzzyTerm(hedge, atomic);
  }
};

}  // namespace

// Under the leak checker this also shows that the thrown objects are freed.
TEST(EnumerateTerms, TextsRefusedByPointerExceptionsAreDropped) {
  CExprModel model;
  CExprContext context(false, &model);
  PointerThrowingFactory factory;
  ExprList list;
  ASSERT_NO_THROW(list = CExprModel::enumerateTerms(context, &factory));
  EXPECT_FALSE(list.empty());
  for (const std::string& t : shortTexts(list)) EXPECT_EQ(std::string::npos, t.find("sm")) << t;
  EXPECT_TRUE(shortTexts(list).count("bi"));
}

TEST(EnumerateTerms, ContextWithoutModelGivesOnlyPlusZero) {
  CExprModel model;
  CNewLSettings words(&model, 0.0, 1.0, 0.4);
  CExprContext empty(false, nullptr);
  ExprList list = CExprModel::enumerateTerms(empty, words.m_builderFactory);
  ASSERT_EQ(1u, list.size());
}
