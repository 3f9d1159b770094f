// Helpers the block tests share: the plug-in folder, the text of a node's
// error, the parameter message with its digit, dialog parameters, the checks
// of a block's declarations and methods, and the node a block keeps.
#ifndef KYN_TESTS_BLOCKS_BLOCK_TESTING_H
#define KYN_TESTS_BLOCKS_BLOCK_TESTING_H

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "block_harness.h"

#include "framework/node_base.h"

namespace kyntest {

// Where the harness finds the plug-ins.
inline const std::vector<std::string>& pluginDirs() {
  static const std::vector<std::string> dirs = {KYN_PLUGIN_DIR};
  return dirs;
}

// The text of the std::runtime_error that node.process raises for inputs
// (borrowed), "" when it succeeds.
inline std::string processError(kyn::NodeBase& node, const std::vector<kyn::WrapperBase*>& inputs) {
  try {
    node.process(inputs);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// The parameter check's message naming parameter `digit` ('1' or '2').
inline std::string parameterMessage(char digit) {
  std::string text =
      "The data type and/or complexity of parameter    does not match the information specified in "
      "the S-function Builder dialog. For non-double parameters you will need to cast them using "
      "int8, int16,int32, uint8, uint16, uint32 or boolean.";
  text[46] = digit;
  return text;
}

// Two real double scalar parameters, such as an interval's low and high.
inline std::vector<kyn::sim::ParamPtr> realParams(double first, double second) {
  std::vector<kyn::sim::ParamPtr> params;
  params.push_back(kyn::sim::makeParam(mxCreateDoubleScalar(first)));
  params.push_back(kyn::sim::makeParam(mxCreateDoubleScalar(second)));
  return params;
}

// What a block declares in mdlInitializeSizes and mdlInitializeSampleTimes
// beyond what every block declares alike.
struct Declarations {
  int params;
  std::vector<int> inputWidths;  // one per input port
  bool inputsNotFrameBased;      // false: the frame setting is left to the host
  int outputWidth;
  bool outputNotFrameBased;
  int pWork;
  double sampleTime;
};

// Runs the two methods and checks d and what all blocks share: no states;
// real double ports, inputs with direct feedthrough and contiguous memory;
// one sample time with offset 0; no real or integer work; the options word
// 0x20000002. A frame setting left to the host reads as the inherited
// field value 3, a port declared not frame-based as 0.
inline void expectDeclarations(kyn::sim::BlockHarness& h, const Declarations& d) {
  ASSERT_EQ(h.initializeSizes(), "");
  SimStruct* S = h.S();
  EXPECT_EQ(ssGetNumSFcnParams(S), d.params);
  EXPECT_EQ(ssGetNumContStates(S), 0);
  EXPECT_EQ(ssGetNumDiscStates(S), 0);
  ASSERT_EQ(ssGetNumInputPorts(S), static_cast<int>(d.inputWidths.size()));
  for (std::size_t i = 0; i < d.inputWidths.size(); ++i) {
    const int port = static_cast<int>(i);
    EXPECT_EQ(ssGetInputPortWidth(S, port), d.inputWidths[i]) << "input " << port;
    EXPECT_EQ(ssGetInputPortDataType(S, port), SS_DOUBLE) << "input " << port;
    EXPECT_EQ(ssGetInputPortComplexSignal(S, port), COMPLEX_NO) << "input " << port;
    EXPECT_EQ(ssGetInputPortDirectFeedThrough(S, port), 1) << "input " << port;
    EXPECT_EQ(ssGetInputPortRequiredContiguous(S, port), 1) << "input " << port;
    EXPECT_EQ(ssGetInputPortFrameData(S, port), d.inputsNotFrameBased ? 0 : 3) << "input " << port;
  }
  ASSERT_EQ(ssGetNumOutputPorts(S), 1);
  EXPECT_EQ(ssGetOutputPortWidth(S, 0), d.outputWidth);
  EXPECT_EQ(ssGetOutputPortDataType(S, 0), SS_DOUBLE);
  EXPECT_EQ(ssGetOutputPortComplexSignal(S, 0), COMPLEX_NO);
  EXPECT_EQ(ssGetOutputPortFrameData(S, 0), d.outputNotFrameBased ? 0 : 3);
  EXPECT_EQ(ssGetNumSampleTimes(S), 1);
  EXPECT_EQ(ssGetNumRWork(S), 0);
  EXPECT_EQ(ssGetNumIWork(S), 0);
  EXPECT_EQ(ssGetNumPWork(S), d.pWork);
  EXPECT_EQ(ssGetOptions(S), 0x20000002u);
  ASSERT_EQ(h.initializeSampleTimes(), "");
  EXPECT_EQ(ssGetSampleTime(S, 0), d.sampleTime);
  EXPECT_EQ(ssGetOffsetTime(S, 0), 0.0);
}

// The block's optional methods against its column of the methods table:
// every block has the parameter check, the start and the three data-type
// methods; the dimension and frame methods only where the block names them.
inline void expectMethods(kyn::sim::BlockHarness& h, bool portDimensions, bool defaultDimensions,
                          bool inputFrame) {
  const kynSFunMethods& m = h.methods();
  EXPECT_NE(m.mdlCheckParameters, nullptr);
  EXPECT_NE(m.mdlStart, nullptr);
  EXPECT_EQ(m.mdlSetInputPortDimensionInfo != nullptr, portDimensions);
  EXPECT_EQ(m.mdlSetOutputPortDimensionInfo != nullptr, portDimensions);
  EXPECT_EQ(m.mdlSetDefaultPortDimensionInfo != nullptr, defaultDimensions);
  EXPECT_EQ(m.mdlSetInputPortFrameData != nullptr, inputFrame);
  EXPECT_NE(m.mdlSetInputPortDataType, nullptr);
  EXPECT_NE(m.mdlSetOutputPortDataType, nullptr);
  EXPECT_NE(m.mdlSetDefaultPortDataTypes, nullptr);
}

// The block's node (pointer work element 0) as a Node, null when the block
// has none or one of another class.
template <class Node>
Node* blockNode(kyn::sim::BlockHarness& h) {
  return dynamic_cast<Node*>(static_cast<kyn::NodeBase*>(ssGetPWork(h.S())[0]));
}

}  // namespace kyntest

#endif
