// The output variable plug-in: its declarations and parameter check, and its
// inference step inside small models (rule bases in tests/blocks/models/data).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "block_harness.h"

#include "block_testing.h"
#include "models/model_runner.h"

namespace {

using kyn::sim::BlockHarness;
using kyn::sim::makeParam;
using kyntest::expectRows;
using kyntest::parameterMessage;
using kyntest::runError;
using kyntest::runSink;
using kyntest::systemModel;
using kyntest::SystemSetup;

const std::vector<std::string>& kDirs = kyntest::pluginDirs();

TEST(PelmetBlock, Declarations) {
  BlockHarness h("pelmet", kyntest::realParams(0, 100), kDirs);
  kyntest::expectDeclarations(h, {2, {2}, true, 2, true, 1, -1.0});
  kyntest::expectMethods(h, true, false, true);
  SimStruct* S = h.S();
  EXPECT_EQ(h.setInputPortFrameData(0, -1), "");
  EXPECT_EQ(ssGetInputPortFrameData(S, 0), 3);
}

TEST(PelmetBlock, ParameterCheckNamesTheFailingParameter) {
  {
    BlockHarness h("pelmet",
                   {makeParam(mxCreateLogicalScalar(true)), makeParam(mxCreateDoubleScalar(1))},
                   kDirs);
    EXPECT_EQ(h.initializeSizes(), parameterMessage('1'));
  }
  {
    BlockHarness h(
        "pelmet",
        {makeParam(mxCreateDoubleScalar(0)), makeParam(mxCreateDoubleMatrix(1, 1, mxCOMPLEX))},
        kDirs);
    EXPECT_EQ(h.initializeSizes(), parameterMessage('2'));
  }
  {
    // Only element 0 of a matrix is used.
    BlockHarness h(
        "pelmet",
        {makeParam(mxCreateDoubleMatrix(2, 2, mxREAL)), makeParam(mxCreateDoubleScalar(1))}, kDirs);
    EXPECT_EQ(h.initializeSizes(), "");
  }
}

TEST(PelmetBlock, StartAndTerminateWithoutSteps) {
  BlockHarness h("pelmet", kyntest::realParams(0, 100), kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(h.terminate(), "");  // no node yet: nothing to delete
  BlockHarness started("pelmet", kyntest::realParams(0, 100), kDirs);
  ASSERT_EQ(started.initializeSizes(), "");
  ASSERT_EQ(started.start(), "");
  EXPECT_NE(ssGetPWork(started.S())[0], nullptr);
  EXPECT_EQ(started.terminate(), "");

  // Parameters changed behind the check are checked again before element 0
  // of each is read.
  BlockHarness changed("pelmet", kyntest::realParams(0, 100), kDirs);
  ASSERT_EQ(changed.initializeSizes(), "");
  changed.setParameters(
      {makeParam(mxCreateDoubleScalar(0)), makeParam(mxCreateDoubleMatrix(0, 0, mxREAL))});
  EXPECT_EQ(changed.start(), parameterMessage('2'));
  EXPECT_EQ(ssGetPWork(changed.S())[0], nullptr);
}

TEST(PelmetBlock, BadMagicNumberAndForeignInputs) {
  BlockHarness h("pelmet", kyntest::realParams(0, 1), kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(h.start(), "");
  h.input(0) = {0.0, 0.0};
  EXPECT_EQ(h.outputs(), "Bad magic number.");
  h.input(0) = {0.0, 314159265355.0};
  EXPECT_EQ(h.outputs(), "'FN3kyn18WInferenceSettingsEvE' value expected. Received 'null'");
}

// Input contexts of the file over [-5, 5] take the input's [-1, 1]: both
// are symmetric. The only rule ignores its input and concludes weak.
TEST(PelmetBlock, SymmetricInputsReplaceTheFileInterval) {
  SystemSetup setup;
  setup.ruleBase = "tests/blocks/models/data/sym.rb";
  setup.values = "[-0.5, 1]";
  setup.inputParams = "[-1, 1]";
  const std::vector<std::vector<double>> rows = runSink(systemModel(setup), "levels");
  ASSERT_EQ(rows.size(), 2u);
  for (const std::vector<double>& row : rows) {
    ASSERT_EQ(row.size(), 3u);
    EXPECT_DOUBLE_EQ(row[0], 1.0);
    EXPECT_DOUBLE_EQ(row[1], 0.5);
    EXPECT_DOUBLE_EQ(row[2], 0.0);
  }
}

// Each rule-base context takes the interval of its signal as a whole: the
// bounds, and the typical values at their relative places. The degrees then
// depend on the relative place of the input only: a file's <-5,5> under an
// input over [-1, 1] gives the degrees of a file's <-1,1>, and that file
// under [-5, 5] the same degrees at five times the input. Expected levels
// (weak, half, strong): tests/blocks/models/expected_levels.py.
TEST(PelmetBlock, ContextsTakeTheInputIntervalAsAWhole) {
  const std::vector<std::vector<double>> signedRows = {
      {1.0, 0.5, 0.0},
      {0.5089932174394933, 0.5, 0.0},
      {0.0, 0.027106147674292397, 0.027106147674292397},
      {0.0, 0.5, 1.0}};
  const std::vector<std::vector<double>> narrowRows = {
      {0.8512344868822099, 0.5, 0.0}, {0.0, 0.19275482790608028, 0.19275482790608028}};
  const struct {
    const char* what;
    const char* ruleBase;
    const char* inputParams;
    const char* values;
    const std::vector<std::vector<double>>& rows;
  } cases[] = {
      {"file <-5,5> under [-1, 1]", "signed_wide.rb", "[-1, 1]", "[-1, -0.8, 0.7, 1]", signedRows},
      {"file <-1,1> under [-1, 1]", "signed_unit.rb", "[-1, 1]", "[-1, -0.8, 0.7, 1]", signedRows},
      {"file <-1,1> under [-5, 5]", "signed_unit.rb", "[-5, 5]", "[-5, -4, 3.5, 5]", signedRows},
      {"file <0,10> under [0, 1]", "narrow.rb", "[0, 1]", "[0.1, 0.75]", narrowRows},
      {"file <0,10> under [2, 4]", "narrow.rb", "[2, 4]", "[2.2, 3.5]", narrowRows},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SystemSetup setup;
    setup.ruleBase = std::string("tests/blocks/models/data/") + c.ruleBase;
    setup.inputParams = c.inputParams;
    setup.values = c.values;
    expectRows(runSink(systemModel(setup), "levels"), c.rows);
  }
}

// A two-sided output <-1,1> under a block over [-2, 2] spans [-2, 2] around
// its centre with both typical values scaled: the result meets the user
// terms (neg, zero, pos) point for point as under [-1, 1]. A small input
// concludes -bi, a big one bi.
TEST(PelmetBlock, TwoSidedOutputTakesTheBlocksInterval) {
  for (const char* outputParams : {"[-2, 2]", "[-1, 1]"}) {
    SCOPED_TRACE(outputParams);
    SystemSetup setup;
    setup.ruleBase = "tests/blocks/models/data/signed_output.rb";
    setup.values = "[0, 1]";
    setup.outputParams = outputParams;
    expectRows(runSink(systemModel(setup), "levels"), {{1.0, 0.24, 0.0}, {0.0, 0.24, 1.0}});
  }
}

// The blocks of one system named with `p`, its source values and the
// intervals of its input and output blocks, on the rule base block "rules".
std::string systemBlocks(const std::string& p, const std::string& values,
                         const std::string& inputParams, const std::string& outputParams) {
  return R"({"name": ")" + p + R"(x", "kind": "source", "values": )" + values + R"(},
    {"name": ")" +
         p + R"(x_var", "kind": "sorrel", "params": )" + inputParams + R"(},
    {"name": ")" +
         p + R"(inference", "kind": "corvina", "params": [3]},
    {"name": ")" +
         p + R"(y", "kind": "pelmet", "params": )" + outputParams + R"(},
    {"name": ")" +
         p + R"(y_levels", "kind": "levels", "params": [{"int8": 3}]},
    {"name": ")" +
         p + R"(levels", "kind": "sink"})";
}

std::string systemLines(const std::string& p) {
  return R"({"from": ")" + p + R"(x", "to": ")" + p + R"(x_var"},
    {"from": ")" +
         p + R"(x_var", "to": ")" + p + R"(inference:1"},
    {"from": "rules", "to": ")" +
         p + R"(inference:0"},
    {"from": ")" +
         p + R"(inference", "to": ")" + p + R"(y"},
    {"from": ")" +
         p + R"(y", "to": ")" + p + R"(y_levels"},
    {"from": ")" +
         p + R"(y_levels", "to": ")" + p + R"(levels"})";
}

// Two systems share one rule base (<0,10>, typical value 4, for the input
// and the output): one over the file's intervals, the other over [0.3, 1.1]
// and [0, 3], with its input at the same relative places. Each output block
// fits the contexts from the file's geometry, so the levels of the system over
// the file's intervals are, bit for bit, those of the same system alone.
TEST(PelmetBlock, SystemsSharingARuleBaseKeepTheFilesValues) {
  const std::string values = "[0.5, 3.7, 4, 6.1, 9.3, 2.2]";
  const std::string placed = "[0.34, 0.596, 0.62, 0.788, 1.044, 0.476]";
  const std::string rules =
      R"({"name": "rules", "kind": "tambour", "params": ["tests/blocks/models/data/shared.rb"]})";
  const std::string shared = R"({"steps": 6, "blocks": [)" + rules + ",\n" +
                             systemBlocks("other_", placed, "[0.3, 1.1]", "[0, 3]") + ",\n" +
                             systemBlocks("file_", values, "[0, 10]", "[0, 10]") +
                             R"(], "lines": [)" + systemLines("other_") + ",\n" +
                             systemLines("file_") + "]}";
  const std::string alone = R"({"steps": 6, "blocks": [)" + rules + ",\n" +
                            systemBlocks("file_", values, "[0, 10]", "[0, 10]") +
                            R"(], "lines": [)" + systemLines("file_") + "]}";
  const std::vector<std::vector<double>> expected = runSink(alone, "file_levels");
  const std::vector<std::vector<double>> rows = runSink(shared, "file_levels");
  ASSERT_EQ(rows.size(), 6u);
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t s = 0; s < rows.size(); ++s) {
    ASSERT_EQ(rows[s].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(rows[s][i], expected[s][i]) << "step " << s << ", level " << i;
      EXPECT_GE(rows[s][i], 0.0);
      EXPECT_LE(rows[s][i], 1.0);
    }
  }
}

