// Test block: reads any number of handle pairs on its input (so a mux can
// gather several), casts each object to the shared class and outputs their
// values, one per pair. Its widths are dynamic: the output is half the input.
#define S_FUNCTION_NAME kyntest_consumer
#define S_FUNCTION_LEVEL 2

#include <string>

#include "shared_value.h"
#include "simstruc.h"

namespace {
// Error texts assembled in a callback live here until the next error, so
// that the host can read them after the callback has returned.
std::string g_message;
}  // namespace

static void mdlInitializeSizes(SimStruct* S) {
  ssSetNumSFcnParams(S, 0);
  if (ssGetNumSFcnParams(S) != ssGetSFcnParamsCount(S)) return;
  if (!ssSetNumInputPorts(S, 1)) return;
  ssSetInputPortWidth(S, 0, DYNAMICALLY_SIZED);
  ssSetInputPortDataType(S, 0, SS_DOUBLE);
  ssSetInputPortComplexSignal(S, 0, COMPLEX_NO);
  ssSetInputPortDirectFeedThrough(S, 0, 1);
  ssSetInputPortRequiredContiguous(S, 0, 1);
  if (!ssSetNumOutputPorts(S, 1)) return;
  ssSetOutputPortWidth(S, 0, DYNAMICALLY_SIZED);
  ssSetOutputPortDataType(S, 0, SS_DOUBLE);
  ssSetNumSampleTimes(S, 1);
  ssSetNumPWork(S, 1);
}

#define MDL_SET_INPUT_PORT_DIMENSION_INFO
static void mdlSetInputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo) {
  if (dimsInfo->width % 2 != 0) {
    ssSetErrorStatus(S, "The input carries handle pairs: its width must be even.");
    return;
  }
  if (!ssSetInputPortDimensionInfo(S, port, dimsInfo)) return;
  if (ssGetOutputPortWidth(S, 0) == DYNAMICALLY_SIZED)
    ssSetOutputPortWidth(S, 0, dimsInfo->width / 2);
}

#define MDL_SET_OUTPUT_PORT_DIMENSION_INFO
static void mdlSetOutputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo) {
  if (!ssSetOutputPortDimensionInfo(S, port, dimsInfo)) return;
  if (ssGetInputPortWidth(S, 0) == DYNAMICALLY_SIZED)
    ssSetInputPortWidth(S, 0, 2 * dimsInfo->width);
}

#define MDL_SET_INPUT_PORT_FRAME_DATA
static void mdlSetInputPortFrameData(SimStruct* S, int_T port, Frame_T frameData) {
  ssSetInputPortFrameData(S, port, frameData);
}

static void mdlInitializeSampleTimes(SimStruct* S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
  ssSetOffsetTime(S, 0, 0.0);
}

#define MDL_START
static void mdlStart(SimStruct* S) {
  // The host promises empty pointer work before the start.
  if (ssGetPWork(S)[0] != nullptr) {
    ssSetErrorStatus(S, "The pointer work vector was not zero-filled.");
    return;
  }
  ssGetPWork(S)[0] = new int(0);  // steps seen
}

static void mdlOutputs(SimStruct* S, int_T) {
  const real_T* u = ssGetInputPortRealSignal(S, 0);
  real_T* y = ssGetOutputPortRealSignal(S, 0);
  int_T n = ssGetInputPortWidth(S, 0) / 2;
  for (int_T i = 0; i < n; ++i) {
    if (!(u[2 * i + 1] == kyntest::kHandleMagic)) {
      ssSetErrorStatus(S, "Bad magic number.");
      return;
    }
    kyntest::SharedBase* object = kyntest::decodeHandle(u + 2 * i);
    kyntest::SharedValue* value = dynamic_cast<kyntest::SharedValue*>(object);
    if (!value) {
      g_message = "Item " + std::to_string(i) + " is not a SharedValue.";
      ssSetErrorStatus(S, g_message.c_str());
      return;
    }
    y[i] = value->m_value;
  }
  ++*static_cast<int*>(ssGetPWork(S)[0]);
}

static void mdlTerminate(SimStruct* S) { delete static_cast<int*>(ssGetPWork(S)[0]); }

#include "simulink.c"
