#include "rbfile/detail/rb_read_lexer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <new>

#include "rbfile/detail/rb_read_number.h"
#include "rbfile/rb_read_error.h"

namespace {

constexpr bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool isIdentStart(int c) { return isLetter(c) || c == '_'; }
constexpr bool isIdentChar(int c) { return isIdentStart(c) || isDigit(c) || c == '-'; }
// A character of a line value, a comment line or a quoted text: anything but
// the end of the input, the line end and NUL (texts are C strings). Bytes
// 128 to 255 are ordinary there, so UTF-8 names and descriptions load whole.
constexpr bool isTextChar(int c) { return c > 0 && c != '\n'; }

// The same as bits of a table, for the loops that run over a token's
// characters: a character c (0 to 255) belongs to class k when bit k of
// kCharClasses.of[c] is set.
enum CharClass : unsigned char {
  DIGIT = 1 << 0,
  IDENT_CHAR = 1 << 1,
  METHOD_NAME_CHAR = 1 << 2,  // identifier characters and the blank
  TEXT_CHAR = 1 << 3,
  BLANK = 1 << 4,             // blank or tab
  IN_DOUBLE_QUOTES = 1 << 5,  // a text character other than '"'
  IN_SINGLE_QUOTES = 1 << 6   // a text character other than '\''
};

struct CharClassTable {
  unsigned char of[256];
};

constexpr CharClassTable charClassTable() {
  CharClassTable table{};
  for (int c = 0; c < 256; ++c) {
    int bits = 0;
    if (isDigit(c)) bits |= DIGIT;
    if (isIdentChar(c)) bits |= IDENT_CHAR | METHOD_NAME_CHAR;
    if (c == ' ') bits |= METHOD_NAME_CHAR;
    if (isTextChar(c)) bits |= TEXT_CHAR;
    if (c == ' ' || c == '\t') bits |= BLANK;
    if (isTextChar(c) && c != '"') bits |= IN_DOUBLE_QUOTES;
    if (isTextChar(c) && c != '\'') bits |= IN_SINGLE_QUOTES;
    table.of[c] = static_cast<unsigned char>(bits);
  }
  return table;
}

constexpr CharClassTable kCharClasses = charClassTable();

// c may be -1, the end of the input, which belongs to no class.
inline bool inClass(int c, unsigned char charClass) {
  return c >= 0 && (kCharClasses.of[c] & charClass) != 0;
}

// The end marker of the comment, and the length of "\n!END_COMMENT!\n",
// which the comment body gives back.
constexpr char kCommentClose[] = "!END_COMMENT!";
constexpr int kCommentCloseLength = sizeof kCommentClose - 1;
constexpr int kCommentTail = 15;
static_assert(RBLexer::MAX_DESCRIPTION_LENGTH == RBLexer::TOKEN_ROOM - kCommentTail,
              "a description is followed by the comment's tail");

// The length of a word (0 for none), computed with the tables.
constexpr int wordLength(const char* word) {
  int n = 0;
  while (word && word[n]) ++n;
  return n;
}

// A pattern that is a fixed word, and the token it gives.
struct Keyword {
  RBPattern pattern;
  const char* word;
  int token;
};

// The fixed-word patterns, by the part of the file whose words they are. Each
// table stands at the place of its patterns in the pattern table below.

// The header's items (HEADER_KEYWORD to COUNT_KEYWORD).
constexpr Keyword kHeaderKeywords[] = {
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
constexpr Keyword kVariableKeywords[] = {
    {RBPattern::VARIABLE_KEYWORD, "settings", RB_SETTINGS},
    {RBPattern::VARIABLE_KEYWORD, "context", RB_CONTEXT},
    {RBPattern::VARIABLE_KEYWORD, "discretization", RB_DISCRETIZATION},
    {RBPattern::VARIABLE_KEYWORD, "discretization_left", RB_DISCRETIZATION_LEFT},
    {RBPattern::VARIABLE_KEYWORD, "lingparams", RB_LINGPARAMS},
};

// The opener of a user-term block and the bounds of the hedge list
// (USER_TERM_OPEN, HEDGE_KEYWORD).
constexpr Keyword kTermAndHedgeListKeywords[] = {
    {RBPattern::USER_TERM_OPEN, "UserTerm", RB_USER_TERM},
    {RBPattern::HEDGE_KEYWORD, "user_hedges", RB_USER_HEDGES},
    {RBPattern::HEDGE_KEYWORD, "end_user_hedges", RB_END_USER_HEDGES},
};

// A user-term block's closer and items (USER_TERM_CLOSE, TERM_KEYWORD).
constexpr Keyword kUserTermKeywords[] = {
    {RBPattern::USER_TERM_CLOSE, "End_UserTerm", RB_END_USER_TERM},
    {RBPattern::TERM_KEYWORD, "type", RB_TYPE},
    {RBPattern::TERM_KEYWORD, "parameters", RB_PARAMETERS},
    {RBPattern::TERM_KEYWORD, "quadratic", RB_QUADRATIC},
    {RBPattern::TERM_KEYWORD, "triang", RB_TRIANG},
    {RBPattern::TERM_KEYWORD, "trapezoid", RB_TRAPEZOID},
};

// Words that count only when an integer follows them directly: the bounds
// of a variable block (VARIABLE_OPEN, VARIABLE_CLOSE).
constexpr Keyword kVariableOpeners[] = {
    {RBPattern::VARIABLE_OPEN, "AntVariable", RB_ANT_VARIABLE},
    {RBPattern::VARIABLE_OPEN, "SucVariable", RB_SUC_VARIABLE},
};
constexpr Keyword kVariableClosers[] = {
    {RBPattern::VARIABLE_CLOSE, "End_AntVariable", RB_END_ANT_VARIABLE},
    {RBPattern::VARIABLE_CLOSE, "End_SucVariable", RB_END_SUC_VARIABLE},
};

// The forms of text a pattern matches.
enum class Shape : unsigned char {
  WORD,           // a fixed word
  NUMBERED_WORD,  // a fixed word directly followed by an integer
  CHARACTER,      // one given character
  COMMENT_BODY,   // a description line, its newline, "!END_COMMENT!" and its newline
  COMMENT_LINE,   // a description line and its newline
  METHOD_NAME,    // an identifier that may hold blanks
  QUOTED,         // a text in double or single quotes
  IDENT,          // an identifier
  INTEGER,        // an integer numeral
  REAL,           // a real numeral
  BLANKS,         // blanks and tabs
  ANY_CHARACTER,  // any one character
  LINE_VALUE      // the rest of a line, a newline following
};

// Start conditions as bits of a pattern's activity. A start condition that
// is none of RBStartCondition's (pushState takes any int) has only the
// patterns that are active everywhere.
constexpr int kNamedStartConditions = SC_METHOD_NAME + 1;
constexpr int kOtherStartCondition = kNamedStartConditions;
constexpr unsigned in(RBStartCondition sc) { return 1u << sc; }
constexpr unsigned kEverywhere = ~0u;

// A row of the pattern table: one pattern, or a keyword table whose words are
// tried in table order, each active everywhere.
struct PatternRow {
  RBPattern pattern;
  unsigned activeIn;        // bits of the start conditions in which it is active
  Shape shape;              // for a keyword table the shape of each of its words
  const char* word;         // WORD, NUMBERED_WORD: the word; CHARACTER: the character
  int token;                // the token it gives, where the pattern fixes it
  const Keyword* keywords;  // a keyword table, or null
  size_t keywordCount;
};

constexpr PatternRow pattern(RBPattern p, unsigned activeIn, Shape shape, int token = 0) {
  return {p, activeIn, shape, nullptr, token, nullptr, 0};
}
constexpr PatternRow word(RBPattern p, unsigned activeIn, const char* w, int token = 0) {
  return {p, activeIn, Shape::WORD, w, token, nullptr, 0};
}
constexpr PatternRow character(RBPattern p, unsigned activeIn, const char* c, int token = 0) {
  return {p, activeIn, Shape::CHARACTER, c, token, nullptr, 0};
}
template <size_t N>
constexpr PatternRow keywords(const Keyword (&table)[N], Shape shape = Shape::WORD) {
  return {RBPattern::NONE, kEverywhere, shape, nullptr, 0, table, N};
}

// Every pattern in priority order (RBPattern's): the longest match wins, and
// of equally long ones the one that stands first here.
constexpr PatternRow kPatterns[] = {
    word(RBPattern::COMMENT_OPEN, kEverywhere, "!COMMENT!\n"),
    pattern(RBPattern::COMMENT_BODY, in(SC_COMMENT), Shape::COMMENT_BODY),
    pattern(RBPattern::COMMENT_LINE, in(SC_COMMENT), Shape::COMMENT_LINE),
    word(RBPattern::COMMENT_CLOSE, kEverywhere, kCommentClose),
    character(RBPattern::HEADER_BRACE, in(SC_HEADER), "{"),
    keywords(kHeaderKeywords),
    keywords(kVariableOpeners, Shape::NUMBERED_WORD),
    word(RBPattern::RULES, kEverywhere, "RULES", RB_RULES),
    character(RBPattern::CLOSE_BRACE, kEverywhere, "}"),
    pattern(RBPattern::METHOD_NAME, in(SC_METHOD_NAME), Shape::METHOD_NAME, RB_IDENT),
    word(RBPattern::NAME, in(SC_VARIABLE) | in(SC_USER_TERM), "name", RB_NAME),
    character(RBPattern::VARIABLE_BRACE, in(SC_VARIABLE), "{"),
    keywords(kVariableKeywords),
    keywords(kVariableClosers, Shape::NUMBERED_WORD),
    keywords(kTermAndHedgeListKeywords),
    character(RBPattern::USER_TERM_BRACE, in(SC_USER_TERM), "{"),
    keywords(kUserTermKeywords),
    word(RBPattern::END_RULES, in(SC_RULES), "END_RULES", RB_END_RULES),
    character(RBPattern::RULE_NEWLINE, in(SC_RULES), "\n", RB_NEWLINE),
    pattern(RBPattern::QUOTED, kEverywhere, Shape::QUOTED, RB_QSTRING),
    pattern(RBPattern::IDENT, kEverywhere, Shape::IDENT, RB_IDENT),
    pattern(RBPattern::INTEGER, kEverywhere, Shape::INTEGER, RB_INTEGER),
    pattern(RBPattern::REAL, kEverywhere, Shape::REAL, RB_REAL),
    pattern(RBPattern::BLANKS, kEverywhere, Shape::BLANKS),
    character(RBPattern::NEWLINE, kEverywhere, "\n"),
    pattern(RBPattern::CHARACTER, kEverywhere, Shape::ANY_CHARACTER),
    pattern(RBPattern::LINE_VALUE, in(SC_LINE_VALUE), Shape::LINE_VALUE, RB_LINE_TEXT),
};

// Whether a text of the shape can begin with character c (0 to 255); word is
// the fixed text of WORD, NUMBERED_WORD and CHARACTER. A shape must answer
// true for every character with which one of its texts can begin: the
// scanner tries a pattern only at the characters for which this holds.
constexpr bool canBegin(Shape shape, const char* word, int c) {
  switch (shape) {
    case Shape::WORD:
    case Shape::NUMBERED_WORD:
    case Shape::CHARACTER:
      return c == static_cast<unsigned char>(word[0]);
    case Shape::COMMENT_BODY:
    case Shape::COMMENT_LINE:
      return isTextChar(c) || c == '\n';  // a description line may be empty
    case Shape::METHOD_NAME:
    case Shape::IDENT:
      return isIdentStart(c);
    case Shape::QUOTED:
      return c == '"' || c == '\'';
    case Shape::INTEGER:
      return c == '-' || isDigit(c);
    case Shape::REAL:
      return c == '+' || c == '-' || c == '.' || isDigit(c);
    case Shape::BLANKS:
      return c == ' ' || c == '\t';
    case Shape::ANY_CHARACTER:
      return true;
    case Shape::LINE_VALUE:
      return isTextChar(c) && c != '=';
  }
  return true;
}

}  // namespace

struct RBLexer::Candidate {
  RBPattern pattern;
  Shape shape;
  const char* word;  // WORD, NUMBERED_WORD
  int length;        // of the word
  int fixedLength;   // of every text it matches, 0 when it varies
  int token;
};

namespace {

constexpr int kCharacters = 256;
// The cells of the dispatch table: a start condition (the other ones sharing
// one) and a first character.
constexpr int kDispatchCells = (kOtherStartCondition + 1) * kCharacters;

constexpr int dispatchCell(int startCondition, int c) {
  const bool named = startCondition >= 0 && startCondition < kNamedStartConditions;
  return (named ? startCondition : kOtherStartCondition) * kCharacters + c;
}

// Calls visit(activeIn, pattern, shape, word, token) for each pattern, the
// words of a keyword table one by one, in priority order.
template <class Visit>
constexpr void forEachPattern(Visit& visit) {
  for (const PatternRow& row : kPatterns) {
    if (row.keywords) {
      for (size_t k = 0; k < row.keywordCount; ++k) {
        const Keyword& keyword = row.keywords[k];
        visit(row.activeIn, keyword.pattern, row.shape, keyword.word, keyword.token);
      }
    } else {
      visit(row.activeIn, row.pattern, row.shape, row.word, row.token);
    }
  }
}

// The length of every text of the shape, 0 when it varies.
constexpr int fixedLength(Shape shape, const char* word) {
  switch (shape) {
    case Shape::WORD:
      return wordLength(word);
    case Shape::CHARACTER:
    case Shape::ANY_CHARACTER:
      return 1;
    default:
      return 0;
  }
}

constexpr int patternCount() {
  int count = 0;
  auto visit = [&count](unsigned, RBPattern, Shape, const char*, int) { ++count; };
  forEachPattern(visit);
  return count;
}

// Calls add(cell, index) for each pattern (index: its place in priority
// order) and each cell in which it is worth trying: active in the cell's
// start condition and able to begin with the cell's character.
template <class Add>
constexpr void forEachCandidate(Add& add) {
  int index = 0;
  auto visit = [&add, &index](unsigned activeIn, RBPattern, Shape shape, const char* word, int) {
    for (int c = 0; c < kCharacters; ++c) {
      if (!canBegin(shape, word, c)) continue;
      for (int condition = 0; condition <= kOtherStartCondition; ++condition)
        if (activeIn & (1u << condition)) add(condition * kCharacters + c, index);
    }
    ++index;
  };
  forEachPattern(visit);
}

constexpr int candidateCount() {
  int count = 0;
  auto add = [&count](int, int) { ++count; };
  forEachCandidate(add);
  return count;
}

}  // namespace

// The patterns worth trying for a token, by start condition and first
// character: the rows of kPatterns (the words of keyword tables one by one)
// that are active in the start condition and can begin with the character, in
// priority order. A pattern left out cannot match there, so the longest match
// and its winner are those of trying every pattern; and the scanner looks at
// no character further on than it would then, since a pattern that fails at
// its first character looks at that one only. The table is computed while
// the library is compiled.
class RBLexer::Dispatch {
 public:
  static const Dispatch kTable;

