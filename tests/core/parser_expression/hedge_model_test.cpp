#include "parser_expression/hedge_model.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ios>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "comma_locale.h"
#include "file_size_limit.h"
#include "rb_read.h"
#include "rulebase/rulebase_base.h"
#include "support/text_util.h"
#include "temp_file.h"

namespace {

// The built-in model, built once for the whole suite.
class BuiltInModel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_model = new CExprModel(); }
  static void TearDownTestSuite() {
    delete s_model;
    s_model = nullptr;
  }
  static CExprModel* s_model;  // owned by the suite
  const CExprModel& model() const { return *s_model; }

  // Hedge indexes in the atomic term's list, in order.
  std::vector<int> hedgeIndexesOf(int atomic) const {
    std::vector<int> indexes;
    for (const refc::CountedPtr<CHedge>& h : model().m_atomics[atomic]->m_hedges) {
      int found = -1;
      for (size_t i = 0; i < model().m_hedges.size(); ++i)
        if (model().m_hedges[i] == h) found = static_cast<int>(i);
      indexes.push_back(found);
    }
    return indexes;
  }
};
CExprModel* BuiltInModel::s_model = nullptr;

TEST_F(BuiltInModel, HasTheElevenHedgesInTextOrder) {
  const struct {
    const char* name;
    const char* abbrev;
    double p1, p2, p3, weight;
  } expected[] = {
      {"extremely", "ex", 0.77, 0.9, 0.99, 1.76},
      {"significantly", "si", 0.71, 0.85, 0.962, 1.672},
      {"very", "ve", 0.66, 0.79, 0.915, 1.575},
      {"", "", 0.45, 0.68, 0.851, 1.301},
      {"more or less", "ml", 0.43, 0.6, 0.727, 1.157},
      {"roughly", "ro", 0.4, 0.52, 0.619, 1.019},
      {"quite roughly", "qr", 0.3, 0.42, 0.528, 0.828},
      {"very roughly", "vr", 0.1, 0.2, 0.421, 0.521},
      {"rather", "ra", 0.55, 0.65, 0.82, 1.37},
      {"typically", "ty", 0.88, 0.95, 1.0, 1.88},
      {"very very roughly", "vv", 0.05, 0.18, 0.209, 0.259},
  };
  ASSERT_EQ(11u, model().m_hedges.size());
  for (int i = 0; i < 11; ++i) {
    const CHedge& h = *model().m_hedges[i];
    EXPECT_EQ(expected[i].name, h.m_name) << i;
    EXPECT_EQ(expected[i].abbrev, h.m_abbrev) << i;
    EXPECT_DOUBLE_EQ(expected[i].p1, h.m_params[0]) << i;
    EXPECT_DOUBLE_EQ(expected[i].p2, h.m_params[1]) << i;
    EXPECT_DOUBLE_EQ(expected[i].p3, h.m_params[2]) << i;
    EXPECT_DOUBLE_EQ(expected[i].weight, h.m_weight) << i;
  }
  EXPECT_EQ(3u, model().m_defaultHedge);
}

TEST_F(BuiltInModel, HasTheFourAtomicTermsWithTheirHedges) {
  const struct {
    const char* name;
    const char* abbrev;
    double weight;
    int horizon;
    std::vector<int> hedges;
  } expected[] = {
      {"zero", "ze", 8.0, 3, {3, 4, 5}},
      {"small", "sm", 12.0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}},
      {"medium", "me", 15.0, 1, {3, 4, 5, 6, 7, 8, 9, 10}},
      {"big", "bi", 12.0, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}},
  };
  ASSERT_EQ(4u, model().m_atomics.size());
  for (int i = 0; i < 4; ++i) {
    const CAtomicTerm& a = *model().m_atomics[i];
    EXPECT_EQ(expected[i].name, a.m_name);
    EXPECT_EQ(expected[i].abbrev, a.m_abbrev);
    EXPECT_EQ(expected[i].weight, a.m_weight);
    EXPECT_EQ(expected[i].horizon, a.m_horizon);
    // Identity: the term lists the model's own hedge objects.
    EXPECT_EQ(expected[i].hedges, hedgeIndexesOf(i)) << a.m_name;
  }
  EXPECT_TRUE(model().m_atomics[0]->hasHedge(model().m_hedges[3]));
  EXPECT_FALSE(model().m_atomics[0]->hasHedge(model().m_hedges[2]));
  // A hedge of the same name but another object is not listed.
  refc::CountedPtr<CHedge> lookalike(new CHedge("roughly", "ro", 0.4, 0.52, 0.619));
  EXPECT_FALSE(model().m_atomics[0]->hasHedge(lookalike));
  try {
    model().m_atomics[0]->hasHedge(refc::CountedPtr<CHedge>());
    FAIL() << "no exception";
  } catch (refc::NullPointerException* e) {
    delete e;
  }
}

