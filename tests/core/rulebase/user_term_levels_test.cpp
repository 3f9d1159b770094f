// The levels of user terms, with their samples kept from call to call: after
// every change of the terms or of the grid, exactly what sampling the terms
// anew gives; on a two-sided grid the terms are read at the grid's own
// points, whose steps differ on the two sides of the centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/fuzzyset_param.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_linc.h"
#include "parser_expression/hedge_model.h"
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

// The levels of a one-sided variable as defined: each term sampled on the
// set's n points evenly over its own universe, the largest minimum of the two
// degrees point by point.
std::vector<double> reference(const CBasicSettings& context, const CFuzzyDiscreteSet& set) {
  std::vector<double> levels;
  const int n = set.getMembNum(0);
  for (int t = 0; t < context.getUserTermCount(); ++t) {
    const CFuzzySet& term = *context.getUserTerm(t)->m_set;
    const double low = term.getUnivLow(), high = term.getUnivHigh();
    double h = 0;
    for (int j = 0; j < n; ++j) {
      double x = low + (high - low) * j / (n - 1);
      if (j == n - 1) x = high;
      h = std::max(h, std::min(term.membership(&x), set.valueAt(&j)));
    }
    levels.push_back(h);
  }
  return levels;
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
    {"one parameter written",
     [](Terms& t) { static_cast<CFuzzyTriangSet*>(t.term(1))->m_kernel = 6; }, 21},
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
    {"a term removed",
     [](Terms& t) {
       delete t.context->getUserTerm(1);
       t.context->m_userTerms.removeAt(1);
     },
     11},
};

// Every step builds on the ones before it, as the steps of a model do; the
// kept samples and matchUserTerms, which keeps its own in the variable, give
// the defined levels each time, asked once or twice.
TEST(UserTermLevels, FollowEveryChangeOfTheTermsAndTheGrid) {
  Terms terms;
  kyn::CUserTermLevels levels;
  std::vector<double> out;
  for (const Step& step : kSteps) {
    step.change(terms);
    std::unique_ptr<CFuzzyDiscreteSet> set = result(step.points);
    const std::vector<double> expected = reference(*terms.context, *set);
    for (int again = 0; again < 2; ++again) {
      levels.match(terms.var, *set, out);
      EXPECT_EQ(expected, out) << step.what;
      EXPECT_EQ(expected, matchUserTerms(terms.var, *set)) << step.what;
      matchUserTerms(terms.var, *set, out);
      EXPECT_EQ(expected, out) << step.what;
    }
  }
}

// low -1, centre 0, high 3 with 3 left and 4 right points: the grid -1,
// -0.5, 0, 1, 2, 3 (steps 0.5 on the left, 1 on the right).
struct TwoSided {
  TwoSided()
      : context(new CNewLBothsidedSettings(CExprModel::getDefault(), 0, 3, -1, 1.5, -0.5)),
        var(strdup("y"), context, 4, 3) {
    context->addUserTerm(kyn::makeNameList("left"), new CFuzzyTriangSet(-1, -0.5, 0, -1, 3));
    context->addUserTerm(kyn::makeNameList("mid"), new CFuzzyTriangSet(0, 1, 2, -1, 3));
    context->addUserTerm(kyn::makeNameList("wide"), new CFuzzyTriangSet(-1, 0.5, 3, -1, 3));
  }
  CNewLBothsidedSettings* context;  // owned by var
  CLingVariable var;
};

// The result set equal to mid's sampled set on the grid (0 0 0 1 0 0), as a
// plain set (fuzzy approximation) and as a two-sided one (logical
// deduction): left meets it nowhere (its samples 0 1 0 0 0 0), mid at its
// height 1, wide at the point 1, where it is (3 - 1) / 2.5 = 0.8. Read evenly
// over [-1, 3] the point 1 would be 1.4, where mid is 0.6.
TEST(UserTermLevels, TwoSidedGridIsReadAtItsOwnPoints) {
  TwoSided s;
  const double degrees[6] = {0, 0, 0, 1, 0, 0};
  CFuzzyDiscreteSet plain(6, degrees, -1, 3);
  CFuzzyDiscreteBothsidedSet twoSided(4, 3, degrees, -1, 3, 0);
  const std::vector<double> expected = {0.0, 1.0, 0.8};
  for (const CFuzzyDiscreteSet* set : {static_cast<const CFuzzyDiscreteSet*>(&plain),
                                       static_cast<const CFuzzyDiscreteSet*>(&twoSided)}) {
    std::vector<double> levels = matchUserTerms(s.var, *set);
    ASSERT_EQ(3u, levels.size());
    EXPECT_EQ(0.0, levels[0]);
    EXPECT_EQ(1.0, levels[1]);
    EXPECT_DOUBLE_EQ(0.8, levels[2]);
  }

  // A set of another size is read on its own points, evenly over the terms'
  // universe: 5 points give -1, 0, 1, 2, 3, where mid is 0 0 1 0 0.
  const double five[5] = {0, 0, 1, 0, 0};
  CFuzzyDiscreteSet other(5, five, -1, 3);
  std::vector<double> levels = matchUserTerms(s.var, other);
  ASSERT_EQ(3u, levels.size());
  EXPECT_EQ(1.0, levels[1]);
  EXPECT_DOUBLE_EQ(0.8, levels[2]);

  // More points on the left: -1, -0.75, -0.5, -0.25, 0, then 1, 2, 3; the
  // point 1 is now index 5, and left's kernel -0.5 is a grid point.
  s.var.m_discretizationLeft = 5;
  const double eight[8] = {0, 0, 0.5, 0, 0, 1, 0, 0};
  CFuzzyDiscreteSet longer(8, eight, -1, 3);
  levels = matchUserTerms(s.var, longer);
  ASSERT_EQ(3u, levels.size());
  EXPECT_EQ(0.5, levels[0]);
  EXPECT_EQ(1.0, levels[1]);
  EXPECT_DOUBLE_EQ(0.8, levels[2]);

  // The centre moved to 0.5: right of it the grid points are 0.5, 4/3,
  // 13/6 and 3, where mid is 0, 2/3, 0, 0; left's samples at -1, -0.625,
  // -0.25, 0.125, 0.5 are 0, 0.75, 0.5, 0, 0.
  s.context->m_leftUniv.getBounds(0).high = 0.5;
  levels = matchUserTerms(s.var, longer);
  ASSERT_EQ(3u, levels.size());
  EXPECT_EQ(0.5, levels[0]);
  EXPECT_DOUBLE_EQ(2.0 / 3.0, levels[1]);
}

TEST(UserTermLevels, ContextsWithoutUserTermsGiveNone) {
  kyn::CUserTermLevels levels;
  std::vector<double> out = {1.0};
  std::vector<double> d(11);
  for (int i = 0; i < 11; ++i) d[i] = i / 10.0;
  CFuzzyDiscreteSet set(11, d.data(), 0, 10);
  CLingVariable linc(strdup("z"), new CLinCSettings(), 11, 0);
  levels.match(linc, set, out);
  EXPECT_TRUE(out.empty());
  CLingVariable none(strdup("n"), nullptr, 11, 0);
  levels.match(none, set, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
