#include "analysis/AproxLearnSTL.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <ostream>
#include <stdexcept>
#include <string>

#include "lingset/lingset_base.h"
#include "parser_expression/FEParser.h"
#include "parser_expression/expr.h"
#include "parser_expression/expression_base.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"
#include "support/counted_ptr.h"

// --- rule lists as text ------------------------------------------------------

std::ostream& operator<<(std::ostream& out, const CRuleStrings& rule) {
  for (const std::string& term : rule.m_terms) out << term << '\t';
  out << rule.m_count;
  return out;
}

std::ostream& operator<<(std::ostream& out, const CRuleList& list) {
  for (const CRuleStrings& rule : list.m_rules) out << rule << '\n';
  return out;
}

void WriteRuleList(const CRuleList& list, const char* path) {
  if (path == nullptr) return;
  std::ofstream out(path, std::ios::out | std::ios::trunc);
  if (!out.is_open()) return;
  // The counts are data: plain decimal integers whatever the global locale.
  out.imbue(std::locale::classic());
  out << list;
}

bool sameTerms(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return a == b;
}

// --- at least / at most --------------------------------------------------------

namespace {

// The context parser of signed variable i; a variable without one cannot
// check texts.
CFEParser& parserOf(CRuleBase* rb, int i) {
  CSettings* context = rb->getVariable(i)->m_context;
  if (context == nullptr || context->m_parser == nullptr)
    throw std::runtime_error("variable without a linguistic context");
  return *context->m_parser;
}

// Signed variable index of cell `cell` of a record: antecedents, then
// succedents.
int cellVariable(const CRuleBase* rb, int cell) {
  return kyn::detail::signedVariableIndex(cell, rb->getAntecedentCount());
}

void checkRecordWidths(const CRuleList& list, const CRuleBase* rb) {
  const size_t width =
      static_cast<size_t>(rb->getAntecedentCount()) + static_cast<size_t>(rb->getSuccedentCount());
  for (const CRuleStrings& rule : list.m_rules)
    if (rule.m_terms.size() != width)
      throw std::invalid_argument("rule list record has " + std::to_string(rule.m_terms.size()) +
                                  " texts, the rule base has " + std::to_string(width) +
                                  " variables");
}

}  // namespace

void CRuleList::removeBounds(CRuleBase* rb) {
  checkRecordWidths(*this, rb);
  for (CRuleStrings& rule : m_rules) {
    for (size_t cell = 0; cell < rule.m_terms.size(); ++cell) {
      CFEParser& parser = parserOf(rb, cellVariable(rb, static_cast<int>(cell)));
      // Keep the tree alive until the operand's text has been read.
      refc::CountedPtr<ELingExprBase> expr = parser.parse(rule.m_terms[cell].c_str());
      const ELingExprBase* operand = nullptr;
      if (expr->m_type == EXPR_AT_LEAST)
        operand = static_cast<const EAtLeastExprBase*>(expr.get())->m_expr;
      else if (expr->m_type == EXPR_AT_MOST)
        operand = static_cast<const EAtMostExprBase*>(expr.get())->m_expr;
      if (operand != nullptr) rule.m_terms[cell] = operand->toString(false);
    }
  }
}

void CRuleList::applyBounds(CRuleBase* rb, int antecedentKind, int succedentKind) {
  auto prefixOf = [](int kind) -> const char* {
    if (kind == EXPR_AT_LEAST) return "atl ";
    if (kind == EXPR_AT_MOST) return "atm ";
    throw std::invalid_argument("bound kind must be 12 (at least) or 13 (at most)");
  };
  const std::string antPrefix = prefixOf(antecedentKind);
  const std::string sucPrefix = prefixOf(succedentKind);
  removeBounds(rb);
  const int nAnt = rb->getAntecedentCount();
  for (CRuleStrings& rule : m_rules) {
    for (size_t cell = 0; cell < rule.m_terms.size(); ++cell) {
      const int var = cellVariable(rb, static_cast<int>(cell));
      refc::CountedPtr<ELingExprBase> expr = parserOf(rb, var).parse(rule.m_terms[cell].c_str());
      // A don't-care cell holds for every value whatever its bound, and
      // "atl ignor" is no expression: the cell stays as it is.
      if (expr->m_type == EXPR_IGNOR) continue;
      rule.m_terms[cell] =
          (static_cast<int>(cell) < nAnt ? antPrefix : sucPrefix) + rule.m_terms[cell];
    }
  }
}

// --- grid terms ------------------------------------------------------------------

namespace {

// Leading decimal integer of text, 0 when there is none; values beyond int
// are clamped rather than left undefined.
int readInt(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// "p", a variable number, "_" and a grid index, both numbers decimal digits.
bool isGridTerm(const std::string& text) {
  const size_t underscore = text.find('_');
  if (text.empty() || text[0] != 'p' || underscore == std::string::npos) return false;
  const auto digits = [&text](size_t from, size_t to) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i)
      if (text[i] < '0' || text[i] > '9') return false;
    return true;
  };
  return digits(1, underscore) && digits(underscore + 1, text.size());
}

}  // namespace

int termVariable(const std::string& term) {
  const size_t underscore = term.rfind('_');
  // Without an underscore the count npos - 1 runs to the end of the text.
  return readInt(term.substr(1, underscore - 1));
}

int termIndex(const std::string& term) {
  const size_t underscore = term.rfind('_');
  // npos + 1 wraps to 0: without an underscore the whole text is read.
  return readInt(term.substr(underscore + 1));
}

