// Inference methods for fuzzy inputs: the inputs are fuzzy sets on the
// antecedents' grids (typically the results of other rule bases), composed
// with the rules over every tuple of grid points.
//
// Walking all tuples literally costs (points ^ antecedents) x rules x output
// points. Both methods are regrouped, with the same results, since minimum
// and maximum are exact:
// - sup-min: the supremum over tuples of a minimum of per-antecedent degrees
//   splits into per-antecedent heights, rule by rule;
// - logical: tuples whose input degree is 0 and rules whose degree at a tuple
//   is 0 (their implication is 1 everywhere) are passed over, and the tuples
//   that no rule meets all contribute through their highest input degree.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "inference/detail/method_support.h"
#include "inference/inference_methods.h"
#include "rulebase/detail/rule_table.h"
#include "rulebase/rulebase_base.h"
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

// The degree arrays of the fuzzy inputs and of the rules' antecedent sets,
// each checked to lie on its antecedent's whole grid (both parts of a
// two-sided one) and to hold degrees in [0, 1].
struct FuzzyInputs {
  FuzzyInputs(CRuleBase* rb, const RuleTable& rules) : nAnt(rules.m_nAnt), nRules(rules.m_nRules) {
    const CInferenceInput* in = rb->m_inputValues;
    sizes.resize(nAnt);
    inputs.resize(nAnt);
    antecedents.resize(static_cast<size_t>(nAnt) * nRules);
    scratch.resize(nAnt * (nRules + 1));
    for (int k = 0; k < nAnt; ++k) {
      const int n = rb->getPointCount(k);
      sizes[k] = n;
      const std::string which = "antecedent " + std::to_string(k + 1);
      const CFuzzyDiscreteSet* set = in[k].m_set;
      if (set == nullptr) throw std::runtime_error("The fuzzy input of " + which + " is missing.");
      if (set->m_universe->m_dim != 1 || set->getMembNum(0) != n)
        throw std::runtime_error("The fuzzy input of " + which + " does not have the " +
                                 std::to_string(n) + " grid points of its variable.");
      inputs[k] = gridDegrees(*set, n, scratch[k * (nRules + 1)]);
      checkDegreeArray(inputs[k], n);
      for (int r = 0; r < nRules; ++r) {
        const CFuzzyDiscreteSet* a = rules.antecedentSet(r, k);
        if (a->m_universe->m_dim != 1 || a->getMembNum(0) != n)
          throw std::runtime_error("The set of rule " + std::to_string(r + 1) + " in " + which +
                                   " does not have the " + std::to_string(n) +
                                   " grid points of its variable.");
        const double* degrees = gridDegrees(*a, n, scratch[k * (nRules + 1) + r + 1]);
        if (rules.enabled(r)) checkDegreeArray(degrees, n);
        antecedents[r * nAnt + k] = degrees;
      }
    }
  }

  const double* antecedent(int r, int k) const { return antecedents[r * nAnt + k]; }

  int nAnt;
  int nRules;
  std::vector<int> sizes;                    // grid points per antecedent
  std::vector<const double*> inputs;         // per antecedent
  std::vector<const double*> antecedents;    // rule-major
  std::vector<std::vector<double>> scratch;  // copies of sets stored otherwise
};

CFuzzyDiscreteSet* newZeroResult(const OutputGrid& grid) {
  return new CFuzzyDiscreteSet(grid.n, 0.0, grid.low, grid.high);
}

}  // namespace

CFuzzyDiscreteSet* LZadInfFuz(CRuleBase* rb, const double* inputs) {
  rb->setInputs(inputs);
  RuleTable& rules = RuleTable::of(rb, true);
  const FuzzyInputs fuzzy(rb, rules);
  const int n = rules.m_grid.n;
  for (int r = 0; r < rules.m_nRules; ++r)
    if (rules.enabled(r)) checkDegreeArray(rules.consequent(r), n);

  std::unique_ptr<CFuzzyDiscreteSet> result(newZeroResult(rules.m_grid));
  double* out = result->m_values;
  for (int r = 0; r < rules.m_nRules; ++r) {
    if (!rules.enabled(r)) continue;
    // The highest degree, over all tuples, of the inputs met with the rule's
    // antecedents: the lowest over the antecedents of the height of input k
    // met with antecedent k.
    double height = 1;
    for (int k = 0; k < fuzzy.nAnt && height > 0; ++k) {
      const double* in = fuzzy.inputs[k];
      const double* a = fuzzy.antecedent(r, k);
      double hk = 0;
      for (int i = 0; i < fuzzy.sizes[k]; ++i) hk = maximum(hk, minimum(in[i], a[i]));
      height = minimum(height, hk);
    }
    if (height == 0) continue;
    // Where the consequent is 0 the point keeps its degree.
    const double* c = rules.consequent(r);
    for (int j = rules.consequentFirst(r); j <= rules.consequentLast(r); ++j)
      out[j] = maximum(out[j], minimum(height, c[j]));
  }
  result->setTemp();
  return result.release();
}

