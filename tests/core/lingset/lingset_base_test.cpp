/*
 * Unit tests of CLingTerm and of the CSettings base, reached through the basic, LinC and new
 * contexts. Term tests build terms with makeTerm and check name text, scale order, specificity and
 * priority row by row against tables. Settings tests check universe bounds, exact text comparison,
 * and kind and type names. They also check what tryParseTerm, parseExpression and overlayTerm do
 * in a basic context, which has no expression language, and in a new context linked to the default
 * expression model.
 */
#include "lingset/lingset_base.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lingset/lingset_basic.h"
#include "lingset/lingset_linc.h"
#include "lingset/lingset_new.h"
#include "parser_expression/hedge_model.h"
#include "support/syntax_error.h"

namespace {

// Starts from the default constructor, so the factors stay 0.0 and m_userTerm stays -1; only the
// three codes vary between cases.
CLingTerm makeTerm(int term, int hedge, int sign) {
  CLingTerm t;
  t.m_term = term;
  t.m_hedge = hedge;
  t.m_sign = sign;
  return t;
}

// ---------------------------------------------------------------------------
// CLingTerm

TEST(LingTermTest, ConstructorsInitialiseEveryField) {
  CLingTerm plain;
  EXPECT_EQ(0, plain.m_term);
  EXPECT_EQ(0, plain.m_hedge);
  EXPECT_EQ(0, plain.m_sign);
  EXPECT_EQ(0.0, plain.m_leftFactor);
  EXPECT_EQ(0.0, plain.m_rightFactor);
  EXPECT_EQ(-1, plain.m_userTerm);

  // The four-argument form takes term, hedge and the left and right factors; sign and user term
  // keep their defaults.
  CLingTerm shaped(2, 5, 0.25, 0.75);
  EXPECT_EQ(2, shaped.m_term);
  EXPECT_EQ(5, shaped.m_hedge);
  EXPECT_EQ(0.25, shaped.m_leftFactor);
  EXPECT_EQ(0.75, shaped.m_rightFactor);
  EXPECT_EQ(0, shaped.m_sign);
  EXPECT_EQ(-1, shaped.m_userTerm);
}

TEST(LingTermTest, GetNameComposesSignHedgeAndTerm) {
  struct Case {
    int term, hedge, sign;
    const char* text;
    int result;
  };
  // Names are short two-letter forms. Sign -1 adds a leading '-', sign 1 adds nothing, hedge -1
  // adds no hedge word, and term -3 prints 'user_ex' alone whatever its hedge and sign. An unnamed
  // code becomes 'N/A' and makes the result -1, while the rest of the text is still written.
  const Case cases[] = {
      {3, -1, -1, "-ze", 0},      {2, 8, 0, "no bi", 0},       {-2, -1, 0, "undef", 0},
      {-3, 99, -1, "user_ex", 0}, {0, 2, 0, "ve sm", 0},       {2, 0, -1, "-ex bi", 0},
      {1, 7, 1, "vr me", 0},      {-2, 0, -1, "-ex undef", 0}, {5, 5, 0, "ro N/A", -1},
      {0, 9, 0, "N/A sm", -1},    {-10, -1, 0, "N/A", -1},
  };
  for (const Case& c : cases) {
    char out[10];
    EXPECT_EQ(c.result, makeTerm(c.term, c.hedge, c.sign).getName(out))
        << c.term << " " << c.hedge << " " << c.sign;
    EXPECT_STREQ(c.text, out);
  }
}

TEST(LingTermTest, GetNameNeverWritesPastTenBytes) {
  // Two codes without names and a sign would need 11 bytes.
  char out[16];
  std::memset(out, '#', sizeof out);
  // Term -2 is 'undef' but hedge 42 has no name, so the full text '-N/A undef' is cut to nine
  // characters plus the terminator, and the result is still -1.
  EXPECT_EQ(-1, makeTerm(-2, 42, -1).getName(out));
  EXPECT_EQ('\0', out[9]);
  EXPECT_STREQ("-N/A unde", out);
  for (int i = 10; i < 16; ++i) EXPECT_EQ('#', out[i]);
}

TEST(LingTermTest, LessOrdersAlongTheScale) {
  // Over every sign, terms 0 to 3 and hedges -1 to 8, no term is less than itself.
  for (int sign = -1; sign <= 1; ++sign) {
    for (int term = 0; term <= 3; ++term) {
      for (int hedge = -1; hedge <= 8; ++hedge) {
        CLingTerm t = makeTerm(term, hedge, sign);
        EXPECT_FALSE(t.less(t)) << term << " " << hedge << " " << sign;
      }
    }
  }
  // Narrowing hedges push small down and big up the scale; mirrored for
  // negative expressions.
  EXPECT_TRUE(makeTerm(0, 0, 0).less(makeTerm(0, -1, 0)));
  EXPECT_FALSE(makeTerm(0, -1, 0).less(makeTerm(0, 0, 0)));
  EXPECT_FALSE(makeTerm(2, 0, 0).less(makeTerm(2, -1, 0)));
  EXPECT_TRUE(makeTerm(2, -1, 0).less(makeTerm(2, 0, 0)));
  EXPECT_FALSE(makeTerm(0, 0, -1).less(makeTerm(0, -1, -1)));
  EXPECT_TRUE(makeTerm(0, -1, -1).less(makeTerm(0, 0, -1)));
  EXPECT_TRUE(makeTerm(2, 0, -1).less(makeTerm(2, -1, -1)));
  EXPECT_FALSE(makeTerm(2, -1, -1).less(makeTerm(2, 0, -1)));
  // Sign decides first, term second.
  EXPECT_TRUE(makeTerm(0, 0, -1).less(makeTerm(2, 0, 1)));
  EXPECT_TRUE(makeTerm(2, 0, -1).less(makeTerm(0, -1, 1)));
  // Within one sign the term code decides before any hedge: hedge 7 (vr) on small still lies below
  // big.
  EXPECT_TRUE(makeTerm(0, 7, 0).less(makeTerm(2, 0, 0)));
  // Under sign -1 the term order reverses: negative big lies left of negative small.
  EXPECT_TRUE(makeTerm(2, -1, -1).less(makeTerm(0, -1, -1)));
  // Widening hedges rank above none: roughly small lies right of small.
  EXPECT_TRUE(makeTerm(0, -1, 0).less(makeTerm(0, 5, 0)));
  // Zero has no order among its hedges.
  EXPECT_FALSE(makeTerm(3, -1, 0).less(makeTerm(3, 5, 0)));
  EXPECT_FALSE(makeTerm(3, 5, 0).less(makeTerm(3, -1, 0)));
}

TEST(LingTermTest, CompareSpecificity) {
  // The rows show 0 for equal terms, 1 for an extremely-hedged term and 2 for a roughly- or
  // very-roughly-hedged one against a comparable term. They show 100 when no comparison is made:
  // different terms or signs, a hedged zero, or a user term.
  EXPECT_EQ(1, makeTerm(0, 0, 0).compareSpecificity(makeTerm(0, -1, 0)));  // ex sm vs sm
  EXPECT_EQ(2, makeTerm(0, 5, 0).compareSpecificity(makeTerm(0, -1, 0)));  // ro sm vs sm
  EXPECT_EQ(100, makeTerm(0, -1, 0).compareSpecificity(makeTerm(2, -1, 0)));
  EXPECT_EQ(0, makeTerm(3, -1, 0).compareSpecificity(makeTerm(3, -1, 0)));
  EXPECT_EQ(100, makeTerm(3, 5, 0).compareSpecificity(makeTerm(3, -1, 0)));  // zero not ranked
  EXPECT_EQ(100, makeTerm(0, 0, 1).compareSpecificity(makeTerm(0, -1, 0)));  // signs differ
  EXPECT_EQ(100, makeTerm(-3, 0, 0).compareSpecificity(makeTerm(0, -1, 0)));
  EXPECT_EQ(2, makeTerm(1, 7, 0).compareSpecificity(makeTerm(1, 4, 0)));  // vr me vs ml me
}

TEST(LingTermTest, Priority) {
  struct Case {
    int term, hedge, priority;
  };
  // Rows are term, hedge and priority with sign 0; -1 marks a pair without a priority, such as
  // medium under extremely or very, zero under extremely, hedge 9, term 4 or the not-parsed term
  // -10.
  const Case cases[] = {
      {0, -1, 19}, {1, -1, 29}, {2, -1, 19}, {3, -1, 8}, {0, 0, 12},    {1, 0, -1},
      {3, 0, -1},  {0, 1, 17},  {2, 2, 18},  {1, 2, -1}, {0, 3, 20},    {2, 4, 22},
      {1, 4, 32},  {3, 5, 12},  {1, 5, 34},  {2, 6, 26}, {1, 6, 36},    {0, 7, 28},
      {1, 7, 38},  {0, 8, 50},  {1, 8, 45},  {3, 8, 60}, {2, 9, -1},    {-3, 4, 10},
      {-2, 0, 65}, {-4, 0, 30}, {-5, 0, 8},  {-6, 0, 0}, {-10, -1, -1}, {4, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.priority, makeTerm(c.term, c.hedge, 0).priority()) << c.term << " " << c.hedge;
  }
}

// ---------------------------------------------------------------------------
// CSettings, through the basic context (no expression language of its own)

TEST(SettingsTest, BaseOperations) {
  CBasicSettings context(-2.0, 5.0);
  CSettings& base = context;
  EXPECT_FALSE(base.isLinC());
  EXPECT_EQ(0.0, base.getCentre());
  EXPECT_EQ(-2.0, base.getUnivLow());
  EXPECT_EQ(5.0, base.getUnivHigh());
  // The setters write through to the first bounds of m_mainUniv, as the two direct reads below
  // check.
  base.setUnivLow(-3.0);
  base.setUnivHigh(7.5);
  EXPECT_EQ(-3.0, base.getUnivLow());
  EXPECT_EQ(7.5, base.getUnivHigh());
  EXPECT_EQ(-3.0, base.m_mainUniv.getBounds(0).low);
  EXPECT_EQ(7.5, base.m_mainUniv.getBounds(0).high);
  // The base order knows no terms, so lessThan is false even for small and big, while isEqual
  // needs the texts to match byte for byte.
  EXPECT_FALSE(base.lessThan("small", "big"));
  EXPECT_TRUE(base.isEqual("very small", "very small"));
  EXPECT_FALSE(base.isEqual("very small", "very  small"));
  EXPECT_FALSE(base.isEqual("Small", "small"));
}

TEST(SettingsTest, KindsAreDestroyedThroughTheBase) {
  // Both contexts are deleted through CSettings pointers below, which is defined behaviour only
  // when the base destructor is virtual.
  CSettings* contexts[] = {new CBasicSettings(0.0, 1.0), new CLinCSettings()};
  const char* names[] = {"basic", "linc"};
  const int kinds[] = {2, 3};
  for (int i = 0; i < 2; ++i) {
    // A constant text: no copy for the caller to release.
    EXPECT_STREQ(names[i], contexts[i]->getTypeName());
    // Two calls give the same pointer.
    EXPECT_EQ(contexts[i]->getTypeName(), contexts[i]->getTypeName());
    EXPECT_EQ(kinds[i], contexts[i]->getKind());
    delete contexts[i];
  }
}

TEST(SettingsTest, UnlinkedContextRejectsEveryExpression) {
  CBasicSettings context(0.0, 1.0);
  for (const char* text : {"small", "very big", "", "about 0.5"}) {
    try {
      // parseExpression throws syntax_expression carrying the whole input, the empty text
      // included.
      context.parseExpression(text, nullptr);
      ADD_FAILURE() << "no syntax_expression for " << text;
    } catch (const syntax_expression& e) {
      EXPECT_EQ(std::string(text), e.getText());
    }
    CLingTerm term = makeTerm(2, 5, 1);
    term.m_userTerm = 4;
    // A refusal returns 1 and resets the code to -10 and the hedge and user term to -1, whatever
    // they held before.
    EXPECT_EQ(1, context.tryParseTerm(text, &term));
    EXPECT_EQ(-10, term.m_term);
    EXPECT_EQ(-1, term.m_userTerm);
    EXPECT_EQ(-1, term.m_hedge);
    EXPECT_EQ(1, term.m_sign);  // the sign is not touched
  }
  CLingTerm term;
  EXPECT_EQ(1, context.tryParseTerm(nullptr, &term));
}

// In a new context the builder factory is linked, so texts are checked by the
// expression language; the term is never filled.
TEST(SettingsTest, TryParseTermInANewContextOnlyReportsTheVerdict) {
  CNewLSettings context(CExprModel::getDefault(), 0.0, 10.0, 4.0);
  struct Case {
    const char* text;
    int result;
  };
  // Signed text such as '-small' is refused here while 'about 3' is accepted; either verdict
  // leaves the term reset as in the basic context.
  const Case cases[] = {{"very small", 0}, {"smallx", 1}, {"", 1}, {"about 3", 0}, {"-small", 1}};
  for (const Case& c : cases) {
    CLingTerm term = makeTerm(2, 5, 1);
    EXPECT_EQ(c.result, context.tryParseTerm(c.text, &term)) << c.text;
    EXPECT_EQ(-10, term.m_term);
    EXPECT_EQ(-1, term.m_userTerm);
    EXPECT_EQ(-1, term.m_hedge);
  }
  EXPECT_NO_THROW(context.parseExpression("not (very small) or big", nullptr));
  EXPECT_THROW(context.parseExpression("very", nullptr), syntax_expression);

  // overlayTerm therefore writes the not-parsed term's text.
  char text[8] = "small";
  context.overlayTerm(text, sizeof text, "very big");
  EXPECT_STREQ("N/A", text);
}

}  // namespace
