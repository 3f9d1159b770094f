#include "rulebase/user_term_levels.h"

#include <cstring>
#include <memory>
#include <typeinfo>

#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_new.h"
#include "rulebase/detail/context_state.h"
#include "rulebase/rulebase_variable.h"
#include "support/detail/grid_kernels.h"

namespace kyn {

namespace {

uint64_t bitsOf(double x) {
  uint64_t w;
  std::memcpy(&w, &x, sizeof w);
  return w;
}

}  // namespace

CUserTermLevels::CUserTermLevels() : m_terms(nullptr), m_valid(false) {}

CUserTermLevels::~CUserTermLevels() { delete m_terms; }

void CUserTermLevels::sample(const CLingVariable& var, const CBasicSettings& context, int n,
                             bool twoSided) {
  const int nTerms = context.getUserTermCount();
  m_samples.assign(static_cast<size_t>(nTerms) * n, 0.0);
  m_ranges.assign(2 * static_cast<size_t>(nTerms), 0);
  for (int t = 0; t < nTerms; ++t) {
    double* degrees = &m_samples[static_cast<size_t>(t) * n];
    const CUserTerm* term = context.getUserTerm(t);
    m_ranges[2 * t] = n;  // a term without a set meets nothing
    m_ranges[2 * t + 1] = -1;
    if (term == nullptr || term->m_set == nullptr) continue;
    // On a two-sided grid the term is sampled at the grid's points, as the
    // context discretises it for the rule cells that name it; elsewhere on
    // the set's own points.
    std::unique_ptr<CFuzzyDiscreteSet> sampled(
        twoSided ? static_cast<CNewLSettings&>(const_cast<CBasicSettings&>(context))
                       .discretizeUserTerm(t, var.m_discretization, var.m_discretizationLeft)
                 : term->m_set->toDiscrete(&n));
    for (int j = 0; j < n; ++j) degrees[j] = sampled->valueAt(&j);
    // Points where the term is 0 cannot raise the height.
    int first = 0;
    while (first < n && degrees[first] == 0) ++first;
    int last = n - 1;
    while (last >= first && degrees[last] == 0) --last;
    m_ranges[2 * t] = first;
    m_ranges[2 * t + 1] = last;
  }
}

void CUserTermLevels::match(const CLingVariable& var, const CFuzzyDiscreteSet& set,
                            std::vector<double>& out) {
  out.clear();
  if (m_terms == nullptr) m_terms = new kyn::detail::CTermSetsState();
  bool twoSided = false;
  const CBasicSettings* context = m_terms->basic(var.m_context, twoSided);
  if (context == nullptr) return;

  // The grid the samples are taken on, as words of the samples' state: the
  // result's points and, for the context's two-sided grid, its parts and
  // bounds and the context's class, which discretises the terms.
  const int n = set.getMembNum(0);
  uint64_t grid[8];
  int words = 0;
  grid[words++] = static_cast<uint64_t>(n);
  if (twoSided) {
    const double low = context->getUnivLow();
    const double centre = context->getCentre();
    const double high = context->getUnivHigh();
    const int right = var.m_discretization;
    const int left = var.m_discretizationLeft;
    // A result of the grid's size lies on it; any other is read on its own
    // points, as is a grid the context could not make.
    twoSided = right >= 2 && left >= 2 && right + left - 1 == n && low < centre && centre < high;
    if (twoSided) {
      grid[words++] = reinterpret_cast<uintptr_t>(&typeid(*context));
      grid[words++] = static_cast<uint64_t>(right);
      grid[words++] = bitsOf(low);
      grid[words++] = bitsOf(centre);
      grid[words++] = bitsOf(high);
    }
  }
  grid[words++] = twoSided ? 1 : 0;
  if (!m_terms->same(*context, grid, words) || !m_valid) {
    m_valid = false;
    sample(var, *context, n, twoSided);
    m_valid = true;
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
  out.reserve(nTerms);
  for (int t = 0; t < nTerms; ++t)
    out.push_back(kyn::detail::intersectionHeight(&m_samples[static_cast<size_t>(t) * n], degrees,
                                                  m_ranges[2 * t], m_ranges[2 * t + 1]));
}

}  // namespace kyn
