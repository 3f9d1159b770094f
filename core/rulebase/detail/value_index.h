// The texts of a rule base's value table, for finding the value a cell shares
// without comparing its text with every value of the table: installing
// thousands of rules whose cells are distinct texts would otherwise cost time
// in the square of the rule count. The table itself, its order and the rule
// for sharing stay as they are; the index only lists, per text, the slots
// whose value has that text, in table order.
//
// It serves one installation of cells at a time (CRuleBase::installRules,
// CRuleBase::appendAntecedent): built from the table when the installation
// starts and emptied when it ends, so it never outlives a change it does not
// see (a value's text edited in place, a value deleted).
#ifndef KYN_RULEBASE_DETAIL_VALUE_INDEX_H
#define KYN_RULEBASE_DETAIL_VALUE_INDEX_H

#include <string_view>
#include <unordered_map>
#include <vector>

class CDynPtrArray;

namespace kyn::detail {

class CValueIndex {
 public:
  CValueIndex() : m_active(false) {}

  // Lists every value of `values` (a CValue* table, borrowed for the call)
  // and starts serving lookups. The texts must stay in place until end().
  void begin(const CDynPtrArray& values);
  // Stops serving lookups and forgets the texts.
  void end();
  bool active() const { return m_active; }

  // Records that `slot` (after every slot listed so far) holds a value with
  // `text` (borrowed until end()).
  void add(int slot, const char* text);
  // The first slot listed with `text`, -1 when there is none; next gives the
  // following slot with the same text.
  int first(const char* text) const;
  int next(int slot) const { return slot < static_cast<int>(m_next.size()) ? m_next[slot] : -1; }

 private:
  struct Chain {
    int first;
    int last;
  };
  bool m_active;
  std::unordered_map<std::string_view, Chain> m_chains;  // keys borrow the values' texts
  std::vector<int> m_next;                               // per slot, the next slot of its text
};

}  // namespace kyn::detail

#endif
