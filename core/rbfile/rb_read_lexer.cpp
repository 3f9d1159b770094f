#include "rbfile/rb_read_lexer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <new>

#include "rbfile/rb_read_error.h"
#include "rbfile/rb_read_number.h"

namespace {

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isIdentStart(int c) { return isLetter(c) || c == '_'; }
bool isIdentChar(int c) { return isIdentStart(c) || isDigit(c) || c == '-'; }
// A character of a line value, a comment line or a quoted text: anything but
// the end of the input, the line end and NUL (texts are C strings). Bytes
// 128 to 255 are ordinary there, so UTF-8 names and descriptions load whole.
bool isTextChar(int c) { return c > 0 && c != '\n'; }

// A pattern that is a fixed word, and the token it gives.
struct Keyword {
  RBPattern pattern;
  const char* word;
  int token;
};

// The fixed-word patterns, by the part of the file whose words they are. Each
// table is tried at the place of its patterns in RBPattern's order.

// The header's items (HEADER_KEYWORD to COUNT_KEYWORD).
const Keyword kHeaderKeywords[] = {
    {RBPattern::HEADER_KEYWORD, "TypeOfDescription", RB_TYPE_OF_DESCRIPTION},
    {RBPattern::HEADER_KEYWORD, "linguistic", RB_LINGUISTIC},
    {RBPattern::HEADER_KEYWORD, "new", RB_NEW},
    {RBPattern::HEADER_KEYWORD, "takagi_sugeno", RB_TAKAGI_SUGENO},
    {RBPattern::HEADER_KEYWORD, "singleton", RB_SINGLETON},
    {RBPattern::HEADER_KEYWORD, "InfMethod", RB_INF_METHOD},
    {RBPattern::DEFUZZ_METHOD, "DefuzzMethod", RB_DEFUZZ_METHOD},
    {RBPattern::FILTER_KEYWORD, "UseFuzzyFilter", RB_USE_FUZZY_FILTER},
    {RBPattern::FILTER_KEYWORD, "true", RB_BOOLEAN},
    {RBPattern::FILTER_KEYWORD, "false", RB_BOOLEAN},
    {RBPattern::COUNT_KEYWORD, "NumberOfAntecedentVariables", RB_NUMBER_OF_ANTECEDENT_VARIABLES},
    {RBPattern::COUNT_KEYWORD, "NumberOfSuccedentVariables", RB_NUMBER_OF_SUCCEDENT_VARIABLES},
    {RBPattern::COUNT_KEYWORD, "NumberOfRules", RB_NUMBER_OF_RULES},
};

// A variable block's items (VARIABLE_KEYWORD).
const Keyword kVariableKeywords[] = {
    {RBPattern::VARIABLE_KEYWORD, "settings", RB_SETTINGS},
    {RBPattern::VARIABLE_KEYWORD, "context", RB_CONTEXT},
    {RBPattern::VARIABLE_KEYWORD, "discretization", RB_DISCRETIZATION},
    {RBPattern::VARIABLE_KEYWORD, "discretization_left", RB_DISCRETIZATION_LEFT},
    {RBPattern::VARIABLE_KEYWORD, "lingparams", RB_LINGPARAMS},
};

// The opener of a user-term block and the bounds of the hedge list
// (USER_TERM_OPEN, HEDGE_KEYWORD).
const Keyword kTermAndHedgeListKeywords[] = {
    {RBPattern::USER_TERM_OPEN, "UserTerm", RB_USER_TERM},
    {RBPattern::HEDGE_KEYWORD, "user_hedges", RB_USER_HEDGES},
    {RBPattern::HEDGE_KEYWORD, "end_user_hedges", RB_END_USER_HEDGES},
};

// A user-term block's closer and items (USER_TERM_CLOSE, TERM_KEYWORD).
const Keyword kUserTermKeywords[] = {
    {RBPattern::USER_TERM_CLOSE, "End_UserTerm", RB_END_USER_TERM},
    {RBPattern::TERM_KEYWORD, "type", RB_TYPE},
    {RBPattern::TERM_KEYWORD, "parameters", RB_PARAMETERS},
    {RBPattern::TERM_KEYWORD, "quadratic", RB_QUADRATIC},
    {RBPattern::TERM_KEYWORD, "triang", RB_TRIANG},
    {RBPattern::TERM_KEYWORD, "trapezoid", RB_TRAPEZOID},
};

// A word that counts only when an integer follows it directly: the bounds of
// a variable block.
struct NumberedKeyword {
  const char* word;
  int token;
};

// VARIABLE_OPEN.
const NumberedKeyword kVariableOpeners[] = {
    {"AntVariable", RB_ANT_VARIABLE},
    {"SucVariable", RB_SUC_VARIABLE},
};

// VARIABLE_CLOSE.
const NumberedKeyword kVariableClosers[] = {
    {"End_AntVariable", RB_END_ANT_VARIABLE},
    {"End_SucVariable", RB_END_SUC_VARIABLE},
};

// Length of "\n!END_COMMENT!\n", which the comment body gives back.
const int kCommentTail = 15;

}  // namespace

