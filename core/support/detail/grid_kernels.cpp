#include "support/detail/grid_kernels.h"

namespace kyn::detail {

// Flags that a loop raises at some point are doubles set by a selection
// (flag = condition ? 1 : flag): in that form the compiler runs the loops
// two or four points per instruction, which it does not for integer or
// boolean flags built from comparisons of doubles.

bool degreesInRange(const double* d, int from, int to) {
  double outside = 0;
  for (int i = from; i <= to; ++i) {
    const double x = d[i];
    outside = (x >= 0) & (x <= 1) ? outside : 1.0;
  }
  return outside == 0;
}

namespace {

// One pass of the disjunctive form with the t-norm T (a function object).
template <class TNorm>
bool disjunctive(TNorm t, const double* c, double* f, int from, int to) {
  double took = 0;
  for (int i = from; i <= to; ++i) {
    const double ci = c[i];
    const double fi = f[i];
    const double q = t(ci);
    const bool take = (ci != 0) & (q >= fi);
    f[i] = take ? q : fi;
    took = take ? 1.0 : took;
  }
  return took != 0;
}

// Whether some point of [from, to] passes the test of `disjunctive`; blocks
// of eight points run without branches, and the first block that passes
// ends the search.
template <class TNorm>
bool reaches(TNorm t, const double* c, const double* f, int from, int to) {
  int i = from;
  for (; i + 7 <= to; i += 8) {
    double hit = 0;
    for (int q = 0; q < 8; ++q) {
      const double ci = c[i + q];
      hit = (ci != 0) & (t(ci) >= f[i + q]) ? 1.0 : hit;
    }
    if (hit != 0) return true;
  }
  for (; i <= to; ++i)
    if ((c[i] != 0) & (t(c[i]) >= f[i])) return true;
  return false;
}

}  // namespace

bool disjunctiveReaches(int tnorm, double l, const double* c, const double* f, int from, int to) {
  switch (tnorm) {
    case 1:
      return reaches([l](double ci) { return l * ci; }, c, f, from, to);
    case 2:
      return reaches(
          [l](double ci) {
            const double t = l + ci - 1;
            return t > 0 ? t : 0;
          },
          c, f, from, to);
    default:
      return reaches([l](double ci) { return ci < l ? ci : l; }, c, f, from, to);
  }
}

bool disjunctiveRule(int tnorm, double l, const double* c, double* f, int from, int to) {
  switch (tnorm) {
    case 1:
      return disjunctive([l](double ci) { return l * ci; }, c, f, from, to);
    case 2:
      return disjunctive(
          [l](double ci) {
            const double t = l + ci - 1;
            return t > 0 ? t : 0;
          },
          c, f, from, to);
    default:
      return disjunctive([l](double ci) { return ci < l ? ci : l; }, c, f, from, to);
  }
}

bool conjunctiveRule(double a, const double* c, double* u, int n) {
  double took = 0;
  for (int i = 0; i < n; ++i) {
    const double ci = c[i];
    const double ui = u[i];
    const double t = 1 - a + ci;
    const double p = t < 1 ? t : 1;
    const bool take = (ci != 1) & (ui != 0) & (p < ui);
    u[i] = take ? p : ui;
    took = take ? 1.0 : took;
  }
  return took != 0;
}

void deductionRule(double a, double v, const double* c, double* u, int n) {
  const double zero = 1 - v;
  for (int i = 0; i < n; ++i) {
    const double ci = c[i];
    const double ui = u[i];
    const double t = 1 - a + ci;
    const double d = t < 1 ? t : 1;
    const double x = ci == 1 ? 1 : (ci == 0 ? zero : d);
    u[i] = x < ui ? x : ui;
  }
}

void implicationMinimum(double a, const double* c, double* acc, int from, int to, bool first) {
  const double b = 1 - a;
  if (first) {
    for (int j = from; j <= to; ++j) {
      const double t = b + c[j];
      acc[j] = t < 1 ? t : 1;
    }
    return;
  }
  for (int j = from; j <= to; ++j) {
    const double t = b + c[j];
    const double p = t < 1 ? t : 1;
    acc[j] = p < acc[j] ? p : acc[j];
  }
}

void lukasiewiczMaximum(double m, const double* acc, double* out, int from, int to) {
  for (int j = from; j <= to; ++j) {
    const double t = m + acc[j] - 1;
    const double v = t > 0 ? t : 0;
    out[j] = v > out[j] ? v : out[j];
  }
}

double intersectionHeight(const double* a, const double* b, int from, int to) {
  // Running maxima, one per point position in a block of four: the largest
  // value is the same in any order of visiting, and none starts below 0.
  double h[4] = {0, 0, 0, 0};
  int j = from;
  for (; j + 3 <= to; j += 4)
    for (int q = 0; q < 4; ++q) {
      const double m = b[j + q] < a[j + q] ? b[j + q] : a[j + q];
      h[q] = h[q] < m ? m : h[q];
    }
  for (; j <= to; ++j) {
    const double m = b[j] < a[j] ? b[j] : a[j];
    h[0] = h[0] < m ? m : h[0];
  }
  const double h01 = h[0] < h[1] ? h[1] : h[0];
  const double h23 = h[2] < h[3] ? h[3] : h[2];
  return h01 < h23 ? h23 : h01;
}

}  // namespace kyn::detail
