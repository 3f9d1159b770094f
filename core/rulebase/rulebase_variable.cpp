#include "rulebase/rulebase_variable.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "lingset/lingset_base.h"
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
  std::unique_ptr<CLingVariable> var(
      new CLingVariable(ownName.get(), context.get(), points, leftPoints));
  ownName.release();
  context.release();
  return var;
}

std::vector<double> matchUserTerms(const CLingVariable& var, const CFuzzyDiscreteSet& set) {
  std::vector<double> degrees;
  var.m_termLevels.match(var, set, degrees);
  return degrees;
}

void matchUserTerms(const CLingVariable& var, const CFuzzyDiscreteSet& set,
                    std::vector<double>& out) {
  var.m_termLevels.match(var, set, out);
}