RBLexer::RBLexer(std::istream* in)
    : m_input(in),
      m_output(nullptr),
      m_buffer(nullptr),
      m_firstScan(true),
      m_startCondition(-1),
      m_line(1),
      m_listSeparator(','),
      m_textStart(0),
      m_matchStart(0),
      m_more(false) {}

RBLexer::~RBLexer() { deleteBuffer(m_buffer); }

void RBLexer::echo() {
  if (m_output) m_output->write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
}

void RBLexer::readInput(char* buffer, int* count, int max) {
  m_input->read(buffer, max);
  if (m_input->bad())
    *count = -1;
  else
    *count = static_cast<int>(m_input->gcount());
}

void RBLexer::fatalError(const char* message) {
  std::cerr << message << std::endl;
  throw syntax_rb(message, m_line, "");
}

int RBLexer::wrap() { return 1; }

RBBuffer* RBLexer::YY_RBLexer_CREATE_BUFFER(std::istream* in, int size) {
  RBBuffer* buffer = static_cast<RBBuffer*>(std::malloc(sizeof(RBBuffer)));
  if (!buffer) fatalError("out of dynamic memory in YY_RBLexer_CREATE_BUFFER()");
  buffer->m_chars = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 2));
  if (!buffer->m_chars) {
    std::free(buffer);
    fatalError("out of dynamic memory in YY_RBLexer_CREATE_BUFFER()");
  }
  buffer->m_input = in;
  buffer->m_pos = 0;
  buffer->m_size = size;
  buffer->m_count = 0;
  buffer->m_eof = false;
  return buffer;
}

void RBLexer::deleteBuffer(RBBuffer* buffer) {
  if (!buffer) return;
  if (buffer == m_buffer) m_buffer = nullptr;
  std::free(buffer->m_chars);
  std::free(buffer);
}

void RBLexer::pushState(int startCondition) {
  m_startConditionStack.push(m_startCondition);
  m_startCondition = startCondition;
}

void RBLexer::popState() {
  if (m_startConditionStack.empty()) return;
  m_startCondition = m_startConditionStack.top();
  m_startConditionStack.pop();
}

bool RBLexer::refill() {
  RBBuffer* b = m_buffer;
  for (;;) {
    if (b->m_eof) return false;
    // Keep the token in progress (with the comment lines gathered before
    // it): move it to the front, then read behind it.
    const int keep = b->m_count - m_textStart;
    if (m_textStart > 0) {
      std::memmove(b->m_chars, b->m_chars + m_textStart, static_cast<size_t>(keep));
      m_matchStart -= m_textStart;
      b->m_pos -= m_textStart;
      m_textStart = 0;
      b->m_count = keep;
    }
    int room = b->m_size - keep - 1;
    if (room <= 0) fatalError("fatal error - scanner input buffer overflow");
    if (room > READ_SIZE) room = READ_SIZE;
    int count = 0;
    readInput(b->m_chars + keep, &count, room);
    if (count < 0) fatalError("YY_INPUT() in flex scanner failed");
    if (count > room) fatalError("fatal flex scanner internal error--end of buffer missed");
    if (count > 0) {
      b->m_count = keep + count;
      return true;
    }
    if (wrap()) b->m_eof = true;
  }
}

int RBLexer::charAt(int k) {
  while (m_matchStart + k >= m_buffer->m_count) {
    if (!refill()) return -1;
  }
  return static_cast<unsigned char>(m_buffer->m_chars[m_matchStart + k]);
}

int RBLexer::literal(int offset, const char* word) {
  int i = 0;
  for (; word[i]; ++i)
    if (charAt(offset + i) != static_cast<unsigned char>(word[i])) return 0;
  return i;
}

