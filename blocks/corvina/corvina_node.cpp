#include "corvina/corvina_node.h"

#include <stdexcept>

#include "framework/inference_inputs.h"
#include "framework/inference_settings.h"
#include "framework/rules.h"

namespace kyn {

Corvina::Corvina(int method) : m_settings(new WInferenceSettings(method)) {
  m_outputs[0] = m_settings;
}

Corvina::~Corvina() { delete m_settings; }

void Corvina::process(const std::vector<WrapperBase*>& inputs) {
  if (inputs.size() != 2) throw std::runtime_error(wrongCountMessage("Corvina"));
  WRules* rules = inputAs<WRules>(inputs, 0);
  m_settings->m_rules = rules;
  WInferenceInputVector* vector = inputAs<WInferenceInputVector>(inputs, 1);
  // The rule base block never outputs a wrapper without a rule base, but the
  // count below must not read through a null one.
  if (!rules->m_ruleBase) throw std::runtime_error("The rule base block holds no rule base.");
  // The count is read from the field: this plug-in carries none of the
  // library's code, not even the array accessors.
  if (vector->size() != rules->m_ruleBase->m_antecedents.m_nSize)
    throw std::runtime_error("Number of inputs does not match with rules.");
  m_settings->m_inputs = vector;
}

}  // namespace kyn
