// One-dimensional fuzzy sets described by a handful of parameters (triangle,
// trapezoid, piecewise-quadratic S-curve, two-sided Gaussian) and the set whose
// membership comes from a function pointer. They answer membership exactly
// from their parameters; computation samples them with toDiscrete.
#ifndef KYN_FUZZYSET_PARAM_H
#define KYN_FUZZYSET_PARAM_H

#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/universe.h"

// Base of the parametric kinds: a one-dimensional universe [univLow, univHigh]
// and a flat list of parameters that files and contexts read and write.
// Parametric sets never take part in the temporaries protocol; their holders
// own them and delete them through the virtual destructor.
class CFuzzyParamSet : public CFuzzySet {
 public:
  CFuzzyParamSet(double univLow, double univHigh);

  const char* getTypeName() const override;  // "noname"

  virtual int getParamsN() const;             // number of parameters
  virtual void getParams(double* out) const;  // out: getParamsN() entries, borrowed
  virtual void setParams(const double* in);   // in: getParamsN() entries, borrowed

 protected:
  // Moving a bound of the universe moves the parameters with it, as a linear
  // map of the old universe onto the new one. rescaleLow/rescaleHigh give the
  // new position of p when low (resp. high) moves to x; the universe itself
  // is updated by the caller afterwards.
  double rescaleLow(double p, double x) const;
  double rescaleHigh(double p, double x) const;
};

// Triangle: 0 outside [m_leftSupp, m_rightSupp], 1 at m_kernel, linear between.
class CFuzzyTriangSet : public CFuzzyParamSet {
 public:
  CFuzzyTriangSet(double leftSupp, double kernel, double rightSupp, double univLow,
                  double univHigh);

  const char* getTypeName() const override;  // "triang"
  double membership(const double* member) const override;
  void setUnivLow(double x) override;
  void setUnivHigh(double x) override;
  CACut aCut(double alpha) const override;
  int getParamsN() const override;  // 3
  void getParams(double* out) const override;
  void setParams(const double* in) override;

  double m_leftSupp;
  double m_kernel;
  double m_rightSupp;
};

// Trapezoid: kernel [m_leftKernel, m_rightKernel], support [m_leftSupp, m_rightSupp].
class CFuzzyTrapezoidSet : public CFuzzyParamSet {
 public:
  CFuzzyTrapezoidSet(double leftSupp, double leftKernel, double rightKernel, double rightSupp,
                     double univLow, double univHigh);

  const char* getTypeName() const override;  // "trapezoid"
  double membership(const double* member) const override;
  void setUnivLow(double x) override;
  void setUnivHigh(double x) override;
  CACut aCut(double alpha) const override;
  int getParamsN() const override;  // 4
  void getParams(double* out) const override;
  void setParams(const double* in) override;

  double m_leftSupp;
  double m_leftKernel;
  double m_rightKernel;
  double m_rightSupp;
};

// Piecewise-quadratic S-curves on both flanks; the equilibrium points are
// where the degree passes 0.5.
class CFuzzyQuadraticSet : public CFuzzyParamSet {
 public:
  CFuzzyQuadraticSet(double leftSupp, double leftEquilib, double leftKernel, double rightKernel,
                     double rightEquilib, double rightSupp, double univLow, double univHigh);

  const char* getTypeName() const override;  // "quadratic"
  double membership(const double* member) const override;
  void setUnivLow(double x) override;
  void setUnivHigh(double x) override;
  CACut aCut(double alpha) const override;
  int getParamsN() const override;  // 6
  void getParams(double* out) const override;
  void setParams(const double* in) override;

  double m_leftSupp;
  double m_leftEquilib;
  double m_leftKernel;
  double m_rightKernel;
  double m_rightEquilib;
  double m_rightSupp;
};

// Two-sided Gaussian: 1 on [m_leftKernel, m_rightKernel], exp(-d^2/spread)
// at distance d outside it on either side.
class CFuzzyGaussianSet : public CFuzzyParamSet {
 public:
  CFuzzyGaussianSet(double leftSpread, double leftKernel, double rightKernel, double rightSpread,
                    double univLow, double univHigh);

  const char* getTypeName() const override;  // "gaussian"
  double membership(const double* member) const override;
  void setUnivLow(double x) override;
  void setUnivHigh(double x) override;
  CACut aCut(double alpha) const override;  // the kernel, at every level
  int getParamsN() const override;          // 4
  void getParams(double* out) const override;
  void setParams(const double* in) override;

  double m_leftSpread;
  double m_leftKernel;
  double m_rightKernel;
  double m_rightSpread;
};

// Membership computed by a plain function of the point, over a universe of
// any dimension.
class CFuzzyFuncDefSet : public CFuzzySet {
 public:
  typedef double (*MembershipFunc)(const double* member);

  CFuzzyFuncDefSet(MembershipFunc func, const CUniverse& universe);  // universe copied

  const char* getTypeName() const override;  // "funcdef"
  double membership(const double* member) const override;
  CACut aCut(double alpha) const override;  // [0, 1] whatever the level

  MembershipFunc m_func;  // not owned: a plain function
};

#endif