TEST_F(BuiltInModel, IndexOf) {
  EXPECT_EQ(2, model().indexOf("ve", 1));
  EXPECT_EQ(2, model().indexOf("very", 1));
  EXPECT_EQ(3, model().indexOf("", 1));
  EXPECT_EQ(1, model().indexOf("sm", 0));
  EXPECT_EQ(-1, model().indexOf("SM", 0));
  EXPECT_EQ(-1, model().indexOf("ve", 0));
  EXPECT_EQ(-1, model().indexOf("sm", 2));
  EXPECT_EQ(-1, model().indexOf("sm", -1));
}

TEST_F(BuiltInModel, MatchPrefixTakesTheLongestNameOrAbbreviation) {
  const struct {
    const char* text;
    int length, kind, index;
  } cases[] = {
      {"very very roughly small", 17, 1, 10},
      {"very roughly big", 12, 1, 7},
      {"very small", 4, 1, 2},
      {"bi", 2, 0, 3},
      {"medium", 6, 0, 2},
      {"smallish", 5, 0, 1},
      {"sma", 2, 0, 1},
      {"more or less big", 12, 1, 4},
      {"ml", 2, 1, 4},
  };
  for (const auto& c : cases) {
    int kind = -7;
    int index = -7;
    EXPECT_EQ(c.length, model().matchPrefix(c.text, &kind, &index)) << c.text;
    EXPECT_EQ(c.kind, kind) << c.text;
    EXPECT_EQ(c.index, index) << c.text;
  }
  for (const char* text : {"xyz", "", " small", "|"}) {
    int kind = -7;
    int index = -7;
    EXPECT_EQ(0, model().matchPrefix(text, &kind, &index)) << text;
    EXPECT_EQ(-7, kind);
    EXPECT_EQ(-7, index);
  }
}

TEST_F(BuiltInModel, KindTranslateShortAndLong) {
  EXPECT_EQ(2, model().kindOf("small"));
  EXPECT_EQ(2, model().kindOf("bi"));
  EXPECT_EQ(1, model().kindOf("ro"));
  EXPECT_EQ(1, model().kindOf(""));
  EXPECT_EQ(0, model().kindOf("huge"));

  EXPECT_EQ("ve", model().toShort("very"));
  EXPECT_EQ("ve", model().toShort("ve"));
  EXPECT_EQ("sm", model().toShort("small"));
  EXPECT_EQ("FAILED", model().toShort("huge"));
  EXPECT_EQ("small", model().toLong("sm"));
  EXPECT_EQ("more or less", model().toLong("ml"));
  EXPECT_EQ("", model().toLong(""));
  EXPECT_EQ("FAILED", model().toLong("huge"));

  int kind = -1;
  EXPECT_EQ("ve", model().translate("very", &kind));
  EXPECT_EQ(1, kind);
  EXPECT_EQ("very", model().translate("ve", &kind));
  EXPECT_EQ(0, kind);
  EXPECT_EQ("", model().translate("huge", &kind));
  EXPECT_EQ(2, kind);
  EXPECT_EQ("", model().translate("", &kind));  // the default hedge, by its empty name
  EXPECT_EQ(1, kind);
}