// Characters of the line from offset up to (not including) its line end;
// -1 when the line does not end in a newline (end of input or NUL).
int RBLexer::restOfLine(int offset) {
  int i = offset;
  while (isTextChar(charAt(i))) ++i;
  return charAt(i) == '\n' ? i - offset : -1;
}

// An optional minus, then "0" or a non-zero digit with further digits.
int RBLexer::integerAt(int offset) {
  int i = offset;
  if (charAt(i) == '-') ++i;
  const int c = charAt(i);
  if (c == '0') return i + 1 - offset;
  if (c < '1' || c > '9') return 0;
  ++i;
  while (isDigit(charAt(i))) ++i;
  return i - offset;
}

// An optional sign, digits, an optional point, at least one digit, an
// optional exponent.
int RBLexer::realAt(int offset) {
  int i = offset;
  if (charAt(i) == '+' || charAt(i) == '-') ++i;
  const int intStart = i;
  while (isDigit(charAt(i))) ++i;
  int end = 0;  // offset just past the mantissa, 0 while none has matched
  if (i > intStart) end = i;
  if (charAt(i) == '.' && isDigit(charAt(i + 1))) {
    i += 1;
    while (isDigit(charAt(i))) ++i;
    end = i;
  }
  if (end == 0) return 0;
  i = end;
  if (charAt(i) == 'e' || charAt(i) == 'E') {
    int j = i + 1;
    if (charAt(j) == '+' || charAt(j) == '-') ++j;
    if (isDigit(charAt(j))) {
      while (isDigit(charAt(j))) ++j;
      i = j;
    }
  }
  return i - offset;
}

int RBLexer::identAt(int offset, bool blanks) {
  if (!isIdentStart(charAt(offset))) return 0;
  int i = offset + 1;
  for (;;) {
    const int c = charAt(i);
    if (isIdentChar(c) || (blanks && c == ' '))
      ++i;
    else
      break;
  }
  return i - offset;
}

int RBLexer::quotedAt(int offset) {
  const int quote = charAt(offset);
  if (quote != '"' && quote != '\'') return 0;
  int i = offset + 1;
  for (;;) {
    const int c = charAt(i);
    if (c == quote) return i + 1 - offset;
    if (!isTextChar(c)) return 0;
    ++i;
  }
}

void RBLexer::consider(Match& best, const Match& candidate) {
  // Only a longer match displaces the best one, so that among matches of the
  // same length the pattern considered first wins.
  if (candidate.length > best.length) best = candidate;
}

void RBLexer::consider(Match& best, RBPattern pattern, int length, int token) {
  consider(best, Match{pattern, length, length, token});
}

template <class Table>
void RBLexer::considerKeywords(Match& best, const Table& keywords) {
  for (const Keyword& k : keywords) consider(best, k.pattern, literal(0, k.word), k.token);
}

template <class Table>
void RBLexer::considerNumberedKeywords(Match& best, RBPattern pattern, const Table& keywords) {
  for (const NumberedKeyword& k : keywords) {
    const int n = literal(0, k.word);
    const int digits = n ? integerAt(n) : 0;
    if (digits) consider(best, pattern, n + digits, k.token);
  }
}

// COMMENT_OPEN to COMMENT_CLOSE.
void RBLexer::considerCommentPatterns(Match& best) {
  const int open = literal(0, "!COMMENT!");
  if (open && charAt(open) == '\n') consider(best, RBPattern::COMMENT_OPEN, open + 1);
  if (m_startCondition == SC_COMMENT) {
    const int n = restOfLine(0);
    // The last description line with its newline, the end marker and its
    // newline; the token text leaves out the kCommentTail characters after
    // the line.
    const int close = n >= 0 ? literal(n + 1, "!END_COMMENT!") : 0;
    if (close && charAt(n + 1 + close) == '\n')
      consider(best, Match{RBPattern::COMMENT_BODY, n + kCommentTail, n, 0});
    if (n >= 0) consider(best, RBPattern::COMMENT_LINE, n + 1);
  }
  consider(best, RBPattern::COMMENT_CLOSE, literal(0, "!END_COMMENT!"));
}

