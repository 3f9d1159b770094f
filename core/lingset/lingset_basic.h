// The linguistic context with a vocabulary of its own: user terms (named fuzzy
// sets that a rule-base file defines), named one-argument operators (hedges and
// negation) and named connectives. It is the base of the contexts with standard
// term sets and of the new contexts, which override several of its operations.
#ifndef KYN_LINGSET_BASIC_H
#define KYN_LINGSET_BASIC_H

#include "array.h"
#include "lingset/lingset_base.h"

class CFuzzySet;
class C1ArgOper;
class C2ArgOper;

namespace kyn {

// Name lists: an array (new[]) of texts (strdup/free) ended by a null entry;
// the first text is the record's name, the others are synonyms.
// Builds a list of one or two copied names (second may be null).
char** makeNameList(const char* first, const char* second = nullptr);
// Frees every text and the list; a null list is ignored.
void freeNameList(char** names);

}  // namespace kyn

// A named fuzzy set over the context's interval. Owns its names and its set.
struct CUserTerm {
  CUserTerm();
  CUserTerm(char** names, CFuzzySet* set);  // takes ownership of both
  ~CUserTerm();
  CUserTerm(const CUserTerm&) = delete;
  CUserTerm& operator=(const CUserTerm&) = delete;

  char** m_names;    // owned name list
  CFuzzySet* m_set;  // owned
};

// A named one-argument operation ("not", "very"). Owns its names and operation.
struct CNamedUnaryOper {
  CNamedUnaryOper(char** names, C1ArgOper* oper);  // takes ownership of both
  ~CNamedUnaryOper();
  CNamedUnaryOper(const CNamedUnaryOper&) = delete;
  CNamedUnaryOper& operator=(const CNamedUnaryOper&) = delete;

  char** m_names;     // owned name list: at most two names
  C1ArgOper* m_oper;  // owned
};

// A named connective ("and", "or"). Owns its names and operation.
struct CNamedBinaryOper {
  CNamedBinaryOper(char** names, C2ArgOper* oper);  // takes ownership of both
  ~CNamedBinaryOper();
  CNamedBinaryOper(const CNamedBinaryOper&) = delete;
  CNamedBinaryOper& operator=(const CNamedBinaryOper&) = delete;

  char** m_names;     // owned name list: at most two names
  C2ArgOper* m_oper;  // owned
};

namespace kyn::detail {
// Appends to a context's list of named operators (m_unaryOps or m_binaryOps)
// a record named by copies of first and second (second may be null) over
// oper, which it takes over. The list owns the record only once it holds it,
// so nothing leaks when an allocation on the way fails.
void appendNamedOperator(CDynPtrArray& ops, const char* first, const char* second, C1ArgOper* oper);
void appendNamedOperator(CDynPtrArray& ops, const char* first, const char* second, C2ArgOper* oper);
}  // namespace kyn::detail

class CBasicSettings : public CSettings {
 public:
  // Starts with the operators "not"/"no" (negation), "and" (minimum) and
  // "or" (maximum) and no user terms.
  CBasicSettings(double low, double high);
  ~CBasicSettings() override;

  const char* getTypeName() const override;  // "basic"
  int getKind() const override;              // 2
  // The bounds as in CSettings, and m_symmetric from the new bounds.
  void fitInterval(double low, double high) override;

  // Set of a standard expression; a basic context has none and returns null.
  virtual CFuzzySet* createLingTermSet(int term, int hedge);
  // Quadratic fuzzy number around x on the normalised scale ([0, 1], or
  // [-1, 1] for a symmetric interval); the caller owns it. Throws
  // std::runtime_error when the interval is unusable (low >= high) or x lies
  // outside it.
  virtual CFuzzySet* createFuzzyNumber(double x);
  // Reads sign, hedge and standard term of a text through the name
  // matchers. Returns 0 when a standard term was found, -1 otherwise; throws
  // ESyntax* "bad sign" for conflicting signs.
  virtual int parseTerm(const char* text, CLingTerm* term);
  // Appends copies of the source's user terms, re-made over this context's
  // interval with the same parameters. Returns 0. Throws std::runtime_error
  // (appending nothing) when a source set has no parametric copy or its
  // parameters do not fit this interval.
  virtual int copyUserTerms(const CBasicSettings* source);
  // The first user term of highest degree at x; returns 1, or 0 (term
  // untouched) when the context has no user terms.
  virtual int approximateByUserTerm(double x, CLingTerm* term);
  // Name matchers: on a match the cursor moves past the name and one blank
  // after it, and the index in m_userTerms, m_unaryOps or m_binaryOps is
  // returned; without a match -1 and the cursor stays.
  virtual int matchTermName(char** cursor);
  virtual int matchHedgeName(char** cursor);
  virtual int matchConnectiveName(char** cursor);

  // Writes the term's text into out (at most nCapacity bytes, the NUL
  // included; longer texts are cut) and returns out: the first name of a
  // user term, else CLingTerm::getName.
  char* termToText(const CLingTerm* term, char* out, int nCapacity);
  // Overlays the expression of other onto that of text (both read with
  // tryParseTerm) and writes the result back into text, which holds
  // nCapacity bytes. Returns text.
  char* overlayTerm(char* text, int nCapacity, const char* other);

  // Sets m_symmetric from the current bounds (low equal to minus high) and
  // returns it.
  int updateSymmetric();

  // Appends a user term; takes ownership of names and set. Returns its index.
  int addUserTerm(char** names, CFuzzySet* set);
  int getUserTermCount() const { return m_userTerms.getSize(); }
  // User term nIndex (index asserted by the array).
  CUserTerm* getUserTerm(int nIndex) const {
    return static_cast<CUserTerm*>(m_userTerms.getAt(nIndex));
  }

  CDynPtrArray m_userTerms;  // owned CUserTerm*, in definition order; index = user-term number
  CDynPtrArray m_unaryOps;   // owned CNamedUnaryOper*
  CDynPtrArray m_binaryOps;  // owned CNamedBinaryOper*; index = connective number (0 and, 1 or)
  int m_symmetric;           // 1 when low equals minus high, else 0

 private:
  // Deletes the user terms and named operators and empties their lists.
  void releaseVocabulary();
};

#endif
