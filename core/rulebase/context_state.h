// What the sampled sets of a variable's rule values depend on, remembered
// from one preparation to the next: the variable's grid and its context's
// kind, bounds of every universe, typical values, hedge model (identity,
// generation and shape parameters), user terms (names, sets and their
// parameters) and operators. A rule value sampled in a state is the same set
// as long as the state is the same, so preparing a rule base evaluates again
// only the values whose state has changed. The state is compared field by
// field at every preparation, not trusted to be announced: whoever changes a
// context, through its setters or by writing its fields, is seen.
#ifndef KYN_RULEBASE_CONTEXT_STATE_H
#define KYN_RULEBASE_CONTEXT_STATE_H

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "support/stamp.h"

class CBasicSettings;
class CFuzzySet;
class CLingVariable;
class CSettings;

namespace kyn::detail {

class CContextState {
 public:
  // What a state covers: everything a rule value's set depends on, or only
  // the user terms' sets (what sampling the user terms on their own
  // universes depends on).
  enum Scope { WHOLE, USER_TERMS };

  explicit CContextState(Scope scope = WHOLE);

  // The stamp of var's current state: the stamp of the previous call while
  // the state is the one seen then, otherwise a new stamp that no state of
  // the process had before. A context whose state cannot be described (a
  // user term of a kind whose shape is not known here) gets a new stamp at
  // every call. var and its context are borrowed for the call only.
  CStamp refresh(const CLingVariable& var);

  // Forgets the remembered state: the next refresh gives a new stamp.
  void forget();

 private:
  // Writes var's state as a sequence of words into out (emptied first).
  // Returns false when the state cannot be described.
  bool describe(const CLingVariable& var, std::vector<uint64_t>& out);
  // The part of describe for the user terms of a basic context.
  bool describeUserTerms(const CBasicSettings& basic, std::vector<uint64_t>& out);
  // Finds the kinds of the context (m_contextKinds) unless they are known.
  void findContextKinds(const CSettings* context, const std::type_info* type);
  // The kind of user term t's set (TERM_*), found unless it is known.
  int termKind(int t, const CFuzzySet* set, const std::type_info* type);

  Scope m_scope;
  CStamp m_stamp;                   // empty until the first refresh
  bool m_describable;               // m_words describes the state of m_stamp
  std::vector<uint64_t> m_words;    // the description of the state of m_stamp
  std::vector<uint64_t> m_current;  // the description being compared
  // The kinds of the context and of each user term's set, found by
  // dynamic_cast and reused while the object and its dynamic type are the
  // same.
  const void* m_kindsContext;                // the context they were found for
  const std::type_info* m_kindsContextType;  // and its dynamic type
  int m_contextKinds;                        // bits: BASIC, NEW, BOTHSIDED (context_state.cpp)
  std::vector<const void*> m_termSets;       // per user term, the set its kind is for
  std::vector<const std::type_info*> m_termTypes;  // and its dynamic type
  std::vector<int> m_termKinds;                    // TERM_* (context_state.cpp)
};

}  // namespace kyn::detail

#endif
