/*
 * Tests CFEParser, which scans and parses linguistic expressions such as "not (very small) or
 * about 3" into nodes built by a factory. Here that factory is a CountingFactory, which logs each
 * create call and counts the nodes still alive. Tests compare the long and short printed forms,
 * the ordered create calls, or the node fields of a parse. For an error they check the message,
 * the position and the text, that no node of the parse is left alive, and that the previous result
 * is kept. Further tests drive the scanner through setInput and lex, check the keyword table, user
 * terms, white space, numerals, the locale and the stack depth limit, and end with BaseParser's
 * word matching.
 */
#include "parser_expression/FEParser.h"

#include <gtest/gtest.h>

#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include "counting_factory.h"
#include "parser_expression/expr.h"
#include "parser_expression/hedge_model.h"
#include "support/syntax_error.h"

namespace {

using Calls = std::vector<std::string>;

// One parser over a counting factory in a one-sided or a both-sided context
// of the built-in hedge model. The factory is declared first: the parser's
// last result dies before it.
class ParserTest : public ::testing::Test {
 protected:
  // The contexts are built before the factory, which keeps a pointer to oneSided. Tests switch the
  // factory to bothSided where signs are allowed.
  ParserTest()
      : oneSided(false, CExprModel::getDefault()),
        bothSided(true, CExprModel::getDefault()),
        factory(&oneSided),
        parser(&factory) {}

  std::string longText(const char* text) { return parser.parse(text)->toString(true); }
  std::string shortText(const char* text) { return parser.parse(text)->toString(false); }

  // The create calls that parsing text makes.
  Calls callsOf(const char* text) {
    // Cleared first, so only this parse's calls are returned.
    factory.m_calls.clear();
    parser.parse(text);
    return factory.m_calls;
  }

  // Parses text expecting an error; afterwards no node of that parse may be
  // alive and the previous result must still be the parser's.
  void expectError(const char* text, const std::string& message, int position) {
    SCOPED_TRACE(std::string("text \"") + text + "\"");
    // An unchanged alive count shows that every node the failed parse built was freed. The
    // unchanged pointer shows that a failure keeps the last result.
    const int aliveBefore = factory.alive();
    ELingExprBase* const previous = parser.m_result.get();
    try {
      parser.parse(text);
      ADD_FAILURE() << "no error";
    } catch (const syntax_expression& e) {
      EXPECT_EQ(message, e.what());
      EXPECT_EQ(position, e.m_position);
      EXPECT_EQ(std::string(text), e.getText());
    }
    EXPECT_EQ(aliveBefore, factory.alive());
    EXPECT_EQ(previous, parser.m_result.get());
    EXPECT_TRUE(parser.exprList.empty());
  }

