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

#include "block_testing.h"
#include "framework/handle.h"
#include "framework/input_variable.h"
#include "framework/sfun_common.h"
#include "sorrel/sorrel_node.h"

namespace {

using kyn::sim::BlockHarness;
using kyn::sim::makeParam;
using kyntest::blockNode;
using kyntest::parameterMessage;
using kyntest::pluginDirs;
using kyntest::realParams;

TEST(SorrelBlock, Declarations) {
  // realParams gives real double scalars for low and high, which pass the parameter check.
  BlockHarness h("sorrel", realParams(0, 10), pluginDirs());
  // Two parameters, one input of width 1, an output of width 2, two pointer
  // work elements, inherited sample time; frames left to the host.
  kyntest::expectDeclarations(h, {2, {1}, false, 2, false, 2, -1.0});
  // The frame method but no dimension methods.
  kyntest::expectMethods(h, false, false, true);
}

TEST(SorrelBlock, PortMethods) {
  BlockHarness h("sorrel", realParams(0, 10), pluginDirs());
  ASSERT_EQ(h.initializeSizes(), "");
  // Inherited is stored as 3, any other setting as its lowest bit.
  const int frames[][2] = {{-1, 3}, {1, 1}, {0, 0}, {2, 0}};
  for (const auto& f : frames) {
    // Setting 2 has lowest bit 0, so it is stored as 0.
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
  // No dimension method is provided, so the harness throws rather than returning a message.
  EXPECT_THROW(h.setInputPortDimensionInfo(0, 1, {1}), std::logic_error);
}

TEST(SorrelBlock, ParameterCheck) {
  {
    BlockHarness h("sorrel",
                   {makeParam(mxCreateLogicalScalar(1)), makeParam(mxCreateDoubleScalar(1))},
                   pluginDirs());
    // A logical first parameter fails in initialization, and the message names parameter 1.
    EXPECT_EQ(h.initializeSizes(), parameterMessage('1'));
  }
  BlockHarness h("sorrel", realParams(0, 1), pluginDirs());
  ASSERT_EQ(h.initializeSizes(), "");
  h.setParameters(
      {makeParam(mxCreateDoubleScalar(0)), makeParam(mxCreateDoubleMatrix(1, 1, mxCOMPLEX))});
  // A complex second parameter gives the same text with digit 2.
  EXPECT_EQ(h.checkParameters(), parameterMessage('2'));
  h.setParameters(
      {makeParam(mxCreateDoubleMatrix(2, 2, mxREAL)), makeParam(mxCreateDoubleScalar(1))});
  // Shape is not checked, so a 2x2 real matrix is accepted as the low bound.
  EXPECT_EQ(h.checkParameters(), "");
}

TEST(SorrelBlock, WrongParameterCountIsLeftToTheHost) {
  BlockHarness h("sorrel", {makeParam(mxCreateDoubleScalar(0))}, pluginDirs());
  // A missing second parameter is not reported here, and two parameters are still declared.
  EXPECT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(ssGetNumSFcnParams(h.S()), 2);
}

TEST(SorrelBlock, StartBuildsNodeAndInputHolder) {
  BlockHarness h("sorrel", realParams(-2, 5), pluginDirs());
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(h.start(), "");
  // blockNode reads work slot 0 as the concrete node type.
  kyn::Sorrel* node = blockNode<kyn::Sorrel>(h);
  ASSERT_NE(node, nullptr);
  // Until the first step, the variable starts at the low bound -2.
  EXPECT_EQ(node->m_inputVariable->m_value, -2.0);
  ASSERT_NE(ssGetPWork(h.S())[1], nullptr);
  EXPECT_EQ(h.terminate(), "");
}

TEST(SorrelBlock, LowAboveHighFailsTheStart) {
  // With low above high, construction fails. Start returns the range message, slot 0 stays empty,
  // and terminate still returns cleanly.
  BlockHarness h("sorrel", realParams(5, -2), pluginDirs());
  ASSERT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(h.start(), "Value out of range");
  EXPECT_EQ(ssGetPWork(h.S())[0], nullptr);
  EXPECT_EQ(h.terminate(), "");
}

TEST(SorrelBlock, TerminateBeforeStartDoesNothing) {
  BlockHarness h("sorrel", realParams(0, 1), pluginDirs());
  ASSERT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(h.terminate(), "");
}

TEST(SorrelBlock, StepsWriteTheSameHandleAndCheckTheRange) {
  BlockHarness h("sorrel", realParams(0, 10), pluginDirs());
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(h.start(), "");
  kyn::Sorrel* node = blockNode<kyn::Sorrel>(h);
  ASSERT_NE(node, nullptr);

  h.wire();
  // 10 is the high bound itself, so it passes.
  h.input(0)[0] = 10.0;
  ASSERT_EQ(h.outputs(), "");
  const std::vector<double> first = h.output(0);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1], kyn::HANDLE_MAGIC);
  EXPECT_EQ(node->m_inputVariable->m_value, 10.0);

  // NaN is stored without error, and the output pair does not change because only the handle is
  // written.
  h.input(0)[0] = std::numeric_limits<double>::quiet_NaN();
  ASSERT_EQ(h.outputs(), "");
  EXPECT_EQ(h.output(0), first);
  EXPECT_TRUE(std::isnan(node->m_inputVariable->m_value));

  h.input(0)[0] = 3.0;
  ASSERT_EQ(h.outputs(), "");
  // 10.5 is rejected, and the variable keeps 3, the last accepted value.
  h.input(0)[0] = 10.5;
  EXPECT_EQ(h.outputs(), "Value out of range");
  EXPECT_EQ(node->m_inputVariable->m_value, 3.0);
  // The handle names the block's input variable.
  const std::int64_t address = static_cast<std::int64_t>(first[0]);
  EXPECT_EQ(reinterpret_cast<kyn::WrapperBase*>(address), node->m_inputVariable);
}

TEST(SorrelBlock, RunsInAModelAndStopsOnAnOutOfRangeInput) {
  // The values 0 and 7 pass at steps 0 and 1. At step 2, 12 exceeds 10 and the run stops in the
  // outputs method.
  const std::string text = R"({
    "steps": 3,
    "blocks": [
      {"name": "x", "kind": "source", "values": [0, 7, 12]},
      {"name": "var", "kind": "sorrel", "params": [0, 10]},
      {"name": "out", "kind": "sink"}
    ],
    "lines": [{"from": "x", "to": "var"}, {"from": "var", "to": "out"}]
  })";
  kyn::sim::Simulation sim(kyn::sim::parseModel(text, "<text>", "."), {pluginDirs()});
  try {
    sim.run();
    FAIL() << "the run did not stop";
  } catch (const kyn::sim::SimError& e) {
    EXPECT_EQ(e.block(), "var");
    EXPECT_EQ(e.method(), "mdlOutputs");
    EXPECT_EQ(e.step(), 2);
    EXPECT_EQ(e.text(), "Value out of range");
  }
  const kyn::sim::SinkRecord& out = sim.sink("out");
  // Only the two completed steps reach the sink, and both carry the same handle.
  ASSERT_EQ(out.rows.size(), 2u);
  EXPECT_EQ(out.rows[0], out.rows[1]);
  EXPECT_EQ(out.rows[0][1], kyn::HANDLE_MAGIC);
}

}  // namespace
