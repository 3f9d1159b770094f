// Rules as texts: the form in which rules reach a rule base (from the reader,
// the rule analysis and the rule-list learning).
#ifndef KYN_RULEBASE_RULELIST_H
#define KYN_RULEBASE_RULELIST_H

#include <deque>
#include <string>
#include <vector>

class CRuleBase;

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
  // Every rule of rb (borrowed) in order, not in unique mode.
  explicit CRuleList(const CRuleBase& rb);

  // Appends a copy of the rule and returns 1; in unique mode a rule whose
  // texts equal those of a stored one is merged instead: the stored rule's
  // count rises by 1 (its enabled flag stays) and 0 is returned.
  int AddRule(const CRuleStrings& rule);

  // Cells that are "at least"/"at most" expressions in their variable's
  // context of rb (borrowed) become their operand's short text. Every record
  // holds one text per variable of rb, antecedents first. Throws
  // syntax_expression for a text the context rejects.
  void removeBounds(CRuleBase* rb);
  // removeBounds, then prefixes every antecedent cell with "atl " (kind 12)
  // or "atm " (kind 13) and every succedent cell by succedentKind likewise;
  // a don't-care cell ("ignor") stays as it is.
  // Throws std::invalid_argument for another kind, before anything changes.
  void applyBounds(CRuleBase* rb, int antecedentKind, int succedentKind);

  std::deque<CRuleStrings> m_rules;  // in insertion order
  bool m_unique;                     // AddRule merges equal rules
};

#endif
