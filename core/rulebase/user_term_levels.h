// The degrees of a variable's user terms in fuzzy sets on its grid, call after
// call: every variable keeps one (CLingVariable::m_termLevels), through which
// matchUserTerms and the levels block match results with the same user terms,
// so the terms' samples are kept from one call to the next while the terms and
// the grid stay the same.
//
// A term is sampled where the result's degrees lie: on the grid of the
// variable's context when the result has that grid's points (the two-sided
// grid of a context with a centre has its own step on each side), otherwise
// evenly over the term's own universe on the result's points.
#ifndef KYN_RULEBASE_USER_TERM_LEVELS_H
#define KYN_RULEBASE_USER_TERM_LEVELS_H

#include <vector>

class CBasicSettings;
class CLingVariable;
class CFuzzyDiscreteSet;

namespace kyn {

namespace detail {
class CTermSetsState;
}

class CUserTermLevels {
 public:
  CUserTermLevels();
  ~CUserTermLevels();
  CUserTermLevels(const CUserTermLevels&) = delete;
  CUserTermLevels& operator=(const CUserTermLevels&) = delete;

  // Into out (emptied first): one degree per user term of var's context, the
  // height of the term's intersection with set, both read on set's grid;
  // nothing when the context keeps no user terms. var and set are borrowed
  // for the call.
  void match(const CLingVariable& var, const CFuzzyDiscreteSet& set, std::vector<double>& out);

 private:
  // Samples every user term of `context` (var's) on the grid of n points:
  // the context's two-sided grid when twoSided, else evenly over each term's
  // universe.
  void sample(const CLingVariable& var, const CBasicSettings& context, int n, bool twoSided);

  kyn::detail::CTermSetsState* m_terms;  // owned: the terms and grid the samples were made of
  bool m_valid;                          // m_samples were made of them
  std::vector<double> m_samples;         // per user term, one degree per grid point
  std::vector<int> m_ranges;             // per user term, first and last non-zero index
  std::vector<double> m_degrees;         // the set's degrees, when not stored as a plain grid
};

}  // namespace kyn

#endif
