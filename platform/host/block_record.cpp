// What the host does for every block, in a model run or in a test harness.
#include "block_record.h"

#include "mex_error.h"

namespace kyn {
namespace sim {

namespace {

// Upper bounds on the port count of each side and on each work vector's length.
const int_T kMaxPorts = 4096;
const int_T kMaxWork = 1 << 20;

// attachSimStruct stores the record in kynHostData, so every host operation reaches its block
// through S.
BlockRecord& recordOf(SimStruct* S) { return *static_cast<BlockRecord*>(S->kynHostData); }

boolean_T opSetNumPorts(SimStruct* S, int_T isInput, int_T count) {
  BlockRecord& b = recordOf(S);
  const char* side = isInput ? "input" : "output";
  // Port counts are taken only during mdlInitializeSizes; a refusal keeps its text in the record
  // and returns 0.
  if (!b.inSizes) {
    b.refusal =
        std::string("the number of ") + side + " ports can only be set in mdlInitializeSizes";
    return 0;
  }
  if (count < 0 || count > kMaxPorts) {
    b.refusal = "refused " + std::to_string(count) + " " + side + " ports";
    return 0;
  }
  std::vector<kynPort>& ports = isInput ? b.inputs : b.outputs;
  // Every port starts open again; assign may move the storage, so S's pointer is refreshed after
  // it.
  ports.assign(static_cast<size_t>(count), openPort());
  if (isInput) {
    S->kynNumInputPorts = count;
    S->kynInputPorts = ports.data();
  } else {
    S->kynNumOutputPorts = count;
    S->kynOutputPorts = ports.data();
  }
  return 1;
}

// The first misuse wins; its text lives in the record until the next method.
void opFail(SimStruct* S, const char* message) {
  BlockRecord& b = recordOf(S);
  // A null message still records a text, so S never gets a null error status.
  if (b.hostError.empty()) b.hostError = message ? message : "interface misuse";
  S->kynErrorStatus = b.hostError.c_str();
}

const kynHostOps g_ops = {opSetNumPorts, opFail};

}  // namespace

kynPort openPort() {
  kynPort p{};
  p.width = DYNAMICALLY_SIZED;
  p.numDims = DYNAMICALLY_SIZED;
  p.dataType = SS_DOUBLE;
  p.complexSignal = COMPLEX_NO;
  p.frameData = kynFrameField(FRAME_INHERITED);
  return p;
}

bool portReady(const kynPort& p) {
  // Ready means a width of zero or more, at least one dimension and no negative dimension; width 3
  // with dims {3} is ready, an open port is not.
  if (p.width < 0 || p.numDims < 1) return false;
  for (int_T i = 0; i < p.numDims; ++i) {
    if (p.dims[i] < 0) return false;
  }
  return true;
}

void attachSimStruct(BlockRecord& b, const char* modelName) {
  SimStruct& S = b.S;
  S.kynOps = &g_ops;
  S.kynHostData = &b;
  S.kynPath = b.def->name.c_str();
  S.kynModelName = modelName;
  setParams(b, b.def->params);
}

void setParams(BlockRecord& b, const std::vector<ParamPtr>& params) {
  b.params = params;
  b.paramPtrs.clear();
  for (const ParamPtr& p : b.params) b.paramPtrs.push_back(p.get());
  b.S.kynSFcnParamsCount = static_cast<int_T>(b.paramPtrs.size());
  b.S.kynSFcnParams = b.paramPtrs.data();
}

bool methodThrew(std::string& text) {
  try {
    // The bare throw rethrows the exception being handled, so this is called only from inside a
    // catch block; it always returns true.
    throw;
  } catch (const MexError& e) {
    // An empty MexError text gets a fixed message, since an empty text would read as no error.
    text = e.text().empty() ? "error without a message" : e.text();
  } catch (const std::exception& e) {
    text = std::string("an exception left the method: ") + e.what();
  } catch (...) {
    text = "an exception left the method";
  }
  return true;
}

bool allocateWork(BlockRecord& b) {
  SimStruct& S = b.S;
  // A single count that is negative or over the limit refuses the whole allocation and leaves the
  // earlier vectors as they were.
  if (S.kynNumPWork < 0 || S.kynNumPWork > kMaxWork || S.kynNumRWork < 0 ||
      S.kynNumRWork > kMaxWork || S.kynNumIWork < 0 || S.kynNumIWork > kMaxWork) {
    return false;
  }
  b.pwork.assign(static_cast<size_t>(S.kynNumPWork), nullptr);
  b.rwork.assign(static_cast<size_t>(S.kynNumRWork), 0.0);
  b.iwork.assign(static_cast<size_t>(S.kynNumIWork), 0);
  // An empty work vector gives S a null pointer rather than the data() of an empty vector.
  S.kynPWork = b.pwork.empty() ? nullptr : b.pwork.data();
  S.kynRWork = b.rwork.empty() ? nullptr : b.rwork.data();
  S.kynIWork = b.iwork.empty() ? nullptr : b.iwork.data();
  return true;
}

}  // namespace sim
}  // namespace kyn
