// The node of the levels block: for each user term of the output variable's
// context, the height of the term's intersection with the inference result.
#ifndef KYN_BLOCKS_LEVELS_NODE_H
#define KYN_BLOCKS_LEVELS_NODE_H

#include <vector>

#include "framework/node_base.h"

namespace kyn {

class WInferenceResult;

class Levels : public NodeBase {
 public:
  Levels() {}
  // Deletes the WDouble outputs.
  ~Levels() override;

  // inputs[0] a WInferenceResult (borrowed).
  void process(const std::vector<WrapperBase*>& inputs) override;
  // One WDouble output per user term of the result's succedent 0, created on
  // demand and reused while the count stays the same.
  void computeLevels(const WInferenceResult& result);

 private:
  // The degrees of the last step (the output variable keeps the user
  // terms' samples from step to step).
  std::vector<double> m_degrees;
};

}  // namespace kyn

#endif