  // The candidates of a cell are indexes into m_patterns.
  const unsigned char* begin(int startCondition, int c) const {
    return &m_candidates[m_first[dispatchCell(startCondition, c)]];
  }
  const unsigned char* end(int startCondition, int c) const {
    return &m_candidates[m_first[dispatchCell(startCondition, c) + 1]];
  }
  const Candidate& pattern(unsigned char index) const { return m_patterns[index]; }

  // Lists the patterns, counts the candidates of each cell, then places them
  // in priority order.
  static constexpr Dispatch build() {
    Dispatch table{};
    int index = 0;
    auto list = [&table, &index](unsigned, RBPattern pattern, Shape shape, const char* word,
                                 int token) {
      table.m_patterns[index++] =
          Candidate{pattern, shape, word, wordLength(word), fixedLength(shape, word), token};
    };
    forEachPattern(list);
    auto count = [&table](int cell, int) { ++table.m_first[cell + 1]; };
    forEachCandidate(count);
    for (int i = 0; i < kDispatchCells; ++i) table.m_first[i + 1] += table.m_first[i];
    unsigned short next[kDispatchCells] = {};
    for (int i = 0; i < kDispatchCells; ++i) next[i] = table.m_first[i];
    auto place = [&table, &next](int cell, int pattern) {
      table.m_candidates[next[cell]++] = static_cast<unsigned char>(pattern);
    };
    forEachCandidate(place);
    return table;
  }

