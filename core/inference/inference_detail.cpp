#include "inference/inference_detail.h"

#include <stdexcept>
#include <typeinfo>

#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "lingset/lingset_base.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"

namespace inference_detail {

void checkDegreeArray(const double* degrees, int n) {
  bool inRange = true;
  for (int i = 0; i < n; ++i) inRange &= (degrees[i] >= 0) & (degrees[i] <= 1);
  if (inRange) return;
  // Report the first offender exactly as a t-norm would.
  for (int i = 0; i < n; ++i) {
    const double b = degrees[i];
    KYN_ASSERT((b >= 0) && (b <= 1));
  }
}

ReleaseTemporaries::ReleaseTemporaries(CRuleBase* rb, CFuzzyDiscreteSet** sets)
    : m_sets(sets), m_count(sets == nullptr ? 0 : rb->getSuccedentCount()) {}

ReleaseTemporaries::~ReleaseTemporaries() {
  for (int i = 0; i < m_count; ++i) {
    CFuzzyDiscreteSet* set = m_sets[i];
    if (set == nullptr || !set->isTemp()) continue;
    bool seen = false;
    for (int j = 0; j < i; ++j) seen |= m_sets[j] == set;
    if (!seen) delete set;
  }
}

void throwBeyondGrid() { throw std::runtime_error("assertion failed: index[i] < m_membNum[i]"); }

const double* gridDegrees(const CFuzzyDiscreteSet& set, int n, std::vector<double>& scratch) {
  if (set.getMembNum(0) < n) throwBeyondGrid();
  // Plain and two-sided sets keep their whole grid in m_values; any other
  // storage (a compressed set) is read point by point.
  const std::type_info& type = typeid(set);
  if (set.m_values != nullptr &&
      (type == typeid(CFuzzyDiscreteSet) || type == typeid(CFuzzyDiscreteBothsidedSet)))
    return set.m_values;
  scratch.resize(n);
  for (int i = 0; i < n; ++i) scratch[i] = set.valueAt(&i);
  return scratch.data();
}

OutputGrid::OutputGrid(CRuleBase* rb) {
  if (rb->getSuccedentCount() < 1)
    throw std::runtime_error("The rule base has no succedent variable to infer.");
  const CSettings* context = rb->getVariable(-1)->m_context;
  n = rb->getPointCount(-1);
  low = context->getUnivLow();
  high = context->getUnivHigh();
}

namespace {

[[noreturn]] void throwNotEvaluated() {
  throw std::runtime_error("The rule values have not been evaluated; prepare the rule base first.");
}

}  // namespace

RuleTable::RuleTable(CRuleBase* rb, bool withConsequents)
    : m_nAnt(rb->getAntecedentCount()),
      m_nRules(rb->getRuleCount()),
      m_grid(rb),
      m_enabled(rb->m_ruleEnabled) {
  if (m_nRules > 0 && (m_enabled == nullptr || rb->m_fired == nullptr)) throwNotEvaluated();

  m_newContext.resize(m_nAnt);
  m_antSets.resize(static_cast<size_t>(m_nAnt) * m_nRules);
  m_cellSlot.resize(m_antSets.size());
  // Rules share values: each distinct (antecedent, value) gets one slot, so
  // that its membership is computed once per inference.
  std::vector<int> slotOfValue;
  for (int k = 0; k < m_nAnt; ++k) {
    const CLingVariable* var = rb->getVariable(k);
    const int kind = var->m_context->getKind();
    m_newContext[k] = kind == 0 || kind == 1;
    slotOfValue.assign(rb->m_values.getSize(), -1);
    for (int r = 0; r < m_nRules; ++r) {
      const int index = var->m_cells.getAt(r);
      // Antecedent cells are always fuzzy values.
      const CFuzValue* value = static_cast<const CFuzValue*>(rb->getValue(index));
      if (value == nullptr || value->m_fuzzySet == nullptr) throwNotEvaluated();
      if (slotOfValue[index] < 0) {
        slotOfValue[index] = static_cast<int>(m_slotSets.size());
        m_slotSets.push_back(value->m_fuzzySet);
      }
      m_antSets[r * m_nAnt + k] = value->m_fuzzySet;
      m_cellSlot[r * m_nAnt + k] = slotOfValue[index];
    }
  }
  m_slotDegrees.resize(m_slotSets.size());

  if (!withConsequents) return;
  const CLingVariable* out = rb->getVariable(-1);
  if (out->m_context->isLinC())
    throw std::runtime_error(
        "The inference method needs fuzzy consequents; this rule base has linear-combination "
        "consequents (Takagi-Sugeno).");
  m_consequents.resize(m_nRules);
  for (int r = 0; r < m_nRules; ++r) {
    const CFuzValue* value = static_cast<const CFuzValue*>(rb->getValue(out->m_cells.getAt(r)));
    if (value == nullptr || value->m_fuzzySet == nullptr) throwNotEvaluated();
    std::vector<double> scratch;
    m_consequents[r] = gridDegrees(*value->m_fuzzySet, m_grid.n, scratch);
    if (!scratch.empty()) {
      m_scratch.push_back(std::move(scratch));
      m_consequents[r] = m_scratch.back().data();
    }
  }
}

void RuleTable::antecedentDegrees(const double* x, bool newContextsOnly, double* out) const {
  for (double& d : m_slotDegrees) d = -1;
  for (int r = 0; r < m_nRules; ++r) {
    out[r] = 0;
    if (!enabled(r)) continue;
    double a = 1;
    const int* slots = &m_cellSlot[r * m_nAnt];
    for (int k = 0; k < m_nAnt; ++k) {
      if (newContextsOnly && !m_newContext[k]) continue;
      double m = m_slotDegrees[slots[k]];
      if (m < 0) {
        m = static_cast<const CFuzzySet*>(m_slotSets[slots[k]])->membership(&x[k]);
        m_slotDegrees[slots[k]] = m;
      }
      if (m == 0) {
        a = 0;
        break;
      }
      if (m < a) a = m;
    }
    out[r] = a;
  }
}

void clearFired(CRuleBase* rb, int nRules) {
  for (int r = 0; r < nRules; ++r) rb->m_fired[r] = 0;
  rb->m_firedCount = 0;
}

void countFired(CRuleBase* rb, int nRules) {
  int count = 0;
  for (int r = 0; r < nRules; ++r) count += rb->m_fired[r] != 0;
  rb->m_firedCount = count;
}

}  // namespace inference_detail
