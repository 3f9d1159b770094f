// The rule-base scanner on its own: longest match with the first listed
// pattern winning ties, start conditions, line counting, token values, the
// fixed input buffer and the start-condition stack.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "rbfile/detail/rb_read_lexer.h"
#include "rbfile/rb_read_error.h"

namespace {

struct Tok {
  int code;
  std::string text;   // the scanner's token text
  std::string value;  // the text value, when the token has one
  int line;
  int integer;
  double real;
  size_t depth;  // entries on the scanner's start-condition stack after the token
};

// Every token of `input` up to the end of the input (which is included).
std::vector<Tok> scan(const std::string& input, int limit = 100000) {
  std::istringstream in(input);
  RBLexer lexer(&in);
  std::vector<Tok> tokens;
  for (int i = 0; i < limit; ++i) {
    RBValue value;
    const int code = lexer.lex(&value);
    Tok t{code,
          lexer.m_text,
          value.m_text ? value.m_text : "",
          lexer.m_line,
          value.m_integer,
          value.m_real,
          lexer.m_startConditionStack.size()};
    free(value.m_text);
    tokens.push_back(t);
    if (code == RB_END) break;
  }
  return tokens;
}

std::vector<int> codes(const std::vector<Tok>& tokens) {
  std::vector<int> out;
  for (const Tok& t : tokens) out.push_back(t.code);
  return out;
}

// Scans `body` in the header's start condition (after a minimal comment).
std::vector<Tok> scanHeader(const std::string& body) {
  std::vector<Tok> all = scan("!COMMENT!\n\n!END_COMMENT!\n" + body);
  return std::vector<Tok>(all.begin() + 3, all.end());
}

// Scans `body` inside a variable block.
std::vector<Tok> scanVariable(const std::string& body) {
  std::vector<Tok> all = scanHeader("AntVariable1\n" + body);
  return std::vector<Tok>(all.begin() + 1, all.end());
}

}  // namespace

TEST(RBLexer, CommentBlockGivesOpenBodyCloseWithLines) {
  const std::vector<Tok> t = scan("  \n!COMMENT!\nfirst\nsecond\n!END_COMMENT!\nInfMethod");
  ASSERT_EQ(5u, t.size());
  EXPECT_EQ(RB_COMMENT_OPEN, t[0].code);
  EXPECT_EQ(3, t[0].line);  // its own newline is counted already
  EXPECT_EQ(RB_COMMENT_BODY, t[1].code);
  EXPECT_EQ("first\nsecond", t[1].value);
  EXPECT_EQ(RB_COMMENT_CLOSE, t[2].code);
  EXPECT_EQ(5, t[2].line);
  EXPECT_EQ(RB_INF_METHOD, t[3].code);
  EXPECT_EQ(6, t[3].line);
  EXPECT_EQ(RB_END, t[4].code);
  EXPECT_EQ("", t[4].text);
}

TEST(RBLexer, CommentEdgeCases) {
  // A single empty line is an empty description.
  std::vector<Tok> t = scan("!COMMENT!\n\n!END_COMMENT!\n");
  EXPECT_EQ(RB_COMMENT_BODY, t[1].code);
  EXPECT_EQ("", t[1].value);
  // An end marker right after the opening line is a description line.
  t = scan("!COMMENT!\n!END_COMMENT!\nx\n!END_COMMENT!\n");
  EXPECT_EQ("!END_COMMENT!\nx", t[1].value);
  // A longer line that starts with the marker is a description line too.
  t = scan("!COMMENT!\n!END_COMMENT!!\n!END_COMMENT!\n");
  EXPECT_EQ("!END_COMMENT!!", t[1].value);
  // "!COMMENT!" as a non-final description line re-opens: its token text
  // carries the lines gathered before it.
  t = scan("!COMMENT!\na\n!COMMENT!\nb\n!END_COMMENT!\n");
  EXPECT_EQ(RB_COMMENT_OPEN, t[1].code);
  EXPECT_EQ("a\n!COMMENT!\n", t[1].text);
  EXPECT_EQ(4, t[1].line);
  // ... but as the last line it belongs to the description.
  t = scan("!COMMENT!\na\n!COMMENT!\n!END_COMMENT!\n");
  EXPECT_EQ("a\n!COMMENT!", t[1].value);
  // A block that never closes ends with the end of the input, empty token.
  t = scan("!COMMENT!\na\nb\n");
  ASSERT_EQ(2u, t.size());
  EXPECT_EQ(RB_END, t[1].code);
  EXPECT_EQ("", t[1].text);
  EXPECT_EQ(4, t[1].line);
}

