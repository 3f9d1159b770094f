// The inference node on its own: input count and types, the antecedent count
// check, and the settings it fills.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "block_testing.h"
#include "corvina/corvina_node.h"
#include "framework/inference_inputs.h"
#include "framework/inference_result.h"
#include "framework/inference_settings.h"
#include "framework/rules.h"
#include "framework/w_double.h"

namespace {

using kyn::Corvina;
using kyn::WrapperBase;
using kyntest::processError;

// Each test builds a fresh fixture, so m_rules and m_double are new per test and may be handed to
// the node as borrowed inputs.
class CorvinaNode : public ::testing::Test {
 protected:
  // ramp.rb has one antecedent.
  CorvinaNode() : m_rules(std::string(KYN_SOURCE_DIR) + "/tests/blocks/models/data/ramp.rb") {}

  // Passed as input 0, the rule base whose antecedent count the node compares with the vector's
  // size.
  kyn::WRules m_rules;
  // A wrapper of the wrong kind for either input, used to trigger the type messages.
  kyn::WDouble m_double{1.0};
};

// The constructor stores its argument unchanged in m_method; rules and inputs stay null until
// process succeeds in taking them.
TEST_F(CorvinaNode, SettingsAreTheOnlyOutput) {
  Corvina node(4);
  ASSERT_NE(node.m_settings, nullptr);
  EXPECT_EQ(node.m_settings->m_method, 4);
  EXPECT_EQ(node.m_settings->m_rules, nullptr);
  EXPECT_EQ(node.m_settings->m_inputs, nullptr);
  ASSERT_EQ(node.m_outputs.size(), 1u);
  EXPECT_EQ(node.m_outputs[0], node.m_settings);
}

TEST_F(CorvinaNode, InputCountAndTypes) {
  Corvina node(0);
  kyn::WInfResultVector vector(1);
  // The count is checked before any type, so both one and three inputs give the same message.
  EXPECT_EQ(processError(node, {&m_rules}), "Wrong number of input values [class Corvina]");
  EXPECT_EQ(processError(node, {&m_rules, &vector, &vector}),
            "Wrong number of input values [class Corvina]");
  // A type failure on input 0 stops process before anything is stored, as the next check shows.
  EXPECT_EQ(processError(node, {&m_double, &vector}),
            "'FN3kyn6WRulesEvE' value expected. Received 'N3kyn7WDoubleE'");
  EXPECT_EQ(node.m_settings->m_rules, nullptr);

  // The rule base is taken before the vector is examined.
  EXPECT_EQ(processError(node, {&m_rules, &m_double}),
            "'FN3kyn21WInferenceInputVectorEvE' value expected. Received 'N3kyn7WDoubleE'");
  // The rule base stays stored even though process then threw on input 1.
  EXPECT_EQ(node.m_settings->m_rules, &m_rules);
  EXPECT_EQ(processError(node, {&m_rules, nullptr}),
            "'FN3kyn21WInferenceInputVectorEvE' value expected. Received 'null'");
}

// ramp.rb has one antecedent, so only size 1 passes, whether the vector holds results or input
// variables.
TEST_F(CorvinaNode, VectorSizeMustMatchTheAntecedents) {
  Corvina node(2);
  kyn::WInfResultVector one(1);
  kyn::WInputVariableVector two(2);
  kyn::WInputVariableVector none(0);
  EXPECT_EQ(processError(node, {&m_rules, &one}), "");
  EXPECT_EQ(node.m_settings->m_inputs, &one);
  EXPECT_EQ(processError(node, {&m_rules, &two}), "Number of inputs does not match with rules.");
  EXPECT_EQ(processError(node, {&m_rules, &none}), "Number of inputs does not match with rules.");
  EXPECT_EQ(node.m_settings->m_inputs, &one);  // the previous vector stays
  kyn::WInferenceInputVector base;             // the base holds no items
  EXPECT_EQ(base.size(), 0);
  // Even the base vector fails the count check, since its zero items cannot match one antecedent.
  EXPECT_EQ(processError(node, {&m_rules, &base}), "Number of inputs does not match with rules.");
}

}  // namespace
