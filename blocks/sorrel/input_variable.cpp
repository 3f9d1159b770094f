#include "framework/input_variable.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "lingset/lingset_std.h"

namespace kyn {

namespace {

const int INPUT_GRID_POINTS = 301;

}  // namespace

WInputVariable::WInputVariable(double low, double high) : m_variable(nullptr), m_value(low) {
  // The input variable block never parses in this context; it only carries
  // the interval (and, for the rule base, the standard expressions).
  CLinguisticSettings* context = new CLinguisticSettings(low, high);
  char* name = strdup("InputVar");
  m_variable = new CLingVariable(name, context, INPUT_GRID_POINTS, 0);
  const CInterval& bounds = context->m_mainUniv.getBounds(0);
  // low > high puts low above the context's high bound.
  if (low < bounds.low || low > bounds.high) {
    delete m_variable;
    throw std::runtime_error("Value out of range");
  }
}

}  // namespace kyn
