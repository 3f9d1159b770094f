// The rule base block: one dialog parameter, the path of a rule-base file; no
// input; one output of width 2 (the handle of its rule base); sample time 1.
#define S_FUNCTION_NAME tambour
#define S_FUNCTION_LEVEL 2

#include <cstdio>
#include <string>

#include "simstruc.h"

#include "framework/library_errors.h"
#include "framework/node_start.h"
#include "framework/output_step.h"
#include "framework/sfun_common.h"
#include "tambour/tambour_node.h"

// The per-port methods all blocks share; with no input port, the data-type
// methods set output port 0 only.
#include "framework/sfun_port_methods.h"

namespace {

const int PARAM_COUNT = 1;
const int PWORK_COUNT = 1;
// Room for the path read from the dialog, the terminating zero included:
// longer paths are cut to their first PATH_BUFFER_SIZE - 1 characters.
const int PATH_BUFFER_SIZE = 200;

// mexErrMsgTxt does not return: the host takes over from there.
void checkParameters(SimStruct* S) {
  if (ssGetSFcnParamsCount(S) != PARAM_COUNT) {
    ssSetErrorStatus(S, kyn::parameterMessage(1));
    return;
  }
  if (!mxIsChar(ssGetSFcnParam(S, 0))) mexErrMsgTxt("First parameter must be a string.");
}

}  // namespace

#define MDL_CHECK_PARAMETERS
static void mdlCheckParameters(SimStruct* S) { checkParameters(S); }

static void mdlInitializeSizes(SimStruct* S) {
  if (!kyn::declareParameters(S, PARAM_COUNT, checkParameters)) return;
  ssSetNumContStates(S, 0);
  ssSetNumDiscStates(S, 0);
  if (!ssSetNumInputPorts(S, 0)) return;
  if (!ssSetNumOutputPorts(S, 1)) return;
  kyn::declareOutputPort(S, 0, 2, false, false);
  kyn::declareWork(S, PWORK_COUNT);
}

static void mdlInitializeSampleTimes(SimStruct* S) { kyn::setSampleTime(S, 1.0); }

#define MDL_START
static void mdlStart(SimStruct* S) {
  char path[PATH_BUFFER_SIZE] = {0};
  bool cut = false;
  if (ssGetSFcnParamsCount(S) >= 1) {
    const mxArray* param = ssGetSFcnParam(S, 0);
    if (mxIsChar(param)) cut = mxGetString_700(param, path, PATH_BUFFER_SIZE) != 0;
  }
  // A cut path names some other file, or none: it is reported as missing and
  // never opened, so that no file is loaded in place of the one named.
  std::FILE* trial = cut ? nullptr : std::fopen(path, "r");
  if (!trial) {
    kyn::reportError(S, std::string("File '") + path + "' does not exists");
    return;
  }
  std::fclose(trial);
  kyn::startNode(
      S, [&path] { return new kyn::Tambour(path); }, kyn::reportLibraryException);
}

static void mdlOutputs(SimStruct* S, int_T) {
  // Read as the block always has, and not used.
  if (ssGetSFcnParamsCount(S) >= 1) (void)mxGetNumberOfElements(ssGetSFcnParam(S, 0));
  kyn::runNodeStep(S, kyn::stepInputs(0), kyn::reportLibraryException);
}

static void mdlTerminate(SimStruct* S) { kyn::terminateNode(S, false); }

#include "simulink.c"
