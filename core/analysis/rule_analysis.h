// Rule analysis and conversion: comparing rules cell by cell through the
// fuzzy sets of their values, finding conflicting, identical and covering
// rules, turning rules into rule lists and text tables, copying a rule base
// restricted to chosen rules and variables, and merging conflicting rules into
// one rule with an averaged consequent. The operations are members of
// CRuleBase (rulebase_base.h); this header adds what they hand out.
#ifndef KYN_RULE_ANALYSIS_H
#define KYN_RULE_ANALYSIS_H

#include <memory>

#include "array.h"
#include "rulebase/rulebase_base.h"

namespace kyn {

// Rule groups as the analysis returns them: a new'ed CDynPtrArray of new'ed
// CDynArray<int> (rule indexes). Deletes the groups and the array; null is
// fine.
void deleteRuleGroups(CDynPtrArray* groups);

// Owning holder of rule groups: RuleGroupsPtr groups(rb.findRuleGroups(1));
struct RuleGroupsDeleter {
  void operator()(CDynPtrArray* groups) const { deleteRuleGroups(groups); }
};
using RuleGroupsPtr = std::unique_ptr<CDynPtrArray, RuleGroupsDeleter>;

// Group g of an array of rule groups (borrowed from the array).
inline CDynArray<int>* ruleGroupAt(const CDynPtrArray* groups, int g) {
  return static_cast<CDynArray<int>*>(groups->getAt(g));
}

}  // namespace kyn

namespace kyn::detail {

// Rules of a rule base as the analysis counts them: the cells of antecedent
// 0, or of succedent 0 when there is no antecedent.
int analysedRuleCount(const CRuleBase& rb);

}  // namespace kyn::detail

#endif
