// The crisp set-producing inference methods exactly as defined, for tests
// that compare the library's methods with them.
#ifndef KYN_TESTS_CORE_INFERENCE_CRISP_REFERENCE_H
#define KYN_TESTS_CORE_INFERENCE_CRISP_REFERENCE_H

#include <algorithm>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_base.h"
#include "opers.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"

namespace kyntest {

// The crisp methods exactly as defined: grid point by grid point, every
// enabled rule in index order, each antecedent degree computed where it is
// needed, the library's own degree operations.
struct CrispReference {
  CrispReference(CRuleBase& base, const std::vector<double>& inputs)
      : rb(base), x(inputs), n(base.getPointCount(-1)), fired(base.getRuleCount(), 0) {}

  // The rule's set in column var; var -1 is the succedent, as in the constructor's point count,
  // and the cell is taken to hold a CFuzValue.
  const CFuzzyDiscreteSet& set(int var, int r) const {
    return *static_cast<CFuzValue*>(rb.getCellValue(var, r))->m_fuzzySet;
  }
  double consequent(int r, int i) const { return set(-1, r).valueAt(&i); }
  // Minimum of the memberships of x; a zero stops at once, and 1 comes back when every antecedent
  // is skipped. With newContextsOnly, only variables whose context kind is CONTEXT_NEW or
  // CONTEXT_NEW_BOTHSIDED count.
  double antecedent(int r, bool newContextsOnly) const {
    double a = 1;
    for (int k = 0; k < rb.getAntecedentCount(); ++k) {
      const int kind = rb.getVariable(k)->m_context->getKind();
      if (newContextsOnly && kind != CONTEXT_NEW && kind != CONTEXT_NEW_BOTHSIDED) continue;
      const double m = set(k, r).membership(&x[k]);
      if (m == 0) return 0;
      a = m < a ? m : a;
    }
    return a;
  }
  bool enabled(int r) const { return rb.m_ruleEnabled[r] != 0; }
  int firedCount() const {
    int count = 0;
    for (int f : fired) count += f;
    return count;
  }

  // At each grid point, the minimum of implication(a, c) over enabled rules. A rule is marked
  // fired only when it strictly lowers u. A zero ends the point, so later rules are not marked
  // there.
  std::vector<double> conjunctive() {
    const CLukasiewiczImplication implication;
    std::vector<double> d(n);
    for (int i = 0; i < n; ++i) {
      double u = 1;
      for (int r = 0; r < rb.getRuleCount(); ++r) {
        if (!enabled(r)) continue;
        const double c = consequent(r, i);
        // Rules with c == 1 or a == 0 are skipped before the implication is taken.
        if (c == 1) continue;
        const double a = antecedent(r, true);
        if (a == 0) continue;
        const double p = implication(a, c);
        if (p == 0) {
          fired[r] = 1;
          u = 0;
          break;
        }
        if (p < u) {
          u = p;
          fired[r] = 1;
        }
      }
      d[i] = u;
    }
    return d;
  }

  // At each grid point, the maximum of tnorm(l, g). The test is >=, so a rule that ties the
  // current best is marked too, including a first q of 0.
  std::vector<double> disjunctive(const C2ArgOper& tnorm) {
    std::vector<double> d(n);
    for (int i = 0; i < n; ++i) {
      double f = 0;
      for (int r = 0; r < rb.getRuleCount(); ++r) {
        if (!enabled(r)) continue;
        const double g = consequent(r, i);
        if (g == 0) continue;
        const double l = antecedent(r, false);
        if (l == 0) continue;
        const double q = tnorm(l, g);
        if (q >= f) {
          f = q;
          fired[r] = 1;
        }
      }
      d[i] = f;
    }
    return d;
  }

  // Rules are kept in a list. While w is below T, a larger b restarts the list and w becomes
  // min(b, T). For example, with T 0.5 and degrees 0.3, 0.7 and 0.6, the list becomes {0}, then
  // {1} with w 0.5. The 0.6 rule then joins the list on equal specificity, or replaces it when its
  // specificity is smaller.
  std::vector<double> deduction() {
    const CLukasiewiczImplication implication;
    const double T = PerceptionThreshold(&rb, x.data());
    std::vector<int> list;
    double w = 0;
    double v = 0;
    for (int r = 0; r < rb.getRuleCount(); ++r) {
      if (!enabled(r)) continue;
      const double b = antecedent(r, true);
      // Written as !(b > 0), so NaN is skipped as well as zero.
      if (!(b > 0)) continue;
      if (w < T && b > w) {
        list = {r};
        v = b;
        w = b < T ? b : T;
      } else if (b == w || (w == T && b >= T)) {
        const double s = rb.m_ruleSpecificity[r];
        const double sLast = rb.m_ruleSpecificity[list.back()];
        if (s == sLast) {
          list.push_back(r);
        } else if (s < sLast) {
          list = {r};
          v = b;
        }
      }
    }
    std::vector<double> d(n, 0.0);
    // No rule was selected: the set is all zeros and no rule is marked fired.
    if (list.empty()) return d;
    for (int i = 0; i < n; ++i) {
      double u = 1;
      for (int r : list) {
        fired[r] = 1;
        const double c = consequent(r, i);
        if (c == 1) continue;
        if (c == 0) {
          // v is the degree of the rule that last restarted the list, not the degree of this rule.
          u = std::min(u, 1 - v);
          continue;
        }
        const double e = implication(antecedent(r, true), c);
        if (e == 0) {
          u = 0;
          break;
        }
        u = std::min(u, e);
      }
      d[i] = u;
    }
    return d;
  }

  // Referenced, not owned.
  CRuleBase& rb;
  std::vector<double> x;
  int n;
  // One 0/1 flag per rule, summed by firedCount.
  std::vector<int> fired;
};

}  // namespace kyntest

#endif