TEST_F(BuiltInModel, IsAllowedByMode) {
  const struct {
    const char* hedge;
    const char* atomic;
    int mode;
    bool allowed;
  } cases[] = {
      {"typically", "medium", 0, true},
      {"typically", "small", 0, false},
      {"extremely", "zero", 0, false},
      {"", "zero", 0, true},
      {"ty", "me", 0, true},
      {"", "small", 1, true},
      {"roughly", "small", 1, false},
      {"very", "sm", 2, true},
      {"ml", "bi", 2, true},
      {"more or less", "big", 2, true},
      {"", "me", 2, true},
      {"ro", "sm", 2, false},
      {"ve", "me", 2, false},  // medium does not take very at all
      {"", "sm", 3, false},
      {"ve", "sm", 3, false},
      {"ve", "sm", -1, false},
      {"huge", "sm", 0, false},
      {"ve", "huge", 0, false},
      {"huge", "huge", 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.allowed, model().isAllowed(c.hedge, c.atomic, c.mode))
        << '"' << c.hedge << "\" " << c.atomic << " mode " << c.mode;
}

TEST_F(BuiltInModel, NoneOrRoughlyAndWidening) {
  for (const char* h : {"", "ro", "roughly"}) EXPECT_TRUE(model().isNoneOrRoughly(h)) << h;
  for (const char* h : {"ml", "ve", "huge"}) EXPECT_FALSE(model().isNoneOrRoughly(h)) << h;
  for (const char* h :
       {"", "ml", "more or less", "ro", "roughly", "qr", "quite roughly", "vr", "very roughly"})
    EXPECT_TRUE(model().isWidening(h)) << h;
  for (const char* h : {"ve", "very", "vv", "ty", "FAILED", "huge"})
    EXPECT_FALSE(model().isWidening(h)) << h;
}

TEST_F(BuiltInModel, ExprRecordSpecificityAndShortText) {
  const struct {
    int atomic, hedge;
    double specificity;
  } cases[] = {
      {1, 2, 4.125},  // very small
      {2, 3, 8.495},  // medium
      {2, 9, 5.6},    // typically medium
      {0, 5, 2.905},  // roughly zero
      {1, 5, 6.905},  // roughly small
      {1, 0, 3.2},    // extremely small
  };
  for (const auto& c : cases) {
    refc::CountedPtr<CExprRecord> r = model().makeExprRecord(c.atomic, c.hedge);
    EXPECT_NEAR(c.specificity, r->getSpecificity(), 1e-12);
    EXPECT_EQ(1, r->m_sign);
    EXPECT_TRUE(r->m_hedge == model().m_hedges[c.hedge]);
    EXPECT_TRUE(r->m_atomic == model().m_atomics[c.atomic]);
  }

  refc::CountedPtr<CExprRecord> verySmall = model().makeExprRecord(1, 2);
  EXPECT_EQ("ve sm", verySmall->toShortText());
  verySmall->m_sign = -1;
  EXPECT_EQ("-ve sm", verySmall->toShortText());
  verySmall->m_sign = 0;
  EXPECT_EQ("ve sm", verySmall->toShortText());
  EXPECT_EQ("sm", model().makeExprRecord(1, 3)->toShortText());

  EXPECT_THROW(model().makeExprRecord(4, 0), std::out_of_range);
  EXPECT_THROW(model().makeExprRecord(0, 11), std::out_of_range);
}

TEST_F(BuiltInModel, ExprRecordWithoutHedgeOrAtomicTermThrows) {
  const refc::CountedPtr<CHedge> hedge = model().m_hedges[2];
  const refc::CountedPtr<CAtomicTerm> atomic = model().m_atomics[1];
  const CExprRecord records[] = {CExprRecord(),
                                 CExprRecord(hedge, refc::CountedPtr<CAtomicTerm>(), 1),
                                 CExprRecord(refc::CountedPtr<CHedge>(), atomic, 1)};
  for (const CExprRecord& r : records) {
    for (int op = 0; op < 2; ++op) {
      try {
        if (op == 0)
          r.getSpecificity();
        else
          r.toShortText();
        ADD_FAILURE() << "no exception";
      } catch (refc::NullPointerException* e) {
        delete e;
      }
    }
  }
}

TEST_F(BuiltInModel, HedgesOutliveTheModelWhileARecordHoldsThem) {
  refc::CountedPtr<CExprRecord> record;
  {
    CExprModel local;
    record = local.makeExprRecord(2, 9);
  }
  EXPECT_EQ("ty me", record->toShortText());
  EXPECT_NEAR(5.6, record->getSpecificity(), 1e-12);
}

TEST(DefaultHedgeText, IsTheElevenLinesEachEndingInALineFeed) {
  const std::string text = defaultHedgeText();
  EXPECT_EQ(0u, text.find("extremely|ex|0.77|0.9|0.99|sm|bi\nsignificantly|"));
  EXPECT_NE(std::string::npos, text.find("\n||0.45|0.68|0.851|ze|sm|me|bi\n"));
  EXPECT_NE(std::string::npos, text.find("\ntypically|ty|0.88|0.95|1|me\n"));
  const std::string last = "very very roughly|vv|0.05|0.18|0.209|sm|me|bi\n";
  EXPECT_EQ(text.size() - last.size(), text.rfind(last));
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(11u, lines);
}

// Reading hedge lines into a model that already holds the built-in ones.
class HedgeReading : public ::testing::Test {
 protected:
  // Reads text; returns the error message, or "" when it succeeded.
  std::string readInto(CExprModel& model, const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    try {
      model.readHedges(in);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(HedgeReading, UnknownAtomicTermStopsAfterTheEarlierFields) {
  CExprModel model;
  const size_t smallBefore = model.m_atomics[1]->m_hedges.size();
  EXPECT_EQ("Unknown atomic expression 'xx' for hedge 'ab'",
            readInto(model, "abc|ab|0.1|0.2|0.3|sm|xx|bi\n"));
  ASSERT_EQ(12u, model.m_hedges.size());
  EXPECT_EQ("abc", model.m_hedges[11]->m_name);
  // small got the new hedge before the failing word; big did not.
  ASSERT_EQ(smallBefore + 1, model.m_atomics[1]->m_hedges.size());
  EXPECT_TRUE(model.m_atomics[1]->m_hedges.back() == model.m_hedges[11]);
  EXPECT_FALSE(model.m_atomics[3]->hasHedge(model.m_hedges[11]));
  EXPECT_EQ(3u, model.m_defaultHedge);

  // Blanks belong to their field: " sm" is not "sm".
  EXPECT_EQ("Unknown atomic expression ' sm' for hedge 'cd'",
            readInto(model, "def|cd|0.1|0.2|0.3| sm"));
  // Case matters; the default line has an empty abbreviation.
  EXPECT_EQ("Unknown atomic expression 'SM' for hedge ''", readInto(model, "||0.1|0.2|0.3|SM\n"));
}

TEST_F(HedgeReading, FieldsAndLinesAsTheTextFormatHasThem) {
  CExprModel model;
  EXPECT_EQ("", readInto(model, "quite big|qb||0.25|||0.5|0.75||bi|big\nlast|la|0.1|0.2|0.3"));
  ASSERT_EQ(13u, model.m_hedges.size());
  const CHedge& runs = *model.m_hedges[11];
  EXPECT_EQ("quite big", runs.m_name);
  EXPECT_EQ("qb", runs.m_abbrev);
  EXPECT_DOUBLE_EQ(0.25, runs.m_params[0]);
  EXPECT_DOUBLE_EQ(0.75, runs.m_params[2]);
  EXPECT_DOUBLE_EQ(1.0, runs.m_weight);
  // Named twice, by abbreviation and by name: listed twice.
  const std::vector<refc::CountedPtr<CHedge> >& big = model.m_atomics[3]->m_hedges;
  EXPECT_TRUE(big[big.size() - 1] == model.m_hedges[11]);
  EXPECT_TRUE(big[big.size() - 2] == model.m_hedges[11]);
  EXPECT_EQ("la", model.m_hedges[12]->m_abbrev);  // last line without line feed

  // A number field that starts with a blank is not a number: the hedge has
  // no parameter a, and the line is refused.
  EXPECT_EQ(
      "Hedge 'od' on line 1: parameter a is missing or not a number; the hedge function needs "
      "0 <= a < b < c <= 1",
      readInto(model, "odd|od| 0.5|0.6|0.7|sm\n"));
  EXPECT_EQ(13u, model.m_hedges.size());
}

// Parameters the hedge function cannot use. It is evaluated at horizons in
// [0, 1] and divides by (b - a)(c - a) and (c - b)(c - a): within
// 0 <= a < b < c <= 1, with those products not 0, every degree lies in
// [0, 1]; outside, degrees come out NaN (1e308 squared is infinite, and
// infinity over infinity is NaN) or meaningless.
TEST_F(HedgeReading, ParametersOutsideWhatTheHedgeFunctionNeedsAreRefused) {
  const std::string need = "; the hedge function needs 0 <= a < b < c <= 1";
  const struct {
    const char* text;
    std::string message;
  } cases[] = {
      {"||0.45|0.68|1e308|ze|sm|me|bi", "Hedge '' on line 1: parameter c is 1e+308" + need},
      {"||-1e308|0|1e308", "Hedge '' on line 1: parameter a is -1e+308" + need},
      {"wide|wi|0.1|0.5|1.5|sm", "Hedge 'wi' on line 1: parameter c is 1.5" + need},
      {"back|ba|0.5|0.4|0.9|sm", "Hedge 'ba' on line 1: parameter b is 0.4" + need},
      {"flat|fl|0.1|0.2|0.2|sm", "Hedge 'fl' on line 1: parameter c is 0.2" + need},
      {"short|sh|0.1|0.2", "Hedge 'sh' on line 1: parameter c is missing or not a number" + need},
      {"word|wo|0.1|x|0.3|sm",
       "Hedge 'wo' on line 1: parameter b is missing or not a number" + need},
      {"none|no", "Hedge 'no' on line 1: parameter a is missing or not a number" + need},
      {"nan|na|nan|0.5|0.6", "Hedge 'na' on line 1: parameter a is missing or not a number" + need},
      // At the horizon 0 the first piece would be 0 / ((1e-200)(2e-200)),
      // and that product is 0 in double.
      {"tiny|ti|0|1e-200|2e-200|sm",
       "Hedge 'ti' on line 1: parameter b lies too close to a" + need},
      {"close|cl|0|1e-160|1.0000000000000001e-160|sm",
       "Hedge 'cl' on line 1: parameter c lies too close to b" + need},
  };
  for (const auto& c : cases) {
    CExprModel model;
    EXPECT_EQ(c.message, readInto(model, c.text)) << c.text;
    EXPECT_EQ(11u, model.m_hedges.size()) << c.text;  // the line added nothing
  }

  // The bounds themselves, and an empty line (a hedge without parameters or
  // atomic terms), are taken; the lines before a bad one stay read and the
  // message names the bad line.
  CExprModel model;
  EXPECT_EQ("Hedge 'bad' on line 3: parameter a is 2" + need,
            readInto(model, "edge|ed|0|0.5|1|me\n\nbad|bad|2|3|4|sm\nlast|la|0.1|0.2|0.3\n"));
  ASSERT_EQ(13u, model.m_hedges.size());
  EXPECT_EQ("ed", model.m_hedges[11]->m_abbrev);
  EXPECT_EQ(1.0, model.m_hedges[11]->m_params[2]);
  EXPECT_EQ("", model.m_hedges[12]->m_name);
  EXPECT_EQ(0.0, model.m_hedges[12]->m_params[2]);
}

// The message names the parameter that cannot stand: one that no values of
// the others could fit (a in [0, 1), b in (0, 1), c in (0, 1]), else the one
// that breaks the most of a < b, b < c and a < c, the later one of a tie.
TEST_F(HedgeReading, TheMessageNamesTheParameterThatIsWrong) {
  const std::string need = "; the hedge function needs 0 <= a < b < c <= 1";
  const struct {
    const char* params;
    const char* wrong;
  } cases[] = {
      {"1|0.5|0.9", "a is 1"},        // nothing lies above a = 1
      {"0.95|0.5|0.9", "a is 0.95"},  // a above both b and c
      {"-0.1|0.5|0.9", "a is -0.1"},
      {"0.1|0|0.9", "b is 0"},  // nothing lies below b = 0
      {"0|1|1", "b is 1"},      // nothing lies above b = 1
      {"0.1|1.5|0.9", "b is 1.5"},
      {"0.5|0.4|0.9", "b is 0.4"},  // a above b only: the later one
      {"0.5|0.5|0.9", "b is 0.5"},
      {"0.3|0.5|0.2", "c is 0.2"},   // c below both a and b
      {"0.1|0.95|0.9", "c is 0.9"},  // b above c only: the later one
      {"0.2|0.5|0", "c is 0"},
      {"0.5|0.2|0.1", "c is 0.1"},  // every pair out of order
      {"0.5|0.4", "c is missing or not a number"},
  };
  for (const auto& c : cases) {
    CExprModel model;
    EXPECT_EQ(std::string("Hedge 'od' on line 1: parameter ") + c.wrong + need,
              readInto(model, std::string("odd|od|") + c.params + "|sm"))
        << c.params;
  }
}

// Files of hedge text in a temporary directory.
class HedgeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = makeTempFile("kyn_hedges_");
    ASSERT_FALSE(m_path.empty());
  }
  void TearDown() override { std::remove(m_path.c_str()); }

  void write(const std::string& content) {
    std::ofstream out(m_path.c_str(), std::ios::binary);
    out << content;
  }
  std::string content() const { return readFileBytes(m_path); }

  std::string m_path;
};

TEST_F(HedgeFile, WithoutADefaultLineTheDefaultIndexIsAllBits) {
  write("very|ve|0.66|0.79|0.915|sm|bi\n");
  CExprModel model(m_path);
  EXPECT_EQ(1u, model.m_hedges.size());
  EXPECT_EQ(4u, model.m_atomics.size());
  EXPECT_EQ(4294967295u, model.m_defaultHedge);
}

TEST_F(HedgeFile, ABlankLineTakesTheDefaultsPlace) {
  write("\nvery|ve|0.66|0.79|0.915|sm|bi\n||0.45|0.68|0.851|ze|sm|me|bi\n");
  CExprModel model(m_path);
  ASSERT_EQ(3u, model.m_hedges.size());
  EXPECT_EQ(0u, model.m_defaultHedge);
  EXPECT_EQ("", model.m_hedges[0]->m_name);
  EXPECT_FALSE(model.m_atomics[0]->hasHedge(model.m_hedges[0]));
  EXPECT_TRUE(model.m_atomics[0]->hasHedge(model.m_hedges[2]));
}

TEST_F(HedgeFile, OpenAndReadErrorsNameTheFile) {
  const std::string missing = m_path + ".missing";
  try {
    CExprModel model(missing);
    FAIL() << "no exception";
  } catch (const std::ios_base::failure& e) {
    EXPECT_EQ("Error during opening file '" + missing + "'.", std::string(e.what()));
  }

  write("abc|ab|0.1|0.2|0.3|xx\n");
  try {
    CExprModel model(m_path);
    FAIL() << "no exception";
  } catch (const std::ios_base::failure&) {
    FAIL() << "wrong exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ("Error in file: '" + m_path + "': Unknown atomic expression 'xx' for hedge 'ab'",
              std::string(e.what()));
  }
}

TEST_F(HedgeFile, AHedgeWithUnusableParametersIsRefusedWithTheFileAndLine) {
  write("extremely|ex|0.77|0.9|0.99|sm|bi\n||0.45|0.68|1e308|ze|sm|me|bi\n");
  try {
    CExprModel model(m_path);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ("Error in file: '" + m_path +
                  "': Hedge '' on line 2: parameter c is 1e+308; the hedge function needs 0 <= a "
                  "< b < c <= 1",
              std::string(e.what()));
  }
}

TEST_F(HedgeFile, WritersProduceTheBuiltInTextAndReadBack) {
  CExprModel builtIn;
  EXPECT_FALSE(builtIn.write(m_path));
  EXPECT_EQ(defaultHedgeText(), content());

  CExprModel reread(m_path);
  ASSERT_EQ(builtIn.m_hedges.size(), reread.m_hedges.size());
  EXPECT_EQ(builtIn.m_defaultHedge, reread.m_defaultHedge);
  for (size_t i = 0; i < builtIn.m_hedges.size(); ++i) {
    EXPECT_EQ(builtIn.m_hedges[i]->m_name, reread.m_hedges[i]->m_name);
    for (int p = 0; p < 3; ++p)
      EXPECT_DOUBLE_EQ(builtIn.m_hedges[i]->m_params[p], reread.m_hedges[i]->m_params[p]);
    for (int a = 0; a < 4; ++a)
      EXPECT_EQ(builtIn.m_atomics[a]->hasHedge(builtIn.m_hedges[i]),
                reread.m_atomics[a]->hasHedge(reread.m_hedges[i]));
  }

  write("old content that is longer than the built-in text would ever be............");
  EXPECT_FALSE(writeDefaultHedgeFile(m_path));
  EXPECT_EQ(defaultHedgeText(), content());

  const std::string unwritable = m_path + ".dir/none/hedges.txt";
  EXPECT_TRUE(writeDefaultHedgeFile(unwritable));
  EXPECT_TRUE(builtIn.write(unwritable));
}

TEST_F(HedgeFile, AFailedWriteIsReportedAndLeavesThePreviousFile) {
  // Both texts are longer than 64 bytes: the limit stops them half way.
  const std::string previous = "extremely|ex|0.77|0.9|0.99|sm|bi\n";
  write(previous);
  CExprModel builtIn;
  const std::string path = m_path;
  EXPECT_EQ(1, runWithFileSizeLimit(64, [&] { return builtIn.write(path) ? 1 : 0; }));
  EXPECT_EQ(previous, content());
  EXPECT_EQ(1, runWithFileSizeLimit(64, [&] { return writeDefaultHedgeFile(path) ? 1 : 0; }));
  EXPECT_EQ(previous, content());

  // A full device takes the open and refuses the data.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_TRUE(builtIn.write("/dev/full"));
    EXPECT_TRUE(writeDefaultHedgeFile("/dev/full"));
  }
}

