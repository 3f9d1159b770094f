// The rules of a prepared rule base as the inference methods read them: per
// rule the antecedent sets (borrowed from the rule values), the consequent
// degrees of succedent 0 on its grid and the range of grid points where they
// are not 0, and the working buffers of one inference. Rules that share a
// consequent value form one consequent group, read and checked once. A rule
// base owns one table (CRuleBase::m_ruleTable); it is built by the first
// inference after the rules or their values changed
// (CRuleBase::ruleValuesChanged) and serves every inference after that, so a
// call reads the rules without allocating. What the table derives from the
// consequent degrees (their ranges and whether they lie in [0, 1]) stays
// valid only while the degrees do: the table keeps a copy of the degrees it
// read and compares a group's degrees with it when an inference first reads
// that group (useGroup), so degrees written in place into a value's set are
// read again. Antecedent degrees are read from the sets at every inference.
#ifndef KYN_RULEBASE_DETAIL_RULE_TABLE_H
#define KYN_RULEBASE_DETAIL_RULE_TABLE_H

#include <cstddef>
#include <vector>

#include "rulebase/detail/output_grid.h"

class CRuleBase;
class CFuzzyDiscreteSet;
class CSettings;
class CFuzValue;

namespace kyn::detail {

class RuleTable {
 public:
  // rb's table, built first when it is missing, was dropped, or no longer
  // fits rb (other counts, grid, flag buffers or value sets). With
  // withConsequents false the consequent sets are not read (Takagi-Sugeno).
  // Throws std::runtime_error for a rule base the set-producing methods
  // cannot read (no succedent, linear-combination consequents, values not
  // evaluated) and the indexed read's error for a consequent set with fewer
  // points than the grid.
  static RuleTable& of(CRuleBase* rb, bool withConsequents);
  // Makes the next `of` build the table again (its buffers stay).
  void invalidate() { m_built = false; }

  // While a Hold lives, `of` trusts the table without comparing it with the
  // rule base (a caller that runs many inferences in a row on a rule base
  // that nothing else changes meanwhile); `of` checks it once on entry.
  class Hold {
   public:
    explicit Hold(RuleTable& table) : m_table(table) { ++m_table.m_holds; }
    ~Hold() { --m_table.m_holds; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    RuleTable& m_table;
  };

  // The memberships of the next antecedentDegrees, one per slot, written by
  // the caller into this buffer in place of computing them from the inputs
  // (each must be the membership of that input in the slot's set). The next
  // antecedentDegrees uses them once; a rebuild of the table drops them.
  double* presetMemberships() {
    m_preset = true;
    return m_slotDegrees.data();
  }

  // Antecedent degrees of every rule for crisp inputs x into degrees() (one
  // per rule, 0 for a disabled rule): the minimum of the memberships of x[k]
  // in the rule's antecedent sets, 0 as soon as one term is 0. With
  // newContextsOnly, only antecedents in new contexts (kinds 0 and 1) take
  // part. Each distinct antecedent value is evaluated once.
  void antecedentDegrees(const double* x, bool newContextsOnly);
  // The degrees of the last antecedentDegrees, one per rule.
  double* degrees() { return m_degrees.data(); }
  // Room for a list of rule indexes, one entry per rule.
  int* ruleList() { return m_list.data(); }

  const CFuzzyDiscreteSet* antecedentSet(int r, int k) const { return m_antSets[r * m_nAnt + k]; }
  const double* consequent(int r) const { return m_consequents[r]; }
  // First and last grid index where consequent r is not 0 (a NaN counts as
  // not 0); first > last when it is 0 everywhere.
  int consequentFirst(int r) const { return m_ranges[2 * r]; }
  int consequentLast(int r) const { return m_ranges[2 * r + 1]; }
  bool enabled(int r) const { return m_enabled[r] != 0; }

  // Consequent groups: rules whose succedent-0 cells name one value.
  int groupCount() const { return static_cast<int>(m_groupFirstRule.size()); }
  int groupOf(int r) const { return m_groupOf[r]; }
  // The first rule of group g: its consequent and range are the group's.
  int groupRule(int g) const { return m_groupFirstRule[g]; }
  // Whether every degree of group g's consequent lies in [0, 1] (a NaN does
  // not).
  bool groupInRange(int g) const { return m_groupInRange[g] != 0; }
  // Before an inference reads group g's consequent (its degrees, range or
  // range check): compares the degrees with those the table read, once per
  // inference, and reads them again when they were written in place since.
  void useGroup(int g) {
    if (m_groupStamp[g] != m_call) checkGroup(g);
  }
  // The first grid index of group g's highest degree (-1 when the consequent
  // is 0 everywhere).
  int groupPeak(int g) const { return m_groupPeak[g]; }
  // Room for one number per group, for the current inference.
  double* groupLevels() { return m_groupLevels.data(); }

