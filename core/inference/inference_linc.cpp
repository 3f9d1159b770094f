// Takagi-Sugeno inference: each rule concludes a linear combination of the
// crisp inputs (for singleton rule bases only its constant term); the output
// is the mean of these conclusions weighted by the rules' antecedent degrees.
#include <limits>
#include <stdexcept>

#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "inference/detail/method_support.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_base.h"
#include "rulebase/detail/rule_table.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"

using namespace kyn::detail;

double LLinCInfCrisp(CRuleBase* rb, const double* inputs) {
  rb->setInputs(inputs);
  // A linguistic rule base has no linear consequents to combine.
  if (rb->m_typeOfDescription == DESCRIPTION_LINGUISTIC)
    return std::numeric_limits<double>::infinity();

  const RuleTable& rules = RuleTable::of(rb, false);
  const CLingVariable* out = rb->getVariable(-1);
  if (!out->m_context->isLinC())
    throw std::runtime_error(
        "Takagi-Sugeno inference needs linear-combination consequents; this rule base has fuzzy "
        "ones.");
  const int nAnt = rules.m_nAnt;
  const bool singleton = rb->m_typeOfDescription == DESCRIPTION_SINGLETON;
  clearFired(rb, rules.m_nRules);

  double sumW = 0;
  double sumWY = 0;
  for (int r = 0; r < rules.m_nRules; ++r) {
    if (!rules.enabled(r)) continue;
    double w = 1;
    for (int k = 0; k < nAnt; ++k) {
      const double m =
          static_cast<const CFuzzySet*>(rules.antecedentSet(r, k))->membership(&inputs[k]);
      if (m < w) w = m;
    }
    if (w != 0) {
      rb->m_fired[r] = 1;
      ++rb->m_firedCount;
    }
    const CLinCValue* value = static_cast<const CLinCValue*>(rb->getValue(out->m_cells.getAt(r)));
    if (value == nullptr || value->m_coefs == nullptr || value->m_coefCount < nAnt + 1)
      throw std::runtime_error(
          "The rule values have not been evaluated; prepare the rule base first.");
    const double* cf = value->m_coefs;
    double y = cf[0];
    if (!singleton)
      for (int k = 0; k < nAnt; ++k) y += inputs[k] * cf[k + 1];
    sumW += w;
    sumWY += w * y;
  }
  if (sumW != 0) return sumWY / sumW;
  return (rules.m_grid.low + rules.m_grid.high) / 2;
}
