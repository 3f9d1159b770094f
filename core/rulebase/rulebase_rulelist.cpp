/*
 * Appends a rule, or in unique mode counts it into an equal stored rule.
 */
#include "rulebase/rulebase_rulelist.h"

int CRuleList::AddRule(const CRuleStrings& rule) {
  if (m_unique) {
    for (CRuleStrings& stored : m_rules) {
      if (stored.m_terms == rule.m_terms) {
        ++stored.m_count;
        return 0;
      }
    }
  }
  m_rules.push_back(rule);
  return 1;
}
