// The levels plug-in: declarations from its int8 parameter, default
// dimensions, and its output step inside models.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "block_harness.h"

#include "block_testing.h"
#include "models/model_runner.h"

namespace {

using kyn::sim::BlockHarness;
using kyn::sim::makeParam;
using kyn::sim::ParamPtr;
using kyntest::runError;
using kyntest::runSink;
using kyntest::systemModel;
using kyntest::SystemSetup;

const std::vector<std::string>& kDirs = kyntest::pluginDirs();

ParamPtr int8Param(signed char n) {
  mxArray* array = mxCreateNumericMatrix(1, 1, mxINT8_CLASS, mxREAL);
  *static_cast<signed char*>(mxGetData(array)) = n;
  return makeParam(array);
}

std::vector<int> dims(const int* d, int n) {
  return n > 0 ? std::vector<int>(d, d + n) : std::vector<int>();
}

TEST(LevelsBlock, OutputWidthIsTheUnsignedParameterByte) {
  const struct {
    signed char param;
    int width;
  } cases[] = {{3, 3}, {-1, 255}, {-3, 253}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.param));
    BlockHarness h("levels", {int8Param(c.param)}, kDirs);
    kyntest::expectDeclarations(h, {1, {2}, true, c.width, true, 1, -1.0});
  }
  BlockHarness h("levels", {int8Param(3)}, kDirs);
  kyntest::expectMethods(h, true, true, true);
}

TEST(LevelsBlock, ParameterMustBeInt8) {
  BlockHarness h("levels", {makeParam(mxCreateDoubleScalar(3))}, kDirs);
  const std::string error = h.initializeSizes();
  ASSERT_GT(error.size(), 47u);
  EXPECT_EQ(error[46], '1');
}

TEST(LevelsBlock, DefaultDimensionsFollowTheFrameSetting) {
  {
    BlockHarness h("levels", {int8Param(4)}, kDirs);
    ASSERT_EQ(h.initializeSizes(), "");
    ASSERT_EQ(h.setInputPortFrameData(0, 1), "");
    ASSERT_EQ(h.setDefaultPortDimensionInfo(), "");
    SimStruct* S = h.S();
    EXPECT_EQ(dims(ssGetInputPortDimensions(S, 0), ssGetInputPortNumDimensions(S, 0)),
              (std::vector<int>{2, 1}));
    EXPECT_EQ(dims(ssGetOutputPortDimensions(S, 0), ssGetOutputPortNumDimensions(S, 0)),
              (std::vector<int>{4, 1}));
  }
  for (int frame : {-1, 0}) {
    BlockHarness h("levels", {int8Param(4)}, kDirs);
    ASSERT_EQ(h.initializeSizes(), "");
    ASSERT_EQ(h.setInputPortFrameData(0, frame), "");
    ASSERT_EQ(h.setDefaultPortDimensionInfo(), "");
    SimStruct* S = h.S();
    EXPECT_EQ(dims(ssGetInputPortDimensions(S, 0), ssGetInputPortNumDimensions(S, 0)),
              (std::vector<int>{2}));
    EXPECT_EQ(dims(ssGetOutputPortDimensions(S, 0), ssGetOutputPortNumDimensions(S, 0)),
              (std::vector<int>{4}));
  }
}

TEST(LevelsBlock, BadMagicNumberAndForeignInput) {
  BlockHarness h("levels", {int8Param(3)}, kDirs);
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(h.start(), "");
  h.input(0) = {0.0, 0.0};
  EXPECT_EQ(h.outputs(), "Bad magic number.");
  h.input(0) = {0.0, 314159265355.0};
  EXPECT_EQ(h.outputs(), "'FN3kyn16WInferenceResultEvE' value expected. Received 'null'");
  EXPECT_EQ(h.terminate(), "");
}

// ramp.rb's output variable has three user terms.
TEST(LevelsBlock, WidthMustEqualTheUserTermCount) {
  SystemSetup setup;
  setup.levelsParams = "[{\"int8\": 2}]";
  EXPECT_EQ(runError(systemModel(setup)), "y_levels: Levels: Output widths does not match");
  setup.levelsParams = "[{\"int8\": 3}]";
  EXPECT_EQ(runError(systemModel(setup)), "");
  setup.levelsParams = "[{\"int8\": 4}]";
  EXPECT_EQ(runError(systemModel(setup)), "y_levels: Levels: Output widths does not match");
}

// Degrees in user-term order, 0 for a term the result does not meet.
TEST(LevelsBlock, DegreesReachTheSignal) {
  SystemSetup setup;
  setup.values = "[0, 1]";
  const std::vector<std::vector<double>> rows = runSink(systemModel(setup), "levels");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<double>{1.0, 0.5, 0.0}));
  EXPECT_EQ(rows[1], (std::vector<double>{0.0, 0.5, 1.0}));
}

// On a two-sided grid whose centre is not the midpoint the steps differ on
// the two sides; each user term is sampled at the grid's own points. With
// the input 0, "sm" holds to degree 1 and "bi" to 0, so the result is the
// sampled term mid (1 at the point 1, 0 at every other point), whatever kind
// of set the method returns (logical deduction a two-sided one, fuzzy
// approximation a plain one). The levels: neg (-3 -2 -1) is 0 wherever mid
// is not; mid reaches 1 at the point 1; wide (-1 0.5 3) is (3 - 1) / 2.5 =
// 0.8 there. Sampling the terms evenly over [-3, 3] instead would read mid
// and wide at 1.5 and give 0.5 and 0.6.
TEST(LevelsBlock, TwoSidedOutputWithTheCentreOffTheMidpoint) {
  for (const char* method : {"1", "3"}) {
    SCOPED_TRACE(method);
    SystemSetup setup;
    setup.values = "[0]";
    setup.ruleBase = "tests/blocks/levels/data/off_centre.rb";
    setup.method = method;
    setup.outputParams = "[-3, 3]";
    const std::vector<std::vector<double>> rows = runSink(systemModel(setup), "levels");
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 3u);
    EXPECT_EQ(rows[0][0], 0.0);
    EXPECT_EQ(rows[0][1], 1.0);
    EXPECT_DOUBLE_EQ(rows[0][2], 0.8);
  }
}

}  // namespace
