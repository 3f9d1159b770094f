// The output variable block: input 0 the handle of the inference settings,
// output 0 the handle of the inference result. Dialog parameters 1 and 2: the
// low and high bounds of the output universe.
#define S_FUNCTION_NAME pelmet
#define S_FUNCTION_LEVEL 2

#include <vector>

#include "simstruc.h"

#include "framework/handle.h"
#include "framework/library_errors.h"
#include "framework/node_start.h"
#include "framework/output_step.h"
#include "framework/sfun_common.h"
#include "pelmet/pelmet_node.h"

// The per-port methods all blocks share, dimension information and frame
// setting included.
#define KYN_PORT_DIMENSION_METHODS
#define KYN_INPUT_FRAME_METHOD
#include "framework/sfun_port_methods.h"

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

#define MDL_START
static void mdlStart(SimStruct* S) {
  // Checked again so that element 0 of each is surely there to read.
  if (!kyn::checkNumericParameters(S, NUM_PARAMS)) return;
  const double low = kyn::doubleParameter(S, 0);
  const double high = kyn::doubleParameter(S, 1);
  kyn::startNode(
      S, [low, high] { return new kyn::Pelmet(low, high); }, kyn::reportLibraryException);
}

static void mdlOutputs(SimStruct* S, int_T) {
  bool badMagic = false;
  std::vector<kyn::WrapperBase*>& inputs = kyn::stepInputs(1);
  inputs[0] = kyn::decodeHandle(ssGetInputPortRealSignal(S, 0), S, &badMagic);
  if (badMagic) return;  // the error status holds "Bad magic number."
  kyn::runNodeStep(S, inputs, kyn::reportLibraryException);
}

static void mdlTerminate(SimStruct* S) { kyn::terminateNode(S, false); }

#include "simulink.c"
