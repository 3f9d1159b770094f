/*
 * Builds one triangle controller in two forms from the shared table kTerms and the rule map
 * conclusion: this library's rule-base text and the peer library's FLL text, so both libraries run
 * the same definition. triangleTerms gives the peer library's own triangle objects for the same
 * table. engineFromSampledSets goes the other way and turns a loaded CRuleBase into a peer engine.
 * In it, addTerms samples each distinct cell on its variable's grid into a discrete term and
 * returns the term name of every rule, and the rule texts are then put together from those names.
 */
#include "peer_controllers.h"

#include <fl/Headers.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "lingset/lingset_base.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"

namespace kynbench {

namespace {

// One triangular term: a and c are its feet and b its peak, written in that order to both formats.
struct Triangle {
  const char* name;
  double a, b, c;
};

// Five overlapping triangles over [0, 1]; the names are plain identifiers in
// both texts and no word of the hedge model.
const Triangle kTerms[5] = {{"n2", 0.0, 0.0, 0.25},
                            {"n1", 0.0, 0.25, 0.5},
                            {"z0", 0.25, 0.5, 0.75},
                            {"p1", 0.5, 0.75, 1.0},
                            {"p2", 0.75, 1.0, 1.0}};

// The output term of rule (i, j): the rounded mean of the input positions.
int conclusion(int i, int j) { return (2 * (i + j) + 2) / 4; }

// Three decimals, so that both texts write the same digits; for example, 0.25 becomes 0.250.
std::string number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", x);
  return text;
}

// Writes one variable block whose header is block followed by index (AntVariable1 closes with
// End_AntVariable1), with the five triangles as user terms on points grid points.
void appendVariable(std::ostringstream& out, const char* block, int index, const char* name,
                    int points) {
  out << block << index << "\n name=" << name
      << "\n settings=new\n context=<0,0.5,1>\n discretization=" << points << "\n";
  for (const Triangle& t : kTerms)
    out << " UserTerm\n  name=" << t.name << "\n  type=triang\n  parameters= " << number(t.a) << ' '
        << number(t.b) << ' ' << number(t.c) << "\n End_UserTerm\n";
  out << "End_" << block << index << "\n";
}

// The five triangles as FLL term lines, shared by both inputs and the output.
void appendFllTerms(std::ostringstream& out) {
  for (const Triangle& t : kTerms)
    out << "  term: " << t.name << " Triangle " << number(t.a) << ' ' << number(t.b) << ' '
        << number(t.c) << "\n";
}

// A cell text as an identifier: blanks become underscores, a sign a word.
std::string termName(const char* text) {
  // For example, "about 0.5" becomes about_0.5 and "-x" becomes neg_x; every other character is
  // copied as it is.
  std::string name;
  for (const char* p = text; *p; ++p) {
    if (*p == ' ')
      name += '_';
    else if (*p == '-')
      name += "neg_";
    else if (*p == '+')
      name += "pos_";
    else
      name += *p;
  }
  return name;
}

// The distinct cells of variable i as discrete terms over its grid; returns
// the term name of each rule's cell.
std::vector<std::string> addTerms(const CRuleBase& rb, int i, fl::Variable* variable) {
  // An index of -1 selects the succedent, which is how engineFromSampledSets asks for the output's
  // terms.
  const CLingVariable* var = rb.getVariable(i);
  const double low = var->m_context->getUnivLow();
  const double high = var->m_context->getUnivHigh();
  const int n = var->getPointCount();
  std::map<std::string, bool> added;
  std::vector<std::string> names;
  for (int r = 0; r < rb.getRuleCount(); ++r) {
    const CFuzValue* value = static_cast<const CFuzValue*>(rb.getCellValue(i, r));
    const std::string name = termName(value->m_text);
    // names gets one entry per rule, in rule order and for repeated cells too, so names[r] is the
    // term of rule r.
    names.push_back(name);
    // A repeated cell text reuses the term already added, and only its first occurrence is
    // sampled.
    if (added[name]) continue;
    added[name] = true;
    std::vector<fl::Discrete::Pair> points;
    // Grid point k lies at low + k(high - low)/(n - 1); with 301 points over [0, 1], k = 150 gives
    // 0.5.
    for (int k = 0; k < n; ++k)
      points.emplace_back(low + k * (high - low) / (n - 1), value->m_fuzzySet->m_values[k]);
    variable->addTerm(new fl::Discrete(name, points));
  }
  return names;
}

}  // namespace

