/*
 * Gives membership degrees, alpha-cuts, flat parameter lists and universe-bound moves for the
 * triangular, trapezoidal, piecewise-quadratic and two-sided Gaussian sets, plus a set whose
 * degree comes from a function pointer. Each parametric kind keeps its breakpoints as plain
 * doubles in ascending order, which its constructor asserts and which membership and aCut rely on
 * to avoid dividing by zero. Moving a universe bound first maps every parameter through rescaleLow
 * or rescaleHigh, which read the old bounds, and only then calls the base setter. getParams and
 * setParams copy values in the same order that getParamsN counts them.
 */
#include "fuzzyset/fuzzyset_param.h"

#include <cmath>

#include "support/kassert.h"

// ---------------------------------------------------------------- CFuzzyParamSet

CFuzzyParamSet::CFuzzyParamSet(double univLow, double univHigh) : CFuzzySet(univLow, univHigh) {}

const char* CFuzzyParamSet::getTypeName() const { return "noname"; }

// The base kind has no parameters, so getParams and setParams below touch no memory, matching this
// count of 0.
int CFuzzyParamSet::getParamsN() const { return 0; }

void CFuzzyParamSet::getParams(double*) const {}

void CFuzzyParamSet::setParams(const double*) {}

// Maps [L, H] linearly onto [x, H].
double CFuzzyParamSet::rescaleLow(double p, double x) const {
  const double L = m_universe->m_bounds->low;
  const double H = m_universe->m_bounds->high;
  // Requires H > L. Example with L=0, H=10, x=2: p=0 goes to 2, p=10 stays at 10, and p=5 goes to
  // 5*8/10+2 = 6, so the order of the parameters is kept.
  return (p - L) * (H - x) / (H - L) + x;
}

// Maps [L, H] linearly onto [L, x].
double CFuzzyParamSet::rescaleHigh(double p, double x) const {
  const double L = m_universe->m_bounds->low;
  const double H = m_universe->m_bounds->high;
  // Example with L=0, H=10, x=8: p=10 goes to 8, p=0 stays at 0, and p=5 goes to 5*8/10 = 4.
  return (p - L) * (x - L) / (H - L) + L;
}

// ---------------------------------------------------------------- CFuzzyTriangSet

CFuzzyTriangSet::CFuzzyTriangSet(double leftSupp, double kernel, double rightSupp, double univLow,
                                 double univHigh)
    : CFuzzyParamSet(univLow, univHigh) {
  // Ascending order makes both flank widths non-negative, which membership needs before it
  // divides.
  KYN_ASSERT(leftSupp <= kernel && kernel <= rightSupp);
  m_leftSupp = leftSupp;
  m_kernel = kernel;
  m_rightSupp = rightSupp;
  KYN_ASSERT(univLow <= leftSupp && univHigh >= rightSupp);
}

const char* CFuzzyTriangSet::getTypeName() const { return "triang"; }

double CFuzzyTriangSet::membership(const double* member) const {
  // Only the first coordinate is checked and read; these sets are one-dimensional.
  KYN_ASSERT(m_universe->m_bounds->low <= *member && *member <= m_universe->m_bounds->high);
  const double x = member[0];
  const double a = m_leftSupp, k = m_kernel, b = m_rightSupp;
  if (x < k) {
    if (x < a) return 0;
    if (k == a) return 1;
    return (x - a) / (k - a);
  }
  if (x > b) return 0;
  // Here k <= x <= b, so k == b means x == k; returning 1 avoids a 0/0. Example a=0, k=4, b=8,
  // x=6: (8-6)/4 = 0.5.
  if (k == b) return 1;
  return (b - x) / (b - k);
}

void CFuzzyTriangSet::setUnivLow(double x) {
  KYN_ASSERT(m_universe->m_dim == 1);
  // Every point is rescaled before the base setter runs, because rescaleLow reads the bounds that
  // the setter replaces.
  m_leftSupp = rescaleLow(m_leftSupp, x);
  m_kernel = rescaleLow(m_kernel, x);
  m_rightSupp = rescaleLow(m_rightSupp, x);
  CFuzzyParamSet::setUnivLow(x);
}

void CFuzzyTriangSet::setUnivHigh(double x) {
  KYN_ASSERT(m_universe->m_dim == 1);
  m_leftSupp = rescaleHigh(m_leftSupp, x);
  m_kernel = rescaleHigh(m_kernel, x);
  m_rightSupp = rescaleHigh(m_rightSupp, x);
  CFuzzyParamSet::setUnivHigh(x);
}