TEST(RBLexer, CarriageReturnIsAStrayCharacter) {
  const std::vector<Tok> t = scan("!COMMENT!\r\n");
  EXPECT_EQ('!', t[0].code);
  EXPECT_EQ("!", t[0].text);
  EXPECT_EQ(1, t[0].line);
}

TEST(RBLexer, KeywordsIdentifiersAndNumbersByLongestMatch) {
  const std::vector<Tok> t =
      scanHeader("new newer names 5. 012 +5 .5 1e3 -1.5E-2 -0 1e true false 0x");
  const std::vector<int> expected = {RB_NEW,     RB_IDENT,   RB_IDENT, RB_INTEGER, '.',
                                     RB_REAL,    RB_REAL,    RB_REAL,  RB_REAL,    RB_REAL,
                                     RB_INTEGER, RB_INTEGER, RB_IDENT, RB_BOOLEAN, RB_BOOLEAN,
                                     RB_INTEGER, RB_IDENT,   RB_END};
  EXPECT_EQ(expected, codes(t));
  EXPECT_EQ(5, t[3].integer);
  EXPECT_DOUBLE_EQ(12.0, t[5].real);
  EXPECT_DOUBLE_EQ(5.0, t[6].real);
  EXPECT_DOUBLE_EQ(0.5, t[7].real);
  EXPECT_DOUBLE_EQ(1000.0, t[8].real);
  EXPECT_DOUBLE_EQ(-0.015, t[9].real);
  EXPECT_EQ(0, t[10].integer);
  EXPECT_EQ(1, t[11].integer);
  EXPECT_EQ("e", t[12].value);
}

TEST(RBLexer, IntegersOutsideIntAreNoIntegers) {
  const std::vector<Tok> t =
      scanHeader("2147483647 -2147483648 2147483648 -2147483649 99999999999999999999999");
  const std::vector<int> expected = {RB_INTEGER,     RB_INTEGER,     RB_BAD_INTEGER,
                                     RB_BAD_INTEGER, RB_BAD_INTEGER, RB_END};
  EXPECT_EQ(expected, codes(t));
  EXPECT_EQ(2147483647, t[0].integer);
  EXPECT_EQ(-2147483647 - 1, t[1].integer);
  EXPECT_EQ("2147483648", t[2].text);
}

TEST(RBLexer, RealsBeyondDoubleSaturate) {
  const std::vector<Tok> t = scanHeader("1e999 -1e999 1e-999 0.0000e999");
  EXPECT_EQ(HUGE_VAL, t[0].real);
  EXPECT_EQ(-HUGE_VAL, t[1].real);
  EXPECT_EQ(0.0, t[2].real);
  EXPECT_EQ(0.0, t[3].real);
}

TEST(RBLexer, VariableOpenersNeedADirectInteger) {
  const std::vector<Tok> t =
      scanHeader("AntVariable7 End_AntVariable2 AntVariable01 SucVariable-3 AntVariable");
  // AntVariable7 enters the variable block, End_AntVariable2 leaves it.
  const std::vector<int> expected = {
      RB_ANT_VARIABLE, RB_END_ANT_VARIABLE, RB_IDENT, RB_SUC_VARIABLE, RB_IDENT, RB_END};
  EXPECT_EQ(expected, codes(t));
  EXPECT_EQ("AntVariable01", t[2].value);
}

TEST(RBLexer, MethodNameTakesBlanksAndLosesToEarlyKeywords) {
  std::vector<Tok> t = scanHeader("DefuzzMethod = Smooth Deffuz Ling Expr  \nX");
  ASSERT_GE(t.size(), 4u);
  EXPECT_EQ(RB_DEFUZZ_METHOD, t[0].code);
  EXPECT_EQ('=', t[1].code);
  EXPECT_EQ(RB_IDENT, t[2].code);
  EXPECT_EQ("Smooth Deffuz Ling Expr  ", t[2].value);
  EXPECT_EQ(RB_IDENT, t[3].code);  // back in the header: a plain identifier
  // Keywords listed before the method name win a tie, later ones lose it.
  t = scanHeader("DefuzzMethod=InfMethod");
  EXPECT_EQ(RB_INF_METHOD, t[2].code);
  t = scanHeader("DefuzzMethod=type");
  EXPECT_EQ(RB_IDENT, t[2].code);
  EXPECT_EQ("type", t[2].value);
  t = scanHeader("DefuzzMethod=newer one");
  EXPECT_EQ("newer one", t[2].value);
  // An underscore may begin it, as it may an identifier.
  t = scanHeader("DefuzzMethod=_a b\n");
  EXPECT_EQ("_a b", t[2].value);
}

