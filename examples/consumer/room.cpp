// A block written against an installed kyn that closes a control loop:
// "room" is the room a heater warms. Its input is the heating power in
// percent, its output the room temperature in degrees C, one step a minute:
//
//   T(0) = T0
//   T(k) = T(k-1) + 0.03 P(k-1) - 0.1 (T(k-1) - Tout)
//
// with the dialog parameters T0 (the temperature at the start) and Tout (the
// temperature outside). The input has no direct feedthrough: the block's
// output at a step does not depend on that step's input, so the model may
// feed the power computed from the temperature back into the room. At step k
// the input still holds what its source wrote at step k-1, the power P(k-1),
// which the block turns into the new temperature before it outputs it.
#define S_FUNCTION_NAME room
#define S_FUNCTION_LEVEL 2
#include "simstruc.h"

enum { TEMPERATURE, STARTED };  // the real work vector: the state and a flag

static void mdlInitializeSizes(SimStruct* S) {
  ssSetNumSFcnParams(S, 2);  // T0, Tout
  if (ssGetNumSFcnParams(S) != ssGetSFcnParamsCount(S)) return;
  if (!ssSetNumInputPorts(S, 1)) return;
  ssSetInputPortWidth(S, 0, 1);              // the heating power
  ssSetInputPortDirectFeedThrough(S, 0, 0);  // what breaks the loop
  ssSetInputPortRequiredContiguous(S, 0, 1);
  if (!ssSetNumOutputPorts(S, 1)) return;
  ssSetOutputPortWidth(S, 0, 1);  // the temperature
  ssSetNumRWork(S, 2);
  ssSetNumSampleTimes(S, 1);
}

static void mdlInitializeSampleTimes(SimStruct* S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
  ssSetOffsetTime(S, 0, 0.0);
}

#define MDL_START
static void mdlStart(SimStruct* S) {
  real_T* work = ssGetRWork(S);
  work[TEMPERATURE] = mxGetScalar(ssGetSFcnParam(S, 0));
  work[STARTED] = 0;
}

static void mdlOutputs(SimStruct* S, int_T) {
  real_T* work = ssGetRWork(S);
  if (work[STARTED] != 0) {
    const real_T power = ssGetInputPortRealSignal(S, 0)[0];  // of the previous step
    const real_T outside = mxGetScalar(ssGetSFcnParam(S, 1));
    const real_T t = work[TEMPERATURE];
    work[TEMPERATURE] = t + 0.03 * power - 0.1 * (t - outside);
  }
  work[STARTED] = 1;
  ssGetOutputPortRealSignal(S, 0)[0] = work[TEMPERATURE];
}

static void mdlTerminate(SimStruct*) {}

#include "simulink.c"
