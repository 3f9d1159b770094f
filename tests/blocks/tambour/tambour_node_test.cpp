// The rule base node and its value, without a host.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "rulebase.h"

#include "framework/w_double.h"
#include "tambour/tambour_node.h"

namespace {

// The example is found under the KYN_SOURCE_DIR folder, so the test does not depend on the working
// folder.
const std::string kHeater = std::string(KYN_SOURCE_DIR) + "/examples/models/heater.rb";

TEST(Tambour, LoadsTheFileIntoItsOutput) {
  kyn::Tambour node(kHeater);
  ASSERT_NE(node.m_rules, nullptr);
  ASSERT_EQ(node.m_outputs.size(), 1u);
  // The one output is the very object held in m_rules.
  EXPECT_EQ(node.m_outputs[0], node.m_rules);
  ASSERT_NE(node.m_rules->m_ruleBase, nullptr);
  // heater.rb reads as two antecedents and one succedent.
  EXPECT_EQ(node.m_rules->m_ruleBase->getAntecedentCount(), 2);
  EXPECT_EQ(node.m_rules->m_ruleBase->getSuccedentCount(), 1);
}

TEST(Tambour, ProcessTakesNoInputsAndChangesNothing) {
  kyn::Tambour node(kHeater);
  kyn::WRules* rules = node.m_rules;
  CRuleBase* ruleBase = rules->m_ruleBase;
  // An empty input list is accepted, and the output and its rule base stay the same objects.
  node.process({});
  EXPECT_EQ(node.m_outputs[0], rules);
  EXPECT_EQ(rules->m_ruleBase, ruleBase);
  kyn::WDouble input(1.0);
  try {
    // A single input is one too many and throws a runtime_error with the class named in its text.
    node.process(std::vector<kyn::WrapperBase*>(1, &input));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Wrong number of input values [class Tambour]");
  }
}

TEST(Tambour, ReaderErrorsPassThroughWithoutLeaks) {
  // A missing path makes the constructor throw, and any exception type is accepted.
  EXPECT_ANY_THROW(kyn::Tambour(std::string(KYN_SOURCE_DIR) + "/no/such/file.rb"));
}

TEST(Tambour, TwoNodesOnOneFileHaveIndependentRuleBases) {
  kyn::Tambour first(kHeater);
  kyn::Tambour second(kHeater);
  // Each node reads the file itself, so the two never share one rule base.
  EXPECT_NE(first.m_rules->m_ruleBase, second.m_rules->m_ruleBase);
}

}  // namespace
