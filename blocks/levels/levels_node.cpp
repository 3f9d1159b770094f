#include "levels/levels_node.h"

#include <stdexcept>

#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"

#include "framework/inference_result.h"
#include "framework/w_double.h"

namespace kyn {

Levels::~Levels() {
  for (WrapperBase* output : m_outputs) delete output;
}

void Levels::process(const std::vector<WrapperBase*>& inputs) {
  if (inputs.size() != 1) throw std::runtime_error(wrongCountMessage("Levels"));
  computeLevels(*inputAs<WInferenceResult>(inputs, 0));
}

void Levels::computeLevels(const WInferenceResult& result) {
  // The output variable block fills its result in the same step, before this
  // block runs; a result without a set means its inference has not succeeded.
  if (!result.m_ruleBase || !result.m_set)
    throw std::runtime_error("Levels: the inference result holds no fuzzy set yet");
  const CRuleBase* rb = result.m_ruleBase;
  if (rb->getSuccedentCount() == 0)
    throw std::runtime_error("Levels: the rule base has no succedent variable");

  matchUserTerms(*rb->getVariable(-1), *result.m_set, m_degrees);
  const std::vector<double>& degrees = m_degrees;
  for (std::size_t i = degrees.size(); i < m_outputs.size(); ++i) delete m_outputs[i];
  m_outputs.resize(degrees.size(), nullptr);
  for (std::size_t i = 0; i < degrees.size(); ++i) {
    if (WDouble* value = dynamic_cast<WDouble*>(m_outputs[i]))
      value->m_value = degrees[i];
    else
      m_outputs[i] = new WDouble(degrees[i]);
  }
}

}  // namespace kyn
