// CRuleBase: construction, variables, shared values and rule installation.
#include "rulebase/rulebase_base.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "lingset/lingset_base.h"
#include "rulebase/detail/prepared_state.h"
#include "rulebase/detail/rule_table.h"
#include "rulebase/detail/value_index.h"
#include "rulebase/rule_value.h"
#include "support/kassert.h"

void CRuleBase::setDefaults() {
  m_useFuzzyFilter = false;
  m_description = nullptr;
  m_name = nullptr;
  m_typeOfDescription = DESCRIPTION_LINGUISTIC;
  m_pbldHigh = 0.99;
  m_pbldLow = 0.2;
  m_infMethod = nullptr;
  m_defuzzMethod = kyn::detail::defaultDefuzzMethod();
  m_inputValues = nullptr;
  m_smoothResolution = 100;
  m_ruleSpecificity = nullptr;
  m_firedCount = -1;
  m_fired = nullptr;
  m_ruleEnabled = nullptr;
  m_inputCount = 0;
  m_ruleBuffers = 0;
  m_specificityStale = true;
  m_ruleTable = nullptr;
  m_outputSet = nullptr;
  m_valueIndex = nullptr;
  m_prepared = nullptr;
}

CRuleBase::CRuleBase() { setDefaults(); }

CRuleBase::~CRuleBase() { releaseAll(); }

void CRuleBase::releaseAll() {
  delete m_ruleTable;
  m_ruleTable = nullptr;
  delete m_outputSet;
  m_outputSet = nullptr;
  delete m_valueIndex;
  m_valueIndex = nullptr;
  delete m_prepared;
  m_prepared = nullptr;
  free(m_description);
  free(m_name);
  delete[] m_ruleSpecificity;
  delete[] m_fired;
  delete[] m_ruleEnabled;
  delete[] m_inputValues;
  while (getAntecedentCount() > 0) removeVariable(0);
  while (getSuccedentCount() > 0) removeVariable(-1);
  // Every value is named by some cell, so none should be left; a value that
  // nothing names any more must not leak either.
  for (int k = 0; k < m_values.getSize(); ++k) delete getValue(k);
  m_values.setSize(0);
  setDefaults();
}

// --- variables --------------------------------------------------------------

CLingVariable* CRuleBase::getVariable(int i) const {
  if (i >= 0) return static_cast<CLingVariable*>(m_antecedents.getAt(i));
  return static_cast<CLingVariable*>(m_succedents.getAt(~i));
}

int CRuleBase::getRuleCount() const {
  if (getAntecedentCount() == 0) return 0;
  return getVariable(0)->m_cells.getSize();
}

int CRuleBase::findVariable(const char* name) const {
  for (int j = getSuccedentCount() - 1; j >= 0; --j) {
    const char* other = getVariable(~j)->m_name;
    if (other != nullptr && strcmp(other, name) == 0) return ~j;
  }
  for (int j = 0; j < getAntecedentCount(); ++j) {
    const char* other = getVariable(j)->m_name;
    if (other != nullptr && strcmp(other, name) == 0) return j;
  }
  return NOT_FOUND;
}

int CRuleBase::findContextOwner(const CSettings* context, int i) const {
  for (int j = getSuccedentCount() - 1; j >= 0; --j) {
    if (~j == i) return NOT_FOUND;
    if (getVariable(~j)->m_context == context) return ~j;
  }
  for (int j = 0; j < getAntecedentCount(); ++j) {
    if (j == i) return NOT_FOUND;
    if (getVariable(j)->m_context == context) return j;
  }
  return NOT_FOUND;
}

namespace {

// Whether a variable of rb other than var holds var's context.
bool contextHeldElsewhere(CRuleBase& rb, const CLingVariable* var) {
  const int nAnt = rb.getAntecedentCount();
  for (int j = 0; j < nAnt + rb.getSuccedentCount(); ++j) {
    const CLingVariable* other = rb.getVariable(kyn::detail::signedVariableIndex(j, nAnt));
    if (other != var && other->m_context == var->m_context) return true;
  }
  return false;
}

// The signed index of the first variable (antecedents first) one of whose
// cells names value slot k, NOT_FOUND when none does.
int firstVariableNaming(CRuleBase& rb, int k) {
  const int nAnt = rb.getAntecedentCount();
  for (int j = 0; j < nAnt + rb.getSuccedentCount(); ++j) {
    const int index = kyn::detail::signedVariableIndex(j, nAnt);
    const CDynArray<int>& cells = rb.getVariable(index)->m_cells;
    for (int r = 0; r < cells.getSize(); ++r)
      if (cells.getAt(r) == k) return index;
  }
  return NOT_FOUND;
}

}  // namespace

