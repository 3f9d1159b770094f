// Inference methods for crisp inputs: fuzzy approximation in conjunctive and
// disjunctive form and perception-based logical deduction.
//
// Each rule's antecedent degree depends on the inputs only, so it is computed
// once per inference; the grid is then walked rule by rule. For every grid
// point the rules still meet in index order, so results and fired flags are
// those of a point-by-point walk.
#include <memory>
#include <stdexcept>
#include <vector>

#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "inference/inference_detail.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_base.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_new.h"
#include "rulebase/rulebase_base.h"
#include "support/kassert.h"

using namespace inference_detail;

namespace {

// A new result set on succedent 0's grid: plain, over [low, high].
std::unique_ptr<CFuzzyDiscreteSet> newPlainResult(const OutputGrid& grid, double value) {
  return std::unique_ptr<CFuzzyDiscreteSet>(
      new CFuzzyDiscreteSet(grid.n, value, grid.low, grid.high));
}

CFuzzyDiscreteSet* handOver(std::unique_ptr<CFuzzyDiscreteSet>& result) {
  result->setTemp();
  return result.release();
}

}  // namespace

CFuzzyDiscreteSet* LLogInfCrisp(CRuleBase* rb, const double* inputs) {
  rb->setInputs(inputs);
  const RuleTable rules(rb, true);
  const int n = rules.m_grid.n;
  std::unique_ptr<CFuzzyDiscreteSet> result = newPlainResult(rules.m_grid, 1.0);
  clearFired(rb, rules.m_nRules);

  // u[i]: the running minimum of the implications at point i; a point that
  // reached 0 looks at no further rule.
  double* u = result->m_values;
  std::vector<double> degree(rules.m_nRules);
  rules.antecedentDegrees(inputs, true, degree.data());
  for (int r = 0; r < rules.m_nRules; ++r) {
    if (!rules.enabled(r)) continue;
    const double a = degree[r];
    if (a == 0) continue;
    const double* c = rules.consequent(r);
    bool fired = false;
    for (int i = 0; i < n; ++i) {
      if (c[i] == 1 || u[i] == 0) continue;
      const double p = lukasiewiczImplication(a, c[i]);
      if (p < u[i]) {
        u[i] = p;
        fired = true;
      }
    }
    if (fired) rb->m_fired[r] = 1;
  }
  countFired(rb, rules.m_nRules);
  return handOver(result);
}

double PerceptionThreshold(CRuleBase* rb, const double* inputs) {
  const double h = rb->m_pbldHigh - rb->m_pbldLow;
  const double base = rb->m_pbldLow;
  double threshold = 1;
  for (int k = 0; k < rb->getAntecedentCount(); ++k) {
    const CSettings* context = rb->getVariable(k)->m_context;
    const double x = inputs[k];
    const double lo = context->getUnivLow();
    const double hi = context->getUnivHigh();
    double v;
    switch (context->getKind()) {
      case 0: {
        const double t = static_cast<const CNewLSettings*>(context)->m_typical;
        v = x < t ? (t - x) * h / (t - lo) + base : (x - t) * h / (hi - t) + base;
        break;
      }
      case 1: {
        const CNewLBothsidedSettings* both = static_cast<const CNewLBothsidedSettings*>(context);
        const double c = both->getCentre();
        const double t = both->m_typical;
        const double s = both->m_leftTypical;
        if (x >= c)
          v = x < t ? (t - x) * h / (t - c) + base : (x - t) * h / (hi - t) + base;
        else
          v = x > s ? (x - s) * h / (c - s) + base : (x - s) * h / (lo - s) + base;
        break;
      }
      default:
        // Only the new contexts know typical values; other kinds do not
        // bound the perception.
        continue;
    }
    if (v < threshold) threshold = v;
  }
  return threshold;
}

CFuzzyDiscreteSet* CreateConclusionSet(CRuleBase* rb) {
  const CSettings* context = rb->getVariable(-1)->m_context;
  const double low = context->getUnivLow();
  const double high = context->getUnivHigh();
  if (context->getKind() == 1)
    return new CFuzzyDiscreteBothsidedSet(rb->getRightPointCount(-1), rb->getLeftPointCount(-1),
                                          0.0, low, high, context->getCentre());
  return new CFuzzyDiscreteSet(rb->getPointCount(-1), 0.0, low, high);
}

