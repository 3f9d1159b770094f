// The node of the output variable block: at every step it fits the rule base
// to the intervals of the current inputs and of its own output variable,
// prepares it, installs the chosen inference method and keeps the resulting
// fuzzy set in its inference result.
#ifndef KYN_BLOCKS_PELMET_NODE_H
#define KYN_BLOCKS_PELMET_NODE_H

#include <vector>

#include "framework/node_base.h"

class CLingVariable;

namespace kyn {

class WInferenceResult;
class WInferenceSettings;

class Pelmet : public NodeBase {
 public:
  // Output variable "OutputVar" over [low, high] (301 grid points, a context
  // of the standard evaluative expressions) and an empty result.
  Pelmet(double low, double high);
  ~Pelmet() override;
  Pelmet(const Pelmet&) = delete;
  Pelmet& operator=(const Pelmet&) = delete;

  // inputs[0] a WInferenceSettings (borrowed).
  void process(const std::vector<WrapperBase*>& inputs) override;
  // Runs one inference for the settings and replaces the result's set.
  void infer(const WInferenceSettings& settings);

  CLingVariable* m_variable;   // owned, with its context
  WInferenceResult* m_result;  // owned; also output element 0
};

}  // namespace kyn

#endif
