// The scanner of rule-base files. It turns the characters of a file into the
// tokens of the rule-base grammar, choosing at each position the longest text
// that an active pattern matches (the first listed pattern wins a tie). Which
// patterns are active depends on the start condition, which the scanner
// changes itself as it passes keywords; the conditions entered by push are
// kept on the process-wide g_startConditionStack.
#ifndef KYN_RB_READ_LEXER_H
#define KYN_RB_READ_LEXER_H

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
  SC_INITIAL = 0,   // the file's beginning and the comment's end marker
  SC_COMMENT,       // the description lines
  SC_HEADER,        // the header, the gaps between variable blocks, the end
  SC_VARIABLE,      // a variable block
  SC_USER_TERM,     // a user-term block
  SC_LINE_VALUE,    // the rest of a name line
  SC_RULES,         // the rules section
  SC_METHOD_NAME    // the defuzzification method name
};

// Saved start conditions of the scanner that runs now. Process-wide: one file
// is scanned at a time. Each scan empties it first, so entries left by a
// failed scan never reach a later one.
extern std::stack<int, std::deque<int> > g_startConditionStack;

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

  // in: borrowed; null reads standard input.
  explicit RBLexer(std::istream* in);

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

  // The next token code; its value goes to *value.
  int lex(RBValue* value);

  void pushState(int startCondition);
  // Returns to the start condition on top of the stack; with an empty stack
  // the start condition stays.
  void popState();

  // A buffer of `size` characters on in; the lexer owns it until deleted.
  RBBuffer* YY_RBLexer_CREATE_BUFFER(std::istream* in, int size);
  // Frees the buffer and forgets it when it is the current one.
  void deleteBuffer(RBBuffer* buffer);

  std::istream* m_input;   // borrowed
  std::ostream* m_output;  // borrowed; standard output when none is set at the first scan
  RBBuffer* m_buffer;      // owned, created at the first scan
  bool m_firstScan;
  int m_startCondition;
  std::string m_text;      // text of the last token (comment lines gathered before it included)
  int m_line;              // line on which the last token ends

 private:
  RBLexer(const RBLexer&);
  RBLexer& operator=(const RBLexer&);

  struct Match {
    int rule;        // pattern number, 0 for none
    int length;      // compared length (a line value counts its newline)
    int textLength;  // characters that the token consumes
    int token;       // keyword token of a keyword pattern
  };

  // Character at offset k from the match start as 0..255, -1 at the end of
  // the input. May refill the buffer (and then move its contents).
  int charAt(int k);
  // Moves the token in progress to the front of the buffer and reads more.
  // False at the end of the input.
  bool refill();
  Match longestMatch();
  void consider(Match& best, int rule, int length, int token = 0);
  int literal(int offset, const char* word);
  int restOfLine(int offset);
  int integerAt(int offset);
  int realAt(int offset);
  int identAt(int offset, bool blanks);
  int quotedAt(int offset);
  char* newText(int from, int length) const;

  int m_textStart;   // buffer index where the token text begins
  int m_matchStart;  // buffer index where the current match begins
  bool m_more;       // comment lines gathered: the next token's text starts at m_textStart
};

#endif
