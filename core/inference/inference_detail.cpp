/*
 * Provides helpers shared by the inference methods: range checks on degree arrays, a scope guard
 * that deletes temporary result sets, a flat view of a set's grid degrees, the output grid, and
 * fired-flag bookkeeping. The pointer gridDegrees returns is either the set's own m_values or the
 * caller's scratch vector, so scratch must outlive any use of it.
 */
#include "inference/inference_detail.h"

#include <stdexcept>
#include <typeinfo>

#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "lingset/lingset_base.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"

namespace inference_detail {

void checkDegreeArray(const double* degrees, int n) {
  bool inRange = true;
  // Bitwise & avoids branching in the fast pass; a NaN fails both comparisons, so it also sends
  // the array to the asserting pass.
  for (int i = 0; i < n; ++i) inRange &= (degrees[i] >= 0) & (degrees[i] <= 1);
  if (inRange) return;
  // Report the first offender exactly as a t-norm would.
  for (int i = 0; i < n; ++i) {
    const double b = degrees[i];
    KYN_ASSERT((b >= 0) && (b <= 1));
  }
}

// A null array gives a count of 0, so the destructor does nothing.
ReleaseTemporaries::ReleaseTemporaries(CRuleBase* rb, CFuzzyDiscreteSet** sets)
    : m_sets(sets), m_count(sets == nullptr ? 0 : rb->getSuccedentCount()) {}

ReleaseTemporaries::~ReleaseTemporaries() {
  for (int i = 0; i < m_count; ++i) {
    CFuzzyDiscreteSet* set = m_sets[i];
    if (set == nullptr || !set->isTemp()) continue;
    bool seen = false;
    // One object may fill several slots; it is deleted only at its first slot. For {A, A, B}, slot
    // 1 sees A at slot 0 and skips it.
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
  // The type must match exactly, so a derived type is copied point by point even when it has
  // m_values.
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

void clearFired(CRuleBase* rb, int nRules) {
  for (int r = 0; r < nRules; ++r) rb->m_fired[r] = 0;
  rb->m_firedCount = 0;
}

void countFired(CRuleBase* rb, int nRules) {
  int count = 0;
  // Each nonzero flag counts once, whatever its value.
  for (int r = 0; r < nRules; ++r) count += rb->m_fired[r] != 0;
  rb->m_firedCount = count;
}

}  // namespace inference_detail
