#include "support/detail/grid_kernels.h"

#include <cstring>

// On x86-64 with GCC each kernel is also compiled for AVX2 (four doubles per
// instruction instead of two), and the loader picks the version the
// processor runs. Both versions compute the same IEEE operations in the same
// order for each point, so the results are the same to the bit. Not under
// ThreadSanitizer: the loader runs the version picker before the
// sanitizer's runtime is up, and the instrumented picker then crashes.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(__SANITIZE_THREAD__)
#define KYN_KERNEL __attribute__((target_clones("avx2", "default")))
#define KYN_INLINE inline __attribute__((always_inline))
#else
#define KYN_KERNEL
#define KYN_INLINE inline
#endif

namespace kyn::detail {

// Flags that a loop raises at some point are doubles set by a selection
// (flag = condition ? 1 : flag): in that form the compiler runs the loops
// two or four points per instruction, which it does not for integer or
// boolean flags built from comparisons of doubles.

KYN_KERNEL bool degreesInRange(const double* d, int from, int to) {
  double outside = 0;
  for (int i = from; i <= to; ++i) {
    const double x = d[i];
    outside = ((x >= 0) & (x <= 1)) ? outside : 1.0;
  }
  return outside == 0;
}

namespace {

// One pass of the disjunctive form with the t-norm T (a function object).
template <class TNorm>
KYN_INLINE bool disjunctive(TNorm t, const double* c, double* f, int from, int to) {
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
KYN_INLINE bool reaches(TNorm t, const double* c, const double* f, int from, int to) {
  int i = from;
  for (; i + 7 <= to; i += 8) {
    double hit = 0;
    for (int q = 0; q < 8; ++q) {
      const double ci = c[i + q];
      hit = ((ci != 0) & (t(ci) >= f[i + q])) ? 1.0 : hit;
    }
    if (hit != 0) return true;
  }
  for (; i <= to; ++i)
    if ((c[i] != 0) & (t(c[i]) >= f[i])) return true;
  return false;
}

// Calls loop with the t-norm of the disjunctive form's selector (0
// minimum, 1 product, 2 Lukasiewicz) at degree l, as a function object of
// the consequent degree, so that the loop is compiled for each t-norm.
template <class Loop>
KYN_INLINE bool withTNorm(int tnorm, double l, Loop loop) {
  switch (tnorm) {
    case 1:
      return loop([l](double ci) { return l * ci; });
    case 2:
      return loop([l](double ci) {
        const double t = l + ci - 1;
        return t > 0 ? t : 0;
      });
    default:
      return loop([l](double ci) { return ci < l ? ci : l; });
  }
}

}  // namespace

KYN_KERNEL bool disjunctiveReaches(int tnorm, double l, const double* c, const double* f, int from,
                                   int to) {
  return withTNorm(tnorm, l, [&](auto t) { return reaches(t, c, f, from, to); });
}

KYN_KERNEL bool disjunctiveRule(int tnorm, double l, const double* c, double* f, int from, int to) {
  return withTNorm(tnorm, l, [&](auto t) { return disjunctive(t, c, f, from, to); });
}

KYN_KERNEL bool conjunctiveRule(double a, const double* c, double* u, int n) {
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

KYN_KERNEL void deductionRule(double a, double v, const double* c, double* u, int n, bool first) {
  const double zero = 1 - v;
  if (first) {
    // u is 1 before the first rule, and every x is at most 1.
    for (int i = 0; i < n; ++i) {
      const double ci = c[i];
      const double t = 1 - a + ci;
      const double d = t < 1 ? t : 1;
      u[i] = ci == 1 ? 1 : (ci == 0 ? zero : d);
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    const double ci = c[i];
    const double ui = u[i];
    const double t = 1 - a + ci;
    const double d = t < 1 ? t : 1;
    const double x = ci == 1 ? 1 : (ci == 0 ? zero : d);
    u[i] = x < ui ? x : ui;
  }
}

KYN_KERNEL void implicationMinimum(double a, const double* c, double* acc, int from, int to,
                                   bool first) {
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

KYN_KERNEL void lukasiewiczMaximum(double m, const double* acc, double* out, int from, int to) {
  for (int j = from; j <= to; ++j) {
    const double t = m + acc[j] - 1;
    const double v = t > 0 ? t : 0;
    out[j] = v > out[j] ? v : out[j];
  }
}

KYN_KERNEL void degreeExtremes(const double* d, int n, double& max, double& min) {
  // Running extremes, one per point position in a block of four: the same
  // extremes in any order of visiting (a NaN never replaces one). The block
  // is a vector of the compiler's, which a selection updates lane by lane.
  typedef double Block __attribute__((vector_size(32)));
  Block hi = {0, 0, 0, 0};
  Block lo = {1, 1, 1, 1};
  int k = 0;
  for (; k + 3 < n; k += 4) {
    Block x;
    std::memcpy(&x, d + k, sizeof x);
    hi = x > hi ? x : hi;
    lo = x < lo ? x : lo;
  }
  max = hi[0];
  min = lo[0];
  for (int q = 1; q < 4; ++q) {
    max = hi[q] > max ? hi[q] : max;
    min = lo[q] < min ? lo[q] : min;
  }
  for (; k < n; ++k) {
    max = d[k] > max ? d[k] : max;
    min = d[k] < min ? d[k] : min;
  }
}

KYN_KERNEL int firstAbove(const double* d, int from, int to, double level) {
  int k = from;
  for (; k + 7 <= to; k += 8) {
    double hit = 0;
    for (int q = 0; q < 8; ++q) hit = d[k + q] > level ? 1.0 : hit;
    if (hit != 0) break;
  }
  while (k <= to && !(d[k] > level)) ++k;
  return k;
}

KYN_KERNEL int lastAbove(const double* d, int from, int to, double level) {
  int k = to;
  for (; k - 7 >= from; k -= 8) {
    double hit = 0;
    for (int q = 0; q < 8; ++q) hit = d[k - q] > level ? 1.0 : hit;
    if (hit != 0) break;
  }
  while (k >= from && !(d[k] > level)) --k;
  return k;
}

KYN_KERNEL int firstBelow(const double* d, int from, int to, double level) {
  int k = from;
  for (; k + 7 <= to; k += 8) {
    double hit = 0;
    for (int q = 0; q < 8; ++q) hit = d[k + q] < level ? 1.0 : hit;
    if (hit != 0) break;
  }
  while (k <= to && !(d[k] < level)) ++k;
  return k;
}

KYN_KERNEL int lastBelow(const double* d, int from, int to, double level) {
  int k = to;
  for (; k - 7 >= from; k -= 8) {
    double hit = 0;
    for (int q = 0; q < 8; ++q) hit = d[k - q] < level ? 1.0 : hit;
    if (hit != 0) break;
  }
  while (k >= from && !(d[k] < level)) --k;
  return k;
}

KYN_KERNEL bool nonIncreasingRange(const double* d, int from, int to) {
  int k = from;
  for (; k + 8 <= to; k += 8) {
    double broken = 0;
    for (int q = 0; q < 8; ++q) broken = d[k + q] >= d[k + q + 1] ? broken : 1.0;
    if (broken != 0) return false;
  }
  for (; k < to; ++k)
    if (!(d[k] >= d[k + 1])) return false;
  return true;
}

KYN_KERNEL bool nonDecreasingRange(const double* d, int from, int to) {
  int k = from;
  for (; k + 8 <= to; k += 8) {
    double broken = 0;
    for (int q = 0; q < 8; ++q) broken = d[k + q] <= d[k + q + 1] ? broken : 1.0;
    if (broken != 0) return false;
  }
  for (; k < to; ++k)
    if (!(d[k] <= d[k + 1])) return false;
  return true;
}

KYN_KERNEL double intersectionHeight(const double* a, const double* b, int from, int to) {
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
