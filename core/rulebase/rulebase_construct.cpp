// CRuleBase: the constructors that build variables and rules of their own.
#include <cstdlib>
#include <cstring>

#include "fuzzyset/universe.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_linc.h"
#include "lingset/lingset_new.h"
#include "rulebase/rulebase_base.h"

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
    CSettings* context;
    int left;
    if (low < 0) {
      // Symmetric two-sided scale around 0 with the same grid on each side.
      context = new CNewLBothsidedSettings(model, 0.0, high, -high, 0.4 * high, -0.4 * high);
      left = points;
    } else {
      context = new CNewLSettings(model, low, high, low + 0.4 * (high - low));
      left = 0;
    }
    CLingVariable* var = new CLingVariable(strdup(names[i]), context, points, left);
    CDynPtrArray& vars = roles[i] == 0 ? m_antecedents : m_succedents;
    vars.putAt(vars.getSize(), var);
  }
  m_infMethod = &LLogInfPreCrisp;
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
  m_antecedents.putAt(0, new CLingVariable(strdup("X"), new CNewLSettings(model, 0.0, 1.0, 0.4),
                                           301, 0));
  CRuleStrings rule;
  rule.m_terms.push_back("me");
  if (type == 0) {
    m_succedents.putAt(0, new CLingVariable(strdup("Y"), new CNewLSettings(model, 0.0, 1.0, 0.4),
                                            301, 0));
    m_infMethod = &LLogInfPreCrisp;
    rule.m_terms.push_back("me");
  } else {
    m_succedents.putAt(0, new CLingVariable(strdup("Y"), new CLinCSettings(), 301, 0));
    m_infMethod = takagiSugenoInference();
    rule.m_terms.push_back("0.5");
  }
  CRuleList list(true);
  list.AddRule(rule);
  setRules(list);
}
