// Fuzzy sets and the operations on them: parametric sets, sampling them on a
// grid, the operations of the fuzzy logic with their temporaries, two-sided
// grids and fuzzy-number arithmetic on alpha-cuts.
#include <cstdio>
#include <iostream>
#include <memory>

#include <kyn/fuzzyset/fuzzyset_acut.h>
#include <kyn/fuzzyset/fuzzyset_bothsided.h>
#include <kyn/fuzzyset/fuzzyset_discrete.h>
#include <kyn/fuzzyset/fuzzyset_param.h>
#include <kyn/opers.h>

namespace {

// The degrees of a one-dimensional discrete set, read through valueAt.
void printDegrees(const char* name, const CFuzzyDiscreteSet& set) {
  std::printf("%s:", name);
  for (int i = 0; i < set.getMembNum(0); ++i) std::printf(" %g", set.valueAt(&i));
  std::printf("\n");
}

// The interval of a one-box, one-dimensional alpha-cut.
CInterval onlyBox(CACut cut) { return cut.interval(1, 1); }  // box 1, dimension 1

void printCut(const char* name, const CACut& cut) {
  const CInterval box = onlyBox(cut);
  std::printf("%s: [%g, %g]\n", name, box.low, box.high);
}

}  // namespace

int main() {
  // [parametric]
  // Parametric sets answer membership from their parameters; the last two
  // arguments are the universe.
  CFuzzyTriangSet triangle(0, 2, 4, 0, 10);  // left end, peak, right end
  CFuzzyTrapezoidSet trapezoid(0, 1, 3, 4, 0, 10);
  CFuzzyQuadraticSet quadratic(0, 1, 2, 3, 4, 6, 0, 10);
  for (double x : {0.5, 1.0, 3.5})
    std::printf("at %g: triangle %g, trapezoid %g, quadratic %g\n", x, triangle.membership(&x),
                trapezoid.membership(&x), quadratic.membership(&x));
  printCut("0.5-cut of the triangle", triangle.aCut(0.5));
  // [parametric]

  // [discrete]
  // Sampled on 11 points over [0, 10]: a new set that the caller owns.
  const int points[] = {11};
  std::unique_ptr<CFuzzyDiscreteSet> a(triangle.toDiscrete(points));
  std::unique_ptr<CFuzzyDiscreteSet> b(CFuzzyTriangSet(2, 4, 6, 0, 10).toDiscrete(points));
  std::cout << *a;  // "low = 0  high = 10", then the degrees, ten to a line
  double x = 2.5;
  std::printf("a at 2.5: %g (between the grid points 2 and 3)\n", a->membership(&x));
  std::printf("sum of the degrees of a: %g\n", a->sigmaCount(0.0));
  // [discrete]

  // [operations]
  // Every operation returns a new set marked temporary; the caller owns it.
  // An operation deletes an operand that is temporary, so results can be
  // chained without leaks: the negation below is consumed by the minimum.
  std::unique_ptr<CFuzzyDiscreteSet> aAndNotB(CMinTNorm().apply(*a, CNegation().apply(*b)));
  std::unique_ptr<CFuzzyDiscreteSet> aOrB(CMaxTConorm().apply(*a, *b));
  std::unique_ptr<CFuzzyDiscreteSet> atLeastA(CAtLeast().apply(*a));
  // Sets that are kept lose the mark at once, so that no later operation
  // deletes them.
  aAndNotB->clearTemp();
  aOrB->clearTemp();
  atLeastA->clearTemp();
  printDegrees("a and not b", *aAndNotB);
  printDegrees("a or b", *aOrB);
  printDegrees("at least a", *atLeastA);
  std::printf("a compared with a or b: %d (nowhere greater)\n", a->compare(*aOrB));
  // [operations]

  // [cartesian]
  // The Cartesian product of two one-dimensional sets is a set of two
  // dimensions, the first running fastest.
  const double first[] = {0.2, 1};
  const double second[] = {0.5, 0.7, 1};
  CFuzzyDiscreteSet u(2, first, 0, 1);
  CFuzzyDiscreteSet v(3, second, 0, 1);
  std::unique_ptr<CFuzzyDiscreteSet> product(CMinTNorm().applyCartesian(u, v));
  product->clearTemp();
  std::printf("min over the product:");
  for (int k = 0; k < product->m_totalMembNum; ++k) std::printf(" %g", product->m_values[k]);
  std::printf("\n");
  // [cartesian]

  // [two-sided]
  // Two points on [0, 2] and three on [2, 10], sharing the centre 2: the
  // grid points are 0, 2, 6 and 10. The right-hand count comes first.
  const double degrees[] = {0, 1, 0.5, 0};
  CFuzzyDiscreteBothsidedSet twoSided(3, 2, degrees, 0, 10, 2);
  for (double p : {1.0, 4.0}) std::printf("two-sided set at %g: %g\n", p, twoSided.membership(&p));
  // [two-sided]

  // [alpha-cuts]
  // A fuzzy number as four alpha-cuts (levels 0.25, 0.5, 0.75, 1), added to
  // itself level by level.
  std::unique_ptr<CFuzzyACutSet> two(CFuzzyTriangSet(0, 2, 4, 0, 4).toACutSet(4));
  CFuzzyACutSet four = CFuzzyACutSet::add(*two, *two);
  for (int level = 1; level <= four.m_aCutsN; ++level) {
    const CInterval part = onlyBox(two->getACut(level));
    const CInterval sum = onlyBox(four.getACut(level));
    std::printf("level %g: [%g, %g] + [%g, %g] = [%g, %g]\n", four.m_levels[level - 1], part.low,
                part.high, part.low, part.high, sum.low, sum.high);
  }
  // [alpha-cuts]
  return 0;
}