TEST(RBLexer, LineValues) {
  std::vector<Tok> t = scanVariable("name= x \nsettings");
  std::vector<int> expected = {RB_NAME, '=', RB_LINE_TEXT, RB_SETTINGS, RB_END};
  EXPECT_EQ(expected, codes(t));
  EXPECT_EQ(" x ", t[2].value);
  EXPECT_EQ(5, t[2].line);  // the newline after the value is not part of it
  EXPECT_EQ(6, t[3].line);
  // Blank, "=" and x form one line value.
  t = scanVariable("name =x\n");
  EXPECT_EQ(RB_LINE_TEXT, t[1].code);
  EXPECT_EQ(" =x", t[1].value);
  // A value must not begin with "=": the second "=" is a character token
  // (which the parser rejects).
  t = scanVariable("name==x\n");
  expected = {RB_NAME, '=', '=', RB_LINE_TEXT, RB_END};
  EXPECT_EQ(expected, codes(t));
  // An empty value lets the next whole line be the value.
  t = scanVariable("name=\nsettings=new\ncontext");
  EXPECT_EQ(RB_LINE_TEXT, t[2].code);
  EXPECT_EQ("settings=new", t[2].value);
  EXPECT_EQ(RB_CONTEXT, t[3].code);
  // Without a following newline there is no line value.
  t = scanVariable("name=x");
  EXPECT_EQ(RB_IDENT, t[2].code);
  // "!COMMENT!" and its newline tie with a line value and win.
  t = scanVariable("name=!COMMENT!\n");
  EXPECT_EQ(RB_COMMENT_OPEN, t[2].code);
  // "names" is an identifier, not the keyword.
  t = scanVariable("names=x\n");
  EXPECT_EQ(RB_IDENT, t[0].code);
}

TEST(RBLexer, BracesAndStartConditions) {
  // "{" is skipped in the header, a variable block and a user-term block,
  // "}" everywhere; elsewhere "{" is a character token.
  EXPECT_EQ('{', scan("{")[0].code);
  EXPECT_EQ(RB_END, scanHeader("{ }")[0].code);
  std::vector<Tok> t = scanVariable("{ UserTerm { End_UserTerm } }");
  std::vector<int> expected = {RB_USER_TERM, RB_END_USER_TERM, RB_END};
  EXPECT_EQ(expected, codes(t));
  t = scanHeader("RULES\n{ } END_RULES {");
  expected = {RB_RULES, RB_NEWLINE, '{', RB_END_RULES, RB_END};
  EXPECT_EQ(expected, codes(t));
  // "name" is a keyword only inside variable and user-term blocks.
  EXPECT_EQ(RB_IDENT, scanHeader("name")[0].code);
  // END_RULES is a keyword only in the rules section.
  EXPECT_EQ(RB_IDENT, scanHeader("END_RULES")[0].code);
}

TEST(RBLexer, RulesSectionNewlinesAndQuotedTexts) {
  const std::vector<Tok> t = scanHeader("RULES  \n  # \"ve sm\" 'a \"b\"' | \"\"\nEND_RULES\n\n");
  const std::vector<int> expected = {RB_RULES, RB_NEWLINE, '#',        RB_QSTRING,   RB_QSTRING,
                                     '|',      RB_QSTRING, RB_NEWLINE, RB_END_RULES, RB_END};
  EXPECT_EQ(expected, codes(t));
  EXPECT_EQ("ve sm", t[3].value);
  EXPECT_EQ("\"ve sm\"", t[3].text);
  EXPECT_EQ("a \"b\"", t[4].value);
  EXPECT_EQ("", t[6].value);
  EXPECT_EQ(6, t[8].line);
  EXPECT_EQ(8, t[9].line);
}

