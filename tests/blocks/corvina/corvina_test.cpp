// The inference plug-in: declarations, the method row taken from the dialog,
// the input vector made at the first step, and errors inside models.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "block_harness.h"

#include "block_testing.h"
#include "corvina/corvina_node.h"
#include "framework/handle.h"
#include "framework/inference_inputs.h"
#include "framework/inference_result.h"
#include "framework/inference_settings.h"
#include "framework/input_variable.h"
#include "framework/w_double.h"
#include "models/model_runner.h"

namespace {

using kyn::sim::BlockHarness;
using kyn::sim::makeParam;
using kyntest::runError;
using kyntest::runSink;

const std::vector<std::string>& kDirs = kyntest::pluginDirs();

void setHandle(std::vector<double>& signal, std::size_t pair, const kyn::WrapperBase* object) {
  kyn::encodeHandle(object, &signal[2 * pair]);
}

TEST(CorvinaBlock, Declarations) {
  BlockHarness h("corvina", {makeParam(mxCreateDoubleScalar(1))}, kDirs);
  // Port 1 is dynamically sized; the inputs' frame setting is left to the
  // host, the output is not frame-based.
  kyntest::expectDeclarations(h, {1, {2, DYNAMICALLY_SIZED}, false, 2, true, 2, -1.0});
  kyntest::expectMethods(h, true, false, true);
}

TEST(CorvinaBlock, MethodNumberSelectsTheRowTruncated) {
  const struct {
    double p;
    int row;
  } cases[] = {{1, 0},
               {5, 4},
               {2.9, 1},
               {1.7, 0},
               {0.5, 0},
               {0, -1},
               {7, 6},
               // Rows no int can hold are stored as -1, which the output
               // variable block rejects like any row outside its table.
               {std::numeric_limits<double>::quiet_NaN(), -1},
               {1e300, -1},
               {-1e300, -1}};
  for (const auto& c : cases) {
    BlockHarness h("corvina", {makeParam(mxCreateDoubleScalar(c.p))}, kDirs);
    ASSERT_EQ(h.initializeSizes(), "");
    ASSERT_EQ(h.start(), "");
    const kyn::Corvina* node = static_cast<const kyn::Corvina*>(ssGetPWork(h.S())[0]);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_settings->m_method, c.row) << c.p;
    EXPECT_EQ(ssGetPWork(h.S())[1], nullptr);
  }
}

TEST(CorvinaBlock, ParameterMustBeARealDouble) {
  BlockHarness h("corvina", {makeParam(mxCreateString("1"))}, kDirs);
  const std::string error = h.initializeSizes();
  ASSERT_GT(error.size(), 47u);
  EXPECT_EQ(error[46], '1');
}