// Fresh triangles on every call, in kTerms order; the caller deletes them.
std::vector<fl::Term*> triangleTerms() {
  std::vector<fl::Term*> terms;
  for (const Triangle& t : kTerms) terms.push_back(new fl::Triangle(t.name, t.a, t.b, t.c));
  return terms;
}

std::string triangleRuleBaseText(int points) {
  std::ostringstream out;
  out << "!COMMENT!\nTwo inputs with five triangles each, 25 rules.\n!END_COMMENT!\n"
      << "TypeOfDescription=linguistic\nInfMethod=Fuzzy_Approximation-functional\n"
      << "DefuzzMethod=SimpleCenterOfGravity\nNumberOfAntecedentVariables=2\n"
      << "NumberOfSuccedentVariables=1\nNumberOfRules=25\n";
  appendVariable(out, "AntVariable", 1, "x1", points);
  appendVariable(out, "AntVariable", 2, "x2", points);
  appendVariable(out, "SucVariable", 1, "y", points);
  out << "RULES\n";
  // With i outer and j inner, this gives the same 25 rules in the same order as triangleFllText;
  // for example, i = 1 and j = 2 give (6 + 2)/4 = 2, so n1 and z0 conclude z0.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      out << " \"" << kTerms[i].name << "\" \"" << kTerms[j].name << "\" | \""
          << kTerms[conclusion(i, j)].name << "\"\n";
  out << "END_RULES\n";
  return out.str();
}

std::string triangleFllText(int points) {
  std::ostringstream out;
  out << "Engine: triangles\n";
  for (const char* name : {"x1", "x2"}) {
    out << "InputVariable: " << name << "\n  enabled: true\n  range: 0.000 1.000\n"
        << "  lock-range: false\n";
    appendFllTerms(out);
  }
  out << "OutputVariable: y\n  enabled: true\n  range: 0.000 1.000\n  lock-range: false\n"
      << "  aggregation: Maximum\n  defuzzifier: Centroid " << points << "\n  default: nan\n"
      << "  lock-previous: false\n";
  appendFllTerms(out);
  out << "RuleBlock: rules\n  enabled: true\n  conjunction: Minimum\n  disjunction: Maximum\n"
      << "  implication: Minimum\n  activation: General\n";
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      out << "  rule: if x1 is " << kTerms[i].name << " and x2 is " << kTerms[j].name
          << " then y is " << kTerms[conclusion(i, j)].name << "\n";
  return out.str();
}

fl::Engine* engineFromSampledSets(const CRuleBase& rb) {
  // Held by a unique_ptr until the end, so that the engine is freed if a rule fails to parse and
  // throws.
  std::unique_ptr<fl::Engine> engine(new fl::Engine("sampled"));
  const int nAnt = rb.getAntecedentCount();
  std::vector<std::vector<std::string>> names;
  std::vector<std::string> variableNames;
  for (int k = 0; k < nAnt; ++k) {
    const CLingVariable* var = rb.getVariable(k);
    variableNames.push_back(termName(var->m_name));
    fl::InputVariable* input = new fl::InputVariable(
        variableNames.back(), var->m_context->getUnivLow(), var->m_context->getUnivHigh());
    engine->addInputVariable(input);
    // names[k][r] is the term of antecedent k in rule r.
    names.push_back(addTerms(rb, k, input));
  }
  const CLingVariable* out = rb.getVariable(-1);
  fl::OutputVariable* output = new fl::OutputVariable(
      termName(out->m_name), out->m_context->getUnivLow(), out->m_context->getUnivHigh());
  output->setAggregation(new fl::Maximum);
  output->setDefuzzifier(new fl::Centroid(301));
  output->setDefaultValue(fl::nan);
  engine->addOutputVariable(output);
  const std::vector<std::string> conclusions = addTerms(rb, -1, output);

  fl::RuleBlock* rules = new fl::RuleBlock("rules");
  rules->setConjunction(new fl::Minimum);
  rules->setDisjunction(new fl::Maximum);
  rules->setImplication(new fl::Minimum);
  rules->setActivation(new fl::General);
  // Every variable and term is already in the engine at this point, because Rule::parse looks the
  // names up there.
  for (int r = 0; r < rb.getRuleCount(); ++r) {
    std::string text = "if ";
    for (int k = 0; k < nAnt; ++k) {
      if (k > 0) text += " and ";
      // For cells n2, n1 and n1 the text reads: if x1 is n2 and x2 is n1 then y is n1.
      text += variableNames[k] + " is " + names[k][r];
    }
    text += " then " + output->getName() + " is " + conclusions[r];
    rules->addRule(fl::Rule::parse(text, engine.get()));
  }
  engine->addRuleBlock(rules);
  return engine.release();
}

}  // namespace kynbench
