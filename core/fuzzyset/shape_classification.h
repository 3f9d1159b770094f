// Shape of a fuzzy set that stands for an evaluative expression on a grid.
//
// A set made from "very small", "roughly medium" or "big" has a recognisable
// silhouette: its kernel sits at the low end, in one hump, or at the high end.
// Recognising that silhouette is how a set is turned back into the crisp value
// an expert would name for it (the defuzzification of evaluative expressions)
// and how the "new" linguistic contexts give an expression its crisp value.
// The operations only read the set they are given; they never keep or delete it.
#ifndef KYN_FUZZYSET_SHAPE_CLASSIFICATION_H
#define KYN_FUZZYSET_SHAPE_CLASSIFICATION_H

class CFuzzyDiscreteSet;

// Shape code returned by both classifications; the numbers are stable codes.
enum ShapeKind {
  SHAPE_SMALL = 0,   // kernel at the low end (two-sided: starting at the centre going right)
  SHAPE_MEDIUM = 1,  // degrees rise to the first maximal point and fall after it
  SHAPE_BIG = 2,  // kernel at the high end (two-sided: ending at the centre coming from the left)
  SHAPE_ONE_POINT = 3,    // exactly one grid point lies above the minimum degree
  SHAPE_CONSTANT = 4,     // every degree is equal
  SHAPE_UNRECOGNISED = 5  // none of the above
};

// Strict classification: the small, big and medium shapes must also be
// monotone on the sides of their kernel. bothsided is 1 for a two-sided grid
// whose centre has index centre, 0 otherwise; low and high are not read.
// On return firstAbove/lastAbove bound the support above the floor and
// firstMax/lastMax the kernel (grid indexes).
ShapeKind ClassifyExpressionShape(const CFuzzyDiscreteSet& set, int bothsided, double low,
                                  double high, int n, int centre, int& firstAbove, int& lastAbove,
                                  int& firstMax, int& lastMax);

// Simple classification: the position of the kernel decides, without
// monotonicity tests at the ends. Same arguments and outputs as above.
ShapeKind ClassifySimpleExpressionShape(const CFuzzyDiscreteSet& set, int bothsided, double low,
                                        double high, int n, int centre, int& firstAbove,
                                        int& lastAbove, int& firstMax, int& lastMax);

// Crisp value of a classified shape on an even grid of n points over
// [low, high], clamped to [low, high]. lastAbove is accepted for symmetry
// with the classifications but does not influence the value.
double ShapeToCrispValue(ShapeKind kind, const CFuzzyDiscreteSet& set, double low, double high,
                         int n, int firstAbove, int lastAbove, int firstMax, int lastMax);

namespace kyn::detail {
// ShapeToCrispValue on a two-sided grid of nLeft points over [low, centre]
// and n points over [centre, high] (n + nLeft - 1 in all, the centre
// shared): each index is placed at its real position, so the value is right
// also when the centre is not midway. Throws std::runtime_error when a side
// has fewer than 2 points.
double ShapeToCrispValueTwoSided(ShapeKind kind, const CFuzzyDiscreteSet& set, double low,
                                 double centre, double high, int n, int nLeft, int firstAbove,
                                 int firstMax, int lastMax);
}  // namespace kyn::detail

// Grid position of the middle entry of the kernel (the upper of the two middle
// entries when the kernel has an even number of points). Not clamped.
double MiddleOfMaxima(const CFuzzyDiscreteSet& set, double low, double high, int n);

// Monotonicity tests on the closed index range [from, to]; an empty or
// one-point range passes.
bool isNonDecreasing(const CFuzzyDiscreteSet& set, int from, int to);
bool isNonIncreasing(const CFuzzyDiscreteSet& set, int from, int to);
bool isConstantRange(const CFuzzyDiscreteSet& set, int from, int to);

#endif
