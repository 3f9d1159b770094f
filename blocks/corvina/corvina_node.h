// The node of the inference block: joins the rule base of its first input and
// the input vector of its second input into the inference settings.
#ifndef KYN_BLOCKS_CORVINA_NODE_H
#define KYN_BLOCKS_CORVINA_NODE_H

#include <vector>

#include "framework/node_base.h"

namespace kyn {

class WInferenceSettings;

class Corvina : public NodeBase {
 public:
  // method: 0-based row of the crisp inference table, stored unchecked.
  explicit Corvina(int method);
  ~Corvina() override;

  // inputs[0] a WRules, inputs[1] a WInferenceInputVector whose size is the
  // rule base's antecedent count (both borrowed).
  void process(const std::vector<WrapperBase*>& inputs) override;

  WInferenceSettings* m_settings;  // owned; also output element 0
};

}  // namespace kyn

#endif
