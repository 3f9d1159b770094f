// The context of a succedent whose consequents are linear combinations of the
// crisp inputs (Takagi-Sugeno rules) rather than evaluative expressions. The
// rule base recognises it by isLinC and keeps one coefficient vector per
// consequent text, filled by parseLinComb.
#ifndef KYN_LINGSET_LINC_H
#define KYN_LINGSET_LINC_H

#include "lingset/lingset_base.h"

class CLinCSettings : public CSettings {
 public:
  // Always over [0, 1]: the consequent's value comes from the inputs, not
  // from a universe of its own.
  CLinCSettings();
  ~CLinCSettings() override;

  const char* getTypeName() const override;  // "linc"
  int getKind() const override;              // 3
  bool isLinC() const override;              // true

  // Reads a linear combination of x1 ... xn such as "1 + 2x1 - x2*0.5" into
  // coefs[0 ... n] (coefs[0] the constant, coefs[i] the coefficient of xi;
  // the caller provides n + 1 elements) and returns coefs. The text is
  // compacted in place first. Errors are thrown as ESyntax* with a null
  // text; the coefficients of the terms read before the error stay in coefs.
  virtual double* parseLinComb(char* text, double* coefs, int n);
};

// The cursor stands on the 'x' of an input reference: moves past the 'x' and
// the decimal digits of the index and returns the index. Throws ESyntax* for
// a missing or zero index and for a signed one ("x-1").
int readLinCIndex(char** cursor);

#endif
