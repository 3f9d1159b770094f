// The actions of the rule-base parser: what each part of a file builds.
//
// Numbers that the contexts and sets cannot carry (a typical value outside
// the interval, a user term reaching beyond it, a grid of fewer than two
// points) are refused here with the line of the offending item, before any
// object is built on them, so that a bad file is reported as such instead of
// failing an invariant deep inside the sampling code.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "array.h"
#include "fuzzyset/fuzzyset_param.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_new.h"
#include "rbfile/detail/rb_read_lexer.h"
#include "rbfile/detail/rb_read_parser.h"
#include "rbfile/detail/rb_read_strings.h"
#include "rbfile/rb_read_error.h"
#include "rulebase/method_types.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"
#include "support/detail/number_text.h"
#include "support/text_util.h"

namespace {

// Grid points a side of a variable may have. Far above any useful
// resolution; it keeps a mistyped number from exhausting memory when every
// rule value is sampled.
const int kMaxPoints = 100000;

// A context line of the interval form <low,high> puts the typical value this
// fraction of the way from low to high (from the centre 0 to either end when
// the interval is symmetric).
const double kTypicalFraction = 0.4;

// The rows of the method tables that a file may name: all of them.
const int kInfRows = sizeof g_allInfMethods / sizeof g_allInfMethods[0];
const int kDefuzzRows = sizeof g_defuzzMethods / sizeof g_defuzzMethods[0];

std::string contextText(const double* numbers, int count) {
  std::string text = "<";
  for (int i = 0; i < count; ++i) {
    if (i) text += ',';
    text += kyn::detail::formatGeneral(numbers[i], 6);
  }
  return text + ">";
}

// True when the values are finite, strictly increasing and their whole span
// is finite too (so that grid steps can be computed).
bool strictlyIncreasing(const double* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  for (int i = 1; i < count; ++i)
    if (!(values[i - 1] < values[i])) return false;
  return std::isfinite(values[count - 1] - values[0]);
}

// The first of the rows of a method table whose key or short name is text,
// or null.
const CMethodEntry* findMethod(const CMethodEntry* table, int rows, const std::string& text) {
  for (int row = 0; row < rows; ++row)
    if (text == table[row].m_key || text == table[row].m_shortName) return &table[row];
  return nullptr;
}

// The text of a token, which this takes over (malloc'ed): copied into a
// string and freed, also when the copy fails.
std::string takeText(char* text) {
  const kyn::detail::OwnedText owner(text);
  return std::string(text);
}

}  // namespace

void RBParser::infName(char* name) {
  const std::string text = takeText(name);
  const CMethodEntry* entry = findMethod(g_allInfMethods, kInfRows, text);
  if (entry == nullptr) throw syntax_rb("unknown type of inference method ", m_lexer.m_line, text);
  m_ruleBase->m_infMethod = entry->inference();
}

void RBParser::defuzzName(char* name) {
  const std::string text = takeText(name);
  const CMethodEntry* entry = findMethod(g_defuzzMethods, kDefuzzRows, text);
  if (entry == nullptr)
    throw syntax_rb("unknown type of defuzzification method ", m_lexer.m_line, text);
  m_ruleBase->m_defuzzMethod = entry->defuzzification();
}

void RBParser::buildContext(const double* numbers, int count) {
  if (count == CONTEXT_INTERVAL) {
    m_low = numbers[0];
    m_high = numbers[1];
    // A symmetric interval is two-sided about 0 (NaN never compares equal).
    m_bothSided = m_high == -m_low;
    if (m_bothSided) {
      m_centre = 0;
      m_typical = kTypicalFraction * m_high;
      m_leftTypical = kTypicalFraction * m_low;
    } else {
      m_typical = (m_high - m_low) * kTypicalFraction + m_low;
    }
  } else if (count == CONTEXT_ONE_SIDED) {
    m_low = numbers[0];
    m_typical = numbers[1];
    m_high = numbers[2];
    m_bothSided = false;
  } else {
    m_low = numbers[0];
    m_leftTypical = numbers[1];
    m_centre = numbers[2];
    m_typical = numbers[3];
    m_high = numbers[4];
    m_bothSided = true;
  }

  if (m_bothSided) {
    const double order[CONTEXT_TWO_SIDED] = {m_low, m_leftTypical, m_centre, m_typical, m_high};
    if (!strictlyIncreasing(order, CONTEXT_TWO_SIDED))
      throw syntax_rb("unusable context: it needs low < left typical < centre < typical < high",
                      m_lexer.m_line, contextText(numbers, count));
  } else {
    const double order[CONTEXT_ONE_SIDED] = {m_low, m_typical, m_high};
    if (!strictlyIncreasing(order, CONTEXT_ONE_SIDED))
      throw syntax_rb("unusable context: it needs low < typical < high", m_lexer.m_line,
                      contextText(numbers, count));
  }

  delete m_context;
  m_context = nullptr;
  if (m_bothSided)
    m_context =
        new CNewLBothsidedSettings(m_model, m_centre, m_high, m_low, m_typical, m_leftTypical);
  else
    m_context = new CNewLSettings(m_model, m_low, m_high, m_typical);
}

