/*
 * Runs one model step through the block nodes without the host: the constructor wires each node's
 * borrowed inputs once, and step sets the input variables, then processes rules, inference, output
 * and levels in data-flow order.
 */
#include "block_system.h"

#include <benchmark/benchmark.h>

#include "framework/inference_result.h"
#include "framework/inference_settings.h"
#include "framework/rules.h"

BlockSystem::BlockSystem(const std::string& path, int methodRow,
                         const std::vector<std::pair<double, double>>& inputs, double low,
                         double high)
    : m_rules(path), m_inference(methodRow), m_output(low, high), m_vector(0) {
  // Each interval gets its own input variable and value holder, and the vector collects the
  // variables in the order of inputs.
  for (const auto& range : inputs) {
    m_inputs.emplace_back(new kyn::Sorrel(range.first, range.second));
    m_values.emplace_back(new kyn::WDouble(0));
    m_vector.m_items.push_back(m_inputs.back()->m_inputVariable);
  }
  m_inferenceInputs = {m_rules.m_rules, &m_vector};
  m_outputInputs = {m_inference.m_settings};
  m_levelsInputs = {m_output.m_result};
}

void BlockSystem::step(const double* x) {
  for (std::size_t k = 0; k < m_inputs.size(); ++k) {
    m_values[k]->m_value = x[k];
    // The one slot is repointed per input, so step builds no argument vector.
    m_valueInputs[0] = m_values[k].get();
    m_inputs[k]->process(m_valueInputs);
  }
  m_rules.process(m_noInputs);
  m_inference.process(m_inferenceInputs);
  m_output.process(m_outputInputs);
  m_levels.process(m_levelsInputs);
  benchmark::DoNotOptimize(m_levels.m_outputs.data());
}

CRuleBase* BlockSystem::ruleBase() const { return m_rules.m_rules->m_ruleBase; }