  CExprContext oneSided;
  CExprContext bothSided;
  CountingFactory factory;
  CFEParser parser;
};

struct Printed {
  const char* text;
  const char* longForm;
  const char* shortForm;
};

TEST_F(ParserTest, ParsesAndPrintsTheExpressionLanguage) {
  // Hedges and atomic terms need no word boundary, so "verysmall" reads as very small. Nested
  // brackets collapse to one pair. A plus before a numeral is dropped, and one before not moves
  // onto the term. A numeral may lack an integer or a fraction part and may have an exponent, and
  // 1e-400 underflows to 0.
  const Printed cases[] = {
      {"very small", "very small", "ve sm"},
      {"small", "small", "sm"},
      {"verysmall", "very small", "ve sm"},
      {"  ml   bi ", "more or less big", "ml bi"},
      {"very very roughly medium", "very very roughly medium", "vv me"},
      {"typically medium", "typically medium", "ty me"},
      {"roughly zero", "roughly zero", "ro ze"},
      {"+small", "+small", "+sm"},
      {"+ extremely big", "+extremely big", "+ex bi"},
      {"at least medium", "at least medium", "atl me"},
      {"atl medium", "at least medium", "atl me"},
      {"at most small", "at most small", "atm sm"},
      {"atm sm", "at most small", "atm sm"},
      {"no small", "not small", "no sm"},
      {"not (very small)", "not (very small)", "no (ve sm)"},
      {"not (not small)", "not (not small)", "no (no sm)"},
      {"+not small", "not +small", "no +sm"},
      {"not (roughly big) or about 3", "not (roughly big) or about 3", "no (ro bi) or about 3"},
      {"about 0.25", "about 0.25", "about 0.25"},
      {"about -2", "about -2", "about -2"},
      {"((small))", "(small)", "(sm)"},
      {"(small and big) or medium", "(small and big) or medium", "(sm and bi) or me"},
      {"at least (small or big)", "at least (small or big)", "atl (sm or bi)"},
      {"\tundef", "undef", "undef"},
      {"ignor", "ignor", "ignor"},
      {"0.7", "0.7", "0.7"},
      {"-3", "-3", "-3"},
      {"+0.5", "0.5", "0.5"},
      {"5.", "5", "5"},
      {".25", "0.25", "0.25"},
      {"1e2", "100", "100"},
      {"2.5E-1", "0.25", "0.25"},
      {"1e-400", "0", "0"},
  };
  for (const Printed& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.longForm, longText(c.text));
    EXPECT_EQ(c.shortForm, shortText(c.text));
  }
}