int CRuleBase::removeVariable(int i) {
  CDynPtrArray& vars = arrayOf(i);
  const int pos = i >= 0 ? i : ~i;
  CLingVariable* var = static_cast<CLingVariable*>(vars.getAt(pos));

  // A context held by another variable stays with it.
  if (!contextHeldElsewhere(*this, var)) delete var->m_context;
  var->m_context = nullptr;

  // The table is not compacted: the indexes that other cells hold stay valid.
  for (int r = 0; r < var->m_cells.getSize(); ++r) {
    int slot = var->m_cells.getAt(r);
    CValue* value = getValue(slot);
    if (value != nullptr && value->release() == 0) {
      delete value;
      m_values.setAt(slot, nullptr);
    }
  }
  vars.removeAt(pos, 1);
  delete var;
  m_specificityStale = true;
  ruleValuesChanged();
  renumberValuesAfterRemoval(i);
  return 0;
}

void CRuleBase::renumberValuesAfterRemoval(int i) {
  // The later variables of the array moved down by one: so must the signed
  // indexes of the values they created. A value that the removed variable
  // created but another variable still names (same context object and grid)
  // is handed to the first variable that names it. One that no cell names
  // (addValue's reference was never given to a cell) went with the removed
  // variable: its context may be gone, and its signed index names no
  // variable of its own any more.
  const int pos = i >= 0 ? i : ~i;
  for (int k = 0; k < m_values.getSize(); ++k) {
    CValue* value = getValue(k);
    if (value == nullptr) continue;
    int vi = value->m_varIndex;
    if ((vi >= 0) != (i >= 0)) continue;
    int vpos = vi >= 0 ? vi : ~vi;
    if (vpos > pos) {
      value->m_varIndex = vi >= 0 ? vi - 1 : ~(vpos - 1);
    } else if (vpos == pos) {
      const int owner = firstVariableNaming(*this, k);
      if (owner == NOT_FOUND) {
        delete value;
        m_values.setAt(k, nullptr);
        continue;
      }
      value->m_varIndex = owner;
    }
  }
}

void CRuleBase::appendAntecedent(CLingVariable* var, int source) {
  CLingVariable* src = getVariable(source);
  const int index = getAntecedentCount();
  var->m_cells.setSize(0);
  m_antecedents.putAt(index, var);
  const int nCells = src->m_cells.getSize();
  var->m_cells.setSize(nCells);
  int r = 0;
  try {
    beginValueIndex();
    for (; r < nCells; ++r) {
      const char* text = getValue(src->m_cells.getAt(r))->m_text;
      var->m_cells.setAt(r, addValue(text, index));
    }
  } catch (...) {
    var->m_cells.setSize(r);  // only cells that hold a reference
    endValueIndex();
    throw;
  }
  endValueIndex();
  prepare();
}

int CRuleBase::getPointCount(int i) const { return getVariable(i)->getPointCount(); }

int CRuleBase::getRightPointCount(int i) const { return getVariable(i)->m_discretization; }

int CRuleBase::getLeftPointCount(int i) const { return getVariable(i)->m_discretizationLeft; }

// --- values and rules -------------------------------------------------------

int CRuleBase::addValue(const char* text, int i) {
  // A new cell: the rules' specificities and the rule table follow the cells.
  m_specificityStale = true;
  ruleValuesChanged();
  CLingVariable* var = getVariable(i);
  CSettings* context = var->m_context;
  KYN_ASSERT(context != NULL);
  const int points = var->getPointCount();
  const int n = m_values.getSize();

  // Same text, same context object and same grid give the same payload; the
  // first such value in table order is shared.
  auto shares = [&](int k) {
    CValue* value = getValue(k);
    if (value == nullptr || strcmp(text, value->m_text) != 0) return false;
    CLingVariable* owner = getVariable(value->m_varIndex);
    return owner->m_context == context && owner->getPointCount() == points;
  };
  const bool indexed = m_valueIndex != nullptr && m_valueIndex->active();
  if (indexed) {
    for (int k = m_valueIndex->first(text); k >= 0; k = m_valueIndex->next(k))
      if (shares(k)) {
        getValue(k)->addRef();
        return k;
      }
  } else {
    for (int k = 0; k < n; ++k)
      if (shares(k)) {
        getValue(k)->addRef();
        return k;
      }
  }

  std::unique_ptr<CValue> value;
  if (i < 0 && context->isLinC())
    value.reset(new CLinCValue(nullptr, i, getAntecedentCount() + 1));
  else
    value.reset(new CFuzValue(nullptr, i));
  // The value takes its copy of the text once it is complete: a value whose
  // construction fails has freed the text it was given already.
  value->m_text = strdup(text);
  if (value->m_text == nullptr) throw std::bad_alloc();
  // Listed before the table holds it: a failure in between leaves no value
  // that no cell names (an installation that fails ends the index anyway).
  if (indexed) m_valueIndex->add(n, value->m_text);
  m_values.putAt(n, value.get());
  value.release()->addRef();
  return n;
}

