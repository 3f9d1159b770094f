// One double as a value between nodes: the input variable block hands its
// input signal to its node in one, the levels block's outputs are such.
#ifndef KYN_BLOCKS_W_DOUBLE_H
#define KYN_BLOCKS_W_DOUBLE_H

#include "framework/wrapper_base.h"

namespace kyn {

class WDouble : public WrapperBase {
 public:
  explicit WDouble(double value) : m_value(value) {}
  ~WDouble() override {}

  double m_value;
};

}  // namespace kyn

#endif
