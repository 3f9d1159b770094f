// Preparing a rule base again after a change: every rule value and every
// inference result must be what a rule base built and prepared afresh in the
// changed state gives, to the last bit, whatever was changed (bounds of every
// universe, typical values, the hedge model, user terms, grid points) and
// however (setters or direct writes). Values whose state did not change keep
// their sets.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/fuzzyset_param.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_new.h"
#include "parser_expression/hedge_model.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_fixture.h"
#include "rulebase/rulebase_rulelist.h"
#include "rulebase/rulebase_variable.h"

namespace {

using namespace rulebase_test;

// A rule base with a hedge model of its own: a one-sided antecedent with a
// user term, a two-sided antecedent and a one-sided succedent with user
// terms; cells of every kind that reads the context (hedged and signed
// terms, the zero term, a negation, a fuzzy number, user terms).
struct System {
  System() : model(new CExprModel()), rb(new CRuleBase()) {
    CNewLSettings* a0 = new CNewLSettings(model.get(), 0, 10, 4);
    a0->addUserTerm(kyn::makeNameList("warm"), new CFuzzyTriangSet(2, 5, 8, 0, 10));
    addAnt(*rb, new CLingVariable(strdup("a0"), a0, 41, 0));
    addAnt(*rb,
           new CLingVariable(strdup("a1"), new CNewLBothsidedSettings(model.get(), 0, 5, -5, 2, -2),
                             21, 11));
    CNewLSettings* y = new CNewLSettings(model.get(), 0, 1, 0.4);
    y->addUserTerm(kyn::makeNameList("lo"), new CFuzzyTriangSet(0, 0, 0.5, 0, 1));
    y->addUserTerm(kyn::makeNameList("hi"), new CFuzzyTriangSet(0.5, 1, 1, 0, 1));
    addSuc(*rb, new CLingVariable(strdup("y"), y, 31, 0));
  }

