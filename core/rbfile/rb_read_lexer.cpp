#include "rbfile/rb_read_lexer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "rbfile/rb_read_error.h"
#include "rbfile/rb_read_number.h"

std::stack<int, std::deque<int> > g_startConditionStack;

namespace {

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isIdentStart(int c) { return isLetter(c) || c == '_'; }
bool isIdentChar(int c) { return isIdentStart(c) || isDigit(c) || c == '-'; }
// A character of a line value, a comment line or a quoted text: anything but
// the end of the input, the line end and NUL (texts are C strings). Bytes
// 128 to 255 are ordinary there, so UTF-8 names and descriptions load whole.
bool isTextChar(int c) { return c > 0 && c != '\n'; }

// Patterns that are fixed words, in the order in which they take part in the
// longest-match rule.
struct KeywordRow {
  int rule;
  const char* word;
  int token;
};

const KeywordRow kKeywordsRow6[] = {
    {6, "TypeOfDescription", RB_TYPE_OF_DESCRIPTION},
    {6, "linguistic", RB_LINGUISTIC},
    {6, "new", RB_NEW},
    {6, "takagi_sugeno", RB_TAKAGI_SUGENO},
    {6, "singleton", RB_SINGLETON},
    {6, "InfMethod", RB_INF_METHOD},
    {7, "DefuzzMethod", RB_DEFUZZ_METHOD},
    {8, "UseFuzzyFilter", RB_USE_FUZZY_FILTER},
    {8, "true", RB_BOOLEAN},
    {8, "false", RB_BOOLEAN},
    {9, "NumberOfAntecedentVariables", RB_NUMBER_OF_ANTECEDENT_VARIABLES},
    {9, "NumberOfSuccedentVariables", RB_NUMBER_OF_SUCCEDENT_VARIABLES},
    {9, "NumberOfRules", RB_NUMBER_OF_RULES},
};

const KeywordRow kKeywordsRow16[] = {
    {16, "settings", RB_SETTINGS},
    {16, "context", RB_CONTEXT},
    {16, "discretization", RB_DISCRETIZATION},
    {16, "discretization_left", RB_DISCRETIZATION_LEFT},
    {16, "lingparams", RB_LINGPARAMS},
};

const KeywordRow kKeywordsRow18[] = {
    {18, "UserTerm", RB_USER_TERM},
    {19, "user_hedges", RB_USER_HEDGES},
    {19, "end_user_hedges", RB_END_USER_HEDGES},
};

const KeywordRow kKeywordsRow21[] = {
    {21, "End_UserTerm", RB_END_USER_TERM},
    {22, "type", RB_TYPE},
    {22, "parameters", RB_PARAMETERS},
    {22, "quadratic", RB_QUADRATIC},
    {22, "triang", RB_TRIANG},
    {22, "trapezoid", RB_TRAPEZOID},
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
  g_startConditionStack.push(m_startCondition);
  m_startCondition = startCondition;
}

void RBLexer::popState() {
  if (g_startConditionStack.empty()) return;
  m_startCondition = g_startConditionStack.top();
  g_startConditionStack.pop();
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

void RBLexer::consider(Match& best, int rule, int length, int token) {
  if (length > best.length) {
    best.rule = rule;
    best.length = length;
    best.textLength = length;
    best.token = token;
  }
}

RBLexer::Match RBLexer::longestMatch() {
  const int sc = m_startCondition;
  Match best = {0, 0, 0, 0};

  // 1: "!COMMENT!" and its newline.
  if (literal(0, "!COMMENT!") && charAt(9) == '\n') consider(best, 1, 10);
  if (sc == SC_COMMENT) {
    // 2: the last description line, the end marker and its newline.
    const int n = restOfLine(0);
    if (n >= 0 && literal(n + 1, "!END_COMMENT!") && charAt(n + 14) == '\n')
      consider(best, 2, n + 1 + kCommentTail - 1);
    // 3: any description line.
    if (n >= 0) consider(best, 3, n + 1);
  }
  consider(best, 4, literal(0, "!END_COMMENT!"));
  if (sc == SC_HEADER && charAt(0) == '{') consider(best, 5, 1);
  for (const KeywordRow& k : kKeywordsRow6) consider(best, k.rule, literal(0, k.word), k.token);
  // 10: the opening of a variable block with its number.
  for (const char* word : {"AntVariable", "SucVariable"}) {
    const int n = literal(0, word);
    const int digits = n ? integerAt(n) : 0;
    if (digits) consider(best, 10, n + digits, word[0] == 'A' ? RB_ANT_VARIABLE : RB_SUC_VARIABLE);
  }
  consider(best, 11, literal(0, "RULES"), RB_RULES);
  if (charAt(0) == '}') consider(best, 12, 1);
  if (sc == SC_METHOD_NAME) consider(best, 13, identAt(0, true));
  if (sc == SC_VARIABLE || sc == SC_USER_TERM) consider(best, 14, literal(0, "name"), RB_NAME);
  if (sc == SC_VARIABLE && charAt(0) == '{') consider(best, 15, 1);
  for (const KeywordRow& k : kKeywordsRow16) consider(best, k.rule, literal(0, k.word), k.token);
  for (const char* word : {"End_AntVariable", "End_SucVariable"}) {
    const int n = literal(0, word);
    const int digits = n ? integerAt(n) : 0;
    if (digits)
      consider(best, 17, n + digits, word[4] == 'A' ? RB_END_ANT_VARIABLE : RB_END_SUC_VARIABLE);
  }
  for (const KeywordRow& k : kKeywordsRow18) consider(best, k.rule, literal(0, k.word), k.token);
  if (sc == SC_USER_TERM && charAt(0) == '{') consider(best, 20, 1);
  for (const KeywordRow& k : kKeywordsRow21) consider(best, k.rule, literal(0, k.word), k.token);
  if (sc == SC_RULES) {
    consider(best, 23, literal(0, "END_RULES"), RB_END_RULES);
    if (charAt(0) == '\n') consider(best, 24, 1, RB_NEWLINE);
  }
  consider(best, 25, quotedAt(0), RB_QSTRING);
  consider(best, 26, identAt(0, false), RB_IDENT);
  consider(best, 27, integerAt(0), RB_INTEGER);
  consider(best, 28, realAt(0), RB_REAL);
  {
    int n = 0;
    while (charAt(n) == ' ' || charAt(n) == '\t') ++n;
    consider(best, 29, n);
  }
  if (charAt(0) == '\n') consider(best, 30, 1);
  if (charAt(0) >= 0) consider(best, 31, 1);
  if (sc == SC_LINE_VALUE) {
    // 32: a line value; the newline that must follow counts towards the
    // length but stays in the input.
    const int c = charAt(0);
    if (isTextChar(c) && c != '=') {
      const int n = restOfLine(0);
      if (n >= 0 && n + 1 > best.length) {
        best.rule = 32;
        best.length = n + 1;
        best.textLength = n;
        best.token = RB_LINE_TEXT;
      }
    }
  }
  if (best.rule == 2) best.textLength = best.length - kCommentTail;
  return best;
}

char* RBLexer::newText(int from, int length) const {
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (!text) throw std::bad_alloc();
  std::memcpy(text, m_buffer->m_chars + from, static_cast<size_t>(length));
  text[length] = '\0';
  return text;
}

int RBLexer::lex(RBValue* value) {
  if (m_firstScan) {
    m_firstScan = false;
    m_startCondition = SC_INITIAL;
    // Entries a failed scan left behind belong to no scan any more.
    while (!g_startConditionStack.empty()) g_startConditionStack.pop();
    if (!m_input) m_input = &std::cin;
    if (!m_output) m_output = &std::cout;
    m_buffer = YY_RBLexer_CREATE_BUFFER(m_input, BUFFER_SIZE);
    m_textStart = m_matchStart = 0;
    m_more = false;
  }
  value->m_integer = 0;
  value->m_real = 0;
  value->m_boolean = false;
  value->m_text = nullptr;

  for (;;) {
    m_matchStart = m_buffer->m_pos;
    if (!m_more) m_textStart = m_matchStart;
    const Match match = longestMatch();
    if (match.rule == 0) {
      // Only the end of the input matches nothing.
      m_more = false;
      m_text.clear();
      return RB_END;
    }
    const int end = m_matchStart + match.textLength;
    m_buffer->m_pos = end;
    m_text.assign(m_buffer->m_chars + m_textStart, static_cast<size_t>(end - m_textStart));
    m_more = false;

    switch (match.rule) {
      case 1:
        ++m_line;
        m_startCondition = SC_COMMENT;
        return RB_COMMENT_OPEN;
      case 2:
        value->m_text = newText(m_textStart, end - m_textStart);
        m_startCondition = SC_INITIAL;
        return RB_COMMENT_BODY;
      case 3:
        // A description line: kept as the front of the next token's text.
        ++m_line;
        m_more = true;
        continue;
      case 4:
        m_startCondition = SC_HEADER;
        return RB_COMMENT_CLOSE;
      case 5:
      case 12:
      case 15:
      case 20:
      case 29:
        continue;
      case 30:
        ++m_line;
        continue;
      case 6:
      case 9:
      case 16:
      case 19:
      case 22:
        return match.token;
      case 7:
        pushState(SC_METHOD_NAME);
        return match.token;
      case 8:
        if (match.token == RB_BOOLEAN) value->m_boolean = m_text == "true";
        return match.token;
      case 10:
        m_startCondition = SC_VARIABLE;
        return match.token;
      case 11:
        pushState(SC_RULES);
        return match.token;
      case 13:
        value->m_text = newText(m_matchStart, match.textLength);
        popState();
        return RB_IDENT;
      case 14:
        pushState(SC_LINE_VALUE);
        return match.token;
      case 17:
        m_startCondition = SC_HEADER;
        return match.token;
      case 18:
        pushState(SC_USER_TERM);
        return match.token;
      case 21:
        popState();
        return match.token;
      case 23:
        popState();
        return match.token;
      case 24:
        ++m_line;
        return RB_NEWLINE;
      case 25:
        value->m_text = newText(m_matchStart + 1, match.textLength - 2);
        return RB_QSTRING;
      case 26:
        value->m_text = newText(m_matchStart, match.textLength);
        return RB_IDENT;
      case 27: {
        errno = 0;
        const long long v = std::strtoll(m_text.c_str() + (m_text.size() - match.textLength),
                                         nullptr, 10);
        if (errno == ERANGE || v < -2147483647LL - 1 || v > 2147483647LL) return RB_BAD_INTEGER;
        value->m_integer = static_cast<int>(v);
        return RB_INTEGER;
      }
      case 28:
        value->m_real = readRealNumeral(m_text.substr(m_text.size() - match.textLength));
        return RB_REAL;
      case 31: {
        const int c = static_cast<unsigned char>(m_text.back());
        return c == 0 ? RB_NUL : c;
      }
      case 32:
        value->m_text = newText(m_matchStart, match.textLength);
        popState();
        return RB_LINE_TEXT;
      default:
        fatalError("fatal flex scanner internal error--no action found");
    }
  }
}
