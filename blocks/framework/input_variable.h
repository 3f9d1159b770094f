// The value of the input variable block: a rule-base variable over the
// block's interval, with a context of the standard evaluative expressions,
// and the crisp value of the last step. Only the input variable block builds
// it: the constructor needs the fuzzy-logic library, so it is defined in
// sorrel/sorrel_input_variable.cpp rather than in the framework, which the
// inference block links without the library. The inference and output
// variable blocks test for it and read it.
#ifndef KYN_BLOCKS_INPUT_VARIABLE_H
#define KYN_BLOCKS_INPUT_VARIABLE_H

#include "rulebase/rulebase_variable.h"

#include "framework/wrapper_base.h"

namespace kyn {

class WInputVariable : public WrapperBase {
 public:
  // Variable "InputVar" over [low, high] with 301 grid points; m_value = low.
  // Throws std::runtime_error "Value out of range" when low > high.
  WInputVariable(double low, double high);
  ~WInputVariable() override { delete m_variable; }
  WInputVariable(const WInputVariable&) = delete;
  WInputVariable& operator=(const WInputVariable&) = delete;

  CLingVariable* m_variable;  // owned, with its context
  double m_value;             // the crisp input of the last step
};

}  // namespace kyn

#endif
