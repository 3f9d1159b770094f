// The grammar of rule-base files, one function per symbol. Each function
// scans a look-ahead token only where the choice of form needs it, and runs
// its actions as soon as the text they depend on has been read: an error
// raised by an action (an unknown method name, say) then carries the line and
// token of that text, not of a later one.
#include "rbfile/detail/rb_read_parser.h"

#include <cstdlib>
#include <memory>

#include "fuzzyset/fuzzyset_base.h"
#include "lingset/lingset_new.h"
#include "rbfile/detail/rb_read_lexer.h"
#include "rbfile/rb_read_error.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"
#include "support/text_util.h"

namespace {

// A token text the parser holds until an action takes it.
typedef kyn::detail::OwnedText TextHolder;

const char kParseError[] = "parse error";

// Numbers of a "lingparams" line, and of a hedge entry after its name.
const int kLingparamsNumbers = 4;
const int kHedgeEntryNumbers = 3;

}  // namespace

RBParser::RBParser(std::istream* in, CExprModel* model)
    : m_lookahead(-1),
      m_errorCount(0),
      m_lexer(in),
      m_ruleBase(nullptr),
      m_model(model),
      m_antecedentCount(0),
      m_succedentCount(0),
      m_ruleCount(0),
      m_low(0),
      m_high(0),
      m_centre(0),
      m_leftTypical(0),
      m_typical(0),
      m_discretization(0),
      m_bothSided(false),
      m_discretizationLeft(0),
      m_context(nullptr),
      m_variable(nullptr),
      m_termSet(nullptr),
      m_rules(false),
      m_useFuzzyFilter(false) {
  m_value.m_integer = 0;
  m_value.m_real = 0;
  m_value.m_boolean = false;
  m_value.m_text = nullptr;
}

RBParser::~RBParser() {
  dropLookahead();
  delete m_termSet;
  delete m_variable;
  delete m_context;
}

void RBParser::error(const char* message) {
  ++m_errorCount;
  throw syntax_rb(message, m_lexer.m_line, m_lexer.m_text);
}

int RBParser::lex() { return m_lexer.lex(&m_value); }

void RBParser::dropLookahead() {
  std::free(m_value.m_text);
  m_value.m_text = nullptr;
}

int RBParser::peek() {
  if (m_lookahead < 0) {
    dropLookahead();
    m_lookahead = lex();
  }
  return m_lookahead;
}

RBValue RBParser::expect(int token) {
  if (peek() != token) error(kParseError);
  RBValue value = m_value;
  m_value.m_text = nullptr;
  m_lookahead = -1;
  return value;
}

int RBParser::shapeParameterCount(int shape) {
  switch (shape) {
    case RB_QUADRATIC:
      return 6;  // left support, left equilibrium, left kernel, right kernel, right
                 // equilibrium, right support
    case RB_TRIANG:
      return 3;  // left support, kernel, right support
    case RB_TRAPEZOID:
      return 4;  // left support, left kernel, right kernel, right support
    default:
      return 0;
  }
}

double RBParser::number() {
  const int token = peek();
  if (token == RB_INTEGER) return expect(RB_INTEGER).m_integer;
  return expect(RB_REAL).m_real;
}

int RBParser::parse() {
  commentBlock();
  header();
  variableBlock(true);
  while (peek() == RB_ANT_VARIABLE) variableBlock(true);
  variableBlock(false);
  while (peek() == RB_SUC_VARIABLE) variableBlock(false);
  rulesSection();
  expect(RB_END);
  return 0;
}

void RBParser::commentBlock() {
  expect(RB_COMMENT_OPEN);
  TextHolder body(expect(RB_COMMENT_BODY).m_text);
  expect(RB_COMMENT_CLOSE);
  std::free(m_ruleBase->m_description);
  m_ruleBase->m_description = body.release();
}

void RBParser::header() {
  m_ruleBase->m_typeOfDescription = DESCRIPTION_LINGUISTIC;
  if (peek() == RB_TYPE_OF_DESCRIPTION) {
    expect(RB_TYPE_OF_DESCRIPTION);
    expect('=');
    const int type = peek();
    if (type == RB_LINGUISTIC)
      m_ruleBase->m_typeOfDescription = DESCRIPTION_LINGUISTIC;
    else if (type == RB_TAKAGI_SUGENO)
      m_ruleBase->m_typeOfDescription = DESCRIPTION_TAKAGI_SUGENO;
    else if (type == RB_SINGLETON)
      m_ruleBase->m_typeOfDescription = DESCRIPTION_SINGLETON;
    else
      error(kParseError);
    expect(type);
  }
  expect(RB_INF_METHOD);
  expect('=');
  infName(expect(RB_IDENT).m_text);
  expect(RB_DEFUZZ_METHOD);
  expect('=');
  defuzzName(expect(RB_IDENT).m_text);
  m_useFuzzyFilter = false;
  if (peek() == RB_USE_FUZZY_FILTER) {
    expect(RB_USE_FUZZY_FILTER);
    expect('=');
    m_useFuzzyFilter = expect(RB_BOOLEAN).m_boolean;
  }
  expect(RB_NUMBER_OF_ANTECEDENT_VARIABLES);
  expect('=');
  const int antecedents = expect(RB_INTEGER).m_integer;
  expect(RB_NUMBER_OF_SUCCEDENT_VARIABLES);
  expect('=');
  const int succedents = expect(RB_INTEGER).m_integer;
  expect(RB_NUMBER_OF_RULES);
  expect('=');
  const int rules = expect(RB_INTEGER).m_integer;
  m_antecedentCount = antecedents;
  m_succedentCount = succedents;
  m_ruleCount = rules;
}