TEST(PelmetBlock, SymmetryMismatches) {
  SystemSetup setup;
  setup.ruleBase = "tests/blocks/models/data/sym.rb";
  setup.values = "[0.5]";
  setup.inputParams = "[0, 10]";
  EXPECT_EQ(runError(systemModel(setup)), "y: Symmetricity of input variable 1 does not match.");

  setup.inputParams = "[-1, 1]";
  setup.outputParams = "[-1, 1]";
  EXPECT_EQ(runError(systemModel(setup)), "y: Symmetricity of outpuput variable does not match.");

  // A symmetric input against the one-sided context of ramp.rb.
  setup.ruleBase = "tests/blocks/models/data/ramp.rb";
  setup.outputParams = "[0, 1]";
  EXPECT_EQ(runError(systemModel(setup)), "y: Symmetricity of input variable 1 does not match.");
}

TEST(PelmetBlock, MethodNumbersOutsideTheTableAreRejected) {
  SystemSetup setup;
  for (const char* method : {"0", "6", "-3", "1e300"}) {
    setup.method = method;
    EXPECT_EQ(runError(systemModel(setup)), "y: Inference method number must be 1 to 5.") << method;
  }
  // Truncation toward zero: 5.9 is row 4, 0.5 is row 0.
  for (const char* method : {"5.9", "0.5", "1.7"}) {
    setup.method = method;
    EXPECT_EQ(runError(systemModel(setup)), "") << method;
  }
}

