/*
 * Creates and destroys linguistic variables, which own their name (freed with free) and their
 * context (deleted). newVariable builds one from a borrowed name without leaking if allocation
 * fails. matchUserTerms rates a discrete set against each user term of a basic context.
 */
#include "rulebase/rulebase_variable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "fuzzyset/fuzzyset_discrete.h"
#include "lingset/lingset_base.h"
#include "lingset/lingset_basic.h"
#include "support/text_util.h"

CLingVariable::CLingVariable(char* name, CSettings* context, int discretization,
                             int discretizationLeft)
    : m_name(name),
      m_discretization(discretization),
      m_discretizationLeft(discretizationLeft),
      m_context(context) {}

CLingVariable::~CLingVariable() {
  free(m_name);
  delete m_context;
}

std::unique_ptr<CLingVariable> kyn::detail::newVariable(const char* name,
                                                        std::unique_ptr<CSettings> context,
                                                        int points, int leftPoints) {
  OwnedText ownName(strdup(name));
  if (ownName == nullptr) throw std::bad_alloc();
  // The name copy and the context stay owned by their smart pointers until the variable exists, so
  // a throwing new frees both.
  std::unique_ptr<CLingVariable> var(
      new CLingVariable(ownName.get(), context.get(), points, leftPoints));
  ownName.release();
  context.release();
  return var;
}

// Each degree is the height of the pointwise minimum. For example, term 0.2, 0.8 against set 0.5,
// 0.6 gives minima 0.2, 0.6, so the degree is 0.6. The result is empty for other contexts.
std::vector<double> matchUserTerms(const CLingVariable& var, const CFuzzyDiscreteSet& set) {
  std::vector<double> degrees;
  const CBasicSettings* context = dynamic_cast<const CBasicSettings*>(var.m_context);
  if (context == nullptr) return degrees;

  int n = set.getMembNum(0);
  int nTerms = context->getUserTermCount();
  degrees.reserve(nTerms);
  for (int t = 0; t < nTerms; ++t) {
    // The term is sampled on the result's own grid, so the two are compared
    // point by point.
    CFuzzyDiscreteSet* sample = context->getUserTerm(t)->m_set->toDiscrete(&n);
    double h = 0.0;
    for (int j = 0; j < n; ++j) {
      double a = sample->valueAt(&j);
      double b = set.valueAt(&j);
      h = std::max(h, std::min(a, b));
    }
    delete sample;
    degrees.push_back(h);
  }
  return degrees;
}