// The first step fixes the vector: width 7 carries 3 pairs; a null first
// handle selects the fuzzy kind; later items of another kind become null.
TEST(CorvinaBlock, FirstStepFixesTheInputVector) {
  BlockHarness h("corvina", {makeParam(mxCreateDoubleScalar(3))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(h.setInputPortDimensionInfo(1, 7, {7}), "");
  ASSERT_EQ(h.start(), "");
  h.input(0) = {0.0, kyn::HANDLE_MAGIC};
  std::vector<double>& pairs = h.input(1);
  ASSERT_EQ(pairs.size(), 7u);
  for (std::size_t i = 0; i < 3; ++i) setHandle(pairs, i, nullptr);
  pairs[6] = 12345.0;  // the odd element is never read

  // The null rule base handle fails in the node, after the vector was made.
  EXPECT_EQ(h.outputs(), "'FN3kyn6WRulesEvE' value expected. Received 'null'");
  const kyn::WrapperBase* made = static_cast<const kyn::WrapperBase*>(ssGetPWork(h.S())[1]);
  const kyn::WInfResultVector* vector = dynamic_cast<const kyn::WInfResultVector*>(made);
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(vector->size(), 3);

  kyn::WInferenceResult result;
  kyn::WDouble other(2.0);
  setHandle(h.input(1), 0, &result);
  setHandle(h.input(1), 1, &other);
  h.outputs();
  EXPECT_EQ(ssGetPWork(h.S())[1], made);
  EXPECT_EQ(vector->m_items[0], &result);
  EXPECT_EQ(vector->m_items[1], nullptr);
  EXPECT_EQ(vector->m_items[2], nullptr);

  // A crisp input in that position later is of the wrong kind for the run.
  kyn::WInputVariable crisp(0, 1);
  setHandle(h.input(1), 0, &crisp);
  h.outputs();
  EXPECT_EQ(vector->m_items[0], nullptr);
}

// An input variable in the first pair selects the crisp kind.
TEST(CorvinaBlock, FirstInputVariableSelectsTheCrispKind) {
  BlockHarness h("corvina", {makeParam(mxCreateDoubleScalar(1))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(h.setInputPortDimensionInfo(1, 4, {4}), "");
  ASSERT_EQ(h.start(), "");
  kyn::WInputVariable first(0, 1);
  kyn::WInferenceResult result;
  h.input(0) = {0.0, kyn::HANDLE_MAGIC};
  setHandle(h.input(1), 0, &first);
  setHandle(h.input(1), 1, &result);
  h.outputs();
  const kyn::WInputVariableVector* vector = dynamic_cast<const kyn::WInputVariableVector*>(
      static_cast<kyn::WrapperBase*>(ssGetPWork(h.S())[1]));
  ASSERT_NE(vector, nullptr);
  ASSERT_EQ(vector->size(), 2);
  EXPECT_EQ(vector->m_items[0], &first);
  EXPECT_EQ(vector->m_items[1], nullptr);
}

TEST(CorvinaBlock, BadMagicNumberOnEitherInput) {
  BlockHarness h("corvina", {makeParam(mxCreateDoubleScalar(1))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(h.setInputPortDimensionInfo(1, 2, {2}), "");
  ASSERT_EQ(h.start(), "");
  h.input(0) = {0.0, kyn::HANDLE_MAGIC};
  h.input(1) = {0.0, 314159265355.5};
  EXPECT_EQ(h.outputs(), "Bad magic number.");
  const kyn::Corvina* node = static_cast<const kyn::Corvina*>(ssGetPWork(h.S())[0]);
  h.input(0) = {0.0, 0.0};
  h.input(1) = {0.0, kyn::HANDLE_MAGIC};
  EXPECT_EQ(h.outputs(), "Bad magic number.");
  EXPECT_EQ(node->m_settings->m_rules, nullptr);  // the node was never called
}

// A narrow input port (width 1) gives an empty vector without reading a pair.
TEST(CorvinaBlock, PortTooNarrowForOnePair) {
  BlockHarness h("corvina", {makeParam(mxCreateDoubleScalar(1))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(h.setInputPortDimensionInfo(1, 1, {1}), "");
  ASSERT_EQ(h.start(), "");
  h.input(0) = {0.0, kyn::HANDLE_MAGIC};
  h.input(1) = {7.0};
  h.outputs();
  const kyn::WInferenceInputVector* vector =
      static_cast<const kyn::WInferenceInputVector*>(ssGetPWork(h.S())[1]);
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(vector->size(), 0);
}

const char* kTwoInputs = R"({"steps": 1, "blocks": [
    {"name": "a", "kind": "constant", "value": 0.5},
    {"name": "b", "kind": "constant", "value": 0.5},
    {"name": "a_var", "kind": "sorrel", "params": [0, 1]},
    {"name": "b_var", "kind": "sorrel", "params": [0, 1]},
    {"name": "inputs", "kind": "mux", "inputs": 2},
    {"name": "rules", "kind": "tambour", "params": ["tests/blocks/models/data/ramp.rb"]},
    {"name": "inference", "kind": "corvina", "params": [1]},
    {"name": "out", "kind": "sink"}],
  "lines": [{"from": "a", "to": "a_var"}, {"from": "b", "to": "b_var"},
    {"from": "a_var", "to": "inputs:0"}, {"from": "b_var", "to": "inputs:1"},
    {"from": "rules", "to": "inference:0"}, {"from": "inputs", "to": "inference:1"},
    {"from": "inference", "to": "out"}]})";

TEST(CorvinaBlock, InputCountMustMatchTheRuleBase) {
  EXPECT_EQ(runError(kTwoInputs), "inference: Number of inputs does not match with rules.");
}

TEST(CorvinaBlock, FirstInputMustBeARuleBase) {
  const std::string model = R"({"steps": 1, "blocks": [
    {"name": "a", "kind": "constant", "value": 0.5},
    {"name": "a_var", "kind": "sorrel", "params": [0, 1]},
    {"name": "inference", "kind": "corvina", "params": [1]},
    {"name": "out", "kind": "sink"}],
  "lines": [{"from": "a", "to": "a_var"}, {"from": "a_var", "to": "inference:0"},
    {"from": "a_var", "to": "inference:1"}, {"from": "inference", "to": "out"}]})";
  EXPECT_EQ(runError(model),
            "inference: 'FN3kyn6WRulesEvE' value expected. Received 'N3kyn14WInputVariableE'");
}

TEST(CorvinaBlock, SettingsHandleIsStable) {
  const std::string model = R"({"steps": 3, "blocks": [
    {"name": "a", "kind": "source", "values": [0.1, 0.5, 0.9]},
    {"name": "a_var", "kind": "sorrel", "params": [0, 1]},
    {"name": "rules", "kind": "tambour", "params": ["tests/blocks/models/data/ramp.rb"]},
    {"name": "inference", "kind": "corvina", "params": [5]},
    {"name": "out", "kind": "sink"}],
  "lines": [{"from": "a", "to": "a_var"}, {"from": "a_var", "to": "inference:1"},
    {"from": "rules", "to": "inference:0"}, {"from": "inference", "to": "out"}]})";
  const std::vector<std::vector<double>> rows = runSink(model, "out");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(rows[0][0], 0.0);
  EXPECT_EQ(rows[0][1], kyn::HANDLE_MAGIC);
  EXPECT_EQ(rows[1], rows[0]);
  EXPECT_EQ(rows[2], rows[0]);
}

}  // namespace
