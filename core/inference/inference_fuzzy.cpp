// Inference methods for fuzzy inputs: the inputs are fuzzy sets on the
// antecedents' grids (typically the results of other rule bases), composed
// with the rules over every tuple of grid points.
//
// Walking all tuples literally costs (points ^ antecedents) x rules x output
// points. Both methods are regrouped, with the same results, since minimum
// and maximum are exact:
// - sup-min: the supremum over tuples of a minimum of per-antecedent degrees
//   splits into per-antecedent heights, one per distinct antecedent value,
//   and the rules of one consequent value clip it once, at their highest
//   height;
// - logical: tuples whose input degree is 0 and rules whose degree at a tuple
//   is 0 (their implication is 1 everywhere) are passed over, the tuples
//   that no rule meets all contribute through their highest input degree,
//   and tuples that can raise no point of the result are left out (see
//   LogicalComposition).
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "inference/detail/method_support.h"
#include "inference/inference_methods.h"
#include "rulebase/detail/rule_table.h"
#include "rulebase/rulebase_base.h"
#include "support/detail/grid_kernels.h"
#include "support/kassert.h"

using namespace kyn::detail;

bool NextIndexTuple(int n, const int* sizes, int* tuple) {
  for (int k = 0; k < n; ++k) {
    if (++tuple[k] < sizes[k]) return true;
    tuple[k] = 0;
  }
  return false;
}

namespace {

// The degree arrays of the fuzzy inputs and of the rules' distinct
// antecedent values (the rule table's slots), each checked to lie on its
// antecedent's whole grid (both parts of a two-sided one) and to hold degrees
// in [0, 1]; a value that only disabled rules use is not checked.
struct FuzzyInputs {
  FuzzyInputs(CRuleBase* rb, const RuleTable& rules)
      : nAnt(rules.m_nAnt), nRules(rules.m_nRules), table(rules) {
    const CInferenceInput* in = rb->m_inputValues;
    const int nSlots = rules.slotCount();
    sizes.resize(nAnt);
    inputs.resize(nAnt);
    slots.resize(nSlots);
    scratch.resize(nAnt + nSlots);
    std::vector<char> used(nSlots, 0);
    for (int r = 0; r < nRules; ++r)
      if (rules.enabled(r))
        for (int k = 0; k < nAnt; ++k) used[rules.cellSlot(r, k)] = 1;
    for (int k = 0; k < nAnt; ++k) {
      const int n = rb->getPointCount(k);
      sizes[k] = n;
      const std::string which = "antecedent " + std::to_string(k + 1);
      const CFuzzyDiscreteSet* set = in[k].m_set;
      if (set == nullptr) throw std::runtime_error("The fuzzy input of " + which + " is missing.");
      if (set->m_universe->m_dim != 1 || set->getMembNum(0) != n)
        throw std::runtime_error("The fuzzy input of " + which + " does not have the " +
                                 std::to_string(n) + " grid points of its variable.");
      inputs[k] = gridDegrees(*set, n, scratch[k]);
      check(inputs[k], n);
    }
    for (int s = 0; s < nSlots; ++s) {
      const int k = rules.slotAntecedent(s);
      const int n = sizes[k];
      const CFuzzyDiscreteSet* a = rules.slotSet(s);
      if (a->m_universe->m_dim != 1 || a->getMembNum(0) != n) {
        int r = 0;
        while (rules.cellSlot(r, k) != s) ++r;
        throw std::runtime_error("The set of rule " + std::to_string(r + 1) + " in antecedent " +
                                 std::to_string(k + 1) + " does not have the " + std::to_string(n) +
                                 " grid points of its variable.");
      }
      slots[s] = gridDegrees(*a, n, scratch[nAnt + s]);
      if (used[s]) check(slots[s], n);
    }
  }

  static void check(const double* degrees, int n) {
    if (!degreesInRange(degrees, 0, n - 1)) checkDegreeArray(degrees, n);
  }

  const double* antecedent(int r, int k) const { return slots[table.cellSlot(r, k)]; }

