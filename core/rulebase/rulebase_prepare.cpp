// CRuleBase: preparing a rule base for inference (values, rule
// specificities, buffers) and handing it its inputs.
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "lingset/lingset_base.h"
#include "rulebase/detail/prepared_state.h"
#include "rulebase/detail/rule_table.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"

void CRuleBase::prepare() {
  if (m_prepared == nullptr) m_prepared = new kyn::detail::CPreparedState();
  bool changed = refreshVariableStates();
  changed |= evaluateValues();
  sizeRuleBuffers(getRuleCount());
  prepareSpecificities(changed);
  sizeInputs();
}

bool CRuleBase::refreshVariableStates() {
  // The states are compared afresh every time: the output variable block
  // rewrites the bounds at every step, mostly with the same numbers.
  kyn::detail::CPreparedState& p = *m_prepared;
  const int nAnt = getAntecedentCount();
  const int n = nAnt + getSuccedentCount();
  p.variables.resize(static_cast<size_t>(n));
  p.stamps.resize(static_cast<size_t>(n));
  p.models.beginRound();
  bool changed = false;
  for (int j = 0; j < n; ++j) {
    const CLingVariable* var = getVariable(kyn::detail::signedVariableIndex(j, nAnt));
    const kyn::detail::CStamp stamp = p.variables[j].refresh(*var, p.models);
    changed |= stamp != p.stamps[j];
    p.stamps[j] = stamp;
  }
  p.models.endRound();
  return changed;
}

bool CRuleBase::evaluateValues() {
  kyn::detail::CPreparedState& p = *m_prepared;
  const int nAnt = getAntecedentCount();
  const int nSuc = getSuccedentCount();
  const int nValues = m_values.getSize();
  p.values.resize(static_cast<size_t>(nValues));
  bool changed = false;
  // Shared values are evaluated once, however many cells name them.
  for (int k = 0; k < nValues; ++k) {
    CValue* value = getValue(k);
    kyn::detail::CValueState& state = p.values[k];
    if (value == nullptr) {
      state.forget();
      continue;
    }
    // Only sets are kept from one preparation to the next; coefficients are
    // read again each time. (The class is compared exactly: a class derived
    // from CFuzValue may make its sets otherwise.)
    CFuzValue* fuzzy =
        typeid(*value) == typeid(CFuzValue) ? static_cast<CFuzValue*>(value) : nullptr;
    if (fuzzy == nullptr) {
      value->evaluate(this);
      continue;
    }
    // A value whose variable index is off the arrays gets no stamp: its
    // evaluation reports the index.
    const int i = value->m_varIndex;
    const bool known = i >= 0 ? i < nAnt : ~i < nSuc;
    const kyn::detail::CStamp stamp =
        known ? p.stamps[i >= 0 ? i : nAnt + ~i] : kyn::detail::CStamp();
    if (state.holds(*fuzzy, stamp)) continue;
    changed = true;
    state.forget();
    value->evaluate(this);
    state.record(*fuzzy, stamp);
  }
  return changed;
}

void CRuleBase::prepareSpecificities(bool changed) {
  // The specificities follow from the antecedents' cells, the values' sets
  // and texts and the antecedents' context kinds: computed again when one of
  // them may have changed, otherwise restored from the last computation
  // (whatever was written into the buffer since).
  kyn::detail::CPreparedState& p = *m_prepared;
  const int nRules = getRuleCount();
  const int nAnt = getAntecedentCount();
  bool recompute = changed || m_specificityStale || !p.specificityKept ||
                   static_cast<int>(p.specificity.size()) != nRules;
  // The cells of every variable: a cell written directly (not through the
  // rule installation) names another value, which the specificities and the
  // inference methods' table of the rules must follow.
  const int nVars = nAnt + getSuccedentCount();
  bool cellsChanged = false;
  try {
    if (static_cast<int>(p.cells.size()) != nVars) {
      p.cells.resize(static_cast<size_t>(nVars));
      cellsChanged = true;
    }
    for (int j = 0; j < nVars; ++j) {
      const CLingVariable* var = getVariable(kyn::detail::signedVariableIndex(j, nAnt));
      const CDynArray<int>& cells = var->m_cells;
      std::vector<int>& kept = p.cells[j];
      const size_t size = static_cast<size_t>(cells.getSize());
      if (kept.size() != size ||
          (size > 0 && std::memcmp(kept.data(), cells.m_pData, size * sizeof(int)) != 0)) {
        cellsChanged = true;
        kept.assign(cells.m_pData, cells.m_pData + size);
      }
      // Contexts other than the new ones rank cells by their own rules,
      // which are not described here.
      if (j >= nAnt) continue;
      const int kind = var->m_context != nullptr ? var->m_context->getKind() : -1;
      if (kind != CONTEXT_NEW && kind != CONTEXT_NEW_BOTHSIDED) recompute = true;
    }
  } catch (...) {
    // Copies half made would hide a change from the next preparation.
    p.cells.clear();
    p.specificityKept = false;
    throw;
  }
  if (cellsChanged) {
    p.specificityKept = false;
    ruleValuesChanged();
    recompute = true;
  }
  if (recompute) {
    p.specificityKept = false;
    computeSpecificities(true);
    p.specificity.assign(m_ruleSpecificity, m_ruleSpecificity + nRules);
    p.specificityKept = true;
  } else if (nRules > 0) {
    memcpy(m_ruleSpecificity, p.specificity.data(), sizeof(double) * nRules);
  }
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

void CRuleBase::computeRuleSpecificity() { computeSpecificities(false); }

void CRuleBase::computeSpecificities(bool kept) {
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
        case CONTEXT_NEW:
        case CONTEXT_NEW_BOTHSIDED: {
          // Narrow sets and light expressions make a rule specific; a
          // don't-care antecedent makes it unranked (0).
          CFuzValue* fuzzy = dynamic_cast<CFuzValue*>(value);
          if (fuzzy == nullptr) break;
          bool ignored = false;
          double t = fuzzy->specificity(context, ignored, kept);
          if (ignored) {
            s = s - 1;
            reset = true;
          } else {
            s = s + t;
            if (t == -1.0) reset = true;
          }
          break;
        }
        case CONTEXT_LINGUISTIC: {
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
  if (kept) m_specificityStale = false;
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
