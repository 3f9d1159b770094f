// CRuleBase read from a rule-base file (kept apart from the other
// constructors so that programs without the reader need not link it).
#include "rulebase/rulebase_base.h"

CRuleBase::CRuleBase(const char* path, CExprModel* model) {
  setDefaults();
  try {
    readFile(path, model);
  } catch (...) {
    releaseAll();
    throw;
  }
}