  int nAnt;
  int nRules;
  const RuleTable& table;
  std::vector<int> sizes;                    // grid points per antecedent
  std::vector<const double*> inputs;         // per antecedent
  std::vector<const double*> slots;          // per distinct antecedent value
  std::vector<std::vector<double>> scratch;  // copies of sets stored otherwise
};

// Asserts the range of every consequent that an enabled rule reads.
void checkConsequents(RuleTable& rules) {
  for (int r = 0; r < rules.m_nRules; ++r) {
    if (!rules.enabled(r)) continue;
    rules.useGroup(rules.groupOf(r));
    if (!rules.groupInRange(rules.groupOf(r)))
      checkDegreeArray(rules.consequent(r), rules.m_grid.n);
  }
}

CFuzzyDiscreteSet* newZeroResult(const OutputGrid& grid) {
  return new CFuzzyDiscreteSet(grid.n, 0.0, grid.low, grid.high);
}

}  // namespace

CFuzzyDiscreteSet* LZadInfFuz(CRuleBase* rb, const double* inputs) {
  rb->setInputs(inputs);
  RuleTable& rules = RuleTable::of(rb, true);
  const FuzzyInputs fuzzy(rb, rules);
  checkConsequents(rules);

  // The highest degree, over all tuples, of the inputs met with a rule's
  // antecedents is the lowest over the antecedents of the height of input k
  // met with antecedent k: one height per distinct antecedent value.
  std::vector<double> height(rules.slotCount());
  for (int s = 0; s < rules.slotCount(); ++s) {
    const int k = rules.slotAntecedent(s);
    height[s] = intersectionHeight(fuzzy.inputs[k], fuzzy.slots[s], 0, fuzzy.sizes[k] - 1);
  }
  // A rule clips its consequent at its height; the rules of a consequent
  // group together clip it at their highest height.
  double* level = rules.groupLevels();
  for (int g = 0; g < rules.groupCount(); ++g) level[g] = 0;
  for (int r = 0; r < rules.m_nRules; ++r) {
    if (!rules.enabled(r)) continue;
    double h = 1;
    for (int k = 0; k < fuzzy.nAnt && h > 0; ++k) h = minimum(h, height[rules.cellSlot(r, k)]);
    double& l = level[rules.groupOf(r)];
    l = maximum(l, h);
  }
  std::unique_ptr<CFuzzyDiscreteSet> result(newZeroResult(rules.m_grid));
  double* out = result->m_values;
  for (int g = 0; g < rules.groupCount(); ++g) {
    if (level[g] == 0) continue;
    // Where the consequent is 0 the point keeps its degree.
    const int r = rules.groupRule(g);
    const double* c = rules.consequent(r);
    for (int j = rules.consequentFirst(r); j <= rules.consequentLast(r); ++j)
      out[j] = maximum(out[j], minimum(level[g], c[j]));
  }
  result->setTemp();
  return result.release();
}

namespace {

// The tuple walk of the logical composition. A tuple t of input degree m
// (above 0) whose rules have the degrees d_r (above 0) gives every point j
//   v(j) = T(m, acc(j)),  acc(j) = min over those rules of I(d_r, c_r(j)),
// with T the Lukasiewicz t-norm and I the Lukasiewicz implication, and the
// result is the maximum of v over all tuples. Maxima are exact in any order,
// and v grows with m and falls with every d_r (also as rounded), which the
// walk uses to leave tuples out without changing a bit of the result:
// - an index of input k whose input degree is at most that of another index
//   while each antecedent value of k is at least as high there can never
//   give more than that other index: it is left out;
// - v(j) is at most T(m, 1), and outside the consequent range of the rule of
//   highest degree d at most T(m, 1 - d): a tuple only touches the points
//   below these bounds, and none at all once every point is above them;
// - each input's indexes are visited by falling degree, so once T(m, 1) is
//   not above the lowest point, the rest of that input's indexes are not
//   either;
// - a rule of degree d bounds v(j) by about m - d + c(j): where the result
//   already lies above that at every point, or where v can be above 0 only
//   at points outside the hull of every rule's cut c > d - m, the tuple is
//   passed over (these tests leave a margin far above the rounding of the
//   few operations they stand for);
// - what is left is computed rule by rule, the strongest first, dropping
//   from both ends the points that can no longer rise.
// Only the order of visiting changes and tuples that raise no point are left
// out, so the result is the same to the bit.
class LogicalComposition {
 public:
  LogicalComposition(const RuleTable& rules, const FuzzyInputs& fuzzy, double* out)
      : m_rules(rules),
        m_fuzzy(fuzzy),
        m_n(rules.m_grid.n),
        m_out(out),
        m_acc(m_n),
        m_order(fuzzy.nAnt),
        m_activeRules(fuzzy.nAnt + 1),
        m_activeDegrees(fuzzy.nAnt + 1),
        m_unmetInput(0),
        m_lowest(0),
        m_slack(rules.groupCount()) {
    for (int k = 0; k <= fuzzy.nAnt; ++k) {
      m_activeRules[k].reserve(rules.m_nRules);
      m_activeDegrees[k].reserve(rules.m_nRules);
    }
  }