CACut CFuzzyTriangSet::aCut(double alpha) const {
  const double a = m_leftSupp, k = m_kernel, b = m_rightSupp;
  // alpha=0 gives the support [a, b] and alpha=1 gives the single point k. Example a=0, k=4, b=8,
  // alpha=0.5: [2, 6].
  return CACut(a + (k - a) * alpha, b + (k - b) * alpha);
}

int CFuzzyTriangSet::getParamsN() const { return 3; }

void CFuzzyTriangSet::getParams(double* out) const {
  out[0] = m_leftSupp;
  out[1] = m_kernel;
  out[2] = m_rightSupp;
}

void CFuzzyTriangSet::setParams(const double* in) {
  m_leftSupp = in[0];
  m_kernel = in[1];
  m_rightSupp = in[2];
}

// ---------------------------------------------------------------- CFuzzyTrapezoidSet

CFuzzyTrapezoidSet::CFuzzyTrapezoidSet(double leftSupp, double leftKernel, double rightKernel,
                                       double rightSupp, double univLow, double univHigh)
    : CFuzzyParamSet(univLow, univHigh) {
  KYN_ASSERT(leftSupp <= leftKernel && leftKernel <= rightKernel && rightKernel <= rightSupp);
  m_leftSupp = leftSupp;
  m_leftKernel = leftKernel;
  m_rightKernel = rightKernel;
  m_rightSupp = rightSupp;
  KYN_ASSERT(univLow <= leftSupp && univHigh >= rightSupp);
}

const char* CFuzzyTrapezoidSet::getTypeName() const { return "trapezoid"; }

double CFuzzyTrapezoidSet::membership(const double* member) const {
  KYN_ASSERT(m_universe->m_bounds->low <= *member && *member <= m_universe->m_bounds->high);
  const double x = member[0];
  const double a = m_leftSupp, c = m_leftKernel, d = m_rightKernel, b = m_rightSupp;
  if (x < c) {
    // With c == a every x < c is also <= a and returns here, so the division below never has a
    // zero width.
    if (x <= a) return 0;
    return (x - a) / (c - a);
  }
  if (x > b) return 0;
  // The whole kernel [c, d] has degree 1. Past d the point is at most b, so d < b holds on the
  // next line. Example d=6, b=10, x=8: 0.5.
  if (x <= d) return 1;
  return (b - x) / (b - d);
}

void CFuzzyTrapezoidSet::setUnivLow(double x) {
  KYN_ASSERT(m_universe->m_dim == 1);
  m_leftSupp = rescaleLow(m_leftSupp, x);
  m_leftKernel = rescaleLow(m_leftKernel, x);
  m_rightKernel = rescaleLow(m_rightKernel, x);
  m_rightSupp = rescaleLow(m_rightSupp, x);
  CFuzzyParamSet::setUnivLow(x);
}

void CFuzzyTrapezoidSet::setUnivHigh(double x) {
  KYN_ASSERT(m_universe->m_dim == 1);
  m_leftSupp = rescaleHigh(m_leftSupp, x);
  m_leftKernel = rescaleHigh(m_leftKernel, x);
  m_rightKernel = rescaleHigh(m_rightKernel, x);
  m_rightSupp = rescaleHigh(m_rightSupp, x);
  CFuzzyParamSet::setUnivHigh(x);
}

CACut CFuzzyTrapezoidSet::aCut(double alpha) const {
  const double a = m_leftSupp, c = m_leftKernel, d = m_rightKernel, b = m_rightSupp;
  // Example a=0, c=2, d=6, b=10, alpha=0.5: [1, 8].
  return CACut(a + (c - a) * alpha, b + (d - b) * alpha);
}

int CFuzzyTrapezoidSet::getParamsN() const { return 4; }

void CFuzzyTrapezoidSet::getParams(double* out) const {
  out[0] = m_leftSupp;
  out[1] = m_leftKernel;
  out[2] = m_rightKernel;
  out[3] = m_rightSupp;
}

void CFuzzyTrapezoidSet::setParams(const double* in) {
  m_leftSupp = in[0];
  m_leftKernel = in[1];
  m_rightKernel = in[2];
  m_rightSupp = in[3];
}

// ---------------------------------------------------------------- CFuzzyQuadraticSet

CFuzzyQuadraticSet::CFuzzyQuadraticSet(double leftSupp, double leftEquilib, double leftKernel,
                                       double rightKernel, double rightEquilib, double rightSupp,
                                       double univLow, double univHigh)
    : CFuzzyParamSet(univLow, univHigh) {
  // Both equilibrium points must lie between the support end and the kernel end on their own side.
  KYN_ASSERT(leftSupp <= leftEquilib && leftEquilib <= leftKernel && leftKernel <= rightKernel &&
             rightKernel <= rightEquilib && rightEquilib <= rightSupp);
  m_leftSupp = leftSupp;
  m_leftEquilib = leftEquilib;
  m_leftKernel = leftKernel;
  m_rightKernel = rightKernel;
  m_rightEquilib = rightEquilib;
  m_rightSupp = rightSupp;
  KYN_ASSERT(univLow <= leftSupp && univHigh >= rightSupp);
}

