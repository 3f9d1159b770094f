// Inference methods for crisp inputs: fuzzy approximation in conjunctive and
// disjunctive form and perception-based logical deduction.
//
// Each rule's antecedent degree depends on the inputs only, so it is computed
// once per inference; the grid is then walked rule by rule (grid_kernels.h).
// For every grid point the rules still meet in index order, so results and
// fired flags are those of a point-by-point walk. The rules come from the
// rule base's rule table, built once per preparation; the disjunctive form
// and logical deduction walk the grid once per consequent value rather than
// once per rule, and the disjunctive form only where that consequent is not
// 0, where alone it can change the result.
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "inference/detail/method_support.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_base.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_new.h"
#include "rulebase/detail/rule_table.h"
#include "rulebase/rulebase_base.h"
#include "support/detail/grid_kernels.h"
#include "support/kassert.h"

using namespace kyn::detail;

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

// --- the methods on a degree array of the grid's n points ----------------------

// Conjunctive form: u starts at 1; each enabled rule of non-zero degree
// lowers the points where its implication is smaller.
void conjunctive(CRuleBase* rb, RuleTable& rules, const double* inputs, double* u) {
  const int n = rules.m_grid.n;
  for (int i = 0; i < n; ++i) u[i] = 1;
  clearFired(rb, rules.m_nRules);
  rules.antecedentDegrees(inputs, true);
  const double* degree = rules.degrees();
  for (int r = 0; r < rules.m_nRules; ++r) {
    if (!rules.enabled(r)) continue;
    const double a = degree[r];
    if (a == 0) continue;
    rules.useGroup(rules.groupOf(r));
    const double* c = rules.consequent(r);
    bool fired;
    if ((a >= 0) && (a <= 1) && rules.groupInRange(rules.groupOf(r))) {
      fired = conjunctiveRule(a, c, u, n);
    } else {
      // A degree out of range: point by point, so that the implication's
      // check reports the first point that reads it.
      fired = false;
      for (int i = 0; i < n; ++i) {
        if (c[i] == 1 || u[i] == 0) continue;
        const double p = lukasiewiczImplication(a, c[i]);
        if (p < u[i]) {
          u[i] = p;
          fired = true;
        }
      }
    }
    if (fired) rb->m_fired[r] = 1;
  }
  countFired(rb, rules.m_nRules);
}

// The t-norm of the disjunctive form's selector, as the point loops compute
// it (grid_kernels.cpp).
double tnormOf(int tnorm, double l, double c) {
  switch (tnorm) {
    case 1:
      return l * c;
    case 2: {
      const double t = l + c - 1;
      return t > 0 ? t : 0;
    }
    default:
      return c < l ? c : l;
  }
}

// Disjunctive form rule by rule: f starts at 0; each enabled rule of
// non-zero degree takes the points where its clipped consequent reaches the
// maximum so far.
void disjunctiveByRule(CRuleBase* rb, RuleTable& rules, int tnorm, double* f) {
  const int n = rules.m_grid.n;
  for (int i = 0; i < n; ++i) f[i] = 0;
  clearFired(rb, rules.m_nRules);
  const double* degree = rules.degrees();
  for (int r = 0; r < rules.m_nRules; ++r) {
    if (!rules.enabled(r)) continue;
    const double l = degree[r];
    if (l == 0) continue;
    KYN_ASSERT((l >= 0) && (l <= 1));
    rules.useGroup(rules.groupOf(r));
    const double* c = rules.consequent(r);
    // Beyond this range the consequent is 0, where no point is taken.
    const int from = rules.consequentFirst(r);
    const int to = rules.consequentLast(r);
    // Every consequent degree the t-norm meets is checked first.
    if (!rules.groupInRange(rules.groupOf(r))) checkDegreeArray(c + from, to - from + 1);
    if (disjunctiveRule(tnorm, l, c, f, from, to)) rb->m_fired[r] = 1;
  }
  countFired(rb, rules.m_nRules);
}