namespace {

// The tuple walk of the logical composition, antecedent nAnt - 1 outermost.
// At each level only the rules whose degree is still above 0 go on.
class LogicalComposition {
 public:
  LogicalComposition(const RuleTable& rules, const FuzzyInputs& fuzzy, double* out)
      : m_rules(rules),
        m_fuzzy(fuzzy),
        m_n(rules.m_grid.n),
        m_out(out),
        m_acc(m_n),
        m_activeRules(fuzzy.nAnt + 1),
        m_activeDegrees(fuzzy.nAnt + 1),
        m_unmetInput(0) {
    for (int k = 0; k <= fuzzy.nAnt; ++k) {
      m_activeRules[k].reserve(rules.m_nRules);
      m_activeDegrees[k].reserve(rules.m_nRules);
    }
  }

  void run() {
    const int top = m_fuzzy.nAnt;
    for (int r = 0; r < m_rules.m_nRules; ++r) {
      if (!m_rules.enabled(r)) continue;
      m_activeRules[top].push_back(r);
      m_activeDegrees[top].push_back(1.0);
    }
    if (top > 0) walk(top - 1, 1.0);
    // Every tuple that no rule met left acc = 1 everywhere: its contribution
    // grows with its input degree, so only the highest such degree counts.
    if (m_unmetInput > 0) {
      const double t = lukasiewiczTNorm(m_unmetInput, 1.0);
      for (int j = 0; j < m_n; ++j) m_out[j] = maximum(m_out[j], t);
    }
  }

 private:
  void walk(int k, double inputDegree) {
    const double* in = m_fuzzy.inputs[k];
    const std::vector<int>& rulesAbove = m_activeRules[k + 1];
    const std::vector<double>& degreesAbove = m_activeDegrees[k + 1];
    std::vector<int>& rulesHere = m_activeRules[k];
    std::vector<double>& degreesHere = m_activeDegrees[k];
    for (int i = 0; i < m_fuzzy.sizes[k]; ++i) {
      const double m = minimum(inputDegree, in[i]);
      if (m == 0) continue;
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
    double* acc = m_acc.data();
    for (int j = 0; j < m_n; ++j) acc[j] = 1;
    for (size_t q = 0; q < rules.size(); ++q) {
      const double a = degrees[q];  // the implication's antecedent degree
      KYN_ASSERT((a >= 0) && (a <= 1));
      // The consequent degrees were checked once for the whole inference.
      const double* c = m_rules.consequent(rules[q]);
      for (int j = 0; j < m_n; ++j) {
        const double t = 1 - a + c[j];
        const double p = t < 1 ? t : 1;
        acc[j] = p < acc[j] ? p : acc[j];
      }
    }
    const double a = m;  // the t-norm's first argument
    KYN_ASSERT((a >= 0) && (a <= 1));
    for (int j = 0; j < m_n; ++j) {
      const double t = a + acc[j] - 1;
      const double v = t > 0 ? t : 0;
      m_out[j] = v > m_out[j] ? v : m_out[j];
    }
  }

  const RuleTable& m_rules;
  const FuzzyInputs& m_fuzzy;
  const int m_n;
  double* m_out;
  std::vector<double> m_acc;
  std::vector<std::vector<int>> m_activeRules;       // per level, rules with degree > 0
  std::vector<std::vector<double>> m_activeDegrees;  // their degrees so far
  double m_unmetInput;                               // highest input degree of unmet tuples
};

}  // namespace

CFuzzyDiscreteSet* LLogInfFuz(CRuleBase* rb, const double* inputs) {
  rb->setInputs(inputs);
  RuleTable& rules = RuleTable::of(rb, true);
  const FuzzyInputs fuzzy(rb, rules);
  for (int r = 0; r < rules.m_nRules; ++r)
    if (rules.enabled(r)) checkDegreeArray(rules.consequent(r), rules.m_grid.n);

  std::unique_ptr<CFuzzyDiscreteSet> result(newZeroResult(rules.m_grid));
  LogicalComposition(rules, fuzzy, result->m_values).run();
  result->setTemp();
  return result.release();
}
