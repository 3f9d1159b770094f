// The output variable block: input 0 the handle of the inference settings,
// output 0 the handle of the inference result. Dialog parameters 1 and 2: the
// low and high bounds of the output universe.
#define S_FUNCTION_NAME pelmet
#define S_FUNCTION_LEVEL 2

#include <vector>

#include "simstruc.h"

#include "framework/handle.h"
#include "framework/library_errors.h"
#include "framework/output_step.h"
#include "framework/sfun_common.h"
#include "pelmet/pelmet_node.h"

namespace {

const int NUM_PARAMS = 2;
const int NUM_PWORK = 1;  // 0 the node

void checkParameters(SimStruct* S) { kyn::checkNumericParameters(S, NUM_PARAMS); }

}  // namespace

static void mdlInitializeSizes(SimStruct* S) {
  if (!kyn::declareParameters(S, NUM_PARAMS, checkParameters)) return;
  ssSetNumContStates(S, 0);
  ssSetNumDiscStates(S, 0);
  if (!ssSetNumInputPorts(S, 1)) return;
  kyn::declareInputPort(S, 0, 2, true, true);
  if (!ssSetNumOutputPorts(S, 1)) return;
  kyn::declareOutputPort(S, 0, 2, true, true);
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
    ssGetPWork(S)[0] = new kyn::Pelmet(kyn::doubleParameter(S, 0), kyn::doubleParameter(S, 1));
  } catch (...) {
    kyn::reportLibraryException(S);
  }
}

static void mdlOutputs(SimStruct* S, int_T) {
  bool badMagic = false;
  std::vector<kyn::WrapperBase*> inputs(1, kyn::decodeHandle(ssGetInputPortRealSignal(S, 0), S, &badMagic));
  if (badMagic) return;  // the error status holds "Bad magic number."
  kyn::runNodeStep(S, inputs, kyn::reportLibraryException);
}

static void mdlTerminate(SimStruct* S) { kyn::terminateNode(S, false); }

#include "simulink.c"
