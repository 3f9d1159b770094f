// Rule bases: variables, rules as shared cell values, rules as texts.
#ifndef KYN_RULEBASE_H
#define KYN_RULEBASE_H

#include "inference_types.h"
#include "rule_value.h"
#include "rulebase_base.h"
#include "rulebase_rulelist.h"
#include "rulebase_variable.h"

#endif
