/*
 * Chains value slots by text in table order: the map keeps each chain's first and last slot, and
 * m_next links each slot to the next.
 */
#include "rulebase/detail/value_index.h"

#include "array.h"
#include "rulebase/rule_value.h"

namespace kyn::detail {

void CValueIndex::begin(const CDynPtrArray& values) {
  end();
  m_active = true;
  const int n = values.getSize();
  m_chains.reserve(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const CValue* value = static_cast<const CValue*>(values.getAt(k));
    if (value != nullptr && value->m_text != nullptr) add(k, value->m_text);
  }
}

void CValueIndex::end() {
  m_active = false;
  m_chains.clear();
  m_next.clear();
}

void CValueIndex::add(int slot, const char* text) {
  // Grows m_next so the slot has an entry; the new entries are -1, which ends a chain.
  if (static_cast<int>(m_next.size()) <= slot) m_next.resize(static_cast<size_t>(slot) + 1, -1);
  auto inserted = m_chains.emplace(std::string_view(text), Chain{slot, slot});
  // A new text starts a chain of one slot.
  if (inserted.second) return;
  Chain& chain = inserted.first->second;
  m_next[chain.last] = slot;
  chain.last = slot;
}

int CValueIndex::first(const char* text) const {
  auto it = m_chains.find(std::string_view(text));
  return it == m_chains.end() ? -1 : it->second.first;
}

}  // namespace kyn::detail
