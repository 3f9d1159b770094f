// The scanner of rule-base files. It turns the characters of a file into the
// tokens of the rule-base grammar (RBToken), choosing at each position the
// longest text that an active pattern (RBPattern) matches, the first listed
// pattern winning a tie. Which patterns are active depends on the start
// condition (RBStartCondition), which the scanner changes itself as it passes
// keywords; the conditions entered by push are kept on the scanner's own
// stack. At each position it tries only the active patterns that can begin
// with the character there, as a table computed from its pattern and keyword
// tables lists them, which decides as trying every pattern would. A scanner
// holds all of its state, so scanners of different files may run on
// different threads at the same time.
#ifndef KYN_RBFILE_DETAIL_RB_READ_LEXER_H
#define KYN_RBFILE_DETAIL_RB_READ_LEXER_H

#include <deque>
#include <iosfwd>
#include <stack>
#include <string>

// Token codes. A character that is a token by itself is returned as its own
// code (1 to 255); 0 is the end of the input.
enum RBToken {
  RB_END = 0,
  RB_NUL = 256,  // a NUL byte, which no form of the grammar accepts
  RB_COMMENT_OPEN = 258,
  RB_COMMENT_BODY,
  RB_COMMENT_CLOSE,
  RB_TYPE_OF_DESCRIPTION,
  RB_LINGUISTIC,
  RB_NEW,
  RB_TAKAGI_SUGENO,
  RB_SINGLETON,
  RB_INF_METHOD,
  RB_DEFUZZ_METHOD,
  RB_USE_FUZZY_FILTER,
  RB_BOOLEAN,
  RB_NUMBER_OF_ANTECEDENT_VARIABLES,
  RB_NUMBER_OF_SUCCEDENT_VARIABLES,
  RB_NUMBER_OF_RULES,
  RB_ANT_VARIABLE,
  RB_SUC_VARIABLE,
  RB_RULES,
  RB_NAME,
  RB_SETTINGS,
  RB_CONTEXT,
  RB_DISCRETIZATION,
  RB_DISCRETIZATION_LEFT,
  RB_LINGPARAMS,
  RB_END_ANT_VARIABLE,
  RB_END_SUC_VARIABLE,
  RB_USER_TERM,
  RB_USER_HEDGES,
  RB_END_USER_HEDGES,
  RB_END_USER_TERM,
  RB_TYPE,
  RB_PARAMETERS,
  RB_QUADRATIC,
  RB_TRIANG,
  RB_TRAPEZOID,
  RB_END_RULES,
  RB_NEWLINE,
  RB_QSTRING,
  RB_IDENT,
  RB_INTEGER,
  RB_REAL,
  RB_LINE_TEXT,
  // An integer numeral whose value int cannot hold; no form accepts it.
  RB_BAD_INTEGER
};

// Start conditions of the scanner.
enum RBStartCondition {
  SC_INITIAL = 0,  // the file's beginning and the comment's end marker
  SC_COMMENT,      // the description lines
  SC_HEADER,       // the header, the gaps between variable blocks, the end
  SC_VARIABLE,     // a variable block
  SC_USER_TERM,    // a user-term block
  SC_LINE_VALUE,   // the rest of a name line
  SC_RULES,        // the rules section
  SC_METHOD_NAME   // the defuzzification method name
};

