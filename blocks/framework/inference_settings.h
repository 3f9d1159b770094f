// What the inference block hands to the output variable block: the rule base,
// the input vector and the chosen inference method. Header-only for the same
// reason as the input vectors (framework/inference_inputs.h).
#ifndef KYN_BLOCKS_INFERENCE_SETTINGS_H
#define KYN_BLOCKS_INFERENCE_SETTINGS_H

#include "framework/wrapper_base.h"

namespace kyn {

class WInferenceInputVector;
class WRules;

class WInferenceSettings : public WrapperBase {
 public:
  explicit WInferenceSettings(int method) : m_inputs(nullptr), m_rules(nullptr), m_method(method) {}
  // Deletes nothing: both pointers belong to other owners.
  ~WInferenceSettings() override {}
  WInferenceSettings(const WInferenceSettings&) = delete;
  WInferenceSettings& operator=(const WInferenceSettings&) = delete;

  WInferenceInputVector*
      m_inputs;     // borrowed from the inference block's pointer work; null until set
  WRules* m_rules;  // borrowed from the rule base block; null until set
  int m_method;     // 0-based row of g_crispInfMethods, unchecked (see Pelmet)
};

}  // namespace kyn

#endif