  // Installs the rules, which prepares the rule base: "ok" or the error.
  std::string install() {
    CRuleList list;
    for (const std::vector<std::string>& rule : {std::vector<std::string>{"ve sm", "-bi", "lo"},
                                                 {"warm", "ro ze", "hi"},
                                                 {"about 6", "+me", "me"},
                                                 {"not bi", "-ml sm", "ex bi"},
                                                 {"ro me", "ze", "hi"}})
      list.m_rules.push_back(ruleOf(rule));
    try {
      rb->setRules(list);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "ok";
  }

  CNewLSettings* context(int i) {
    return static_cast<CNewLSettings*>(rb->getVariable(i)->m_context);
  }
  CNewLBothsidedSettings* twoSided() {
    return static_cast<CNewLBothsidedSettings*>(rb->getVariable(1)->m_context);
  }
  CFuzzyParamSet* userTerm(int i, int t) {
    return static_cast<CFuzzyParamSet*>(context(i)->getUserTerm(t)->m_set);
  }
  const CFuzzyDiscreteSet* set(int k) {
    return static_cast<CFuzValue*>(rb->getValue(k))->m_fuzzySet;
  }

  // "ok", or the text of the error that preparing raises.
  std::string prepare() {
    try {
      rb->prepare();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "ok";
  }

  // Crisp outputs of the two crisp method families for a few inputs.
  std::vector<double> outputs() {
    std::vector<double> y;
    for (auto method : {std::make_pair(&LZadInfCrisp, &SimpleCenterOfGravity),
                        std::make_pair(&LLogInfCrisp, &ModifiedCenterOfGravity),
                        std::make_pair(&LLogInfPreCrisp, &SimpDefuzzLingExpression)}) {
      rb->m_infMethod = method.first;
      rb->m_defuzzMethod = method.second;
      for (double x0 : {1.0, 5.5, 9.0})
        for (double x1 : {-4.0, 0.5, 3.0}) {
          double x[2] = {x0, x1};
          y.push_back(rb->computeOutput(x));
        }
    }
    return y;
  }

  std::unique_ptr<CExprModel> model;  // outlives the rule base (declared first)
  std::unique_ptr<CRuleBase> rb;
};

int hedgeIndex(const CExprModel& model, const char* abbrev) { return model.indexOf(abbrev, 1); }

struct Change {
  const char* what;
  std::function<void(System&)> apply;
};

const Change kChanges[] = {
    {"the same bounds written again",
     [](System& s) {
       s.context(0)->m_mainUniv.getBounds(0) = CInterval{0, 10};
       s.context(-1)->setUnivLow(0);
     }},
    {"the high bound written directly",
     [](System& s) { s.context(0)->m_mainUniv.getBounds(0).high = 12; }},
    {"the low bound through its setter", [](System& s) { s.context(0)->setUnivLow(-1); }},
    {"the output's bounds",
     [](System& s) {
       s.context(-1)->m_mainUniv.getBounds(0) = CInterval{0, 2};
     }},
    {"the low bound of a two-sided context", [](System& s) { s.twoSided()->setUnivLow(-6); }},
    {"the high bound of a two-sided context", [](System& s) { s.twoSided()->setUnivHigh(6); }},
    {"the centre", [](System& s) { s.twoSided()->m_leftUniv.getBounds(0).high = 0.5; }},
    {"the typical value", [](System& s) { s.context(0)->m_typical = 5; }},
    {"the left typical value", [](System& s) { s.twoSided()->m_leftTypical = -3; }},
    {"a hedge's parameters edited in place",
     [](System& s) { s.model->m_hedges[hedgeIndex(*s.model, "ro")]->m_params[0] = 0.35; }},
    {"a hedge appended by the reader",
     [](System& s) {
       std::istringstream text("slightly|sl|0.2|0.3|0.4|sm|me|bi\n");
       s.model->readHedges(text);
     }},
    {"the default hedge removed",
     [](System& s) { s.model->removeHedge(s.model->m_hedges[s.model->m_defaultHedge]); }},
    {"a user term's parameters",
     [](System& s) {
       const double p[3] = {0, 0, 0.6};
       s.userTerm(-1, 0)->setParams(p);
     }},
    {"a user term's universe", [](System& s) { s.userTerm(0, 0)->setUnivHigh(12); }},
    {"a user term added",
     [](System& s) {
       s.context(0)->addUserTerm(kyn::makeNameList("cold"), new CFuzzyTriangSet(0, 0, 3, 0, 10));
     }},
    {"the grid points", [](System& s) { s.rb->getVariable(0)->m_discretization = 21; }},
    {"the left grid points", [](System& s) { s.rb->getVariable(1)->m_discretizationLeft = 21; }},
    {"the output's grid points", [](System& s) { s.rb->getVariable(-1)->m_discretization = 11; }},
};

void PrintTo(const Change& change, std::ostream* os) { *os << change.what; }

class PrepareAfterChange : public ::testing::TestWithParam<Change> {};

TEST_P(PrepareAfterChange, GivesWhatAFreshRuleBaseGives) {
  const Change& change = GetParam();
  System prepared;  // prepared and used before the change
  ASSERT_EQ("ok", prepared.install());
  prepared.outputs();
  change.apply(prepared);
  System fresh;  // changed before its rules are installed and first prepared
  change.apply(fresh);

  const std::string outcome = fresh.install();
  ASSERT_EQ(outcome, prepared.prepare()) << change.what;
  if (outcome != "ok") return;
  ASSERT_EQ(fresh.rb->m_values.getSize(), prepared.rb->m_values.getSize());
  for (int k = 0; k < fresh.rb->m_values.getSize(); ++k) {
    const CFuzzyDiscreteSet* expected = fresh.set(k);
    const CFuzzyDiscreteSet* actual = prepared.set(k);
    ASSERT_NE(nullptr, actual) << change.what << ", value " << k;
    ASSERT_EQ(expected->m_totalMembNum, actual->m_totalMembNum) << change.what << ", value " << k;
    EXPECT_EQ(*expected->m_universe, *actual->m_universe) << change.what << ", value " << k;
    EXPECT_EQ(0, std::memcmp(expected->m_values, actual->m_values,
                             sizeof(double) * expected->m_totalMembNum))
        << change.what << ", value " << k << " (" << fresh.rb->getValue(k)->m_text << ")";
  }
  const int nRules = fresh.rb->getRuleCount();
  EXPECT_EQ(0, std::memcmp(fresh.rb->m_ruleSpecificity, prepared.rb->m_ruleSpecificity,
                           sizeof(double) * nRules))
      << change.what;
  EXPECT_EQ(fresh.outputs(), prepared.outputs()) << change.what;
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfChange, PrepareAfterChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

}  // namespace

TEST(PrepareCache, AnUnchangedStateKeepsTheSetsAndAChangedOneReplacesOnlyItsOwn) {
  System s;
  ASSERT_EQ("ok", s.install());
  std::vector<const CFuzzyDiscreteSet*> before;
  for (int k = 0; k < s.rb->m_values.getSize(); ++k) before.push_back(s.set(k));
  // The output variable block writes the same bounds at every step.
  s.context(0)->m_mainUniv.getBounds(0) = CInterval{0, 10};
  ASSERT_EQ("ok", s.prepare());
  for (int k = 0; k < s.rb->m_values.getSize(); ++k) EXPECT_EQ(before[k], s.set(k)) << k;

  s.context(0)->setUnivHigh(11);
  ASSERT_EQ("ok", s.prepare());
  for (int k = 0; k < s.rb->m_values.getSize(); ++k) {
    const bool ofFirstAntecedent = s.rb->getValue(k)->m_varIndex == 0;
    EXPECT_EQ(ofFirstAntecedent, before[k] != s.set(k)) << k;
  }
}

TEST(PrepareCache, AValueEvaluatedOutsidePrepareIsEvaluatedThereAgain) {
  System s;
  ASSERT_EQ("ok", s.install());
  // Evaluated directly in another state, then the state is set back: the
  // set must not pass for one of the prepared state.
  s.context(0)->setUnivHigh(20);
  s.rb->getValue(0)->evaluate(s.rb.get());
  s.context(0)->setUnivHigh(10);
  ASSERT_EQ("ok", s.prepare());
  System fresh;
  ASSERT_EQ("ok", fresh.install());
  ASSERT_EQ(fresh.set(0)->m_totalMembNum, s.set(0)->m_totalMembNum);
  EXPECT_EQ(*fresh.set(0)->m_universe, *s.set(0)->m_universe);
  EXPECT_EQ(0, std::memcmp(fresh.set(0)->m_values, s.set(0)->m_values,
                           sizeof(double) * fresh.set(0)->m_totalMembNum));
}