TEST_F(HedgeFile, ParametersThatSixDigitsCannotShowReadBackExactly) {
  CExprModel model;
  model.m_hedges[2]->m_params[0] = 0.6600000001;
  model.m_hedges[2]->m_params[2] = 11.0 / 12.0;
  EXPECT_FALSE(model.write(m_path));
  // The other lines keep the built-in text's form.
  const std::string text = content();
  EXPECT_NE(std::string::npos, text.find("very|ve|0.6600000001|0.79|0.9166666666666666|sm|bi\n"));
  EXPECT_NE(std::string::npos, text.find("extremely|ex|0.77|0.9|0.99|sm|bi\n"));
  CExprModel reread(m_path);
  for (int p = 0; p < 3; ++p)
    EXPECT_EQ(model.m_hedges[2]->m_params[p], reread.m_hedges[2]->m_params[p]);
}

// Switches the global locale to one whose decimal point is a comma for the
// duration of a test.
class CommaLocale : public HedgeFile {
 protected:
  void SetUp() override {
    HedgeFile::SetUp();
    m_previous = std::locale::global(
        std::locale(std::locale::classic(), new tavel::custom_decimal_separator<char>(',')));
  }
  void TearDown() override {
    std::locale::global(m_previous);
    HedgeFile::TearDown();
  }
  std::locale m_previous;
};

