/*
 * Tests of CBasicSettings: its built-in operators, the symmetry flag, whole-word name matching,
 * the parseTerm reader, fuzzy numbers on a normalised scale, approximation and copying of user
 * terms, and the text writers termToText and overlayTerm. Two subclasses override the name
 * matchers. StandardTermContext supplies standard term and hedge tables, so parseTerm can be
 * driven as a standard-term context drives it. FailingHedgeContext throws from matchHedgeName to
 * exercise cleanup. notParsed gives each parse its starting term, and expectParams checks a
 * parametric set's parameters and universe.
 */
#include "lingset/lingset_basic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "assert_throw.h"
#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/fuzzyset_param.h"
#include "lingset/lingset_base.h"
#include "opers.h"
#include "support/text_util.h"

namespace {

// A basic context with the built-in vocabulary of the standard-term
// contexts: term and hedge names tried first (long name, then short name,
// index by index), answering 100 plus the table index, then the user terms
// and named operators. It exercises parseTerm the way those contexts do.
class StandardTermContext : public CBasicSettings {
 public:
  StandardTermContext() : CBasicSettings(0.0, 1.0) {}

  // Standard names are tried before the base matcher, so a standard name hides a user term spelt
  // the same; the base answers a user term's index or -1.
  int matchTermName(char** cursor) override {
    static const char* const longNames[] = {"small",  "medium",  "big",  "zero",
                                            "+small", "+medium", "+big", "+zero",
                                            "-small", "-medium", "-big", "-zero"};
    static const char* const shortNames[] = {"sm",  "me",  "bi",  "ze",  "+sm", "+me",
                                             "+bi", "+ze", "-sm", "-me", "-bi", "-ze"};
    int index = matchTable(longNames, shortNames, 12, cursor);
    return index >= 0 ? index : CBasicSettings::matchTermName(cursor);
  }

  int matchHedgeName(char** cursor) override {
    static const char* const longNames[] = {"extremely",     "significantly", "very",
                                            "rather",        "more or less",  "roughly",
                                            "quite roughly", "very roughly"};
    static const char* const shortNames[] = {"ex", "si", "ve", "ra", "ml", "ro", "qr", "vr"};
    int index = matchTable(longNames, shortNames, 8, cursor);
    return index >= 0 ? index : CBasicSettings::matchHedgeName(cursor);
  }

 private:
  // Accepts word only as a whole word: the byte after it must be a space or the end, so 'sm' does
  // not match inside 'small' nor 've' inside 'very'. On a match the cursor moves past the word and
  // at most one space.
  static bool matchWord(const char* word, char** cursor) {
    size_t length = std::strlen(word);
    if (std::strncmp(*cursor, word, length) != 0) return false;
    char next = (*cursor)[length];
    if (next != ' ' && next != '\0') return false;
    *cursor += length;
    if (**cursor == ' ') ++*cursor;
    return true;
  }

