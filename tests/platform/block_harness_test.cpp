// One block's methods called one at a time through the harness.
#include <gtest/gtest.h>

#include <string>

#include "block_harness.h"

namespace {

using kyn::sim::BlockHarness;
using kyn::sim::makeParam;

const std::vector<std::string> kDirs = {KYN_TEST_PLUGIN_DIR};

TEST(BlockHarness, DimensionMethodsOfADynamicBlock) {
  BlockHarness h("kyntest_consumer", {}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(ssGetInputPortWidth(h.S(), 0), DYNAMICALLY_SIZED);
  EXPECT_EQ(h.setInputPortDimensionInfo(0, 6, {6}), "");
  EXPECT_EQ(ssGetInputPortWidth(h.S(), 0), 6);
  EXPECT_EQ(ssGetOutputPortWidth(h.S(), 0), 3);
  EXPECT_EQ(h.setInputPortDimensionInfo(0, 5, {5}), "The input carries handle pairs: its width must be even.");
  EXPECT_THROW(h.setDefaultPortDimensionInfo(), std::logic_error);
}

TEST(BlockHarness, FrameSettingIsATwoBitField) {
  BlockHarness h("kyntest_consumer", {}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  const int cases[][2] = {{-1, 3}, {1, 1}, {0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(h.setInputPortFrameData(0, c[0]), "");
    EXPECT_EQ(ssGetInputPortFrameData(h.S(), 0), c[1]) << c[0];
  }
}

TEST(BlockHarness, DimensionInfoKeepsMatrixDimensions) {
  BlockHarness h("kyntest_consumer", {}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(h.setInputPortDimensionInfo(0, 2, {2, 1}), "");
  EXPECT_EQ(ssGetInputPortNumDimensions(h.S(), 0), 2);
  EXPECT_EQ(ssGetInputPortDimensions(h.S(), 0)[0], 2);
  EXPECT_EQ(ssGetInputPortDimensions(h.S(), 0)[1], 1);
  // Dimensions that disagree with the width are refused by the setter.
  EXPECT_EQ(h.setInputPortDimensionInfo(0, 4, {2, 1}),
            "dimension information: width differs from the product of the dimensions");
}

TEST(BlockHarness, WorkVectorIsEmptyBeforeStartAndOwnedAfter) {
  BlockHarness h("kyntest_failer", {makeParam(mxCreateString("none")), makeParam(mxCreateDoubleScalar(0))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(ssGetNumPWork(h.S()), 1);
  EXPECT_EQ(ssGetPWork(h.S())[0], nullptr);
  ASSERT_EQ(h.start(), "");
  EXPECT_NE(ssGetPWork(h.S())[0], nullptr);
  EXPECT_EQ(h.outputs(), "");
  EXPECT_EQ(h.output(0), std::vector<double>{0.0});
  EXPECT_EQ(h.terminate(), "");
}

TEST(BlockHarness, TerminateBeforeStart) {
  BlockHarness h("kyntest_failer", {makeParam(mxCreateString("none")), makeParam(mxCreateDoubleScalar(0))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(h.terminate(), "");
}

TEST(BlockHarness, ParameterChecksAndMexErrors) {
  BlockHarness h("kyntest_mexerr", {makeParam(mxCreateString("none"))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  h.setParameters({makeParam(mxCreateDoubleScalar(3))});
  EXPECT_EQ(h.checkParameters(), "First parameter must be a string.");
  h.setParameters({makeParam(mxCreateString("mdlOutputs"))});
  EXPECT_EQ(h.checkParameters(), "");
  ASSERT_EQ(h.start(), "");
  EXPECT_EQ(h.outputs(), "mexErrMsgTxt in mdlOutputs of block.");
}

TEST(BlockHarness, InputsReachTheBlock) {
  BlockHarness h("kyntest_producer", {makeParam(mxCreateDoubleScalar(4))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(h.start(), "");
  h.input(0)[0] = 2.5;
  ASSERT_EQ(h.outputs(), "");
  ASSERT_EQ(h.output(0).size(), 2u);
  EXPECT_EQ(h.output(0)[1], 314159265355.0);
}

TEST(BlockHarness, BuiltinMuxDefaults) {
  BlockHarness h("mux", {}, {});
  ASSERT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(h.setDefaultPortDimensionInfo(), "");
  EXPECT_EQ(ssGetInputPortWidth(h.S(), 0), 1);
  EXPECT_EQ(ssGetOutputPortWidth(h.S(), 0), 1);
}

}  // namespace
