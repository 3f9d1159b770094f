// The degrees of a variable's user terms in fuzzy sets, step after step: the
// levels block matches every inference result with the same user terms, so
// their samples on the result's grid are kept from one call to the next
// while the terms (and the grid's point count) stay the same.
#ifndef KYN_RULEBASE_USER_TERM_LEVELS_H
#define KYN_RULEBASE_USER_TERM_LEVELS_H

#include <vector>

#include "rulebase/context_state.h"

class CLingVariable;
class CFuzzyDiscreteSet;

namespace kyn {

class CUserTermLevels {
 public:
  CUserTermLevels();
  CUserTermLevels(const CUserTermLevels&) = delete;
  CUserTermLevels& operator=(const CUserTermLevels&) = delete;

  // Into out, exactly what matchUserTerms(var, set) returns: one degree per
  // user term of var's context, the height of the term's intersection with
  // set, both read on set's grid. var and set are borrowed for the call.
  void match(const CLingVariable& var, const CFuzzyDiscreteSet& set, std::vector<double>& out);

 private:
  // Samples every user term of var's context on n points.
  void sample(const CLingVariable& var, int n);

  kyn::detail::CContextState m_terms;  // the user terms the samples were made of
  kyn::detail::CStamp m_stamp;         // their state's stamp then
  int m_points;                        // the grid's points then; -1 before any
  std::vector<double> m_samples;       // per user term, m_points degrees
  std::vector<int> m_ranges;           // per user term, first and last non-zero index
  std::vector<double> m_degrees;       // the set's degrees, when not stored as a plain grid
};

}  // namespace kyn

#endif
