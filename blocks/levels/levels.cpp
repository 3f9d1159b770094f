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
#include "framework/node_start.h"
#include "framework/output_step.h"
#include "framework/sfun_common.h"
#include "framework/w_double.h"
#include "levels/levels_node.h"

// The per-port methods all blocks share, dimension information and frame
// setting included.
#define KYN_PORT_DIMENSION_METHODS
#define KYN_INPUT_FRAME_METHOD
#include "framework/sfun_port_methods.h"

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

#define MDL_SET_DEFAULT_PORT_DIMENSION_INFO
static void mdlSetDefaultPortDimensionInfo(SimStruct* S) {
  if (!kyn::isInt8Parameter(ssGetSFcnParam(S, 0))) return;  // sizing has reported it
  // Inherited (stored as 3) and not frame-based (0) count alike.
  const bool frameBased = ssGetInputPortFrameData(S, 0) == FRAME_FIELD_YES;
  int_T inputDims[2] = {2, 1};
  DECL_AND_INIT_DIMSINFO(input);
  input.width = 2;
  input.numDims = frameBased ? 2 : 1;
  input.dims = inputDims;
  if (ssGetInputPortNumDimensions(S, 0) == DYNAMICALLY_SIZED ||
      ssGetInputPortWidth(S, 0) == DYNAMICALLY_SIZED)
    ssSetInputPortDimensionInfo(S, 0, &input);

  const int n = outputWidthParameter(S);
  int_T outputDims[2] = {n, 1};
  DECL_AND_INIT_DIMSINFO(output);
  output.width = n;
  output.numDims = frameBased ? 2 : 1;
  output.dims = outputDims;
  if (ssGetOutputPortNumDimensions(S, 0) == DYNAMICALLY_SIZED ||
      ssGetOutputPortWidth(S, 0) == DYNAMICALLY_SIZED)
    ssSetOutputPortDimensionInfo(S, 0, &output);
}

#define MDL_START
static void mdlStart(SimStruct* S) {
  kyn::startNode(
      S, [] { return new kyn::Levels(); }, kyn::reportLibraryException);
}

static void mdlOutputs(SimStruct* S, int_T) {
  const int n = ssGetOutputPortWidth(S, 0);
  bool badMagic = false;
  std::vector<kyn::WrapperBase*>& inputs = kyn::stepInputs(1);
  inputs[0] = kyn::decodeHandle(ssGetInputPortRealSignal(S, 0), S, &badMagic);
  if (badMagic) return;  // the error status holds "Bad magic number."
  // The degrees go out as plain doubles; those written before an error keep
  // their new values.
  kyn::runNodeStepWith(S, inputs, kyn::reportLibraryException, [S, n](const kyn::NodeBase& node) {
    if (n != static_cast<int>(node.m_outputs.size()))
      throw std::runtime_error("Levels: Output widths does not match");
    real_T* y = ssGetOutputPortRealSignal(S, 0);
    for (int i = 0; i < n; ++i) {
      const kyn::WDouble* value = dynamic_cast<const kyn::WDouble*>(node.m_outputs[i]);
      if (!value) throw std::runtime_error("Levels: WDouble value expected");
      y[i] = value->m_value;
    }
  });
}

static void mdlTerminate(SimStruct* S) { kyn::terminateNode(S, false); }

#include "simulink.c"
