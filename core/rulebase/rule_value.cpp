/*
 * CValue owns its text, freed on destruction, and a reference count the rule base reads to decide
 * deletion. CFuzValue parses its text with the variable's context and samples it into an owned
 * set, caching what specificity needs; CLinCValue reads its text into coefficients sized by the
 * current antecedent count.
 */
#include "rulebase/rule_value.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fuzzyset/fuzzyset_discrete.h"
#include "lingset/lingset_base.h"
#include "lingset/lingset_linc.h"
#include "parser_expression/FEParser.h"
#include "parser_expression/expr.h"
#include "parser_expression/expression_base.h"
#include "parser_expression/expression_factory.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"
#include "support/counted_ptr.h"
#include "support/kassert.h"

CValue::CValue(char* text, int varIndex) : m_text(text), m_varIndex(varIndex), m_refCount(0) {}

CValue::~CValue() { free(m_text); }

int CValue::addRef() { return ++m_refCount; }

int CValue::release() { return --m_refCount; }

// --- CFuzValue ---------------------------------------------------------------

CFuzValue::CFuzValue(char* text, int varIndex)
    : CValue(text, varIndex),
      m_fuzzySet(nullptr),
      m_parsed(false),
      m_ignored(false),
      m_weight(0.0),
      m_hasSpecificity(false),
      m_specificity(0.0) {}

CFuzValue::~CFuzValue() { delete m_fuzzySet; }

void CFuzValue::evaluate(CRuleBase* rb) {
  // The rule base is told first, so it hears of the change even when the parse or build below
  // throws.
  rb->ruleValuesChanged();
  // The old set and cache go first, so a throw below leaves m_fuzzySet null and m_parsed false,
  // and specificity with kept then parses afresh.
  delete m_fuzzySet;
  m_fuzzySet = nullptr;
  m_parsed = false;
  m_hasSpecificity = false;

  CLingVariable* var = rb->getVariable(m_varIndex);
  CSettings* context = var->m_context;
  int count;
  int countLeft;
  switch (context->getKind()) {
    case CONTEXT_NEW:  // one-sided grid
      count = var->getPointCount();
      countLeft = -1;
      break;
    case CONTEXT_NEW_BOTHSIDED:  // two-sided grid: the parts' own point counts
      count = var->m_discretization;
      countLeft = var->m_discretizationLeft;
      break;
    default:
      // Only the new contexts give expressions their sets.
      KYN_ASSERT(false);
      return;
  }

  refc::CountedPtr<ELingExprBase> expr = context->m_parser->parse(m_text);
  ELingExprBase& node = *expr;  // a null expression throws NullPointerException*
  // The don't-care expression is flagged here so that specificity can answer -1 without parsing
  // again.
  m_ignored = node.m_type == EXPR_IGNOR;
  m_weight = node.getWeight();
  m_parsed = true;

  CFuzzyDiscreteSet* set = asExprBuilder(&node)->build(count, countLeft);
  if (set == nullptr)
    throw std::runtime_error(std::string("The rule cell \"") + m_text + "\" has no fuzzy set.");
  // The value keeps the set: no later operation may consume it.
  set->clearTemp();
  m_fuzzySet = set;
}

double CFuzValue::specificity(CSettings* context, bool& ignored, bool kept) {
  // Not kept: the text is parsed now and the current set read, and nothing is stored in the cache.
  if (!kept) {
    refc::CountedPtr<ELingExprBase> expr = context->m_parser->parse(m_text);
    const ELingExprBase& node = *expr;  // a null expression throws NullPointerException*
    ignored = node.m_type == EXPR_IGNOR;
    if (ignored) return -1.0;
    // E.g. a weight of 1.0 and a relative count of 0.25 give 1.25.
    return node.getWeight() + (m_fuzzySet != nullptr ? m_fuzzySet->relativeCount(0.7, 0.3) : 0.0);
  }
  // A value never evaluated, or whose evaluate threw before parsing, is parsed here and the result
  // kept.
  if (!m_parsed) {
    refc::CountedPtr<ELingExprBase> expr = context->m_parser->parse(m_text);
    const ELingExprBase& node = *expr;
    m_ignored = node.m_type == EXPR_IGNOR;
    m_weight = node.getWeight();
    m_parsed = true;
  }
  ignored = m_ignored;
  if (m_ignored) return -1.0;
  if (!m_hasSpecificity) {
    double count = m_fuzzySet != nullptr ? m_fuzzySet->relativeCount(0.7, 0.3) : 0.0;
    m_specificity = m_weight + count;
    // Cached only when a set exists, so a value without one is computed again on each call until
    // an evaluation gives it a set.
    m_hasSpecificity = m_fuzzySet != nullptr;
  }
  return m_specificity;
}

// --- CLinCValue ----------------------------------------------------------------

CLinCValue::CLinCValue(char* text, int varIndex, int coefCount)
    : CValue(text, varIndex), m_coefs(new double[coefCount]()), m_coefCount(coefCount) {}

CLinCValue::~CLinCValue() { delete[] m_coefs; }

void CLinCValue::evaluate(CRuleBase* rb) {
  CLinCSettings* context = dynamic_cast<CLinCSettings*>(rb->getVariable(m_varIndex)->m_context);
  KYN_ASSERT(context != NULL);
  if (context == nullptr) return;
  // An antecedent appended since the value was made needs one more factor.
  const int nAnt = rb->getAntecedentCount();
  // E.g. a value made with 2 antecedents has 3 coefficients; evaluated after a third is appended,
  // it gets a zeroed array of 4 in place of the old one.
  if (m_coefCount != nAnt + 1) {
    double* coefs = new double[nAnt + 1]();
    delete[] m_coefs;
    m_coefs = coefs;
    m_coefCount = nAnt + 1;
  }
  context->parseLinComb(m_text, m_coefs, nAnt);
}
