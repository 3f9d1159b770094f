// The constructor of the framework's WRules. It lives with the rule base
// block, the only block that builds the value, because it needs the
// rule-base reader, which the framework must not carry: the inference block
// links the framework without the fuzzy-logic library.
#include "framework/rules.h"

#include "parser_expression/hedge_model.h"
#include "rb_read.h"

namespace kyn {

// The default hedge model lives as long as the plug-in, so it outlives the
// contexts of every rule base loaded with it.
WRules::WRules(const std::string& path)
    : m_ruleBase(loadRuleBase(path.c_str(), CExprModel::getDefault())) {}

}  // namespace kyn
