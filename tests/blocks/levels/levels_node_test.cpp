// The levels node on its own: input checks, the degrees of the user terms of
// succedent 0 against a result set, and the reuse of its output wrappers.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fuzzyset.h"

#include "block_testing.h"
#include "framework/inference_result.h"
#include "framework/rules.h"
#include "framework/w_double.h"
#include "levels/levels_node.h"

namespace {

using kyn::Levels;
using kyn::WrapperBase;
using kyntest::processError;

// A triangle sampled on 301 points over [0, 1], as the rule base samples its
// user terms.
CFuzzyDiscreteSet* triangle(double a, double k, double b) {
  CFuzzyTriangSet shape(a, k, b, 0.0, 1.0);
  const int n = 301;
  return shape.toDiscrete(&n);
}

std::vector<double> valuesOf(const Levels& node) {
  std::vector<double> values;
  for (WrapperBase* output : node.m_outputs)
    values.push_back(dynamic_cast<kyn::WDouble&>(*output).m_value);
  return values;
}

class LevelsNode : public ::testing::Test {
 protected:
  // ramp.rb: succedent y with the user terms weak (0 0 0.5), half (0 0.5 1)
  // and strong (0.5 1 1) over [0, 1].
  LevelsNode() : m_rules(std::string(KYN_SOURCE_DIR) + "/tests/blocks/models/data/ramp.rb") {
    m_result.m_ruleBase = m_rules.m_ruleBase;
  }

  kyn::WRules m_rules;
  kyn::WInferenceResult m_result;
};

TEST_F(LevelsNode, InputChecks) {
  Levels node;
  ASSERT_EQ(node.m_outputs.size(), 1u);
  EXPECT_EQ(node.m_outputs[0], nullptr);
  kyn::WDouble other(1.0);
  EXPECT_EQ(processError(node, {}), "Wrong number of input values [class Levels]");
  EXPECT_EQ(processError(node, {&m_result, &m_result}),
            "Wrong number of input values [class Levels]");
  EXPECT_EQ(processError(node, {&other}),
            "'FN3kyn16WInferenceResultEvE' value expected. Received 'N3kyn7WDoubleE'");
  // No inference has filled the result yet.
  EXPECT_EQ(processError(node, {&m_result}), "Levels: the inference result holds no fuzzy set yet");
  kyn::WInferenceResult empty;
  empty.m_set = triangle(0, 0.5, 1);
  EXPECT_EQ(processError(node, {&empty}), "Levels: the inference result holds no fuzzy set yet");
}

// Heights of the intersections, in user-term order: the result equal to half
// meets weak and strong at 0.5 (where the rising and falling sides cross) and
// itself at 1; a result equal to weak does not meet strong at all.
TEST_F(LevelsNode, DegreesOfTheUserTerms) {
  Levels node;
  m_result.m_set = triangle(0, 0.5, 1);
  ASSERT_EQ(processError(node, {&m_result}), "");
  std::vector<double> values = valuesOf(node);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_NEAR(values[0], 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(values[1], 1.0);
  EXPECT_NEAR(values[2], 0.5, 1e-12);
  const std::vector<WrapperBase*> first = node.m_outputs;

  delete m_result.m_set;
  m_result.m_set = triangle(0, 0, 0.5);
  ASSERT_EQ(processError(node, {&m_result}), "");
  values = valuesOf(node);
  EXPECT_DOUBLE_EQ(values[0], 1.0);
  EXPECT_NEAR(values[1], 0.5, 1e-12);
  EXPECT_EQ(values[2], 0.0);
  EXPECT_EQ(node.m_outputs, first);  // the wrappers are reused
}

// A succedent without user terms gives no outputs; the wrappers that drop out
// are deleted (the leak checker would see them otherwise).
TEST_F(LevelsNode, OutputsShrinkToTheUserTermCount) {
  Levels node;
  m_result.m_set = triangle(0, 0.5, 1);
  ASSERT_EQ(processError(node, {&m_result}), "");
  ASSERT_EQ(node.m_outputs.size(), 3u);

  kyn::WRules plain(std::string(KYN_SOURCE_DIR) + "/examples/rulebases/fan_speed.txt");
  kyn::WInferenceResult other;
  other.m_ruleBase = plain.m_ruleBase;
  other.m_set = triangle(0, 0.5, 1);
  ASSERT_EQ(processError(node, {&other}), "");
  EXPECT_TRUE(node.m_outputs.empty());
}

}  // namespace
