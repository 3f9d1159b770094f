// Contexts that carry a fixed set of standard evaluative expressions of their
// own, besides the user terms and operators of the basic context.
//
// CLinguisticSettings knows the 25 standard expressions made of the atomic
// terms small, medium, big, zero and the hedges of CLingTerm. Each one is a
// piecewise-quadratic set on a normalised scale ([0, 1], or [-1, 1] when the
// interval is symmetric about zero) whose shape follows from four parameters,
// the lingparams. The context builds those sets and finds the standard
// expression that best describes a crisp value.
//
// CTriangSettings is the simpler kind: its standard terms are triangles held
// as ordinary user terms, with "very" and "roughly" as named power hedges.
#ifndef KYN_LINGSET_STD_H
#define KYN_LINGSET_STD_H

#include "array.h"
#include "lingset/lingset_base.h"
#include "lingset/lingset_basic.h"

class CFuzzySet;

class CLinguisticSettings : public CBasicSettings {
 public:
  // Standard expression index used by createLingTermSet and the name tables:
  // 0..3 small, medium, big, zero; 4..7 the same with '+'; 8..11 with '-'
  // (mirrored about zero).
  enum { STD_TERM_COUNT = 12, STD_HEDGE_COUNT = 8, CONNECTIVE_COUNT = 2 };
  static const char* const termShortNames[STD_TERM_COUNT];    // "sm", ..., "-ze"
  static const char* const termLongNames[STD_TERM_COUNT];     // "small", ..., "-zero"
  static const char* const hedgeShortNames[STD_HEDGE_COUNT];  // "ex", ..., "vr"
  static const char* const hedgeLongNames[STD_HEDGE_COUNT];   // "extremely", ..., "very roughly"
  static const char* const connectiveShortNames[CONNECTIVE_COUNT];  // "land", "lor"
  static const char* const connectiveLongNames[CONNECTIVE_COUNT];   // "and", "or"

  // Default lingparams.
  static const double kDefaultSmc2;         // 0.05
  static const double kDefaultBic1;         // 0.94
  static const double kDefaultMea1;         // 0.304
  static const double kDefaultCentOfTerms;  // 0.4

  // Symmetric when low equals -high; default lingparams; the 25 standard
  // expressions with their hedge factors. Any interval is accepted: an
  // unusable one is refused when a set is to be built.
  CLinguisticSettings(double low, double high);
  ~CLinguisticSettings() override;

  const char* getTypeName() const override;  // "linguistic"
  int getKind() const override;              // 4

  // Order of two expression texts: by their standard terms when both hold
  // one, else by the texts compared without regard to letter case (a text
  // that is a proper prefix of the other comes first; equal texts are not
  // less).
  bool lessThan(const char* a, const char* b) override;

  // New quadratic set (owned by the caller) on the normalised scale for the
  // standard expression index 0..11 and a hedge code of CLingTerm. Throws
  // std::runtime_error for a zero or signed expression on an interval that
  // starts at 0, and for a shape that does not fit the scale (a mirrored
  // expression on an interval that is not symmetric, lingparams out of
  // order). A pair of term and hedge that is not a standard expression is a
  // broken invariant (asserted).
  CFuzzySet* createLingTermSet(int index, int hedge) override;

  // Built-in names first (long name, then short name, index by index),
  // answering 100 plus the table index; then the basic matcher (user terms,
  // named operators, connectives).
  int matchTermName(char** cursor) override;
  int matchHedgeName(char** cursor) override;
  int matchConnectiveName(char** cursor) override;

  // A typical normalised value of a standard expression (its sign unused).
  // Throws std::runtime_error when the term and hedge name no standard
  // expression of this context.
  virtual double representativeValue(const CLingTerm& term);
  // Best standard expression for the crisp value x; writes term, hedge and
  // sign into *term and returns 0. mode narrows the hedges tried: 0 none,
  // 1 none/very/more or less, 3 all but rather, anything else all. Throws
  // std::runtime_error when x is not a number or the interval is unusable.
  virtual int approximate(double x, CLingTerm* term, int mode);
  // The same, user terms included (a user term answers with term -3 and its
  // index in m_userTerm). A value outside [low, high] is taken as the nearest
  // bound, for the user terms as for the standard expressions.
  virtual int approximateWithUserTerms(double x, CLingTerm* term, int mode);

  // Shapes of small, medium, big and zero from the lingparams.
  void computeShapes();
  // Hedge factors of the standard expressions from the shapes; asserts the
  // order of the lingparams.
  void computeHedgeFactors();
  // Stores the lingparams (field order) and recomputes the shapes; the hedge
  // factors keep their values. The order is not checked here.
  void setLingParams(double smc2, double bic1, double mea1, double centOfTerms);
  void getLingParams(double& smc2, double& bic1, double& mea1, double& centOfTerms) const;

  // The searches behind approximate: c is the normalised magnitude of the
  // value (in [0, 1]), atomic the term tried first. The best candidate so far
  // is written into *term; returns its degree (0 when nothing matched, the
  // term then untouched). The user-term search also reads the user terms at
  // the crisp value x.
  double findBestExpression(CLingTerm* term, double c, int atomic, int mode);
  double findBestExpressionWithUserTerms(CLingTerm* term, double c, double x, int atomic, int mode);

  CDynPtrArray m_terms;    // owned CLingTerm*: the 25 standard expressions
  double m_smc2;           // right end of the kernel of small
  double m_bic1;           // left end of the kernel of big
  double m_mea1;           // left end of the support of medium
  double m_centOfTerms;    // centre of the scale: the typical medium value
  double m_smallShape[6];  // quadratic parameters P0..P5
  double m_mediumShape[6];
  double m_bigShape[6];
  double m_zeroShape[6];

 private:
  // Deletes the standard expressions and empties m_terms.
  void releaseTerms();
  // Normalises x into magnitude *c and sign *sign; returns true when the
  // value answers "zero" without any search.
  bool normalise(double x, double* c, int* sign) const;
  // Entry of m_terms for the atomic term and hedge code, or null.
  const CLingTerm* findTerm(int atomic, int hedge) const;
  // The same where the pair must be a standard expression: a missing one is
  // a broken invariant (asserted; std::runtime_error when ignored).
  const CLingTerm& standardEntry(int atomic, int hedge) const;
  // The shape of an atomic term (SMALL ... ZERO of CLingTerm) at the
  // current lingparams.
  const double* atomicShape(int atomic) const;
  // Reshapes p, the shape of small, medium or big, for a hedge other than
  // none, with the hedge factors of the standard expression's entry.
  void applyHedge(int atomic, int hedge, const CLingTerm& entry, double* p) const;
  // Degree at c of a standard expression, capped at 0.9.
  double cappedDegree(int atomic, int hedge, double c);
};

class CTriangSettings : public CBasicSettings {
 public:
  // Adds the hedges "ve"/"very" (power 0.5) and "ro"/"roughly" (power 2) and,
  // on [0, high] or on an interval around zero, the standard triangles as
  // user terms. Throws std::runtime_error for an interval starting at 0
  // whose high bound lies below 0.
  CTriangSettings(double low, double high);

  const char* getTypeName() const override;  // "triang"
  int getKind() const override;              // 2
};

#endif