// HEADER_BRACE to RULE_NEWLINE: the words and braces of the file's structure.
void RBLexer::considerStructurePatterns(Match& best) {
  const int sc = m_startCondition;
  if (sc == SC_HEADER && charAt(0) == '{') consider(best, RBPattern::HEADER_BRACE, 1);
  considerKeywords(best, kHeaderKeywords);
  considerNumberedKeywords(best, RBPattern::VARIABLE_OPEN, kVariableOpeners);
  consider(best, RBPattern::RULES, literal(0, "RULES"), RB_RULES);
  if (charAt(0) == '}') consider(best, RBPattern::CLOSE_BRACE, 1);
  if (sc == SC_METHOD_NAME) consider(best, RBPattern::METHOD_NAME, identAt(0, true));
  if (sc == SC_VARIABLE || sc == SC_USER_TERM)
    consider(best, RBPattern::NAME, literal(0, "name"), RB_NAME);
  if (sc == SC_VARIABLE && charAt(0) == '{') consider(best, RBPattern::VARIABLE_BRACE, 1);
  considerKeywords(best, kVariableKeywords);
  considerNumberedKeywords(best, RBPattern::VARIABLE_CLOSE, kVariableClosers);
  considerKeywords(best, kTermAndHedgeListKeywords);
  if (sc == SC_USER_TERM && charAt(0) == '{') consider(best, RBPattern::USER_TERM_BRACE, 1);
  considerKeywords(best, kUserTermKeywords);
  if (sc == SC_RULES) {
    consider(best, RBPattern::END_RULES, literal(0, "END_RULES"), RB_END_RULES);
    if (charAt(0) == '\n') consider(best, RBPattern::RULE_NEWLINE, 1, RB_NEWLINE);
  }
}

// QUOTED to LINE_VALUE: texts, numbers, white space and single characters.
void RBLexer::considerValuePatterns(Match& best) {
  consider(best, RBPattern::QUOTED, quotedAt(0), RB_QSTRING);
  consider(best, RBPattern::IDENT, identAt(0, false), RB_IDENT);
  consider(best, RBPattern::INTEGER, integerAt(0), RB_INTEGER);
  consider(best, RBPattern::REAL, realAt(0), RB_REAL);
  int blanks = 0;
  while (charAt(blanks) == ' ' || charAt(blanks) == '\t') ++blanks;
  consider(best, RBPattern::BLANKS, blanks);
  if (charAt(0) == '\n') consider(best, RBPattern::NEWLINE, 1);
  if (charAt(0) >= 0) consider(best, RBPattern::CHARACTER, 1);
  if (m_startCondition == SC_LINE_VALUE) {
    // The newline that must follow the value counts towards the length but
    // stays in the input.
    const int c = charAt(0);
    if (isTextChar(c) && c != '=') {
      const int n = restOfLine(0);
      if (n >= 0) consider(best, Match{RBPattern::LINE_VALUE, n + 1, n, RB_LINE_TEXT});
    }
  }
}

RBLexer::Match RBLexer::longestMatch() {
  Match best = {RBPattern::NONE, 0, 0, 0};
  considerCommentPatterns(best);
  considerStructurePatterns(best);
  considerValuePatterns(best);
  return best;
}

char* RBLexer::newText(int from, int length) const {
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (!text) throw std::bad_alloc();
  std::memcpy(text, m_buffer->m_chars + from, static_cast<size_t>(length));
  text[length] = '\0';
  return text;
}

void RBLexer::beginFirstScan() {
  m_firstScan = false;
  m_startCondition = SC_INITIAL;
  // Entries pushed before the first scan belong to no scan.
  while (!m_startConditionStack.empty()) m_startConditionStack.pop();
  if (!m_input) m_input = &std::cin;
  if (!m_output) m_output = &std::cout;
  m_buffer = YY_RBLexer_CREATE_BUFFER(m_input, BUFFER_SIZE);
  m_textStart = m_matchStart = 0;
  m_more = false;
}

RBLexer::Match RBLexer::takeMatch() {
  m_matchStart = m_buffer->m_pos;
  if (!m_more) m_textStart = m_matchStart;
  const Match match = longestMatch();
  m_more = false;
  if (match.pattern == RBPattern::NONE) {
    // Only the end of the input matches nothing.
    m_text.clear();
    return match;
  }
  const int end = m_matchStart + match.textLength;
  m_buffer->m_pos = end;
  m_text.assign(m_buffer->m_chars + m_textStart, static_cast<size_t>(end - m_textStart));
  return match;
}

