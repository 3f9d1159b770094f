#include "parser_expression/FEParser.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "parser_expression/expr.h"
#include "parser_expression/hedge_model.h"
#include "support/detail/number_text.h"
#include "support/kassert.h"
#include "support/syntax_error.h"

namespace {

// Character classes of the expression language are ASCII, whatever the
// process's locale says about other bytes.
bool isAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(int c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(int c) { return isAsciiLetter(c) || isAsciiDigit(c); }

}  // namespace

// --- BaseParser -------------------------------------------------------------

BaseParser::BaseParser() : m_pos(0), m_tokenStart(0), m_savedPos(0) {}

BaseParser::~BaseParser() {}

void BaseParser::setInput(const char* text) {
  m_input = text ? text : "";
  m_pos = 0;
  m_tokenStart = 0;
  m_savedPos = 0;
}

bool BaseParser::isBlank(int c) { return c == ' ' || c == '\t'; }

int BaseParser::skipBlanks() {
  const int length = static_cast<int>(m_input.size());
  while (m_pos < length && isBlank(m_input[m_pos])) ++m_pos;
  return m_pos < length ? static_cast<unsigned char>(m_input[m_pos]) : 0;
}

bool BaseParser::matchWord(const char* word) {
  const std::size_t length = std::strlen(word);
  if (m_input.compare(m_pos, length, word) != 0) return false;
  const std::size_t after = m_pos + length;
  if (after < m_input.size() && isAsciiAlnum(static_cast<unsigned char>(m_input[after]))) {
    return false;
  }
  m_pos = static_cast<int>(after);
  return true;
}

bool BaseParser::isDelimiter(int c) { return c == ' ' || c == '(' || c == ')' || c == 0; }

std::string BaseParser::readWord() const {
  std::size_t end = m_pos;
  while (end < m_input.size() && !isDelimiter(static_cast<unsigned char>(m_input[end]))) ++end;
  return m_input.substr(m_pos, end - m_pos);
}

// --- CFEParser: construction and the parse entry ----------------------------

const CFEParser::Keyword CFEParser::keywordTable[] = {
    {"and", AND, 0},          {"or", OR, 1},      {"about", ABOUT, -2},   {"ignor", IGNOR, 0},
    {"undef", UNDEF, 0},      {"no", NOT, -3},    {"not", NOT, -3},       {"atl", ATLEAST, 2},
    {"at least", ATLEAST, 2}, {"atm", ATMOST, 3}, {"at most", ATMOST, 3}, {nullptr, 0, 0}};

CFEParser::CFEParser(IExprBuilderFactory* factory)
    : m_lookahead(kNoLookahead), m_factory(factory), m_userTermsRead(false) {
  m_tokenValue.index = 0;
}

// The list is empty between parses, so nothing but the last result is held.
CFEParser::~CFEParser() {}

void CFEParser::setInput(const char* text) {
  BaseParser::setInput(text);
  KYN_ASSERT(exprList.empty());
  m_userTermsRead = false;
}

// The names are asked for once per text, not once per token: a context's
// user terms do not change while one of its cells is read.
void CFEParser::readUserTermNames() {
  const int count = m_factory ? m_factory->getUserTermCount() : 0;
  m_userTermNames.resize(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) m_userTermNames[i] = m_factory->getUserTermName(i);
  m_userTermsRead = true;
}

void CFEParser::error(const char* message) {
  throw syntax_expression(m_tokenStart, message, m_input);
}

refc::CountedPtr<ELingExprBase> CFEParser::parse(const char* text) {
  setInput(text);
  try {
    parseTokens();
  } catch (...) {
    // Every listed node roots a subtree that no parent owns yet: deleting
    // them all frees what this parse made, each node once.
    while (!exprList.empty()) {
      delete exprList.back();
      exprList.pop_back();
    }
    throw;
  }
  KYN_ASSERT(exprList.empty());
  return m_result;
}

void CFEParser::checkSyntax(const char* text) { parse(text); }

CExprContext* CFEParser::getContext() const {
  return m_factory ? m_factory->getContext() : nullptr;
}

std::string CFEParser::tokenText(int n) const { return m_input.substr(m_pos, n); }

CExprModel* CFEParser::model() const {
  CExprContext* context = getContext();
  if (context && context->m_model) return context->m_model;
  return CExprModel::getDefault();
}

bool CFEParser::bothsided() const {
  CExprContext* context = getContext();
  return context && context->m_bothsided;
}

// --- Scanner ----------------------------------------------------------------

int CFEParser::lex() {
  m_tokenValue.index = 0;
  skipBlanks();
  m_tokenStart = m_pos;
  if (m_pos >= static_cast<int>(m_input.size())) return END;

  // User terms come first, so that a user term may be called like a keyword
  // or an atomic term. The first matching name wins, not the longest. An
  // empty name would match in front of every delimiter: it names nothing.
  // Rule cells are parsed at every simulation step: a word whose first
  // byte differs cannot match, so it is not compared at all.
  const char first = m_input[m_pos];
  if (!m_userTermsRead) readUserTermNames();
  const int userTerms = static_cast<int>(m_userTermNames.size());
  for (int i = 0; i < userTerms; ++i) {
    const std::string& name = m_userTermNames[i];
    if (name.empty() || name[0] != first) continue;
    if (matchWord(name.c_str())) {
      m_tokenValue.index = i;
      m_atomText = name;
      return USERTERM;
    }
  }

  for (const Keyword* keyword = keywordTable; keyword->text; ++keyword) {
    if (keyword->text[0] == first && matchWord(keyword->text)) {
      m_tokenValue.index = keyword->value;
      return keyword->token;
    }
  }

  // Hedges and atomic terms need no word boundary: "verysmall" reads as
  // "very small".
  int kind = -1;
  int index = -1;
  const int length = model()->matchPrefix(m_input.c_str() + m_pos, &kind, &index);
  if (length > 0) {
    const int token = kind == 1 ? HEDGE : ATOM;
    // tokenText's characters, copied into the buffer the field already has.
    (token == HEDGE ? m_hedgeText : m_atomText).assign(m_input, m_pos, length);
    m_pos += length;
    m_tokenValue.index = index;
    return token;
  }

  double number = 0.0;
  const int numberLength = scanNumber(&number);
  if (numberLength > 0) {
    m_pos += numberLength;
    m_tokenValue.number = number;
    return NUMBER;
  }

  return static_cast<unsigned char>(m_input[m_pos++]);
}

// A number is a finite decimal numeral: optional sign, digits with an
// optional point and fraction, optional exponent, read the same under every
// locale. No letter may follow it ("0.5x" is no number). "nan", "inf", hex
// forms and values beyond the double range are not numbers: a rule cell with
// such a value would put NaN or infinity into membership degrees. As with
// formatted number input, white space in front of the numeral (a line break
// or a carriage return; blanks and tabs are gone already) belongs to it.
int CFEParser::scanNumber(double* value) const {
  const char* const start = m_input.c_str() + m_pos;
  const char* numeral = start;
  while (*numeral == ' ' || (*numeral >= '\t' && *numeral <= '\r')) ++numeral;
  const char* const end = kyn::detail::scanDecimal(numeral);
  if (end == numeral || isAsciiLetter(static_cast<unsigned char>(*end))) return 0;
  // A value too close to 0 for a double reads as a signed 0, which is 0 for
  // every membership purpose; an overflow is no number.
  const double result = kyn::detail::parseDecimal(numeral, end);
  if (!std::isfinite(result)) return 0;
  *value = result;
  return static_cast<int>(end - start);
}

// --- Parse driver -----------------------------------------------------------
//
// The LALR(1) automaton of the expression grammar, written out by hand. As in
// a table-driven parser, the next token is read before every decision, also
// where a reduction would not need it, so that every error points at the
// token after the construct that caused it. A state whose only reduction is
// not ruled out by a shift reduces whatever the token (a "default
// reduction"); an unexpected token is then found where no shift fits.
//
// AND binds tighter than OR, both to the left; NOT, ATLEAST and ATMOST
// bind tighter than both.

enum CFEParser::GrammarRule : int {
  RULE_INPUT,              // input -> top
  RULE_TOP_SPECIAL,        // top -> special
  RULE_TOP_EXPR,           // top -> expr
  RULE_TOP_NUMBER,         // top -> number
  RULE_SPECIAL_UNDEF,      // special -> UNDEF
  RULE_SPECIAL_IGNOR,      // special -> IGNOR
  RULE_EXPR_TERM,          // expr -> term
  RULE_EXPR_OR,            // expr -> expr OR expr
  RULE_EXPR_AND,           // expr -> expr AND expr
  RULE_EXPR_NOT,           // expr -> NOT expr
  RULE_EXPR_ATLEAST,       // expr -> ATLEAST expr
  RULE_EXPR_ATMOST,        // expr -> ATMOST expr
  RULE_EXPR_BRACKETS,      // expr -> "(" expr ")"
  RULE_TERM_FUZZY,         // term -> fuzzy-term
  RULE_TERM_SIGNED,        // term -> sign fuzzy-term
  RULE_TERM_SIGNED_NOT,    // term -> sign NOT fuzzy-term
  RULE_TERM_FUZZY_NUMBER,  // term -> fuzzy-number
  RULE_TERM_USER,          // term -> user-term
  RULE_SIGN_PLUS,          // sign -> "+"
  RULE_SIGN_MINUS,         // sign -> "-"
  RULE_MARK,               // mark -> (empty)
  RULE_FUZZY_TERM,         // fuzzy-term -> mark hedge-opt ATOM
  RULE_FUZZY_NUMBER,       // fuzzy-number -> ABOUT NUMBER
  RULE_USER_TERM,          // user-term -> USERTERM
  RULE_HEDGE_NONE,         // hedge-opt -> (empty)
  RULE_HEDGE_WRITTEN,      // hedge-opt -> HEDGE
  RULE_NUMBER,             // number -> NUMBER
  RULE_COUNT
};

namespace {

typedef CFEParser::GrammarRule GrammarRule;

enum Nonterminal {
  N_INPUT,
  N_TOP,
  N_SPECIAL,
  N_EXPR,
  N_TERM,
  N_SIGN,
  N_MARK,
  N_FUZZY_TERM,
  N_FUZZY_NUMBER,
  N_USER_TERM,
  N_HEDGE_OPT,
  N_NUMBER
};

// A grammar rule's left-hand side and the number of symbols on its right.
struct Rule {
  GrammarRule rule;
  Nonterminal lhs;
  int length;
};

constexpr Rule kRules[] = {{CFEParser::RULE_INPUT, N_INPUT, 1},
                           {CFEParser::RULE_TOP_SPECIAL, N_TOP, 1},
                           {CFEParser::RULE_TOP_EXPR, N_TOP, 1},
                           {CFEParser::RULE_TOP_NUMBER, N_TOP, 1},
                           {CFEParser::RULE_SPECIAL_UNDEF, N_SPECIAL, 1},
                           {CFEParser::RULE_SPECIAL_IGNOR, N_SPECIAL, 1},
                           {CFEParser::RULE_EXPR_TERM, N_EXPR, 1},
                           {CFEParser::RULE_EXPR_OR, N_EXPR, 3},
                           {CFEParser::RULE_EXPR_AND, N_EXPR, 3},
                           {CFEParser::RULE_EXPR_NOT, N_EXPR, 2},
                           {CFEParser::RULE_EXPR_ATLEAST, N_EXPR, 2},
                           {CFEParser::RULE_EXPR_ATMOST, N_EXPR, 2},
                           {CFEParser::RULE_EXPR_BRACKETS, N_EXPR, 3},
                           {CFEParser::RULE_TERM_FUZZY, N_TERM, 1},
                           {CFEParser::RULE_TERM_SIGNED, N_TERM, 2},
                           {CFEParser::RULE_TERM_SIGNED_NOT, N_TERM, 3},
                           {CFEParser::RULE_TERM_FUZZY_NUMBER, N_TERM, 1},
                           {CFEParser::RULE_TERM_USER, N_TERM, 1},
                           {CFEParser::RULE_SIGN_PLUS, N_SIGN, 1},
                           {CFEParser::RULE_SIGN_MINUS, N_SIGN, 1},
                           {CFEParser::RULE_MARK, N_MARK, 0},
                           {CFEParser::RULE_FUZZY_TERM, N_FUZZY_TERM, 3},
                           {CFEParser::RULE_FUZZY_NUMBER, N_FUZZY_NUMBER, 2},
                           {CFEParser::RULE_USER_TERM, N_USER_TERM, 1},
                           {CFEParser::RULE_HEDGE_NONE, N_HEDGE_OPT, 0},
                           {CFEParser::RULE_HEDGE_WRITTEN, N_HEDGE_OPT, 1},
                           {CFEParser::RULE_NUMBER, N_NUMBER, 1}};

// kRules is indexed by the rule itself.
constexpr bool rulesInOrder() {
  for (int i = 0; i < CFEParser::RULE_COUNT; ++i) {
    if (kRules[i].rule != i) return false;
  }
  return true;
}
static_assert(sizeof(kRules) / sizeof(kRules[0]) == CFEParser::RULE_COUNT,
              "one row per grammar rule");
static_assert(rulesInOrder(), "the rows of kRules follow the order of GrammarRule");

// States, named after what has been read in them.
enum State {
  S_START,           // nothing: special, number or expression
  S_AFTER_NOT,       // NOT . expr
  S_AFTER_ATLEAST,   // ATLEAST . expr
  S_AFTER_ATMOST,    // ATMOST . expr
  S_AFTER_LPAREN,    // "(" . expr ")"
  S_AFTER_OR,        // expr OR . expr
  S_AFTER_AND,       // expr AND . expr
  S_TOP_EXPR,        // top -> expr .      (or OR/AND continue it)
  S_NOT_EXPR,        // NOT expr .
  S_ATLEAST_EXPR,    // ATLEAST expr .
  S_ATMOST_EXPR,     // ATMOST expr .
  S_PAREN_EXPR,      // "(" expr . ")"     (or OR/AND continue it)
  S_PAREN_CLOSED,    // "(" expr ")" .
  S_OR_EXPR,         // expr OR expr .     (AND continues the right one)
  S_AND_EXPR,        // expr AND expr .
  S_TERM,            // expr -> term .
  S_FUZZY_TERM,      // term -> fuzzy-term .
  S_FUZZY_NUMBER,    // term -> fuzzy-number .
  S_USER_TERM,       // term -> user-term .
  S_USERTERM_TOKEN,  // user-term -> USERTERM .
  S_ABOUT,           // ABOUT . NUMBER
  S_ABOUT_NUMBER,    // ABOUT NUMBER .
  S_PLUS,            // sign -> "+" .
  S_MINUS,           // sign -> "-" .
  S_SIGN,            // sign . fuzzy-term, sign . NOT fuzzy-term
  S_SIGN_NOT,        // sign NOT . fuzzy-term
  S_SIGN_FUZZY,      // sign fuzzy-term .
  S_SIGN_NOT_FUZZY,  // sign NOT fuzzy-term .
  S_MARK,            // mark . hedge-opt ATOM
  S_HEDGE,           // hedge-opt -> HEDGE .
  S_MARK_HEDGE,      // mark hedge-opt . ATOM
  S_ATOM,            // mark hedge-opt ATOM .
  S_UNDEF,           // special -> UNDEF .
  S_IGNOR,           // special -> IGNOR .
  S_NUMBER,          // number -> NUMBER .
  S_SPECIAL,         // top -> special .
  S_TOP_NUMBER,      // top -> number .
  S_TOP,             // input -> top .
  S_INPUT            // input . (end)
};

struct Action {
  enum Kind { SHIFT, REDUCE, ACCEPT, FAIL } kind;
  State next;        // the state a shift enters
  GrammarRule rule;  // the rule a reduction applies
};

Action shift(State state) { return Action{Action::SHIFT, state, CFEParser::RULE_INPUT}; }
Action reduce(GrammarRule rule) { return Action{Action::REDUCE, S_START, rule}; }
Action accept() { return Action{Action::ACCEPT, S_START, CFEParser::RULE_INPUT}; }
Action fail() { return Action{Action::FAIL, S_START, CFEParser::RULE_INPUT}; }

// Where an expression may start: its first tokens, else a fuzzy term (whose
// mark is reduced at once; its hedge or atomic term is checked after it).
Action expressionStart(int token) {
  switch (token) {
    case CFEParser::NOT:
      return shift(S_AFTER_NOT);
    case CFEParser::ATLEAST:
      return shift(S_AFTER_ATLEAST);
    case CFEParser::ATMOST:
      return shift(S_AFTER_ATMOST);
    case '(':
      return shift(S_AFTER_LPAREN);
    case '+':
      return shift(S_PLUS);
    case '-':
      return shift(S_MINUS);
    case CFEParser::ABOUT:
      return shift(S_ABOUT);
    case CFEParser::USERTERM:
      return shift(S_USERTERM_TOKEN);
    default:
      return reduce(CFEParser::RULE_MARK);
  }
}

Action decide(int state, int token) {
  switch (state) {
    case S_START:
      if (token == CFEParser::UNDEF) return shift(S_UNDEF);
      if (token == CFEParser::IGNOR) return shift(S_IGNOR);
      if (token == CFEParser::NUMBER) return shift(S_NUMBER);
      return expressionStart(token);
    case S_AFTER_NOT:
    case S_AFTER_ATLEAST:
    case S_AFTER_ATMOST:
    case S_AFTER_LPAREN:
    case S_AFTER_OR:
    case S_AFTER_AND:
      return expressionStart(token);
    case S_TOP_EXPR:
      if (token == CFEParser::OR) return shift(S_AFTER_OR);
      if (token == CFEParser::AND) return shift(S_AFTER_AND);
      return reduce(CFEParser::RULE_TOP_EXPR);
    case S_PAREN_EXPR:
      if (token == ')') return shift(S_PAREN_CLOSED);
      if (token == CFEParser::OR) return shift(S_AFTER_OR);
      if (token == CFEParser::AND) return shift(S_AFTER_AND);
      return fail();
    case S_OR_EXPR:
      if (token == CFEParser::AND) return shift(S_AFTER_AND);
      return reduce(CFEParser::RULE_EXPR_OR);
    case S_SIGN:
      if (token == CFEParser::NOT) return shift(S_SIGN_NOT);
      return reduce(CFEParser::RULE_MARK);
    case S_SIGN_NOT:
      return reduce(CFEParser::RULE_MARK);
    case S_MARK:
      if (token == CFEParser::HEDGE) return shift(S_HEDGE);
      return reduce(CFEParser::RULE_HEDGE_NONE);
    case S_MARK_HEDGE:
      if (token == CFEParser::ATOM) return shift(S_ATOM);
      return fail();
    case S_ABOUT:
      if (token == CFEParser::NUMBER) return shift(S_ABOUT_NUMBER);
      return fail();
    case S_TOP:
      // The whole text must be one expression. Checked before RULE_INPUT
      // replaces the result, so that a failed parse keeps the previous one.
      if (token == CFEParser::END) return reduce(CFEParser::RULE_INPUT);
      return fail();
    case S_INPUT:
      return accept();
    case S_AND_EXPR:
      return reduce(CFEParser::RULE_EXPR_AND);
    case S_NOT_EXPR:
      return reduce(CFEParser::RULE_EXPR_NOT);
    case S_ATLEAST_EXPR:
      return reduce(CFEParser::RULE_EXPR_ATLEAST);
    case S_ATMOST_EXPR:
      return reduce(CFEParser::RULE_EXPR_ATMOST);
    case S_PAREN_CLOSED:
      return reduce(CFEParser::RULE_EXPR_BRACKETS);
    case S_TERM:
      return reduce(CFEParser::RULE_EXPR_TERM);
    case S_FUZZY_TERM:
      return reduce(CFEParser::RULE_TERM_FUZZY);
    case S_SIGN_FUZZY:
      return reduce(CFEParser::RULE_TERM_SIGNED);
    case S_SIGN_NOT_FUZZY:
      return reduce(CFEParser::RULE_TERM_SIGNED_NOT);
    case S_FUZZY_NUMBER:
      return reduce(CFEParser::RULE_TERM_FUZZY_NUMBER);
    case S_USER_TERM:
      return reduce(CFEParser::RULE_TERM_USER);
    case S_PLUS:
      return reduce(CFEParser::RULE_SIGN_PLUS);
    case S_MINUS:
      return reduce(CFEParser::RULE_SIGN_MINUS);
    case S_ATOM:
      return reduce(CFEParser::RULE_FUZZY_TERM);
    case S_ABOUT_NUMBER:
      return reduce(CFEParser::RULE_FUZZY_NUMBER);
    case S_USERTERM_TOKEN:
      return reduce(CFEParser::RULE_USER_TERM);
    case S_HEDGE:
      return reduce(CFEParser::RULE_HEDGE_WRITTEN);
    case S_NUMBER:
      return reduce(CFEParser::RULE_NUMBER);
    case S_UNDEF:
      return reduce(CFEParser::RULE_SPECIAL_UNDEF);
    case S_IGNOR:
      return reduce(CFEParser::RULE_SPECIAL_IGNOR);
    case S_SPECIAL:
      return reduce(CFEParser::RULE_TOP_SPECIAL);
    case S_TOP_NUMBER:
      return reduce(CFEParser::RULE_TOP_NUMBER);
  }
  return fail();
}

// The state after a reduction to `lhs` uncovered `state`.
State gotoState(int state, Nonterminal lhs) {
  switch (lhs) {
    case N_INPUT:
      return S_INPUT;
    case N_TOP:
      return S_TOP;
    case N_SPECIAL:
      return S_SPECIAL;
    case N_NUMBER:
      return S_TOP_NUMBER;
    case N_TERM:
      return S_TERM;
    case N_SIGN:
      return S_SIGN;
    case N_MARK:
      return S_MARK;
    case N_HEDGE_OPT:
      return S_MARK_HEDGE;
    case N_FUZZY_NUMBER:
      return S_FUZZY_NUMBER;
    case N_USER_TERM:
      return S_USER_TERM;
    case N_FUZZY_TERM:
      if (state == S_SIGN) return S_SIGN_FUZZY;
      if (state == S_SIGN_NOT) return S_SIGN_NOT_FUZZY;
      return S_FUZZY_TERM;
    case N_EXPR:
      switch (state) {
        case S_AFTER_NOT:
          return S_NOT_EXPR;
        case S_AFTER_ATLEAST:
          return S_ATLEAST_EXPR;
        case S_AFTER_ATMOST:
          return S_ATMOST_EXPR;
        case S_AFTER_LPAREN:
          return S_PAREN_EXPR;
        case S_AFTER_OR:
          return S_OR_EXPR;
        case S_AFTER_AND:
          return S_AND_EXPR;
        default:
          return S_TOP_EXPR;
      }
  }
  return S_START;
}

// The stacks start with room for this many entries; a parse keeps the
// storage for the next one unless a deeply nested text made it grow beyond
// kKeptStackEntries.
const std::size_t kInitialStackEntries = 200;
const std::size_t kKeptStackEntries = 1600;

// The stacks may grow to this many entries; a text nested deeper is refused
// rather than risking the machine's stack in the trees' recursive printing
// and deleting.
const std::size_t kMaxStackDepth = 10000;

// The same bound holds for the depth of a tree: a long chain of "or" or
// "and" nests its left operands without growing the parser's stacks, and
// printing, sampling or deleting such a tree recurses once per level.
const int kMaxTreeDepth = 10000;

}  // namespace

ELingExprBase* CFEParser::adopt(ELingExprBase* node) {
  try {
    exprList.push_back(node);
  } catch (...) {
    delete node;
    throw;
  }
  return node;
}

// The operands are the last `count` list entries; the parent takes the place
// of the first of them, so that no allocation can fail between the parent's
// taking ownership and the list's forgetting them.
ELingExprBase* CFEParser::attach(ELingExprBase* parent, int count) {
  for (int i = 1; i < count; ++i) exprList.pop_back();
  exprList.back() = parent;
  return parent;
}

int CFEParser::parentDepth(int operandDepth) {
  if (operandDepth >= kMaxTreeDepth) error("parser stack overflow");
  return operandDepth + 1;
}

namespace {

EFuzzyTermBase* asFuzzyTerm(ELingExprBase* node) {
  EFuzzyTermBase* term = dynamic_cast<EFuzzyTermBase*>(node);
  KYN_ASSERT(term != nullptr);
  return term;
}

}  // namespace

CFEParser::Entry CFEParser::reduceBy(GrammarRule rule, const Entry* rhs) {
  // A rule with a right-hand side passes the value of its first symbol on
  // unless its action says otherwise.
  Entry result = {0, nullptr, 0, 0.0, 1};
  if (kRules[rule].length > 0) result = rhs[0];
  switch (rule) {
    case RULE_INPUT: {
      // The finished tree leaves the list for the result (which owns it
      // from then on, also when its count cannot be made); the previous
      // result is released only now that the new one is complete.
      ELingExprBase* root = rhs[0].node;
      exprList.pop_back();
      refc::CountedPtr<ELingExprBase> finished(root);
      m_result = finished;
      break;
    }
    case RULE_SPECIAL_UNDEF:
      result.node = adopt(m_factory->createUndef());
      break;
    case RULE_SPECIAL_IGNOR:
      result.node = adopt(m_factory->createIgnor());
      break;
    case RULE_EXPR_OR:
    case RULE_EXPR_AND:
    case RULE_EXPR_NOT:
    case RULE_EXPR_ATLEAST:
    case RULE_EXPR_ATMOST:
    case RULE_TERM_SIGNED_NOT:
      return reduceOperator(rule, rhs);
    case RULE_EXPR_BRACKETS:
      // Double brackets leave a single flag.
      result.node = rhs[1].node;
      result.depth = rhs[1].depth;
      result.node->m_inBrackets = true;
      break;
    case RULE_TERM_SIGNED:
      result.node = rhs[1].node;
      result.depth = rhs[1].depth;
      asFuzzyTerm(result.node)->m_sign = rhs[0].index;
      break;
    case RULE_SIGN_PLUS:
      result.index = 1;
      break;
    case RULE_SIGN_MINUS:
      if (!bothsided()) throw syntax_not_allowed_sign(m_tokenStart, m_input);
      result.index = -1;
      break;
    case RULE_MARK:
      m_savedPos = m_pos;
      break;
    case RULE_FUZZY_TERM:
      if (!model()->isAllowed(m_hedgeText, m_atomText, 0)) {
        m_pos = m_savedPos;
        m_tokenStart = m_savedPos;
        error("Not allowed combination of modifier and hedge");
      }
      result.node = adopt(m_factory->createFuzzyTerm(rhs[1].index, rhs[2].index));
      break;
    case RULE_FUZZY_NUMBER:
      result.node = adopt(m_factory->createFuzzyNumber(HEDGE_ABOUT, rhs[1].number));
      break;
    case RULE_USER_TERM:
      result.node = adopt(m_factory->createUserTerm(rhs[0].index));
      break;
    case RULE_HEDGE_NONE:
      result.index = static_cast<int>(model()->m_defaultHedge);
      m_hedgeText.clear();
      break;
    case RULE_NUMBER:
      result.node = adopt(m_factory->createSingleton(rhs[0].number));
      break;
    case RULE_TOP_SPECIAL:
    case RULE_TOP_EXPR:
    case RULE_TOP_NUMBER:
    case RULE_EXPR_TERM:
    case RULE_TERM_FUZZY:
    case RULE_TERM_FUZZY_NUMBER:
    case RULE_TERM_USER:
    case RULE_HEDGE_WRITTEN:
    case RULE_COUNT:
      break;
  }
  return result;
}

CFEParser::Entry CFEParser::reduceOperator(GrammarRule rule, const Entry* rhs) {
  Entry result = rhs[0];
  switch (rule) {
    case RULE_EXPR_OR:
    case RULE_EXPR_AND: {
      const int connective = rule == RULE_EXPR_OR ? 1 : 0;  // the factory's codes of or, and
      result.depth = parentDepth(rhs[0].depth > rhs[2].depth ? rhs[0].depth : rhs[2].depth);
      result.node = attach(m_factory->createBinary(rhs[0].node, connective, rhs[2].node), 2);
      break;
    }
    case RULE_EXPR_NOT:
      if (!rhs[1].node->canBeNegated()) error("Negation is not applicable.");
      result.depth = parentDepth(rhs[1].depth);
      result.node = attach(m_factory->createNegation(rhs[1].node), 1);
      break;
    case RULE_EXPR_ATLEAST:
      result.depth = parentDepth(rhs[1].depth);
      result.node = attach(m_factory->createAtLeast(rhs[1].node), 1);
      break;
    case RULE_EXPR_ATMOST:
      result.depth = parentDepth(rhs[1].depth);
      result.node = attach(m_factory->createAtMost(rhs[1].node), 1);
      break;
    case RULE_TERM_SIGNED_NOT: {
      ELingExprBase* term = rhs[2].node;
      if (!term->canBeNegated()) error("Negation is not applicable.");
      asFuzzyTerm(term)->m_sign = rhs[0].index;
      result.depth = parentDepth(rhs[2].depth);
      result.node = attach(m_factory->createNegation(term), 1);
      break;
    }
    default:
      KYN_ASSERT(false);  // reduceBy hands over the operator rules only
  }
  return result;
}

void CFEParser::parseTokens() {
  // The stack's storage is kept from parse to parse, except what one deeply
  // nested text needed.
  std::vector<Entry>& stack = m_stack;
  stack.clear();
  if (stack.capacity() > kKeptStackEntries) std::vector<Entry>().swap(stack);
  if (stack.capacity() < kInitialStackEntries) stack.reserve(kInitialStackEntries);
  stack.push_back(Entry{S_START, nullptr, 0, 0.0, 1});
  m_lookahead = kNoLookahead;

  for (;;) {
    if (m_lookahead == kNoLookahead) m_lookahead = lex();
    const Action action = decide(stack.back().state, m_lookahead);
    switch (action.kind) {
      case Action::SHIFT: {
        Entry entry = {action.next, nullptr, 0, 0.0, 1};
        if (m_lookahead == NUMBER) {
          entry.number = m_tokenValue.number;
        } else {
          entry.index = m_tokenValue.index;
        }
        stack.push_back(entry);
        m_lookahead = kNoLookahead;
        break;
      }
      case Action::REDUCE: {
        const Rule& rule = kRules[action.rule];
        const std::size_t base = stack.size() - rule.length;
        Entry entry = reduceBy(action.rule, stack.data() + base);
        stack.resize(base);
        entry.state = gotoState(stack.back().state, rule.lhs);
        stack.push_back(entry);
        break;
      }
      case Action::ACCEPT:
        return;
      case Action::FAIL:
        error("parse error");
    }
    if (stack.size() >= kMaxStackDepth) error("parser stack overflow");
  }
}
