#include "framework/sfun_common.h"

#include <cstddef>
#include <cstring>

#include "framework/node_base.h"
#include "framework/wrapper_base.h"

namespace kyn {

namespace {

// The parameter message with each digit in its place, one text per digit,
// made before any block runs and never written again: blocks of the plug-in
// in simulations on other threads may hand theirs to the host at the same
// time, and each host reads the text of its own failure.
constexpr char kParameterMessage[] =
    "The data type and/or complexity of parameter    does not match the information specified in "
    "the S-function Builder dialog. For non-double parameters you will need to cast them using "
    "int8, int16,int32, uint8, uint16, uint32 or boolean.";

// Digits 1 and 2: no block has more dialog parameters.
constexpr int kMaxParameterDigit = 2;

struct ParameterMessages {
  char text[kMaxParameterDigit][sizeof kParameterMessage];
  constexpr ParameterMessages() : text() {
    for (int digit = 1; digit <= kMaxParameterDigit; ++digit) {
      for (std::size_t i = 0; i < sizeof kParameterMessage; ++i)
        text[digit - 1][i] = kParameterMessage[i];
      text[digit - 1][PARAM_DIGIT_OFFSET] = static_cast<char>('0' + digit);
    }
  }
};

constexpr ParameterMessages kParameterMessages;

bool isPlainNumeric(const mxArray* param) {
  return param != nullptr && mxIsNumeric(param) && !mxIsLogical(param) && !mxIsEmpty(param) &&
         !mxIsSparse(param) && !mxIsComplex(param);
}

}  // namespace

const char* parameterMessage(int digit) {
  const int kept = digit < 1 ? 1 : digit > kMaxParameterDigit ? kMaxParameterDigit : digit;
  return kParameterMessages.text[kept - 1];
}

bool isRealDoubleParameter(const mxArray* param) {
  return isPlainNumeric(param) && mxIsDouble(param);
}

bool isInt8Parameter(const mxArray* param) { return isPlainNumeric(param) && mxIsInt8(param); }

bool checkNumericParameters(SimStruct* S, int count, bool asInt8) {
  for (int i = 0; i < count; ++i) {
    const mxArray* param = ssGetSFcnParam(S, i);
    const bool ok = asInt8 ? isInt8Parameter(param) : isRealDoubleParameter(param);
    if (!ok) {
      ssSetErrorStatus(S, parameterMessage(i + 1));
      return false;
    }
  }
  return true;
}

double doubleParameter(SimStruct* S, int nIndex) {
  return static_cast<const double*>(mxGetData(ssGetSFcnParam(S, nIndex)))[0];
}

int unsignedByteParameter(SimStruct* S, int nIndex) {
  return static_cast<const unsigned char*>(mxGetData(ssGetSFcnParam(S, nIndex)))[0];
}

bool declareParameters(SimStruct* S, int count, void (*check)(SimStruct* S)) {
  ssSetNumSFcnParams(S, count);
  if (ssGetNumSFcnParams(S) != ssGetSFcnParamsCount(S)) return false;
  check(S);
  return ssGetErrorStatus(S) == nullptr;
}

void declareInputPort(SimStruct* S, int port, int width, bool byDimensionInfo, bool notFrameBased) {
  if (byDimensionInfo) {
    DECL_AND_INIT_DIMSINFO(info);
    info.width = width;
    ssSetInputPortDimensionInfo(S, port, &info);
  } else {
    ssSetInputPortWidth(S, port, width);
  }
  ssSetInputPortDataType(S, port, SS_DOUBLE);
  ssSetInputPortComplexSignal(S, port, COMPLEX_NO);
  ssSetInputPortDirectFeedThrough(S, port, 1);
  ssSetInputPortRequiredContiguous(S, port, 1);
  if (notFrameBased) ssSetInputPortFrameData(S, port, FRAME_NO);
}

void declareOutputPort(SimStruct* S, int port, int width, bool byDimensionInfo,
                       bool notFrameBased) {
  if (byDimensionInfo) {
    DECL_AND_INIT_DIMSINFO(info);
    info.width = width;
    ssSetOutputPortDimensionInfo(S, port, &info);
  } else {
    ssSetOutputPortWidth(S, port, width);
  }
  ssSetOutputPortDataType(S, port, SS_DOUBLE);
  ssSetOutputPortComplexSignal(S, port, COMPLEX_NO);
  if (notFrameBased) ssSetOutputPortFrameData(S, port, FRAME_NO);
}

void declareWork(SimStruct* S, int nPWork) {
  ssSetNumSampleTimes(S, 1);
  ssSetNumRWork(S, 0);
  ssSetNumIWork(S, 0);
  ssSetNumPWork(S, nPWork);
  ssSetNumModes(S, 0);
  ssSetNumNonsampledZCs(S, 0);
  ssSetOptions(S, BLOCK_OPTIONS);
}

void setSampleTime(SimStruct* S, double period) {
  ssSetSampleTime(S, 0, period);
  ssSetOffsetTime(S, 0, 0.0);
}

void terminateNode(SimStruct* S, bool alsoElement1) {
  void** work = ssGetPWork(S);
  // No work vector: sizing stopped early (a wrong parameter count).
  if (!work) return;
  delete static_cast<NodeBase*>(work[0]);
  // Cleared so that a second termination finds nothing to delete twice.
  work[0] = nullptr;
  if (alsoElement1 && ssGetNumPWork(S) > 1) {
    delete static_cast<WrapperBase*>(work[1]);
    work[1] = nullptr;
  }
}

}  // namespace kyn