bool RBLexer::skipAction(RBPattern pattern) {
  switch (pattern) {
    case RBPattern::COMMENT_LINE:
      // A description line: kept as the front of the next token's text.
      ++m_line;
      m_more = true;
      return true;
    case RBPattern::HEADER_BRACE:
    case RBPattern::CLOSE_BRACE:
    case RBPattern::VARIABLE_BRACE:
    case RBPattern::USER_TERM_BRACE:
    case RBPattern::BLANKS:
      return true;
    case RBPattern::NEWLINE:
      ++m_line;
      return true;
    default:
      return false;
  }
}

int RBLexer::tokenAction(const Match& match, RBValue* value) {
  switch (match.pattern) {
    case RBPattern::COMMENT_OPEN:
      ++m_line;
      m_startCondition = SC_COMMENT;
      return RB_COMMENT_OPEN;
    case RBPattern::COMMENT_BODY:
      value->m_text = newText(m_textStart, static_cast<int>(m_text.size()));
      m_startCondition = SC_INITIAL;
      return RB_COMMENT_BODY;
    case RBPattern::COMMENT_CLOSE:
      m_startCondition = SC_HEADER;
      return RB_COMMENT_CLOSE;
    case RBPattern::HEADER_KEYWORD:
    case RBPattern::COUNT_KEYWORD:
    case RBPattern::VARIABLE_KEYWORD:
    case RBPattern::HEDGE_KEYWORD:
    case RBPattern::TERM_KEYWORD:
      return match.token;
    case RBPattern::FILTER_KEYWORD:
      if (match.token == RB_BOOLEAN) value->m_boolean = m_text == "true";
      return match.token;
    case RBPattern::VARIABLE_OPEN:
      m_startCondition = SC_VARIABLE;
      return match.token;
    case RBPattern::VARIABLE_CLOSE:
      m_startCondition = SC_HEADER;
      return match.token;
    case RBPattern::DEFUZZ_METHOD:
      pushState(SC_METHOD_NAME);
      return match.token;
    case RBPattern::NAME:
      pushState(SC_LINE_VALUE);
      return match.token;
    case RBPattern::USER_TERM_OPEN:
      pushState(SC_USER_TERM);
      return match.token;
    case RBPattern::RULES:
      pushState(SC_RULES);
      return match.token;
    case RBPattern::USER_TERM_CLOSE:
    case RBPattern::END_RULES:
      popState();
      return match.token;
    default:
      return valueTokenAction(match, value);
  }
}

int RBLexer::valueTokenAction(const Match& match, RBValue* value) {
  switch (match.pattern) {
    case RBPattern::METHOD_NAME:
      value->m_text = newText(m_matchStart, match.textLength);
      popState();
      return RB_IDENT;
    case RBPattern::LINE_VALUE:
      value->m_text = newText(m_matchStart, match.textLength);
      popState();
      return RB_LINE_TEXT;
    case RBPattern::RULE_NEWLINE:
      ++m_line;
      return RB_NEWLINE;
    case RBPattern::QUOTED:
      value->m_text = newText(m_matchStart + 1, match.textLength - 2);
      return RB_QSTRING;
    case RBPattern::IDENT:
      value->m_text = newText(m_matchStart, match.textLength);
      return RB_IDENT;
    case RBPattern::INTEGER:
      return integerToken(match, value);
    case RBPattern::REAL:
      value->m_real = readRealNumeral(m_text.substr(m_text.size() - match.textLength));
      return RB_REAL;
    case RBPattern::CHARACTER: {
      const int c = static_cast<unsigned char>(m_text.back());
      return c == 0 ? RB_NUL : c;
    }
    default:
      break;
  }
  // Every pattern that lex hands over has its action above.
  fatalError("fatal flex scanner internal error--no action found");
  return RB_END;  // not reached: fatalError throws
}

int RBLexer::integerToken(const Match& match, RBValue* value) {
  // The numeral is the end of the token text (comment lines gathered before
  // a token stand in front of it).
  errno = 0;
  const long long v =
      std::strtoll(m_text.c_str() + (m_text.size() - match.textLength), nullptr, 10);
  if (errno == ERANGE || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return RB_BAD_INTEGER;
  value->m_integer = static_cast<int>(v);
  return RB_INTEGER;
}

int RBLexer::lex(RBValue* value) {
  if (m_firstScan) beginFirstScan();
  value->m_integer = 0;
  value->m_real = 0;
  value->m_boolean = false;
  value->m_text = nullptr;
  for (;;) {
    const Match match = takeMatch();
    if (match.pattern == RBPattern::NONE) return RB_END;
    if (!skipAction(match.pattern)) return tokenAction(match, value);
  }
}
