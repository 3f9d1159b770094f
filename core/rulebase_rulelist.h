// Rules as texts: the form in which rules reach a rule base (from the reader,
// the rule analysis and the rule-list learning).
#ifndef KYN_RULEBASE_RULELIST_H
#define KYN_RULEBASE_RULELIST_H

#include <deque>
#include <string>
#include <vector>

// One rule: the antecedent cell texts, then the succedent cell texts, in
// variable order.
class CRuleStrings {
 public:
  CRuleStrings() : m_enabled(true), m_count(1) {}

  std::vector<std::string> m_terms;
  bool m_enabled;  // the rule takes part in inference
  int m_count;     // how often the rule occurred
};

// An ordered list of rules as texts.
class CRuleList {
 public:
  explicit CRuleList(bool unique = false) : m_unique(unique) {}

  // Appends a copy of the rule and returns 1; in unique mode a rule whose
  // texts equal those of a stored one is merged instead: the stored rule's
  // count rises by 1 (its enabled flag stays) and 0 is returned.
  int AddRule(const CRuleStrings& rule);

  std::deque<CRuleStrings> m_rules;  // in insertion order
  bool m_unique;                     // AddRule merges equal rules
};

#endif
