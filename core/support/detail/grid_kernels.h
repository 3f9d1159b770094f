// The point loops of the crisp inference methods and of matching user terms:
// one rule (or one term) against the running result over a range of grid
// points. Each loop is free of branches, so that the compiler turns it into
// vector code, and computes exactly what the point-by-point definition does:
// minimum and maximum are exact, and each point sees the rules in the same
// order. The degree checks of the t-norms are made by the callers before a
// loop (degreesInRange), not inside it.
#ifndef KYN_SUPPORT_DETAIL_GRID_KERNELS_H
#define KYN_SUPPORT_DETAIL_GRID_KERNELS_H

namespace kyn::detail {

// Whether every degree of d[from..to] lies in [0, 1] (a NaN does not).
bool degreesInRange(const double* d, int from, int to);

// Disjunctive form, one rule of antecedent degree l (0 < l <= 1) and
// consequent c: at each point of [from, to] where c is not 0 and
// q = T(l, c) reaches f (ties included), f becomes q. T is the t-norm of
// the selector: 1 the product, 2 Lukasiewicz, any other the minimum. Returns
// whether some point was taken (the rule fired).
bool disjunctiveRule(int tnorm, double l, const double* c, double* f, int from, int to);

// Whether, at some point of [from, to] where c is not 0, q = T(l, c)
// reaches f (ties included): the test of disjunctiveRule without the update.
bool disjunctiveReaches(int tnorm, double l, const double* c, const double* f, int from, int to);

// Conjunctive form, one rule of antecedent degree a (0 < a <= 1): at each
// of the n points where c is not 1 and u is not 0, the Lukasiewicz
// implication p = min(1, 1 - a + c) replaces u when it is smaller. Returns
// whether it replaced some point (the rule fired).
bool conjunctiveRule(double a, const double* c, double* u, int n);

// Logical deduction, one listed rule of antecedent degree a with the list's
// head degree v: u = min(u, x) at each of the n points, with x = 1 where c
// is 1, 1 - v where c is 0 and min(1, 1 - a + c) elsewhere. With `first`, u
// is taken as all 1 before (its old contents are not read).
void deductionRule(double a, double v, const double* c, double* u, int n, bool first);

// Logical composition, one rule of degree a: at each point of [from, to],
// acc = min(acc, p) with the Lukasiewicz implication p = min(1, 1 - a + c);
// with `first`, acc = p.
void implicationMinimum(double a, const double* c, double* acc, int from, int to, bool first);

// Logical composition, one tuple of input degree m: at each point of
// [from, to], out = max(out, max(0, m + acc - 1)).
void lukasiewiczMaximum(double m, const double* acc, double* out, int from, int to);

// The greatest of 0 and d[0..n-1] into max, the smallest of 1 and them into
// min (a NaN is passed over).
void degreeExtremes(const double* d, int n, double& max, double& min);

// The first index k in [from, to] with d[k] > level (to + 1 when none), and
// the last one (from - 1 when none).
int firstAbove(const double* d, int from, int to, double level);
int lastAbove(const double* d, int from, int to, double level);

// The first index k in [from, to] with d[k] < level (to + 1 when none), and
// the last one (from - 1 when none).
int firstBelow(const double* d, int from, int to, double level);
int lastBelow(const double* d, int from, int to, double level);

// Whether d[k] >= d[k + 1] for every k in [from, to) (a NaN breaks it).
bool nonIncreasingRange(const double* d, int from, int to);
// Whether d[k] <= d[k + 1] for every k in [from, to).
bool nonDecreasingRange(const double* d, int from, int to);

// The largest min(a[j], b[j]) over j in [from, to], at least 0.
double intersectionHeight(const double* a, const double* b, int from, int to);

}  // namespace kyn::detail

#endif
