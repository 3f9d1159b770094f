// Rule bases: variables, rules as shared cell values, rules as texts.
#ifndef KYN_RULEBASE_H
#define KYN_RULEBASE_H

#include "rulebase/method_types.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_rulelist.h"
#include "rulebase/rulebase_variable.h"

#endif