TEST_F(ParserTest, BuildsNodesInTheGrammarsOrder) {
  // Calls come in creation order, operands before their node, so the list shows the grouping.
  // binary(0) is and, binary(1) is or. and binds tighter than or, and both group to the left. not
  // and at least take only the next term. about 3 gives fuzzyNumber(-2, 3), -2 being about's value
  // in the keyword table.
  struct Case {
    const char* text;
    Calls calls;
  } cases[] = {
      // hedge indexes: 2 very, 3 the default hedge, 5 roughly; atomic: 1 small, 2 medium, 3 big
      {"very small", {"fuzzyTerm(2,1)"}},
      {"small or big and medium",
       {"fuzzyTerm(3,1)", "fuzzyTerm(3,3)", "fuzzyTerm(3,2)", "binary(0)", "binary(1)"}},
      {"small and big or medium",
       {"fuzzyTerm(3,1)", "fuzzyTerm(3,3)", "binary(0)", "fuzzyTerm(3,2)", "binary(1)"}},
      {"small or big or medium",
       {"fuzzyTerm(3,1)", "fuzzyTerm(3,3)", "binary(1)", "fuzzyTerm(3,2)", "binary(1)"}},
      {"small and big and medium",
       {"fuzzyTerm(3,1)", "fuzzyTerm(3,3)", "binary(0)", "fuzzyTerm(3,2)", "binary(0)"}},
      {"not small and big", {"fuzzyTerm(3,1)", "negation", "fuzzyTerm(3,3)", "binary(0)"}},
      {"at least small or big", {"fuzzyTerm(3,1)", "atLeast", "fuzzyTerm(3,3)", "binary(1)"}},
      {"atm small and big", {"fuzzyTerm(3,1)", "atMost", "fuzzyTerm(3,3)", "binary(0)"}},
      {"small or (big or medium)",
       {"fuzzyTerm(3,1)", "fuzzyTerm(3,3)", "fuzzyTerm(3,2)", "binary(1)", "binary(1)"}},
      {"not (roughly big) or about 3",
       {"fuzzyTerm(5,3)", "negation", "fuzzyNumber(-2,3)", "binary(1)"}},
      {"+not small", {"fuzzyTerm(3,1)", "negation"}},
      {"undef", {"undef"}},
      {"ignor", {"ignor"}},
      {"-3", {"singleton(-3)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.calls, callsOf(c.text));
  }
}

TEST_F(ParserTest, SetsNodeFieldsAsWritten) {
  refc::CountedPtr<ELingExprBase> e = parser.parse("about 3");
  ASSERT_EQ(EXPR_FUZZY_NUMBER, e->m_type);
  EXPECT_EQ(HEDGE_ABOUT, dynamic_cast<EFuzzyNumberBase&>(*e).m_hedge);
  EXPECT_EQ(3.0, dynamic_cast<EFuzzyNumberBase&>(*e).m_value);

  // Signs need the both-sided context. -ro bi gives sign -1, hedge 5 (roughly) and atomic 3 (big),
  // and the term keeps the factory's context.
  factory.m_context = &bothSided;
  e = parser.parse("-ro bi");
  const EFuzzyTermBase& term = dynamic_cast<EFuzzyTermBase&>(*e);
  EXPECT_EQ(-1, term.m_sign);
  EXPECT_EQ(5, term.m_hedge);
  EXPECT_EQ(3, term.m_atomic);
  EXPECT_EQ(&bothSided, term.m_context);
  EXPECT_FALSE(term.m_inBrackets);

  // Brackets set m_inBrackets on the term itself, and an unsigned term has sign 0.
  e = parser.parse("(small)");
  EXPECT_TRUE(e->m_inBrackets);
  EXPECT_EQ(0, dynamic_cast<EFuzzyTermBase&>(*e).m_sign);

  // The leading plus moves onto the negated term, which carries sign 1.
  e = parser.parse("+not small");
  ASSERT_EQ(EXPR_NEGATION, e->m_type);
  EXPECT_EQ(1, dynamic_cast<EFuzzyTermBase&>(*dynamic_cast<ENegationExprBase&>(*e).m_expr).m_sign);
}

TEST_F(ParserTest, ReportsEveryErrorAtItsPosition) {
  // Positions count from 0. A parse error points at the offending token or at the end of the text:
  // "   " fails at 3, and "about small" fails at 6, where a numeral is expected. A numeral
  // followed by a letter fails at the numeral's start ("0.5x" at 0), but "smallx" fails at the x.
  // A negation error falls at the token after the operand, a hedge mismatch at the end of the
  // hedge word (9 after typically), and a sign error at the token after the sign.
  struct Case {
    const char* text;
    const char* message;
    int position;
  } cases[] = {
      {"", "parse error", 0},
      {"   ", "parse error", 3},
      {"and", "parse error", 0},
      {"very", "parse error", 4},
      {"about", "parse error", 5},
      {"about small", "parse error", 6},
      {"(3)", "parse error", 1},
      {"not 3", "parse error", 4},
      {"(undef)", "parse error", 1},
      {"undef and small", "parse error", 6},
      {"small and undef", "parse error", 10},
      {"small and", "parse error", 9},
      {"(small", "parse error", 6},
      {"small )", "parse error", 6},
      {"small big", "parse error", 6},
      {"smallx", "parse error", 5},
      {"0.5x", "parse error", 0},
      {"small # big", "parse error", 6},
      {"1,5", "parse error", 1},
      {"not very small", "Negation is not applicable.", 14},
      {"not not small", "Negation is not applicable.", 13},
      {"not very small or big", "Negation is not applicable.", 15},
      {"+not very small", "Negation is not applicable.", 15},
      {"not undef", "parse error", 4},
      {"very zero", "Not allowed combination of modifier and hedge", 4},
      {"typically small", "Not allowed combination of modifier and hedge", 9},
      {"small or extremely medium", "Not allowed combination of modifier and hedge", 18},
      {"-small", "Not allowed sign", 1},
      {"- small", "Not allowed sign", 2},
      {"small or -big", "Not allowed sign", 10},
      {"- not small", "Not allowed sign", 2},
  };
  for (const Case& c : cases) expectError(c.text, c.message, c.position);
}

TEST_F(ParserTest, NotANumberInfinityHexAndOverflowAreNoNumbers) {
  // nan, inf and hex forms are not numerals, and an exponent needs digits. A value beyond double
  // range is rejected, unlike an underflow. Each error falls at the numeral's start.
  struct Case {
    const char* text;
    int position;
  } cases[] = {
      {"nan", 0},          {"NAN", 0},       {"inf", 0},        {"-inf", 1},
      {"infinity", 0},     {"0x10", 0},      {"0x1p3", 0},      {"1e999", 0},
      {"about nan", 6},    {"about inf", 6}, {"about 0x10", 6}, {"about 1e400", 6},
      {"about -1e400", 6}, {"1e", 0},        {"1e+", 0},
  };
  factory.m_context = &bothSided;  // so that "-inf" shows the error of "inf"
  for (const Case& c : cases) expectError(c.text, "parse error", c.position);
  // m_calls is never cleared in this test, so the empty list proves that none of the fifteen texts
  // built a node.
  EXPECT_EQ(Calls{}, factory.m_calls);
}

// Formatted number input skips white space before the numeral; blanks and
// tabs are skipped by the scanner anyway, line breaks only there.
TEST_F(ParserTest, WhiteSpaceInFrontOfANumeralBelongsToIt) {
  EXPECT_EQ(Calls{"singleton(3)"}, callsOf("\n3"));
  EXPECT_EQ("about 0.5", longText("about\r\n0.5"));
  EXPECT_EQ("about -2", longText("about \f-2"));
  EXPECT_EQ("0.25", longText("\v 2.5e-1 "));
  // Elsewhere these characters are errors where they stand: at 0 for a lone newline or one before
  // small, at 5 after small, and at 1 after a sign, where no numeral starts.
  expectError("\n", "parse error", 0);
  expectError("small\r", "parse error", 5);
  expectError("\nsmall", "parse error", 0);
  factory.m_context = &bothSided;
  expectError("-\n3", "parse error", 1);
}

TEST_F(ParserTest, SignsAreAllowedInBothSidedContexts) {
  factory.m_context = &bothSided;
  // A sign may be separated from its term by blanks, and before not it is printed inside the
  // negation. It cannot precede a bracket, about or the end of the text, and each of these errors
  // falls just after the sign.
  EXPECT_EQ("-very small", longText("-very small"));
  EXPECT_EQ("-ve sm", shortText("- very small"));
  EXPECT_EQ("not -small", longText("-not small"));
  EXPECT_EQ("not -small", longText("not -small"));
  EXPECT_EQ("-small or +big", longText("-small or +big"));
  expectError("-very zero", "Not allowed combination of modifier and hedge", 5);
  expectError("-(small)", "parse error", 1);
  expectError("-about 3", "parse error", 1);
  expectError("-", "parse error", 1);
}

TEST_F(ParserTest, ErrorCarriesMessagePositionAndText) {
  try {
    parser.parse("undef and small");
    FAIL() << "no error";
  } catch (const syntax_expression& e) {
    EXPECT_STREQ("parse error", e.what());
    // message() appends the position to the text of what().
    EXPECT_STREQ("parse error at position: 6", e.message());
    EXPECT_EQ("undef and small", e.getText());
  }
  // A sign error throws the more specific syntax_not_allowed_sign.
  EXPECT_THROW(parser.parse("-small"), syntax_not_allowed_sign);
}

TEST_F(ParserTest, UserTermsComeBeforeKeywordsAndModelWords) {
  // ignor and small here are user terms 1 and 2, matched before the keyword and the atomic term of
  // the same spelling. A name may contain a blank, and the empty name at index 3 is skipped.
  factory.m_userTerms = {"warm", "ignor", "small", "", "hot pink"};
  EXPECT_EQ(Calls{"userTerm(0)"}, callsOf("warm"));
  EXPECT_EQ(Calls{"userTerm(1)"}, callsOf("ignor"));
  EXPECT_EQ(Calls{"userTerm(2)"}, callsOf("small"));
  EXPECT_EQ("hot pink", longText("hot pink"));
  EXPECT_EQ(10.0, parser.parse("ignor")->getWeight());
  EXPECT_EQ("not warm or (hot pink)", longText("not warm or (hot pink)"));
  // The empty name names nothing; "(" is read as the bracket it is.
  EXPECT_EQ(Calls{"fuzzyTerm(3,2)"}, callsOf("(medium)"));
  // A user term is a whole word and takes neither hedge nor sign.
  expectError("warmer", "parse error", 0);
  // very warm fails at 5, where the hedge needs an atomic term. In the one-sided context a sign is
  // refused as a sign; in the both-sided one it is read but cannot take a user term.
  expectError("very warm", "parse error", 5);
  expectError("-warm", "Not allowed sign", 1);
  factory.m_context = &bothSided;
  expectError("-warm", "parse error", 1);
}

TEST_F(ParserTest, EachTextSeesTheCurrentUserTerms) {
  factory.m_userTerms = {"warm"};
  EXPECT_EQ(Calls{"userTerm(0)"}, callsOf("warm"));
  factory.m_userTerms = {"cold", "warm"};
  // The names are read again for each parse: warm is now index 1 and cold index 0, and after
  // clear, warm is no word at all.
  EXPECT_EQ((Calls{"userTerm(1)", "userTerm(0)", "binary(1)"}), callsOf("warm or cold"));
  factory.m_userTerms.clear();
  expectError("warm", "parse error", 0);
  // The scanner alone reads them too.
  factory.m_userTerms = {"hot"};
  parser.setInput("hot");
  // The user term's index goes to m_tokenValue and its text to m_atomText.
  EXPECT_EQ(CFEParser::USERTERM, parser.lex());
  EXPECT_EQ(0, parser.m_tokenValue.index);
  EXPECT_EQ("hot", parser.m_atomText);
}

TEST_F(ParserTest, TheFirstMatchingUserTermWins) {
  factory.m_userTerms = {"hot", "hot pink", "and"};
  // "hot" matches in front of " pink", so "hot pink" is never reached.
  expectError("hot pink", "parse error", 4);
  // A user term called "and" hides the connective.
  expectError("hot and hot", "parse error", 4);
}

TEST_F(ParserTest, ScannerReadsTokensWithPositionsAndValues) {
  // at most ends at the minus, which counts as a delimiter, and -3 is one numeral starting at the
  // sign. x is returned as its own character, and END repeats once the text is used up.
  parser.setInput("  at most-3 ve sm x");
  struct Expected {
    int token;
    int start;
  } tokens[] = {{CFEParser::ATMOST, 2},
                {CFEParser::NUMBER, 9},
                {CFEParser::HEDGE, 12},
                {CFEParser::ATOM, 15},
                {'x', 18},
                {CFEParser::END, 19},
                {CFEParser::END, 19}};
  for (const Expected& t : tokens) {
    EXPECT_EQ(t.token, parser.lex());
    EXPECT_EQ(t.start, parser.m_tokenStart);
    if (t.token == CFEParser::ATMOST) {
      // Keyword value 3 for at most, hedge index 2 for ve, atomic index 1 for sm.
      EXPECT_EQ(3, parser.m_tokenValue.index);
    } else if (t.token == CFEParser::NUMBER) {
      EXPECT_EQ(-3.0, parser.m_tokenValue.number);
    } else if (t.token == CFEParser::HEDGE) {
      EXPECT_EQ(2, parser.m_tokenValue.index);
    } else if (t.token == CFEParser::ATOM) {
      EXPECT_EQ(1, parser.m_tokenValue.index);
    }
  }
  EXPECT_EQ("ve", parser.m_hedgeText);
  EXPECT_EQ("sm", parser.m_atomText);

  // Keywords need a word boundary, hedges and atomic terms do not.
  parser.setInput("nothing");
  // With no boundary after no, nothing is no keyword, so lex returns its first character. no( ends
  // at a delimiter and reads as not, value -3, while smallish stops at 5 after the atomic term
  // small.
  EXPECT_EQ('n', parser.lex());
  parser.setInput("no(");
  EXPECT_EQ(CFEParser::NOT, parser.lex());
  EXPECT_EQ(-3, parser.m_tokenValue.index);
  parser.setInput("smallish");
  EXPECT_EQ(CFEParser::ATOM, parser.lex());
  EXPECT_EQ(5, parser.m_pos);
}

TEST_F(ParserTest, KeywordTableIsSearchedInItsOrder) {
  // The rows end with a null text. Short and long spellings share a token and a value.
  const char* texts[] = {"and", "or",  "about",    "ignor", "undef",  "no",
                         "not", "atl", "at least", "atm",   "at most"};
  const int tokens[] = {CFEParser::AND,     CFEParser::OR,     CFEParser::ABOUT, CFEParser::IGNOR,
                        CFEParser::UNDEF,   CFEParser::NOT,    CFEParser::NOT,   CFEParser::ATLEAST,
                        CFEParser::ATLEAST, CFEParser::ATMOST, CFEParser::ATMOST};
  const int values[] = {0, 1, -2, 0, 0, -3, -3, 2, 2, 3, 3};
  int row = 0;
  for (; CFEParser::keywordTable[row].text; ++row) {
    // Stops before indexing past the expected arrays if the table grows.
    ASSERT_LT(row, 11);
    EXPECT_STREQ(texts[row], CFEParser::keywordTable[row].text);
    EXPECT_EQ(tokens[row], CFEParser::keywordTable[row].token);
    EXPECT_EQ(values[row], CFEParser::keywordTable[row].value);
    parser.setInput(texts[row]);
    EXPECT_EQ(tokens[row], parser.lex());
  }
  EXPECT_EQ(11, row);
}

TEST_F(ParserTest, KeepsTheLastResultAndRecoversAfterAFailedParse) {
  refc::CountedPtr<ELingExprBase> first = parser.parse("very small");
  // The parser keeps its own reference to the last result, so the node outlives the caller's
  // pointer.
  EXPECT_EQ(2, first.useCount());  // the caller's and the parser's
  EXPECT_EQ(1, factory.alive());
  first.release();
  EXPECT_EQ(1, factory.alive());  // the parser still holds it

  expectError("small and big or not very small", "Negation is not applicable.", 31);
  expectError("small and big )", "parse error", 14);
  EXPECT_EQ("very small", parser.m_result->toString(true));

  parser.checkSyntax("big or medium");
  // big, medium and their or node remain. The very small tree went when the new result replaced
  // it, and the failed checkSyntax leaves the three as they are.
  EXPECT_EQ(3, factory.alive());  // the previous result is released
  EXPECT_EQ("big or medium", parser.m_result->toString(true));
  EXPECT_THROW(parser.checkSyntax("or"), syntax_expression);
  EXPECT_EQ(3, factory.alive());
}

TEST_F(ParserTest, AFailingFactoryLeavesNothingBehind) {
  parser.parse("small");
  // For each failAt the parse must throw std::runtime_error, free every node built so far, and
  // keep small as the only live node and the result.
  for (int failAt = 1; failAt <= 5; ++failAt) {
    SCOPED_TRACE(failAt);
    factory.m_calls.clear();
    factory.m_failAt = failAt;
    EXPECT_THROW(parser.parse("small and big or not medium"), std::runtime_error);
    EXPECT_EQ(1, factory.alive());
    EXPECT_TRUE(parser.exprList.empty());
    EXPECT_EQ("small", parser.m_result->toString(true));
  }
  factory.m_failAt = 0;
  // With failures off, the same text parses in full.
  EXPECT_EQ("small and big or not medium", longText("small and big or not medium"));
}

TEST_F(ParserTest, NestingIsBoundedByTheParserStack) {
  // The stack holds the start state, one state per open bracket and three
  // for the innermost fuzzy term (mark, hedge-opt, atomic term): 10000
  // entries is one too many.
  const std::string ok = std::string(9995, '(') + "small" + std::string(9995, ')');
  refc::CountedPtr<ELingExprBase> deep = parser.parse(ok.c_str());
  EXPECT_EQ("(small)", deep->toString(true));

  const std::string tooDeep = std::string(9996, '(') + "small" + std::string(9996, ')');
  // 9996 brackets need exactly 10000 entries. The overflow is reported at 9996, where small
  // starts.
  expectError(tooDeep.c_str(), "parser stack overflow", 9996);

  // The state pushed for the 9999th operator fills the stack.
  std::string chain;
  for (int i = 0; i < 20000; ++i) chain += "at least ";
  chain += "small";
  // 9998 operators of 9 characters each put the 9999th at 89982.
  expectError(chain.c_str(), "parser stack overflow", 9 * 9998);

  // Deep but admissible trees are built and freed.
  std::string atMost;
  for (int i = 0; i < 9990; ++i) atMost += "atm ";
  atMost += "big";
  deep = parser.parse(atMost.c_str());
  EXPECT_EQ(EXPR_AT_MOST, deep->m_type);
  // 9990 at most nodes plus the term big. All of them are freed once the parser's result is
  // replaced by small.
  EXPECT_EQ(9991, factory.alive());
  deep.release();
  parser.parse("small");
  EXPECT_EQ(1, factory.alive());

  // A chain of connectives nests its left operands without growing the
  // stacks; its tree may be as deep as the stacks could nest, no deeper.
  for (const char* connective : {" or ", " and "}) {
    SCOPED_TRACE(connective);
    std::string chain = "ze";
    for (int i = 0; i < 9999; ++i) chain += std::string(connective) + "ze";
    deep = parser.parse(chain.c_str());  // 9999 binary nodes: 10000 levels
    EXPECT_EQ(EXPR_BINARY, deep->m_type);
    deep.release();
    const std::string oneMore = chain + connective + "ze";
    // One more operand overflows at the end of the text. With two more, the error comes at the
    // first letter of the connective after the 10000th operand.
    expectError(oneMore.c_str(), "parser stack overflow", static_cast<int>(oneMore.size()));
    const std::string twoMore = oneMore + connective + "ze";
    expectError(twoMore.c_str(), "parser stack overflow", static_cast<int>(oneMore.size() + 1));
  }
  // not (at least^4998 small) has 5000 levels, each "and" adds one.
  std::string mixed = "not (";
  for (int i = 0; i < 4998; ++i) mixed += "at least ";
  mixed += "small)";
  for (int i = 0; i < 5000; ++i) mixed += " and -small";
  // Signs need the both-sided context, which is set back to one-sided afterwards.
  factory.m_context = &bothSided;
  deep = parser.parse(mixed.c_str());
  deep.release();
  mixed += " and -small";
  expectError(mixed.c_str(), "parser stack overflow", static_cast<int>(mixed.size()));
  factory.m_context = &oneSided;

  // A failure deep inside many unattached subtrees frees them all.
  std::string open;
  for (int i = 0; i < 3000; ++i) open += "small and (";
  open += "big";
  // 3000 brackets stay open when the text ends after big, so the error falls at its end, and every
  // pending subtree must be freed.
  expectError(open.c_str(), "parse error", static_cast<int>(open.size()));
}

TEST_F(ParserTest, NumbersIgnoreTheProcessLocale) {
  struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
    char do_thousands_sep() const override { return '.'; }
  };
  // A comma decimal point and a dot thousands separator become the global locale, yet the parser
  // must still read and print a dot. The old locale is restored at the end, which every path
  // reaches because EXPECT failures do not return.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  EXPECT_EQ("about 1234.5", longText("about 1234.5"));
  EXPECT_EQ("0.25", longText("0.25"));
  std::locale::global(previous);
}

// A factory with nothing but the twelve operations: the parser reads with
// the default hedge model in a one-sided context.
class TwelveOperations : public IExprBuilderFactory {
 public:
  // Each override forwards to the counting factory, but the class supplies no context, so the
  // parser reports none.
  int getUserTermCount() override { return m_inner.getUserTermCount(); }
  std::string getUserTermName(int n) override { return m_inner.getUserTermName(n); }
  ELingExprBase* createUndef() override { return m_inner.createUndef(); }
  ELingExprBase* createIgnor() override { return m_inner.createIgnor(); }
  ELingExprBase* createNegation(ELingExprBase* e) override { return m_inner.createNegation(e); }
  ELingExprBase* createAtLeast(ELingExprBase* e) override { return m_inner.createAtLeast(e); }
  ELingExprBase* createAtMost(ELingExprBase* e) override { return m_inner.createAtMost(e); }
  ELingExprBase* createBinary(ELingExprBase* l, int c, ELingExprBase* r) override {
    return m_inner.createBinary(l, c, r);
  }
  ELingExprBase* createUserTerm(int i) override { return m_inner.createUserTerm(i); }
  ELingExprBase* createFuzzyTerm(int h, int a) override { return m_inner.createFuzzyTerm(h, a); }
  ELingExprBase* createFuzzyNumber(int h, double v) override {
    return m_inner.createFuzzyNumber(h, v);
  }
  ELingExprBase* createSingleton(double v) override { return m_inner.createSingleton(v); }

  CountingFactory m_inner;
};

TEST(ParserWithoutContext, UsesTheDefaultModelOneSided) {
  TwelveOperations factory;
  CFEParser parser(&factory);
  EXPECT_EQ(nullptr, parser.getContext());
  // Without a context, hedges and negation work, but signs are refused and very zero is not
  // allowed.
  EXPECT_EQ("ve sm or no (ml bi)", parser.parse("very small or not (ml big)")->toString(false));
  EXPECT_THROW(parser.parse("-small"), syntax_not_allowed_sign);
  EXPECT_THROW(parser.parse("very zero"), syntax_expression);
  // The held result: two terms, the negation and the or node.
  EXPECT_EQ(4, factory.m_inner.alive());
}

TEST(ParserContext, IsTheFactorysContext) {
  CExprContext context(true, CExprModel::getDefault());
  CountingFactory factory(&context);
  CFEParser parser(&factory);
  EXPECT_EQ(&context, parser.getContext());
}

TEST(BaseParserTest, MatchesWordsAndSkipsBlanks) {
  BaseParser p;
  p.setInput(" \t small(x) ");
  // skipBlanks moves to the first non-blank and returns it: space, tab and space put s at 3.
  EXPECT_EQ('s', p.skipBlanks());
  EXPECT_EQ(3, p.m_pos);
  // matchWord advances only on a whole word. readWord returns the word without moving, so the
  // later match runs from 3 to 8.
  EXPECT_FALSE(p.matchWord("sma"));  // a letter follows
  EXPECT_EQ(3, p.m_pos);
  EXPECT_FALSE(p.matchWord("smalls"));
  EXPECT_EQ("small", p.readWord());
  EXPECT_TRUE(p.matchWord("small"));
  EXPECT_EQ(8, p.m_pos);
  // Tab is a blank but a line break is not. Brackets and the terminating zero count as delimiters.
  EXPECT_TRUE(BaseParser::isBlank('\t'));
  EXPECT_FALSE(BaseParser::isBlank('\n'));
  EXPECT_TRUE(BaseParser::isDelimiter('('));
  EXPECT_TRUE(BaseParser::isDelimiter(0));
  EXPECT_FALSE(BaseParser::isDelimiter('x'));

  p.setInput("big");
  EXPECT_TRUE(p.matchWord("big"));  // the end of the text is no letter
  EXPECT_EQ(0, p.skipBlanks());
  // A null input becomes the empty text.
  p.setInput(nullptr);
  EXPECT_EQ("", p.m_input);
}

}  // namespace
