/*
 * Holds the rule base read in the constructor as output element 0; each step only checks that no
 * inputs arrived.
 */
#include "tambour/tambour_node.h"

#include <stdexcept>

namespace kyn {

Tambour::Tambour(const std::string& path) : m_rules(new WRules(path)) { m_outputs[0] = m_rules; }

Tambour::~Tambour() { delete m_rules; }

void Tambour::process(const std::vector<WrapperBase*>& inputs) {
  if (!inputs.empty()) throw std::runtime_error(wrongCountMessage("Tambour"));
}

}  // namespace kyn
