// The parser of evaluative expression texts: "very small", "-ml bi",
// "not (roughly big) or about 3", "at least medium", a user term's name,
// "undef", "ignor" or a crisp number. It is an LALR(1) automaton written out
// by hand over a small scanner that knows the
// context's user terms, a keyword table and the words of the hedge model.
// Nodes are created through the context's IExprBuilderFactory; errors are
// syntax_expression exceptions carrying a message, a character offset and
// the whole text.
#ifndef KYN_FEPARSER_H
#define KYN_FEPARSER_H

#include <deque>
#include <string>
#include <vector>

#include "parser_expression/expression_base.h"
#include "parser_expression/expression_interfaces.h"
#include "support/counted_ptr.h"

class CExprModel;

// Cursor and word matching over one analysed text.
class BaseParser {
 public:
  BaseParser();
  virtual ~BaseParser();

  // Copies text (null reads as the empty text) and puts the cursor at 0.
  virtual void setInput(const char* text);

  static bool isBlank(int c);  // blank or horizontal tab
  // Advances over blanks and tabs; the character at the cursor (0 at the end).
  int skipBlanks();
  // True when the text at the cursor begins with word and no letter or digit
  // follows it; the cursor then moves past the word, otherwise it stays.
  bool matchWord(const char* word);
  static bool isDelimiter(int c);  // blank, "(", ")" or the end of the text
  // The characters from the cursor up to the first delimiter; cursor unchanged.
  std::string readWord() const;

  int m_pos;         // offset of the next unread character
  int m_tokenStart;  // offset of the last token read, blanks skipped
  int m_savedPos;    // offset remembered where a fuzzy term starts
  std::string m_input;
};

class CFEParser : public BaseParser {
 public:
  // Token codes of the scanner; a character that is no token is returned as
  // its own code (0 to 255), 0 meaning the end of the text.
  enum Token {
    END = 0,
    OR = 258,
    AND = 259,
    NOT = 260,
    ATLEAST = 261,
    ATMOST = 262,
    NUMBER = 263,
    ABOUT = 264,
    USERTERM = 265,
    ATOM = 266,
    HEDGE = 267,
    UNDEF = 268,
    IGNOR = 269
  };

  // The rules of the expression grammar, listed with the automaton that
  // reduces by them (FEParser.cpp).
  enum GrammarRule : int;

  struct Keyword {
    const char* text;
    int token;
    int value;
  };
  // Searched in order by the scanner; ends with a row of null text.
  static const Keyword keywordTable[];

  // factory: borrowed; creates the nodes and names the user terms.
  explicit CFEParser(IExprBuilderFactory* factory);
  ~CFEParser() override;
  CFEParser(const CFEParser&) = delete;
  CFEParser& operator=(const CFEParser&) = delete;

  void setInput(const char* text) override;
  // Throws syntax_expression(m_tokenStart, message, whole text).
  [[noreturn]] virtual void error(const char* message);
  // The next token; its value goes to m_tokenValue.
  virtual int lex();

  // Parses text into a new expression, shared with m_result. On any error the
  // nodes made so far are deleted, m_result keeps the previous expression and
  // the exception passes on unchanged.
  refc::CountedPtr<ELingExprBase> parse(const char* text);
  // parse, keeping only the verdict (an exception for a bad text).
  void checkSyntax(const char* text);
  // The factory's expression context (borrowed; may be null).
  CExprContext* getContext() const;
  // The n characters at the cursor.
  std::string tokenText(int n) const;

  union TokenValue {
    int index;      // user term, hedge or atomic index, keyword value
    double number;  // NUMBER
  };

  // m_lookahead before the next token has been read.
  static constexpr int kNoLookahead = -2;

  TokenValue m_tokenValue;
  int m_lookahead;                           // token code; kNoLookahead when none has been read
  refc::CountedPtr<ELingExprBase> m_result;  // the latest parsed expression, shared
  std::deque<ELingExprBase*> exprList;       // owned: roots made in this parse, not yet attached
  std::string m_hedgeText;                   // last hedge word; "" for a term without one
  std::string m_atomText;                    // last atomic-term or user-term word
  IExprBuilderFactory* m_factory;            // borrowed

 private:
  void parseTokens();
  // The vocabulary and the sign rule of this parse: the factory's context,
  // or the default hedge model, one-sided, when it has none.
  CExprModel* model() const;
  bool bothsided() const;
  // Reads a finite decimal numeral at the cursor into *value; the length
  // read, or 0 when none is there.
  int scanNumber(double* value) const;
  // Records a new unattached node; deletes it if even that fails.
  ELingExprBase* adopt(ELingExprBase* node);
  // Replaces the last `count` list entries (the operands) by their new parent.
  ELingExprBase* attach(ELingExprBase* parent, int count);
  // The depth of a new parent over operands of operandDepth levels; refuses
  // trees deeper than the stacks could nest them.
  int parentDepth(int operandDepth);
  // One entry of the automaton's stack: a state and the semantic value of
  // the symbol that led there.
  struct Entry {
    int state;
    ELingExprBase* node;  // borrowed from exprList
    int index;            // a sign, a hedge, atomic or user-term index
    double number;
    int depth;  // levels of the tree under node
  };
  // The action of grammar rule `rule` on its right-hand side values rhs.
  Entry reduceBy(GrammarRule rule, const Entry* rhs);
  // The actions of the rules that give their operands a new parent node
  // (and, or, not, at least, at most, a signed negation).
  Entry reduceOperator(GrammarRule rule, const Entry* rhs);

  // The first names of the factory's user terms, read at the first token of
  // each text.
  void readUserTermNames();

  // The automaton's stack during a parse; its storage is reused by the next
  // one (cells are parsed again at every simulation step).
  std::vector<Entry> m_stack;
  std::vector<std::string> m_userTermNames;  // valid while m_userTermsRead
  bool m_userTermsRead;
};

#endif