// Disjunctive form, one pass per consequent group. The t-norms grow with the
// antecedent degree (also as rounded), so the rules of a group together
// give the group's consequent clipped at their highest degree: f is the
// rule-by-rule result. A rule fired when, in the walk rule by rule, it
// reached the maximum of the rules before it at some point; reaching the
// final maximum there is enough, since that is at least as high. A rule
// that does not reach it (a lower degree in a group clipped higher, say)
// may still have fired earlier in the walk: then the walk is done rule by
// rule.
void disjunctive(CRuleBase* rb, RuleTable& rules, const double* inputs, int tnorm, double* f) {
  // Cleared before the degrees are read: an input they refuse leaves no
  // flags of the previous inference behind.
  clearFired(rb, rules.m_nRules);
  rules.antecedentDegrees(inputs, false);
  const double* degree = rules.degrees();
  double* level = rules.groupLevels();
  const int nGroups = rules.groupCount();
  for (int g = 0; g < nGroups; ++g) level[g] = 0;
  for (int r = 0; r < rules.m_nRules; ++r) {
    const double l = degree[r];  // 0 for a disabled rule
    if (l == 0) continue;
    const int g = rules.groupOf(r);
    rules.useGroup(g);
    // Degrees out of range: rule by rule, with the checks where they stand.
    if (!((l >= 0) && (l <= 1)) || !rules.groupInRange(g))
      return disjunctiveByRule(rb, rules, tnorm, f);
    if (l > level[g]) level[g] = l;
  }
  const int n = rules.m_grid.n;
  for (int i = 0; i < n; ++i) f[i] = 0;
  for (int g = 0; g < nGroups; ++g) {
    if (level[g] == 0) continue;
    const int r = rules.groupRule(g);
    disjunctiveRule(tnorm, level[g], rules.consequent(r), f, rules.consequentFirst(r),
                    rules.consequentLast(r));
  }
  for (int r = 0; r < rules.m_nRules; ++r) {
    const double l = degree[r];
    if (l == 0) continue;
    // The consequent's peak first: there a rule of its group's highest
    // degree usually reaches the maximum.
    const double* c = rules.consequent(r);
    const int peak = rules.groupPeak(rules.groupOf(r));
    const bool atPeak = peak >= 0 && tnormOf(tnorm, l, c[peak]) >= f[peak];
    if (!atPeak &&
        !disjunctiveReaches(tnorm, l, c, f, rules.consequentFirst(r), rules.consequentLast(r)))
      return disjunctiveByRule(rb, rules, tnorm, f);
    rb->m_fired[r] = 1;
  }
  countFired(rb, rules.m_nRules);
}

// The selection of perception-based logical deduction: the rules fired to
// the highest level up to the threshold; among them those with the smallest
// specificity number (the most specific rules) conclude. Clears the fired
// flags; the list is the first `count` entries of the rule table's buffer,
// headed by a rule of degree v.
void selectRules(CRuleBase* rb, RuleTable& rules, const double* inputs, int& count, double& v) {
  clearFired(rb, rules.m_nRules);
  const double threshold = PerceptionThreshold(rb, inputs);

  rules.antecedentDegrees(inputs, true);
  const double* degree = rules.degrees();
  int* list = rules.ruleList();
  count = 0;  // rule indexes in list, all of one specificity
  double level = 0;
  v = 0;
  for (int r = 0; r < rules.m_nRules; ++r) {
    if (!rules.enabled(r)) continue;
    const double b = degree[r];
    if (!(b > 0)) continue;
    if (level < threshold && b > level) {
      list[0] = r;
      count = 1;
      v = b;
      level = b < threshold ? b : threshold;
    } else if (b == level || (level == threshold && b >= threshold)) {
      if (count == 0) {
        // Only with a threshold of 0: the first such rule opens the list.
        list[0] = r;
        count = 1;
        v = b;
        continue;
      }
      const double s = rb->m_ruleSpecificity[r];
      const double sLast = rb->m_ruleSpecificity[list[count - 1]];
      if (s == sLast) {
        list[count++] = r;
      } else if (s < sLast) {
        list[0] = r;
        count = 1;
        v = b;
      }
    }
  }
}

// Whether the conclusion of the selected rules is the minimum of their
// values, one pass per consequent group: every listed degree and consequent
// lies in [0, 1].
bool listInRange(RuleTable& rules, int count) {
  const double* degree = rules.degrees();
  const int* list = rules.ruleList();
  bool inRange = true;
  for (int q = 0; q < count; ++q) rules.useGroup(rules.groupOf(list[q]));
  for (int q = 0; q < count && inRange; ++q) {
    const double a = degree[list[q]];
    inRange = (a >= 0) && (a <= 1) && rules.groupInRange(rules.groupOf(list[q]));
  }
  return inRange;
}

