// The levels of user terms kept from call to call: after every change of the
// terms or of the result's grid, exactly what matchUserTerms computes anew.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/fuzzyset_param.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_linc.h"
#include "rulebase/rulebase_variable.h"
#include "rulebase/user_term_levels.h"

namespace {

// A variable over [0, 10] with three triangles, and a result set on n points
// whose degrees rise and fall so that each term meets it differently.
struct Terms {
  Terms() : context(new CBasicSettings(0, 10)), var(strdup("y"), context, 11, 0) {
    context->addUserTerm(kyn::makeNameList("low"), new CFuzzyTriangSet(0, 0, 5, 0, 10));
    context->addUserTerm(kyn::makeNameList("mid"), new CFuzzyTriangSet(2, 5, 8, 0, 10));
    context->addUserTerm(kyn::makeNameList("high"), new CFuzzyTriangSet(5, 10, 10, 0, 10));
  }
  CFuzzyParamSet* term(int t) {
    return static_cast<CFuzzyParamSet*>(context->getUserTerm(t)->m_set);
  }
  CBasicSettings* context;  // owned by var
  CLingVariable var;
};

std::unique_ptr<CFuzzyDiscreteSet> result(int n) {
  std::vector<double> d(n);
  for (int i = 0; i < n; ++i) d[i] = (i % 7) / 8.0 + (i == n / 3 ? 0.1 : 0.0);
  return std::unique_ptr<CFuzzyDiscreteSet>(new CFuzzyDiscreteSet(n, d.data(), 0, 10));
}

struct Step {
  const char* what;
  std::function<void(Terms&)> change;
  int points;  // of the result set
};

const Step kSteps[] = {
    {"nothing changed", [](Terms&) {}, 11},
    {"the result's grid", [](Terms&) {}, 21},
    {"a term's parameters",
     [](Terms& t) {
       const double p[3] = {1, 4, 9};
       t.term(1)->setParams(p);
     },
     21},
    {"a term's universe", [](Terms& t) { t.term(2)->setUnivLow(-5); }, 21},
    {"a term added",
     [](Terms& t) {
       t.context->addUserTerm(kyn::makeNameList("top"), new CFuzzyTriangSet(8, 9, 10, 0, 10));
     },
     21},
    {"a term replaced by a discrete set",
     [](Terms& t) {
       const double d[3] = {0, 1, 0.5};
       delete t.context->getUserTerm(0)->m_set;
       t.context->getUserTerm(0)->m_set = new CFuzzyDiscreteSet(3, d, 0, 10);
     },
     21},
    {"the discrete term's degrees",
     [](Terms& t) {
       static_cast<CFuzzyDiscreteSet*>(t.context->getUserTerm(0)->m_set)->m_values[2] = 0.25;
     },
     21},
};

// Every step builds on the ones before it, as the steps of a model do.
TEST(UserTermLevels, MatchUserTermsAtEveryStepOfChanges) {
  Terms terms;
  kyn::CUserTermLevels levels;
  std::vector<double> out;
  for (const Step& step : kSteps) {
    step.change(terms);
    std::unique_ptr<CFuzzyDiscreteSet> set = result(step.points);
    const std::vector<double> expected = matchUserTerms(terms.var, *set);
    levels.match(terms.var, *set, out);
    EXPECT_EQ(expected, out) << step.what;
    // Asked again, with nothing changed.
    levels.match(terms.var, *set, out);
    EXPECT_EQ(expected, out) << step.what << ", again";
  }
}

TEST(UserTermLevels, ReadsTwoSidedResultsAndContextsWithoutUserTerms) {
  Terms terms;
  kyn::CUserTermLevels levels;
  std::vector<double> out;
  std::vector<double> d(11);
  for (int i = 0; i < 11; ++i) d[i] = i / 10.0;
  CFuzzyDiscreteBothsidedSet twoSided(6, 6, d.data(), 0, 10, 5);
  levels.match(terms.var, twoSided, out);
  EXPECT_EQ(matchUserTerms(terms.var, twoSided), out);

  CLingVariable linc(strdup("z"), new CLinCSettings(), 11, 0);
  levels.match(linc, twoSided, out);
  EXPECT_TRUE(out.empty());
  CLingVariable none(strdup("n"), nullptr, 11, 0);
  levels.match(none, twoSided, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
