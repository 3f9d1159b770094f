// CRuleBase: the constructors that build variables and rules of their own.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "array.h"
#include "fuzzyset/universe.h"
#include "lingset/lingset_base.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_linc.h"
#include "lingset/lingset_new.h"
#include "rulebase/method_types.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_rulelist.h"
#include "rulebase/rulebase_variable.h"

namespace {

using kyn::detail::newVariable;

// Appends var to one of the rule base's variable arrays; the array owns it
// only once it holds it.
void appendVariable(CDynPtrArray& vars, std::unique_ptr<CLingVariable> var) {
  vars.putAt(vars.getSize(), var.get());
  var.release();
}

// The one-sided context over [0, 1] of the starting rule base.
std::unique_ptr<CSettings> newUnitContext(CExprModel* model) {
  return std::unique_ptr<CSettings>(new CNewLSettings(model, 0.0, 1.0, 0.4));
}

}  // namespace

CRuleBase::CRuleBase(CExprModel* model, int nAnt, int nSuc, char** names, int* roles,
                     const CUniverse* ranges, int points) {
  setDefaults();
  try {
    build(model, nAnt + nSuc, names, roles, ranges, points);
  } catch (...) {
    releaseAll();
    throw;
  }
}

void CRuleBase::build(CExprModel* model, int nVars, char** names, int* roles,
                      const CUniverse* ranges, int points) {
  m_description = strdup("Ahoj");
  for (int i = 0; i < nVars; ++i) {
    // A variable of another role is not added, so nothing is built for it.
    if (roles[i] != 0 && roles[i] != 1) continue;
    const CInterval& range = ranges->getBounds(i);
    double low = range.low;
    double high = range.high;
    std::unique_ptr<CSettings> context;
    int left;
    if (low < 0) {
      // Symmetric two-sided scale around 0 with the same grid on each side.
      context.reset(new CNewLBothsidedSettings(model, 0.0, high, -high, 0.4 * high, -0.4 * high));
      left = points;
    } else {
      context.reset(new CNewLSettings(model, low, high, low + 0.4 * (high - low)));
      left = 0;
    }
    appendVariable(roles[i] == 0 ? m_antecedents : m_succedents,
                   newVariable(names[i], std::move(context), points, left));
  }
  m_infMethod = kyn::detail::defaultInferenceMethod(DESCRIPTION_LINGUISTIC);
  sizeRuleBuffers(0);
  sizeInputs();  // one item per antecedent actually added
  m_name = strdup("Default name");
}

CRuleBase::CRuleBase(int type, CExprModel* model) {
  setDefaults();
  try {
    buildStarting(type, model);
  } catch (...) {
    releaseAll();
    throw;
  }
}

void CRuleBase::buildStarting(int type, CExprModel* model) {
  m_description = strdup("Enter your description of the rulebase here.");
  m_name = strdup("Default name");
  m_typeOfDescription = type;
  appendVariable(m_antecedents, newVariable("X", newUnitContext(model), 301, 0));
  CRuleStrings rule;
  rule.m_terms.push_back("me");
  if (type == DESCRIPTION_LINGUISTIC) {
    appendVariable(m_succedents, newVariable("Y", newUnitContext(model), 301, 0));
    m_infMethod = kyn::detail::defaultInferenceMethod(DESCRIPTION_LINGUISTIC);
    rule.m_terms.push_back("me");
  } else {
    appendVariable(m_succedents,
                   newVariable("Y", std::unique_ptr<CSettings>(new CLinCSettings()), 301, 0));
    m_infMethod = kyn::detail::defaultInferenceMethod(DESCRIPTION_TAKAGI_SUGENO);
    rule.m_terms.push_back("0.5");
  }
  CRuleList list(true);
  list.AddRule(rule);
  setRules(list);
}
