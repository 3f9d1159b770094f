// The nodes of one inference system wired as a model wires their blocks:
// input variables, rule base, inference, output variable and levels. A step
// runs them in the model's data-flow order, as the host would, but without
// the host: what one model step costs the library and the block nodes.
#ifndef KYN_BENCH_BLOCK_SYSTEM_H
#define KYN_BENCH_BLOCK_SYSTEM_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corvina/corvina_node.h"
#include "framework/inference_inputs.h"
#include "framework/w_double.h"
#include "levels/levels_node.h"
#include "pelmet/pelmet_node.h"
#include "sorrel/sorrel_node.h"
#include "tambour/tambour_node.h"

class CRuleBase;

class BlockSystem {
 public:
  // The rule base of the file at path, the inference method of row methodRow
  // (the block's method number less one), one input variable per interval
  // of inputs, and an output variable over [low, high].
  BlockSystem(const std::string& path, int methodRow,
              const std::vector<std::pair<double, double>>& inputs, double low, double high);
  BlockSystem(const BlockSystem&) = delete;
  BlockSystem& operator=(const BlockSystem&) = delete;

  // One step with the crisp inputs x (one per input variable).
  void step(const double* x);

  CRuleBase* ruleBase() const;
  const kyn::Levels& levels() const { return m_levels; }

 private:
  kyn::Tambour m_rules;
  kyn::Corvina m_inference;
  kyn::Pelmet m_output;
  kyn::Levels m_levels;
  kyn::WInputVariableVector m_vector;  // borrows the input variables' values
  std::vector<std::unique_ptr<kyn::Sorrel>> m_inputs;
  std::vector<std::unique_ptr<kyn::WDouble>> m_values;
  // What each node's process is handed (borrowed wrappers).
  std::vector<kyn::WrapperBase*> m_valueInputs{nullptr};
  std::vector<kyn::WrapperBase*> m_noInputs;
  std::vector<kyn::WrapperBase*> m_inferenceInputs;
  std::vector<kyn::WrapperBase*> m_outputInputs;
  std::vector<kyn::WrapperBase*> m_levelsInputs;
};

#endif
