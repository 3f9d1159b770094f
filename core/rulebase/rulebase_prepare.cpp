// CRuleBase: preparing a rule base for inference (values, rule
// specificities, buffers) and handing it its inputs.
#include <cstring>
#include <memory>

#include "lingset/lingset_base.h"
#include "rulebase/detail/rule_table.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"

void CRuleBase::prepare() {
  // A fuzzy value's set depends on its text, its variable's grid and the
  // state of its context; a value whose text and state are those of its last
  // evaluation here holds the set a new evaluation would make. The states
  // are compared afresh every time: the output variable block rewrites the
  // bounds at every step, mostly with the same numbers.
  const int nAnt = getAntecedentCount();
  const int nSuc = getSuccedentCount();
  m_stateStamps.resize(static_cast<size_t>(nAnt + nSuc));
  bool changed = false;
  for (int j = 0; j < nAnt + nSuc; ++j) {
    CLingVariable* var = getVariable(j < nAnt ? j : ~(j - nAnt));
    const kyn::detail::CStamp stamp = var->m_preparedState.refresh(*var);
    changed |= stamp != m_stateStamps[j];
    m_stateStamps[j] = stamp;
  }

  // Shared values are evaluated once, however many cells name them.
  for (int k = 0; k < m_values.getSize(); ++k) {
    CValue* value = getValue(k);
    if (value == nullptr) continue;
    // A value whose variable index is off the arrays gets no stamp: its
    // evaluation reports the index.
    const int i = value->m_varIndex;
    const bool known = i >= 0 ? i < nAnt : ~i < nSuc;
    const kyn::detail::CStamp stamp =
        known ? m_stateStamps[i >= 0 ? i : nAnt + ~i] : kyn::detail::CStamp();
    if (value->isPreparedFor(stamp) && static_cast<CFuzValue*>(value)->m_fuzzySet != nullptr)
      continue;
    changed = true;
    value->evaluate(this);
    // Only sets are kept from one preparation to the next; coefficients are
    // read again each time.
    if (dynamic_cast<CFuzValue*>(value) != nullptr) {
      value->m_preparedStamp = stamp;
      value->m_preparedText = value->m_text;
    }
  }
  sizeRuleBuffers(getRuleCount());
  // The specificities follow from the values' sets and texts and the
  // antecedents' context kinds: computed again when one of them may have
  // changed, or when the rules were installed since the last preparation.
  if (changed || m_specificityStale) computeRuleSpecificity();
  sizeInputs();
  // The rule table follows the values: an evaluation drops it, an unchanged
  // rule base keeps it.
}

void CRuleBase::ruleValuesChanged() {
  // The table keeps its buffers for the next build.
  if (m_ruleTable != nullptr) m_ruleTable->invalidate();
}

void CRuleBase::sizeRuleBuffers(int nRules) {
  // The buffers only ever grow here: the rule count drops to 0 while no
  // antecedent holds cells, and the flags of the rules that the succedents
  // still hold must survive until an antecedent is appended again.
  if (nRules <= m_ruleBuffers && m_ruleEnabled != nullptr) return;
  // Rules beyond the buffers were installed other than through setRules*:
  // they are enabled and have not fired.
  const int kept = m_ruleEnabled != nullptr ? m_ruleBuffers : 0;
  std::unique_ptr<char[]> enabled(new char[nRules]);
  std::unique_ptr<char[]> fired(new char[nRules]());
  std::unique_ptr<double[]> specificity(new double[nRules]());
  memset(enabled.get(), 1, nRules);
  if (kept > 0) {
    memcpy(enabled.get(), m_ruleEnabled, kept);
    if (m_fired != nullptr) memcpy(fired.get(), m_fired, kept);
    if (m_ruleSpecificity != nullptr)
      memcpy(specificity.get(), m_ruleSpecificity, sizeof(double) * kept);
  }
  delete[] m_ruleEnabled;
  delete[] m_fired;
  delete[] m_ruleSpecificity;
  m_specificityStale = true;
  ruleValuesChanged();
  m_ruleEnabled = enabled.release();
  m_fired = fired.release();
  m_ruleSpecificity = specificity.release();
  m_ruleBuffers = nRules;
}

void CRuleBase::sizeInputs() {
  const int n = getAntecedentCount();
  if (n == m_inputCount && m_inputValues != nullptr) return;
  CInferenceInput* inputs = new CInferenceInput[n];
  delete[] m_inputValues;
  m_inputValues = inputs;
  m_inputCount = n;
}

void CRuleBase::computeRuleSpecificity() {
  const int nRules = getRuleCount();
  const int nAnt = getAntecedentCount();
  sizeRuleBuffers(nRules);
  for (int r = 0; r < nRules; ++r) {
    double s = 0.0;
    bool reset = false;
    for (int i = 0; i < nAnt; ++i) {
      CLingVariable* var = getVariable(i);
      CSettings* context = var->m_context;
      CValue* value = getValue(var->m_cells.getAt(r));
      switch (context->getKind()) {
        case 0:
        case 1: {
          // Narrow sets and light expressions make a rule specific; a
          // don't-care antecedent makes it unranked (0).
          CFuzValue* fuzzy = dynamic_cast<CFuzValue*>(value);
          if (fuzzy == nullptr) break;
          bool ignored = false;
          double t = fuzzy->specificity(context, ignored);
          if (ignored) {
            s = s - 1;
            reset = true;
          } else {
            s = s + t;
            if (t == -1.0) reset = true;
          }
          break;
        }
        case 4: {
          // Contexts with standard term sets rank a cell by the priority of
          // its term when the parser rejects it; the term stays unparsed, so
          // that priority is the one of an unparsed term.
          CLingTerm term;
          if (context->tryParseTerm(value->m_text, &term) == 1) {
            int priority = term.priority();
            s = s + priority;
            if (priority == 0) reset = true;
          }
          break;
        }
        default:
          break;
      }
    }
    m_ruleSpecificity[r] = reset ? 0.0 : s;
  }
  m_specificityStale = false;
}

void CRuleBase::setInputs(const double* inputs) {
  sizeInputs();
  if (m_inputCount > 0) memcpy(m_inputValues, inputs, sizeof(CInferenceInput) * m_inputCount);
}

void CRuleBase::clampInputs(double* inputs) const {
  for (int k = 0; k < getAntecedentCount(); ++k) {
    const CSettings* context = getVariable(k)->m_context;
    double low = context->getUnivLow();
    double high = context->getUnivHigh();
    if (inputs[k] < low)
      inputs[k] = low;
    else if (inputs[k] > high)
      inputs[k] = high;
  }
}
