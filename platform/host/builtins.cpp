// The built-in blocks that surround the plug-ins in a model. They are
// S-functions like any plug-in, so signal propagation treats every block
// alike; their configuration comes from the model through the user data.
#include <algorithm>
#include <limits>

#include "block_record.h"

namespace kyn {
namespace sim {

namespace {

BuiltinState& state(SimStruct* S) { return *static_cast<BuiltinState*>(ssGetUserData(S)); }

void realDouble(SimStruct* S, bool input, int_T port) {
  if (input) {
    ssSetInputPortDataType(S, port, SS_DOUBLE);
    ssSetInputPortComplexSignal(S, port, COMPLEX_NO);
    ssSetInputPortDirectFeedThrough(S, port, 1);
    ssSetInputPortRequiredContiguous(S, port, 1);
  } else {
    ssSetOutputPortDataType(S, port, SS_DOUBLE);
    ssSetOutputPortComplexSignal(S, port, COMPLEX_NO);
    ssSetOutputPortFrameData(S, port, FRAME_NO);
  }
}

void inheritedSampleTime(SimStruct* S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
  ssSetOffsetTime(S, 0, 0.0);
}

void noTerminate(SimStruct*) {}

// ---------------------------------------------------------------- source and constant

// The block's rows; a model made without them has none.
const SignalTable& tableOf(const BuiltinState& st) {
  static const SignalTable none;
  return st.def->values ? *st.def->values : none;
}

// Width from the first row; a source holds its last row after the list ends.
void tableSizes(SimStruct* S) {
  ssSetNumSFcnParams(S, 0);
  if (!ssSetNumInputPorts(S, 0) || !ssSetNumOutputPorts(S, 1)) return;
  ssSetOutputPortWidth(S, 0, static_cast<int_T>(tableOf(state(S)).width()));
  realDouble(S, false, 0);
  ssSetNumSampleTimes(S, 1);
}

void tableOutputs(SimStruct* S, int_T) {
  const BuiltinState& st = state(S);
  const SignalTable& rows = tableOf(st);
  size_t k = std::min(static_cast<size_t>(*st.step), rows.rows() - 1);
  rows.copyRow(k, ssGetOutputPortRealSignal(S, 0));
}

// ---------------------------------------------------------------- ground

void groundSizes(SimStruct* S) {
  ssSetNumSFcnParams(S, 0);
  if (!ssSetNumInputPorts(S, 0) || !ssSetNumOutputPorts(S, 1)) return;
  ssSetOutputPortWidth(S, 0, DYNAMICALLY_SIZED);
  realDouble(S, false, 0);
  ssSetNumSampleTimes(S, 1);
}

void groundOutputs(SimStruct* S, int_T) {
  std::fill_n(ssGetOutputPortRealSignal(S, 0), ssGetOutputPortWidth(S, 0), 0.0);
}

// ---------------------------------------------------------------- mux

void muxSizes(SimStruct* S) {
  ssSetNumSFcnParams(S, 0);
  int_T n = state(S).def->inputs;
  if (!ssSetNumInputPorts(S, n) || !ssSetNumOutputPorts(S, 1)) return;
  for (int_T i = 0; i < n; ++i) {
    ssSetInputPortWidth(S, i, DYNAMICALLY_SIZED);
    realDouble(S, true, i);
  }
  ssSetOutputPortWidth(S, 0, DYNAMICALLY_SIZED);
  realDouble(S, false, 0);
  ssSetNumSampleTimes(S, 1);
}

// The sum of the known input widths, counted wide: widths near the largest
// int must not wrap around into a small or negative sum.
long long knownInputWidths(SimStruct* S) {
  long long sum = 0;
  for (int_T i = 0; i < ssGetNumInputPorts(S); ++i) {
    const int_T w = ssGetInputPortWidth(S, i);
    if (w > 0) sum += w;
  }
  return sum;
}

const char* const kMuxTooWide =
    "the widths of the mux inputs add up to more than a signal can hold";

// Once every input width is known the output is their sum; when the output
// is known and one input is open, that input takes the rest.
void muxSettle(SimStruct* S) {
  int_T n = ssGetNumInputPorts(S);
  const long long wide = knownInputWidths(S);
  if (wide > std::numeric_limits<int_T>::max()) {
    ssSetErrorStatus(S, kMuxTooWide);
    return;
  }
  int_T sum = static_cast<int_T>(wide);
  int_T open = -1;
  int_T openCount = 0;
  for (int_T i = 0; i < n; ++i) {
    int_T w = ssGetInputPortWidth(S, i);
    if (w < 0) {
      open = i;
      ++openCount;
    }
  }
  int_T out = ssGetOutputPortWidth(S, 0);
  if (openCount == 0) {
    if (out < 0) {
      ssSetOutputPortWidth(S, 0, sum);
    } else if (out != sum) {
      ssSetErrorStatus(S, "the widths of the mux inputs do not add up to the width of its output");
    }
  } else if (openCount == 1 && out >= 0) {
    if (out < sum) {
      ssSetErrorStatus(S, "the mux output is narrower than its known inputs");
    } else {
      ssSetInputPortWidth(S, open, out - sum);
    }
  }
}

void muxSetInputDims(SimStruct* S, int_T port, const DimsInfo_T* di) {
  if (!ssSetInputPortDimensionInfo(S, port, di)) return;
  // A mux sees every input as a vector.
  ssSetInputPortWidth(S, port, ssGetInputPortWidth(S, port));
  muxSettle(S);
}

void muxSetOutputDims(SimStruct* S, int_T port, const DimsInfo_T* di) {
  if (!ssSetOutputPortDimensionInfo(S, port, di)) return;
  ssSetOutputPortWidth(S, port, ssGetOutputPortWidth(S, port));
  muxSettle(S);
}

void muxDefaultDims(SimStruct* S) {
  for (int_T i = 0; i < ssGetNumInputPorts(S); ++i) {
    if (ssGetInputPortWidth(S, i) < 0) ssSetInputPortWidth(S, i, 1);
  }
  muxSettle(S);
}

void muxOutputs(SimStruct* S, int_T) {
  real_T* y = ssGetOutputPortRealSignal(S, 0);
  // Propagation settles the widths so that they add up; the check keeps a
  // fault there from writing past the output.
  if (knownInputWidths(S) != ssGetOutputPortWidth(S, 0)) {
    ssSetErrorStatus(S, "the widths of the mux inputs do not add up to the width of its output");
    return;
  }
  for (int_T i = 0; i < ssGetNumInputPorts(S); ++i) {
    const real_T* u = ssGetInputPortRealSignal(S, i);
    y = std::copy(u, u + ssGetInputPortWidth(S, i), y);
  }
}

// ---------------------------------------------------------------- sink

void sinkSizes(SimStruct* S) {
  ssSetNumSFcnParams(S, 0);
  if (!ssSetNumInputPorts(S, 1) || !ssSetNumOutputPorts(S, 0)) return;
  ssSetInputPortWidth(S, 0, DYNAMICALLY_SIZED);
  realDouble(S, true, 0);
  ssSetNumSampleTimes(S, 1);
}

void sinkStart(SimStruct* S) { state(S).record.width = ssGetInputPortWidth(S, 0); }

void sinkOutputs(SimStruct* S, int_T) {
  const real_T* u = ssGetInputPortRealSignal(S, 0);
  BuiltinState& st = state(S);
  const int_T width = ssGetInputPortWidth(S, 0);
  if (st.keepRows) {
    st.record.times.push_back(ssGetT(S));
    st.record.rows.emplace_back(u, u + width);
  }
  if (st.onRow && *st.onRow) (*st.onRow)(st.sinkIndex, ssGetT(S), u, width);
}

kynSFunMethods table(const char* name, void (*sizes)(SimStruct*),
                     void (*outputs)(SimStruct*, int_T)) {
  kynSFunMethods m{};
  m.abiVersion = KYN_SFUN_ABI_VERSION;
  m.simStructSize = sizeof(SimStruct);
  m.portSize = sizeof(kynPort);
  m.name = name;
  m.mdlInitializeSizes = sizes;
  m.mdlInitializeSampleTimes = inheritedSampleTime;
  m.mdlOutputs = outputs;
  m.mdlTerminate = noTerminate;
  return m;
}

const kynSFunMethods& sourceTable() {
  static const kynSFunMethods m = table("source", tableSizes, tableOutputs);
  return m;
}
const kynSFunMethods& constantTable() {
  static const kynSFunMethods m = table("constant", tableSizes, tableOutputs);
  return m;
}
const kynSFunMethods& groundTable() {
  static const kynSFunMethods m = table("ground", groundSizes, groundOutputs);
  return m;
}
const kynSFunMethods& muxTable() {
  static const kynSFunMethods m = [] {
    kynSFunMethods t = table("mux", muxSizes, muxOutputs);
    t.mdlSetInputPortDimensionInfo = muxSetInputDims;
    t.mdlSetOutputPortDimensionInfo = muxSetOutputDims;
    t.mdlSetDefaultPortDimensionInfo = muxDefaultDims;
    return t;
  }();
  return m;
}
const kynSFunMethods& sinkTable() {
  static const kynSFunMethods m = [] {
    kynSFunMethods t = table("sink", sinkSizes, sinkOutputs);
    t.mdlStart = sinkStart;
    return t;
  }();
  return m;
}

}  // namespace

const kynSFunMethods* builtinMethods(const std::string& kind) {
  if (kind == "source") return &sourceTable();
  if (kind == "constant") return &constantTable();
  if (kind == "ground") return &groundTable();
  if (kind == "mux") return &muxTable();
  if (kind == "sink") return &sinkTable();
  return nullptr;
}

}  // namespace sim
}  // namespace kyn
