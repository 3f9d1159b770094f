#include "rulebase/rulebase_variable.h"

#include <cstdlib>

#include "lingset/lingset_base.h"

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

std::vector<double> matchUserTerms(const CLingVariable& var, const CFuzzyDiscreteSet& set) {
  std::vector<double> degrees;
  var.m_termLevels.match(var, set, degrees);
  return degrees;
}

void matchUserTerms(const CLingVariable& var, const CFuzzyDiscreteSet& set,
                    std::vector<double>& out) {
  var.m_termLevels.match(var, set, out);
}