 private:
  static_assert(patternCount() <= 256, "candidates are kept as bytes");
  static_assert(candidateCount() <= 65535, "cells are kept as 16-bit offsets");

  Candidate m_patterns[patternCount()];  // every pattern in priority order
  // The candidates of cell i: m_candidates[m_first[i]] up to m_first[i + 1].
  unsigned short m_first[kDispatchCells + 1];
  unsigned char m_candidates[candidateCount()];
};

constexpr RBLexer::Dispatch RBLexer::Dispatch::kTable = RBLexer::Dispatch::build();

inline int RBLexer::charAt(int k) {
  const int i = m_matchStart + k;
  if (i < m_buffer->m_count) return static_cast<unsigned char>(m_buffer->m_chars[i]);
  return charAtAfterRefill(k);
}

inline void RBLexer::consider(Match& best, const Match& candidate) {
  // Only a longer match displaces the best one, so that among matches of the
  // same length the pattern considered first wins.
  if (candidate.length > best.length) best = candidate;
}

inline void RBLexer::consider(Match& best, RBPattern pattern, int length, int token) {
  consider(best, Match{pattern, length, length, token});
}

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

int RBLexer::charAtAfterRefill(int k) {
  while (m_matchStart + k >= m_buffer->m_count) {
    if (!refill()) return -1;
  }
  return static_cast<unsigned char>(m_buffer->m_chars[m_matchStart + k]);
}

// The fast paths below compare the characters held in the buffer directly
// and ask charAt only for the first character beyond them, so that the buffer
// is refilled at the very offsets at which a character-by-character match
// would refill it: where the buffer overflows, and which token is too long
// for it, stay the same.

int RBLexer::literal(int offset, const char* word, int length) {
  const int from = m_matchStart + offset;
  if (from + length <= m_buffer->m_count)
    return std::memcmp(m_buffer->m_chars + from, word, static_cast<size_t>(length)) == 0 ? length
                                                                                         : 0;
  for (int i = 0; i < length; ++i)
    if (charAt(offset + i) != static_cast<unsigned char>(word[i])) return 0;
  return length;
}

int RBLexer::runAt(int offset, unsigned char charClass) {
  int i = offset;
  for (;;) {
    const unsigned char* chars =
        reinterpret_cast<const unsigned char*>(m_buffer->m_chars) + m_matchStart;
    const int held = m_buffer->m_count - m_matchStart;
    while (i < held && (kCharClasses.of[chars[i]] & charClass)) ++i;
    if (i < held) return i - offset;
    // The run reaches the end of what is held: read on.
    if (!inClass(charAt(i), charClass)) return i - offset;
    ++i;
  }
}

// Characters of the line from offset up to (not including) its line end;
// -1 when the line does not end in a newline (end of input or NUL).
int RBLexer::restOfLine(int offset) {
  const int n = runAt(offset, TEXT_CHAR);
  return charAt(offset + n) == '\n' ? n : -1;
}

// An optional minus, then "0" or a non-zero digit with further digits.
int RBLexer::integerAt(int offset) {
  int i = offset;
  if (charAt(i) == '-') ++i;
  const int c = charAt(i);
  if (c == '0') return i + 1 - offset;
  if (c < '1' || c > '9') return 0;
  ++i;
  i += runAt(i, DIGIT);
  return i - offset;
}

// An optional sign, digits, an optional point, at least one digit, an
// optional exponent.
int RBLexer::realAt(int offset) {
  int i = offset;
  if (charAt(i) == '+' || charAt(i) == '-') ++i;
  const int intStart = i;
  i += runAt(i, DIGIT);
  int end = 0;  // offset just past the mantissa, 0 while none has matched
  if (i > intStart) end = i;
  if (charAt(i) == '.' && isDigit(charAt(i + 1))) {
    i += 1;
    i += runAt(i, DIGIT);
    end = i;
  }
  if (end == 0) return 0;
  i = end;
  if (charAt(i) == 'e' || charAt(i) == 'E') {
    int j = i + 1;
    if (charAt(j) == '+' || charAt(j) == '-') ++j;
    if (isDigit(charAt(j))) {
      j += runAt(j, DIGIT);
      i = j;
    }
  }
  return i - offset;
}

int RBLexer::identAt(int offset, bool blanks) {
  if (!isIdentStart(charAt(offset))) return 0;
  return 1 + runAt(offset + 1, blanks ? METHOD_NAME_CHAR : IDENT_CHAR);
}

int RBLexer::quotedAt(int offset) {
  const int quote = charAt(offset);
  if (quote != '"' && quote != '\'') return 0;
  const int n = runAt(offset + 1, quote == '"' ? IN_DOUBLE_QUOTES : IN_SINGLE_QUOTES);
  // The run ends at the closing quote, or at a line end, NUL or the end of
  // the input, which leave the text open.
  return charAt(offset + 1 + n) == quote ? n + 2 : 0;
}

int RBLexer::blanksAt(int offset) { return runAt(offset, BLANK); }

void RBLexer::consider(Match& best, const Candidate& candidate) {
  const RBPattern pattern = candidate.pattern;
  switch (candidate.shape) {
    case Shape::WORD:
      consider(best, pattern, literal(0, candidate.word, candidate.length), candidate.token);
      return;
    case Shape::NUMBERED_WORD: {
      const int n = literal(0, candidate.word, candidate.length);
      const int digits = n ? integerAt(n) : 0;
      if (digits) consider(best, pattern, n + digits, candidate.token);
      return;
    }
    case Shape::CHARACTER:
    case Shape::ANY_CHARACTER:
      // The dispatch has seen the character.
      consider(best, pattern, 1, candidate.token);
      return;
    case Shape::COMMENT_BODY: {
      const int n = restOfLine(0);
      // The last description line with its newline, the end marker and its
      // newline; the token text leaves out the kCommentTail characters after
      // the line.
      const int close = n >= 0 ? literal(n + 1, kCommentClose, kCommentCloseLength) : 0;
      if (close && charAt(n + 1 + close) == '\n')
        consider(best, Match{pattern, n + kCommentTail, n, candidate.token});
      return;
    }
    case Shape::COMMENT_LINE: {
      const int n = restOfLine(0);
      if (n >= 0) consider(best, pattern, n + 1, candidate.token);
      return;
    }
    case Shape::METHOD_NAME:
      consider(best, pattern, identAt(0, true), candidate.token);
      return;
    case Shape::QUOTED:
      consider(best, pattern, quotedAt(0), candidate.token);
      return;
    case Shape::IDENT:
      consider(best, pattern, identAt(0, false), candidate.token);
      return;
    case Shape::INTEGER:
      consider(best, pattern, integerAt(0), candidate.token);
      return;
    case Shape::REAL:
      consider(best, pattern, realAt(0), candidate.token);
      return;
    case Shape::BLANKS:
      consider(best, pattern, blanksAt(0), candidate.token);
      return;
    case Shape::LINE_VALUE: {
      // The newline that must follow the value counts towards the length but
      // stays in the input.
      const int n = restOfLine(0);
      if (n >= 0) consider(best, Match{pattern, n + 1, n, candidate.token});
      return;
    }
  }
}

RBLexer::Match RBLexer::longestMatch() {
  Match best = {RBPattern::NONE, 0, 0, 0};
  const int c = charAt(0);
  // Only the end of the input matches nothing: any other character is a
  // token by itself at least.
  if (c < 0) return best;
  const Dispatch& dispatch = Dispatch::kTable;
  const unsigned char* const end = dispatch.end(m_startCondition, c);
  for (const unsigned char* p = dispatch.begin(m_startCondition, c); p != end; ++p) {
    const Candidate& candidate = dispatch.pattern(*p);
    // A pattern of fixed length wins only when it is longer than the best
    // match so far. Passing it over changes nothing else: the best match has
    // looked at every character that the pattern would look at.
    if (candidate.fixedLength && candidate.fixedLength <= best.length) continue;
    consider(best, candidate);
  }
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
  if (match.pattern != RBPattern::NONE) m_buffer->m_pos = m_matchStart + match.textLength;
  return match;
}

void RBLexer::takeText(const Match& match) {
  if (match.pattern == RBPattern::NONE) {
    m_text.clear();
    return;
  }
  const int end = m_matchStart + match.textLength;
  m_text.assign(m_buffer->m_chars + m_textStart, static_cast<size_t>(end - m_textStart));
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
      value->m_real = kyn::detail::readRealNumeral(m_text.substr(m_text.size() - match.textLength));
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
    if (match.pattern != RBPattern::NONE && skipAction(match.pattern)) continue;
    takeText(match);
    if (match.pattern == RBPattern::NONE) return RB_END;
    return tokenAction(match, value);
  }
}
