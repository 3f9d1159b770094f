// One variable of a rule base: its name, its grid, its linguistic context and,
// per rule, the index of the rule's cell value in the rule base's value table.
// The input and output variable blocks build such records for their own
// variables too.
#ifndef KYN_RULEBASE_VARIABLE_H
#define KYN_RULEBASE_VARIABLE_H

#include <memory>
#include <vector>

#include "array.h"
#include "rulebase/context_state.h"

class CSettings;
class CFuzzyDiscreteSet;

// Signed variable index: i >= 0 names antecedent i, a negative i names
// succedent -(i + 1) (the bitwise complement, so -1 is succedent 0).
// Lookups that find nothing return NOT_FOUND.
const int NOT_FOUND = 0x1000000;

class CLingVariable {
 public:
  // Takes over the name (a malloc'ed text, released with free; may be null)
  // and the context (deleted with the variable; may be null). The cell
  // array starts empty.
  CLingVariable(char* name, CSettings* context, int discretization, int discretizationLeft);
  ~CLingVariable();
  CLingVariable(const CLingVariable&) = delete;
  CLingVariable& operator=(const CLingVariable&) = delete;

  // Grid size of the whole universe: the right points plus the left points
  // less the centre, which belongs to both parts of a two-sided grid.
  int getPointCount() const {
    return m_discretization + (m_discretizationLeft > 1 ? m_discretizationLeft - 1 : 0);
  }

  char* m_name;              // owned (free)
  int m_discretization;      // grid points (right part of a two-sided grid)
  int m_discretizationLeft;  // grid points of the left part, 0 when one-sided
  CSettings* m_context;      // owned, unless a rule base detaches it first
  CDynArray<int> m_cells;    // per rule: index into the rule base's value table

  // The state of the grid and context in which CRuleBase::prepare last
  // evaluated the variable's rule values (see CRuleBase::prepare).
  kyn::detail::CContextState m_preparedState;
};

// The height of the intersection of each user term of the variable's context
// with `set`, both read on the set's grid: one degree per user term, in
// user-term order. Empty when the context has no user terms (no context, or
// one that keeps none, such as a linear-combination context).
std::vector<double> matchUserTerms(const CLingVariable& var, const CFuzzyDiscreteSet& set);

namespace kyn::detail {

// A new variable named by a strdup copy of `name`, over `context`, which the
// variable owns from then on. Until the variable holds them, the copy and the
// context belong to this function, so neither leaks when an allocation fails.
std::unique_ptr<CLingVariable> newVariable(const char* name, std::unique_ptr<CSettings> context,
                                           int points, int leftPoints);

}  // namespace kyn::detail

#endif