void RBParser::setDiscretization(int points) {
  if (points < 2 || points > kMaxPoints)
    throw syntax_rb("discretization out of range (2 to 100000 points)", m_lexer.m_line,
                    m_lexer.m_text);
  m_discretization = points;
}

void RBParser::setDiscretizationLeft(int points) {
  // A one-sided context has no left part: the value is read and ignored.
  if (m_bothSided && (points < 2 || points > kMaxPoints))
    throw syntax_rb("discretization_left out of range (2 to 100000 points)", m_lexer.m_line,
                    m_lexer.m_text);
  m_discretizationLeft = points;
}

void RBParser::createVariable(char* name) {
  // The name is this function's until the variable holds it.
  kyn::detail::OwnedText ownName(name);
  delete m_variable;
  m_variable = nullptr;
  m_variable =
      new CLingVariable(name, m_context, m_discretization, m_bothSided ? m_discretizationLeft : 0);
  ownName.release();
  m_context = nullptr;
}

void RBParser::buildTermSet(int type, const double* numbers, const char* name) {
  const int count = shapeParameterCount(type);
  std::string label(name);
  trim(label);
  for (int i = 1; i < count; ++i) {
    if (!(numbers[i - 1] <= numbers[i]))
      throw syntax_rb("parameters of user term '" + label + "' are not in ascending order",
                      m_lexer.m_line, m_lexer.m_text);
  }
  if (!(m_low <= numbers[0] && numbers[count - 1] <= m_high))
    throw syntax_rb("user term '" + label + "' does not lie inside the variable's interval",
                    m_lexer.m_line, m_lexer.m_text);

  delete m_termSet;
  m_termSet = nullptr;
  const double* p = numbers;
  if (type == RB_QUADRATIC)
    m_termSet = new CFuzzyQuadraticSet(p[0], p[1], p[2], p[3], p[4], p[5], m_low, m_high);
  else if (type == RB_TRIANG)
    m_termSet = new CFuzzyTriangSet(p[0], p[1], p[2], m_low, m_high);
  else
    m_termSet = new CFuzzyTrapezoidSet(p[0], p[1], p[2], p[3], m_low, m_high);
}

void RBParser::addUserTerm(char* name) {
  std::string text = takeText(name);
  trim(text);
  // The variable of this block holds the context now; the term goes there,
  // which takes the names and the set also when it fails.
  CBasicSettings* context = static_cast<CBasicSettings*>(m_variable->m_context);
  char** names = kyn::makeNameList(text.c_str(), nullptr);
  CFuzzySet* set = m_termSet;
  m_termSet = nullptr;
  context->addUserTerm(names, set);
}

void RBParser::appendVariable(bool antecedent) {
  CDynPtrArray& variables = antecedent ? m_ruleBase->m_antecedents : m_ruleBase->m_succedents;
  variables.putAt(variables.getSize(), m_variable);
  m_variable = nullptr;
}

void RBParser::finishRuleLine(int line) {
  const size_t expected = static_cast<size_t>(m_ruleBase->getAntecedentCount()) +
                          static_cast<size_t>(m_ruleBase->getSuccedentCount());
  if (m_rule.m_terms.size() != expected)
    throw syntax_rb("wrong number of texts in rule line", line,
                    std::to_string(m_rule.m_terms.size()) + " texts, " + std::to_string(expected) +
                        " expected");
  m_rules.m_rules.push_back(m_rule);
}

void RBParser::installRules() { m_ruleBase->setRules(m_rules); }
