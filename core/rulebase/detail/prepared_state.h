// What a rule base's last preparation made and from what, so that the next
// one evaluates again only what it would make differently: per variable the
// state of its grid and context (CVariableState), per value the text, the
// variable state and the set its evaluation left, per antecedent the cells the
// rule specificities were computed from, and those specificities.
//
// A value keeps its set only while its text and its variable's state are
// those of its evaluation and its set is, field for field and degree for
// degree, the set the evaluation left: degrees written into the set in place
// are undone by evaluating the value again, as a preparation from scratch
// would.
#ifndef KYN_RULEBASE_DETAIL_PREPARED_STATE_H
#define KYN_RULEBASE_DETAIL_PREPARED_STATE_H

#include <string>
#include <typeinfo>
#include <vector>

#include "rulebase/detail/context_state.h"
#include "support/stamp.h"

class CFuzValue;
class CFuzzyDiscreteSet;
class CUniverse;
class CValue;

namespace kyn::detail {

// The evaluation of one fuzzy value as the last preparation left it.
class CValueState {
 public:
  // Whether value (borrowed for the call) holds the set its evaluation left
  // in the variable state `stamp`, with the text it had then.
  bool holds(const CFuzValue& value, const CStamp& stamp);
  // Records value's evaluation, just made in the variable state `stamp`.
  void record(const CFuzValue& value, const CStamp& stamp);
  void forget() { m_value = nullptr; }

 private:
  const CFuzValue* m_value = nullptr;  // the value described (only compared); null: none
  CStamp m_stamp;                      // its variable's state when it was evaluated
  std::string m_text;                  // the text it was evaluated from
  // The set it left (only compared), and that set's class, universe, grid,
  // degree buffer, temporary mark and degrees.
  struct Shape {
    const std::type_info* type = nullptr;
    const CUniverse* universe = nullptr;
    double low = 0;
    double high = 0;
    const int* membNum = nullptr;
    int points = 0;
    const double* values = nullptr;
    bool temp = false;
    bool twoSided = false;
    int left = 0;  // two-sided sets: the parts' points and the centre
    int right = 0;
    double centre = 0;
  };
  // The shape of set; false when it is not one an evaluation makes (a
  // one-dimensional plain or two-sided discrete set).
  static bool shapeOf(const CFuzzyDiscreteSet& set, Shape& shape);
  // Whether set still has the shape recorded (its class compared by the
  // address of its type record, which the recording took from the same set).
  bool sameShape(const CFuzzyDiscreteSet& set) const;

  // Whether degrees, m_shape.points of them, are those recorded.
  bool sameDegrees(const double* degrees) const;

  const CFuzzyDiscreteSet* m_set = nullptr;
  Shape m_shape;
  // The degrees, kept compact: the sets of evaluative expressions and user
  // terms mostly begin and end with long stretches of 0 or 1, which are kept
  // as their lengths (m_lead of m_leadOne ? 1 : 0 at the start, m_trail of
  // m_trailOne ? 1 : 0 at the end); m_degrees holds the stretch between.
  int m_lead = 0;
  int m_trail = 0;
  bool m_leadOne = false;
  bool m_trailOne = false;
  std::vector<double> m_degrees;
};

struct CPreparedState {
  CModelStates models;
  std::vector<CVariableState> variables;  // per variable, antecedents then succedents
  std::vector<CStamp> stamps;             // their stamps at the last preparation
  std::vector<CValueState> values;        // per slot of the value table
  // Per variable (antecedents, then succedents), the cells at the last
  // preparation.
  std::vector<std::vector<int>> cells;
  std::vector<double> specificity;  // per rule, as the last computation gave them
  bool specificityKept = false;     // specificity holds a computation's results
};

}  // namespace kyn::detail

#endif
