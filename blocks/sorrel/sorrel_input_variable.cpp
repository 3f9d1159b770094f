// The constructor of the framework's WInputVariable. It lives with the input
// variable block, the only block that builds the value, because it needs the
// fuzzy-logic library, which the framework must not carry: the inference
// block links the framework without the library.
#include "framework/input_variable.h"

#include <memory>
#include <stdexcept>

#include "lingset/lingset_std.h"
#include "rulebase/rulebase_variable.h"

namespace kyn {

namespace {

const int INPUT_GRID_POINTS = 301;

}  // namespace

WInputVariable::WInputVariable(double low, double high) : m_variable(nullptr), m_value(low) {
  // The input variable block never parses in this context; it only carries
  // the interval (and, for the rule base, the standard expressions). Each
  // piece stays with its holder until the next one has taken it over, so
  // nothing is left behind whatever throws on the way.
  std::unique_ptr<CLingVariable> variable = kyn::detail::newVariable(
      "InputVar", std::unique_ptr<CSettings>(new CLinguisticSettings(low, high)), INPUT_GRID_POINTS,
      0);
  const CInterval& bounds = variable->m_context->m_mainUniv.getBounds(0);
  // low > high puts low above the context's high bound.
  if (low < bounds.low || low > bounds.high) throw std::runtime_error("Value out of range");
  m_variable = variable.release();
}

}  // namespace kyn