// Deduction over the listed rules when every degree lies in [0, 1]. A
// rule's values fall as its degree rises (also as rounded), so the listed
// rules of one consequent group together give the values of the highest
// degree among them: one pass per group.
void deductionByGroups(CRuleBase* rb, RuleTable& rules, int count, double v, double* u) {
  const int n = rules.m_grid.n;
  const double* degree = rules.degrees();
  const int* list = rules.ruleList();
  double* level = rules.groupLevels();
  for (int q = 0; q < count; ++q) level[rules.groupOf(list[q])] = -1;
  for (int q = 0; q < count; ++q) {
    const int r = list[q];
    if (n > 0) rb->m_fired[r] = 1;
    double& l = level[rules.groupOf(r)];
    if (degree[r] > l) l = degree[r];
  }
  bool first = true;
  for (int q = 0; q < count; ++q) {
    const int g = rules.groupOf(list[q]);
    if (level[g] < 0) continue;  // the group's pass is done
    deductionRule(level[g], v, rules.consequent(list[q]), u, n, first);
    first = false;
    level[g] = -1;
  }
}

// Deduction over the listed rules point by point, with the implication's
// checks: the path of a degree outside [0, 1], which they report.
void deductionPointByPoint(CRuleBase* rb, RuleTable& rules, int count, double v, double* u) {
  const int n = rules.m_grid.n;
  const double* degree = rules.degrees();
  const int* list = rules.ruleList();
  for (int i = 0; i < n; ++i) {
    double ui = 1;
    for (int q = 0; q < count; ++q) {
      const int r = list[q];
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

// Perception-based logical deduction into u (n points).
void deduction(CRuleBase* rb, RuleTable& rules, const double* inputs, double* u) {
  int count;
  double v;  // degree of the rule heading the list
  selectRules(rb, rules, inputs, count, v);
  if (count == 0) {
    for (int i = 0; i < rules.m_grid.n; ++i) u[i] = 0;
  } else if (listInRange(rules, count)) {
    // With every degree in [0, 1] no implication is 0 (1 - a + c > 0 where
    // c is not 0), so every point meets every listed rule: each rule is
    // fired and the point's degree is the minimum of the rules' values.
    deductionByGroups(rb, rules, count, v, u);
  } else {
    deductionPointByPoint(rb, rules, count, v, u);
  }
  countFired(rb, rules.m_nRules);
}

// Throws unless a conclusion set holds the grid's N points (a two-sided
// grid without a usable left part cannot).
void checkConclusionPoints(const CFuzzyDiscreteSet& set, int n) {
  if (set.m_totalMembNum != n)
    throw std::runtime_error("The two-sided succedent has no usable left grid part.");
}

// Whether `set` is what CreateConclusionSet (two-sided) or a plain result
// (one-sided) would make now.
bool isConclusionShape(const CFuzzyDiscreteSet* set, CRuleBase* rb, bool conclusion,
                       const OutputGrid& grid) {
  if (set == nullptr || set->m_universe == nullptr || set->m_universe->m_dim != 1) return false;
  const CInterval& b = set->m_universe->m_bounds[0];
  if (!(b.low == grid.low && b.high == grid.high)) return false;
  const CSettings* context = rb->getVariable(-1)->m_context;
  if (conclusion && context->getKind() == CONTEXT_NEW_BOTHSIDED) {
    if (typeid(*set) != typeid(CFuzzyDiscreteBothsidedSet)) return false;
    const CFuzzyDiscreteBothsidedSet* both = static_cast<const CFuzzyDiscreteBothsidedSet*>(set);
    return both->m_rightMembNum[0] == rb->getRightPointCount(-1) &&
           both->m_leftMembNum[0] == rb->getLeftPointCount(-1) &&
           both->m_center[0] == context->getCentre();
  }
  return typeid(*set) == typeid(CFuzzyDiscreteSet) && set->m_totalMembNum == grid.n;
}

}  // namespace

CFuzzyDiscreteSet* LLogInfCrisp(CRuleBase* rb, const double* inputs) {
  rb->setInputs(inputs);
  RuleTable& rules = RuleTable::of(rb, true);
  std::unique_ptr<CFuzzyDiscreteSet> result = newPlainResult(rules.m_grid, 1.0);
  conjunctive(rb, rules, inputs, result->m_values);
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
      case CONTEXT_NEW: {
        const double t = static_cast<const CNewLSettings*>(context)->m_typical;
        v = x < t ? (t - x) * h / (t - lo) + base : (x - t) * h / (hi - t) + base;
        break;
      }
      case CONTEXT_NEW_BOTHSIDED: {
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
  if (context->getKind() == CONTEXT_NEW_BOTHSIDED)
    return new CFuzzyDiscreteBothsidedSet(rb->getRightPointCount(-1), rb->getLeftPointCount(-1),
                                          0.0, low, high, context->getCentre());
  return new CFuzzyDiscreteSet(rb->getPointCount(-1), 0.0, low, high);
}

CFuzzyDiscreteSet* LLogInfPreCrisp(CRuleBase* rb, const double* inputs) {
  rb->setInputs(inputs);
  RuleTable& rules = RuleTable::of(rb, true);
  clearFired(rb, rules.m_nRules);
  std::unique_ptr<CFuzzyDiscreteSet> result(CreateConclusionSet(rb));
  checkConclusionPoints(*result, rules.m_grid.n);
  deduction(rb, rules, inputs, result->m_values);
  return handOver(result);
}

CFuzzyDiscreteSet* FunctionalApproximation(CRuleBase* rb, const double* inputs, int tnorm) {
  rb->setInputs(inputs);
  RuleTable& rules = RuleTable::of(rb, true);
  std::unique_ptr<CFuzzyDiscreteSet> result = newPlainResult(rules.m_grid, 0.0);
  disjunctive(rb, rules, inputs, tnorm, result->m_values);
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

namespace kyn::detail {

bool deductionKey(CRuleBase* rb, const double* inputs, std::vector<double>& key) {
  rb->setInputs(inputs);
  RuleTable& rules = RuleTable::of(rb, true);
  const int n = rules.m_grid.n;
  int count;
  double v;
  selectRules(rb, rules, inputs, count, v);
  if (count > 0 && !listInRange(rules, count)) return false;
  // The conclusion: all 0 without a listed rule, else the minimum over the
  // listed consequent groups of their values at the group's highest listed
  // degree, with v.
  const double* degree = rules.degrees();
  const int* list = rules.ruleList();
  key.clear();
  key.push_back(count > 0 ? v : -1);
  for (int q = 0; q < count; ++q) {
    const int r = list[q];
    if (n > 0) rb->m_fired[r] = 1;
    key.push_back(rules.groupOf(r));
    key.push_back(degree[r]);
  }
  countFired(rb, rules.m_nRules);
  return true;
}

bool ruleDegreesKey(CRuleBase* rb, InferenceFunction method, const double* inputs,
                    std::vector<double>& key) {
  double code;
  if (method == &LZadInfCrisp)
    code = 0;
  else if (method == &LZadInfCrispProd)
    code = 1;
  else if (method == &LZadInfCrispLuk)
    code = 2;
  else if (method == &LLogInfCrisp)
    code = 3;
  else
    return false;
  rb->setInputs(inputs);
  RuleTable& rules = RuleTable::of(rb, true);
  rules.antecedentDegrees(inputs, method == &LLogInfCrisp);
  const double* degree = rules.degrees();
  key.clear();
  key.push_back(code);
  for (int r = 0; r < rules.m_nRules; ++r) {
    const double d = degree[r];  // 0 for a disabled rule
    if (d == 0) continue;
    const int g = rules.groupOf(r);
    rules.useGroup(g);
    if (!((d >= 0) && (d <= 1)) || !rules.groupInRange(g)) return false;
    key.push_back(r);
    key.push_back(d);
  }
  return true;
}

bool inferCrispInto(CRuleBase* rb, InferenceFunction method, const double* inputs,
                    CFuzzyDiscreteSet*& set) {
  int tnorm = -1;
  if (method == &LZadInfCrisp)
    tnorm = 0;
  else if (method == &LZadInfCrispProd)
    tnorm = 1;
  else if (method == &LZadInfCrispLuk)
    tnorm = 2;
  else if (method != &LLogInfCrisp && method != &LLogInfPreCrisp)
    return false;
  const bool conclusion = method == &LLogInfPreCrisp;

  rb->setInputs(inputs);
  RuleTable& rules = RuleTable::of(rb, true);
  if (conclusion) clearFired(rb, rules.m_nRules);
  if (!isConclusionShape(set, rb, conclusion, rules.m_grid)) {
    std::unique_ptr<CFuzzyDiscreteSet> fresh(
        conclusion ? CreateConclusionSet(rb) : newPlainResult(rules.m_grid, 0.0).release());
    delete set;
    set = fresh.release();
  }
  if (conclusion) {
    checkConclusionPoints(*set, rules.m_grid.n);
    deduction(rb, rules, inputs, set->m_values);
  } else if (tnorm >= 0) {
    disjunctive(rb, rules, inputs, tnorm, set->m_values);
  } else {
    conjunctive(rb, rules, inputs, set->m_values);
  }
  return true;
}

}  // namespace kyn::detail
