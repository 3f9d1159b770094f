// The linguistic context of one variable: its interval and everything needed
// to turn evaluative expressions over that interval into fuzzy sets. CSettings
// is the abstract base of every context kind; the rest of the library reaches a
// context only through its virtual operations, so that each kind (one-sided or
// two-sided new contexts, basic, linear-combination) can answer for itself.
//
// CLingTerm is the compact record of one standard evaluative expression
// (atomic term, hedge, sign and two hedge factors), used where a context keeps
// standard expressions as numbers rather than as parsed expression trees.
#ifndef KYN_LINGSET_BASE_H
#define KYN_LINGSET_BASE_H

#include "fuzzyset/universe.h"

class CFEParser;
class ExprBuilderFactory;

// One standard evaluative expression such as "very small" or "-roughly big".
// The hedge codes are fixed numbers of this record, not the hedge-model
// indexes that parsed expressions carry.
class CLingTerm {
 public:
  // Atomic term codes (m_term).
  enum {
    TERM_SMALL = 0,
    TERM_MEDIUM = 1,
    TERM_BIG = 2,
    TERM_ZERO = 3,
    TERM_UNDEFINED = -2,
    TERM_USER = -3,
    TERM_NOT_PARSED = -10
  };
  // Hedge codes (m_hedge).
  enum {
    HEDGE_NONE = -1,
    HEDGE_EX = 0,  // extremely
    HEDGE_SI = 1,  // significantly
    HEDGE_VE = 2,  // very
    HEDGE_RA = 3,  // rather
    HEDGE_ML = 4,  // more or less
    HEDGE_RO = 5,  // roughly
    HEDGE_QR = 6,  // quite roughly
    HEDGE_VR = 7,  // very roughly
    HEDGE_NO = 8   // negation
  };

  // Every code 0 (small, hedge code 0), factors 0, no user term.
  CLingTerm();
  // A standard expression with its hedge factors; unsigned, no user term.
  CLingTerm(int term, int hedge, double leftFactor, double rightFactor);
  virtual ~CLingTerm();

  // Short text of the expression ("ve sm", "-ze", "user_ex") into out, which
  // holds at least 10 characters (the longest text, "-ex undef", has 9).
  // Returns 0, or -1 when a code has no name (its part is then "N/A").
  virtual int getName(char* out) const;

  // Order along the scale: negative expressions first, then by term, then by
  // how far the hedge pushes the term towards its end of the scale.
  bool less(const CLingTerm& other) const;
  // Same hedge, sign and term (factors and user term are not compared).
  bool isSame(const CLingTerm& other) const;
  // 0 equal, 1 this one is narrower, 2 this one is wider, 100 not comparable.
  int compareSpecificity(const CLingTerm& other) const;
  // Preference when several expressions describe a value equally well;
  // lower numbers are preferred, -1 means no priority.
  int priority() const;

  int m_term;            // atomic term code, see TERM_*
  int m_userTerm;        // index of the user term when m_term is TERM_USER, else -1
  int m_hedge;           // hedge code, see HEDGE_*
  double m_leftFactor;   // hedge factor on the left side of the term's shape
  double m_rightFactor;  // hedge factor on the right side of the term's shape
  int m_sign;            // -1 negative, 0 none, 1 positive
};

// The kind numbers that CSettings::getKind reports. Only the new contexts
// (one-sided and two-sided) parse and evaluate expressions.
enum ContextKind : int {
  CONTEXT_NEW = 0,            // CNewLSettings
  CONTEXT_NEW_BOTHSIDED = 1,  // CNewLBothsidedSettings, with a centre
  CONTEXT_BASIC = 2,          // CBasicSettings and CTriangSettings
  CONTEXT_LINC = 3,           // CLinCSettings, linear combinations
  CONTEXT_LINGUISTIC = 4      // CLinguisticSettings, standard terms
};

// Abstract linguistic context over one interval [low, high].
class CSettings {
 public:
  // Builds the interval, an unlinked builder factory and the parser on it.
  CSettings(double low, double high);
  virtual ~CSettings();

  // Name of the context kind: "new", "basic", "linc"... A constant text that
  // the caller must not release.
  virtual const char* getTypeName() const = 0;
  virtual int getKind() const = 0;
  virtual bool isLinC() const;
  // Checks the expression text with the context's parser and throws
  // syntax_expression when the expression language rejects it. The term is
  // not filled. A context whose builder factory is not linked to a context
  // (every kind but the new ones) has no expression language: every text
  // fails with syntax_expression.
  virtual void parseExpression(const char* text, CLingTerm* term);
  virtual double getCentre() const;
  virtual bool lessThan(const char* a, const char* b);
  virtual bool isEqual(const char* a, const char* b);
  virtual double getUnivLow() const;
  virtual double getUnivHigh() const;
  virtual void setUnivLow(double low);
  virtual void setUnivHigh(double high);
  // Lays the whole context over [low, high], as when a variable takes the
  // interval of the signal it describes. The bounds go through the setters;
  // the kinds with typical values move them too, so that each keeps the
  // relative place it has in the geometry the context was given (see the new
  // contexts): fits do not add up. Nothing changes when the bounds are
  // already [low, high]. A context that cannot be laid over the interval
  // throws std::runtime_error and is left as it was.
  virtual void fitInterval(double low, double high);

  // Marks the term not parsed (term -10, user term -1, hedge -1), checks the
  // text with parseExpression and returns 1 when the parser rejected it, 0
  // otherwise. The term stays not parsed either way.
  int tryParseTerm(const char* text, CLingTerm* term);

  // The variable's interval; the output variable block writes its bounds
  // directly.
  CUniverse m_mainUniv;
  CFEParser* m_parser;                   // owned; built on m_builderFactory
  ExprBuilderFactory* m_builderFactory;  // owned; linked only by the new contexts

  // A context owns its parser and factory: it is never copied.
  CSettings(const CSettings&) = delete;
  CSettings& operator=(const CSettings&) = delete;
};

#endif