  void run() {
    const int top = m_fuzzy.nAnt;
    std::vector<char> used(m_rules.slotCount(), 0);
    for (int r = 0; r < m_rules.m_nRules; ++r) {
      if (!m_rules.enabled(r)) continue;
      m_activeRules[top].push_back(r);
      m_activeDegrees[top].push_back(1.0);
      for (int k = 0; k < top; ++k) used[m_rules.cellSlot(r, k)] = 1;
    }
    for (int k = 0; k < top; ++k) orderIndexes(k, used);
    runningMaxima();
    lowestAgain();
    if (top > 0) walk(top - 1, 1.0);
    // Every tuple that no rule met left acc = 1 everywhere: its contribution
    // grows with its input degree, so only the highest such degree counts.
    if (m_unmetInput > 0) {
      const double t = lukasiewiczTNorm(m_unmetInput, 1.0);
      for (int j = 0; j < m_n; ++j) m_out[j] = maximum(m_out[j], t);
    }
  }

 private:
  // The indexes of input k worth visiting, by falling input degree.
  void orderIndexes(int k, const std::vector<char>& used) {
    const double* in = m_fuzzy.inputs[k];
    std::vector<const double*> values;  // the antecedent values of k in use
    for (int s = 0; s < m_rules.slotCount(); ++s)
      if (used[s] && m_rules.slotAntecedent(s) == k) values.push_back(m_fuzzy.slots[s]);
    std::vector<int> byDegree;
    for (int i = 0; i < m_fuzzy.sizes[k]; ++i)
      if (in[i] != 0) byDegree.push_back(i);
    std::stable_sort(byDegree.begin(), byDegree.end(),
                     [in](int a, int b) { return in[a] > in[b]; });
    std::vector<int>& kept = m_order[k];
    kept.clear();
    for (int i : byDegree) {
      // An index kept earlier has an input degree at least as high.
      bool dominated = false;
      for (size_t q = 0; q < kept.size() && !dominated; ++q) {
        bool below = true;
        for (size_t v = 0; v < values.size() && below; ++v)
          below = values[v][kept[q]] <= values[v][i];
        dominated = below;
      }
      if (!dominated) kept.push_back(i);
    }
  }

  void walk(int k, double inputDegree) {
    const double* in = m_fuzzy.inputs[k];
    const std::vector<int>& rulesAbove = m_activeRules[k + 1];
    const std::vector<double>& degreesAbove = m_activeDegrees[k + 1];
    std::vector<int>& rulesHere = m_activeRules[k];
    std::vector<double>& degreesHere = m_activeDegrees[k];
    for (const int i : m_order[k]) {
      const double m = minimum(inputDegree, in[i]);
      if (!(lukasiewiczTNorm(m, 1.0) > m_lowest)) break;
      rulesHere.clear();
      degreesHere.clear();
      for (size_t q = 0; q < rulesAbove.size(); ++q) {
        const int r = rulesAbove[q];
        const double d = minimum(degreesAbove[q], m_fuzzy.antecedent(r, k)[i]);
        if (d == 0) continue;
        rulesHere.push_back(r);
        degreesHere.push_back(d);
      }
      if (k > 0)
        walk(k - 1, m);
      else
        compose(m, rulesHere, degreesHere);
    }
  }

