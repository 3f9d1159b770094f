// The input variable plug-in driven by the host: its declarations, its
// parameter check, and steps through a model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "block_harness.h"
#include "simulation.h"

#include "framework/handle.h"
#include "framework/input_variable.h"
#include "framework/sfun_common.h"
#include "sorrel/sorrel.h"

namespace {

using kyn::sim::BlockHarness;
using kyn::sim::makeParam;
using kyn::sim::ParamPtr;

// Plugin search directories handed to every harness and simulation in this file; the location
// comes from the build definition.
const std::vector<std::string> kDirs = {KYN_PLUGIN_DIR};

// Wraps the two dialog values, low bound first and high bound second, as real double scalars,
// which is the form the parameter check accepts.
std::vector<ParamPtr> bounds(double low, double high) {
  return {makeParam(mxCreateDoubleScalar(low)), makeParam(mxCreateDoubleScalar(high))};
}

// Builds the host's text for a parameter whose type or complexity does not match, for parameter
// number digit. Index 46 is the third of the four blanks after "parameter", so '2' gives
// "parameter  2 does" and the rest of the text stays as written.
std::string parameterMessage(char digit) {
  std::string text =
      "The data type and/or complexity of parameter    does not match the information specified in "
      "the S-function Builder dialog. For non-double parameters you will need to cast them using "
      "int8, int16,int32, uint8, uint16, uint32 or boolean.";
  text[46] = digit;
  return text;
}

// The width-2 output carries the handle pair (address, marker) that the step test reads. The two
// pointer work slots hold the node and the input holder, which are only filled by start.
TEST(SorrelBlock, Declarations) {
  BlockHarness h("sorrel", bounds(0, 10), kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  SimStruct* S = h.S();
  EXPECT_EQ(ssGetNumSFcnParams(S), 2);
  EXPECT_EQ(ssGetNumContStates(S), 0);
  EXPECT_EQ(ssGetNumDiscStates(S), 0);
  ASSERT_EQ(ssGetNumInputPorts(S), 1);
  EXPECT_EQ(ssGetInputPortWidth(S, 0), 1);
  EXPECT_EQ(ssGetInputPortDataType(S, 0), SS_DOUBLE);
  EXPECT_EQ(ssGetInputPortComplexSignal(S, 0), COMPLEX_NO);
  EXPECT_EQ(ssGetInputPortDirectFeedThrough(S, 0), 1);
  EXPECT_EQ(ssGetInputPortRequiredContiguous(S, 0), 1);
  ASSERT_EQ(ssGetNumOutputPorts(S), 1);
  EXPECT_EQ(ssGetOutputPortWidth(S, 0), 2);
  EXPECT_EQ(ssGetOutputPortDataType(S, 0), SS_DOUBLE);
  EXPECT_EQ(ssGetNumSampleTimes(S), 1);
  EXPECT_EQ(ssGetNumPWork(S), 2);
  EXPECT_EQ(ssGetNumRWork(S), 0);
  EXPECT_EQ(ssGetNumIWork(S), 0);
  EXPECT_EQ(ssGetOptions(S), 0x20000002u);
  ASSERT_EQ(h.initializeSampleTimes(), "");
  // A sample time of -1 means the block inherits its rate.
  EXPECT_EQ(ssGetSampleTime(S, 0), -1.0);
  EXPECT_EQ(ssGetOffsetTime(S, 0), 0.0);
}

TEST(SorrelBlock, PortMethods) {
  BlockHarness h("sorrel", bounds(0, 10), kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  // Each pair is (requested frame setting, stored value): inherited -1 is stored as 3, while 1 and
  // 0 are stored as given.
  const int frames[][2] = {{-1, 3}, {1, 1}, {0, 0}};
  for (const auto& f : frames) {
    EXPECT_EQ(h.setInputPortFrameData(0, f[0]), "");
    EXPECT_EQ(ssGetInputPortFrameData(h.S(), 0), f[1]) << f[0];
  }
  // Data types go to port 0 whatever port is named.
  EXPECT_EQ(h.setInputPortDataType(0, SS_SINGLE), "");
  EXPECT_EQ(ssGetInputPortDataType(h.S(), 0), SS_SINGLE);
  EXPECT_EQ(h.setOutputPortDataType(0, SS_INT8), "");
  EXPECT_EQ(ssGetOutputPortDataType(h.S(), 0), SS_INT8);
  EXPECT_EQ(h.setDefaultPortDataTypes(), "");
  EXPECT_EQ(ssGetInputPortDataType(h.S(), 0), SS_DOUBLE);
  EXPECT_EQ(ssGetOutputPortDataType(h.S(), 0), SS_DOUBLE);
  // The block provides no dimension method, so the harness throws instead of returning a message.
  EXPECT_THROW(h.setInputPortDimensionInfo(0, 1, {1}), std::logic_error);
}

TEST(SorrelBlock, ParameterCheck) {
  {
    // A logical first parameter already fails during initialization, and the message numbers
    // parameters from 1.
    BlockHarness h("sorrel", {makeParam(mxCreateLogicalScalar(1)), makeParam(mxCreateDoubleScalar(1))}, kDirs);
    EXPECT_EQ(h.initializeSizes(), parameterMessage('1'));
  }
  BlockHarness h("sorrel", bounds(0, 1), kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  // A complex second parameter is rejected, with the digit 2 in the message.
  h.setParameters({makeParam(mxCreateDoubleScalar(0)), makeParam(mxCreateDoubleMatrix(1, 1, mxCOMPLEX))});
  EXPECT_EQ(h.checkParameters(), parameterMessage('2'));
  // Only type and complexity are checked, not shape, so a 2x2 real matrix passes as the low bound.
  h.setParameters({makeParam(mxCreateDoubleMatrix(2, 2, mxREAL)), makeParam(mxCreateDoubleScalar(1))});
  EXPECT_EQ(h.checkParameters(), "");
}

TEST(SorrelBlock, WrongParameterCountIsLeftToTheHost) {
  // With one parameter given, initialization still succeeds and declares two, so reporting the
  // wrong count is left to the host.
  BlockHarness h("sorrel", {makeParam(mxCreateDoubleScalar(0))}, kDirs);
  EXPECT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(ssGetNumSFcnParams(h.S()), 2);
}

TEST(SorrelBlock, StartBuildsNodeAndInputHolder) {
  BlockHarness h("sorrel", bounds(-2, 5), kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(h.start(), "");
  // Slot 0 holds the node through its base type, and the dynamic cast confirms the concrete type.
  kyn::NodeBase* base = static_cast<kyn::NodeBase*>(ssGetPWork(h.S())[0]);
  kyn::Sorrel* node = dynamic_cast<kyn::Sorrel*>(base);
  ASSERT_NE(node, nullptr);
  // Before any step, the variable holds the low bound.
  EXPECT_EQ(node->m_inputVariable->m_value, -2.0);
  ASSERT_NE(ssGetPWork(h.S())[1], nullptr);
  EXPECT_EQ(h.terminate(), "");
}

TEST(SorrelBlock, LowAboveHighFailsTheStart) {
  // With the bounds reversed, construction throws. Start returns that message and leaves slot 0
  // empty, and terminate still succeeds with nothing to free.
  BlockHarness h("sorrel", bounds(5, -2), kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(h.start(), "Value out of range");
  EXPECT_EQ(ssGetPWork(h.S())[0], nullptr);
  EXPECT_EQ(h.terminate(), "");
}

TEST(SorrelBlock, TerminateBeforeStartDoesNothing) {
  BlockHarness h("sorrel", bounds(0, 1), kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  // Start never ran, so both work slots are still empty, and terminate must accept that.
  EXPECT_EQ(h.terminate(), "");
}

TEST(SorrelBlock, StepsWriteTheSameHandleAndCheckTheRange) {
  BlockHarness h("sorrel", bounds(0, 10), kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(h.start(), "");
  kyn::Sorrel* node = dynamic_cast<kyn::Sorrel*>(static_cast<kyn::NodeBase*>(ssGetPWork(h.S())[0]));
  ASSERT_NE(node, nullptr);

  // Connects the input and output buffers before the first outputs call.
  h.wire();
  // 10 equals the high bound and is accepted.
  h.input(0)[0] = 10.0;
  ASSERT_EQ(h.outputs(), "");
  const std::vector<double> first = h.output(0);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1], kyn::HANDLE_MAGIC);
  EXPECT_EQ(node->m_inputVariable->m_value, 10.0);

  // NaN is not rejected. The variable becomes NaN, but the output pair does not change because it
  // carries only the handle, not the value.
  h.input(0)[0] = std::numeric_limits<double>::quiet_NaN();
  ASSERT_EQ(h.outputs(), "");
  EXPECT_EQ(h.output(0), first);
  EXPECT_TRUE(std::isnan(node->m_inputVariable->m_value));

  h.input(0)[0] = 3.0;
  ASSERT_EQ(h.outputs(), "");
  // 10.5 is above 10, so outputs returns the error and the variable keeps the last accepted value,
  // 3.
  h.input(0)[0] = 10.5;
  EXPECT_EQ(h.outputs(), "Value out of range");
  EXPECT_EQ(node->m_inputVariable->m_value, 3.0);
  // The handle names the block's input variable.
  const std::int64_t address = static_cast<std::int64_t>(first[0]);
  EXPECT_EQ(reinterpret_cast<kyn::WrapperBase*>(address), node->m_inputVariable);
}

TEST(SorrelBlock, RunsInAModelAndStopsOnAnOutOfRangeInput) {
  // The source feeds 0, 7 and 12 over three steps. Steps count from 0, so 12 arrives at step 2 and
  // exceeds the high bound 10.
  const std::string text = R"({
    "steps": 3,
    "blocks": [
      {"name": "x", "kind": "source", "values": [0, 7, 12]},
      {"name": "var", "kind": "sorrel", "params": [0, 10]},
      {"name": "out", "kind": "sink"}
    ],
    "lines": [{"from": "x", "to": "var"}, {"from": "var", "to": "out"}]
  })";
  kyn::sim::Simulation sim(kyn::sim::parseModel(text, "<text>", "."), {kDirs});
  try {
    sim.run();
    FAIL() << "the run did not stop";
  } catch (const kyn::sim::SimError& e) {
    EXPECT_EQ(e.block(), "var");
    EXPECT_EQ(e.method(), "mdlOutputs");
    EXPECT_EQ(e.step(), 2);
    EXPECT_EQ(e.text(), "Value out of range");
  }
  // The sink holds rows for steps 0 and 1 only. Both rows are equal because the block reuses one
  // input variable, so the handle never changes.
  const kyn::sim::SinkRecord& out = sim.sink("out");
  ASSERT_EQ(out.rows.size(), 2u);
  EXPECT_EQ(out.rows[0], out.rows[1]);
  EXPECT_EQ(out.rows[0][1], kyn::HANDLE_MAGIC);
}

}  // namespace
