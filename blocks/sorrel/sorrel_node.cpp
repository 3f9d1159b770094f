/*
 * Builds the input variable value that the block offers as output element 0, and at each step
 * stores the checked crisp input in it.
 */
#include "sorrel/sorrel_node.h"

#include <stdexcept>

#include "lingset/lingset_base.h"

#include "framework/w_double.h"

namespace kyn {

Sorrel::Sorrel(double low, double high) : m_inputVariable(new WInputVariable(low, high)) {
  m_outputs[0] = m_inputVariable;
}

Sorrel::~Sorrel() { delete m_inputVariable; }

void Sorrel::process(const std::vector<WrapperBase*>& inputs) {
  if (inputs.size() != 1) throw std::runtime_error(wrongCountMessage("Sorrel"));
  const double x = inputAs<WDouble>(inputs, 0)->m_value;
  // The same context bounds that the constructor checked low against.
  const CInterval& bounds = m_inputVariable->m_variable->m_context->m_mainUniv.getBounds(0);
  if (x < bounds.low || x > bounds.high) throw std::runtime_error("Value out of range");
  m_inputVariable->m_value = x;
}

}  // namespace kyn
