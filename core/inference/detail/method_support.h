// What the inference and defuzzification methods share internally: the
// degree operations with their range assertions, direct reads of degree
// arrays, and a per-inference view of the rules (their antecedent sets and
// consequent degrees). Not part of the public interface.
#ifndef KYN_INFERENCE_DETAIL_METHOD_SUPPORT_H
#define KYN_INFERENCE_DETAIL_METHOD_SUPPORT_H

#include <vector>

#include "fuzzyset/detail/grid_degrees.h"
#include "rulebase/detail/output_grid.h"
#include "rulebase/method_types.h"
#include "support/kassert.h"

class CRuleBase;
class CFuzzyDiscreteSet;
class CFuzzySet;

// A method table's function column from a method: a plain cast keeps the
// tables constant-initialised (no start-up code).
#define KYN_METHOD(f) reinterpret_cast<MethodFunction>(&(f))

namespace kyn::detail {

// The degree operations of the library's t-norms and implication, inlined for
// the inner loops, with the same range assertions.
inline void checkDegrees(double a, double b) {
  KYN_ASSERT((a >= 0) && (a <= 1));
  KYN_ASSERT((b >= 0) && (b <= 1));
}
inline double minimum(double a, double b) { return b < a ? b : a; }
inline double maximum(double a, double b) { return b > a ? b : a; }
inline double lukasiewiczImplication(double a, double b) {
  checkDegrees(a, b);
  const double t = 1 - a + b;
  return t < 1 ? t : 1;
}
inline double lukasiewiczTNorm(double a, double b) {
  checkDegrees(a, b);
  const double t = a + b - 1;
  return t > 0 ? t : 0;
}
// Asserts the range of every degree of an array, the check the t-norms make
// on their second argument, once per array instead of once per use.
void checkDegreeArray(const double* degrees, int n);

// Deletes, when it goes out of scope, every set of a defuzzification's
// sequence (one per succedent) that is marked temporary, each object once,
// whether the method completed or threw. The array itself stays the caller's.
class ReleaseTemporaries {
 public:
  ReleaseTemporaries(CRuleBase* rb, CFuzzyDiscreteSet** sets);
  ~ReleaseTemporaries();
  ReleaseTemporaries(const ReleaseTemporaries&) = delete;
  ReleaseTemporaries& operator=(const ReleaseTemporaries&) = delete;

 private:
  CFuzzyDiscreteSet** m_sets;  // borrowed: the caller's sequence
  int m_count;
};

// The crisp set-producing methods (LLogInfCrisp, LLogInfPreCrisp and the
// three disjunctive forms) without a new set: the inference of `method` with
// the inputs into *set, which is replaced first (deleted, a new one made)
// unless it is already the set on succedent 0's grid that the method would
// make. Returns false, changing nothing, for any other method. *set is owned
// by the caller and never marked temporary.
bool inferCrispInto(CRuleBase* rb, InferenceFunction method, const double* inputs,
                    CFuzzyDiscreteSet*& set);

// Clears the fired flags and count of an inference.
void clearFired(CRuleBase* rb, int nRules);
// The fired count from the flags.
void countFired(CRuleBase* rb, int nRules);

}  // namespace kyn::detail

namespace kyn::detail {

// The defuzzification methods that work on one set (rows 0 to 5 of the
// defuzzification table).
enum DefuzzKind {
  DEFUZZ_SIMPLE_COG,
  DEFUZZ_MODIFIED_COG,
  DEFUZZ_SIMPLE_DEE,
  DEFUZZ_SIMPLE_DEE_COG,
  DEFUZZ_STRICT_DEE,
  DEFUZZ_MEAN_OF_MAXIMA
};
// The crisp value of succedent i's set (borrowed, not deleted) by one of
// these methods. Throws std::runtime_error for a two-sided succedent grid
// with unequal steps or a set with fewer points than the grid.
double defuzzifySuccedent(CRuleBase* rb, int i, const CFuzzyDiscreteSet& set, DefuzzKind kind);
// The same for succedent 0, then deletes the set if it is temporary (also
// when the defuzzification throws).
double defuzzifyResult(CRuleBase* rb, CFuzzyDiscreteSet* set, DefuzzKind kind);

}  // namespace kyn::detail

#endif