GridRule makeGridRule(const std::vector<std::string>& terms, const std::vector<int>& vars) {
  GridRule rule;
  rule.m_indices.reserve(terms.size());
  for (const std::string& term : terms) rule.m_indices.push_back(termIndex(term));
  rule.m_vars = vars;
  return rule;
}

bool GridRule::isNeighbour(const GridRule& other) const {
  const size_t width = other.m_indices.size();
  if (m_indices.size() != width) return false;
  if (width == 0) return true;
  if (m_indices[width - 1] != other.m_indices[width - 1]) return false;
  int differing = 0;
  for (size_t i = 0; i + 1 < width; ++i) {
    if (m_indices[i] == other.m_indices[i]) continue;
    const long long step = static_cast<long long>(m_indices[i]) - other.m_indices[i];
    if (step != 1 && step != -1) return false;
    if (++differing > 1) return false;
  }
  return true;
}

void GridRule::print(std::ostream& out) const {
  for (size_t i = 0; i < m_indices.size(); ++i) {
    out << 'p';
    if (i < m_vars.size()) out << m_vars[i];
    out << '_' << m_indices[i] << '\t';
  }
}

// --- clusters ----------------------------------------------------------------------

void RuleCluster::addRules(const CRuleList& list) {
  for (const CRuleStrings& rule : list.m_rules)
    m_rules.push_back(makeGridRule(rule.m_terms, m_vars));
}

bool RuleCluster::hasNeighbour(const GridRule& rule) const {
  for (const GridRule& member : m_rules)
    if (member.isNeighbour(rule)) return true;
  return false;
}

void RuleCluster::print(std::ostream& out) {
  if (m_rules.empty()) return;
  const size_t width = m_rules.front().m_indices.size();
  for (size_t i = 0; i < width; ++i) {
    int least = m_rules.front().m_indices[i];
    int greatest = least;
    for (const GridRule& rule : m_rules) {
      // Members are neighbours, hence of one width; a foreign rule added by
      // hand is read only as far as it reaches.
      if (i >= rule.m_indices.size()) continue;
      if (rule.m_indices[i] < least) least = rule.m_indices[i];
      if (rule.m_indices[i] > greatest) greatest = rule.m_indices[i];
    }
    std::string text;
    if (least == greatest) {
      text = "p" + (i < m_vars.size() ? std::to_string(m_vars[i]) : std::string()) + "_" +
             std::to_string(least);
    } else {
      text = "t_" + std::to_string(least) + "_" + std::to_string(greatest);
      if (m_newTerms != nullptr && i < m_newTerms->size()) (*m_newTerms)[i].insert(text);
    }
    out << '"' << text << '"' << '\t';
  }
  out << '\n';
}

// --- learner ---------------------------------------------------------------------

void CAproxLearner::recordVariables(const std::vector<std::string>& terms) {
  for (const std::string& term : terms) m_vars.push_back(termVariable(term));
}

void CAproxLearner::place(const GridRule& rule) {
  RuleCluster* target = nullptr;
  for (RuleCluster& cluster : m_clusters) {
    if (!cluster.hasNeighbour(rule)) continue;
    if (target == nullptr) {
      cluster.m_rules.push_back(rule);
      target = &cluster;
    } else {
      // The rule links this cluster to the target: join them.
      for (const GridRule& member : cluster.m_rules) target->m_rules.push_back(member);
      cluster.m_rules.clear();
    }
  }
  if (target != nullptr) return;
  RuleCluster fresh;
  fresh.m_vars = m_vars;
  fresh.m_newTerms = &m_newTerms;
  fresh.m_rules.push_back(rule);
  m_clusters.push_back(fresh);
}

void CAproxLearner::learn(const CRuleList& list) {
  if (list.m_rules.empty()) throw std::invalid_argument("the rule list holds no rules");
  const size_t width = list.m_rules.front().m_terms.size();
  for (const CRuleStrings& rule : list.m_rules)
    if (rule.m_terms.size() != width)
      throw std::invalid_argument("rule list records differ in width");

  // Every text is checked before anything is recorded: a text that is no
  // grid term would be read as some grid point and leaves the learner as it
  // was.
  for (size_t r = 0; r < list.m_rules.size(); ++r)
    for (const std::string& term : list.m_rules[r].m_terms)
      if (!isGridTerm(term))
        throw std::invalid_argument("no grid term '" + term + "' in rule " + std::to_string(r + 1));
  recordVariables(list.m_rules.front().m_terms);
  m_width = static_cast<int>(width);
  m_newTerms.assign(width, std::set<std::string>());

  RuleCluster all;
  all.m_vars = m_vars;
  all.addRules(list);
  for (const GridRule& rule : all.m_rules) place(rule);
}

void CAproxLearner::print(std::ostream& out) {
  for (RuleCluster& cluster : m_clusters) {
    if (cluster.m_rules.empty()) continue;
    cluster.print(out);
    out << '\n';
  }
  out << "new terms:" << '\n';
  for (int i = 0; i < m_width; ++i) {
    out << "var " << i << ":\t";
    if (static_cast<size_t>(i) < m_newTerms.size())
      for (const std::string& name : m_newTerms[i]) out << name << '\t';
    out << '\n';
  }
}

std::ostream& operator<<(std::ostream& out, CAproxLearner& learner) {
  learner.print(out);
  return out;
}