TEST(RBLexer, HighBytesAreTextInsideTextsAndTokensElsewhere) {
  const std::string e = "\xC3\xA9";  // UTF-8 e with acute accent
  std::vector<Tok> t = scan("!COMMENT!\nCaf" + e + "\n!END_COMMENT!\n");
  EXPECT_EQ("Caf" + e, t[1].value);
  t = scanVariable("name=Temp" + e + "rature\n");
  EXPECT_EQ("Temp" + e + "rature", t[2].value);
  t = scanHeader("RULES\n\"" + e + "\"");
  EXPECT_EQ(e, t[2].value);
  t = scanHeader("x" + e);
  const std::vector<int> expected = {RB_IDENT, 0xC3, 0xA9, RB_END};
  EXPECT_EQ(expected, codes(t));
}

TEST(RBLexer, NulByteIsNeitherTextNorEnd) {
  const std::vector<Tok> t = scanHeader(std::string("a\0b", 3));
  const std::vector<int> expected = {RB_IDENT, RB_NUL, RB_IDENT, RB_END};
  EXPECT_EQ(expected, codes(t));
}

TEST(RBLexer, EndUserTermOnAnEmptyStackKeepsTheStartCondition) {
  std::istringstream in("!COMMENT!\n\n!END_COMMENT!\nEnd_UserTerm");
  RBLexer lexer(&in);
  RBValue value;
  for (int i = 0; i < 3; ++i) lexer.lex(&value), free(value.m_text);
  EXPECT_EQ(SC_HEADER, lexer.m_startCondition);
  EXPECT_EQ(RB_END_USER_TERM, lexer.lex(&value));
  EXPECT_EQ(SC_HEADER, lexer.m_startCondition);
  EXPECT_TRUE(lexer.m_startConditionStack.empty());
}

TEST(RBLexer, TheFirstScanStartsWithAnEmptyStack) {
  std::istringstream in("x");
  RBLexer lexer(&in);
  lexer.m_startConditionStack.push(SC_RULES);
  lexer.m_startConditionStack.push(SC_USER_TERM);
  RBValue value;
  lexer.lex(&value);
  free(value.m_text);
  EXPECT_TRUE(lexer.m_startConditionStack.empty());
  EXPECT_EQ(SC_INITIAL, lexer.m_startCondition);
}

TEST(RBLexer, PushAndPopPairUp) {
  std::vector<Tok> t =
      scanVariable("UserTerm name=a b\nEnd_UserTerm DefuzzMethod=x y\nRULES\nEND_RULES");
  const std::vector<int> expected = {RB_USER_TERM,     RB_NAME,          '=',          RB_LINE_TEXT,
                                     RB_END_USER_TERM, RB_DEFUZZ_METHOD, '=',          RB_IDENT,
                                     RB_RULES,         RB_NEWLINE,       RB_END_RULES, RB_END};
  EXPECT_EQ(expected, codes(t));
  // UserTerm, then name inside it, each push one entry; the values pop them.
  const std::vector<size_t> depths = {1, 2, 2, 1, 0, 1, 1, 0, 1, 1, 0, 0};
  std::vector<size_t> seen;
  for (const Tok& tok : t) seen.push_back(tok.depth);
  EXPECT_EQ(depths, seen);
}

TEST(RBLexer, ScannersKeepTheirStateApart) {
  // Two scanners interleaved: each one's pushes and its list separator are
  // its own.
  std::istringstream inA("!COMMENT!\n\n!END_COMMENT!\nAntVariable1 UserTerm name=a\nEnd_UserTerm");
  std::istringstream inB("!COMMENT!\n\n!END_COMMENT!\nRULES\n'x' | 'y'\nEND_RULES");
  RBLexer a(&inA);
  RBLexer b(&inB);
  a.setListSeparator(';');
  EXPECT_EQ(';', a.getListSeparator());
  EXPECT_EQ(',', b.getListSeparator());
  std::vector<int> codesA, codesB;
  for (int i = 0; i < 12; ++i) {
    RBValue value;
    codesA.push_back(a.lex(&value));
    free(value.m_text);
    codesB.push_back(b.lex(&value));
    free(value.m_text);
  }
  const std::vector<int> expectedA = {RB_COMMENT_OPEN,
                                      RB_COMMENT_BODY,
                                      RB_COMMENT_CLOSE,
                                      RB_ANT_VARIABLE,
                                      RB_USER_TERM,
                                      RB_NAME,
                                      '=',
                                      RB_LINE_TEXT,
                                      RB_END_USER_TERM,
                                      RB_END,
                                      RB_END,
                                      RB_END};
  const std::vector<int> expectedB = {
      RB_COMMENT_OPEN, RB_COMMENT_BODY, RB_COMMENT_CLOSE, RB_RULES, RB_NEWLINE, RB_QSTRING, '|',
      RB_QSTRING,      RB_NEWLINE,      RB_END_RULES,     RB_END,   RB_END};
  EXPECT_EQ(expectedA, codesA);
  EXPECT_EQ(expectedB, codesB);
  EXPECT_TRUE(a.m_startConditionStack.empty());
  EXPECT_TRUE(b.m_startConditionStack.empty());
}

