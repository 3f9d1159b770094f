// Test block: sets its error status in the method named by dialog parameter
// 1 (a text; "none" never fails), in mdlOutputs from the time given by
// parameter 2 on; "dangling" hands over a freed text in mdlOutputs. It owns
// an object from mdlStart to mdlTerminate, so a run that skips its terminate
// after an error leaks.
#define S_FUNCTION_NAME kyntest_failer
#define S_FUNCTION_LEVEL 2

#include <string>

#include "simstruc.h"

namespace {

std::string g_message;  // the last error text, kept for the host

bool failsIn(SimStruct* S, const char* method) {
  char text[64];
  mxGetString(ssGetSFcnParam(S, 0), text, sizeof text);
  return std::string(text) == method;
}

// The text is assembled at run time, like an exception's text in a real
// block, and handed over from storage that outlives the callback.
void fail(SimStruct* S, const char* method) {
  g_message = std::string("Failing in ") + method + " as asked.";
  ssSetErrorStatus(S, g_message.c_str());
}

}  // namespace

#define MDL_CHECK_PARAMETERS
static void mdlCheckParameters(SimStruct* S) {
  if (!mxIsChar(ssGetSFcnParam(S, 0))) {
    ssSetErrorStatus(S, "Parameter 1 names a method.");
    return;
  }
  if (failsIn(S, "mdlCheckParameters")) fail(S, "mdlCheckParameters");
}

static void mdlInitializeSizes(SimStruct* S) {
  ssSetNumSFcnParams(S, 2);
  if (ssGetNumSFcnParams(S) != ssGetSFcnParamsCount(S)) return;
  mdlCheckParameters(S);
  if (ssGetErrorStatus(S) != NULL) return;
  if (failsIn(S, "mdlInitializeSizes")) {
    fail(S, "mdlInitializeSizes");
    return;
  }
  if (!ssSetNumInputPorts(S, 0)) return;
  if (!ssSetNumOutputPorts(S, 1)) return;
  ssSetOutputPortWidth(S, 0, 1);
  ssSetNumSampleTimes(S, 1);
  ssSetNumPWork(S, 1);
}

static void mdlInitializeSampleTimes(SimStruct* S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
  ssSetOffsetTime(S, 0, 0.0);
  if (failsIn(S, "mdlInitializeSampleTimes")) fail(S, "mdlInitializeSampleTimes");
}

#define MDL_START
static void mdlStart(SimStruct* S) {
  ssGetPWork(S)[0] = new std::string("owned until mdlTerminate");
  if (failsIn(S, "mdlStart")) fail(S, "mdlStart");
}

static void mdlOutputs(SimStruct* S, int_T) {
  ssGetOutputPortRealSignal(S, 0)[0] = ssGetT(S);
  if (failsIn(S, "dangling")) {
    // The fault the host cannot prevent, for the sanitizer to catch: a text
    // freed before the host reads it.
    std::string* text = new std::string("A text that is freed before the host can read it.");
    ssSetErrorStatus(S, text->c_str());
    delete text;
    return;
  }
  if (failsIn(S, "mdlOutputs") && ssGetT(S) >= mxGetScalar(ssGetSFcnParam(S, 1)))
    fail(S, "mdlOutputs");
}

static void mdlTerminate(SimStruct* S) {
  delete static_cast<std::string*>(ssGetPWork(S)[0]);
  if (failsIn(S, "mdlTerminate")) fail(S, "mdlTerminate");
}

#include "simulink.c"
