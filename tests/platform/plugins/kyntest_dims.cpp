// Test block that declares its ports the way the fuzzy blocks do: the input
// as dimension information of width 2 with its dimensions left open, the
// output as dimension information of width N and also as the port width (N
// the first byte of an int8 parameter, read unsigned), both not frame-based,
// and a default dimension method that picks {2} and {N}, or {2, 1} and {N, 1}
// for a frame-based input, only while a port's dimensions are still open.
// Its output repeats the input pair. With a second parameter (any text) its
// ports leave their data types open, for the host's type propagation. When
// that text is "reopen", each dimension method also reopens the dimensions
// of the other port and the default dimension method does nothing, so the
// ports never settle together.
#define S_FUNCTION_NAME kyntest_dims
#define S_FUNCTION_LEVEL 2

#include <cstring>

#include "simstruc.h"

static bool typesOpen(SimStruct* S) {
  return ssGetSFcnParamsCount(S) == 2 && mxIsChar(ssGetSFcnParam(S, 1));
}

static bool reopens(SimStruct* S) {
  char text[8] = "";
  return typesOpen(S) && mxGetString(ssGetSFcnParam(S, 1), text, sizeof text) == 0 &&
         std::strcmp(text, "reopen") == 0;
}

static int_T outputWidth(SimStruct* S) {
  return static_cast<const uint8_T*>(mxGetData(ssGetSFcnParam(S, 0)))[0];
}

#define MDL_CHECK_PARAMETERS
static void mdlCheckParameters(SimStruct* S) {
  const mxArray* p = ssGetSFcnParam(S, 0);
  if (!mxIsNumeric(p) || mxIsLogical(p) || mxIsEmpty(p) || mxIsSparse(p) || mxIsComplex(p) ||
      !mxIsInt8(p)) {
    ssSetErrorStatus(S, "Parameter 1 must be an int8 scalar.");
  }
}

static void mdlInitializeSizes(SimStruct* S) {
  DECL_AND_INIT_DIMSINFO(inputDimsInfo);
  DECL_AND_INIT_DIMSINFO(outputDimsInfo);
  ssSetNumSFcnParams(S, ssGetSFcnParamsCount(S) == 2 ? 2 : 1);
  if (ssGetNumSFcnParams(S) != ssGetSFcnParamsCount(S)) return;
  mdlCheckParameters(S);
  if (ssGetErrorStatus(S) != NULL) return;
  ssSetNumContStates(S, 0);
  ssSetNumDiscStates(S, 0);

  if (!ssSetNumInputPorts(S, 1)) return;
  inputDimsInfo.width = 2;
  ssSetInputPortDimensionInfo(S, 0, &inputDimsInfo);
  ssSetInputPortFrameData(S, 0, FRAME_NO);
  ssSetInputPortDataType(S, 0, typesOpen(S) ? DYNAMICALLY_TYPED : SS_DOUBLE);
  ssSetInputPortComplexSignal(S, 0, COMPLEX_NO);
  ssSetInputPortDirectFeedThrough(S, 0, 1);
  ssSetInputPortRequiredContiguous(S, 0, 1);

  if (!ssSetNumOutputPorts(S, 1)) return;
  outputDimsInfo.width = outputWidth(S);
  ssSetOutputPortDimensionInfo(S, 0, &outputDimsInfo);
  ssSetOutputPortWidth(S, 0, outputWidth(S));
  ssSetOutputPortFrameData(S, 0, FRAME_NO);
  ssSetOutputPortDataType(S, 0, typesOpen(S) ? DYNAMICALLY_TYPED : SS_DOUBLE);
  ssSetOutputPortComplexSignal(S, 0, COMPLEX_NO);

  ssSetNumSampleTimes(S, 1);
  ssSetNumRWork(S, 0);
  ssSetNumIWork(S, 0);
  ssSetNumPWork(S, 1);
  ssSetNumModes(S, 0);
  ssSetNumNonsampledZCs(S, 0);
  ssSetOptions(S, 0x20000002);
}

static void mdlInitializeSampleTimes(SimStruct* S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
  ssSetOffsetTime(S, 0, 0.0);
}

#define MDL_SET_INPUT_PORT_DIMENSION_INFO
static void mdlSetInputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo) {
  if (!ssSetInputPortDimensionInfo(S, port, dimsInfo)) return;
  if (!reopens(S)) return;
  DECL_AND_INIT_DIMSINFO(openDimsInfo);
  openDimsInfo.width = outputWidth(S);
  ssSetOutputPortDimensionInfo(S, 0, &openDimsInfo);
}

#define MDL_SET_OUTPUT_PORT_DIMENSION_INFO
static void mdlSetOutputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo) {
  if (!ssSetOutputPortDimensionInfo(S, port, dimsInfo)) return;
  if (!reopens(S)) return;
  DECL_AND_INIT_DIMSINFO(openDimsInfo);
  openDimsInfo.width = 2;
  ssSetInputPortDimensionInfo(S, 0, &openDimsInfo);
}

#define MDL_SET_DEFAULT_PORT_DIMENSION_INFO
static void mdlSetDefaultPortDimensionInfo(SimStruct* S) {
  if (reopens(S)) return;
  DECL_AND_INIT_DIMSINFO(portDimsInfo);
  int_T dims[2] = {2, 1};
  bool frameIn = ssGetInputPortFrameData(S, 0) == FRAME_YES;

  portDimsInfo.width = 2;
  portDimsInfo.numDims = frameIn ? 2 : 1;
  portDimsInfo.dims = frameIn ? dims : &portDimsInfo.width;
  if (ssGetInputPortNumDimensions(S, 0) == DYNAMICALLY_SIZED)
    ssSetInputPortDimensionInfo(S, 0, &portDimsInfo);

  portDimsInfo.width = outputWidth(S);
  dims[0] = outputWidth(S);
  dims[1] = 1;
  portDimsInfo.dims = frameIn ? dims : &portDimsInfo.width;
  if (ssGetOutputPortNumDimensions(S, 0) == DYNAMICALLY_SIZED)
    ssSetOutputPortDimensionInfo(S, 0, &portDimsInfo);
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

static void mdlOutputs(SimStruct* S, int_T) {
  const real_T* u = ssGetInputPortRealSignal(S, 0);
  real_T* y = ssGetOutputPortRealSignal(S, 0);
  for (int_T i = 0; i < ssGetOutputPortWidth(S, 0); ++i) y[i] = u[i % 2];
}

static void mdlTerminate(SimStruct*) {}

#include "simulink.c"
