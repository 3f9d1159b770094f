// A block written against an installed kyn: "crisp" reads the handle of an
// inference result (the output of an output variable block) and outputs the
// centre of gravity of the result's fuzzy set, one number per step. It uses
// the block framework for the handle and the result, and the library for the
// set; CMakeLists.txt builds it with kyn_add_plugin.
#define S_FUNCTION_NAME crisp
#define S_FUNCTION_LEVEL 2
#include "simstruc.h"

#include <kyn/framework/handle.h>
#include <kyn/framework/inference_result.h>
#include <kyn/fuzzyset/fuzzyset_discrete.h>

static void mdlInitializeSizes(SimStruct* S) {
  ssSetNumSFcnParams(S, 0);
  if (ssGetNumSFcnParams(S) != ssGetSFcnParamsCount(S)) return;
  if (!ssSetNumInputPorts(S, 1)) return;
  ssSetInputPortWidth(S, 0, 2);  // a handle
  ssSetInputPortDirectFeedThrough(S, 0, 1);
  ssSetInputPortRequiredContiguous(S, 0, 1);
  if (!ssSetNumOutputPorts(S, 1)) return;
  ssSetOutputPortWidth(S, 0, 1);
  ssSetNumSampleTimes(S, 1);
}

static void mdlInitializeSampleTimes(SimStruct* S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
  ssSetOffsetTime(S, 0, 0.0);
}

static void mdlOutputs(SimStruct* S, int_T) {
  kyn::WrapperBase* object = kyn::decodeHandle(ssGetInputPortRealSignal(S, 0), S);
  if (ssGetErrorStatus(S)) return;  // not a handle: "Bad magic number."
  auto* result = dynamic_cast<kyn::WInferenceResult*>(object);
  if (!result || !result->m_set) {
    ssSetErrorStatus(S, "crisp: the input is no inference result");
    return;
  }
  const CFuzzyDiscreteSet& set = *result->m_set;
  const CInterval& universe = set.m_universe->getBounds(0);
  const int n = set.getMembNum(0);
  double sum = 0, moment = 0;
  for (int i = 0; i < n; ++i) {
    double degree = set.valueAt(&i);
    sum += degree;
    moment += i * degree;
  }
  real_T* y = ssGetOutputPortRealSignal(S, 0);
  y[0] = sum > 0 && n > 1 ? universe.low + moment / sum / (n - 1) * (universe.high - universe.low)
                          : (universe.low + universe.high) / 2;
}

static void mdlTerminate(SimStruct*) {}

#include "simulink.c"