  // One tuple of input degree m met by the given rules to the given degrees.
  void compose(double m, const std::vector<int>& rules, const std::vector<double>& degrees) {
    if (rules.empty()) {
      m_unmetInput = maximum(m_unmetInput, m);
      return;
    }
    // A rule of degree d bounds v(j) by T(m, I(d, c(j))), about
    // m - d + c(j): when m - d stays below out(j) - c(j) at every point (by
    // more than the rounding of these few operations), the tuple raises no
    // point. The rules by falling degree: the first one bounds acc the most.
    m_byDegree.clear();
    for (size_t q = 0; q < rules.size(); ++q) {
      if (!(m - degrees[q] > m_slack[m_rules.groupOf(rules[q])] - kRounding)) return;
      size_t at = m_byDegree.size();
      m_byDegree.push_back(q);
      while (at > 0 && degrees[m_byDegree[at - 1]] < degrees[q]) {
        m_byDegree[at] = m_byDegree[at - 1];
        --at;
      }
      m_byDegree[at] = q;
    }
    // Where v(j) is above 0, every rule has c(j) above about d - m: the
    // tuple's points lie in the hull of those cuts of the rules'
    // consequents.
    int lo = 0;
    int hi = m_n - 1;
    for (size_t q : m_byDegree) {
      const double alpha = degrees[q] - m - kRounding;
      if (alpha < 0) break;  // this rule and the weaker ones cut nothing
      const int g = m_rules.groupOf(rules[q]);
      lo = std::max(lo, cutStart(g, alpha));
      hi = std::min(hi, cutEnd(g, alpha));
      if (lo > hi) return;
    }
    const int strongest = rules[m_byDegree[0]];
    // v is at most T(m, 1) on the strongest rule's consequent range and
    // T(m, 1 - d) beyond it.
    const double inside = lukasiewiczTNorm(m, 1.0);
    const double outside = lukasiewiczTNorm(m, 1 - degrees[m_byDegree[0]]);
    const int first = m_rules.consequentFirst(strongest);
    const int last = m_rules.consequentLast(strongest);
    lo = firstBelowBounds(lo, hi, first, last, inside, outside);
    if (lo > hi) return;
    hi = lastBelowBounds(lo, hi, first, last, inside, outside);

    // acc rule by rule over the points that can still rise; the points that
    // cannot are dropped from both ends after each rule.
    double* acc = m_acc.data();
    bool firstRule = true;
    for (size_t q : m_byDegree) {
      const double a = degrees[q];  // the implication's antecedent degree
      KYN_ASSERT((a >= 0) && (a <= 1));
      // The consequent degrees were checked once for the whole inference.
      implicationMinimum(a, m_rules.consequent(rules[q]), acc, lo, hi, firstRule);
      firstRule = false;
      while (lo <= hi && !(m + acc[lo] - 1 > m_out[lo])) ++lo;
      while (hi >= lo && !(m + acc[hi] - 1 > m_out[hi])) --hi;
      if (lo > hi) return;
    }
    const double a = m;  // the t-norm's first argument
    KYN_ASSERT((a >= 0) && (a <= 1));
    lukasiewiczMaximum(a, acc, m_out, lo, hi);
    lowestAgain();
  }

  // The first point of [lo, hi] whose result lies below its bound: `inside`
  // on [first, last], `outside` elsewhere (hi + 1 when none does).
  int firstBelowBounds(int lo, int hi, int first, int last, double inside, double outside) const {
    const int a = std::min(hi, first - 1);
    int j = firstBelow(m_out, lo, a, outside);
    if (j <= a) return j;
    const int b = std::min(hi, last);
    j = firstBelow(m_out, std::max(lo, first), b, inside);
    if (j <= b) return j;
    return firstBelow(m_out, std::max(lo, last + 1), hi, outside);
  }
  // The last such point (lo - 1 when none does).
  int lastBelowBounds(int lo, int hi, int first, int last, double inside, double outside) const {
    const int a = std::max(lo, last + 1);
    int j = lastBelow(m_out, a, hi, outside);
    if (j >= a) return j;
    const int b = std::max(lo, first);
    j = lastBelow(m_out, b, std::min(hi, last), inside);
    if (j >= b) return j;
    return lastBelow(m_out, lo, std::min(hi, first - 1), outside);
  }

