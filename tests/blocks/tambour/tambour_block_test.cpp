// The rule base plug-in driven by the host: declarations, the path check,
// loading at the start and the steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "block_harness.h"
#include "simulation.h"

#include "framework/handle.h"
#include "hedge_model.h"
#include "rb_read.h"
#include "rulebase.h"
#include "tambour/tambour.h"

namespace {

using kyn::sim::BlockHarness;
using kyn::sim::makeParam;

const std::vector<std::string> kDirs = {KYN_PLUGIN_DIR};
// The heater rule base from the source tree, used wherever a readable path is needed.
const std::string kHeater = std::string(KYN_SOURCE_DIR) + "/examples/models/heater.rb";

// Index 46 is the third blank after "parameter", so the digit replaces it and the rest of the
// host's text is unchanged.
std::string parameterMessage(char digit) {
  std::string text =
      "The data type and/or complexity of parameter    does not match the information specified in "
      "the S-function Builder dialog. For non-double parameters you will need to cast them using "
      "int8, int16,int32, uint8, uint16, uint32 or boolean.";
  text[46] = digit;
  return text;
}

// Yields null when slot 0 is empty, as it is after a failed start.
kyn::Tambour* nodeOf(BlockHarness& h) {
  return dynamic_cast<kyn::Tambour*>(static_cast<kyn::NodeBase*>(ssGetPWork(h.S())[0]));
}

TEST(TambourBlock, Declarations) {
  BlockHarness h("tambour", {makeParam(mxCreateString(kHeater.c_str()))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  SimStruct* S = h.S();
  EXPECT_EQ(ssGetNumSFcnParams(S), 1);
  EXPECT_EQ(ssGetNumInputPorts(S), 0);
  ASSERT_EQ(ssGetNumOutputPorts(S), 1);
  EXPECT_EQ(ssGetOutputPortWidth(S, 0), 2);
  EXPECT_EQ(ssGetOutputPortDataType(S, 0), SS_DOUBLE);
  EXPECT_EQ(ssGetOutputPortComplexSignal(S, 0), COMPLEX_NO);
  EXPECT_EQ(ssGetNumPWork(S), 1);
  EXPECT_EQ(ssGetOptions(S), 0x20000002u);
  ASSERT_EQ(h.initializeSampleTimes(), "");
  // This block has a fixed sample time of 1, unlike an inherited one.
  EXPECT_EQ(ssGetSampleTime(S, 0), 1.0);
  EXPECT_EQ(ssGetOffsetTime(S, 0), 0.0);
  // The named port index 3 is ignored, and the type lands on port 0.
  EXPECT_EQ(h.setOutputPortDataType(3, SS_SINGLE), "");
  EXPECT_EQ(ssGetOutputPortDataType(S, 0), SS_SINGLE);
  EXPECT_EQ(h.setDefaultPortDataTypes(), "");
  EXPECT_EQ(ssGetOutputPortDataType(S, 0), SS_DOUBLE);
  // No input port: an offered input type finds nothing to set.
  EXPECT_EQ(h.setInputPortDataType(0, SS_SINGLE), "");
  // Setting frame data throws here instead of returning a message.
  EXPECT_THROW(h.setInputPortFrameData(0, 1), std::logic_error);
}

TEST(TambourBlock, PathMustBeText) {
  {
    // A number in place of the path is already refused during initialization.
    BlockHarness h("tambour", {makeParam(mxCreateDoubleScalar(3))}, kDirs);
    EXPECT_EQ(h.initializeSizes(), "First parameter must be a string.");
  }
  BlockHarness h("tambour", {makeParam(mxCreateString(kHeater.c_str()))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  h.setParameters({makeParam(mxCreateLogicalScalar(1))});
  EXPECT_EQ(h.checkParameters(), "First parameter must be a string.");
  // With two strings, the check returns the generic mismatch text for parameter 1, not the string
  // message.
  h.setParameters({makeParam(mxCreateString("a")), makeParam(mxCreateString("b"))});
  EXPECT_EQ(h.checkParameters(), parameterMessage('1'));
  // Any string passes the check, because the file is only opened at start.
  h.setParameters({makeParam(mxCreateString("other.rb"))});
  EXPECT_EQ(h.checkParameters(), "");
}

TEST(TambourBlock, WrongParameterCountIsLeftToTheHost) {
  // Initialization with no parameters still succeeds, so the host must report the count.
  BlockHarness h("tambour", {}, kDirs);
  EXPECT_EQ(h.initializeSizes(), "");
}

TEST(TambourBlock, MissingFileFailsTheStart) {
  BlockHarness h("tambour", {makeParam(mxCreateString("no/such/rules.rb"))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  // Start reports the missing path and leaves slot 0 empty, and terminate copes with that.
  EXPECT_EQ(h.start(), "File 'no/such/rules.rb' does not exists");
  EXPECT_EQ(ssGetPWork(h.S())[0], nullptr);
  EXPECT_EQ(h.terminate(), "");
}

TEST(TambourBlock, LongPathIsCutTo199Characters) {
  // "missing/" is 8 characters plus 242, giving 250, while the message quotes only the first 199.
  const std::string path = "missing/" + std::string(242, 'p');
  ASSERT_EQ(path.size(), 250u);
  BlockHarness h("tambour", {makeParam(mxCreateString(path.c_str()))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(h.start(), "File '" + path.substr(0, 199) + "' does not exists");
}

TEST(TambourBlock, UnreadableFilesFailTheStartWithTheReadersError) {
  // Two unreadable inputs are written to the test temporary folder: an empty file and a file of
  // text that is not a rule base.
  const std::string empty = ::testing::TempDir() + "tambour_empty.rb";
  std::FILE* f = std::fopen(empty.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  const std::string garbage = ::testing::TempDir() + "tambour_garbage.rb";
  f = std::fopen(garbage.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("this is not a rule base\n\x01\x02\n", f);
  std::fclose(f);
  // A folder opens for reading but reads as no rule base.
  for (const std::string& path : {empty, garbage, ::testing::TempDir()}) {
    std::string readerError;
    try {
      // Calls the reader directly to capture its own exception text as the expected start message.
      // A rule base returned instead is freed.
      delete loadRuleBase(path.c_str(), CExprModel::getDefault());
    } catch (const std::exception& e) {
      readerError = e.what();
    }
    ASSERT_NE(readerError, "") << path;
    BlockHarness h("tambour", {makeParam(mxCreateString(path.c_str()))}, kDirs);
    ASSERT_EQ(h.initializeSizes(), "");
    EXPECT_EQ(h.start(), readerError) << path;
    EXPECT_EQ(ssGetPWork(h.S())[0], nullptr) << path;
  }
  std::remove(empty.c_str());
  std::remove(garbage.c_str());
}

TEST(TambourBlock, OutputsTheSameHandleAtEveryStep) {
  BlockHarness h("tambour", {makeParam(mxCreateString(kHeater.c_str()))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(h.start(), "");
  kyn::Tambour* node = nodeOf(h);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(h.outputs(), "");
  const std::vector<double> first = h.output(0);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1], kyn::HANDLE_MAGIC);
  // Element 0 converts back to the address of the node's rule base.
  EXPECT_EQ(reinterpret_cast<kyn::WrapperBase*>(static_cast<std::int64_t>(first[0])), node->m_rules);
  // A second step writes the identical pair, because the rule base is loaded once at start.
  ASSERT_EQ(h.outputs(), "");
  EXPECT_EQ(h.output(0), first);
}

TEST(TambourBlock, TwoBlocksOnOneFileLoadTwoRuleBases) {
  // Both blocks name the same file, and each sink records one row per step.
  const std::string text = R"({
    "steps": 2,
    "blocks": [
      {"name": "a", "kind": "tambour", "params": ["examples/models/heater.rb"]},
      {"name": "b", "kind": "tambour", "params": ["examples/models/heater.rb"]},
      {"name": "sa", "kind": "sink"},
      {"name": "sb", "kind": "sink"}
    ],
    "lines": [{"from": "a", "to": "sa"}, {"from": "b", "to": "sb"}]
  })";
  kyn::sim::Simulation sim(kyn::sim::parseModel(text, "<text>", "."), {kDirs});
  sim.run();
  const auto& a = sim.sink("sa").rows;
  const auto& b = sim.sink("sb").rows;
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(a[0], a[1]);
  EXPECT_EQ(b[0], b[1]);
  // Different addresses show that each block loaded its own rule base instead of sharing one.
  EXPECT_NE(a[0][0], b[0][0]);
  EXPECT_EQ(a[0][1], kyn::HANDLE_MAGIC);
}

}  // namespace
