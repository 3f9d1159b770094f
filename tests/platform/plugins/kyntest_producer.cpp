// Test block: outputs the handle of an object it owns, whose value is its
// input times its dialog parameter 1 (a real double). With a second
// parameter "other" it makes an object of another class instead.
#define S_FUNCTION_NAME kyntest_producer
#define S_FUNCTION_LEVEL 2

#include <cstring>

#include "shared_value.h"
#include "simstruc.h"

#define MDL_CHECK_PARAMETERS
// Sets the error status without returning early, and mdlInitializeSizes checks that status
// afterwards. Only a non-empty, real, non-sparse double gets through, so mdlOutputs can read
// mxGetPr()[0].
static void mdlCheckParameters(SimStruct* S) {
  const mxArray* p = ssGetSFcnParam(S, 0);
  if (!mxIsNumeric(p) || mxIsLogical(p) || mxIsEmpty(p) || mxIsSparse(p) || mxIsComplex(p) ||
      !mxIsDouble(p)) {
    ssSetErrorStatus(S, "The scale must be a real double.");
  }
}

// With a single parameter this returns false before touching parameter 2. Only the exact text
// "other" selects OtherValue.
static bool makesOther(SimStruct* S) {
  if (ssGetSFcnParamsCount(S) < 2) return false;
  char text[16];
  mxGetString(ssGetSFcnParam(S, 1), text, sizeof text);
  return std::strcmp(text, "other") == 0;
}

static void mdlInitializeSizes(SimStruct* S) {
  // Declares 2 parameters when the host passed 2 and 1 otherwise, so any count other than 1 or 2
  // fails the next check.
  ssSetNumSFcnParams(S, ssGetSFcnParamsCount(S) == 2 ? 2 : 1);
  if (ssGetNumSFcnParams(S) != ssGetSFcnParamsCount(S)) return;
  mdlCheckParameters(S);
  if (ssGetErrorStatus(S) != NULL) return;
  if (!ssSetNumInputPorts(S, 1)) return;
  ssSetInputPortWidth(S, 0, 1);
  ssSetInputPortDataType(S, 0, SS_DOUBLE);
  ssSetInputPortComplexSignal(S, 0, COMPLEX_NO);
  ssSetInputPortDirectFeedThrough(S, 0, 1);
  ssSetInputPortRequiredContiguous(S, 0, 1);
  if (!ssSetNumOutputPorts(S, 1)) return;
  // Width 2 carries the pair that encodeHandle writes: the object's address, then the magic
  // number.
  ssSetOutputPortWidth(S, 0, 2);
  ssSetOutputPortDataType(S, 0, SS_DOUBLE);
  ssSetOutputPortComplexSignal(S, 0, COMPLEX_NO);
  ssSetNumSampleTimes(S, 1);
  ssSetNumPWork(S, 1);
  ssSetOptions(S, 0x20000002);
}

static void mdlInitializeSampleTimes(SimStruct* S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
  ssSetOffsetTime(S, 0, 0.0);
}

#define MDL_START
// The object's address is the handle, so consumers can only use it between this call and
// mdlTerminate.
static void mdlStart(SimStruct* S) {
  if (makesOther(S)) {
    ssGetPWork(S)[0] = new kyntest::OtherValue();
  } else {
    ssGetPWork(S)[0] = new kyntest::SharedValue(0.0);
  }
}

static void mdlOutputs(SimStruct* S, int_T) {
  kyntest::SharedBase* object = static_cast<kyntest::SharedBase*>(ssGetPWork(S)[0]);
  // An OtherValue keeps no value and goes out as is, for a consumer's cast to reject. For a
  // SharedValue, scale 2 and input 3 give 6.
  if (kyntest::SharedValue* value = dynamic_cast<kyntest::SharedValue*>(object)) {
    value->m_value = mxGetPr(ssGetSFcnParam(S, 0))[0] * ssGetInputPortRealSignal(S, 0)[0];
  }
  kyntest::encodeHandle(object, ssGetOutputPortRealSignal(S, 0));
}

// SharedBase's virtual destructor frees either class.
static void mdlTerminate(SimStruct* S) {
  delete static_cast<kyntest::SharedBase*>(ssGetPWork(S)[0]);
}

#include "simulink.c"