const char* CFuzzyQuadraticSet::getTypeName() const { return "quadratic"; }

double CFuzzyQuadraticSet::membership(const double* member) const {
  KYN_ASSERT(m_universe->m_bounds->low <= *member && *member <= m_universe->m_bounds->high);
  const double x = member[0];
  const double a = m_leftSupp, e = m_leftEquilib, c = m_leftKernel;
  const double d = m_rightKernel, f = m_rightEquilib, b = m_rightSupp;
  if (x < c) {
    if (x < a) return 0;
    // Reaching here means a <= x < e, so e > a. t runs from 0 at a to 1 at e, giving degrees from
    // 0 to 0.5. Example a=0, e=2, x=1: t=0.5, degree 0.125.
    if (x < e) {
      const double t = (x - a) / (e - a);
      return 0.5 * t * t;
    }
    // t runs from -1 at e to 0 at c, giving degrees from 0.5 to 1, which continues the outer
    // piece. Example e=2, c=4, x=3: t=-0.5, degree 0.875.
    const double t = (x - c) / (c - e);
    return 1 - 0.5 * t * t;
  }
  if (x > b) return 0;
  if (x <= d) return 1;
  // Reaching here means d < x, so the width f - d is positive.
  if (x < f) {
    const double t = (x - d) / (f - d);
    return 1 - 0.5 * t * t;
  }
  // An equilibrium point on the support end keeps the degree 0.5 there.
  if (b == f) return 0.5;
  // t runs from -1 at f to 0 at b, so the degree falls from 0.5 to 0 at the support end.
  const double t = (x - b) / (b - f);
  return 0.5 * t * t;
}

void CFuzzyQuadraticSet::setUnivLow(double x) {
  KYN_ASSERT(m_universe->m_dim == 1);
  m_leftSupp = rescaleLow(m_leftSupp, x);
  m_leftEquilib = rescaleLow(m_leftEquilib, x);
  m_leftKernel = rescaleLow(m_leftKernel, x);
  m_rightKernel = rescaleLow(m_rightKernel, x);
  m_rightEquilib = rescaleLow(m_rightEquilib, x);
  m_rightSupp = rescaleLow(m_rightSupp, x);
  // As with the other kinds, the base setter comes last so all six points are mapped with the old
  // bounds.
  CFuzzyParamSet::setUnivLow(x);
}

void CFuzzyQuadraticSet::setUnivHigh(double x) {
  KYN_ASSERT(m_universe->m_dim == 1);
  m_leftSupp = rescaleHigh(m_leftSupp, x);
  m_leftEquilib = rescaleHigh(m_leftEquilib, x);
  m_leftKernel = rescaleHigh(m_leftKernel, x);
  m_rightKernel = rescaleHigh(m_rightKernel, x);
  m_rightEquilib = rescaleHigh(m_rightEquilib, x);
  m_rightSupp = rescaleHigh(m_rightSupp, x);
  CFuzzyParamSet::setUnivHigh(x);
}

// Inverts the two quadratic pieces of each flank: below 0.5 the outer piece
// 0.5*t^2, above it the inner piece 1 - 0.5*t^2.
CACut CFuzzyQuadraticSet::aCut(double alpha) const {
  const double a = m_leftSupp, e = m_leftEquilib, c = m_leftKernel;
  const double d = m_rightKernel, f = m_rightEquilib, b = m_rightSupp;
  if (alpha <= 0.5) {
    // alpha is expected in [0, 1]. Example a=0, e=2, alpha=0.125: s=0.5 and the left end is 1,
    // which is the x that membership maps to 0.125.
    const double s = std::sqrt(2 * alpha);
    return CACut(a + (e - a) * s, b - (b - f) * s);
  }
  // Example e=2, c=4, alpha=0.875: s=0.5 and the left end is 4-2*0.5 = 3, matching the inner-piece
  // example in membership.
  const double s = std::sqrt(2 * (1 - alpha));
  return CACut(c - (c - e) * s, d + (f - d) * s);
}

int CFuzzyQuadraticSet::getParamsN() const { return 6; }

void CFuzzyQuadraticSet::getParams(double* out) const {
  out[0] = m_leftSupp;
  out[1] = m_leftEquilib;
  out[2] = m_leftKernel;
  out[3] = m_rightKernel;
  out[4] = m_rightEquilib;
  out[5] = m_rightSupp;
}

