// The inference block: input 0 the rule base handle, input 1 one handle pair
// per antecedent (input variables or inference results), output the handle of
// the inference settings. Dialog parameter 1: the inference method number,
// 1 to 5.
#define S_FUNCTION_NAME corvina
#define S_FUNCTION_LEVEL 2

#include <vector>

#include "simstruc.h"

#include "corvina/corvina_node.h"
#include "framework/error_report.h"
#include "framework/handle.h"
#include "framework/inference_inputs.h"
#include "framework/inference_result.h"
#include "framework/input_variable.h"
#include "framework/node_start.h"
#include "framework/output_step.h"
#include "framework/sfun_common.h"

// The per-port methods all blocks share, dimension information and frame
// setting included.
#define KYN_PORT_DIMENSION_METHODS
#define KYN_INPUT_FRAME_METHOD
#include "framework/sfun_port_methods.h"

namespace {

const int NUM_PARAMS = 1;
const int NUM_PWORK = 2;  // 0 the node, 1 the input vector

void checkParameters(SimStruct* S) { kyn::checkNumericParameters(S, NUM_PARAMS); }

// The 0-based table row of method number p, truncated toward zero (1.7
// gives row 0). A number whose row cannot be an int (NaN, huge) gets row -1,
// which the output variable block rejects like any row outside the table.
int methodRow(double p) {
  const double row = p - 1.0;
  if (!(row > -2147483648.0 && row < 2147483648.0)) return -1;
  return static_cast<int>(row);
}

// The first step fixes the kind of the input vector: crisp when the first
// pair names an input variable, fuzzy otherwise (a null or foreign first
// handle included). A bad magic number here does not decide anything; the
// refill that follows reports it.
kyn::WInferenceInputVector* createInputVector(SimStruct* S) {
  const int width = ssGetInputPortWidth(S, 1);
  const int n = width > 0 ? width / 2 : 0;
  if (n > 0) {
    const real_T* u = ssGetInputPortRealSignal(S, 1);
    if (u[1] == kyn::HANDLE_MAGIC) {
      kyn::WrapperBase* first = kyn::decodeHandle(u, S);
      if (first && dynamic_cast<kyn::WInputVariable*>(first))
        return new kyn::WInputVariableVector(n);
    }
  }
  return new kyn::WInfResultVector(n);
}

// Decodes every pair of input 1 into the items of the vector; items of the
// wrong kind become null. Returns false when a pair had a bad magic number.
template <class Item, class Vector>
bool refill(SimStruct* S, Vector* vector, const real_T* u) {
  bool badMagic = false;
  for (std::size_t i = 0; i < vector->m_items.size(); ++i) {
    kyn::WrapperBase* object = kyn::decodeHandle(u + 2 * i, S, &badMagic);
    vector->m_items[i] = object ? dynamic_cast<Item*>(object) : nullptr;
  }
  return !badMagic;
}

}  // namespace

static void mdlInitializeSizes(SimStruct* S) {
  if (!kyn::declareParameters(S, NUM_PARAMS, checkParameters)) return;
  ssSetNumContStates(S, 0);
  ssSetNumDiscStates(S, 0);
  if (!ssSetNumInputPorts(S, 2)) return;
  kyn::declareInputPort(S, 0, 2, false, false);
  kyn::declareInputPort(S, 1, DYNAMICALLY_SIZED, false, false);
  if (!ssSetNumOutputPorts(S, 1)) return;
  kyn::declareOutputPort(S, 0, 2, false, true);
  kyn::declareWork(S, NUM_PWORK);
}

#define MDL_CHECK_PARAMETERS
static void mdlCheckParameters(SimStruct* S) { checkParameters(S); }

static void mdlInitializeSampleTimes(SimStruct* S) { kyn::setSampleTime(S, INHERITED_SAMPLE_TIME); }

#define MDL_START
static void mdlStart(SimStruct* S) {
  void** work = ssGetPWork(S);
  work[1] = nullptr;
  // Checked again so that element 0 is surely there to read.
  if (!kyn::checkNumericParameters(S, NUM_PARAMS)) return;
  const int row = methodRow(kyn::doubleParameter(S, 0));
  kyn::startNode(
      S, [row] { return new kyn::Corvina(row); }, kyn::reportFrameworkException);
}

static void mdlOutputs(SimStruct* S, int_T) {
  void** work = ssGetPWork(S);
  if (!work[1]) work[1] = createInputVector(S);
  kyn::WInferenceInputVector* vector = static_cast<kyn::WInferenceInputVector*>(work[1]);

  bool badMagic = false;
  std::vector<kyn::WrapperBase*>& inputs = kyn::stepInputs(2);
  inputs[0] = kyn::decodeHandle(ssGetInputPortRealSignal(S, 0), S, &badMagic);
  inputs[1] = vector;

  const real_T* u = ssGetInputPortRealSignal(S, 1);
  bool itemsOk;
  if (kyn::WInputVariableVector* crisp = dynamic_cast<kyn::WInputVariableVector*>(vector))
    itemsOk = refill<kyn::WInputVariable>(S, crisp, u);
  else
    itemsOk = refill<kyn::WInferenceResult>(S, static_cast<kyn::WInfResultVector*>(vector), u);
  if (badMagic || !itemsOk) return;  // the error status holds "Bad magic number."

  kyn::runNodeStep(S, inputs);
}

static void mdlTerminate(SimStruct* S) { kyn::terminateNode(S, true); }

#include "simulink.c"
