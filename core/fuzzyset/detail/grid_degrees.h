// Degrees of a one-dimensional discrete set read as one flat array, the form
// the inner loops of the inference and the level computations work on.
#ifndef KYN_FUZZYSET_DETAIL_GRID_DEGREES_H
#define KYN_FUZZYSET_DETAIL_GRID_DEGREES_H

#include <vector>

class CFuzzyDiscreteSet;

namespace kyn::detail {

// The error of a grid index beyond a set's grid (the indexed read's own).
[[noreturn]] void throwBeyondGrid();

// The first n degrees of a one-dimensional set as a flat array: the set's own
// storage when it keeps its whole grid there, else a copy in `scratch`.
// Throws the indexed read's std::runtime_error when the set has fewer than
// n points.
const double* gridDegrees(const CFuzzyDiscreteSet& set, int n, std::vector<double>& scratch);

// Every degree of a set of any dimension, in linear grid order (first
// dimension fastest): the set's own storage when it is read in place
// (degreesReadInPlace; null when such a set holds no degrees), else a copy in
// `scratch` read through the set's valueAt.
const double* linearDegrees(const CFuzzyDiscreteSet& set, std::vector<double>& scratch);

}  // namespace kyn::detail

#endif