CFuzzyDiscreteSet* LLogInfPreCrisp(CRuleBase* rb, const double* inputs) {
  rb->setInputs(inputs);
  const RuleTable rules(rb, true);
  const int n = rules.m_grid.n;
  clearFired(rb, rules.m_nRules);
  std::unique_ptr<CFuzzyDiscreteSet> result(CreateConclusionSet(rb));
  // A two-sided grid without a left part cannot hold the N points.
  if (result->m_totalMembNum != n)
    throw std::runtime_error("The two-sided succedent has no usable left grid part.");
  const double threshold = PerceptionThreshold(rb, inputs);

  // Selection: the rules fired to the highest level up to the threshold;
  // among them those with the smallest specificity number (the most specific
  // rules) conclude.
  std::vector<double> degree(rules.m_nRules);
  rules.antecedentDegrees(inputs, true, degree.data());
  std::vector<int> list;  // rule indexes, all of one specificity
  list.reserve(rules.m_nRules);
  double level = 0;
  double v = 0;  // degree of the rule heading the list
  for (int r = 0; r < rules.m_nRules; ++r) {
    if (!rules.enabled(r)) continue;
    const double b = degree[r];
    if (!(b > 0)) continue;
    if (level < threshold && b > level) {
      list.assign(1, r);
      v = b;
      level = b < threshold ? b : threshold;
    } else if (b == level || (level == threshold && b >= threshold)) {
      if (list.empty()) {
        // Only with a threshold of 0: the first such rule opens the list.
        list.assign(1, r);
        v = b;
        continue;
      }
      const double s = rb->m_ruleSpecificity[r];
      const double sLast = rb->m_ruleSpecificity[list.back()];
      if (s == sLast) {
        list.push_back(r);
      } else if (s < sLast) {
        list.assign(1, r);
        v = b;
      }
    }
  }

  double* u = result->m_values;
  if (list.empty()) {
    for (int i = 0; i < n; ++i) u[i] = 0;
  } else {
    for (int i = 0; i < n; ++i) {
      double ui = 1;
      for (const int r : list) {
        rb->m_fired[r] = 1;
        const double c = rules.consequent(r)[i];
        if (c == 1) continue;
        if (c == 0) {
          if (1 - v < ui) ui = 1 - v;
          continue;
        }
        const double d = lukasiewiczImplication(degree[r], c);
        if (d == 0) {
          ui = 0;
          break;
        }
        if (d < ui) ui = d;
      }
      u[i] = ui;
    }
  }
  countFired(rb, rules.m_nRules);
  return handOver(result);
}

CFuzzyDiscreteSet* FunctionalApproximation(CRuleBase* rb, const double* inputs, int tnorm) {
  rb->setInputs(inputs);
  const RuleTable rules(rb, true);
  const int n = rules.m_grid.n;
  std::unique_ptr<CFuzzyDiscreteSet> result = newPlainResult(rules.m_grid, 0.0);
  clearFired(rb, rules.m_nRules);

  // f[i]: the running maximum at point i. A rule takes a point when its value
  // there reaches the maximum so far (ties included); points where its
  // consequent is 0 it leaves alone.
  double* f = result->m_values;
  std::vector<double> degree(rules.m_nRules);
  rules.antecedentDegrees(inputs, false, degree.data());
  for (int r = 0; r < rules.m_nRules; ++r) {
    if (!rules.enabled(r)) continue;
    const double a = degree[r];
    if (a == 0) continue;
    KYN_ASSERT((a >= 0) && (a <= 1));
    const double l = a;
    const double* c = rules.consequent(r);
    // Every consequent degree the t-norm meets is checked, in the same pass.
    bool inRange = true;
    bool fired = false;
    switch (tnorm) {
      case 1:
        for (int i = 0; i < n; ++i) {
          inRange &= (c[i] >= 0) & (c[i] <= 1);
          const double q = l * c[i];
          const bool take = (c[i] != 0) & (q >= f[i]);
          f[i] = take ? q : f[i];
          fired |= take;
        }
        break;
      case 2:
        for (int i = 0; i < n; ++i) {
          inRange &= (c[i] >= 0) & (c[i] <= 1);
          const double t = l + c[i] - 1;
          const double q = t > 0 ? t : 0;
          const bool take = (c[i] != 0) & (q >= f[i]);
          f[i] = take ? q : f[i];
          fired |= take;
        }
        break;
      default:
        for (int i = 0; i < n; ++i) {
          inRange &= (c[i] >= 0) & (c[i] <= 1);
          const double q = c[i] < l ? c[i] : l;
          const bool take = (c[i] != 0) & (q >= f[i]);
          f[i] = take ? q : f[i];
          fired |= take;
        }
        break;
    }
    if (!inRange) checkDegreeArray(c, n);
    if (fired) rb->m_fired[r] = 1;
  }
  countFired(rb, rules.m_nRules);
  return handOver(result);
}

CFuzzyDiscreteSet* LZadInfCrisp(CRuleBase* rb, const double* inputs) {
  return FunctionalApproximation(rb, inputs, 0);
}

CFuzzyDiscreteSet* LZadInfCrispProd(CRuleBase* rb, const double* inputs) {
  return FunctionalApproximation(rb, inputs, 1);
}

CFuzzyDiscreteSet* LZadInfCrispLuk(CRuleBase* rb, const double* inputs) {
  return FunctionalApproximation(rb, inputs, 2);
}
