// The node of the input variable block: checks the crisp input against the
// variable's interval and keeps it in the block's input variable value.
#ifndef KYN_BLOCKS_SORREL_NODE_H
#define KYN_BLOCKS_SORREL_NODE_H

#include <vector>

#include "framework/input_variable.h"
#include "framework/node_base.h"

namespace kyn {

class Sorrel : public NodeBase {
 public:
  // Throws std::runtime_error "Value out of range" when low > high.
  Sorrel(double low, double high);
  ~Sorrel() override;

  // One WDouble input: its value becomes the variable's crisp value when it
  // lies in [low, high] (a NaN passes the ordered comparisons); otherwise
  // "Value out of range" and the stored value stays.
  void process(const std::vector<WrapperBase*>& inputs) override;

  WInputVariable* m_inputVariable;  // owned; also output element 0
};

}  // namespace kyn

#endif
