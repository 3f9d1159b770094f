/*
 * Analyses the rules of a CRuleBase. Cells are compared by their context or text and by their
 * fuzzy sets, and whole rules are compared under a mode. From these comparisons come conflicts,
 * redundant rules, groups of related rules, covering rules and groups of conflicting consequent
 * terms. The group finders return a caller-owned CDynPtrArray of CDynArray<int> rule-index lists,
 * or null when there is none; deleteRuleGroups frees it. Rules also come out as CRuleStrings
 * records, as a CRuleList or as tab-separated text. Variable indexes are signed: antecedent i is i
 * and succedent j is ~j, so -1 is the first succedent.
 */
#include "analysis/rule_analysis.h"

#include <cstring>
#include <deque>
#include <locale>
#include <memory>
#include <sstream>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "lingset/lingset_base.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_rulelist.h"
#include "support/kassert.h"

// Null is accepted; each group is deleted before the array that holds them.
void kyn::deleteRuleGroups(CDynPtrArray* groups) {
  if (groups == nullptr) return;
  for (int g = 0; g < groups->getSize(); ++g) delete kyn::ruleGroupAt(groups, g);
  delete groups;
}

// A rule table is held by every variable; without antecedents the
// succedents still know how many rules there are.
int kyn::detail::analysedRuleCount(const CRuleBase& rb) {
  if (rb.getAntecedentCount() > 0) return rb.getRuleCount();
  if (rb.getSuccedentCount() > 0) return rb.getVariable(-1)->m_cells.getSize();
  return 0;
}

