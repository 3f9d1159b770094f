// Node base, type and count messages, and the life of the framework's own
// wrappers.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"

#include "framework/inference_result.h"
#include "framework/inference_settings.h"
#include "framework/node_base.h"
#include "framework/rules.h"
#include "framework/w_double.h"

namespace {

using kyn::NodeBase;
using kyn::WrapperBase;

// Counts its wrappers' destructions to show that a node frees what it made.
int g_destroyed = 0;

class CountedValue : public WrapperBase {
 public:
  ~CountedValue() override { ++g_destroyed; }
};

class TwoOutputNode : public NodeBase {
 public:
  TwoOutputNode() {
    m_outputs[0] = new CountedValue();
    m_outputs.push_back(new CountedValue());
  }
  ~TwoOutputNode() override {
    for (WrapperBase* w : m_outputs) delete w;
  }
  void process(const std::vector<WrapperBase*>& inputs) override {
    if (inputs.size() != 1) throw std::runtime_error(wrongCountMessage("Test"));
    inputAs<kyn::WDouble>(inputs, 0);
  }
};

TEST(NodeBase, StartsWithOneNullOutput) {
  class EmptyNode : public NodeBase {
    void process(const std::vector<WrapperBase*>&) override {}
  } node;
  ASSERT_EQ(node.m_outputs.size(), 1u);
  EXPECT_EQ(node.m_outputs[0], nullptr);
}

TEST(NodeBase, NodeWithoutStepsFreesItsOutputs) {
  g_destroyed = 0;
  NodeBase* node = new TwoOutputNode();
  delete node;
  EXPECT_EQ(g_destroyed, 2);
}

TEST(NodeBase, TypeMismatchMessageNamesFunctionTypeAndDynamicType) {
  // The inference block's and rule base block's values as other plug-ins
  // see them: only their type names matter here.
  kyn::WInferenceSettings settings(0);
  const WrapperBase* received = &settings;
  EXPECT_EQ(NodeBase::typeMismatchMessage<kyn::WRules>(received),
            std::string("'") + "FN3kyn6WRulesEvE" + "' value expected. Received '" +
                "N3kyn18WInferenceSettingsE" + "'");
  kyn::WDouble value(0.0);
  EXPECT_EQ(NodeBase::typeMismatchMessage<kyn::WInferenceSettings>(&value),
            "'FN3kyn18WInferenceSettingsEvE' value expected. Received 'N3kyn7WDoubleE'");
  // The rule base's expected name, given as text as the inference block gives it.
  EXPECT_EQ(NodeBase::typeMismatchText("FN3kyn6WRulesEvE", &settings),
            "'FN3kyn6WRulesEvE' value expected. Received 'N3kyn18WInferenceSettingsE'");
}

TEST(NodeBase, TypeMismatchMessageDropsLeadingStarOfLocalTypes) {
  // A class in an unnamed namespace has a type name marked with '*'.
  CountedValue local;
  const std::string text = NodeBase::typeMismatchMessage<kyn::WDouble>(&local);
  const std::string received = text.substr(text.find("Received '") + 10);
  EXPECT_NE(received.at(0), '*') << text;
  EXPECT_NE(received.find("CountedValue"), std::string::npos) << text;
}

TEST(NodeBase, NullInputIsReportedNotRead) {
  EXPECT_EQ(NodeBase::typeMismatchMessage<kyn::WDouble>(nullptr),
            "'FN3kyn7WDoubleEvE' value expected. Received 'null'");
  TwoOutputNode node;
  try {
    node.process(std::vector<WrapperBase*>(1, nullptr));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "'FN3kyn7WDoubleEvE' value expected. Received 'null'");
  }
}

TEST(NodeBase, CountMessage) {
  EXPECT_EQ(NodeBase::wrongCountMessage("Sorrel"), "Wrong number of input values [class Sorrel]");
  TwoOutputNode node;
  try {
    node.process({});
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Wrong number of input values [class Test]");
  }
}

TEST(WInferenceResult, EmptyResultDestroysCleanly) {
  WrapperBase* result = new kyn::WInferenceResult();
  EXPECT_EQ(static_cast<kyn::WInferenceResult*>(result)->m_ruleBase, nullptr);
  EXPECT_EQ(static_cast<kyn::WInferenceResult*>(result)->m_set, nullptr);
  delete result;
}

TEST(WInferenceResult, OwnsItsSet) {
  kyn::WInferenceResult result;
  // Freed by the wrapper: the leak checker of the sanitizer build watches it.
  result.m_set = new CFuzzyDiscreteSet(11, 0.5, 0.0, 1.0);
  EXPECT_EQ(result.m_set->getMembNum(0), 11);
}

}  // namespace