// The scanner's patterns, in priority order: the longest text that an active
// pattern matches wins, and among matches of the same length the pattern
// listed first (the patterns are numbered 1 to 32 in this order). The order
// that counts is the one of the scanner's pattern table (kPatterns in
// rb_read_lexer.cpp); keep this list in step with it. Each entry names the
// text the pattern matches and, after the colon, what its action does; a
// pattern whose start conditions are not given is active in all of them.
enum class RBPattern {
  NONE = 0,          // nothing matched: the end of the input
  COMMENT_OPEN,      // "!COMMENT!" and its newline: RB_COMMENT_OPEN, count the line,
                     // enter SC_COMMENT
  COMMENT_BODY,      // SC_COMMENT: the last description line, its newline, "!END_COMMENT!"
                     // and its newline: RB_COMMENT_BODY with the gathered lines and this
                     // one, the rest given back; enter SC_INITIAL
  COMMENT_LINE,      // SC_COMMENT: a description line and its newline: count the line,
                     // gather it into the next token's text
  COMMENT_CLOSE,     // "!END_COMMENT!": RB_COMMENT_CLOSE, enter SC_HEADER
  HEADER_BRACE,      // SC_HEADER: "{": skipped
  HEADER_KEYWORD,    // TypeOfDescription, linguistic, new, takagi_sugeno, singleton,
                     // InfMethod: the keyword's token
  DEFUZZ_METHOD,     // "DefuzzMethod": its token, push SC_METHOD_NAME
  FILTER_KEYWORD,    // UseFuzzyFilter, true, false: the keyword's token (RB_BOOLEAN for the
                     // last two)
  COUNT_KEYWORD,     // NumberOfAntecedentVariables, NumberOfSuccedentVariables,
                     // NumberOfRules: the keyword's token
  VARIABLE_OPEN,     // "AntVariable"/"SucVariable" and an integer: its token, enter SC_VARIABLE
  RULES,             // "RULES": its token, push SC_RULES
  CLOSE_BRACE,       // "}": skipped
  METHOD_NAME,       // SC_METHOD_NAME: an identifier that may hold blanks: RB_IDENT, pop
  NAME,              // SC_VARIABLE, SC_USER_TERM: "name": its token, push SC_LINE_VALUE
  VARIABLE_BRACE,    // SC_VARIABLE: "{": skipped
  VARIABLE_KEYWORD,  // settings, context, discretization, discretization_left,
                     // lingparams: the keyword's token
  VARIABLE_CLOSE,    // "End_AntVariable"/"End_SucVariable" and an integer: its token,
                     // enter SC_HEADER
  USER_TERM_OPEN,    // "UserTerm": its token, push SC_USER_TERM
  HEDGE_KEYWORD,     // user_hedges, end_user_hedges: the keyword's token
  USER_TERM_BRACE,   // SC_USER_TERM: "{": skipped
  USER_TERM_CLOSE,   // "End_UserTerm": its token, pop
  TERM_KEYWORD,      // type, parameters, quadratic, triang, trapezoid: the keyword's token
  END_RULES,         // SC_RULES: "END_RULES": its token, pop
  RULE_NEWLINE,      // SC_RULES: a newline: RB_NEWLINE, count the line
  QUOTED,            // a text in double or single quotes: RB_QSTRING without the quotes
  IDENT,             // a letter or underscore, then letters, digits, '_', '-': RB_IDENT
  INTEGER,           // an integer: RB_INTEGER (RB_BAD_INTEGER beyond int)
  REAL,              // a real: RB_REAL
  BLANKS,            // blanks and tabs: skipped
  NEWLINE,           // a newline: skipped, count the line
  CHARACTER,         // any other single character: the character as its own token
  LINE_VALUE         // SC_LINE_VALUE: the rest of a line (its newline counts towards the
                     // length, not the text): RB_LINE_TEXT, pop
};

// The value of a token: m_integer for RB_INTEGER, m_real for RB_REAL,
// m_boolean for RB_BOOLEAN, m_text for RB_COMMENT_BODY, RB_IDENT,
// RB_LINE_TEXT and RB_QSTRING (a malloc'ed text that the receiver owns and
// frees or hands on); null for every other token.
struct RBValue {
  int m_integer;
  double m_real;
  bool m_boolean;
  char* m_text;
};

// The input buffer: a fixed array that a single token must fit in.
struct RBBuffer {
  std::istream* m_input;  // borrowed
  char* m_chars;          // owned (malloc): m_size + 2 characters
  int m_pos;              // next character to scan
  int m_size;             // capacity for characters
  int m_count;            // characters held
  bool m_eof;             // the stream has reported its end
};

class RBLexer {
 public:
  // Capacity of the input buffer and the largest read that fills it.
  static const int BUFFER_SIZE = 16384;
  static const int READ_SIZE = 8192;

  // Characters the buffer can hold from the first one of a token (one place
  // stays free): the token and the characters the scanner must look at behind
  // it to end it. A token that needs more ends the scan with "fatal error -
  // scanner input buffer overflow".
  static constexpr int TOKEN_ROOM = BUFFER_SIZE - 1;
  // The longest texts of each kind that a file can carry, so that a writer
  // can refuse what this scanner would not take. A description (the comment
  // body) is followed by the 15 characters "\n!END_COMMENT!\n" that end it; a
  // line value (a variable's or a user term's name) by its newline; a quoted
  // rule text stands between its two quotes.
  static constexpr int MAX_DESCRIPTION_LENGTH = TOKEN_ROOM - 15;
  static constexpr int MAX_LINE_VALUE_LENGTH = TOKEN_ROOM - 1;
  static constexpr int MAX_QUOTED_TEXT_LENGTH = TOKEN_ROOM - 2;

  // in: borrowed; null reads standard input.
  explicit RBLexer(std::istream* in);
  RBLexer(const RBLexer&) = delete;
  RBLexer& operator=(const RBLexer&) = delete;

  // Writes the current token text to the output stream.
  virtual void echo();
  // Reads up to max characters into buffer; *count becomes the number read,
  // 0 at the end of the stream and -1 when the stream reports an error.
  virtual void readInput(char* buffer, int* count, int max);
  // Writes the message and a line end to the standard error stream and ends
  // the scan with syntax_rb carrying the message and the current line.
  [[noreturn]] virtual void fatalError(const char* message);
  // 1: the end of the stream ends the input.
  virtual int wrap();
  virtual ~RBLexer();