  // Walks the indexes in order, trying the long name before the short one, and the first hit wins;
  // 'more or less big' matches index 4 and leaves the cursor on 'big'. -1 means no entry matched
  // and the cursor has not moved.
  static int matchTable(const char* const* longNames, const char* const* shortNames, int count,
                        char** cursor) {
    for (int i = 0; i < count; ++i) {
      if (matchWord(longNames[i], cursor) || matchWord(shortNames[i], cursor)) return 100 + i;
    }
    return -1;
  }
};

// The state tryParseTerm leaves behind; each parse starts here so that what parseTerm writes, or
// leaves, shows against these values.
CLingTerm notParsed() {
  CLingTerm term;
  term.m_term = -10;
  term.m_hedge = -1;
  term.m_userTerm = -1;
  return term;
}

// Checks that set is parametric with exactly n parameters, each within 1e-12, and that its
// universe bounds match exactly; the six slots of actual cover the quadratic set, the largest kind
// tested. A failed ASSERT returns from this helper only, and the calling test goes on.
void expectParams(const CFuzzySet* set, const double* expected, int n, double low, double high) {
  const CFuzzyParamSet* params = dynamic_cast<const CFuzzyParamSet*>(set);
  ASSERT_NE(nullptr, params);
  ASSERT_EQ(n, params->getParamsN());
  double actual[6];
  params->getParams(actual);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(expected[i], actual[i], 1e-12) << "parameter " << i;
  EXPECT_EQ(low, set->getUnivLow());
  EXPECT_EQ(high, set->getUnivHigh());
}

// ---------------------------------------------------------------------------

TEST(BasicSettingsTest, StartsWithNegationAndTheTwoConnectives) {
  // A fresh context has no user terms, one unary operator and two binary ones; each name list ends
  // in a null entry.
  CBasicSettings context(0.0, 10.0);
  EXPECT_STREQ("basic", context.getTypeName());
  EXPECT_EQ(2, context.getKind());
  EXPECT_EQ(0, context.getUserTermCount());
  ASSERT_EQ(1, context.m_unaryOps.getSize());
  ASSERT_EQ(2, context.m_binaryOps.getSize());

  CNamedUnaryOper* negation = static_cast<CNamedUnaryOper*>(context.m_unaryOps.getAt(0));
  EXPECT_STREQ("not", negation->m_names[0]);
  EXPECT_STREQ("no", negation->m_names[1]);
  EXPECT_EQ(nullptr, negation->m_names[2]);
  EXPECT_NE(nullptr, dynamic_cast<CNegation*>(negation->m_oper));

  CNamedBinaryOper* conj = static_cast<CNamedBinaryOper*>(context.m_binaryOps.getAt(0));
  CNamedBinaryOper* disj = static_cast<CNamedBinaryOper*>(context.m_binaryOps.getAt(1));
  EXPECT_STREQ("and", conj->m_names[0]);
  EXPECT_EQ(nullptr, conj->m_names[1]);
  EXPECT_STREQ("or", disj->m_names[0]);
  EXPECT_EQ(nullptr, disj->m_names[1]);
  // For 0.25 and 0.75, 'and' gives the smaller input and 'or' the larger.
  EXPECT_EQ(0.25, (*conj->m_oper)(0.25, 0.75));
  EXPECT_EQ(0.75, (*disj->m_oper)(0.25, 0.75));

  // A basic context builds no standard term sets.
  EXPECT_EQ(nullptr, context.createLingTermSet(0, -1));
}

TEST(BasicSettingsTest, SymmetryFollowsTheBounds) {
  // The constructor sets the flag, and in these cases it is 1 only when the bounds mirror each
  // other around zero.
  EXPECT_EQ(1, CBasicSettings(-5.0, 5.0).m_symmetric);
  EXPECT_EQ(0, CBasicSettings(0.0, 10.0).m_symmetric);
  EXPECT_EQ(0, CBasicSettings(-2.0, 5.0).m_symmetric);
  CBasicSettings context(-2.0, 5.0);
  context.setUnivLow(-5.0);
  EXPECT_EQ(0, context.m_symmetric);  // only updateSymmetric looks again
  EXPECT_EQ(1, context.updateSymmetric());
  EXPECT_EQ(1, context.m_symmetric);
}

TEST(BasicSettingsTest, NameMatchingNeedsTheWholeWord) {
  CBasicSettings context(0.0, 10.0);
  context.addUserTerm(kyn::makeNameList("low"), new CFuzzyTriangSet(0, 0, 5, 0, 10));
  context.addUserTerm(kyn::makeNameList("high", "upper"), new CFuzzyTriangSet(5, 10, 10, 0, 10));

  struct Case {
    const char* text;
    int index;
    int consumed;
  };
  // Consumed counts the bytes the cursor moved, one trailing space included ('low big' consumes
  // 4). A prefix ('lo'), a longer word ('lower'), another case ('Low') or the empty text match
  // nothing and leave the cursor. The second name 'upper' finds term 1 just as its first name
  // 'high' does.
  const Case cases[] = {
      {"low", 0, 3},     {"low big", 0, 4}, {"lower", -1, 0}, {"lo", -1, 0},
      {"upper x", 1, 6}, {"high", 1, 4},    {"", -1, 0},      {"Low", -1, 0},
  };
  for (const Case& c : cases) {
    char buffer[32];
    std::strcpy(buffer, c.text);
    char* cursor = buffer;
    EXPECT_EQ(c.index, context.matchTermName(&cursor)) << c.text;
    EXPECT_EQ(c.consumed, cursor - buffer) << c.text;
  }

  char orText[] = "or x";
  char* cursor = orText;
  // A connective answers its position among the binary operators, 'and' 0 and 'or' 1, and the
  // cursor stops past one space.
  EXPECT_EQ(1, context.matchConnectiveName(&cursor));
  EXPECT_EQ('x', *cursor);
  char andText[] = "and";
  cursor = andText;
  EXPECT_EQ(0, context.matchConnectiveName(&cursor));
  EXPECT_EQ('\0', *cursor);
  char noText[] = "no small";
  cursor = noText;
  // The basic hedge matcher answers 0 for 'no', one of the negation's names, and moves past it;
  // 'very' is unknown here, so it gives -1 and an unmoved cursor.
  EXPECT_EQ(0, context.matchHedgeName(&cursor));
  EXPECT_STREQ("small", cursor);
  char veryText[] = "very small";
  cursor = veryText;
  EXPECT_EQ(-1, context.matchHedgeName(&cursor));
  EXPECT_EQ(veryText, cursor);
}

TEST(BasicSettingsTest, ParseTermFindsNoStandardTermInABasicContext) {
  CBasicSettings context(0.0, 10.0);
  context.addUserTerm(kyn::makeNameList("low"), new CFuzzyTriangSet(0, 0, 5, 0, 10));
  // Without the standard tables no standard term is found: parseTerm returns -1 with term -2,
  // hedge -1 and sign 0, for a user term name as well.
  for (const char* text : {"low", "ve sm", "-bi", "", "not low"}) {
    CLingTerm term = notParsed();
    EXPECT_EQ(-1, context.parseTerm(text, &term)) << text;
    EXPECT_EQ(-2, term.m_term) << text;  // -10 keeps a negative code
    EXPECT_EQ(-1, term.m_hedge);
    EXPECT_EQ(0, term.m_sign);
  }
}

TEST(BasicSettingsTest, ParseTermReadsSignHedgeAndStandardTerm) {
  StandardTermContext context;
  context.addUserTerm(kyn::makeNameList("low"), new CFuzzyTriangSet(0, 0, 0.5, 0, 1));
  struct Case {
    const char* text;
    int result, term, hedge, sign;
  };
  // Rows give result, term, hedge and sign. A missed read gives result -1 and term -2, as for a
  // lone user term or one in parentheses. A sign may stand apart from its term ('- sm'), and '+'
  // alone leaves sign 0.
  const Case cases[] = {
      {"ve sm", 0, 0, 2, 0},
      {"-ve sm", 0, 0, 2, -1},
      {"+bi", 0, 2, -1, 0},
      {"-ze", 0, 3, -1, -1},
      {"very small", 0, 0, 2, 0},
      {"- sm", 0, 0, -1, -1},
      {"+-ro bi", 0, 2, 5, -1},
      {"more or less big", 0, 2, 4, 0},
      {"ex sm ro bi", 0, 2, 5, 0},  // the last standard term wins
      {"ve sm bi", 0, 2, -1, 0},    // a hedge belongs to the term of its own pass
      {"low", -1, -2, -1, 0},       // user terms are passed over
      {"low ve me", 0, 1, 2, 0},
      {"sm and bi", 0, 0, -1, 0},  // reading stops at a word it does not know
      {"(sm)", -1, -2, -1, 0},
  };
  for (const Case& c : cases) {
    CLingTerm term = notParsed();
    EXPECT_EQ(c.result, context.parseTerm(c.text, &term)) << c.text;
    EXPECT_EQ(c.term, term.m_term) << c.text;
    EXPECT_EQ(c.hedge, term.m_hedge) << c.text;
    EXPECT_EQ(c.sign, term.m_sign) << c.text;
  }
}

TEST(BasicSettingsTest, ParseTermRejectsConflictingSigns) {
  StandardTermContext context;
  struct Case {
    const char* text;
    int position;
  };
  // Position is the offset of the clashing sign: the '-' in '+ve -sm' and the '+' in '-ve +sm'
  // stand at 4, and the second '+' in '+-+sm' at 2.
  const Case cases[] = {{"+ve -sm", 4}, {"-ve +sm", 4}, {"+-+sm", 2}};
  for (const Case& c : cases) {
    CLingTerm term = notParsed();
    try {
      context.parseTerm(c.text, &term);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (ESyntax* e) {
      EXPECT_STREQ("bad sign", e->m_message) << c.text;
      EXPECT_EQ(c.position, e->m_position) << c.text;
      EXPECT_STREQ(c.text, e->m_text);
      delete e;
    }
  }
}

// A context whose hedge matcher fails: parseTerm must still release its
// working copy (the leak checker of the sanitizer build watches this).
class FailingHedgeContext : public CBasicSettings {
 public:
  FailingHedgeContext() : CBasicSettings(0.0, 1.0) {}
  int matchHedgeName(char** /*cursor*/) override { throw std::runtime_error("matcher failed"); }
};

TEST(BasicSettingsTest, ParseTermReleasesItsWorkingCopyWhenAMatcherThrows) {
  FailingHedgeContext context;
  CLingTerm term = notParsed();
  EXPECT_THROW(context.parseTerm("very small", &term), std::runtime_error);
}

TEST(BasicSettingsTest, CreateFuzzyNumberOnTheNormalisedScale) {
  struct Case {
    double low, high, x;
    double expected[6];
    double scaleLow;
  };
  // x is first mapped onto a scale from 0 to 1, or from -1 to 1 for the symmetric [-2, 2]: 15 in
  // [10, 20] and 1 in [-2, 2] both become 0.5. The six parameters then run from that value minus
  // 0.2 to plus 0.2 in steps of 0.08, clipped at the scale's ends, so 0 gives 0, 0, 0, 0.04, 0.12,
  // 0.2.
  const Case cases[] = {
      {0.0, 1.0, 0.5, {0.3, 0.38, 0.46, 0.54, 0.62, 0.7}, 0.0},
      {0.0, 1.0, 0.0, {0, 0, 0, 0.04, 0.12, 0.2}, 0.0},
      {0.0, 1.0, 1.0, {0.8, 0.88, 0.96, 1, 1, 1}, 0.0},
      {10.0, 20.0, 15.0, {0.3, 0.38, 0.46, 0.54, 0.62, 0.7}, 0.0},
      {-2.0, 2.0, 1.0, {0.3, 0.38, 0.46, 0.54, 0.62, 0.7}, -1.0},
      {-2.0, 2.0, -2.0, {-1, -1, -1, -0.96, -0.88, -0.8}, -1.0},
  };
  for (const Case& c : cases) {
    CBasicSettings context(c.low, c.high);
    CFuzzySet* set = context.createFuzzyNumber(c.x);
    ASSERT_NE(nullptr, dynamic_cast<CFuzzyQuadraticSet*>(set));
    expectParams(set, c.expected, 6, c.scaleLow, 1.0);
    delete set;
  }
}

TEST(BasicSettingsTest, CreateFuzzyNumberRefusesWhatCannotBeBuilt) {
  CBasicSettings context(0.0, 1.0);
  // A value outside the universe, NaN, a one-point universe or a reversed one each throw
  // runtime_error instead of building a set.
  EXPECT_THROW(context.createFuzzyNumber(1.5), std::runtime_error);
  EXPECT_THROW(context.createFuzzyNumber(-0.1), std::runtime_error);
  EXPECT_THROW(context.createFuzzyNumber(std::nan("")), std::runtime_error);
  CBasicSettings flat(3.0, 3.0);
  EXPECT_THROW(flat.createFuzzyNumber(3.0), std::runtime_error);
  CBasicSettings reversed(5.0, 1.0);
  EXPECT_THROW(reversed.createFuzzyNumber(3.0), std::runtime_error);
  // A symmetry flag gone stale after the bounds moved must not reach the
  // set's assertions either.
  CBasicSettings moved(-1.0, 1.0);
  moved.setUnivLow(-10.0);
  EXPECT_THROW(moved.createFuzzyNumber(-10.0), std::runtime_error);
}

TEST(BasicSettingsTest, ApproximateByUserTermTakesTheFirstHighestDegree) {
  CBasicSettings context(0.0, 10.0);
  CLingTerm term = notParsed();
  // With no user terms the result is 0 and the term keeps its codes.
  EXPECT_EQ(0, context.approximateByUserTerm(3.0, &term));
  EXPECT_EQ(-10, term.m_term);

  context.addUserTerm(kyn::makeNameList("a"), new CFuzzyTriangSet(0, 2, 4, 0, 10));
  context.addUserTerm(kyn::makeNameList("b"), new CFuzzyTriangSet(2, 4, 6, 0, 10));
  context.addUserTerm(kyn::makeNameList("c"), new CFuzzyTriangSet(6, 8, 10, 5, 10));
  struct Case {
    double x;
    int index;
  };
  // At 3 a and b both give 0.5; at 3.5 b gives 0.75 against 0.25; at 1 c is
  // asked outside its universe [5, 10] and counts as 0.
  const Case cases[] = {{3.0, 0}, {3.5, 1}, {7.0, 2}, {1.0, 0}, {5.0, 1}, {11.0, 0}};
  for (const Case& c : cases) {
    CLingTerm t = notParsed();
    // Each success returns 1 and marks the term as a user term, code -3, with the chosen index. At
    // 5 only b gives a degree, 0.5; at 11 every degree is 0, so the first term, index 0, wins the
    // tie.
    EXPECT_EQ(1, context.approximateByUserTerm(c.x, &t)) << c.x;
    EXPECT_EQ(-3, t.m_term);
    EXPECT_EQ(c.index, t.m_userTerm) << c.x;
  }
}

TEST(BasicSettingsTest, CopyUserTermsRemakesEachKindOverThisInterval) {
  CBasicSettings source(0.0, 10.0);
  source.addUserTerm(kyn::makeNameList("low,x", "lo"), new CFuzzyTriangSet(1, 2, 3, 0, 10));
  source.addUserTerm(kyn::makeNameList("mid"), new CFuzzyTrapezoidSet(1, 2, 3, 4, 0, 10));
  source.addUserTerm(kyn::makeNameList("q"), new CFuzzyQuadraticSet(0, 1, 2, 3, 4, 5, 0, 10));
  source.addUserTerm(kyn::makeNameList("g"), new CFuzzyGaussianSet(1, 2, 3, 4, 0, 10));

  CBasicSettings target(0.0, 5.0);
  target.addUserTerm(kyn::makeNameList("own"), new CFuzzyTriangSet(0, 0, 1, 0, 5));
  // Copies go after the target's own term at index 0, five terms in all, each rebuilt as the same
  // kind with the same parameters over the target's universe [0, 5]; 0 reports success.
  EXPECT_EQ(0, target.copyUserTerms(&source));
  ASSERT_EQ(5, target.getUserTermCount());

  CUserTerm* tri = target.getUserTerm(1);
  EXPECT_STREQ("low", tri->m_names[0]);
  EXPECT_STREQ("lo", tri->m_names[1]);
  EXPECT_EQ(nullptr, tri->m_names[2]);
  EXPECT_STREQ("triang", tri->m_set->getTypeName());
  const double triParams[] = {1, 2, 3};
  expectParams(tri->m_set, triParams, 3, 0.0, 5.0);

  EXPECT_STREQ("mid", target.getUserTerm(2)->m_names[0]);
  EXPECT_EQ(nullptr, target.getUserTerm(2)->m_names[1]);
  EXPECT_STREQ("trapezoid", target.getUserTerm(2)->m_set->getTypeName());
  const double trapParams[] = {1, 2, 3, 4};
  expectParams(target.getUserTerm(2)->m_set, trapParams, 4, 0.0, 5.0);
  EXPECT_STREQ("quadratic", target.getUserTerm(3)->m_set->getTypeName());
  const double quadParams[] = {0, 1, 2, 3, 4, 5};
  expectParams(target.getUserTerm(3)->m_set, quadParams, 6, 0.0, 5.0);
  EXPECT_STREQ("gaussian", target.getUserTerm(4)->m_set->getTypeName());
  const double gaussParams[] = {1, 2, 3, 4};
  expectParams(target.getUserTerm(4)->m_set, gaussParams, 4, 0.0, 5.0);

  // The copies are the target's own: the source can go first.
  EXPECT_NE(source.getUserTerm(0)->m_set, tri->m_set);

  // A context can copy its own terms.
  CBasicSettings self(0.0, 10.0);
  self.addUserTerm(kyn::makeNameList("t"), new CFuzzyTriangSet(1, 2, 3, 0, 10));
  // Copying from itself adds one copy of the single term, not copies of the copies being appended.
  self.copyUserTerms(&self);
  ASSERT_EQ(2, self.getUserTermCount());
  EXPECT_STREQ("t", self.getUserTerm(1)->m_names[0]);
}

TEST(BasicSettingsTest, CopyUserTermsRefusesSetsItCannotRemake) {
  CBasicSettings target(0.0, 5.0);

  CBasicSettings discrete(0.0, 10.0);
  const double degrees[] = {0, 1, 0};
  discrete.addUserTerm(kyn::makeNameList("ok"), new CFuzzyTriangSet(1, 2, 3, 0, 10));
  discrete.addUserTerm(kyn::makeNameList("d"), new CFuzzyDiscreteSet(3, degrees, 0, 10));
  // The discrete set is refused, and the throw leaves the target without any copied term, not even
  // the triangle 'ok' listed before it.
  EXPECT_THROW(target.copyUserTerms(&discrete), std::runtime_error);
  EXPECT_EQ(0, target.getUserTermCount());  // nothing half-copied

  CBasicSettings wide(0.0, 10.0);
  wide.addUserTerm(kyn::makeNameList("w"), new CFuzzyTriangSet(1, 2, 8, 0, 10));
  // A triangle reaching 8 does not fit the target's [0, 5] and is refused the same way.
  EXPECT_THROW(target.copyUserTerms(&wide), std::runtime_error);
  EXPECT_EQ(0, target.getUserTermCount());

  CBasicSettings flat(2.0, 2.0);
  CBasicSettings gauss(0.0, 10.0);
  gauss.addUserTerm(kyn::makeNameList("g"), new CFuzzyGaussianSet(1, 2, 3, 4, 0, 10));
  // A target whose universe is the single point 2 refuses the gaussian term.
  EXPECT_THROW(flat.copyUserTerms(&gauss), std::runtime_error);
}

TEST(BasicSettingsTest, TermToTextStaysInsideTheCallersStorage) {
  CBasicSettings context(0.0, 10.0);
  context.addUserTerm(kyn::makeNameList("rather_long_name"), new CFuzzyTriangSet(0, 0, 5, 0, 10));

  CLingTerm user;
  user.m_term = -3;
  user.m_userTerm = 0;
  char out[32];
  // termToText returns the caller's buffer and writes a user term by its first name.
  EXPECT_EQ(out, context.termToText(&user, out, sizeof out));
  EXPECT_STREQ("rather_long_name", out);

  std::memset(out, '#', sizeof out);
  // Size 5 keeps four characters and a terminator; no byte past the size changes.
  context.termToText(&user, out, 5);
  EXPECT_STREQ("rath", out);
  for (int i = 5; i < 32; ++i) EXPECT_EQ('#', out[i]);

  // A standard term is written as getName writes it, with short names and the sign.
  CLingTerm standard(2, 2, 0, 0);
  standard.m_sign = -1;
  context.termToText(&standard, out, sizeof out);
  EXPECT_STREQ("-ve bi", out);

  user.m_userTerm = 1;
  // A user index past the single term trips the array's index assertion.
  EXPECT_KYN_ASSERT(context.termToText(&user, out, sizeof out), "nIndex >= 0 && nIndex < m_nSize");
}

TEST(BasicSettingsTest, OverlayTermWritesTheUnparsedTermBack) {
  // No expression language in a basic context: both texts stay not parsed,
  // so the result is the not-parsed term's text.
  CBasicSettings context(0.0, 10.0);
  char text[16] = "very small";
  EXPECT_EQ(text, context.overlayTerm(text, sizeof text, "big"));
  EXPECT_STREQ("N/A", text);

  char small[8];
  std::memset(small, '#', sizeof small);
  std::strcpy(small, "sm");
  // Size 3 cuts 'N/A' to 'N/' and leaves every byte past the third as it was.
  context.overlayTerm(small, 3, "bi");
  EXPECT_STREQ("N/", small);
  for (int i = 3; i < 8; ++i) EXPECT_EQ('#', small[i]);
}

}  // namespace