TEST(RBLexer, ATokenLongerThanTheBufferIsFatal) {
  // Short descriptions fit; the comment body is one token, so a description
  // beyond the buffer's 16384 characters cannot be read.
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "a description line\n";  // 19000 characters
  std::vector<Tok> t = scan("!COMMENT!\n" + lines.substr(0, 600 * 19) + "!END_COMMENT!\n");
  EXPECT_EQ(RB_COMMENT_BODY, t[1].code);
  try {
    scan("!COMMENT!\n" + lines + "!END_COMMENT!\n");
    FAIL() << "no fatal error";
  } catch (const syntax_rb& e) {
    EXPECT_STREQ("fatal error - scanner input buffer overflow", e.what());
  }
  // Many short tokens are no problem, however long the file.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "abcdefgh ";
  t = scanHeader(many);
  EXPECT_EQ(5001u, t.size());
}

namespace {

// A stream buffer that fails while it is read.
class FailingBuf : public std::streambuf {
 protected:
  int_type underflow() override { throw std::runtime_error("device error"); }
};

}  // namespace

TEST(RBLexer, StreamErrorIsFatal) {
  FailingBuf buf;
  std::istream in(&buf);
  RBLexer lexer(&in);
  RBValue value;
  try {
    lexer.lex(&value);
    FAIL() << "no fatal error";
  } catch (const syntax_rb& e) {
    EXPECT_STREQ("YY_INPUT() in flex scanner failed", e.what());
    EXPECT_EQ(1, e.m_position);
  }
}

