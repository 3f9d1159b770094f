// The grid the inference methods write their result on: the points and the
// bounds of succedent 0, read from the rule base at every call, since the
// output variable block may move the bounds between calls.
#ifndef KYN_RULEBASE_DETAIL_OUTPUT_GRID_H
#define KYN_RULEBASE_DETAIL_OUTPUT_GRID_H

class CRuleBase;

namespace kyn::detail {

// Grid of succedent 0: N points over [low, high].
struct OutputGrid {
  OutputGrid() : n(0), low(0), high(0) {}
  // Throws std::runtime_error when rb has no succedent.
  explicit OutputGrid(CRuleBase* rb);
  int n;
  double low;
  double high;
};

}  // namespace kyn::detail

#endif