void RBParser::variableBlock(bool antecedent) {
  expect(antecedent ? RB_ANT_VARIABLE : RB_SUC_VARIABLE);
  variableBody();
  expect(antecedent ? RB_END_ANT_VARIABLE : RB_END_SUC_VARIABLE);
  appendVariable(antecedent);
}

void RBParser::variableBody() {
  expect(RB_NAME);
  expect('=');
  TextHolder name(expect(RB_LINE_TEXT).m_text);
  expect(RB_SETTINGS);
  expect('=');
  const int settings = peek();
  if (settings != RB_NEW && settings != RB_LINGUISTIC) error(kParseError);
  expect(settings);
  expect(RB_CONTEXT);
  expect('=');
  contextValue();
  expect(RB_DISCRETIZATION);
  expect('=');
  setDiscretization(expect(RB_INTEGER).m_integer);
  if (peek() == RB_DISCRETIZATION_LEFT) {
    expect(RB_DISCRETIZATION_LEFT);
    expect('=');
    setDiscretizationLeft(expect(RB_INTEGER).m_integer);
  } else {
    m_discretizationLeft = m_discretization;
  }
  if (peek() == RB_LINGPARAMS) {
    expect(RB_LINGPARAMS);
    expect('=');
    for (int i = 0; i < kLingparamsNumbers; ++i) number();
  }
  createVariable(name.release());
  while (peek() == RB_USER_TERM) userTermBlock();
  hedgeOption();
}

void RBParser::contextValue() {
  // The numbers of the interval form, then the third of the one-sided form,
  // then the two more of the two-sided form.
  double numbers[CONTEXT_TWO_SIDED];
  int count = 0;
  expect('<');
  numbers[count++] = number();
  expect(',');
  numbers[count++] = number();
  if (peek() == ',') {
    expect(',');
    numbers[count++] = number();
    if (peek() == ',') {
      expect(',');
      numbers[count++] = number();
      expect(',');
      numbers[count++] = number();
    }
  }
  expect('>');
  buildContext(numbers, count);
}

void RBParser::userTermBlock() {
  expect(RB_USER_TERM);
  expect(RB_NAME);
  expect('=');
  TextHolder name(expect(RB_LINE_TEXT).m_text);
  userTermShape(name.get());
  expect(RB_END_USER_TERM);
  addUserTerm(name.release());
}

void RBParser::userTermShape(const char* name) {
  expect(RB_TYPE);
  expect('=');
  const int type = peek();
  const int count = shapeParameterCount(type);
  if (count == 0) error(kParseError);
  expect(type);
  expect(RB_PARAMETERS);
  expect('=');
  double numbers[MAX_SHAPE_PARAMETERS];
  for (int i = 0; i < count; ++i) numbers[i] = number();
  buildTermSet(type, numbers, name);
}

void RBParser::hedgeOption() {
  if (peek() != RB_USER_HEDGES) return;
  expect(RB_USER_HEDGES);
  while (peek() == RB_IDENT) {
    // The hedge entries are read and dropped.
    TextHolder hedge(expect(RB_IDENT).m_text);
    for (int i = 0; i < kHedgeEntryNumbers; ++i) {
      expect('|');
      number();
    }
  }
  expect(RB_END_USER_HEDGES);
}

void RBParser::rulesSection() {
  m_rules.m_rules.clear();
  expect(RB_RULES);
  expect(RB_NEWLINE);
  ruleLine();
  for (;;) {
    expect(RB_NEWLINE);
    if (peek() == RB_END_RULES) break;
    ruleLine();
  }
  expect(RB_END_RULES);
  installRules();
}

void RBParser::ruleLine() {
  // A record with no texts, enabled, count 1; the text array keeps the room
  // of the line before, so that rule lines of equal length allocate only the
  // copy that the list keeps.
  m_rule.m_terms.clear();
  m_rule.m_enabled = true;
  m_rule.m_count = 1;
  if (peek() == '#') {
    expect('#');
    m_rule.m_enabled = false;
  }
  cellTexts();  // the antecedent side
  expect('|');
  const int line = cellTexts();  // the succedent side
  // Only the line end may follow the second side; anything else (a second
  // bar, a "#", the end of the input) is the parse error at that token,
  // whatever the number of texts. The line end itself is the caller's.
  if (peek() != RB_NEWLINE) error(kParseError);
  finishRuleLine(line);
}

int RBParser::cellTexts() {
  int line = 0;
  do {
    TextHolder text(expect(RB_QSTRING).m_text);
    m_rule.m_terms.push_back(text.get());
    line = m_lexer.m_line;
  } while (peek() == RB_QSTRING);
  return line;
}