void CRuleBase::beginValueIndex() {
  if (m_valueIndex == nullptr) m_valueIndex = new kyn::detail::CValueIndex();
  m_valueIndex->begin(m_values);
}

void CRuleBase::endValueIndex() {
  if (m_valueIndex != nullptr) m_valueIndex->end();
}

void CRuleBase::clearValues() {
  for (int k = 0; k < m_values.getSize(); ++k) delete getValue(k);
  m_values.setSize(0);
  const int nAnt = getAntecedentCount();
  for (int j = 0; j < nAnt + getSuccedentCount(); ++j)
    getVariable(kyn::detail::signedVariableIndex(j, nAnt))->m_cells.setSize(0);
}

void CRuleBase::installRules(char** table, int nRules, bool byRows) {
  KYN_ASSERT(nRules >= 0);
  m_specificityStale = true;
  ruleValuesChanged();
  delete[] m_fired;
  delete[] m_ruleEnabled;
  delete[] m_ruleSpecificity;
  m_fired = nullptr;
  m_ruleEnabled = nullptr;
  m_ruleSpecificity = nullptr;
  m_ruleBuffers = 0;
  clearValues();

  const int nAnt = getAntecedentCount();
  const int nSuc = getSuccedentCount();
  const int width = nAnt + nSuc + 1;
  // Column c of rule r: row-major rows of `width` entries, or column-major
  // columns of nRules entries (column 0 the enabled flags).
  auto entry = [&](int r, int c) -> const char* {
    return byRows ? table[static_cast<size_t>(r) * width + c]
                  : table[static_cast<size_t>(c) * nRules + r];
  };

  m_ruleEnabled = new char[nRules];
  for (int r = 0; r < nRules; ++r) m_ruleEnabled[r] = *entry(r, 0);

  // Values are numbered antecedent by antecedent, then succedent by
  // succedent, each in rule order.
  beginValueIndex();
  for (int j = 0; j < nAnt + nSuc; ++j) {
    const int index = kyn::detail::signedVariableIndex(j, nAnt);
    CDynArray<int>& cells = getVariable(index)->m_cells;
    cells.setSize(nRules);
    int r = 0;
    try {
      for (; r < nRules; ++r) cells.setAt(r, addValue(entry(r, 1 + j), index));
    } catch (...) {
      // Only cells that hold a reference may stay: the variable's removal
      // releases every cell it holds.
      cells.setSize(r);
      endValueIndex();
      throw;
    }
  }
  endValueIndex();

  m_fired = new char[nRules]();
  m_ruleSpecificity = new double[nRules]();
  m_ruleBuffers = nRules;
}

void CRuleBase::setRulesByRows(char** table, int nRules) { installRules(table, nRules, true); }

void CRuleBase::setRulesByColumns(char** table, int nRules) { installRules(table, nRules, false); }

void CRuleBase::setRules(const CRuleList& list) {
  const int nTexts = getAntecedentCount() + getSuccedentCount();
  const int nRules = static_cast<int>(list.m_rules.size());
  // A record of another length would make the table read past its row.
  for (int r = 0; r < nRules; ++r) {
    int n = static_cast<int>(list.m_rules[r].m_terms.size());
    if (n != nTexts)
      throw std::runtime_error("Rule " + std::to_string(r + 1) + " has " + std::to_string(n) +
                               " texts, the rule base has " + std::to_string(nTexts) +
                               " variables.");
  }

  // The texts are read in place: addValue keeps its own copies.
  const int width = nTexts + 1;
  std::vector<char> flags(nRules);
  std::vector<char*> table(static_cast<size_t>(nRules) * width);
  for (int r = 0; r < nRules; ++r) {
    const CRuleStrings& rule = list.m_rules[r];
    flags[r] = rule.m_enabled ? 1 : 0;
    table[static_cast<size_t>(r) * width] = &flags[r];
    for (int c = 0; c < nTexts; ++c)
      table[static_cast<size_t>(r) * width + 1 + c] = const_cast<char*>(rule.m_terms[c].c_str());
  }
  setRulesByRows(table.data(), nRules);
  prepare();
}

// --- other operations -------------------------------------------------------

int CRuleBase::ruleToText(int rule, char* out, size_t capacity) const {
  getVariable(0);   // asserts an antecedent
  getVariable(-1);  // and a succedent
  std::string text;
  for (int j = 0; j < getAntecedentCount(); ++j) {
    if (j > 0) text += " | ";
    text += getCellValue(j, rule)->m_text;
  }
  text += " => ";
  for (int j = 0; j < getSuccedentCount(); ++j) {
    if (j > 0) text += " | ";
    text += getCellValue(~j, rule)->m_text;
  }
  if (capacity > 0) {
    size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  return static_cast<int>(text.size());
}
