// Connectives and modifiers of the fuzzy logic: operations on single
// membership degrees that also apply themselves to whole discrete sets.
//
// Every set an operation returns is a new CFuzzyDiscreteSet marked temporary
// and owned by the caller. An operand that is temporary is consumed: the
// operation deletes it once the result is complete (one object passed as both
// operands is deleted once).
#ifndef KYN_OPERS_H
#define KYN_OPERS_H

#include "fuzzyset/fuzzyset_discrete.h"

// One-argument operation on degrees (negation, modifiers, "at least", "at most").
class C1ArgOper {
 public:
  virtual double operator()(double a) const = 0;
  // A new temporary set with the operation applied to every degree of fs.
  virtual CFuzzyDiscreteSet* apply(CFuzzyDiscreteSet& fs) const;
  virtual CFuzzyDiscreteSet* apply(CFuzzyDiscreteSet* fs) const;  // fs must not be null
  // Contexts own their operators through a base pointer.
  virtual ~C1ArgOper() {}
};

class CNegation final : public C1ArgOper {
 public:
  using C1ArgOper::apply;
  double operator()(double a) const override { return 1 - a; }
  CFuzzyDiscreteSet* apply(CFuzzyDiscreteSet& fs) const override;
};

// Power modifier: a hedge such as "very" concentrates a set (exponent above
// 1 in classical use), "roughly" dilates it.
class CModifier final : public C1ArgOper {
 public:
  using C1ArgOper::apply;
  explicit CModifier(double exponent) : m_exponent(exponent) {}
  double operator()(double a) const override;
  CFuzzyDiscreteSet* apply(CFuzzyDiscreteSet& fs) const override;

  double m_exponent;
};

// "At least": the degree at a point is the highest degree at or below it.
// Defined for one-dimensional sets only.
class CAtLeast final : public C1ArgOper {
 public:
  using C1ArgOper::apply;
  double operator()(double a) const override { return a; }
  CFuzzyDiscreteSet* apply(CFuzzyDiscreteSet& fs) const override;
};

// "At most": the degree at a point is the highest degree at or above it.
// Defined for one-dimensional sets only.
class CAtMost final : public C1ArgOper {
 public:
  using C1ArgOper::apply;
  double operator()(double a) const override { return a; }
  CFuzzyDiscreteSet* apply(CFuzzyDiscreteSet& fs) const override;
};

// Two-argument operation on degrees (t-norms, t-conorms), applied pointwise to
// two sets on the same grid or as a Cartesian product.
class C2ArgOper {
 public:
  virtual double operator()(double a, double b) const = 0;
  // Pointwise on two sets of the same grid; fs1 and fs2 must not be null.
  virtual CFuzzyDiscreteSet* apply(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet* fs2) const;
  virtual CFuzzyDiscreteSet* apply(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2) const;
  virtual CFuzzyDiscreteSet* apply(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet& fs2) const;
  virtual CFuzzyDiscreteSet* apply(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet* fs2) const;
  // The product grid: fs1's dimensions first, then fs2's.
  virtual CFuzzyDiscreteSet* applyCartesian(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2) const;
  // apply(fs1, op.apply(fs2)): for instance a set cut by the negation of another.
  virtual CFuzzyDiscreteSet* apply(const C1ArgOper& op, CFuzzyDiscreteSet& fs1,
                                   CFuzzyDiscreteSet& fs2) const;
  virtual ~C2ArgOper() {}
};

class CMinTNorm final : public C2ArgOper {
 public:
  using C2ArgOper::apply;
  double operator()(double a, double b) const override;
  CFuzzyDiscreteSet* apply(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2) const override;
};

class CMaxTConorm final : public C2ArgOper {
 public:
  using C2ArgOper::apply;
  double operator()(double a, double b) const override;
  CFuzzyDiscreteSet* apply(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2) const override;
};

// Frank's family: s = 0 gives the minimum, s = 1 the product, s -> infinity
// the Lukasiewicz t-norm.
class CFrankTNorm final : public C2ArgOper {
 public:
  explicit CFrankTNorm(double s) : m_s(s) {}
  double operator()(double a, double b) const override;

  double m_s;
};

class CProductTNorm final : public C2ArgOper {
 public:
  double operator()(double a, double b) const override;
};

class CLukasiewiczTNorm final : public C2ArgOper {
 public:
  double operator()(double a, double b) const override;
};

class CLukasiewiczImplication final : public C2ArgOper {
 public:
  double operator()(double a, double b) const override;
};

// Set differences on two sets of the same grid, with the same consumption of
// temporary operands as the operations above.
CFuzzyDiscreteSet* absDifference(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2);  // |fs1 - fs2|
CFuzzyDiscreteSet* boundedDifference(CFuzzyDiscreteSet& fs1,
                                     CFuzzyDiscreteSet& fs2);  // max(fs1 - fs2, 0)
CFuzzyDiscreteSet* outsideSupport(CFuzzyDiscreteSet& fs1,
                                  CFuzzyDiscreteSet& fs2);  // fs1 where fs2 is 0

#endif
