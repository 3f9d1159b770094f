// The "new" linguistic context: evaluative expressions of the hedge model
// ("very small", "roughly medium", "-big") sampled into discrete fuzzy sets on
// the variable's grid.
//
// An atomic term is a horizon function over [low, high] shaped by one typical
// value (1 at the term's extreme, 0 at and beyond the typical value); a hedge
// reshapes that horizon through its S-shaped hedge function. The context also
// discretises user terms and fuzzy numbers, makes the constant and support sets
// the expression builders need, turns an expression back into a crisp value
// and finds the expression that best describes a crisp value.
//
// Every operation that needs another set factory calls it through the virtual
// table, so that the two-sided context (lingset_bothsided.h) takes effect in
// the inherited operations too.
#ifndef KYN_LINGSET_NEW_H
#define KYN_LINGSET_NEW_H

#include <string>

#include "lingset/lingset_basic.h"
#include "parser_expression/hedge_model.h"
#include "support/counted_ptr.h"

struct CExprContext;
class CFuzzyDiscreteSet;
class CFuzzySet;

class CNewLSettings : public CBasicSettings {
 public:
  // The context over [low, high]. model is borrowed: it must outlive the
  // context and every expression parsed in it. Any values are accepted here;
  // a geometry that cannot carry a set (low >= high, typical not strictly
  // inside) is refused with std::runtime_error when a set is to be built.
  CNewLSettings(CExprModel* model, double low, double high, double typical);
  ~CNewLSettings() override;

  const char* getTypeName() const override;  // "new"
  int getKind() const override;              // 0

  // Order and equality of two expression texts parsed in this context:
  // different expression kinds compare by type code, equal kinds by the
  // expressions' own comparison. A text that does not parse throws
  // syntax_expression.
  bool lessThan(const char* first, const char* second) override;
  bool isEqual(const char* first, const char* second) override;

  // [low, high] becomes the interval, and the typical value takes the
  // relative place it has in the given geometry (m_givenLow ...): 4 on
  // [0, 10] becomes 0.4 on [0, 1] and 2.8 on [2, 4]. Each fit is computed
  // from the given geometry, not from the previous fit, so the given
  // interval gives back the given typical value bit for bit, however many
  // fits came before.
  void fitInterval(double low, double high) override;

  // Set factories. Every set returned is new and belongs to the caller.
  // n is the number of grid points (the right part's on a two-sided grid),
  // nLeft the number on the left part of a two-sided grid; a one-sided
  // context ignores nLeft and sign. Fewer than 2 points, or an interval or
  // typical value that cannot carry a set, throw std::runtime_error.

  // The set of the expression named by an atomic term and a hedge (names or
  // abbreviations); null when the model lacks either name.
  virtual CFuzzyDiscreteSet* createExprSetByName(const std::string& atomicName,
                                                 const std::string& hedgeName, int sign, int n,
                                                 int nLeft);
  // The set of atomic term `atomic` modified by hedge `hedge` (indexes into
  // the model's lists); null for an index outside the lists. A null entry of
  // the model throws refc::NullPointerException*.
  virtual CFuzzyDiscreteSet* createExprSet(int atomic, int hedge, int sign, int n, int nLeft);
  // The part of the grid where an expression of this sign may live, all
  // ones on a one-sided grid; marked temporary, because the negation builder
  // hands it straight to a t-norm that consumes it.
  virtual CFuzzyDiscreteSet* createSupportSet(int sign, int n, int nLeft);
  // Crisp value of an expression: its set on 301 points, classified by shape.
  // A null record, hedge or atomic term throws refc::NullPointerException*.
  virtual double defuzzify(const refc::CountedPtr<CExprRecord>& record);
  // The expression of the model that best describes x (degree counted up to
  // 0.9, ties to the smaller specificity, then to the earlier pair); the
  // record holds null hedge and atomic term when nothing fits. Always true.
  // x outside [low, high] throws std::runtime_error.
  virtual bool approximateExpr(double x, refc::CountedPtr<CExprRecord>& result, int mode);
  // Every degree equal to value.
  virtual CFuzzyDiscreteSet* createConstantSet(int n, double value, int nLeft);
  // set (borrowed, one-dimensional, not changed) sampled evenly over its own
  // universe and laid over the context's [low, high]; for a set over the
  // context's interval that is plain sampling on the grid.
  virtual CFuzzyDiscreteSet* discretize(CFuzzySet* set, int n, int nLeft);
  // User term index sampled through discretize; an index outside the list
  // fails the array's index assertion.
  virtual CFuzzyDiscreteSet* discretizeUserTerm(int index, int n, int nLeft);
  // Quadratic fuzzy number: degree 1 at x, 0.5 at x +- width*(high-low)/4 and
  // 0 from x +- width*(high-low)/2 outwards, clipped to the interval. x outside
  // [low, high] (or NaN) throws syntax_expression "fuzzy number out of context".
  virtual CFuzzyDiscreteSet* createFuzzyNumberSet(double x, int n, double width, int nLeft);

  // Replaces the hedge or the atomic term of a signed fuzzy-term text by
  // name ("-ve sm" with "bi" gives "-ve bi"); name is returned unchanged when
  // no model word begins it.
  std::string rewriteExpression(const std::string& expression, const std::string& name);

  double m_typical;  // typical value: low < m_typical < high (right part when two-sided)
  CExprContext*
      m_exprContext;  // owned; shared with the builder factory and every parsed expression

  // The geometry the context was given: the constructor's (the rule-base
  // file's), which every fit maps from. A geometry that other means (the
  // setters, the fields) changed after the last fit becomes the given one at
  // the next fit, so that such a change is carried along like a file's.
  double m_givenLow;
  double m_givenHigh;
  double m_givenTypical;

 protected:
  // Degrees of atomic term `atomic` under hedge `hedge` on n even points over
  // [low, high] into out (n entries, borrowed). The geometry must be usable
  // (see checkGeometry).
  static void sampleExpression(const CAtomicTerm& atomic, const CHedge& hedge, double low,
                               double typical, double high, int n, double* out);
  // Throws std::runtime_error unless low < typical < high and n >= 2.
  static void checkGeometry(double low, double typical, double high, int n);
  // Throws std::runtime_error unless low < high and n >= 2.
  static void checkGrid(double low, double high, int n);
  // The point of [newAnchor, newEnd] that lies where p lies in [anchor,
  // oldEnd], measured from the anchor; p itself when the old part is empty
  // and, exactly, when the new part is the old one.
  static double keepRelativePlace(double p, double anchor, double oldEnd, double newAnchor,
                                  double newEnd);
  // Equal values, NaN equal to NaN: whether a fitted value is still the one a
  // fit would give.
  static bool sameValue(double a, double b) { return a == b || (a != a && b != b); }
  // The hedge model (borrowed through m_exprContext).
  CExprModel* model() const;
  // Whether atomic and hedge index entries of the model's term and hedge lists.
  bool hasExpression(int atomic, int hedge) const;
};

// S-shaped hedge function with parameters a < b < c: 0 below a, 1 from c on,
// two quadratic pieces meeting at b with the value (b - a)/(c - a).
double hedgeFunction(double y, double a, double b, double c);
// How far x lies towards the extreme of an atomic term: kind 0 small, 1
// medium, 2 big, 3 zero (small with typical low + (typical - low)/25), other 0.
double horizon(double x, double low, double typical, double high, int kind);
// Point i of an even grid of n points over [low, high].
double gridPoint(int i, double low, double high, int n);

#endif
