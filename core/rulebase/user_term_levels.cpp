#include "rulebase/user_term_levels.h"

#include <memory>
#include <typeinfo>

#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "lingset/lingset_basic.h"
#include "rulebase/rulebase_variable.h"
#include "support/detail/grid_kernels.h"

namespace kyn {

CUserTermLevels::CUserTermLevels()
    : m_terms(kyn::detail::CContextState::USER_TERMS), m_stamp(), m_points(-1) {}

void CUserTermLevels::sample(const CLingVariable& var, int n) {
  const CBasicSettings* context = static_cast<const CBasicSettings*>(var.m_context);
  const int nTerms = context->getUserTermCount();
  m_samples.assign(static_cast<size_t>(nTerms) * n, 0.0);
  m_ranges.assign(2 * static_cast<size_t>(nTerms), 0);
  m_points = -1;  // until every term is sampled
  for (int t = 0; t < nTerms; ++t) {
    // Sampled as matchUserTerms samples it, and read the way it reads it.
    std::unique_ptr<CFuzzyDiscreteSet> sample(context->getUserTerm(t)->m_set->toDiscrete(&n));
    double* degrees = &m_samples[static_cast<size_t>(t) * n];
    for (int j = 0; j < n; ++j) degrees[j] = sample->valueAt(&j);
    // Points where the term is 0 cannot raise the height.
    int first = 0;
    while (first < n && degrees[first] == 0) ++first;
    int last = n - 1;
    while (last >= first && degrees[last] == 0) --last;
    m_ranges[2 * t] = first;
    m_ranges[2 * t + 1] = last;
  }
  m_points = n;
}

void CUserTermLevels::match(const CLingVariable& var, const CFuzzyDiscreteSet& set,
                            std::vector<double>& out) {
  out.clear();
  const CBasicSettings* context = dynamic_cast<const CBasicSettings*>(var.m_context);
  if (context == nullptr) return;

  const int n = set.getMembNum(0);
  const kyn::detail::CStamp stamp = m_terms.refresh(var);
  if (stamp != m_stamp || n != m_points) {
    m_stamp = kyn::detail::CStamp();
    sample(var, n);
    m_stamp = stamp;
  }

  // The set's degrees as a flat array: plain and two-sided sets keep their
  // whole grid in place; any other storage is read through valueAt.
  const double* degrees = set.m_values;
  if (degrees == nullptr || (typeid(set) != typeid(CFuzzyDiscreteSet) &&
                             typeid(set) != typeid(CFuzzyDiscreteBothsidedSet))) {
    m_degrees.resize(n);
    for (int j = 0; j < n; ++j) m_degrees[j] = set.valueAt(&j);
    degrees = m_degrees.data();
  }
  const int nTerms = context->getUserTermCount();
  for (int t = 0; t < nTerms; ++t)
    out.push_back(kyn::detail::intersectionHeight(&m_samples[static_cast<size_t>(t) * n], degrees,
                                                  m_ranges[2 * t], m_ranges[2 * t + 1]));
}

}  // namespace kyn