namespace {

const char kHeaderPrefix[] = "!COMMENT!\n\n!END_COMMENT!\n";

// A place in a file, entered by the text before it.
struct Place {
  const char* name;
  std::string prefix;
  int startCondition;  // the scanner's after the prefix
};

const Place kPlaces[] = {
    {"file start", "", SC_INITIAL},
    {"header", kHeaderPrefix, SC_HEADER},
    {"variable block", std::string(kHeaderPrefix) + "AntVariable1\n", SC_VARIABLE},
    {"user-term block", std::string(kHeaderPrefix) + "AntVariable1\nUserTerm\n", SC_USER_TERM},
    {"rules section", std::string(kHeaderPrefix) + "RULES\n", SC_RULES},
    {"method name", std::string(kHeaderPrefix) + "DefuzzMethod=", SC_METHOD_NAME},
};

// Where a word is a keyword.
enum Reach {
  EVERYWHERE,         // keywords listed before the method name: they win a tie with it
  BESIDE_METHOD_NAME  // keywords listed after it: a method name of the same length wins
};

struct WordCase {
  const char* word;
  int token;
  Reach reach;
};

const WordCase kEverywhereWords[] = {
    {"TypeOfDescription", RB_TYPE_OF_DESCRIPTION, EVERYWHERE},
    {"linguistic", RB_LINGUISTIC, EVERYWHERE},
    {"new", RB_NEW, EVERYWHERE},
    {"takagi_sugeno", RB_TAKAGI_SUGENO, EVERYWHERE},
    {"singleton", RB_SINGLETON, EVERYWHERE},
    {"InfMethod", RB_INF_METHOD, EVERYWHERE},
    {"DefuzzMethod", RB_DEFUZZ_METHOD, EVERYWHERE},
    {"UseFuzzyFilter", RB_USE_FUZZY_FILTER, EVERYWHERE},
    {"true", RB_BOOLEAN, EVERYWHERE},
    {"false", RB_BOOLEAN, EVERYWHERE},
    {"NumberOfAntecedentVariables", RB_NUMBER_OF_ANTECEDENT_VARIABLES, EVERYWHERE},
    {"NumberOfSuccedentVariables", RB_NUMBER_OF_SUCCEDENT_VARIABLES, EVERYWHERE},
    {"NumberOfRules", RB_NUMBER_OF_RULES, EVERYWHERE},
    {"AntVariable1", RB_ANT_VARIABLE, EVERYWHERE},
    {"SucVariable20", RB_SUC_VARIABLE, EVERYWHERE},
    {"RULES", RB_RULES, EVERYWHERE},
    {"settings", RB_SETTINGS, BESIDE_METHOD_NAME},
    {"context", RB_CONTEXT, BESIDE_METHOD_NAME},
    {"discretization", RB_DISCRETIZATION, BESIDE_METHOD_NAME},
    {"discretization_left", RB_DISCRETIZATION_LEFT, BESIDE_METHOD_NAME},
    {"lingparams", RB_LINGPARAMS, BESIDE_METHOD_NAME},
    {"End_AntVariable3", RB_END_ANT_VARIABLE, BESIDE_METHOD_NAME},
    {"End_SucVariable0", RB_END_SUC_VARIABLE, BESIDE_METHOD_NAME},
    {"UserTerm", RB_USER_TERM, BESIDE_METHOD_NAME},
    {"user_hedges", RB_USER_HEDGES, BESIDE_METHOD_NAME},
    {"end_user_hedges", RB_END_USER_HEDGES, BESIDE_METHOD_NAME},
    {"End_UserTerm", RB_END_USER_TERM, BESIDE_METHOD_NAME},
    {"type", RB_TYPE, BESIDE_METHOD_NAME},
    {"parameters", RB_PARAMETERS, BESIDE_METHOD_NAME},
    {"quadratic", RB_QUADRATIC, BESIDE_METHOD_NAME},
    {"triang", RB_TRIANG, BESIDE_METHOD_NAME},
    {"trapezoid", RB_TRAPEZOID, BESIDE_METHOD_NAME},
};

// The first token of `body` scanned at the place.
Tok firstTokenAt(const Place& place, const std::string& body) {
  const size_t before = scan(place.prefix).size() - 1;  // without the end of the input
  std::istringstream in(place.prefix + body);
  RBLexer lexer(&in);
  RBValue value;
  for (size_t i = 0; i < before; ++i) {
    lexer.lex(&value);
    free(value.m_text);
  }
  // (The first scan sets the start condition.)
  if (before > 0) {
    EXPECT_EQ(place.startCondition, lexer.m_startCondition) << place.name;
  }
  const int code = lexer.lex(&value);
  Tok t{code,
        lexer.m_text,
        value.m_text ? value.m_text : "",
        lexer.m_line,
        value.m_integer,
        value.m_real,
        lexer.m_startConditionStack.size()};
  free(value.m_text);
  return t;
}

}  // namespace

TEST(RBLexer, EveryKeywordAtEveryPlace) {
  for (const Place& place : kPlaces) {
    for (const WordCase& w : kEverywhereWords) {
      const bool lost = w.reach == BESIDE_METHOD_NAME && place.startCondition == SC_METHOD_NAME;
      Tok t = firstTokenAt(place, std::string(w.word) + "\n");
      EXPECT_EQ(lost ? RB_IDENT : w.token, t.code) << w.word << " in the " << place.name;
      EXPECT_EQ(w.word, t.text) << w.word << " in the " << place.name;
      // One more letter makes any of them an identifier.
      t = firstTokenAt(place, std::string(w.word) + "x\n");
      EXPECT_EQ(RB_IDENT, t.code) << w.word << "x in the " << place.name;
      EXPECT_EQ(std::string(w.word) + "x", t.value) << w.word << "x in the " << place.name;
    }
    // "name" only in variable and user-term blocks, "END_RULES" only in the
    // rules section; the comment markers everywhere.
    const int sc = place.startCondition;
    const bool inBlock = sc == SC_VARIABLE || sc == SC_USER_TERM;
    EXPECT_EQ(inBlock ? RB_NAME : RB_IDENT, firstTokenAt(place, "name\n").code) << place.name;
    EXPECT_EQ(sc == SC_RULES ? RB_END_RULES : RB_IDENT, firstTokenAt(place, "END_RULES\n").code)
        << place.name;
    EXPECT_EQ(RB_COMMENT_CLOSE, firstTokenAt(place, "!END_COMMENT!\n").code) << place.name;
    EXPECT_EQ(RB_COMMENT_OPEN, firstTokenAt(place, "!COMMENT!\n").code) << place.name;
  }
}

