// A rule base prepared again after any sequence of changes a user can make
// gives what a rule base built afresh in the same state gives: random
// sequences of changes (fixed seeds), each followed by a comparison of every
// result of the changed rule base (prepared again) with those of a new rule
// base built from the state read off the changed one. Compared exactly: the
// rule specificities, and for a grid of inputs the inferred set degree by
// degree, the fired flags and count, the user-term levels and the crisp
// output, or the error text wherever one of them fails.
//
// The changes: interval bounds through the setters and by direct writes (the
// same numbers too), centres, typical values, grid points, user terms (added,
// removed, renamed, parameters, universes), the hedge model edited in place
// (shape parameters, weights, names and abbreviations, the hedges an atomic
// term allows, the default hedge, hedges read or removed), values' texts
// replaced, degrees written into values' sets, connectives' operations
// replaced, cells pointed at other values, specificities written over, rules
// enabled and disabled or replaced, and the inference and defuzzification
// methods.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/fuzzyset_param.h"
#include "fuzzyset/universe.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_new.h"
#include "opers.h"
#include "parser_expression/hedge_model.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_rulelist.h"
#include "rulebase/rulebase_variable.h"
#include "support/counted_ptr.h"
#include "support/syntax_error.h"
#include "support/text_util.h"

namespace {

// --- the state of a rule base, read off it and built again -------------------

struct HedgeState {
  std::string name, abbrev;
  double weight;
  double params[3];
};

struct AtomicState {
  std::string name, abbrev;
  double weight;
  int horizon;
  std::vector<int> allowed;  // positions in the model's hedge list
};

struct ModelState {
  unsigned defaultHedge;
  std::vector<HedgeState> hedges;
  std::vector<AtomicState> atomics;
};

struct TermState {
  std::string name;
  bool trapezoid;
  double params[4];
  double low, high;
};

enum OperKind { OPER_MIN, OPER_MAX, OPER_PRODUCT, OPER_LUKASIEWICZ, OPER_FRANK, OPER_KINDS };

struct OperState {
  int kind;
  double s;  // Frank's parameter
};

struct VariableState {
  std::string name;
  bool twoSided;
  double low, centre, high, typical, leftTypical;
  int n, nLeft;
  std::vector<TermState> terms;
  OperState ops[2];  // "and", "or"
};

struct RuleBaseState {
  ModelState model;
  std::vector<VariableState> vars;  // antecedents, then the succedent
  int nAnt;
  std::vector<CRuleStrings> rules;
  InferenceFunction inference;
  DefuzzFunction defuzz;
};

ModelState readModel(const CExprModel& model) {
  ModelState state;
  state.defaultHedge = model.m_defaultHedge;
  for (const refc::CountedPtr<CHedge>& h : model.m_hedges)
    state.hedges.push_back(
        {h->m_name, h->m_abbrev, h->m_weight, {h->m_params[0], h->m_params[1], h->m_params[2]}});
  for (const refc::CountedPtr<CAtomicTerm>& a : model.m_atomics) {
    AtomicState atomic{a->m_name, a->m_abbrev, a->m_weight, a->m_horizon, {}};
    for (const refc::CountedPtr<CHedge>& allowed : a->m_hedges)
      for (size_t i = 0; i < model.m_hedges.size(); ++i)
        if (model.m_hedges[i].get() == allowed.get()) atomic.allowed.push_back(static_cast<int>(i));
    state.atomics.push_back(atomic);
  }
  return state;
}

CExprModel* buildModel(const ModelState& state) {
  CExprModel* model = new CExprModel();
  for (const refc::CountedPtr<CAtomicTerm>& a : model->m_atomics) a->m_hedges.clear();
  model->m_hedges.clear();
  for (const HedgeState& h : state.hedges) {
    CHedge* hedge = new CHedge(h.name, h.abbrev, h.params[0], h.params[1], h.params[2]);
    hedge->m_weight = h.weight;
    model->m_hedges.push_back(refc::CountedPtr<CHedge>(hedge));
  }
  for (size_t i = 0; i < state.atomics.size(); ++i) {
    CAtomicTerm& a = *model->m_atomics[i];
    const AtomicState& s = state.atomics[i];
    a.m_name = s.name;
    a.m_abbrev = s.abbrev;
    a.m_weight = s.weight;
    a.m_horizon = s.horizon;
    for (int h : s.allowed) a.m_hedges.push_back(model->m_hedges[h]);
  }
  model->m_defaultHedge = state.defaultHedge;
  return model;
}

OperState readOper(const C2ArgOper* oper) {
  const std::type_info& type = typeid(*oper);
  if (type == typeid(CMaxTConorm)) return {OPER_MAX, 0};
  if (type == typeid(CProductTNorm)) return {OPER_PRODUCT, 0};
  if (type == typeid(CLukasiewiczTNorm)) return {OPER_LUKASIEWICZ, 0};
  if (type == typeid(CFrankTNorm)) return {OPER_FRANK, static_cast<const CFrankTNorm*>(oper)->m_s};
  return {OPER_MIN, 0};
}

C2ArgOper* buildOper(const OperState& state) {
  switch (state.kind) {
    case OPER_MAX:
      return new CMaxTConorm();
    case OPER_PRODUCT:
      return new CProductTNorm();
    case OPER_LUKASIEWICZ:
      return new CLukasiewiczTNorm();
    case OPER_FRANK:
      return new CFrankTNorm(state.s);
    default:
      return new CMinTNorm();
  }
}

VariableState readVariable(const CLingVariable& var) {
  VariableState state;
  state.name = var.m_name;
  const CNewLSettings& context = static_cast<const CNewLSettings&>(*var.m_context);
  const CNewLBothsidedSettings* both = dynamic_cast<const CNewLBothsidedSettings*>(&context);
  state.twoSided = both != nullptr;
  state.low = context.getUnivLow();
  state.high = context.getUnivHigh();
  state.centre = both ? both->getCentre() : 0;
  state.typical = context.m_typical;
  state.leftTypical = both ? both->m_leftTypical : 0;
  state.n = var.m_discretization;
  state.nLeft = var.m_discretizationLeft;
  for (int t = 0; t < context.getUserTermCount(); ++t) {
    const CUserTerm* term = context.getUserTerm(t);
    const CFuzzyParamSet& set = static_cast<const CFuzzyParamSet&>(*term->m_set);
    TermState ts{term->m_names[0], typeid(set) == typeid(CFuzzyTrapezoidSet), {}, 0, 0};
    set.getParams(ts.params);
    ts.low = set.getUnivLow();
    ts.high = set.getUnivHigh();
    state.terms.push_back(ts);
  }
  for (int i = 0; i < 2; ++i)
    state.ops[i] = readOper(static_cast<CNamedBinaryOper*>(context.m_binaryOps.getAt(i))->m_oper);
  return state;
}

CLingVariable* buildVariable(const VariableState& state, CExprModel* model) {
  CNewLSettings* context =
      state.twoSided ? new CNewLBothsidedSettings(model, state.centre, state.high, state.low,
                                                  state.typical, state.leftTypical)
                     : new CNewLSettings(model, state.low, state.high, state.typical);
  for (const TermState& t : state.terms) {
    // Made over a universe the constructors accept, then given the state's
    // own fields: a changed term's parameters may lie outside its universe.
    CFuzzyParamSet* set =
        t.trapezoid ? static_cast<CFuzzyParamSet*>(new CFuzzyTrapezoidSet(0, 0.25, 0.5, 1, 0, 1))
                    : new CFuzzyTriangSet(0, 0.5, 1, 0, 1);
    set->m_universe->getBounds(0) = CInterval{t.low, t.high};
    if (t.trapezoid) {
      CFuzzyTrapezoidSet* z = static_cast<CFuzzyTrapezoidSet*>(set);
      z->m_leftSupp = t.params[0];
      z->m_leftKernel = t.params[1];
      z->m_rightKernel = t.params[2];
      z->m_rightSupp = t.params[3];
    } else {
      CFuzzyTriangSet* z = static_cast<CFuzzyTriangSet*>(set);
      z->m_leftSupp = t.params[0];
      z->m_kernel = t.params[1];
      z->m_rightSupp = t.params[2];
    }
    context->addUserTerm(kyn::makeNameList(t.name.c_str()), set);
  }
  for (int i = 0; i < 2; ++i) {
    CNamedBinaryOper* op = static_cast<CNamedBinaryOper*>(context->m_binaryOps.getAt(i));
    delete op->m_oper;
    op->m_oper = buildOper(state.ops[i]);
  }
  return new CLingVariable(strdup(state.name.c_str()), context, state.n, state.nLeft);
}

RuleBaseState readRuleBase(const CRuleBase& rb, const CExprModel& model) {
  RuleBaseState state;
  state.model = readModel(model);
  state.nAnt = rb.getAntecedentCount();
  for (int j = 0; j < state.nAnt; ++j) state.vars.push_back(readVariable(*rb.getVariable(j)));
  state.vars.push_back(readVariable(*rb.getVariable(-1)));
  for (int r = 0; r < rb.getRuleCount(); ++r) {
    CRuleStrings rule;
    for (int j = 0; j < state.nAnt; ++j) rule.m_terms.push_back(rb.getCellValue(j, r)->m_text);
    rule.m_terms.push_back(rb.getCellValue(-1, r)->m_text);
    rule.m_enabled = rb.m_ruleEnabled[r] != 0;
    state.rules.push_back(rule);
  }
  state.inference = rb.m_infMethod;
  state.defuzz = rb.m_defuzzMethod;
  return state;
}

// A hedge model with the rule base that parses with it; the model outlives
// the rule base.
struct System {
  std::unique_ptr<CExprModel> model;
  std::unique_ptr<CRuleBase> rb;
};

std::string errorText(const std::exception& e) { return e.what(); }

// Runs f, giving "" or the text of what it threw.
template <class F>
std::string attempt(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    return errorText(e);
  } catch (refc::NullPointerException* e) {
    delete e;
    return "null pointer";
  } catch (ESyntax* e) {
    delete e;
    return "ESyntax";
  }
  return "";
}

