// The parser of rule-base files: recursive descent over the rule-base grammar
// with one token of look-ahead, which it scans only when a decision needs it.
// Its actions build the rule base while it reads: a "new" linguistic context
// and a CLingVariable per variable block, the user terms of each context, and
// at the end all rules at once through CRuleBase::setRules. The first error
// ends the read with an exception; nothing is repaired or skipped.
#ifndef KYN_RBFILE_DETAIL_RB_READ_PARSER_H
#define KYN_RBFILE_DETAIL_RB_READ_PARSER_H

#include <iosfwd>

#include "rbfile/detail/rb_read_lexer.h"
#include "rulebase/rulebase_rulelist.h"

class CExprModel;
class CFuzzySet;
class CLingVariable;
class CNewLSettings;
class CRuleBase;

class RBParser final {
 public:
  // in: borrowed, scanned by m_lexer; model: borrowed, handed to every
  // context the reader builds. Set m_ruleBase before parse().
  RBParser(std::istream* in, CExprModel* model);
  RBParser(const RBParser&) = delete;
  RBParser& operator=(const RBParser&) = delete;
  // Deletes what the actions built and did not hand over (after a failure).
  ~RBParser();

  // Reads the whole file into m_ruleBase. Returns 0; every error throws
  // (syntax_rb, or the rule base's own errors from setRules).
  int parse();

  // Throws syntax_rb with message, the scanner's line and its current token text.
  [[noreturn]] virtual void error(const char* message);
  // The next token of the scanner; its value becomes m_value.
  virtual int lex();

  // --- parser state ----------------------------------------------------------
  RBValue m_value;   // value of the look-ahead token (m_value.m_text owned while it is pending)
  int m_lookahead;   // the look-ahead token, -1 while none has been scanned
  int m_errorCount;  // errors reported (the first one ends the parse)

  RBLexer m_lexer;
  CRuleBase* m_ruleBase;  // borrowed: the rule base the actions fill
  CExprModel* m_model;    // borrowed: the hedge model of every new context

  int m_antecedentCount, m_succedentCount, m_ruleCount;  // the header's counts, unused
  // The numbers of the current context line.
  double m_low, m_high, m_centre, m_leftTypical, m_typical;
  int m_discretization;       // grid points of the current variable (right part)
  bool m_bothSided;           // the current context is two-sided
  int m_discretizationLeft;   // left grid points of the current variable
  CNewLSettings* m_context;   // owned until the current variable takes it
  CLingVariable* m_variable;  // owned until its block ends and the rule base takes it
  CFuzzySet* m_termSet;       // owned until the user term takes it
  CRuleStrings m_rule;        // the rule line being read
  CRuleList m_rules;          // the rule lines read so far, duplicates included
  bool m_useFuzzyFilter;      // the header's filter value, unused

 private:
  // The forms of a context line, by the count of its numbers.
  enum ContextForm {
    CONTEXT_INTERVAL = 2,   // <low,high>: two-sided about 0 when high == -low
    CONTEXT_ONE_SIDED = 3,  // <low,typical,high>
    CONTEXT_TWO_SIDED = 5   // <low,left typical,centre,typical,high>
  };
  // The numbers of a user-term shape's parameters line: 6 for RB_QUADRATIC,
  // 3 for RB_TRIANG, 4 for RB_TRAPEZOID, 0 for any other token.
  static int shapeParameterCount(int shape);
  static const int MAX_SHAPE_PARAMETERS = 6;

  // --- token handling --------------------------------------------------------
  // The look-ahead token, scanned now if none is pending.
  int peek();
  // Takes the look-ahead token, which must be `token` ("parse error"
  // otherwise); returns its value, whose text the caller now owns.
  RBValue expect(int token);
  // A number: INTEGER (converted) or REAL.
  double number();
  // Frees the pending look-ahead text.
  void dropLookahead();

  // --- grammar -----------------------------------------------------------------
  void commentBlock();
  void header();
  void variableBlock(bool antecedent);
  void variableBody();
  void contextValue();
  void userTermBlock();
  void userTermShape(const char* name);
  void hedgeOption();
  void rulesSection();
  void ruleLine();
  // One side of a rule line: quoted texts appended to m_rule; returns the
  // line of the last one.
  int cellTexts();

  // --- actions (rb_read_actions.cpp) --------------------------------------------
  // Method lookups; take the name text (freed here).
  void infName(char* name);
  void defuzzName(char* name);
  // The context of `count` numbers in file order, count being a ContextForm.
  void buildContext(const double* numbers, int count);
  // The "discretization" item (the grammar's mark (A)), and
  // the "discretization_left" item when one is given.
  void setDiscretization(int points);
  void setDiscretizationLeft(int points);
  // Before the user terms (mark (B)): the variable, taking name and m_context.
  void createVariable(char* name);
  // The set of the user term `name` (borrowed) of the given shape token with
  // its shapeParameterCount numbers.
  void buildTermSet(int type, const double* numbers, const char* name);
  // The user term named by the trimmed text (freed here), taking m_termSet.
  void addUserTerm(char* name);
  // Appends m_variable to the antecedents or succedents.
  void appendVariable(bool antecedent);
  // A finished rule line that stood on `line`.
  void finishRuleLine(int line);
  // After END_RULES: hand all rules to the rule base.
  void installRules();
};

#endif
