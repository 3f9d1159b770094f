// The result of one inference: the fuzzy set an output variable block
// computed and the rule base it came from. Read by the levels block and, as a
// fuzzy input, by the output variable block of a following inference system.
#ifndef KYN_BLOCKS_INFERENCE_RESULT_H
#define KYN_BLOCKS_INFERENCE_RESULT_H

#include "fuzzyset/fuzzyset_discrete.h"

#include "framework/wrapper_base.h"

class CRuleBase;

namespace kyn {

class WInferenceResult : public WrapperBase {
 public:
  WInferenceResult() : m_ruleBase(nullptr), m_set(nullptr) {}
  ~WInferenceResult() override { delete m_set; }
  WInferenceResult(const WInferenceResult&) = delete;
  WInferenceResult& operator=(const WInferenceResult&) = delete;

  CRuleBase*
      m_ruleBase;  // borrowed from the rule base block's WRules; null until the first inference
  CFuzzyDiscreteSet* m_set;  // owned; over succedent 0's universe; null until the first inference
};

}  // namespace kyn

#endif