  // The first index whose consequent degree in group g exceeds alpha (m_n
  // when none does), from the running maxima from the left.
  int cutStart(int g, double alpha) const {
    const double* p = &m_fromLeft[static_cast<size_t>(g) * m_n];
    return static_cast<int>(std::upper_bound(p, p + m_n, alpha) - p);
  }
  // The last such index (-1 when none), from the running maxima from the
  // right.
  int cutEnd(int g, double alpha) const {
    const double* p = &m_fromRight[static_cast<size_t>(g) * m_n];
    // Falling from left to right: the first index not above alpha, less one.
    return static_cast<int>(
               std::partition_point(p, p + m_n, [alpha](double x) { return x > alpha; }) - p) -
           1;
  }

  void runningMaxima() {
    const int groups = m_rules.groupCount();
    m_fromLeft.resize(static_cast<size_t>(groups) * m_n);
    m_fromRight.resize(m_fromLeft.size());
    for (int g = 0; g < groups; ++g) {
      const double* c = m_rules.consequent(m_rules.groupRule(g));
      double* left = &m_fromLeft[static_cast<size_t>(g) * m_n];
      double* right = &m_fromRight[static_cast<size_t>(g) * m_n];
      double top = 0;
      for (int j = 0; j < m_n; ++j) left[j] = top = maximum(top, c[j]);
      top = 0;
      for (int j = m_n - 1; j >= 0; --j) right[j] = top = maximum(top, c[j]);
    }
  }

  // The lowest result degree, and per consequent group the lowest margin
  // of the result over the consequent.
  void lowestAgain() {
    double lowest = m_out[0];
    for (int j = 1; j < m_n; ++j) lowest = minimum(lowest, m_out[j]);
    m_lowest = lowest;
    for (int g = 0; g < m_rules.groupCount(); ++g) {
      const double* c = m_rules.consequent(m_rules.groupRule(g));
      double slack = m_out[0] - c[0];
      for (int j = 1; j < m_n; ++j) slack = minimum(slack, m_out[j] - c[j]);
      m_slack[g] = slack;
    }
  }

  // Far above what the rounding of the bound's four operations on numbers
  // of at most 2 can add up to (a few 1e-16).
  static constexpr double kRounding = 1e-12;

  const RuleTable& m_rules;
  const FuzzyInputs& m_fuzzy;
  const int m_n;
  double* m_out;
  std::vector<double> m_acc;
  std::vector<std::vector<int>> m_order;             // per input, the indexes to visit
  std::vector<std::vector<int>> m_activeRules;       // per level, rules with degree > 0
  std::vector<std::vector<double>> m_activeDegrees;  // their degrees so far
  double m_unmetInput;                               // highest input degree of unmet tuples
  double m_lowest;                                   // lowest degree of the result so far
  std::vector<double> m_slack;                       // per group, lowest of out(j) - c(j)
  std::vector<double> m_fromLeft;                    // per group, running maxima of c from the left
  std::vector<double> m_fromRight;                   // and from the right
  std::vector<size_t> m_byDegree;                    // the rules of a tuple by falling degree
};

}  // namespace

CFuzzyDiscreteSet* LLogInfFuz(CRuleBase* rb, const double* inputs) {
  rb->setInputs(inputs);
  RuleTable& rules = RuleTable::of(rb, true);
  const FuzzyInputs fuzzy(rb, rules);
  checkConsequents(rules);

  std::unique_ptr<CFuzzyDiscreteSet> result(newZeroResult(rules.m_grid));
  if (rules.m_grid.n > 0) LogicalComposition(rules, fuzzy, result->m_values).run();
  result->setTemp();
  return result.release();
}
