// CRuleBase::computeOutput: crisp inputs to one crisp output, outside any
// simulator.
#include <cmath>
#include <stdexcept>
#include <string>

#include "inference/detail/method_support.h"
#include "inference/inference_methods.h"
#include "rulebase/rulebase_base.h"

double CRuleBase::computeOutput(double* inputs) {
  if (m_infMethod == nullptr) throw std::runtime_error("No inference method is set.");
  // The fuzzy-input methods would read the crisp numbers as set addresses.
  if (kyn::isFuzzyInputInference(m_infMethod))
    throw std::runtime_error("The inference method takes fuzzy inputs, not crisp values.");
  const bool takagiSugeno = m_infMethod == kyn::takagiSugenoInference();
  // The inference yields the set of succedent 0 only, and a defuzzification
  // method reads one set per succedent.
  if (takagiSugeno ? getSuccedentCount() < 1 : getSuccedentCount() != 1)
    throw std::runtime_error("Crisp output needs a rule base with one succedent.");
  if (!takagiSugeno && m_defuzzMethod == nullptr)
    throw std::runtime_error("No defuzzification method is set.");
  for (int k = 0; k < getAntecedentCount(); ++k)
    if (std::isnan(inputs[k]))
      throw std::runtime_error("Input " + std::to_string(k + 1) + " is not a number.");

  // On a linguistic rule base the Takagi-Sugeno method answers with its
  // "no linear consequents" mark, infinity, which is no output.
  if (takagiSugeno && m_typeOfDescription == DESCRIPTION_LINGUISTIC)
    throw std::runtime_error(
        "Takagi-Sugeno inference needs linear-combination consequents; this rule base is "
        "linguistic.");

  clampInputs(inputs);
  if (takagiSugeno) return LLinCInfCrisp(this, inputs);

  // The built-in crisp methods infer into a set the rule base keeps from
  // call to call; not marked temporary, it outlives the defuzzification.
  CFuzzyDiscreteSet* sets[1];
  if (kyn::detail::inferCrispInto(this, m_infMethod, inputs, m_outputSet))
    sets[0] = m_outputSet;
  else
    sets[0] = m_infMethod(this, inputs);
  double out[1] = {0.0};
  m_defuzzMethod(this, sets, out);
  return out[0];
}
