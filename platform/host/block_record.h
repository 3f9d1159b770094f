// The host's record of one block of a running model. Private to the host.
#ifndef KYN_HOST_BLOCK_RECORD_H
#define KYN_HOST_BLOCK_RECORD_H

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model.h"
#include "simstruc.h"
#include "simulation.h"

namespace kyn {
namespace sim {

struct BlockRecord;

// Where an input port takes its signal from.
struct InputLink {
  BlockRecord* source = nullptr;  // borrowed; null while the port is open
  int port = -1;
  const LineDef* line = nullptr;  // borrowed from the model
};

// State of a built-in block, reached through the block's user data.
struct BuiltinState {
  const BlockDef* def = nullptr;  // borrowed from the model
  const int* step = nullptr;      // borrowed: the simulation's step counter
  SinkRecord record;              // sink: what it received, when keepRows
  bool keepRows = true;           // sink: keep its rows in record
  std::size_t sinkIndex = 0;      // sink: its number among the model's sinks
  // sink: called with every row when set; borrowed from the simulation's options
  const std::function<void(std::size_t, double, const double*, int)>* onRow = nullptr;
};

// The SimStruct points at the record itself and into its vectors, so a
// record stays where it was made: the host holds it by unique_ptr.
struct BlockRecord {
  BlockRecord() = default;
  BlockRecord(const BlockRecord&) = delete;
  BlockRecord& operator=(const BlockRecord&) = delete;

  const BlockDef* def = nullptr;            // borrowed from the simulation's model
  std::size_t index = 0;                    // position in the model's blocks
  const kynSFunMethods* methods = nullptr;  // borrowed: the plug-in's or a built-in table
  SimStruct S{};                            // points into the vectors below
  std::vector<kynPort> inputs;
  std::vector<kynPort> outputs;
  std::vector<ParamPtr> params;           // current dialog parameters (shared)
  std::vector<const mxArray*> paramPtrs;  // the same, as the block sees them
  std::vector<void*> pwork;
  std::vector<real_T> rwork;
  std::vector<int_T> iwork;
  std::vector<std::vector<real_T>> outBuffers;     // one per output port
  std::vector<std::vector<const real_T*>> inPtrs;  // one per input port
  std::vector<InputLink> drivers;                  // one per input port
  std::unique_ptr<BuiltinState> builtin;
  std::string hostError;  // text of an interface misuse, kept for the error status
  std::string refusal;    // why the host refused a declaration
  bool inSizes = false;   // inside mdlInitializeSizes: port counts may be set
  bool initialized = false;
  bool terminated = false;
  bool everyStep = false;  // a sample time that hits at every step (inherited or continuous)

  const std::string& name() const { return def->name; }
  bool isBuiltin() const { return builtin != nullptr; }
};

// Method tables of the built-in blocks; null for any other kind.
const kynSFunMethods* builtinMethods(const std::string& kind);

// Points the block's SimStruct at the host and at the record's parameters.
void attachSimStruct(BlockRecord& b, const char* modelName);

// Makes params the block's dialog parameters.
void setParams(BlockRecord& b, const std::vector<ParamPtr>& params);

// Call inside a catch (...) block: the text of the exception in flight.
// Always true, the method having failed.
bool methodThrew(std::string& text);

// Runs one method of the block and tells whether it reported an error, with
// its text: the error status (copied at once), a mexErrMsgTxt text, a
// declaration the host refused, or an exception that left the method. A
// template, so that the call of every step is made directly.
template <class Method>
bool invokeMethod(BlockRecord& b, Method&& method, std::string& text) {
  b.S.kynErrorStatus = nullptr;
  b.hostError.clear();
  b.refusal.clear();
  try {
    method();
  } catch (...) {
    return methodThrew(text);
  }
  // The status text is copied at once: a block only has to keep it alive
  // until the host has read it.
  if (b.S.kynErrorStatus) {
    text = b.S.kynErrorStatus;
    return true;
  }
  if (!b.refusal.empty()) {
    text = b.refusal;
    return true;
  }
  return false;
}

// Zero-filled work vectors of the sizes the block declared; false when a size
// is out of range.
bool allocateWork(BlockRecord& b);

// A port whose width, dimensions and data type are still open.
kynPort openPort();

// True when a port's width and all its dimensions are known.
bool portReady(const kynPort& p);

}  // namespace sim
}  // namespace kyn

#endif
