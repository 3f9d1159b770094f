// Rule-base conversions of the rule analysis: a copy restricted to chosen
// rules and variables, and the merging of conflicting rules.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/rule_analysis.h"
#include "array.h"
#include "lingset/lingset_base.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_std.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_rulelist.h"
#include "rulebase/rulebase_variable.h"
#include "support/detail/number_text.h"

namespace {

const char* cellTextOrEmpty(const CRuleBase& rb, int var, int rule) {
  const CValue* value = rb.getCellValue(var, rule);
  return value != nullptr && value->m_text != nullptr ? value->m_text : "";
}

// malloc'ed copy (for the owners that free), null for null.
char* copyText(const char* text) {
  if (text == nullptr) return nullptr;
  char* copy = strdup(text);
  if (copy == nullptr) throw std::bad_alloc();
  return copy;
}

// A fresh context of the source's kind over the source's interval, with the
// source's user terms; null for a kind that is not copied. *side receives 1
// for an antecedent and 2 for a succedent.
CSettings* remakeContext(CSettings* source, bool isAntecedent, int role, int* side) {
  if (source == nullptr) return nullptr;
  const double low = source->getUnivLow();
  const double high = source->getUnivHigh();
  const char* type = source->getTypeName();
  if (std::strcmp(type, "triang") == 0) {
    // A triangle context keeps the side of its source variable.
    std::unique_ptr<CTriangSettings> copy(new CTriangSettings(low, high));
    copy->copyUserTerms(static_cast<CBasicSettings*>(source));
    *side = isAntecedent ? 1 : 2;
    return copy.release();
  }
  if (std::strcmp(type, "linguistic") == 0) {
    if (role != 1 && role != 2) return nullptr;
    CLinguisticSettings* from = static_cast<CLinguisticSettings*>(source);
    std::unique_ptr<CLinguisticSettings> copy(new CLinguisticSettings(low, high));
    copy->copyUserTerms(from);
    double smc2, bic1, mea1, centOfTerms;
    from->getLingParams(smc2, bic1, mea1, centOfTerms);
    copy->setLingParams(smc2, bic1, mea1, centOfTerms);  // recomputes the shapes
    *side = role;
    return copy.release();
  }
  return nullptr;
}

}  // namespace

CRuleBase* CRuleBase::createSubRuleBase(const int* rules, const int* roles) const {
  CRuleBase* sub = new CRuleBase();
  try {
    sub->m_typeOfDescription = m_typeOfDescription;
    free(sub->m_description);
    sub->m_description = copyText(m_description);

    // Each copied variable takes the cells of its own source variable, so
    // cells and variables always line up, whatever the roles say.
    std::vector<int> sources;  // per new variable: signed index of its source
    std::vector<int> targets;  // per new variable: its signed index in sub
    const int nAnt = getAntecedentCount();
    const int nSuc = getSuccedentCount();
    for (int k = 0; k < nAnt + nSuc; ++k) {
      const int var = kyn::detail::signedVariableIndex(k, nAnt);
      const int role = roles != nullptr ? roles[k] : (k < nAnt ? 1 : 2);
      if (role == 0) continue;
      const CLingVariable* source = getVariable(var);
      int side = 0;
      CSettings* context = remakeContext(source->m_context, k < nAnt, role, &side);
      if (context == nullptr) continue;
      CLingVariable* copy;
      try {
        char* name = copyText(source->m_name);
        try {
          copy = new CLingVariable(name, context, getPointCount(var), 0);
        } catch (...) {
          free(name);
          throw;
        }
      } catch (...) {
        delete context;
        throw;
      }
      CDynPtrArray& sideArray = side == 1 ? sub->m_antecedents : sub->m_succedents;
      const int position = sideArray.getSize();
      sideArray.putAt(position, copy);
      sources.push_back(var);
      targets.push_back(side == 1 ? position : ~position);
    }

    sub->m_infMethod = m_infMethod;
    sub->m_defuzzMethod = m_defuzzMethod;

    const int nRules = kyn::detail::analysedRuleCount(*this);
    int kept = 0;
    for (int r = 0; r < nRules; ++r) {
      if (rules != nullptr && rules[r] == 0) continue;
      // Antecedents first, then succedents, as the new variables were made.
      for (int pass = 0; pass < 2; ++pass) {
        for (size_t v = 0; v < targets.size(); ++v) {
          if ((targets[v] >= 0) != (pass == 0)) continue;
          const int index = sub->addValue(cellTextOrEmpty(*this, sources[v], r), targets[v]);
          CDynArray<int>& cells = sub->getVariable(targets[v])->m_cells;
          cells.putAt(cells.getSize(), index);
        }
      }
      ++kept;
    }

    // Nulled first so that a failed allocation leaves sub destructible.
    delete[] sub->m_ruleEnabled;
    delete[] sub->m_fired;
    delete[] sub->m_ruleSpecificity;
    sub->m_ruleEnabled = nullptr;
    sub->m_fired = nullptr;
    sub->m_ruleSpecificity = nullptr;
    sub->m_ruleEnabled = new char[kept];
    std::memset(sub->m_ruleEnabled, 1, kept);
    sub->m_fired = new char[kept]();
    sub->m_ruleSpecificity = new double[kept]();
    sub->m_ruleBuffers = kept;
    sub->m_firedCount = -1;
    sub->sizeInputs();
  } catch (...) {
    delete sub;
    throw;
  }
  return sub;
}