// A NaN passes the input variable block but no crisp method can read a set at
// it; the step fails with an error instead of an assertion.
TEST(PelmetBlock, NotANumberInputIsReported) {
  SystemSetup setup;
  setup.values = "[0.3, \"nan\"]";
  EXPECT_EQ(runError(systemModel(setup)), "y: Input 1 is not a number.");
}

// A handle of address 0 on the inference block's second input makes a fuzzy
// vector with a null item, which the output variable block reports.
TEST(PelmetBlock, NullFuzzyItemIsReported) {
  const std::string model = R"({"steps": 1, "blocks": [
    {"name": "null_handle", "kind": "constant", "value": [0, 314159265355]},
    {"name": "rules", "kind": "tambour", "params": ["tests/blocks/models/data/ramp.rb"]},
    {"name": "inference", "kind": "corvina", "params": [3]},
    {"name": "y", "kind": "pelmet", "params": [0, 1]},
    {"name": "out", "kind": "sink"}],
  "lines": [{"from": "null_handle", "to": "inference:1"}, {"from": "rules", "to": "inference:0"},
    {"from": "inference", "to": "y"}, {"from": "y", "to": "out"}]})";
  EXPECT_EQ(runError(model), "y: Input 1 is not an inference result.");
}

// The result handle stays the same from step to step.
TEST(PelmetBlock, ResultHandleIsStable) {
  const std::string model = R"({"steps": 3, "blocks": [
    {"name": "x", "kind": "source", "values": [0.1, 0.5, 0.9]},
    {"name": "x_var", "kind": "sorrel", "params": [0, 1]},
    {"name": "rules", "kind": "tambour", "params": ["tests/blocks/models/data/ramp.rb"]},
    {"name": "inference", "kind": "corvina", "params": [1]},
    {"name": "y", "kind": "pelmet", "params": [0, 1]},
    {"name": "out", "kind": "sink"}],
  "lines": [{"from": "x", "to": "x_var"}, {"from": "x_var", "to": "inference:1"},
    {"from": "rules", "to": "inference:0"}, {"from": "inference", "to": "y"}, {"from": "y", "to": "out"}]})";
  const std::vector<std::vector<double>> rows = runSink(model, "out");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(rows[0][0], 0.0);
  EXPECT_EQ(rows[0][1], 314159265355.0);
  EXPECT_EQ(rows[1], rows[0]);
  EXPECT_EQ(rows[2], rows[0]);
}

}  // namespace
