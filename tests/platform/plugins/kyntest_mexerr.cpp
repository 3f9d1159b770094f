// Test block: calls mexErrMsgTxt in the method named by its dialog parameter
// (a text), and, like a block that insists on a text parameter, when the
// parameter is not a text. It owns an object from mdlStart to mdlTerminate.
#define S_FUNCTION_NAME kyntest_mexerr
#define S_FUNCTION_LEVEL 2

#include <string>

#include "simstruc.h"

namespace {

bool failsIn(SimStruct* S, const char* method) {
  char text[64];
  mxGetString(ssGetSFcnParam(S, 0), text, sizeof text);
  return std::string(text) == method;
}

// The message lives in a local string that unwinding destroys: the host must
// have copied it before.
void raise(SimStruct* S, const char* method) {
  std::string message = std::string("mexErrMsgTxt in ") + method + " of " + ssGetPath(S) + ".";
  mexErrMsgTxt(message.c_str());
}

}  // namespace

#define MDL_CHECK_PARAMETERS
static void mdlCheckParameters(SimStruct* S) {
  if (ssGetSFcnParamsCount(S) != 1 || !mxIsChar(ssGetSFcnParam(S, 0))) {
    mexErrMsgTxt("First parameter must be a string.");
  }
  if (failsIn(S, "mdlCheckParameters")) raise(S, "mdlCheckParameters");
}

static void mdlInitializeSizes(SimStruct* S) {
  ssSetNumSFcnParams(S, 1);
  if (ssGetNumSFcnParams(S) != ssGetSFcnParamsCount(S)) return;
  mdlCheckParameters(S);
  if (!ssSetNumInputPorts(S, 0)) return;
  if (!ssSetNumOutputPorts(S, 1)) return;
  ssSetOutputPortWidth(S, 0, 1);
  ssSetNumSampleTimes(S, 1);
  ssSetNumPWork(S, 1);
}

static void mdlInitializeSampleTimes(SimStruct* S) {
  ssSetSampleTime(S, 0, 1.0);
  ssSetOffsetTime(S, 0, 0.0);
}

#define MDL_START
static void mdlStart(SimStruct* S) {
  ssGetPWork(S)[0] = new std::string("owned until mdlTerminate");
  if (failsIn(S, "mdlStart")) raise(S, "mdlStart");
}

static void mdlOutputs(SimStruct* S, int_T) {
  ssGetOutputPortRealSignal(S, 0)[0] = 1.0;
  if (failsIn(S, "mdlOutputs")) raise(S, "mdlOutputs");
}

static void mdlTerminate(SimStruct* S) { delete static_cast<std::string*>(ssGetPWork(S)[0]); }

#include "simulink.c"
