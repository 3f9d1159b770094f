/*
 * Builds a one-block definition with one input and a one-row signal table, takes built-in or
 * plug-in methods for its kind, and attaches a SimStruct to a BlockRecord the harness owns. Each
 * public method wraps one S-function method through invoke, which throws for an absent optional
 * method and turns a reported failure into text. initializeSizes allocates the work vectors and
 * sets m_sized, which the destructor uses to decide whether terminate still has to run. Signal
 * buffers are wired lazily: input() and outputs() wire again when port counts or widths no longer
 * match the buffers.
 */
#include "block_harness.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "block_record.h"
#include "plugin_loader.h"

namespace kyn {
namespace sim {

namespace {

// Owns the dims for the duration of one call.
struct DimsArg {
  std::vector<int_T> dims;
  DimsInfo_T info;
  // The dims are copied into int_T storage that lives as long as the DimsArg, so info.dims stays
  // valid while the method runs; an empty vector gives a dynamically sized info with null dims.
  DimsArg(int width, const std::vector<int>& d) : dims(d.begin(), d.end()) {
    info.width = width;
    info.numDims = dims.empty() ? DYNAMICALLY_SIZED : static_cast<int_T>(dims.size());
    info.dims = dims.empty() ? nullptr : dims.data();
    info.nextSigDims = nullptr;
  }
};

}  // namespace

BlockHarness::BlockHarness(const std::string& kind, const std::vector<ParamPtr>& params,
                           const std::vector<std::string>& pluginDirs)
    : m_block(std::make_unique<BlockRecord>()) {
  // m_def is declared before m_block, so it is destroyed after the record and the built-in state
  // that point to it.
  m_def.name = "block";
  m_def.kind = kind;
  m_def.place = "block 'block'";
  m_def.params = params;
  auto row = std::make_shared<SignalTable>();
  row->addRow({0.0});
  m_def.values = row;
  m_def.inputs = 1;
  BlockRecord& b = *m_block;
  b.def = &m_def;
  // Built-in kinds reach their BuiltinState through kynUserData; any other kind loads a plug-in,
  // which throws when that fails.
  if (isBuiltinKind(kind)) {
    b.methods = builtinMethods(kind);
    b.builtin = std::make_unique<BuiltinState>();
    b.builtin->def = &m_def;
    // The step pointer refers to a constant zero shared by every harness.
    static const int step = 0;
    b.builtin->step = &step;
    b.S.kynUserData = b.builtin.get();
  } else {
    b.methods = &loadPlugin(kind, pluginDirs, "harness");
  }
  // Gives the SimStruct the host operations, a pointer back to the record and the dialog
  // parameters in m_def.
  attachSimStruct(b, "harness");
}

BlockHarness::~BlockHarness() {
  // A destructor has no one to report to: a block whose terminate fails
  // reports it when the test calls terminate itself.
  try {
    // m_terminated is set before mdlTerminate runs, so a terminate that already failed is not
    // tried again here.
    if (m_sized && !m_terminated) terminate();
  } catch (...) {
  }
}

SimStruct* BlockHarness::S() { return &m_block->S; }

const kynSFunMethods& BlockHarness::methods() const { return *m_block->methods; }

std::string BlockHarness::invoke(const char* name, bool present,
                                 const std::function<void()>& method) {
  // Optional methods pass whether their pointer is set; required ones pass true and are not
  // checked.
  if (!present) throw std::logic_error(std::string("the block has no ") + name);
  std::string text;
  // A true result from invokeMethod means text holds the reported error; otherwise the empty
  // string means success.
  return invokeMethod(*m_block, method, text) ? text : std::string();
}

std::string BlockHarness::initializeSizes() {
  BlockRecord& b = *m_block;
  // inSizes opens the window in which opSetNumPorts accepts port counts; it is closed again
  // whatever the method reported.
  b.inSizes = true;
  std::string error =
      invoke("mdlInitializeSizes", true, [&b] { b.methods->mdlInitializeSizes(&b.S); });
  b.inSizes = false;
  if (error.empty()) {
    // The work vectors are sized from the counts set in mdlInitializeSizes; out-of-range counts
    // leave m_sized false, so the destructor will not call terminate.
    if (!allocateWork(b)) return "work vector sizes out of range";
    m_sized = true;
  }
  return error;
}

std::string BlockHarness::checkParameters() {
  BlockRecord& b = *m_block;
  return invoke("mdlCheckParameters", b.methods->mdlCheckParameters != nullptr,
                [&b] { b.methods->mdlCheckParameters(&b.S); });
}

std::string BlockHarness::initializeSampleTimes() {
  BlockRecord& b = *m_block;
  return invoke("mdlInitializeSampleTimes", true,
                [&b] { b.methods->mdlInitializeSampleTimes(&b.S); });
}

std::string BlockHarness::setInputPortDimensionInfo(int port, int width,
                                                    const std::vector<int>& dims) {
  BlockRecord& b = *m_block;
  // arg lives until invoke returns, so the block may use the dims pointer only during this call.
  DimsArg arg(width, dims);
  return invoke(
      "mdlSetInputPortDimensionInfo", b.methods->mdlSetInputPortDimensionInfo != nullptr,
      [&b, port, &arg] { b.methods->mdlSetInputPortDimensionInfo(&b.S, port, &arg.info); });
}

std::string BlockHarness::setOutputPortDimensionInfo(int port, int width,
                                                     const std::vector<int>& dims) {
  BlockRecord& b = *m_block;
  DimsArg arg(width, dims);
  return invoke(
      "mdlSetOutputPortDimensionInfo", b.methods->mdlSetOutputPortDimensionInfo != nullptr,
      [&b, port, &arg] { b.methods->mdlSetOutputPortDimensionInfo(&b.S, port, &arg.info); });
}

std::string BlockHarness::setDefaultPortDimensionInfo() {
  BlockRecord& b = *m_block;
  return invoke("mdlSetDefaultPortDimensionInfo",
                b.methods->mdlSetDefaultPortDimensionInfo != nullptr,
                [&b] { b.methods->mdlSetDefaultPortDimensionInfo(&b.S); });
}

std::string BlockHarness::setInputPortFrameData(int port, int frameData) {
  BlockRecord& b = *m_block;
  return invoke("mdlSetInputPortFrameData", b.methods->mdlSetInputPortFrameData != nullptr,
                [&b, port, frameData] {
                  // The frame setting arrives as an int and is cast to Frame_T.
                  b.methods->mdlSetInputPortFrameData(&b.S, port, static_cast<Frame_T>(frameData));
                });
}

std::string BlockHarness::setInputPortDataType(int port, int dataType) {
  BlockRecord& b = *m_block;
  return invoke("mdlSetInputPortDataType", b.methods->mdlSetInputPortDataType != nullptr,
                [&b, port, dataType] { b.methods->mdlSetInputPortDataType(&b.S, port, dataType); });
}

std::string BlockHarness::setOutputPortDataType(int port, int dataType) {
  BlockRecord& b = *m_block;
  return invoke(
      "mdlSetOutputPortDataType", b.methods->mdlSetOutputPortDataType != nullptr,
      [&b, port, dataType] { b.methods->mdlSetOutputPortDataType(&b.S, port, dataType); });
}

std::string BlockHarness::setDefaultPortDataTypes() {
  BlockRecord& b = *m_block;
  return invoke("mdlSetDefaultPortDataTypes", b.methods->mdlSetDefaultPortDataTypes != nullptr,
                [&b] { b.methods->mdlSetDefaultPortDataTypes(&b.S); });
}

std::string BlockHarness::start() {
  BlockRecord& b = *m_block;
  return invoke("mdlStart", b.methods->mdlStart != nullptr, [&b] { b.methods->mdlStart(&b.S); });
}

std::string BlockHarness::outputs() {
  // Wiring first means the block never writes into buffers sized for older widths.
  if (!wiredToCurrentWidths()) wire();
  BlockRecord& b = *m_block;
  return invoke("mdlOutputs", true, [&b] { b.methods->mdlOutputs(&b.S, 0); });
}

std::string BlockHarness::terminate() {
  BlockRecord& b = *m_block;
  // Set before the call, so a failing terminate still counts as done.
  m_terminated = true;
  return invoke("mdlTerminate", true, [&b] { b.methods->mdlTerminate(&b.S); });
}

void BlockHarness::setParameters(const std::vector<ParamPtr>& params) {
  // Only the SimStruct's parameters change; m_def keeps the parameters given to the constructor.
  setParams(*m_block, params);
}

// A width changed after the buffers were made (a dimension method called
// late) would let the block read or write past them.
bool BlockHarness::wiredToCurrentWidths() const {
  if (!m_wired) return false;
  const BlockRecord& b = *m_block;
  if (m_inputs.size() != b.inputs.size() || b.outBuffers.size() != b.outputs.size()) return false;
  for (size_t i = 0; i < b.inputs.size(); ++i) {
    // A width below 1, as an open width is, counts as 1, matching wire().
    if (m_inputs[i].size() != static_cast<size_t>(std::max<int_T>(b.inputs[i].width, 1)))
      return false;
  }
  for (size_t o = 0; o < b.outputs.size(); ++o) {
    if (b.outBuffers[o].size() != static_cast<size_t>(std::max<int_T>(b.outputs[o].width, 1)))
      return false;
  }
  return true;
}

void BlockHarness::wire() {
  BlockRecord& b = *m_block;
  // resize keeps existing input vectors, so values a test already wrote survive a new wiring; new
  // elements start at 0.0.
  m_inputs.resize(b.inputs.size());
  b.inPtrs.resize(b.inputs.size());
  for (size_t i = 0; i < b.inputs.size(); ++i) {
    m_inputs[i].resize(static_cast<size_t>(std::max<int_T>(b.inputs[i].width, 1)), 0.0);
    b.inputs[i].kynInput = m_inputs[i].data();
    // Pointers are rebuilt each time because resizing may move the input data.
    b.inPtrs[i].clear();
    for (const double& x : m_inputs[i]) b.inPtrs[i].push_back(&x);
    b.inputs[i].kynInputPtrs = b.inPtrs[i].data();
  }
  b.outBuffers.resize(b.outputs.size());
  for (size_t o = 0; o < b.outputs.size(); ++o) {
    // assign zero-fills the output buffers, so values from a previous call to outputs() are lost.
    b.outBuffers[o].assign(static_cast<size_t>(std::max<int_T>(b.outputs[o].width, 1)), 0.0);
    b.outputs[o].kynOutput = b.outBuffers[o].data();
  }
  m_wired = true;
}

// The returned reference stays valid only until the next wiring.
std::vector<double>& BlockHarness::input(int port) {
  if (!wiredToCurrentWidths()) wire();
  return m_inputs.at(static_cast<size_t>(port));
}

// No wiring here: before the first wiring, or for a port out of range, at() throws
// std::out_of_range.
const std::vector<double>& BlockHarness::output(int port) const {
  return m_block->outBuffers.at(static_cast<size_t>(port));
}

}  // namespace sim
}  // namespace kyn
