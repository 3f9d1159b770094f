// The inputs an inference block collects on its second port, one per
// antecedent: either crisp input variables or the results of preceding
// inference systems (fuzzy inputs). The vectors borrow their items from the
// blocks that own them; an item is null when its handle had address 0 or
// named an object of another kind, and the output variable block reports
// such an item instead of reading through it.
//
// Shared by two plug-ins: the inference block builds the vectors, the output
// variable block tests for them and reads them. Header-only with inline
// destructors, so each gets the type records and neither links the other's
// code.
#ifndef KYN_BLOCKS_INFERENCE_INPUTS_H
#define KYN_BLOCKS_INFERENCE_INPUTS_H

#include <vector>

#include "framework/wrapper_base.h"

namespace kyn {

class WInputVariable;
class WInferenceResult;

class WInferenceInputVector : public WrapperBase {
 public:
  ~WInferenceInputVector() override {}
  // The number of items; the base holds none.
  virtual int size() const { return 0; }
};

// Crisp inputs: the input variables of the input variable blocks.
class WInputVariableVector : public WInferenceInputVector {
 public:
  explicit WInputVariableVector(int n) : m_items(n, nullptr) {}
  ~WInputVariableVector() override {}
  int size() const override { return static_cast<int>(m_items.size()); }

  std::vector<WInputVariable*> m_items;  // borrowed from the input variable blocks; may hold null
};

// Fuzzy inputs: the results of the output variable blocks of preceding
// inference systems.
class WInfResultVector : public WInferenceInputVector {
 public:
  explicit WInfResultVector(int n) : m_items(n, nullptr) {}
  ~WInfResultVector() override {}
  int size() const override { return static_cast<int>(m_items.size()); }

  std::vector<WInferenceResult*>
      m_items;  // borrowed from the output variable blocks; may hold null
};

}  // namespace kyn

#endif
