// Inference methods: plain functions that turn the current inputs of a rule
// base into a fuzzy set over its first succedent variable (succedent 0), and
// the constant tables through which rule-base files and the blocks name them.
//
// Every set-producing method returns a new CFuzzyDiscreteSet marked temporary
// and owned by the caller. The methods read the rule base (variables, rule
// values, enabled flags) and write only its inputs, fired flags and fired
// count; prepare() must have evaluated the rule values before.
#ifndef KYN_INFERENCE_METHODS_H
#define KYN_INFERENCE_METHODS_H

#include "rulebase/method_types.h"

class C2ArgOper;
class CFuzzyDiscreteSet;
class CRuleBase;

// --- methods for crisp inputs (one double per antecedent) -------------------

// Fuzzy approximation in conjunctive form: the minimum over the rules of the
// Lukasiewicz implication (antecedent degree -> consequent degree).
CFuzzyDiscreteSet* LLogInfCrisp(CRuleBase* rb, const double* inputs);
// Perception-based logical deduction: of the rules fired most strongly (up to
// the perception threshold) only the most specific ones conclude.
CFuzzyDiscreteSet* LLogInfPreCrisp(CRuleBase* rb, const double* inputs);

// Fuzzy approximation in disjunctive form: the maximum over the rules of a
// t-norm of antecedent and consequent degree. tnorm 1 is the product, 2 the
// Lukasiewicz t-norm, any other value the minimum.
CFuzzyDiscreteSet* FunctionalApproximation(CRuleBase* rb, const double* inputs, int tnorm);
CFuzzyDiscreteSet* LZadInfCrisp(CRuleBase* rb, const double* inputs);      // minimum
CFuzzyDiscreteSet* LZadInfCrispProd(CRuleBase* rb, const double* inputs);  // product
CFuzzyDiscreteSet* LZadInfCrispLuk(CRuleBase* rb, const double* inputs);   // Lukasiewicz

// The perception threshold of logical deduction for these inputs: the lowest,
// over the antecedents in new contexts, of a map that is m_pbldLow at the
// typical values and rises linearly to m_pbldHigh at the ends of the universe
// (and at the centre of a two-sided one).
double PerceptionThreshold(CRuleBase* rb, const double* inputs);
// A new set on succedent 0's grid (two-sided when its context is), degrees
// not set, not marked temporary.
CFuzzyDiscreteSet* CreateConclusionSet(CRuleBase* rb);

// --- methods for fuzzy inputs (one CFuzzyDiscreteSet* per antecedent) -------
// Each input set (borrowed) must lie on its antecedent's whole grid. Both
// methods leave the fired flags and count untouched.

// Sup-min composition: over every tuple of grid points, the minimum of the
// input degrees with the maximum over the rules of min(rule degree,
// consequent degree).
CFuzzyDiscreteSet* LZadInfFuz(CRuleBase* rb, const double* inputs);
// Logical composition: over every tuple, the Lukasiewicz t-norm of the input
// degree with the minimum over the rules of the Lukasiewicz implication
// (rule degree -> consequent degree).
CFuzzyDiscreteSet* LLogInfFuz(CRuleBase* rb, const double* inputs);

namespace kyn {
// True for the methods that read fuzzy sets, not crisp values, as inputs.
inline bool isFuzzyInputInference(InferenceFunction f) {
  return f == &LZadInfFuz || f == &LLogInfFuz;
}
}  // namespace kyn

// Odometer over n positions, position 0 fastest: advances `tuple` (n
// entries, each below its entry of `sizes`). Returns false, with every
// position back at 0, when the last position wraps; n = 0 returns false.
bool NextIndexTuple(int n, const int* sizes, int* tuple);

// --- Takagi-Sugeno ---------------------------------------------------------

// The crisp output itself: the mean of the rules' linear combinations of the
// crisp inputs (their constant terms for a singleton rule base), weighted by
// the rules' antecedent degrees. Positive infinity for a linguistic rule base;
// std::runtime_error when succedent 0 holds no linear combinations.
double LLinCInfCrisp(CRuleBase* rb, const double* inputs);

namespace kyn {
// LLinCInfCrisp as it is stored in CRuleBase::m_infMethod.
inline InferenceFunction takagiSugenoInference() {
  return reinterpret_cast<InferenceFunction>(detail::toMethodFunction(&LLinCInfCrisp));
}
}  // namespace kyn

// --- similarity of fuzzy inputs to rule antecedents --------------------------

// |A and B| / (|A and B| + |A - B| + |B - A|) with the t-norm `tnorm` and
// bounded differences; A and B must lie on the same grid. Neither set is
// changed or consumed.
double FuzzySetSimilarity(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2, const C2ArgOper& tnorm);
// Scores each enabled rule by the product of the similarities of the inputs
// (borrowed, one per antecedent) to its antecedent sets and writes the ranks
// 1..n into ranks[rule] of the n best (earlier rule first among equals);
// other entries are left as they are. Returns 0.
int RankRulesBySimilarity(CFuzzyDiscreteSet** inputs, CRuleBase* rb, int n, int* ranks);

// --- method tables ---------------------------------------------------------

// The five crisp-input methods; a block's method number p picks row p - 1.
extern const CMethodEntry g_crispInfMethods[5];
// Every inference method, in the order in which rule-base files are looked up.
extern const CMethodEntry g_allInfMethods[8];
// The Takagi-Sugeno row alone (row 7 of g_allInfMethods).
extern const CMethodEntry g_takagiSugenoMethod[1];

#endif