TEST_F(CommaLocale, TheBuiltInTextIsReadWithADecimalPoint) {
  CExprModel model;
  ASSERT_EQ(11u, model.m_hedges.size());
  EXPECT_DOUBLE_EQ(0.66, model.m_hedges[2]->m_params[0]);
  EXPECT_DOUBLE_EQ(0.915, model.m_hedges[2]->m_params[2]);
  EXPECT_DOUBLE_EQ(1.0, model.m_hedges[9]->m_params[2]);
  EXPECT_TRUE(model.isAllowed("ve", "sm", 0));
}

TEST_F(CommaLocale, FilesHaveADecimalPointWhateverTheLocale) {
  CExprModel builtIn;
  EXPECT_FALSE(builtIn.write(m_path));
  EXPECT_EQ(defaultHedgeText(), content());
  CExprModel reread(m_path);
  EXPECT_EQ(0.66, reread.m_hedges[2]->m_params[0]);
  EXPECT_EQ(0.915, reread.m_hedges[2]->m_params[2]);

  // A stream of the process's locale reads the same.
  std::istringstream in("slightly|sl|0.2|0.35|0.5|sm\n");
  in.imbue(std::locale());
  reread.readHedges(in);
  EXPECT_EQ(0.35, reread.m_hedges.back()->m_params[1]);
}