void CFuzzyQuadraticSet::setParams(const double* in) {
  m_leftSupp = in[0];
  m_leftEquilib = in[1];
  m_leftKernel = in[2];
  m_rightKernel = in[3];
  m_rightEquilib = in[4];
  m_rightSupp = in[5];
}

// ---------------------------------------------------------------- CFuzzyGaussianSet

CFuzzyGaussianSet::CFuzzyGaussianSet(double leftSpread, double leftKernel, double rightKernel,
                                     double rightSpread, double univLow, double univHigh)
    : CFuzzyParamSet(univLow, univHigh),
      m_leftSpread(leftSpread),
      m_leftKernel(leftKernel),
      m_rightKernel(rightKernel),
      m_rightSpread(rightSpread) {}

const char* CFuzzyGaussianSet::getTypeName() const { return "gaussian"; }

double CFuzzyGaussianSet::membership(const double* member) const {
  KYN_ASSERT(m_universe->m_bounds->low <= *member && *member <= m_universe->m_bounds->high);
  const double x = member[0];
  if (x < m_leftKernel) {
    const double dist = m_leftKernel - x;
    // The squared distance is divided by the spread itself. Example with spread 2 and distance 1:
    // exp(-0.5) is about 0.607.
    return std::exp(-dist * dist / m_leftSpread);
  }
  // Between the two kernel points the degree is flat at 1.
  if (x <= m_rightKernel) return 1;
  const double dist = x - m_rightKernel;
  return std::exp(-dist * dist / m_rightSpread);
}

// The spreads scale with the ratio of the universe lengths, the kernel
// points move with the universe like every other parameter.
void CFuzzyGaussianSet::setUnivLow(double x) {
  KYN_ASSERT(m_universe->m_dim == 1);
  const double L = m_universe->m_bounds->low;
  const double H = m_universe->m_bounds->high;
  // The ratio is taken from the old bounds before the base setter replaces them. Example L=0,
  // H=10, x=5: the ratio is 0.5, so both spreads halve.
  const double ratio = (H - x) / (H - L);
  m_leftSpread *= ratio;
  m_rightSpread *= ratio;
  m_leftKernel = rescaleLow(m_leftKernel, x);
  m_rightKernel = rescaleLow(m_rightKernel, x);
  CFuzzyParamSet::setUnivLow(x);
}

void CFuzzyGaussianSet::setUnivHigh(double x) {
  KYN_ASSERT(m_universe->m_dim == 1);
  const double L = m_universe->m_bounds->low;
  const double H = m_universe->m_bounds->high;
  // Example L=0, H=10, x=20: the ratio is 2, so both spreads double.
  const double ratio = (x - L) / (H - L);
  m_leftSpread *= ratio;
  m_rightSpread *= ratio;
  m_leftKernel = rescaleHigh(m_leftKernel, x);
  m_rightKernel = rescaleHigh(m_rightKernel, x);
  CFuzzyParamSet::setUnivHigh(x);
}

// A Gaussian never reaches 0, so every cut would be the whole universe; the
// kernel is the useful answer at every level.
CACut CFuzzyGaussianSet::aCut(double) const { return CACut(m_leftKernel, m_rightKernel); }

int CFuzzyGaussianSet::getParamsN() const { return 4; }

// The layout mirrors the trapezoid: the outer entries are the spreads and the inner entries are
// the kernel points.
void CFuzzyGaussianSet::getParams(double* out) const {
  out[0] = m_leftSpread;
  out[1] = m_leftKernel;
  out[2] = m_rightKernel;
  out[3] = m_rightSpread;
}

void CFuzzyGaussianSet::setParams(const double* in) {
  m_leftSpread = in[0];
  m_leftKernel = in[1];
  m_rightKernel = in[2];
  m_rightSpread = in[3];
}

// ---------------------------------------------------------------- CFuzzyFuncDefSet

CFuzzyFuncDefSet::CFuzzyFuncDefSet(MembershipFunc func, const CUniverse& universe)
    : CFuzzySet(universe), m_func(func) {}

const char* CFuzzyFuncDefSet::getTypeName() const { return "funcdef"; }

// The function receives the point as given. Unlike the parametric kinds, it gets no bounds
// assertion here.
double CFuzzyFuncDefSet::membership(const double* member) const { return m_func(member); }

// Nothing is known about the function's shape, so the cut is the trivial one.
CACut CFuzzyFuncDefSet::aCut(double) const {
  // The universe may have any dimension, but a cut is only asked of a one-dimensional one.
  KYN_ASSERT(m_universe->m_dim == 1);
  return CACut(0.0, 1.0);
}