  // Distinct antecedent values: slot s is one (antecedent, value) pair.
  int slotCount() const { return static_cast<int>(m_slotSets.size()); }
  int cellSlot(int r, int k) const { return m_cellSlot[r * m_nAnt + k]; }
  const CFuzzyDiscreteSet* slotSet(int s) const { return m_slotSets[s]; }
  int slotAntecedent(int s) const { return m_slotAntecedent[s]; }

  int m_nAnt;
  int m_nRules;
  OutputGrid m_grid;  // read again at every call: the bounds may move

 private:
  RuleTable();
  // Whether the table still describes rb (see of).
  bool fits(CRuleBase* rb, bool withConsequents) const;
  // Whether the consequent degrees that are not read in place (copied into
  // m_scratch) are still those the table read.
  bool copiesUnchanged() const;
  void checkGroup(int g);
  void readGroup(int g, const double* c);
  void build(CRuleBase* rb, bool withConsequents);
  void buildAntecedents(CRuleBase* rb);
  // The membership of x in slot s's set.
  double slotMembership(int s, double x) const;
  // The same for a plain set and a point on its grid, without the call; -1
  // for any other set or point (or a membership below 0).
  double plainMembership(int s, double x) const;
  void buildConsequents(CRuleBase* rb);

  bool m_built;
  bool m_withConsequents;
  bool m_preset;                     // m_slotDegrees holds the memberships of the next inference
  int m_holds;                       // live Hold objects
  int m_gridPoints;                  // the grid's points when the consequents were read
  const char* m_enabled;             // borrowed: rb's flags
  const char* m_fired;               // borrowed: rb's flags (only compared)
  const CSettings* m_outputContext;  // borrowed (only compared)
  std::vector<const CSettings*> m_antContexts;       // borrowed (only compared)
  std::vector<const CFuzzyDiscreteSet*> m_antSets;   // borrowed, rule-major
  std::vector<int> m_cellSlot;                       // rule-major: distinct (antecedent, value)
  std::vector<const CFuzzyDiscreteSet*> m_slotSets;  // borrowed, per slot
  std::vector<double> m_slotDegrees;                 // per slot, -1 until computed
  std::vector<char> m_otherContext;                  // per antecedent: 1 unless kind 0 or 1
  std::vector<char> m_noContext;                     // per antecedent: 0
  std::vector<int> m_slotAntecedent;                 // per slot, its antecedent
  std::vector<char> m_slotPlain;  // per slot: a plain discrete set on one dimension
  // Every distinct value the table read, with the set it held and that set's
  // degree buffer (borrowed, only compared: a set whose degrees were
  // replaced is read again).
  std::vector<const CFuzValue*> m_values;
  std::vector<const CFuzzyDiscreteSet*> m_valueSets;
  std::vector<const double*> m_valueDegrees;
  std::vector<int> m_valueIndex;               // per value: its slot in rb's table
  std::vector<const double*> m_consequents;    // borrowed or into m_scratch
  std::vector<int> m_ranges;                   // per rule: first and last non-zero index
  std::vector<std::vector<double>> m_scratch;  // copies of sets stored otherwise
  std::vector<double> m_degrees;               // per rule, of the current inference
  std::vector<int> m_list;                     // per rule, a list of the current inference
  std::vector<int> m_slotOfValue;              // build only: per rb value, its slot
  std::vector<int> m_groupOf;                  // per rule, its consequent group
  std::vector<int> m_groupFirstRule;           // per group, its first rule
  std::vector<char> m_groupInRange;            // per group: degrees in [0, 1]
  std::vector<int> m_groupPeak;                // per group, see groupPeak
  // Per group, the set it was read from (borrowed), and a copy of the
  // degrees as read.
  std::vector<const CFuzzyDiscreteSet*> m_groupSets;
  std::vector<double> m_snapshots;  // per group, m_gridPoints degrees
  double* snapshot(int g) {
    return m_snapshots.data() + static_cast<std::size_t>(g) * m_gridPoints;
  }
  const double* snapshot(int g) const {
    return m_snapshots.data() + static_cast<std::size_t>(g) * m_gridPoints;
  }
  std::vector<double> m_groupLevels;     // per group, of the current inference
  std::vector<unsigned> m_groupStamp;    // per group, the inference that last checked it
  unsigned m_call;                       // counts the inferences (calls of `of`)
  mutable std::vector<double> m_reread;  // degrees of a set not stored in place
};

}  // namespace kyn::detail

#endif
