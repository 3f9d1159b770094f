// What the inference and defuzzification methods share internally: the
// degree operations with their range assertions, direct reads of degree
// arrays, and a per-inference view of the rules (their antecedent sets and
// consequent degrees). Not part of the public interface.
#ifndef KYN_INFERENCE_DETAIL_H
#define KYN_INFERENCE_DETAIL_H

#include <vector>

#include "support/kassert.h"

class CRuleBase;
class CFuzzyDiscreteSet;
class CFuzzySet;

namespace inference_detail {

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

// The error of a grid index beyond a set's grid (the indexed read's own).
[[noreturn]] void throwBeyondGrid();

// The first n degrees of a one-dimensional set as a flat array: the set's own
// storage when it keeps its whole grid there, else a copy in `scratch`.
// Throws the indexed read's std::runtime_error when the set has fewer than
// n points.
const double* gridDegrees(const CFuzzyDiscreteSet& set, int n, std::vector<double>& scratch);

// Grid of succedent 0: N points over [low, high].
struct OutputGrid {
  explicit OutputGrid(CRuleBase* rb);
  int n;
  double low;
  double high;
};

// The rules of a prepared rule base as the inference methods read them, taken
// once per inference: per rule the antecedent sets (borrowed from the rule
// values) and the consequent degrees of succedent 0 on its grid. Throws
// std::runtime_error for a rule base the set-producing methods cannot read
// (no succedent, linear-combination consequents, values not evaluated).
class RuleTable {
 public:
  // withConsequents false skips the consequent sets (Takagi-Sugeno).
  RuleTable(CRuleBase* rb, bool withConsequents);

  // Antecedent degrees of every rule for crisp inputs x into out (one per
  // rule, 0 for a disabled rule): the minimum of the memberships of x[k] in
  // the rule's antecedent sets, 0 as soon as one term is 0. With
  // newContextsOnly, only antecedents in new contexts (kinds 0 and 1) take
  // part. Each distinct antecedent value is evaluated once.
  void antecedentDegrees(const double* x, bool newContextsOnly, double* out) const;
  const CFuzzyDiscreteSet* antecedentSet(int r, int k) const { return m_antSets[r * m_nAnt + k]; }
  const double* consequent(int r) const { return m_consequents[r]; }
  bool enabled(int r) const { return m_enabled[r] != 0; }

  int m_nAnt;
  int m_nRules;
  OutputGrid m_grid;

 private:
  const char* m_enabled;                             // borrowed: the rule base's flags
  std::vector<const CFuzzyDiscreteSet*> m_antSets;   // borrowed, rule-major
  std::vector<int> m_cellSlot;                       // rule-major: distinct (antecedent, value)
  std::vector<const CFuzzyDiscreteSet*> m_slotSets;  // borrowed, per slot
  mutable std::vector<double> m_slotDegrees;         // per slot, -1 until computed
  std::vector<const double*> m_consequents;          // borrowed or into m_scratch
  std::vector<bool> m_newContext;                    // per antecedent: kind 0 or 1
  std::vector<std::vector<double>> m_scratch;        // copies of sets stored otherwise
};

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

// Clears the fired flags and count of an inference.
void clearFired(CRuleBase* rb, int nRules);
// The fired count from the flags.
void countFired(CRuleBase* rb, int nRules);

}  // namespace inference_detail

namespace inference_detail {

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

}  // namespace inference_detail

#endif
