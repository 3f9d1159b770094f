/*
 * Shared helpers for the inference methods: a range check over degree arrays, a guard that deletes
 * the temporary sets of a defuzzification's sequence, and the reset and recount of a rule base's
 * fired flags and count.
 */
#include "inference/detail/method_support.h"

#include <cstring>
#include <stdexcept>
#include <typeinfo>

#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "lingset/lingset_base.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"

namespace kyn::detail {

void checkDegreeArray(const double* degrees, int n) {
  bool inRange = true;
  // Non-short-circuit & checks every element without a branch each; a NaN fails both comparisons,
  // so it counts as out of range.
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
    // A set listed under several succedents is deleted only at its first index.
    for (int j = 0; j < i; ++j) seen |= m_sets[j] == set;
    if (!seen) delete set;
  }
}

void clearFired(CRuleBase* rb, int nRules) {
  // The guard keeps a negative count from becoming a huge size_t length.
  if (nRules > 0) std::memset(rb->m_fired, 0, static_cast<size_t>(nRules));
  rb->m_firedCount = 0;
}

void countFired(CRuleBase* rb, int nRules) {
  // A local copy of the pointer: the flags are chars, which may alias it.
  const char* fired = rb->m_fired;
  int count = 0;
  for (int r = 0; r < nRules; ++r) count += fired[r] != 0;
  rb->m_firedCount = count;
}

}  // namespace kyn::detail