namespace {

const char* cellText(const CRuleBase& rb, int var, int rule) {
  const CValue* value = rb.getCellValue(var, rule);
  return value != nullptr ? value->m_text : nullptr;
}

bool sameText(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

void appendIndex(CDynArray<int>& list, int value) { list.putAt(list.getSize(), value); }

// Moves a group into an array of groups.
void appendGroup(CDynPtrArray& groups, std::unique_ptr<CDynArray<int>>& group) {
  // release runs only after putAt returns, so a putAt that throws leaves ownership with the
  // holder.
  groups.putAt(groups.getSize(), group.get());
  group.release();
}

// Groups a list in the caller-owned form; an empty result becomes null.
CDynPtrArray* finishGroups(CDynPtrArray* groups) {
  if (groups->getSize() > 0) return groups;
  delete groups;
  return nullptr;
}

}  // namespace

// --- comparing cells and rules -----------------------------------------------

int CRuleBase::compareCellSets(int var, int rule1, int rule2) const {
  // A cell that is no fuzzy value, or one without a set, yields -1.
  const CFuzValue* a = dynamic_cast<const CFuzValue*>(getCellValue(var, rule1));
  const CFuzValue* b = dynamic_cast<const CFuzValue*>(getCellValue(var, rule2));
  if (a == nullptr || b == nullptr || a->m_fuzzySet == nullptr || b->m_fuzzySet == nullptr)
    return -1;
  // Maps the set comparison to cell codes: 0 from 0, 1 from 1, 2 from -1, 100 from -100.
  // compareAntecedents adds code 1 to its narrower tally and code 2 to its wider one.
  switch (a->m_fuzzySet->compare(*b->m_fuzzySet)) {
    case 0:
      return 0;
    case 1:
      return 1;
    case -1:
      return 2;
    case -100:
      return 100;
    default:
      return -1;
  }
}

int CRuleBase::compareCells(int varA, int ruleA, int varB, int ruleB) const {
  // Only cells of the same variable can be compared; after this check only varA is read.
  if (varA != varB) KYN_ASSERT(0);
  CSettings* context = getVariable(varA)->m_context;
  const char* textA = cellText(*this, varA, ruleA);
  const char* textB = cellText(*this, varB, ruleB);
  // Equal texts give 0, judged by the context when there is one. Equal sets under different texts
  // give 1000 rather than 0, so compareRules treats only textually equal cells as the same.
  if (context != nullptr ? context->isEqual(textA, textB) : sameText(textA, textB)) return 0;
  const int r = compareCellSets(varA, ruleA, ruleB);
  return r == 0 ? 1000 : r;
}

namespace {

// The relation of two rules from where their antecedents and succedents
// differ; unknown modes always hold.
int relationResult(bool antDiffers, bool sucDiffers, int mode) {
  // Returns 0 when the relation holds and -1 when it fails. For example, mode 1 holds for equal
  // antecedents with a differing succedent, which is what hasConflict looks for.
  switch (mode) {
    case 0:
      return !antDiffers && !sucDiffers ? 0 : -1;
    case 1:
      return !antDiffers && sucDiffers ? 0 : -1;
    case 2:
      return antDiffers && !sucDiffers ? 0 : -1;
    case -1:
      return antDiffers && sucDiffers ? 0 : -1;
    default:
      return 0;
  }
}

int compareRulesWith(const CRuleBase& rb, int rule1, int rule2, int mode, bool covering) {
  // With covering, code 2 also counts as no difference, so cells that compare as 2 still match.
  auto differs = [covering](int code) { return code != 0 && !(covering && code == 2); };
  bool antDiffers = false;
  for (int i = 0; i < rb.getAntecedentCount(); ++i) {
    if (differs(rb.compareCells(i, rule1, i, rule2))) {
      // Mode 0 fails at the first differing antecedent and never reads the succedents; the other
      // modes only need to know that one antecedent differs.
      if (mode == 0) return -1;
      antDiffers = true;
      break;
    }
  }
  bool sucDiffers = false;
  for (int j = 0; j < rb.getSuccedentCount(); ++j) {
    if (differs(rb.compareCells(~j, rule1, ~j, rule2))) {
      sucDiffers = true;
      break;
    }
  }
  return relationResult(antDiffers, sucDiffers, mode);
}

}  // namespace

int CRuleBase::compareRules(int rule1, int rule2, int mode) const {
  return compareRulesWith(*this, rule1, rule2, mode, false);
}

int CRuleBase::compareRulesCovering(int rule1, int rule2, int mode) const {
  return compareRulesWith(*this, rule1, rule2, mode, true);
}

int CRuleBase::compareAntecedents(int rule1, int rule2) const {
  const int nAnt = getAntecedentCount();
  if (nAnt == 0) return 0;
  int narrower = 0;
  int wider = 0;
  bool equal = true;
  for (int i = 0; i < nAnt; ++i) {
    const int code = compareCells(i, rule1, i, rule2);
    // One incomparable cell makes the whole antecedent part incomparable at once.
    if (code == 100) return 100;
    if (code == 1) ++narrower;
    if (code == 2) ++wider;
    if (code != 0) equal = false;
  }
  if (equal) return 0;
  if (narrower > 0 && wider == 0) return 1;
  if (wider > 0 && narrower == 0) return 2;
  // Mixed codes give 100; for example, codes 1,0,2 give 100 and codes 1,0,0 give 1. A lone code of
  // -1 or 1000 also gives 100, since it is counted as neither narrower nor wider.
  return 100;
}

int CRuleBase::hasConflict(int rule) const {
  // Without antecedents no rule is reported as conflicting.
  if (getAntecedentCount() == 0) return 0;
  const int nRules = kyn::detail::analysedRuleCount(*this);
  for (int i = 0; i < nRules; ++i)
    if (i != rule && compareRules(i, rule, 1) == 0) return 1;
  return 0;
}

int CRuleBase::isRedundant(int rule) const {
  // Without a succedent no rule has a conclusion that another could share.
  if (getSuccedentCount() == 0) return 0;
  const char* conclusion = cellText(*this, -1, rule);
  const int nRules = kyn::detail::analysedRuleCount(*this);
  for (int b = 0; b < nRules; ++b) {
    // Only rules whose first succedent has the same text are candidates.
    if (b == rule || !sameText(cellText(*this, -1, b), conclusion)) continue;
    // Identical rules are skipped, so this test does not report a duplicate as redundant.
    if (compareRules(b, rule, 0) == 0) continue;
    // The rule is redundant when every differing antecedent cell compares as 1 against rule b and
    // none is incomparable.
    if (compareAntecedents(rule, b) == 1) return 1;
  }
  return 0;
}

// --- rule groups ---------------------------------------------------------------

CDynPtrArray* CRuleBase::findRuleGroups(int mode) const {
  const int nRules = kyn::detail::analysedRuleCount(*this);
  std::vector<bool> marked(nRules, false);
  kyn::RuleGroupsPtr groups(new CDynPtrArray());
  // Each unmarked rule i collects every later unmarked rule that stands in the mode's relation to
  // i itself. A rule joins at most one group, so groups are disjoint; for example, in mode 0
  // identical rules 0, 2 and 3 give the group {0,2,3}.
  for (int i = 0; i < nRules; ++i) {
    if (marked[i]) continue;
    std::unique_ptr<CDynArray<int>> group;
    for (int j = i + 1; j < nRules; ++j) {
      if (marked[j] || compareRules(i, j, mode) != 0) continue;
      // The group is created only when a partner turns up, so a rule without one forms no group.
      if (!group) {
        group.reset(new CDynArray<int>());
        appendIndex(*group, i);
        marked[i] = true;
      }
      appendIndex(*group, j);
      marked[j] = true;
    }
    if (group) appendGroup(*groups, group);
  }
  return finishGroups(groups.release());
}

CDynPtrArray* CRuleBase::findCoveringRules() const {
  // Mode 2 groups rules whose antecedents differ but whose succedents agree.
  kyn::RuleGroupsPtr groups(findRuleGroups(2));
  if (!groups) return nullptr;
  kyn::RuleGroupsPtr lists(new CDynPtrArray());
  for (int g = 0; g < groups->getSize(); ++g) {
    const CDynArray<int>& group = *kyn::ruleGroupAt(groups.get(), g);
    for (int a = 0; a < group.getSize(); ++a) {
      const int m = group.getAt(a);
      std::unique_ptr<CDynArray<int>> list(new CDynArray<int>());
      appendIndex(*list, m);
      for (int b = 0; b < group.getSize(); ++b) {
        const int k = group.getAt(b);
        // Each member m lists itself, then every other member whose antecedents compare to m's as
        // 1. Lists holding m alone are dropped, and a rule may appear in several lists.
        if (b != a && compareAntecedents(m, k) == 1) appendIndex(*list, k);
      }
      if (list->getSize() > 1) appendGroup(*lists, list);
    }
  }
  return finishGroups(lists.release());
}

CDynPtrArray* CRuleBase::findConflictTermGroups() const {
  // Conflicting rules differ in a succedent: a rule base without rules or
  // without succedents has none, and its consequent context is not read.
  kyn::RuleGroupsPtr groups(findRuleGroups(1));
  if (!groups) return nullptr;
  CSettings* context = getVariable(-1)->m_context;

  // The consequent expression of every rule as a standard term.
  const int nRules = kyn::detail::analysedRuleCount(*this);
  std::vector<CLingTerm> terms(nRules);
  for (int r = 0; r < nRules; ++r) {
    const char* text = cellText(*this, -1, r);
    // A missing context or text leaves the term as TERM_NOT_PARSED.
    terms[r].m_term = CLingTerm::TERM_NOT_PARSED;
    if (context != nullptr && text != nullptr) context->tryParseTerm(text, &terms[r]);
  }

  kyn::RuleGroupsPtr lists(new CDynPtrArray());
  for (int g = 0; g < groups->getSize(); ++g) {
    const CDynArray<int>& group = *kyn::ruleGroupAt(groups.get(), g);
    std::deque<int> members;
    for (int a = 0; a < group.getSize(); ++a) members.push_back(group.getAt(a));
    // Each pass takes the first remaining member and pulls out every member with the same term and
    // sign. For example, rules 4, 7 and 9 with small, big and small consequents give the list
    // {4,9}; rule 7 is then left alone and dropped.
    while (members.size() > 1) {
      const int first = members.front();
      // The member is popped before the rank check, so an unrankable rule joins no list.
      members.pop_front();
      const CLingTerm& term = terms[first];
      // Only small, medium and big consequents can be ranked.
      if (term.m_term < 0 || term.m_term > 2) continue;
      std::unique_ptr<CDynArray<int>> list(new CDynArray<int>());
      appendIndex(*list, first);
      for (auto it = members.begin(); it != members.end();) {
        if (terms[*it].m_term == term.m_term && terms[*it].m_sign == term.m_sign) {
          appendIndex(*list, *it);
          it = members.erase(it);
        } else {
          ++it;
        }
      }
      if (list->getSize() <= 1) continue;
      // The preferred consequent leads its list.
      int best = 0;
      // The lowest priority() value wins, and a tie keeps the earlier member.
      for (int k = 1; k < list->getSize(); ++k)
        if (terms[list->getAt(k)].priority() < terms[list->getAt(best)].priority()) best = k;
      // Swapped, not shifted: the former leader takes the winner's old place.
      if (best != 0) {
        const int front = list->getAt(0);
        list->setAt(0, list->getAt(best));
        list->setAt(best, front);
      }
      appendGroup(*lists, list);
    }
  }
  return finishGroups(lists.release());
}

// --- rules as texts ------------------------------------------------------------

namespace {

bool ruleEnabledFlag(const char* flags, int buffers, int rule) {
  // Rules beyond the buffers (not prepared yet) count as enabled.
  if (flags == nullptr || rule < 0 || rule >= buffers) return true;
  // Only the flag value 1 enables a rule; any other buffered value disables it.
  return flags[rule] == 1;
}

}  // namespace

CRuleStrings CRuleBase::getRuleStrings(int rule) const {
  CRuleStrings strings;
  const int nAnt = getAntecedentCount();
  for (int j = 0; j < nAnt + getSuccedentCount(); ++j) {
    const char* text = cellText(*this, kyn::detail::signedVariableIndex(j, nAnt), rule);
    // A cell without text becomes an empty string, so the record keeps one text per variable.
    strings.m_terms.push_back(text != nullptr ? text : "");
  }
  strings.m_enabled = ruleEnabledFlag(m_ruleEnabled, m_ruleBuffers, rule);
  strings.m_count = 1;
  return strings;
}

// A list built directly leaves m_unique false; getRuleList sets it to true.
CRuleList::CRuleList(const CRuleBase& rb) : m_unique(false) {
  const int nRules = kyn::detail::analysedRuleCount(rb);
  for (int r = 0; r < nRules; ++r) m_rules.push_back(rb.getRuleStrings(r));
}

CRuleList* CRuleBase::getRuleList() const {
  // Allocated with new and not kept: the caller owns the list.
  CRuleList* list = new CRuleList(*this);
  list->m_unique = true;
  return list;
}

std::string CRuleBase::rulesToText() const {
  std::ostringstream out;
  // Rule numbers are plain decimal integers whatever the global locale
  // (no thousands separators).
  out.imbue(std::locale::classic());
  const char* sep = "\t&\t";
  const int nRules = kyn::detail::analysedRuleCount(*this);
  // A cell without text is written empty: the rest of the table still counts.
  auto text = [this](int var, int rule) {
    const char* t = cellText(*this, var, rule);
    return t != nullptr ? t : "";
  };
  for (int r = 0; r < nRules; ++r) {
    // Rules are numbered from 1, and a disabled rule gets '#' before its first antecedent. For
    // example, antecedents A and B with succedent C give "\t1\t&\tA\t&\tB\t&\t --> \t&\tC".
    out << '\t' << (r + 1) << sep;
    if (!ruleEnabledFlag(m_ruleEnabled, m_ruleBuffers, r)) out << '#';
    for (int i = 0; i < getAntecedentCount(); ++i) {
      if (i > 0) out << sep;
      out << text(i, r);
    }
    out << "\t&\t --> \t&\t";
    for (int j = 0; j < getSuccedentCount(); ++j) {
      if (j > 0) out << sep;
      out << text(~j, r);
    }
    out << '\n';
  }
  return out.str();
}
