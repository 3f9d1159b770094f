// The node of the rule base block: owns the rule base loaded from the
// block's file and offers it, unchanged, at every step.
#ifndef KYN_BLOCKS_TAMBOUR_NODE_H
#define KYN_BLOCKS_TAMBOUR_NODE_H

#include <string>
#include <vector>

#include "framework/node_base.h"
#include "framework/rules.h"

namespace kyn {

class Tambour : public NodeBase {
 public:
  // Loads the file; the reader's errors pass through.
  explicit Tambour(const std::string& path);
  ~Tambour() override;

  // Takes no inputs; the output stays the same for the whole run.
  void process(const std::vector<WrapperBase*>& inputs) override;

  WRules* m_rules;  // owned; also output element 0
};

}  // namespace kyn

#endif
