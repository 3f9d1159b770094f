// Rule-list learning: writing rule lists as tab-separated text, switching
// rule cells between plain and "at least"/"at most" expressions, and the
// approximation learner, which joins neighbouring rules learnt on a grid into
// clusters and prints one merged rule per cluster in which every cell that
// varies becomes an interval term "t_a_b".
//
// Grid terms name one grid point of one variable: "p2_17" is index 17 of
// variable 2 (the variable number lies between the first character and the
// last underscore, the index after it).
#ifndef KYN_APROXLEARNSTL_H
#define KYN_APROXLEARNSTL_H

#include <deque>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "rulebase/rulebase_rulelist.h"

// Each text followed by a tab, then the count (the enabled flag is not
// written).
std::ostream& operator<<(std::ostream& out, const CRuleStrings& rule);
// Every record, each followed by a line end.
std::ostream& operator<<(std::ostream& out, const CRuleList& list);

// Writes the list to path (truncating it). A file that does not open (or a
// null path) is silently skipped: the printout is a by-product of learning.
void WriteRuleList(const CRuleList& list, const char* path);

// Equal lengths and equal texts position by position.
bool sameTerms(const std::vector<std::string>& a, const std::vector<std::string>& b);

// Variable number and grid index of a grid term; a text that is no number
// reads as 0. termVariable throws std::out_of_range for an empty text.
int termVariable(const std::string& term);
int termIndex(const std::string& term);

// One rule as grid indexes.
class GridRule {
 public:
  // Rules of equal width whose last (succedent) indices are equal and whose
  // other indices differ in at most one position, by exactly 1. Rules of
  // different widths are never neighbours.
  bool isNeighbour(const GridRule& other) const;
  // "p<var>_<index>\t" for every position.
  void print(std::ostream& out) const;

  std::vector<int> m_indices;  // grid index of each cell, in cell order
  std::vector<int> m_vars;     // variable number of each position
};

GridRule makeGridRule(const std::vector<std::string>& terms, const std::vector<int>& vars);

// A group of rules connected by chains of neighbours.
class RuleCluster {
 public:
  RuleCluster() : m_newTerms(nullptr) {}

  void addRules(const CRuleList& list);
  bool hasNeighbour(const GridRule& rule) const;
  // The merged rule: per position the rules' own grid term when all agree,
  // else the interval term "t_<least>_<greatest>", which is recorded in
  // *m_newTerms (when set); each text quoted and followed by a tab, then a
  // line end. An empty cluster prints nothing.
  void print(std::ostream& out);

  std::deque<GridRule> m_rules;  // in the order they joined
  std::vector<int> m_vars;       // the learner's variable numbers
  // Borrowed from the learner that holds the cluster; null for a cluster
  // of no learner.
  std::vector<std::set<std::string> >* m_newTerms;
};

class CAproxLearner {
 public:
  CAproxLearner() : m_width(0) {}
  // Clusters point into m_newTerms: a learner is never copied.
  CAproxLearner(const CAproxLearner&) = delete;
  CAproxLearner& operator=(const CAproxLearner&) = delete;

  void recordVariables(const std::vector<std::string>& terms);
  // Joins the rule to every cluster it neighbours: the first such cluster
  // takes the rule and absorbs the later ones (which stay, empty); without
  // a neighbour the rule starts a new cluster.
  void place(const GridRule& rule);
  // Clusters every rule of list. Throws std::invalid_argument for an empty
  // list, a record whose width differs from the first record's or a text
  // that is no grid term ("p<var>_<index>", both decimal digits), before
  // anything changes.
  void learn(const CRuleList& list);
  // The merged rule of every non-empty cluster, each followed by an empty
  // line, then "new terms:" and one line "var i:\t<names, tab-separated>"
  // per position.
  void print(std::ostream& out);

  int m_width;                                     // cells of the first rule
  std::deque<RuleCluster> m_clusters;              // merged clusters stay, empty
  std::vector<int> m_vars;                         // variable number per position
  std::vector<std::set<std::string> > m_newTerms;  // interval terms per position
};

std::ostream& operator<<(std::ostream& out, CAproxLearner& learner);

#endif
