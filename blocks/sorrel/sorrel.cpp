// The input variable block: dialog parameters low and high (real doubles),
// one input of width 1 (the crisp value), one output of width 2 (the handle
// of its input variable), inherited sample time.
#define S_FUNCTION_NAME sorrel
#define S_FUNCTION_LEVEL 2

#include <vector>

#include "simstruc.h"

#include "framework/library_errors.h"
#include "framework/node_start.h"
#include "framework/output_step.h"
#include "framework/sfun_common.h"
#include "framework/w_double.h"
#include "sorrel/sorrel_node.h"

// The per-port methods all blocks share, the frame setting included.
#define KYN_INPUT_FRAME_METHOD
#include "framework/sfun_port_methods.h"

namespace {

const int PARAM_COUNT = 2;
const int PWORK_COUNT = 2;  // 0: the node, 1: the WDouble carrying the input

void checkParameters(SimStruct* S) { kyn::checkNumericParameters(S, PARAM_COUNT); }

}  // namespace

#define MDL_CHECK_PARAMETERS
static void mdlCheckParameters(SimStruct* S) { checkParameters(S); }

static void mdlInitializeSizes(SimStruct* S) {
  if (!kyn::declareParameters(S, PARAM_COUNT, checkParameters)) return;
  ssSetNumContStates(S, 0);
  ssSetNumDiscStates(S, 0);
  if (!ssSetNumInputPorts(S, 1)) return;
  kyn::declareInputPort(S, 0, 1, false, false);
  if (!ssSetNumOutputPorts(S, 1)) return;
  kyn::declareOutputPort(S, 0, 2, false, false);
  kyn::declareWork(S, PWORK_COUNT);
}

static void mdlInitializeSampleTimes(SimStruct* S) { kyn::setSampleTime(S, INHERITED_SAMPLE_TIME); }

#define MDL_START
static void mdlStart(SimStruct* S) {
  // The host checks the parameters before a start; checked again so that
  // element 0 of each is surely there to read.
  if (!kyn::checkNumericParameters(S, PARAM_COUNT)) return;
  const double low = kyn::doubleParameter(S, 0);
  const double high = kyn::doubleParameter(S, 1);
  if (kyn::startNode(
          S, [low, high] { return new kyn::Sorrel(low, high); }, kyn::reportLibraryException))
    ssGetPWork(S)[1] = new kyn::WDouble(0.0);
}

static void mdlOutputs(SimStruct* S, int_T) {
  kyn::WDouble* input = static_cast<kyn::WDouble*>(ssGetPWork(S)[1]);
  if (!input) {
    ssSetErrorStatus(S, kyn::NO_NODE_MESSAGE);
    return;
  }
  // A plain double, not a handle: no magic number to test.
  input->m_value = ssGetInputPortRealSignal(S, 0)[0];
  std::vector<kyn::WrapperBase*>& inputs = kyn::stepInputs(1);
  inputs[0] = input;
  kyn::runNodeStep(S, inputs, kyn::reportLibraryException);
}

static void mdlTerminate(SimStruct* S) { kyn::terminateNode(S, true); }

#include "simulink.c"
