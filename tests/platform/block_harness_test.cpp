// One block's methods called one at a time through the harness.
#include <gtest/gtest.h>

#include <string>

#include "block_harness.h"

namespace {

using kyn::sim::BlockHarness;
using kyn::sim::makeParam;

// The plugin folders searched for the kyntest blocks; the built-in mux test passes an empty list
// instead.
const std::vector<std::string> kDirs = {KYN_TEST_PLUGIN_DIR};

// kyntest_consumer leaves its input width open after initializeSizes. An input of width 6 gives an
// output of width 3, half the input, while an odd width such as 5 is refused with the block's own
// message. setDefaultPortDimensionInfo on this block throws std::logic_error rather than returning
// a message.
TEST(BlockHarness, DimensionMethodsOfADynamicBlock) {
  BlockHarness h("kyntest_consumer", {}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(ssGetInputPortWidth(h.S(), 0), DYNAMICALLY_SIZED);
  EXPECT_EQ(h.setInputPortDimensionInfo(0, 6, {6}), "");
  EXPECT_EQ(ssGetInputPortWidth(h.S(), 0), 6);
  EXPECT_EQ(ssGetOutputPortWidth(h.S(), 0), 3);
  EXPECT_EQ(h.setInputPortDimensionInfo(0, 5, {5}),
            "The input carries handle pairs: its width must be even.");
  EXPECT_THROW(h.setDefaultPortDimensionInfo(), std::logic_error);
}

// Each case pairs the frame value passed in with the value read back. -1 reads back as 3, its low
// two bits, while 1 and 0 come back unchanged.
TEST(BlockHarness, FrameSettingIsATwoBitField) {
  BlockHarness h("kyntest_consumer", {}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  const int cases[][2] = {{-1, 3}, {1, 1}, {0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(h.setInputPortFrameData(0, c[0]), "");
    EXPECT_EQ(ssGetInputPortFrameData(h.S(), 0), c[1]) << c[0];
  }
}

// A width of 2 with dimensions {2, 1} keeps both dimensions rather than flattening them to a
// vector.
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

// kyntest_failer declares one pointer work slot, which stays null until start fills it. outputs
// then writes a single 0, and terminate returns no message.
TEST(BlockHarness, WorkVectorIsEmptyBeforeStartAndOwnedAfter) {
  BlockHarness h("kyntest_failer",
                 {makeParam(mxCreateString("none")), makeParam(mxCreateDoubleScalar(0))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(ssGetNumPWork(h.S()), 1);
  EXPECT_EQ(ssGetPWork(h.S())[0], nullptr);
  ASSERT_EQ(h.start(), "");
  EXPECT_NE(ssGetPWork(h.S())[0], nullptr);
  EXPECT_EQ(h.outputs(), "");
  EXPECT_EQ(h.output(0), std::vector<double>{0.0});
  EXPECT_EQ(h.terminate(), "");
}

// terminate runs while the work slot is still null, and it returns no message.
TEST(BlockHarness, TerminateBeforeStart) {
  BlockHarness h("kyntest_failer",
                 {makeParam(mxCreateString("none")), makeParam(mxCreateDoubleScalar(0))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(h.terminate(), "");
}

// setParameters replaces the block's parameters, and checkParameters runs its check again: a
// number is refused and a string accepted. With "mdlOutputs", the block's mexErrMsgTxt call inside
// its output method comes back as the text returned by outputs.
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

// A value written into the input buffer before outputs is what the block reads. Parameter 4 gives
// a two-element output.
TEST(BlockHarness, InputsReachTheBlock) {
  BlockHarness h("kyntest_producer", {makeParam(mxCreateDoubleScalar(4))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(h.start(), "");
  h.input(0)[0] = 2.5;
  ASSERT_EQ(h.outputs(), "");
  ASSERT_EQ(h.output(0).size(), 2u);
  EXPECT_EQ(h.output(0)[1], 314159265355.0);
}

// A block that declares a port by dimension information with open
// dimensions, and its output also by width, finds both ports still
// "dimensions dynamic" when its default method runs.
mxArray* int8Param(int8_T value) {
  // A 1x1 int8 array holding value; kyntest_dims sizes its output from the byte read as unsigned.
  mxArray* a = mxCreateNumericMatrix(1, 1, mxINT8_CLASS, mxREAL);
  static_cast<int8_T*>(mxGetData(a))[0] = value;
  return a;
}

// Returns the dimensions of input port 0, or an empty vector while the count is negative
// (DYNAMICALLY_SIZED), so a match with {} means the dimensions are still open.
std::vector<int> inputDims(SimStruct* S) {
  int n = ssGetInputPortNumDimensions(S, 0);
  return n < 0
             ? std::vector<int>{}
             : std::vector<int>(ssGetInputPortDimensions(S, 0), ssGetInputPortDimensions(S, 0) + n);
}

// Does the same as inputDims for output port 0.
std::vector<int> outputDims(SimStruct* S) {
  int n = ssGetOutputPortNumDimensions(S, 0);
  return n < 0 ? std::vector<int>{}
               : std::vector<int>(ssGetOutputPortDimensions(S, 0),
                                  ssGetOutputPortDimensions(S, 0) + n);
}

// After initializeSizes both widths are known while both dimension counts stay DYNAMICALLY_SIZED.
// Setting width 2 on a port with dimensions {2, 1} turns it into the vector {2}, and setting
// DYNAMICALLY_SIZED opens its dimensions again.
TEST(BlockHarness, WidthsKnownAndDimensionsOpenAfterSizes) {
  BlockHarness h("kyntest_dims", {makeParam(int8Param(-3))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(ssGetInputPortWidth(h.S(), 0), 2);
  EXPECT_EQ(ssGetInputPortNumDimensions(h.S(), 0), DYNAMICALLY_SIZED);
  // int8(-3) read unsigned is 253.
  EXPECT_EQ(ssGetOutputPortWidth(h.S(), 0), 253);
  EXPECT_EQ(ssGetOutputPortNumDimensions(h.S(), 0), DYNAMICALLY_SIZED);
  EXPECT_EQ(ssGetInputPortFrameData(h.S(), 0), 0);
  EXPECT_EQ(ssGetOptions(h.S()), 0x20000002u);
  // A width given to a port with known dimensions makes it a vector.
  EXPECT_EQ(h.setInputPortDimensionInfo(0, 2, {2, 1}), "");
  ssSetInputPortWidth(h.S(), 0, 2);
  EXPECT_EQ(inputDims(h.S()), std::vector<int>{2});
  ssSetInputPortWidth(h.S(), 0, DYNAMICALLY_SIZED);
  EXPECT_EQ(ssGetInputPortNumDimensions(h.S(), 0), DYNAMICALLY_SIZED);
}

// A frame setting of 1 gives the column shapes {2, 1} and {3, 1}. Both 0 and -1 give the vectors
// {2} and {3}. The widths stay 2 and 3 in every case.
TEST(BlockHarness, DefaultDimensionsFollowTheFrameSetting) {
  const struct {
    int frame;
    std::vector<int> in, out;
  } cases[] = {{1, {2, 1}, {3, 1}}, {0, {2}, {3}}, {-1, {2}, {3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    BlockHarness h("kyntest_dims", {makeParam(int8Param(3))}, kDirs);
    ASSERT_EQ(h.initializeSizes(), "");
    ASSERT_EQ(h.setInputPortFrameData(0, c.frame), "");
    ASSERT_EQ(h.setDefaultPortDimensionInfo(), "");
    EXPECT_EQ(inputDims(h.S()), c.in);
    EXPECT_EQ(outputDims(h.S()), c.out);
    EXPECT_EQ(ssGetInputPortWidth(h.S(), 0), 2);
    EXPECT_EQ(ssGetOutputPortWidth(h.S(), 0), 3);
  }
}

// An output already settled at {3} keeps that shape through the default method, while the
// still-open input takes the framed {2, 1}.
TEST(BlockHarness, DefaultDimensionsLeaveSettledPortsAlone) {
  BlockHarness h("kyntest_dims", {makeParam(int8Param(3))}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(h.setInputPortFrameData(0, 1), "");
  ASSERT_EQ(h.setOutputPortDimensionInfo(0, 3, {3}), "");
  ASSERT_EQ(h.setDefaultPortDimensionInfo(), "");
  EXPECT_EQ(inputDims(h.S()), (std::vector<int>{2, 1}));
  EXPECT_EQ(outputDims(h.S()), std::vector<int>{3});
}

// An open input gets a one-element buffer. Setting its width to 4 grows the buffer and keeps the
// 7.0 already written in it.
TEST(BlockHarness, BuffersFollowWidthsSetAfterWiring) {
  BlockHarness h("kyntest_consumer", {}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(h.input(0).size(), 1u);  // still open: one element
  h.input(0)[0] = 7.0;
  ASSERT_EQ(h.setInputPortDimensionInfo(0, 4, {4}), "");
  ASSERT_EQ(h.input(0).size(), 4u);
  EXPECT_EQ(h.input(0)[0], 7.0);
  ASSERT_EQ(h.start(), "");
  // The magic number of the first pair lies beyond the buffer wired first.
  EXPECT_EQ(h.outputs(), "Bad magic number.");
  // The output buffer has width 2, half the input width of 4, even though outputs failed.
  EXPECT_EQ(h.output(0).size(), 2u);
}

// The built-in mux, found without plugin folders, falls back to width 1 on both ports when nothing
// was set.
TEST(BlockHarness, BuiltinMuxDefaults) {
  BlockHarness h("mux", {}, {});
  ASSERT_EQ(h.initializeSizes(), "");
  EXPECT_EQ(h.setDefaultPortDimensionInfo(), "");
  EXPECT_EQ(ssGetInputPortWidth(h.S(), 0), 1);
  EXPECT_EQ(ssGetOutputPortWidth(h.S(), 0), 1);
}

}  // namespace
