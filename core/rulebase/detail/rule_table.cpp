/*
 * Keeps, per rule base, the table that inference reads rules from. `of` fetches or creates the
 * table and returns it as it stands while a Hold lives. Otherwise it advances the inference
 * counter and rebuilds the table when `fits` finds a change in the counts, flag buffers, contexts,
 * value pointers or copied consequents. build gives each distinct antecedent value one slot and,
 * when asked, forms consequent groups whose degrees are snapshotted, so that checkGroup can read
 * again degrees written in place. antecedentDegrees then takes, per rule, the minimum of slot
 * memberships, computing each slot at most once.
 */
#include "rulebase/detail/rule_table.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <typeinfo>

#include "fuzzyset/detail/grid_degrees.h"
#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/universe.h"
#include "lingset/lingset_base.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"
#include "support/detail/grid_kernels.h"

namespace kyn::detail {

namespace {

[[noreturn]] void throwNotEvaluated() {
  throw std::runtime_error("The rule values have not been evaluated; prepare the rule base first.");
}

}  // namespace

// m_call starts at 0, so the first `of` that is not trusted makes it 1.
RuleTable::RuleTable()
    : m_nAnt(0),
      m_nRules(0),
      m_grid(),
      m_built(false),
      m_withConsequents(false),
      m_preset(false),
      m_holds(0),
      m_gridPoints(0),
      m_enabled(nullptr),
      m_fired(nullptr),
      m_outputContext(nullptr),
      m_call(0) {}

RuleTable& RuleTable::of(CRuleBase* rb, bool withConsequents) {
  // The grid first: a rule base without succedent is reported before
  // anything else.
  const OutputGrid grid(rb);
  if (rb->m_ruleTable == nullptr) rb->m_ruleTable = new RuleTable();
  RuleTable& table = *rb->m_ruleTable;
  // The grid is refreshed even for a trusted table, since the output bounds may move between
  // calls; m_gridPoints keeps the count the consequents were sampled at.
  table.m_grid = grid;
  // A table is trusted only with a live Hold, a finished build, and consequents already read
  // whenever the caller needs them.
  const bool trusted =
      table.m_holds > 0 && table.m_built && (table.m_withConsequents || !withConsequents);
  if (trusted) return table;
  // A new inference: its groups are compared again as it reads them.
  if (++table.m_call == 0) {
    table.m_groupStamp.assign(table.m_groupStamp.size(), 0);
    table.m_call = 1;
  }
  if (!table.fits(rb, withConsequents)) table.build(rb, withConsequents);
  return table;
}

bool RuleTable::fits(CRuleBase* rb, bool withConsequents) const {
  if (!m_built || (withConsequents && !m_withConsequents)) return false;
  if (m_nAnt != rb->getAntecedentCount() || m_nRules != rb->getRuleCount()) return false;
  if (m_enabled != rb->m_ruleEnabled || m_fired != rb->m_fired) return false;
  if (m_outputContext != rb->getVariable(-1)->m_context) return false;
  // Consequents were sampled on m_gridPoints points; any other point count makes every snapshot
  // and range stale.
  if (m_withConsequents && m_grid.n != m_gridPoints) return false;
  for (int k = 0; k < m_nAnt; ++k)
    if (m_antContexts[k] != rb->getVariable(k)->m_context) return false;
  // A set replaced since the table was built is read again.
  for (size_t j = 0; j < m_values.size(); ++j) {
    const int index = m_valueIndex[j];
    // These are compared by address. A value replaced in rb's table, a value given another set, or
    // a set given another degree buffer forces a rebuild. Degrees changed inside the same buffer
    // are caught by copiesUnchanged or checkGroup.
    if (index >= rb->m_values.getSize() || rb->getValue(index) != m_values[j] ||
        m_values[j]->m_fuzzySet != m_valueSets[j] || m_valueSets[j]->m_values != m_valueDegrees[j])
      return false;
  }
  return !m_withConsequents || copiesUnchanged();
}

bool RuleTable::copiesUnchanged() const {
  const size_t bytes = sizeof(double) * static_cast<size_t>(m_gridPoints);
  for (int g = 0; g < static_cast<int>(m_groupSets.size()); ++g) {
    const CFuzzyDiscreteSet* set = m_groupSets[g];
    // Only groups whose degrees were copied are compared here. Each is resampled into m_reread and
    // compared bytewise with its snapshot; zero bytes, from a grid without points, skip the
    // comparison.
    if (set->m_values != nullptr && degreesReadInPlace(*set)) continue;  // see checkGroup
    const double* now = gridDegrees(*set, m_gridPoints, m_reread);
    if (bytes > 0 && std::memcmp(now, snapshot(g), bytes) != 0) return false;
  }
  return true;
}

void RuleTable::checkGroup(int g) {
  // The stamp is set before comparing, so a group is compared at most once per inference, whether
  // or not its degrees changed.
  m_groupStamp[g] = m_call;
  // Only sets read in place get here changed: the others are compared in
  // fits, and the table is built again.
  const double* c = m_consequents[m_groupFirstRule[g]];
  const size_t bytes = sizeof(double) * static_cast<size_t>(m_gridPoints);
  // On any byte difference readGroup copies the degrees again and recomputes the range, in-range
  // flag and peak of the group.
  if (bytes > 0 && std::memcmp(c, snapshot(g), bytes) != 0) readGroup(g, c);
}

void RuleTable::readGroup(int g, const double* c) {
  const int n = m_gridPoints;
  if (n > 0) std::memcpy(snapshot(g), c, sizeof(double) * static_cast<size_t>(n));
  m_groupInRange[g] = degreesInRange(c, 0, n - 1) ? 1 : 0;
  int first = 0;
  while (first < n && c[first] == 0) ++first;
  int last = n - 1;
  while (last >= first && c[last] == 0) --last;
  // Only a strictly higher degree moves peak, so the earliest maximum wins: 3 in the example
  // above. An all-zero consequent leaves peak at -1.
  int peak = first < n ? first : -1;
  for (int j = first; j <= last; ++j)
    if (c[j] > c[peak]) peak = j;
  m_groupPeak[g] = peak;
  // No rule before the group's first rule belongs to it, so the scan starts there and updates
  // every member's range.
  for (int r = m_groupFirstRule[g]; r < m_nRules; ++r) {
    if (m_groupOf[r] != g) continue;
    m_ranges[2 * r] = first;
    m_ranges[2 * r + 1] = last;
  }
}

void RuleTable::build(CRuleBase* rb, bool withConsequents) {
  // Both flags are cleared first. A throw part way through leaves the table to be rebuilt by the
  // next `of`, and preset memberships are dropped.
  m_built = false;
  m_preset = false;
  m_nAnt = rb->getAntecedentCount();
  m_nRules = rb->getRuleCount();
  m_enabled = rb->m_ruleEnabled;
  m_fired = rb->m_fired;
  // Inference reads these flag buffers per rule; rules without them mean the values were not
  // evaluated.
  if (m_nRules > 0 && (m_enabled == nullptr || rb->m_fired == nullptr)) throwNotEvaluated();

  // Antecedent values are appended to these lists first, consequent group values after them.
  m_values.clear();
  m_valueSets.clear();
  m_valueDegrees.clear();
  m_valueIndex.clear();
  buildAntecedents(rb);
  m_degrees.resize(m_nRules);
  m_list.resize(m_nRules);

  const CLingVariable* out = rb->getVariable(-1);
  m_outputContext = out->m_context;
  m_withConsequents = withConsequents;
  m_consequents.clear();
  m_ranges.clear();
  m_scratch.clear();
  m_groupOf.clear();
  m_groupFirstRule.clear();
  m_groupInRange.clear();
  m_groupPeak.clear();
  m_groupSets.clear();
  m_gridPoints = m_grid.n;
  m_groupLevels.clear();
  if (withConsequents) buildConsequents(rb);
  m_built = true;
}

void RuleTable::buildAntecedents(CRuleBase* rb) {
  m_slotSets.clear();
  m_slotAntecedent.clear();
  m_slotPlain.clear();
  m_antContexts.resize(m_nAnt);
  m_otherContext.resize(m_nAnt);
  m_noContext.assign(m_nAnt, 0);
  m_antSets.resize(static_cast<size_t>(m_nAnt) * m_nRules);
  m_cellSlot.resize(m_antSets.size());
  // Rules share values: each distinct (antecedent, value) gets one slot, so
  // that its membership is computed once per inference.
  for (int k = 0; k < m_nAnt; ++k) {
    const CLingVariable* var = rb->getVariable(k);
    m_antContexts[k] = var->m_context;
    const int kind = var->m_context->getKind();
    // Antecedents of kinds CONTEXT_NEW and CONTEXT_NEW_BOTHSIDED get 0; antecedentDegrees skips
    // those marked 1 when asked for new contexts only.
    m_otherContext[k] = kind == CONTEXT_NEW || kind == CONTEXT_NEW_BOTHSIDED ? 0 : 1;
    // The marks are reset per antecedent, so one value used by two antecedents gets two slots, one
    // per input.
    m_slotOfValue.assign(rb->m_values.getSize(), -1);
    for (int r = 0; r < m_nRules; ++r) {
      const int index = var->m_cells.getAt(r);
      // Antecedent cells are always fuzzy values.
      const CFuzValue* value = static_cast<const CFuzValue*>(rb->getValue(index));
      if (value == nullptr || value->m_fuzzySet == nullptr) throwNotEvaluated();
      if (m_slotOfValue[index] < 0) {
        m_slotOfValue[index] = static_cast<int>(m_slotSets.size());
        m_slotSets.push_back(value->m_fuzzySet);
        m_slotAntecedent.push_back(k);
        const CFuzzyDiscreteSet* set = value->m_fuzzySet;
        // Only an exact CFuzzyDiscreteSet on one dimension with a degree buffer counts as plain;
        // only such slots take the inline interpolation.
        m_slotPlain.push_back(static_cast<char>(
            typeid(*set) == typeid(CFuzzyDiscreteSet) && set->m_universe != nullptr &&
            set->m_universe->m_dim == 1 && set->m_values != nullptr));
        m_values.push_back(value);
        m_valueSets.push_back(value->m_fuzzySet);
        m_valueDegrees.push_back(value->m_fuzzySet->m_values);
        m_valueIndex.push_back(index);
      }
      // Rule-major layout: cell (r, k) sits at r * m_nAnt + k. With 3 antecedents, rule 2's second
      // antecedent is entry 7.
      m_antSets[r * m_nAnt + k] = value->m_fuzzySet;
      m_cellSlot[r * m_nAnt + k] = m_slotOfValue[index];
    }
  }
  m_slotDegrees.resize(m_slotSets.size());
}

void RuleTable::buildConsequents(CRuleBase* rb) {
  const CLingVariable* out = rb->getVariable(-1);
  if (out->m_context->isLinC())
    throw std::runtime_error(
        "The inference method needs fuzzy consequents; this rule base has linear-combination "
        "consequents (Takagi-Sugeno).");
  const int n = m_grid.n;
  m_consequents.resize(m_nRules);
  m_ranges.resize(2 * static_cast<size_t>(m_nRules));
  m_groupOf.resize(m_nRules);
  // One copy of the degrees per distinct consequent value, side by side.
  m_slotOfValue.assign(rb->m_values.getSize(), -1);
  // A first pass counts the distinct consequent values so that m_snapshots is sized once. The
  // marks are then reset before the second pass assigns group numbers.
  size_t groups = 0;
  for (int r = 0; r < m_nRules; ++r) {
    int& seen = m_slotOfValue[out->m_cells.getAt(r)];
    if (seen < 0) ++groups;
    seen = 0;
  }
  m_snapshots.resize(groups * static_cast<size_t>(n));
  m_slotOfValue.assign(rb->m_values.getSize(), -1);
  for (int r = 0; r < m_nRules; ++r) {
    const int index = out->m_cells.getAt(r);
    const CFuzValue* value = static_cast<const CFuzValue*>(rb->getValue(index));
    if (value == nullptr || value->m_fuzzySet == nullptr) throwNotEvaluated();
    // A later rule with the same value shares the group's degree pointer and range.
    if (m_slotOfValue[index] >= 0) {
      // The same value as an earlier rule: the same group, degrees and range.
      const int g = m_slotOfValue[index];
      const int first = m_groupFirstRule[g];
      m_groupOf[r] = g;
      m_consequents[r] = m_consequents[first];
      m_ranges[2 * r] = m_ranges[2 * first];
      m_ranges[2 * r + 1] = m_ranges[2 * first + 1];
      continue;
    }
    const int g = static_cast<int>(m_groupFirstRule.size());
    m_slotOfValue[index] = g;
    m_groupOf[r] = g;
    m_groupFirstRule.push_back(r);
    m_values.push_back(value);
    m_valueSets.push_back(value->m_fuzzySet);
    m_valueDegrees.push_back(value->m_fuzzySet->m_values);
    m_valueIndex.push_back(index);
    std::vector<double> scratch;
    const double* c = gridDegrees(*value->m_fuzzySet, n, scratch);
    // An empty scratch means the set's own buffer serves. Otherwise the copy moves into m_scratch,
    // whose inner buffers keep their addresses as m_scratch grows.
    if (!scratch.empty()) {
      m_scratch.push_back(std::move(scratch));
      c = m_scratch.back().data();
    }
    m_consequents[r] = c;
    m_groupSets.push_back(value->m_fuzzySet);
    m_groupInRange.push_back(0);
    m_groupPeak.push_back(-1);
    readGroup(g, c);
  }
  m_groupLevels.assign(m_groupFirstRule.size(), 0.0);
  // The degrees were just read, so this inference needs no check of them.
  m_groupStamp.assign(m_groupFirstRule.size(), m_call);
}

double RuleTable::plainMembership(int s, double x) const {
  if (m_slotPlain[s] == 0) return -1;
  // The arithmetic of CFuzzyDiscreteSet::membership for a plain set on one
  // dimension, without the call.
  const CFuzzyDiscreteSet* set = m_slotSets[s];
  const CInterval& b = set->m_universe->m_bounds[0];
  // The test is negated so that a NaN x also fails it.
  if (!(b.low <= x && x <= b.high)) return -1;
  const int n = set->m_membNum[0];
  const double pos = gridPosition(x - b.low, n - 1, b.high - b.low);
  const double fi = std::floor(pos);
  // Any index outside [0, n) falls back to the full membership call.
  if (!(fi >= 0 && fi < n)) return -1;
  const int i = static_cast<int>(fi);
  const double* d = set->m_values;
  // At the last point there is no right neighbour. Otherwise, i = 2 with f = 0.5 yields halfway
  // between d[2] and d[3].
  if (i + 1 == n) return d[i];
  const double f = pos - i;
  return d[i] * (1 - f) + d[i + 1] * f;
}

double RuleTable::slotMembership(int s, double x) const {
  // A point the plain reading refuses goes to the set's own membership,
  // which reports it.
  const double m = plainMembership(s, x);
  // A negative plain result means the slot was not handled there, so a stored negative degree is
  // also recomputed by the set itself.
  if (m >= 0) return m;
  return static_cast<const CFuzzySet*>(m_slotSets[s])->membership(&x);
}

void RuleTable::antecedentDegrees(const double* x, bool newContextsOnly) {
  double* slotDegrees = m_slotDegrees.data();
  // Preset memberships are used as they stand, and the flag is cleared so that they serve only
  // this call.
  if (!m_preset) {
    // The memberships that need no call, all at once (they are independent,
    // so the processor overlaps them); the others when a rule first reads
    // them, as a rule stops at its first zero.
    const int nSlots = static_cast<int>(m_slotDegrees.size());
    for (int s = 0; s < nSlots; ++s) slotDegrees[s] = plainMembership(s, x[m_slotAntecedent[s]]);
  }
  m_preset = false;
  const char* enabled = m_enabled;
  const char* skip = newContextsOnly ? m_otherContext.data() : m_noContext.data();
  double* out = m_degrees.data();
  // Each rule starts at 1 and takes the minimum over the antecedents it reads; a rule whose
  // antecedents are all skipped keeps 1. Memberships 0.7, 0.4 and 0.9 give 0.4.
  for (int r = 0; r < m_nRules; ++r) {
    out[r] = 0;
    if (enabled[r] == 0) continue;
    double a = 1;
    const int* slots = &m_cellSlot[r * m_nAnt];
    for (int k = 0; k < m_nAnt; ++k) {
      if (skip[k] != 0) continue;
      double m = slotDegrees[slots[k]];
      if (m < 0) {
        m = slotMembership(slots[k], x[k]);
        // The result is stored in the slot, so rules sharing the value reuse it during this
        // inference.
        slotDegrees[slots[k]] = m;
      }
      // A zero ends the rule at once, leaving later slots at -1 for other rules to compute.
      if (m == 0) {
        a = 0;
        break;
      }
      if (m < a) a = m;
    }
    out[r] = a;
  }
}

}  // namespace kyn::detail