bool CRuleBase::mergeConflicts() {
  // Without conflicting rules (no rules, or no succedent to differ in)
  // nothing changes.
  kyn::RuleGroupsPtr groups(findRuleGroups(1));
  if (!groups) return false;
  CLingVariable* consequent = getVariable(-1);

  CLinguisticSettings* context = dynamic_cast<CLinguisticSettings*>(consequent->m_context);
  if (context == nullptr)
    throw std::runtime_error("merging conflicting rules needs a linguistic consequent context");
  const double low = context->getUnivLow();
  const double high = context->getUnivHigh();

  const int nAnt = getAntecedentCount();
  const int nRules = kyn::detail::analysedRuleCount(*this);
  std::vector<bool> merged(nRules, false);
  CRuleList list(true);
  for (int g = 0; g < groups->getSize(); ++g) {
    const CDynArray<int>& group = *kyn::ruleGroupAt(groups.get(), g);
    double sum = 0.0;
    for (int a = 0; a < group.getSize(); ++a) {
      const int rule = group.getAt(a);
      merged[rule] = true;
      const char* text = cellTextOrEmpty(*this, -1, rule);
      CLingTerm term;
      // A consequent without a standard term has no representative value:
      // averaging some other term instead would invent a conclusion.
      if (context->parseTerm(text, &term) != 0)
        throw std::runtime_error(std::string("no standard term in consequent '") + text + "'");
      const double value = context->representativeValue(term);
      sum += term.m_sign == -1 ? -value : value;
    }
    const double mean = sum / group.getSize();
    const double crisp = context->m_symmetric ? high * mean : low + (high - low) * mean;
    // Six decimals with a point, as "%f" in the "C" locale, whatever the
    // process's locale.
    const std::string number = kyn::detail::formatFixed(crisp, 6);

    const int last = group.getAt(group.getSize() - 1);
    CRuleStrings rule;
    for (int i = 0; i < nAnt; ++i) rule.m_terms.push_back(cellTextOrEmpty(*this, i, last));
    rule.m_terms.push_back(std::string("about ") + number);
    list.AddRule(rule);
  }
  for (int r = 0; r < nRules; ++r) {
    if (merged[r]) continue;
    CRuleStrings rule;
    for (int i = 0; i < nAnt; ++i) rule.m_terms.push_back(cellTextOrEmpty(*this, i, r));
    rule.m_terms.push_back(cellTextOrEmpty(*this, -1, r));
    list.AddRule(rule);
  }

  // Only the new contexts give rule values their sets: a rule base with any
  // other context gets the merged rules installed but not evaluated, as a
  // copy made by createSubRuleBase is.
  bool evaluable = true;
  for (int k = -getSuccedentCount(); k < nAnt; ++k) {
    const CSettings* c = getVariable(k)->m_context;
    if (c == nullptr || (c->getKind() != CONTEXT_NEW && c->getKind() != CONTEXT_NEW_BOTHSIDED))
      evaluable = false;
  }
  if (evaluable) {
    setRules(list);
    return true;
  }
  const int nTexts = nAnt + getSuccedentCount();
  const int width = nTexts + 1;
  const int nNew = static_cast<int>(list.m_rules.size());
  for (const CRuleStrings& rule : list.m_rules)
    if (static_cast<int>(rule.m_terms.size()) != nTexts)
      throw std::runtime_error("merged rules carry one consequent, the rule base has " +
                               std::to_string(getSuccedentCount()));
  std::vector<char> flags(nNew, 1);
  std::vector<char*> table(static_cast<size_t>(nNew) * width);
  for (int r = 0; r < nNew; ++r) {
    table[static_cast<size_t>(r) * width] = &flags[r];
    for (int c = 0; c < nTexts; ++c)
      table[static_cast<size_t>(r) * width + 1 + c] =
          const_cast<char*>(list.m_rules[r].m_terms[c].c_str());
  }
  setRulesByRows(table.data(), nNew);
  sizeInputs();
  return true;
}
