// The levels block: input 0 the handle of an inference result, output 0 one
// plain double per user term of the output variable's context. Dialog
// parameter 1: the output width N, an int8 whose first byte is read unsigned.
#define S_FUNCTION_NAME levels
#define S_FUNCTION_LEVEL 2

#include <stdexcept>
#include <vector>

#include "simstruc.h"

#include "framework/handle.h"
#include "framework/library_errors.h"
#include "framework/output_step.h"
#include "framework/sfun_common.h"
#include "framework/w_double.h"
#include "levels/levels_node.h"

namespace {

const int NUM_PARAMS = 1;
const int NUM_PWORK = 1;  // 0 the node
const int FRAME_FIELD_YES = 1;

void checkParameters(SimStruct* S) { kyn::checkNumericParameters(S, NUM_PARAMS, true); }

int outputWidthParameter(SimStruct* S) { return kyn::unsignedByteParameter(S, 0); }

}  // namespace

static void mdlInitializeSizes(SimStruct* S) {
  if (!kyn::declareParameters(S, NUM_PARAMS, checkParameters)) return;
  ssSetNumContStates(S, 0);
  ssSetNumDiscStates(S, 0);
  if (!ssSetNumInputPorts(S, 1)) return;
  kyn::declareInputPort(S, 0, 2, true, true);
  if (!ssSetNumOutputPorts(S, 1)) return;
  const int n = outputWidthParameter(S);
  kyn::declareOutputPort(S, 0, n, true, true);
  ssSetOutputPortWidth(S, 0, n);
  kyn::declareWork(S, NUM_PWORK);
}

#define MDL_CHECK_PARAMETERS
static void mdlCheckParameters(SimStruct* S) { checkParameters(S); }

static void mdlInitializeSampleTimes(SimStruct* S) { kyn::setSampleTime(S, INHERITED_SAMPLE_TIME); }

#define MDL_SET_INPUT_PORT_DIMENSION_INFO
static void mdlSetInputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo) {
  ssSetInputPortDimensionInfo(S, port, dimsInfo);
}

#define MDL_SET_OUTPUT_PORT_DIMENSION_INFO
static void mdlSetOutputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo) {
  ssSetOutputPortDimensionInfo(S, port, dimsInfo);
}

#define MDL_SET_DEFAULT_PORT_DIMENSION_INFO
static void mdlSetDefaultPortDimensionInfo(SimStruct* S) {
  // Inherited (stored as 3) and not frame-based (0) count alike.
  const bool frameBased = ssGetInputPortFrameData(S, 0) == FRAME_FIELD_YES;
  int_T inputDims[2] = {2, 1};
  DECL_AND_INIT_DIMSINFO(input);
  input.width = 2;
  input.numDims = frameBased ? 2 : 1;
  input.dims = inputDims;
  if (ssGetInputPortNumDimensions(S, 0) == DYNAMICALLY_SIZED || ssGetInputPortWidth(S, 0) == DYNAMICALLY_SIZED)
    ssSetInputPortDimensionInfo(S, 0, &input);

  const int n = outputWidthParameter(S);
  int_T outputDims[2] = {n, 1};
  DECL_AND_INIT_DIMSINFO(output);
  output.width = n;
  output.numDims = frameBased ? 2 : 1;
  output.dims = outputDims;
  if (ssGetOutputPortNumDimensions(S, 0) == DYNAMICALLY_SIZED || ssGetOutputPortWidth(S, 0) == DYNAMICALLY_SIZED)
    ssSetOutputPortDimensionInfo(S, 0, &output);
}

#define MDL_SET_INPUT_PORT_FRAME_DATA
static void mdlSetInputPortFrameData(SimStruct* S, int_T port, Frame_T frameData) {
  ssSetInputPortFrameData(S, port, frameData);
}

#define MDL_SET_INPUT_PORT_DATA_TYPE
static void mdlSetInputPortDataType(SimStruct* S, int_T, DTypeId dataType) {
  ssSetInputPortDataType(S, 0, dataType);
}

#define MDL_SET_OUTPUT_PORT_DATA_TYPE
static void mdlSetOutputPortDataType(SimStruct* S, int_T, DTypeId dataType) {
  ssSetOutputPortDataType(S, 0, dataType);
}

#define MDL_SET_DEFAULT_PORT_DATA_TYPES
static void mdlSetDefaultPortDataTypes(SimStruct* S) {
  ssSetInputPortDataType(S, 0, SS_DOUBLE);
  ssSetOutputPortDataType(S, 0, SS_DOUBLE);
}

#define MDL_START
static void mdlStart(SimStruct* S) {
  try {
    ssGetPWork(S)[0] = new kyn::Levels();
  } catch (...) {
    kyn::reportLibraryException(S);
  }
}

static void mdlOutputs(SimStruct* S, int_T) {
  const int n = ssGetOutputPortWidth(S, 0);
  bool badMagic = false;
  std::vector<kyn::WrapperBase*> inputs(1, kyn::decodeHandle(ssGetInputPortRealSignal(S, 0), S, &badMagic));
  if (badMagic) return;  // the error status holds "Bad magic number."
  try {
    kyn::NodeBase* node = kyn::nodeOf(S);
    if (!node) {
      ssSetErrorStatus(S, "The block has no node: its start failed.");
      return;
    }
    node->process(inputs);
    if (n != static_cast<int>(node->m_outputs.size()))
      throw std::runtime_error("Levels: Output widths does not match");
    real_T* y = ssGetOutputPortRealSignal(S, 0);
    for (int i = 0; i < n; ++i) {
      const kyn::WDouble* value = dynamic_cast<const kyn::WDouble*>(node->m_outputs[i]);
      if (!value) throw std::runtime_error("Levels: WDouble value expected");
      y[i] = value->m_value;
    }
  } catch (...) {
    kyn::reportLibraryException(S);
  }
}

static void mdlTerminate(SimStruct* S) { kyn::terminateNode(S, false); }

#include "simulink.c"
