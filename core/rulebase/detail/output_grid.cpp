/*
 * Builds the output grid from the rule base: the point count and universe bounds of variable -1's
 * context, throwing when there is no succedent.
 */
#include "rulebase/detail/output_grid.h"

#include <stdexcept>

#include "lingset/lingset_base.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"

namespace kyn::detail {

OutputGrid::OutputGrid(CRuleBase* rb) {
  if (rb->getSuccedentCount() < 1)
    throw std::runtime_error("The rule base has no succedent variable to infer.");
  const CSettings* context = rb->getVariable(-1)->m_context;
  n = rb->getPointCount(-1);
  low = context->getUnivLow();
  high = context->getUnivHigh();
}

}  // namespace kyn::detail