TEST(RBLexer, AStartConditionOfNoBlockHasOnlyThePatternsOfEveryBlock) {
  std::istringstream in(std::string(kHeaderPrefix) + "name { } settings END_RULES \n x");
  RBLexer lexer(&in);
  RBValue value;
  for (int i = 0; i < 3; ++i) lexer.lex(&value), free(value.m_text);
  lexer.pushState(SC_METHOD_NAME + 40);
  std::vector<int> seen;
  int code;
  do {
    code = lexer.lex(&value);
    free(value.m_text);
    seen.push_back(code);
  } while (code != RB_END);
  // "{" is skipped only in the header and in blocks, "}" everywhere; blanks
  // and the newline are skipped, "name" and "END_RULES" are identifiers.
  const std::vector<int> expected = {RB_IDENT, '{', RB_SETTINGS, RB_IDENT, RB_IDENT, RB_END};
  EXPECT_EQ(expected, seen);
  EXPECT_EQ(SC_METHOD_NAME + 40, lexer.m_startCondition);
}

namespace {

// A token scanned where it begins a few characters before the end of the
// first read from the stream (8192 characters) and ends after it.
struct StraddleCase {
  const char* what;
  std::string prefix;  // enters the place; blanks follow it up to the token
  std::string text;    // the token and what follows it
  size_t at;           // where in text the token begins
  size_t index;        // the token's place among those of text
  int code;
  std::string value;  // its text value, or its number written out
};

const int kFirstRead = 8192;

}  // namespace

TEST(RBLexer, TokensAcrossTheEndOfAReadAreWhole) {
  const std::string variable = std::string(kHeaderPrefix) + "AntVariable1\n";
  const std::string rules = std::string(kHeaderPrefix) + "RULES\n";
  const StraddleCase cases[] = {
      {"keyword", kHeaderPrefix, "discretization_left x", 0, 0, RB_DISCRETIZATION_LEFT, ""},
      {"keyword that is a longer one's start", kHeaderPrefix, "discretization x", 0, 0,
       RB_DISCRETIZATION, ""},
      {"numbered keyword", kHeaderPrefix, "End_SucVariable-75 x", 0, 0, RB_END_SUC_VARIABLE, ""},
      {"identifier", kHeaderPrefix, "End_SucVariable-x7 x", 0, 0, RB_IDENT, "End_SucVariable-x7"},
      {"real", kHeaderPrefix, "-12.5E-2 x", 0, 0, RB_REAL, "-0.125"},
      {"integer", kHeaderPrefix, "1234567 x", 0, 0, RB_INTEGER, "1234567"},
      {"quoted text", rules, "'a quoted text' |", 0, 0, RB_QSTRING, "a quoted text"},
      {"method name", std::string(kHeaderPrefix) + "DefuzzMethod=", "Smooth Deffuz Ling Expr\nx", 0,
       0, RB_IDENT, "Smooth Deffuz Ling Expr"},
      {"line value", variable, "name=a line value \nsettings", 5, 2, RB_LINE_TEXT, "a line value "},
      {"comment marker", kHeaderPrefix, "!END_COMMENT! x", 0, 0, RB_COMMENT_CLOSE, ""},
  };
  for (const StraddleCase& c : cases) {
    const size_t length = c.text.find_first_of(" \n|", c.at + 1) - c.at;
    for (size_t before = 0; before <= length; ++before) {
      // The token's first character lands `before` characters ahead of the
      // end of the first read.
      const size_t blanks = kFirstRead - before - c.prefix.size() - c.at;
      const std::vector<Tok> prefixTokens = scan(c.prefix);
      const std::vector<Tok> t = scan(c.prefix + std::string(blanks, ' ') + c.text);
      const Tok& token = t.at(prefixTokens.size() - 1 + c.index);
      EXPECT_EQ(c.code, token.code) << c.what << ", " << before << " characters before";
      if (c.code == RB_REAL) {
        EXPECT_EQ(std::stod(c.value), token.real) << c.what;
      } else if (c.code == RB_INTEGER) {
        EXPECT_EQ(std::stoi(c.value), token.integer) << c.what;
      } else if (!c.value.empty()) {
        EXPECT_EQ(c.value, token.value) << c.what << ", " << before << " characters before";
      }
    }
  }
}