// A new system in `state`: the variables and rules installed (which prepares
// them); the installation's error, if any, goes to *error.
System build(const RuleBaseState& state, std::string* error) {
  System s;
  s.model.reset(buildModel(state.model));
  s.rb.reset(new CRuleBase());
  for (int j = 0; j < state.nAnt; ++j)
    s.rb->m_antecedents.putAt(j, buildVariable(state.vars[j], s.model.get()));
  s.rb->m_succedents.putAt(0, buildVariable(state.vars.back(), s.model.get()));
  s.rb->m_infMethod = state.inference;
  s.rb->m_defuzzMethod = state.defuzz;
  CRuleList list;
  for (const CRuleStrings& rule : state.rules) list.m_rules.push_back(rule);
  *error = attempt([&] { s.rb->setRules(list); });
  return s;
}

// --- what is compared -----------------------------------------------------------

std::string hex(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

// Every result of rb, one line per part; rb is prepared first when `prepare`.
std::vector<std::string> observe(CRuleBase& rb, bool prepare) {
  std::vector<std::string> lines;
  if (prepare) {
    std::string error = attempt([&] { rb.prepare(); });
    if (!error.empty()) return {"prepare: " + error};
  }
  std::string line = "specificity";
  for (int r = 0; r < rb.getRuleCount(); ++r) line += " " + hex(rb.m_ruleSpecificity[r]);
  lines.push_back(line);
  const int nAnt = rb.getAntecedentCount();
  for (double f0 : {0.12, 0.5, 0.83})
    for (double f1 : {0.3, 0.71}) {
      double x[2];
      const double f[2] = {f0, f1};
      for (int k = 0; k < nAnt; ++k) {
        const CSettings* c = rb.getVariable(k)->m_context;
        x[k] = c->getUnivLow() + f[k] * (c->getUnivHigh() - c->getUnivLow());
      }
      line = "x " + hex(x[0]) + " " + hex(x[1]) + ":";
      CFuzzyDiscreteSet* set = nullptr;
      std::string error = attempt([&] { set = rb.m_infMethod(&rb, x); });
      if (!error.empty()) {
        lines.push_back(line + " inference: " + error);
        continue;
      }
      std::unique_ptr<CFuzzyDiscreteSet> owned(set);
      set->clearTemp();
      for (int i = 0; i < set->m_totalMembNum; ++i) line += " " + hex(set->m_values[i]);
      line += " fired " + std::to_string(rb.m_firedCount) + " ";
      for (int r = 0; r < rb.getRuleCount(); ++r) line += rb.m_fired[r] ? '1' : '0';
      line += " levels";
      for (double level : matchUserTerms(*rb.getVariable(-1), *set)) line += " " + hex(level);
      double y = 0;
      CFuzzyDiscreteSet* sets[1] = {set};
      error = attempt([&] { rb.m_defuzzMethod(&rb, sets, &y); });
      line += " output " + (error.empty() ? hex(y) : error);
      lines.push_back(line);
    }
  return lines;
}

// --- the changes ------------------------------------------------------------------

const char* const kOneSidedTexts[] = {"sm",
                                      "ve sm",
                                      "me",
                                      "ro me",
                                      "bi",
                                      "ex bi",
                                      "ml ze",
                                      "ze",
                                      "qr me",
                                      "not sm",
                                      "sm or me",
                                      "about 5",
                                      "ve sm and ro me",
                                      "atl sm",
                                      "atm ve bi",
                                      "ignor",
                                      "ty me",
                                      "ml bi",
                                      "very small",
                                      "roughly medium",
                                      "more or less big",
                                      "small",
                                      "big",
                                      "extremely big"};
const char* const kTwoSidedTexts[] = {"-bi",     "+sm", "-ve sm",     "-ml me", "ze",    "ro ze",
                                      "not -sm", "+bi", "-sm or -me", "+ex bi", "ml ze", "+ro me"};

// Hedges and atomic terms that the texts above combine.
const char* const kPairs[][2] = {{"ve", "sm"}, {"ro", "me"}, {"ex", "bi"}, {"ml", "ze"},
                                 {"ty", "me"}, {"qr", "me"}, {"ml", "bi"}, {"ro", "ze"}};

struct Sequence {
  explicit Sequence(unsigned seed) : random(seed) {}

  double uniform(double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(random);
  }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
  bool chance(double p) { return uniform(0, 1) < p; }

  std::mt19937 random;
  System s;
  std::string trace;  // the changes so far, for the failure message
  // Changes that break the texts' parsing (renames, hedges no longer
  // allowed, user terms removed) leave a way back here, so that a sequence
  // does not spend the rest of its steps on errors.
  std::vector<std::function<void()>> undo;
};

CNewLSettings& contextOf(CRuleBase& rb, int i) {
  return static_cast<CNewLSettings&>(*rb.getVariable(i)->m_context);
}

// A signed index of a variable: an antecedent or the succedent.
int anyVariable(Sequence& q) {
  const int nAnt = q.s.rb->getAntecedentCount();
  const int k = q.pick(nAnt + 1);
  return k < nAnt ? k : -1;
}

std::string cellText(Sequence& q, int var) {
  const CNewLBothsidedSettings* both =
      dynamic_cast<const CNewLBothsidedSettings*>(&contextOf(*q.s.rb, var));
  CNewLSettings& context = contextOf(*q.s.rb, var);
  const int nTerms = context.getUserTermCount();
  const int nOne = static_cast<int>(sizeof kOneSidedTexts / sizeof *kOneSidedTexts);
  const int nTwo = static_cast<int>(sizeof kTwoSidedTexts / sizeof *kTwoSidedTexts);
  if (nTerms > 0 && q.chance(0.2)) return context.getUserTerm(q.pick(nTerms))->m_names[0];
  if (both != nullptr && q.chance(0.5)) return kTwoSidedTexts[q.pick(nTwo)];
  return kOneSidedTexts[q.pick(nOne)];
}

std::vector<CRuleStrings> randomRules(Sequence& q, int nRules) {
  std::vector<CRuleStrings> rules;
  for (int r = 0; r < nRules; ++r) {
    CRuleStrings rule;
    for (int j = 0; j < q.s.rb->getAntecedentCount(); ++j) rule.m_terms.push_back(cellText(q, j));
    rule.m_terms.push_back(cellText(q, -1));
    rule.m_enabled = !q.chance(0.15);
    rules.push_back(rule);
  }
  return rules;
}

// Bounds, centres and typical values moved, keeping low < typical < high
// (and low < left typical < centre < typical < high on two sides).
void changeGeometry(Sequence& q) {
  const int var = anyVariable(q);
  CNewLSettings& c = contextOf(*q.s.rb, var);
  CNewLBothsidedSettings* both = dynamic_cast<CNewLBothsidedSettings*>(&c);
  const double low = c.getUnivLow(), high = c.getUnivHigh();
  const double leftEdge = both ? both->m_leftTypical : c.m_typical;
  switch (q.pick(6)) {
    case 0:  // the same numbers written again, as the output variable block does
      if (both)
        both->m_leftUniv.getBounds(0).low = low;
      else
        c.m_mainUniv.getBounds(0).low = low;
      c.m_mainUniv.getBounds(0).high = high;
      q.trace += " same-bounds";
      break;
    case 1:
      c.setUnivHigh(c.m_typical + q.uniform(0.5, 8));
      q.trace += " high(setter)";
      break;
    case 2:
      c.m_mainUniv.getBounds(0).high = c.m_typical + q.uniform(0.5, 8);
      q.trace += " high(field)";
      break;
    case 3:
      c.setUnivLow(leftEdge - q.uniform(0.5, 8));
      q.trace += " low";
      break;
    case 4:
      if (both) {
        both->m_leftUniv.getBounds(0).high =
            q.uniform(both->m_leftTypical + 0.1, c.m_typical - 0.1);
        q.trace += " centre";
      } else {
        c.m_typical = q.uniform(low + 0.1, high - 0.1);
        q.trace += " typical";
      }
      break;
    default:
      if (both) {
        both->m_leftTypical = q.uniform(low + 0.1, both->getCentre() - 0.1);
        q.trace += " left-typical";
      } else {
        c.m_typical = q.uniform(low + 0.1, high - 0.1);
        q.trace += " typical";
      }
      break;
  }
}

void changeGrid(Sequence& q) {
  CLingVariable* var = q.s.rb->getVariable(anyVariable(q));
  const int sizes[3] = {11, 16, 21};
  if (var->m_discretizationLeft > 0 && q.chance(0.5))
    var->m_discretizationLeft = sizes[q.pick(3)];
  else
    var->m_discretization = sizes[q.pick(3)];
  q.trace += " grid";
}

void newTriangle(Sequence& q, const CNewLSettings& c, double* p) {
  const double low = c.getUnivLow(), high = c.getUnivHigh();
  p[0] = q.uniform(low, high);
  p[1] = q.uniform(low, high);
  p[2] = q.uniform(low, high);
  std::sort(p, p + 3);
}

void changeUserTerms(Sequence& q) {
  const int var = anyVariable(q);
  CNewLSettings& c = contextOf(*q.s.rb, var);
  const int n = c.getUserTermCount();
  const int what = n == 0 ? 0 : q.pick(5);
  if (what == 0) {
    double p[3];
    newTriangle(q, c, p);
    const std::string name = "t" + std::to_string(q.pick(4));
    c.addUserTerm(kyn::makeNameList(name.c_str()),
                  new CFuzzyTriangSet(p[0], p[1], p[2], c.getUnivLow(), c.getUnivHigh()));
    q.trace += " term-added";
    return;
  }
  const int t = q.pick(n);
  CUserTerm* term = c.getUserTerm(t);
  CFuzzyParamSet* set = static_cast<CFuzzyParamSet*>(term->m_set);
  switch (what) {
    case 1: {
      double p[4];
      set->getParams(p);
      if (typeid(*set) == typeid(CFuzzyTriangSet)) {
        if (q.chance(0.5)) {
          newTriangle(q, c, p);
          set->setParams(p);
        } else {  // one field written
          CFuzzyTriangSet* t = static_cast<CFuzzyTriangSet*>(set);
          t->m_kernel = q.uniform(t->m_leftSupp, t->m_rightSupp);
        }
      } else {
        p[1] = (p[0] + p[1]) / 2;
        set->setParams(p);
      }
      q.trace += " term-params";
      break;
    }
    case 2:
      if (q.chance(0.5)) {
        set->setUnivHigh(set->getUnivHigh() + q.uniform(-0.5, 1));  // parameters follow
      } else {
        set->m_universe->getBounds(0).high += q.uniform(0, 1);  // parameters stay
      }
      q.trace += " term-universe";
      break;
    case 3: {
      const std::string name = term->m_names[0];
      const std::string renamed = name.size() > 2 ? name.substr(0, 2) : name + "x";
      free(term->m_names[0]);
      term->m_names[0] = strdup(renamed.c_str());
      q.undo.push_back([&c, t, renamed, name] {
        if (t >= c.getUserTermCount() || renamed != c.getUserTerm(t)->m_names[0]) return;
        free(c.getUserTerm(t)->m_names[0]);
        c.getUserTerm(t)->m_names[0] = strdup(name.c_str());
      });
      q.trace += " term-renamed";
      break;
    }
    default: {
      const std::string name = term->m_names[0];
      c.m_userTerms.removeAt(t);
      delete term;
      q.undo.push_back([&c, name] {
        c.addUserTerm(kyn::makeNameList(name.c_str()),
                      new CFuzzyTriangSet(c.getUnivLow(), c.m_typical, c.getUnivHigh(),
                                          c.getUnivLow(), c.getUnivHigh()));
      });
      q.trace += " term-removed";
      break;
    }
  }
}

// An atomic term allows a hedge the texts use, or no longer does, or
// another hedge takes its place in the list.
void toggleAllowedHedge(Sequence& q) {
  CExprModel& m = *q.s.model;
  const int nHedges = static_cast<int>(m.m_hedges.size());
  std::vector<const char* const*> inUse;
  for (const auto& pair : kPairs)
    for (int k = 0; k < q.s.rb->m_values.getSize(); ++k) {
      const CValue* v = q.s.rb->getValue(k);
      if (v && std::strstr(v->m_text, (std::string(pair[0]) + " " + pair[1]).c_str())) {
        inUse.push_back(pair);
        break;
      }
    }
  const char* const* pair = inUse.empty() ? kPairs[q.pick(sizeof kPairs / sizeof *kPairs)]
                                          : inUse[q.pick(static_cast<int>(inUse.size()))];
  const int hi = m.indexOf(pair[0], 1), ai = m.indexOf(pair[1], 0);
  if (hi < 0 || ai < 0) return;
  CAtomicTerm& a = *m.m_atomics[ai];
  const refc::CountedPtr<CHedge> hedge = m.m_hedges[hi];
  for (size_t i = 0; i < a.m_hedges.size(); ++i)
    if (a.m_hedges[i].get() == hedge.get()) {
      if (q.chance(0.5)) {
        a.m_hedges.erase(a.m_hedges.begin() + i);
        q.undo.push_back([&a, hedge] { a.m_hedges.push_back(hedge); });
      } else {  // another hedge in its place: the list keeps its length
        a.m_hedges[i] = m.m_hedges[(hi + 1) % nHedges];
        q.undo.push_back([&a, i, hedge] {
          if (i < a.m_hedges.size()) a.m_hedges[i] = hedge;
        });
      }
      q.trace += " allowed-hedges";
      return;
    }
  a.m_hedges.push_back(hedge);
  q.trace += " allowed-hedges";
}

void changeHedgeModel(Sequence& q) {
  CExprModel& m = *q.s.model;
  const int nHedges = static_cast<int>(m.m_hedges.size());
  // Mostly a hedge the texts use.
  const int used = m.indexOf(kPairs[q.pick(sizeof kPairs / sizeof *kPairs)][0], 1);
  // Held, so that a way back outlives the hedge's removal from the model.
  const refc::CountedPtr<CHedge> held =
      m.m_hedges[used >= 0 && q.chance(0.7) ? used : q.pick(nHedges)];
  CHedge& h = *held;
  switch (q.pick(10)) {
    case 0: {  // shape parameters in place, weight left as it was
      const double a = q.uniform(0.05, 0.5), b = q.uniform(a + 0.05, 0.8);
      h.m_params[0] = a;
      h.m_params[1] = b;
      h.m_params[2] = q.uniform(b + 0.05, 1.0);
      q.trace += " hedge-params";
      break;
    }
    case 1:
      h.m_weight = q.uniform(0.2, 2);
      q.trace += " hedge-weight";
      break;
    case 2:  // renamed in place
      if (h.m_abbrev.empty()) return;
      h.m_abbrev[0] ^= 0x20;
      q.undo.push_back([held] { held->m_abbrev[0] ^= 0x20; });
      q.trace += " hedge-abbrev";
      break;
    case 3:
      if (h.m_name.empty()) return;
      h.m_name[0] ^= 0x20;
      q.undo.push_back([held] { held->m_name[0] ^= 0x20; });
      q.trace += " hedge-name";
      break;
    case 4:
      toggleAllowedHedge(q);
      break;
    case 5:
      m.m_defaultHedge = m.m_defaultHedge == 3u ? 5u : 3u;
      q.trace += " default-hedge";
      break;
    case 6:
      if (m.indexOf("sl", 1) < 0) {
        // Refused once an atomic term it names was renamed; the hedge stays.
        std::istringstream text("slightly|sl|0.2|0.3|0.4|sm|me|bi\n");
        attempt([&] { m.readHedges(text); });
      } else {
        const refc::CountedPtr<CHedge> victim = m.m_hedges[m.indexOf("sl", 1)];
        m.removeHedge(victim);
      }
      q.trace += " hedge-read-or-removed";
      break;
    case 7: {  // an atomic term's name or abbreviation renamed in place
      CAtomicTerm& a = *m.m_atomics[q.pick(static_cast<int>(m.m_atomics.size()))];
      std::string& text = q.chance(0.5) ? a.m_name : a.m_abbrev;
      text[0] ^= 0x20;
      q.undo.push_back([&text] { text[0] ^= 0x20; });
      q.trace += " atomic-renamed";
      break;
    }
    case 8: {  // an atomic term's horizon
      CAtomicTerm& a = *m.m_atomics[q.pick(static_cast<int>(m.m_atomics.size()))];
      a.m_horizon = (a.m_horizon + 1) % 4;
      q.trace += " atomic-horizon";
      break;
    }
    default:
      m.m_atomics[q.pick(4)]->m_weight = q.uniform(6, 16);
      q.trace += " atomic-weight";
      break;
  }
}

// A value of the table, or -1 when there is none.
int anyValue(Sequence& q) {
  const int n = q.s.rb->m_values.getSize();
  for (int tries = 0; tries < 8 && n > 0; ++tries) {
    const int k = q.pick(n);
    if (q.s.rb->getValue(k) != nullptr) return k;
  }
  return -1;
}

// Writes degrees into a value's set; returns whether one was written.
bool writeDegrees(Sequence& q) {
  const int k = anyValue(q);
  if (k < 0) return false;
  CFuzValue* value = dynamic_cast<CFuzValue*>(q.s.rb->getValue(k));
  if (value == nullptr || value->m_fuzzySet == nullptr) return false;
  CFuzzyDiscreteSet& set = *value->m_fuzzySet;
  if (q.chance(0.15)) {  // the set's universe rather than its degrees
    set.m_universe->getBounds(0).high += 1;
    q.trace += " set-universe-written";
    return false;
  }
  for (int w = 0; w < 3; ++w) set.m_values[q.pick(set.m_totalMembNum)] = q.uniform(0, 1);
  q.trace += " degrees-written";
  return true;
}

void changeValues(Sequence& q) {
  CRuleBase& rb = *q.s.rb;
  switch (q.pick(4)) {
    case 0: {  // a value's text replaced in place
      const int k = anyValue(q);
      if (k < 0) return;
      CValue* value = rb.getValue(k);
      const int var = value->m_varIndex;
      const std::string text = cellText(q, var);
      free(value->m_text);
      value->m_text = strdup(text.c_str());
      q.trace += " value-text";
      break;
    }
    case 1: {  // a cell pointed at another value of its variable
      const int nRules = rb.getRuleCount();
      if (nRules == 0) return;
      const int var = anyVariable(q);
      std::vector<int> ofVariable;
      for (int v = 0; v < rb.m_values.getSize(); ++v)
        if (rb.getValue(v) != nullptr && rb.getValue(v)->m_varIndex == var) ofVariable.push_back(v);
      if (ofVariable.empty()) return;
      const int k = ofVariable[q.pick(static_cast<int>(ofVariable.size()))];
      const int r = q.pick(nRules);
      CDynArray<int>& cells = rb.getVariable(var)->m_cells;
      // The value left must keep a cell: a value no cell names is not part
      // of the rule base's state.
      if (cells.getAt(r) == k || rb.getValue(cells.getAt(r))->m_refCount < 2) return;
      rb.getValue(cells.getAt(r))->release();
      rb.getValue(k)->addRef();
      cells.setAt(r, k);
      q.trace += " cell-moved";
      break;
    }
    case 2:
      if (rb.getRuleCount() > 0 && rb.m_ruleSpecificity != nullptr) {
        rb.m_ruleSpecificity[q.pick(rb.getRuleCount())] = 42;
        q.trace += " specificity-written";
      }
      break;
    default: {  // a connective's operation replaced, or Frank's parameter
      CNewLSettings& c = contextOf(rb, anyVariable(q));
      CNamedBinaryOper* op = static_cast<CNamedBinaryOper*>(c.m_binaryOps.getAt(q.pick(2)));
      if (typeid(*op->m_oper) == typeid(CFrankTNorm) && q.chance(0.5)) {
        static_cast<CFrankTNorm*>(op->m_oper)->m_s = q.uniform(0.1, 5);
        q.trace += " frank-parameter";
        break;
      }
      delete op->m_oper;
      op->m_oper = buildOper({q.chance(0.4) ? OPER_FRANK : q.pick(OPER_KINDS), q.uniform(0.1, 5)});
      q.trace += " operation";
      break;
    }
  }
}

void changeRules(Sequence& q) {
  CRuleBase& rb = *q.s.rb;
  switch (q.pick(4)) {
    case 0:
      if (rb.getRuleCount() > 0) {
        char& flag = rb.m_ruleEnabled[q.pick(rb.getRuleCount())];
        flag = flag ? 0 : 1;
        q.trace += " enabled";
      }
      break;
    case 1:
    case 2: {
      const int row =
          q.pick(static_cast<int>(sizeof g_crispInfMethods / sizeof *g_crispInfMethods));
      rb.m_infMethod = g_crispInfMethods[row].inference();
      const int defuzzRows[3] = {0, 1, 2};
      rb.m_defuzzMethod = g_defuzzMethods[defuzzRows[q.pick(3)]].defuzzification();
      q.trace += " methods" + std::to_string(row);
      break;
    }
    default: {
      CRuleList list;
      for (const CRuleStrings& rule : randomRules(q, 3 + q.pick(5))) list.m_rules.push_back(rule);
      attempt([&] { rb.setRules(list); });
      q.trace += " rules-replaced";
      break;
    }
  }
}

// The starting system of a sequence: two antecedents and a succedent, each
// one- or two-sided, with user terms, and random rules.
void start(Sequence& q) {
  RuleBaseState state;
  {
    CExprModel defaults;
    state.model = readModel(defaults);
  }
  state.nAnt = 2;
  for (int j = 0; j < 3; ++j) {
    VariableState v;
    v.name = j < 2 ? "x" + std::to_string(j) : "y";
    v.twoSided = q.chance(0.4);
    v.low = v.twoSided ? -10 : 0;
    v.centre = v.twoSided ? (q.chance(0.5) ? 0 : -2) : 0;
    v.high = 10;
    v.typical = v.twoSided ? v.centre + 4 : 4;
    v.leftTypical = v.centre - 4;
    v.n = 16;
    v.nLeft = v.twoSided ? 11 : 0;
    for (int t = 0; t < 2; ++t) {
      TermState term{"t" + std::to_string(t), t == 1, {}, v.low, v.high};
      const double w = v.high - v.low;
      term.params[0] = v.low + w * (0.1 + 0.4 * t);
      term.params[1] = v.low + w * (0.3 + 0.4 * t);
      term.params[2] = v.low + w * (0.4 + 0.4 * t);
      term.params[3] = v.low + w * (0.5 + 0.4 * t);
      v.terms.push_back(term);
    }
    v.ops[0] = {OPER_MIN, 0};
    v.ops[1] = {OPER_MAX, 0};
    state.vars.push_back(v);
  }
  state.inference = g_crispInfMethods[2].inference();
  state.defuzz = g_defuzzMethods[0].defuzzification();
  std::string error;
  q.s = build(state, &error);
  CRuleList list;
  for (const CRuleStrings& rule : randomRules(q, 6)) list.m_rules.push_back(rule);
  attempt([&] { q.s.rb->setRules(list); });
}

// One change of any kind; `prepare` becomes false when degrees were written
// that an inference is to read before any preparation.
void change(Sequence& q, bool& prepare) {
  switch (q.pick(7)) {
    case 0:
      changeGeometry(q);
      break;
    case 1:
      changeGrid(q);
      break;
    case 2:
      changeUserTerms(q);
      break;
    case 3:
      changeHedgeModel(q);
      break;
    case 4:
      changeValues(q);
      break;
    case 5:
      changeRules(q);
      break;
    default:
      // Degrees written into a value's set: half the time the next inference
      // runs without a preparation and must read the sets as written, else
      // the preparation must undo the writes.
      if (writeDegrees(q) && q.chance(0.5)) prepare = false;
      break;
  }
}

void runSequence(unsigned seed, int steps) {
  Sequence q(seed);
  start(q);
  // Whether the last preparation succeeded: only then may an inference run
  // on the sets as they stand, with nothing changed but their degrees.
  bool lastPrepared = false;
  for (int step = 0; step < steps; ++step) {
    bool prepare = true;
    if (!q.undo.empty() && q.chance(0.5)) {
      q.undo.back()();
      q.undo.pop_back();
      q.trace += " undo";
    } else {
      change(q, prepare);
    }
    prepare = prepare || !lastPrepared;

    const RuleBaseState state = readRuleBase(*q.s.rb, *q.s.model);
    std::string freshError;
    System fresh = build(state, &freshError);
    if (!prepare && freshError.empty()) {
      // Every set of a cell takes the degrees of that cell's set in the
      // changed one. A fresh rule base shares one value among equal texts;
      // where the changed one holds two values of one text (a text edited
      // in place) with different degrees written into them, no fresh rule
      // base stands in its state, and the step is prepared instead.
      CRuleBase& rb = *q.s.rb;
      std::map<CFuzValue*, const CFuzValue*> source;
      for (int r = 0; r < rb.getRuleCount(); ++r)
        for (int var : {0, 1, -1}) {
          const CFuzValue* from = dynamic_cast<const CFuzValue*>(rb.getCellValue(var, r));
          CFuzValue* to = dynamic_cast<CFuzValue*>(fresh.rb->getCellValue(var, r));
          if (!(from && to && from->m_fuzzySet && to->m_fuzzySet &&
                from->m_fuzzySet->m_totalMembNum == to->m_fuzzySet->m_totalMembNum))
            continue;
          const auto known = source.find(to);
          if (known != source.end() && known->second != from &&
              std::memcmp(known->second->m_fuzzySet->m_values, from->m_fuzzySet->m_values,
                          sizeof(double) * from->m_fuzzySet->m_totalMembNum) != 0)
            prepare = true;
          source[to] = from;
        }
      if (!prepare) {
        for (const auto& [to, from] : source)
          std::memcpy(to->m_fuzzySet->m_values, from->m_fuzzySet->m_values,
                      sizeof(double) * from->m_fuzzySet->m_totalMembNum);
      } else {
        q.trace += "(prepared: one text, two degree sets)";
      }
    }
    const std::vector<std::string> expected =
        freshError.empty() ? observe(*fresh.rb, false)
                           : std::vector<std::string>{"prepare: " + freshError};
    const std::vector<std::string> actual = observe(*q.s.rb, prepare);
    if (prepare) lastPrepared = actual.empty() || actual[0].rfind("prepare: ", 0) != 0;
    ASSERT_EQ(expected, actual) << "seed " << seed << ", step " << step << ":" << q.trace;
  }
}

TEST(PrepareDifferential, RandomChangesGiveWhatAFreshRuleBaseGives) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    runSequence(seed, 50);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
