// The memory a model may take for what its file asks for: the tables of its
// sources and constants (CSV files included), its dialog parameters and its
// signals. A few bytes of a model file can ask for gigabytes (a mux whose
// inputs are wide muxes, a hundred sources on one large CSV file), so every
// such piece is counted against one budget before it is allocated, and a
// model that needs more is refused with a message that names the piece.
//
// The counts are what the pieces hold: eight bytes a number of a table or a
// signal, and for a dialog parameter its elements and the array that holds
// them. What the host needs per block whatever its signals (records, method
// tables, work vectors) and the text of the JSON tree (bounded on its own)
// are not counted.
#ifndef KYN_HOST_DETAIL_MEMORY_BUDGET_H
#define KYN_HOST_DETAIL_MEMORY_BUDGET_H

#include <cstddef>
#include <string>

namespace kyn::detail {

class MemoryBudget {
 public:
  explicit MemoryBudget(std::size_t limit) : m_limit(limit) {}

  std::size_t limit() const { return m_limit; }
  std::size_t used() const { return m_used; }

  // Counts bytes about to be allocated when they fit in what is left of the
  // budget; false, counting nothing, when they do not.
  bool charge(std::size_t bytes) {
    if (m_used > m_limit || bytes > m_limit - m_used) return false;
    m_used += bytes;
    return true;
  }
  // Counts bytes that were allocated under another count, which releases
  // them (a table of numbers that the JSON reader hands to a block).
  void adopt(std::size_t bytes) { m_used += bytes; }
  // Bytes freed again.
  void release(std::size_t bytes) { m_used = bytes < m_used ? m_used - bytes : 0; }

 private:
  std::size_t m_limit;
  std::size_t m_used = 0;
};

// The end of the message of a piece that does not fit, after the piece's
// own words: " would take the model beyond its memory budget of 1024 MB".
std::string beyondBudget(std::size_t limit);

}  // namespace kyn::detail

#endif
