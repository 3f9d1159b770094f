// Universes that reach towards the largest double: a point of the universe
// must be read on the grid (its position used to overflow to infinity and be
// refused as "beyond the grid"), and a rule base over such a universe infers.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/shape_classification.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "parser_expression/hedge_model.h"
#include "rb_read.h"
#include "rulebase/rulebase_base.h"

namespace {

const double kHigh = 1.7e308;

// Degree i / 100 at grid point i of 101: the membership of x is x / high.
std::vector<double> rampDegrees() {
  std::vector<double> d(101);
  for (int i = 0; i <= 100; ++i) d[i] = i / 100.0;
  return d;
}

TEST(HugeUniverse, MembershipReadsEveryPointOfTheUniverse) {
  const std::vector<double> ramp = rampDegrees();
  CFuzzyDiscreteSet set(101, ramp.data(), 0, kHigh);
  const struct {
    double x, degree;
  } cases[] = {{0, 0}, {kHigh, 1}, {kHigh / 2, 0.5}, {1e308, 1e308 / kHigh}, {8.5e306, 0.05}};
  for (const auto& c : cases) EXPECT_NEAR(set.membership(&c.x), c.degree, 1e-12) << c.x;
}

TEST(HugeUniverse, TwoSidedMembershipReadsBothSides) {
  // 51 points on each side of 0 over [-high, high]: degree |x| / high.
  std::vector<double> d(101);
  for (int i = 0; i <= 100; ++i) d[i] = (i < 50 ? 50 - i : i - 50) / 50.0;
  CFuzzyDiscreteBothsidedSet set(51, 51, d.data(), -kHigh, kHigh, 0);
  const struct {
    double x, degree;
  } cases[] = {{-kHigh, 1}, {kHigh, 1}, {0, 0}, {-kHigh / 2, 0.5}, {kHigh / 4, 0.25}};
  for (const auto& c : cases) EXPECT_NEAR(set.membership(&c.x), c.degree, 1e-12) << c.x;
}

TEST(HugeUniverse, MeanOfMaximaStaysOnTheUniverse) {
  // Kernel {99, 100} of 101 points: its middle (the upper of the two) is the
  // last grid point, high itself; kernel {50} is the middle of the universe.
  std::vector<double> d(101, 0.0);
  d[99] = d[100] = 1;
  CFuzzyDiscreteSet top(101, d.data(), 0, kHigh);
  EXPECT_DOUBLE_EQ(kHigh, MiddleOfMaxima(top, 0, kHigh, 101));
  std::vector<double> m(101, 0.0);
  m[50] = 1;
  CFuzzyDiscreteSet middle(101, m.data(), 0, kHigh);
  EXPECT_DOUBLE_EQ(kHigh / 2, MiddleOfMaxima(middle, 0, kHigh, 101));
}

TEST(HugeUniverse, RuleBaseInfersAtTheUpperBound) {
  std::istringstream in(
      "!COMMENT!\nhuge\n!END_COMMENT!\n"
      "TypeOfDescription=linguistic\nInfMethod=Fuzzy_Approximation-functional\n"
      "DefuzzMethod=SimpDefuzzLingExpression\n"
      "NumberOfAntecedentVariables=1\nNumberOfSuccedentVariables=1\nNumberOfRules=2\n"
      "AntVariable1\n name=x\n settings=new\n context=<0,1e308,1.7e308>\n discretization=101\n"
      "End_AntVariable1\n"
      "SucVariable1\n name=y\n settings=new\n context=<0,1e308,1.7e308>\n discretization=101\n"
      "End_SucVariable1\n"
      "RULES\n \"sm\" | \"bi\"\n \"bi\" | \"sm\"\nEND_RULES\n");
  std::unique_ptr<CRuleBase> rb(loadRuleBase(in, "huge", CExprModel::getDefault()));
  // Every crisp method with mean of maxima, the defuzzification that reads
  // grid positions back into the universe.
  rb->m_defuzzMethod = MeanOfMaxima;
  for (int method : {0, 1, 3, 4, 5}) {
    rb->m_infMethod = g_allInfMethods[method].inference();
    for (double x : {0.0, 9e307, 1e308, kHigh}) {
      double input = x;
      double y = 0;
      EXPECT_NO_THROW(y = rb->computeOutput(&input)) << method << " " << x;
      EXPECT_TRUE(y >= 0 && y <= kHigh) << method << " " << x << " -> " << y;
    }
  }
}

}  // namespace
