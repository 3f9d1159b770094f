// The controllers that the peer benchmark runs on both libraries, written
// out in each library's own text format from one definition, and the heater
// controller rebuilt for the peer library from this library's sampled sets.
#ifndef KYN_BENCH_PEER_CONTROLLERS_H
#define KYN_BENCH_PEER_CONTROLLERS_H

#include <string>
#include <vector>

class CRuleBase;

namespace fl {
class Engine;
class Term;
}  // namespace fl

namespace kynbench {

// Two inputs x1 and x2 over [0, 1] with five triangles each, one output y
// over [0, 1] with the same five triangles, and 25 rules (every pair of input
// terms concludes the term at the rounded mean of their positions):
// disjunctive fuzzy approximation with the minimum, centre of gravity on
// `points` grid points.
std::string triangleRuleBaseText(int points);
// The same controller in the peer library's own text format, with its
// minimum conjunction and implication, maximum aggregation and a centroid of
// resolution `points`.
std::string triangleFllText(int points);

// The output terms of the triangle controller as the peer library's
// triangles, in order (owned by the caller).
std::vector<fl::Term*> triangleTerms();

// A new engine (owned by the caller) with the variables and rules of the
// prepared rule base rb (borrowed; two or more antecedents, one succedent):
// every distinct cell of a variable becomes a discrete term whose points are
// the cell's sampled set on the variable's grid, so that both libraries read
// the same degrees. Minimum conjunction and implication, maximum
// aggregation, centroid of resolution 301.
fl::Engine* engineFromSampledSets(const CRuleBase& rb);

}  // namespace kynbench

#endif
