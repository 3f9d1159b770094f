// The value of the rule base block: the rule base loaded from its file. Only
// the rule base block builds it: the constructor needs the rule-base reader,
// so it is defined in tambour/tambour_rules.cpp rather than in the framework,
// which the inference block links without the library. The inference, output
// variable and levels blocks test for it and use the rule base through it.
#ifndef KYN_BLOCKS_RULES_H
#define KYN_BLOCKS_RULES_H

#include <string>

#include "rulebase/rulebase_base.h"

#include "framework/wrapper_base.h"

namespace kyn {

class WRules : public WrapperBase {
 public:
  // Loads the rule-base file with the process-wide default hedge model;
  // the reader's errors pass through.
  explicit WRules(const std::string& path);
  ~WRules() override { delete m_ruleBase; }
  WRules(const WRules&) = delete;
  WRules& operator=(const WRules&) = delete;

  CRuleBase* m_ruleBase;  // owned; other blocks rewrite it during a run
};

}  // namespace kyn

#endif