// The process's global locale is a real one with a decimal comma and '.'
// for grouping (de_DE), under which "0.66" would read as 66.
TEST_F(HedgeFile, UnderAGermanLocaleHedgeFilesAreTheSameAsAnywhere) {
  const std::string name = installedCommaLocale();
  if (name.empty()) GTEST_SKIP() << "no locale with a decimal comma is installed";
  struct GlobalLocale {
    std::locale previous;
    explicit GlobalLocale(const std::string& name)
        : previous(std::locale::global(std::locale(name.c_str()))) {}
    ~GlobalLocale() { std::locale::global(previous); }
  } german(name);

  const CExprModel builtIn;
  EXPECT_FALSE(writeDefaultHedgeFile(m_path));
  EXPECT_EQ(defaultHedgeText(), content());
  EXPECT_FALSE(builtIn.write(m_path));
  EXPECT_EQ(defaultHedgeText(), content());

  CExprModel reread(m_path);
  ASSERT_EQ(builtIn.m_hedges.size(), reread.m_hedges.size());
  for (size_t i = 0; i < builtIn.m_hedges.size(); ++i) {
    for (int p = 0; p < 3; ++p)
      EXPECT_EQ(builtIn.m_hedges[i]->m_params[p], reread.m_hedges[i]->m_params[p]) << i;
    for (size_t a = 0; a < builtIn.m_atomics.size(); ++a)
      EXPECT_EQ(builtIn.m_atomics[a]->hasHedge(builtIn.m_hedges[i]),
                reread.m_atomics[a]->hasHedge(reread.m_hedges[i]))
          << i;
  }

  // A rule base of the example files works with it as with the built-in model.
  const char* root = std::getenv("KYN_SOURCE_DIR");
  const std::string fan = std::string(root ? root : ".") + "/examples/rulebases/fan_speed.txt";
  CExprModel reference;
  std::unique_ptr<CRuleBase> withFile(loadRuleBase(fan.c_str(), &reread));
  std::unique_ptr<CRuleBase> withBuiltIn(loadRuleBase(fan.c_str(), &reference));
  double inputs[2] = {75.0, 28.0};
  double same[2] = {75.0, 28.0};
  EXPECT_EQ(withBuiltIn->computeOutput(same), withFile->computeOutput(inputs));
}