  // The next token: its code (RB_END at the end of the input, a character's
  // own code for a single-character token) is returned, its value goes to
  // *value.
  int lex(RBValue* value);

  void pushState(int startCondition);
  // Returns to the start condition on top of the stack; with an empty stack
  // the start condition stays.
  void popState();

  // The separator of lists in texts of this reader, ',' at construction.
  // Nothing in the reader reads it.
  char getListSeparator() const { return m_listSeparator; }
  void setListSeparator(char separator) { m_listSeparator = separator; }

  // A buffer of `size` characters on in; the lexer owns it until deleted.
  RBBuffer* YY_RBLexer_CREATE_BUFFER(std::istream* in, int size);
  // Frees the buffer and forgets it when it is the current one.
  void deleteBuffer(RBBuffer* buffer);

  std::istream* m_input;   // borrowed
  std::ostream* m_output;  // borrowed; standard output when none is set at the first scan
  RBBuffer* m_buffer;      // owned, created at the first scan
  bool m_firstScan;
  int m_startCondition;
  std::string m_text;  // text of the last token (comment lines gathered before it included)
  int m_line;          // line on which the last token ends
  // Start conditions saved by pushState, restored by popState; emptied at
  // the first scan.
  std::stack<int, std::deque<int> > m_startConditionStack;
  char m_listSeparator;

 private:
  struct Match {
    RBPattern pattern;  // the winning pattern, NONE for none
    int length;         // compared length (a line value counts its newline)
    int textLength;     // characters that the token consumes
    int token;          // token of a keyword pattern
  };
  // One pattern (one word of a keyword table) that a token may match, as the
  // scanner's dispatch table lists them per start condition and first
  // character (rb_read_lexer.cpp).
  struct Candidate;
  // Those candidates by start condition and first character.
  class Dispatch;

  // Character at offset k from the match start as 0..255, -1 at the end of
  // the input. May refill the buffer (and then move its contents).
  int charAt(int k);
  // charAt past the characters held: refills until offset k is held or the
  // input ends.
  int charAtAfterRefill(int k);
  // Moves the token in progress to the front of the buffer and reads more.
  // False at the end of the input.
  bool refill();

  // --- matching: the longest match at the scan position ---------------------
  // Considers, in RBPattern's order, the active patterns that can begin with
  // the character at the scan position; NONE at the end of the input.
  Match longestMatch();
  // Matches the candidate at the scan position and makes it the best match
  // when it is longer.
  void consider(Match& best, const Candidate& candidate);
  // Makes the candidate the best match when it is longer.
  void consider(Match& best, const Match& candidate);
  // A candidate whose token text is as long as its match.
  void consider(Match& best, RBPattern pattern, int length, int token = 0);
  // Lengths of the texts that start at offset from the match start, 0 when
  // there is none: a fixed word of `length` characters, an integer, a real,
  // an identifier (blanks allowed for a method name), a quoted text and a run
  // of blanks and tabs. restOfLine gives the characters up to the line end,
  // -1 when no newline ends the line. runAt gives the length of the run of
  // characters of the class (a set of bits of the scanner's character
  // classes).
  int literal(int offset, const char* word, int length);
  int runAt(int offset, unsigned char charClass);
  int restOfLine(int offset);
  int integerAt(int offset);
  int realAt(int offset);
  int identAt(int offset, bool blanks);
  int quotedAt(int offset);
  int blanksAt(int offset);
  // A new malloc'ed copy of `length` buffer characters from index `from`.
  char* newText(int from, int length) const;

  // --- the steps of lex ---------------------------------------------------------
  // The first scan's set-up: SC_INITIAL, an empty start-condition stack, the
  // standard streams where none are set, the buffer.
  void beginFirstScan();
  // Finds the longest match at the scan position and consumes it: the scan
  // position moves past its text. NONE at the end of the input.
  Match takeMatch();
  // m_text becomes the text of the match just taken, the comment lines
  // gathered before it included. Only tokens need it: a skipped text never
  // reaches the parser, and copying every gathered comment line again at each
  // further line would make a long description cost its square.
  void takeText(const Match& match);
  // The action of a pattern that gives no token (comment lines, braces,
  // blanks, newlines outside the rules section); false for the others.
  bool skipAction(RBPattern pattern);
  // The action of a pattern that gives a token; returns the token and sets
  // its value. tokenAction handles the comment and keyword patterns and hands
  // the others to valueTokenAction.
  int tokenAction(const Match& match, RBValue* value);
  int valueTokenAction(const Match& match, RBValue* value);
  // RB_INTEGER with the numeral's value, RB_BAD_INTEGER beyond int.
  int integerToken(const Match& match, RBValue* value);

  int m_textStart;   // buffer index where the token text begins
  int m_matchStart;  // buffer index where the current match begins
  bool m_more;       // comment lines gathered: the next token's text starts at m_textStart
};

#endif