TEST(RemoveHedge, RemovesFromTermsAndModelByIdentity) {
  CExprModel model;
  const refc::CountedPtr<CHedge> roughly = model.m_hedges[5];
  model.removeHedge(roughly);
  ASSERT_EQ(10u, model.m_hedges.size());
  for (const refc::CountedPtr<CAtomicTerm>& a : model.m_atomics)
    EXPECT_FALSE(a->hasHedge(roughly)) << a->m_name;
  EXPECT_EQ("quite roughly", model.m_hedges[5]->m_name);
  EXPECT_EQ(3u, model.m_defaultHedge);
  EXPECT_EQ(1, roughly.useCount());  // only the test's pointer is left

  // A lookalike is another object: nothing changes.
  model.removeHedge(refc::CountedPtr<CHedge>(new CHedge("very", "ve", 0.66, 0.79, 0.915)));
  EXPECT_EQ(10u, model.m_hedges.size());

  const size_t before = model.m_atomics[1]->m_hedges.size();
  model.m_atomics[1]->removeHedge(model.m_hedges[8]);  // typically: small does not list it
  EXPECT_EQ(before, model.m_atomics[1]->m_hedges.size());

  // Removing a hedge in front of the default one keeps the default index on
  // the default hedge.
  model.removeHedge(model.m_hedges[0]);
  EXPECT_EQ(2u, model.m_defaultHedge);
  EXPECT_EQ("", model.m_hedges[model.m_defaultHedge]->m_name);
}

TEST(DefaultModel, IsBuiltOnceAndReplacedOnlyByAnotherModel) {
  CExprModel* first = CExprModel::getDefault();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, CExprModel::getDefault());
  EXPECT_EQ(11u, first->m_hedges.size());

  CExprModel::setDefault(nullptr);
  EXPECT_EQ(first, CExprModel::getDefault());

  // Installing the held model again must not give it a second owner.
  CExprModel::setDefault(first);
  EXPECT_EQ(first, CExprModel::getDefault());
  EXPECT_EQ(3u, first->m_defaultHedge);

  CExprModel* replacement = new CExprModel();
  CExprModel::setDefault(replacement);
  EXPECT_EQ(replacement, CExprModel::getDefault());
  EXPECT_EQ(3, CExprModel::getDefault()->indexOf("", 1));
}

}  // namespace
