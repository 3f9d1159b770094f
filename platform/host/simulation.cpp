// The run of a model: creating the blocks, calling their methods in order and
// reading their error status after every call.
#include "simulation.h"

#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <queue>
#include <sstream>

#include "block_record.h"
#include "detail/memory_budget.h"
#include "detail/message_text.h"
#include "plugin_loader.h"
#include "port_propagation.h"

namespace kyn {
namespace sim {

namespace {

// Uses the stream's default formatting of six significant digits, so a time such as 3 * 0.1 prints
// as "0.3" in messages rather than with its rounding error.
std::string formatTime(double t) {
  std::ostringstream s;
  s << t;
  return s.str();
}

// Dimension information that owns its dims.
struct Dims {
  // A Dims that is never filled in stays open: width and numDims both start as DYNAMICALLY_SIZED,
  // and the dims start zeroed.
  int_T width = DYNAMICALLY_SIZED;
  int_T numDims = DYNAMICALLY_SIZED;
  int_T dims[KYN_MAX_PORT_DIMS] = {};

  // What a port with a known width offers its neighbour: its dimensions
  // when they are known, else a vector of its width.
  static Dims of(const kynPort& p) {
    Dims d;
    d.width = p.width;
    // When portReady does not hold, the port has a known width but no dimensions yet, so it offers
    // a one-dimensional vector of that width; for example, a port of width 6 with open dimensions
    // offers {6}.
    if (portReady(p)) {
      d.numDims = p.numDims;
      for (int_T i = 0; i < p.numDims; ++i) d.dims[i] = p.dims[i];
    } else {
      d.numDims = 1;
      d.dims[0] = p.width;
    }
    return d;
  }
  // A one-dimensional vector; for example, vector(4) gives width 4, numDims 1 and dims {4}.
  static Dims vector(int_T width) {
    Dims d;
    d.width = width;
    d.numDims = 1;
    d.dims[0] = width;
    return d;
  }
  // The DimsInfo_T points into this object's own dims array, so the Dims must outlive every use of
  // it; setInput and setOutput keep theirs on the stack until the block's method returns.
  DimsInfo_T info() {
    DimsInfo_T di = {width, numDims, dims, nullptr};
    return di;
  }
  // Copies only the first numDims entries; any later entries of p.dims keep what they held.
  void store(kynPort& p) const {
    p.width = width;
    p.numDims = numDims;
    for (int_T i = 0; i < numDims; ++i) p.dims[i] = dims[i];
  }
};

// Names a line end as 'block:port', for example 'gain:0'.
std::string endpoint(const PortRef& r) {
  return "'" + r.block + ":" + std::to_string(r.port) + "'";
}

// Returns the error rather than throwing it, so callers write `throw widthMismatch(...)` and the
// message is built in one place for the passes and for the final check.
ModelError widthMismatch(const std::string& origin, const LineDef& l, int_T out, int_T in) {
  return ModelError(origin + ": " + l.place + " (" + endpoint(l.from) + " -> " + endpoint(l.to) +
                    "): width " + std::to_string(out) + " at the output, " + std::to_string(in) +
                    " at the input");
}

}  // namespace

// ---------------------------------------------------------------- SimError

SimError::SimError(const std::string& block, const std::string& kind, const std::string& method,
                   int step, double time, const std::string& text)
    : std::runtime_error(
          "block '" + block + "' (" + kind + "), " + method +
          (step >= 0 ? " at step " + std::to_string(step) + " (t = " + formatTime(time) + ")"
                     : "") +
          ": " + text),
      m_block(block),
      m_kind(kind),
      m_method(method),
      m_step(step),
      m_text(text) {}

// ---------------------------------------------------------------- calls

template <class F>
void Simulation::call(BlockRecord& b, const char* method, F&& f) {
  // The entry, such as "gain.mdlOutputs", is built only when a callback or a trace wants it, so a
  // plain run makes no string per call. The callback sees it before the method runs.
  if (m_options.keepTrace || m_options.onCall) {
    const std::string entry = b.name() + "." + method;
    if (m_options.onCall) m_options.onCall(entry);
    if (m_options.keepTrace) m_trace.push_back(entry);
  }
  std::string text;
  // invokeMethod returning true means the method reported an error, with its message in text.
  // Outside step() m_currentStep is -1, so the SimError carries no step or time.
  if (invokeMethod(b, f, text)) {
    throw SimError(b.name(), b.def->kind, method, m_currentStep, m_currentStep * m_model.stepSize,
                   text);
  }
}

// ---------------------------------------------------------------- life cycle

Simulation::Simulation(Model model, SimOptions options)
    : m_model(std::move(model)), m_options(std::move(options)) {}

// Errors from mdlTerminate are dropped here because a destructor must not throw; a run that has
// already terminated returns at once.
Simulation::~Simulation() { terminateAll(false); }

// Each stage needs the ones before it: checkLines fills the drivers that the propagation passes
// and sortBlocks follow, and the settled widths size the memory check and the buffers that
// wireSignals makes.
void Simulation::initialize() {
  if (m_phase != Phase::Created)
    throw std::logic_error("Simulation::initialize: already initialized");
  try {
    createBlocks();
    initializeSizes();
    checkLines();
    propagateFrameData();
    propagateDimensions();
    propagateDataTypes();
    initializeSampleTimes();
    sortBlocks();
    checkSignalMemory();
    wireSignals();
  } catch (...) {
    // Gives every block that finished mdlInitializeSizes its mdlTerminate, then rethrows the
    // original error. The phase is then Terminated, so a failed simulation cannot be initialized
    // again.
    terminateAll(false);
    throw;
  }
  m_phase = Phase::Initialized;
}

void Simulation::start() {
  if (m_phase != Phase::Initialized)
    throw std::logic_error("Simulation::start: initialize first, and start once");
  // The phase is set before any mdlStart runs, so a second call to start() is refused even when
  // this one fails.
  m_phase = Phase::Started;
  try {
    for (BlockRecord* b : m_sorted) {
      if (b->methods->mdlStart) call(*b, "mdlStart", [b] { b->methods->mdlStart(&b->S); });
    }
  } catch (...) {
    terminateAll(false);
    throw;
  }
}

void Simulation::step() {
  if (m_phase != Phase::Started)
    throw std::logic_error("Simulation::step: the simulation is not running");
  // Step k runs at time k times the step size; for example, with a step size of 0.5, step 3 runs
  // at t = 1.5.
  double t = m_step * m_model.stepSize;
  // A step count given with the run can take the time beyond what the
  // model file was checked for.
  if (!std::isfinite(t)) {
    terminateAll(false);
    throw ModelError(m_model.origin + ": step_size: the time of step " + std::to_string(m_step) +
                     " is beyond the largest number");
  }
  // Set for the duration of the outputs, so that a SimError from call names the step and its time,
  // and reset on both paths so that errors from later calls carry no step.
  m_currentStep = m_step;
  try {
    for (BlockRecord* b : m_sorted) {
      // A block without a sample hit at t is not called; its output buffers keep what it last
      // wrote, and readers see those values.
      if (!sampleHit(*b, t)) continue;
      b->S.kynTime = t;
      call(*b, "mdlOutputs", [b] { b->methods->mdlOutputs(&b->S, 0); });
    }
  } catch (...) {
    m_currentStep = -1;
    terminateAll(false);
    throw;
  }
  m_currentStep = -1;
  ++m_step;
}

void Simulation::terminate() { terminateAll(true); }

// The phase is marked first, so a second call, for example from the destructor after a failed run,
// does nothing. Only blocks that passed initializeSizes get mdlTerminate, each at most once. Every
// block is called even when an earlier one throws, and only the first error is kept.
void Simulation::terminateAll(bool rethrow) {
  if (m_phase == Phase::Terminated) return;
  m_phase = Phase::Terminated;
  std::exception_ptr first;
  for (auto& bp : m_blocks) {
    BlockRecord* b = bp.get();
    if (!b->initialized || b->terminated) continue;
    b->terminated = true;
    try {
      call(*b, "mdlTerminate", [b] { b->methods->mdlTerminate(&b->S); });
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (rethrow && first) std::rethrow_exception(first);
}

void Simulation::run(int steps) {
  // A negative count means the model's own number of steps.
  int n = steps < 0 ? m_model.steps : steps;
  // Checked before anything is initialized: for example, three steps with a step size of 1e308 put
  // the last step at 2e308, which overflows to infinity and is refused. A simulation that is
  // already initialized skips initialize, and start() refuses one that has already started.
  if (n > 0 && !std::isfinite((n - 1) * m_model.stepSize)) {
    terminateAll(false);
    throw ModelError(m_model.origin + ": step_size: the time of the last of " + std::to_string(n) +
                     " steps is beyond the largest number");
  }
  if (m_phase == Phase::Created) initialize();
  start();
  for (int i = 0; i < n; ++i) step();
  terminate();
}

bool Simulation::sampleHit(const BlockRecord& b, double t) const {
  if (b.everyStep) return true;
  for (int_T j = 0; j < b.S.kynNumSampleTimes; ++j) {
    double ts = b.S.kynSampleTimes[j];
    double offset = b.S.kynOffsetTimes[j];
    if (ts <= 0.0) return true;  // inherited or continuous: every step
    double k = (t - offset) / ts;
    if (t + 1e-9 * ts >= offset && std::fabs(k - std::nearbyint(k)) < 1e-9) return true;
  }
  return false;
}

// ---------------------------------------------------------------- initialization

void Simulation::createBlocks() {
  // Each kind is looked up once, however many blocks it has.
  std::unordered_map<std::string, const kynSFunMethods*> plugins;
  // Counts sinks in model order, so each sink gets its index among the sinks.
  std::size_t sinks = 0;
  for (const BlockDef& def : m_model.blocks) {
    auto b = std::make_unique<BlockRecord>();
    // Points into m_model.blocks, which the simulation owns; BlockRecord keeps the pointer rather
    // than a copy.
    b->def = &def;
    b->index = m_blocks.size();
    if (def.isBuiltin()) {
      b->methods = builtinMethods(def.kind);
      b->builtin = std::make_unique<BuiltinState>();
      b->builtin->def = &def;
      // Built-in blocks read the current step through this pointer to m_step instead of being
      // handed it on each call.
      b->builtin->step = &m_step;
      if (def.kind == "sink") {
        b->builtin->keepRows = m_options.keepSinkRows;
        b->builtin->sinkIndex = sinks++;
        b->builtin->onRow = &m_options.onSinkRow;
      }
      b->S.kynUserData = b->builtin.get();
    } else {
      // The reference into the map is null the first time a kind is seen, so loadPlugin runs once
      // per kind and later blocks of that kind reuse its methods.
      const kynSFunMethods*& methods = plugins[def.kind];
      if (!methods)
        methods = &loadPlugin(def.kind, m_options.pluginDirs, m_model.origin + ": " + def.place);
      b->methods = methods;
    }
    attachSimStruct(*b, m_model.name.c_str());
    // emplace keeps the first block of a name, so a later block with the same name cannot be found
    // through record().
    m_byName.emplace(def.name, b.get());
    m_blocks.push_back(std::move(b));
  }
}

// inSizes is true only while mdlInitializeSizes runs, and is cleared on both the success and the
// error path. A block is marked initialized only after every check below passes, so a block that
// fails them gets no mdlTerminate.
void Simulation::initializeSizes() {
  for (auto& bp : m_blocks) {
    BlockRecord* b = bp.get();
    b->inSizes = true;
    try {
      call(*b, "mdlInitializeSizes", [b] { b->methods->mdlInitializeSizes(&b->S); });
    } catch (...) {
      b->inSizes = false;
      throw;
    }
    b->inSizes = false;
    const SimStruct& S = b->S;
    auto fail = [&](const std::string& text) {
      throw SimError(b->name(), b->def->kind, "mdlInitializeSizes", -1, 0.0, text);
    };
    // The count the block declares must equal the count the model gives it; for example, a block
    // asking for 2 parameters while the model gives 3 is refused.
    if (S.kynNumSFcnParams != S.kynSFcnParamsCount) {
      fail("the block expects " + std::to_string(S.kynNumSFcnParams) +
           " dialog parameters, the model gives " + std::to_string(S.kynSFcnParamsCount));
    }
    if (S.kynNumContStates != 0 || S.kynNumDiscStates != 0)
      fail("blocks with states need a solver; this host has none");
    // The range also keeps initializeSampleTimes' loop over kynNumSampleTimes within the
    // sample-time arrays of KYN_MAX_SAMPLE_TIMES entries.
    if (S.kynNumSampleTimes < 1 || S.kynNumSampleTimes > KYN_MAX_SAMPLE_TIMES) {
      fail("declares " + std::to_string(S.kynNumSampleTimes) + " sample times (1 to " +
           std::to_string(KYN_MAX_SAMPLE_TIMES) + " are supported)");
    }
    for (size_t i = 0; i < b->inputs.size(); ++i) {
      if (b->inputs[i].complexSignal == COMPLEX_YES)
        fail("input port " + std::to_string(i) + " is complex; signals are real here");
    }
    for (size_t i = 0; i < b->outputs.size(); ++i) {
      if (b->outputs[i].complexSignal == COMPLEX_YES)
        fail("output port " + std::to_string(i) + " is complex; signals are real here");
    }
    // Zero-filled now, so that mdlTerminate finds empty elements even when
    // the run stops before mdlStart.
    if (!allocateWork(*b))
      fail("work vector sizes must be known in mdlInitializeSizes and reasonable");
    b->initialized = true;
  }
}

// Throws out_of_range for an unknown name, which is how a line naming a missing block is reported.
BlockRecord& Simulation::record(const std::string& name) const {
  const auto found = m_byName.find(name);
  if (found == m_byName.end()) throw std::out_of_range("no block named '" + name + "'");
  return *found->second;
}

void Simulation::checkLines() {
  const std::string& origin = m_model.origin;
  // A default InputLink has a null line, which marks an input that is not yet driven.
  for (auto& b : m_blocks) b->drivers.assign(b->inputs.size(), InputLink());
  for (const LineDef& l : m_model.lines) {
    BlockRecord& src = record(l.from.block);
    BlockRecord& dst = record(l.to.block);
    // A negative port fails here as well, before it is cast to size_t below.
    if (l.from.port < 0 || static_cast<size_t>(l.from.port) >= src.outputs.size()) {
      throw ModelError(origin + ": " + l.place + ": block '" + src.name() +
                       "' has no output port " + std::to_string(l.from.port) + " (it has " +
                       std::to_string(src.outputs.size()) + ")");
    }
    if (l.to.port < 0 || static_cast<size_t>(l.to.port) >= dst.inputs.size()) {
      throw ModelError(origin + ": " + l.place + ": block '" + dst.name() + "' has no input port " +
                       std::to_string(l.to.port) + " (it has " + std::to_string(dst.inputs.size()) +
                       ")");
    }
    // Each input has exactly one driver, while an output may feed any number of lines.
    InputLink& link = dst.drivers[static_cast<size_t>(l.to.port)];
    if (link.line) {
      throw ModelError(origin + ": " + l.place + ": input port " + std::to_string(l.to.port) +
                       " of block '" + dst.name() + "' is already driven by " + link.line->place);
    }
    // The link keeps pointers into the blocks and into m_model.lines, which are used until the run
    // ends.
    link.source = &src;
    link.port = l.from.port;
    link.line = &l;
  }
  // After this loop every input has a source, so the passes and sortBlocks can follow drivers[i]
  // without checks.
  for (auto& b : m_blocks) {
    for (size_t i = 0; i < b->drivers.size(); ++i) {
      if (!b->drivers[i].line) {
        throw ModelError(origin + ": " + b->def->place + ": input port " + std::to_string(i) +
                         " is not connected");
      }
    }
  }
}

// A single pass in model order. An inherited input takes its driver's frame setting, with the raw
// value 1 meaning yes and anything else, including a driver that is itself still inherited,
// meaning no.
void Simulation::propagateFrameData() {
  const unsigned int inherited = kynFrameField(FRAME_INHERITED);
  for (auto& bp : m_blocks) {
    BlockRecord* b = bp.get();
    for (size_t i = 0; i < b->inputs.size(); ++i) {
      if (b->inputs[i].frameData != inherited) continue;
      const InputLink& link = b->drivers[i];
      Frame_T frame = link.source->outputs[static_cast<size_t>(link.port)].frameData == 1u
                          ? FRAME_YES
                          : FRAME_NO;
      // The block's method, if any, is offered the value first; if it leaves the port inherited,
      // the host stores the value itself.
      if (b->methods->mdlSetInputPortFrameData) {
        int_T port = static_cast<int_T>(i);
        call(*b, "mdlSetInputPortFrameData",
             [b, port, frame] { b->methods->mdlSetInputPortFrameData(&b->S, port, frame); });
      }
      if (b->inputs[i].frameData == inherited) b->inputs[i].frameData = kynFrameField(frame);
    }
  }
  // Outputs that nothing settled become non-frame, so that no port stays inherited.
  for (auto& b : m_blocks) {
    for (kynPort& p : b->outputs) {
      if (p.frameData == inherited) p.frameData = kynFrameField(FRAME_NO);
    }
  }
}

// ---------------------------------------------------------------- dimensions and data types

// Dimensions settle when the width and every dimension are known; a known
// width is enough to teach the other end of a line, and two known widths must
// agree. A block without a dimension method takes what it is handed.
class Simulation::PortDimensions : public PortProperty {
 public:
  explicit PortDimensions(Simulation& sim) : m_sim(sim) {}

  // Plural, to fit the message "the port dimensions do not settle".
  const char* name() const override { return "dimensions"; }
  bool settled(const kynPort& p) const override { return portReady(p); }
  // A width of at least zero is enough to teach, even while the dimensions are still open.
  bool teaches(const kynPort& p) const override { return p.width >= 0; }

  void checkAgreement(const LineDef& line, const kynPort& out, const kynPort& in) const override {
    // The ends are compared only once both widths are known; an open end cannot disagree.
    if (out.width >= 0 && in.width >= 0 && out.width != in.width) {
      throw widthMismatch(m_sim.m_model.origin, line, out.width, in.width);
    }
  }

  void learnInput(BlockRecord& b, int_T port, const kynPort& driver) override {
    setInput(b, port, Dims::of(driver));
  }
  void learnOutput(BlockRecord& b, int_T port, const kynPort& reader) override {
    setOutput(b, port, Dims::of(reader));
  }

  // For example, a port of width 3 with open dimensions is offered the vector {3}, and a port with
  // an open width is offered a scalar. Whatever the block still leaves open is stored directly, so
  // that every call to applyDefaults settles the block and the passes make progress.
  void applyDefaults(BlockRecord& b) override {
    if (b.methods->mdlSetDefaultPortDimensionInfo) {
      m_sim.call(b, "mdlSetDefaultPortDimensionInfo",
                 [&b] { b.methods->mdlSetDefaultPortDimensionInfo(&b.S); });
    }
    // Whatever is still open becomes a vector of its width, or a scalar:
    // offered to the block first, then stored when the block leaves it open.
    for (size_t i = 0; i < b.inputs.size(); ++i) {
      if (!portReady(b.inputs[i])) setInput(b, static_cast<int_T>(i), fallback(b.inputs[i]));
      if (!portReady(b.inputs[i])) fallback(b.inputs[i]).store(b.inputs[i]);
    }
    for (size_t i = 0; i < b.outputs.size(); ++i) {
      if (!portReady(b.outputs[i])) setOutput(b, static_cast<int_T>(i), fallback(b.outputs[i]));
      if (!portReady(b.outputs[i])) fallback(b.outputs[i]).store(b.outputs[i]);
    }
  }

 private:
  // A width that is still open falls back to 1, a scalar.
  static Dims fallback(const kynPort& p) { return Dims::vector(p.width >= 0 ? p.width : 1); }

  // Without a method the host stores the dimensions itself; with one, the block decides what to
  // store, and it may store something else or nothing.
  void setInput(BlockRecord& b, int_T port, Dims d) {
    if (!b.methods->mdlSetInputPortDimensionInfo) {
      d.store(b.inputs[static_cast<size_t>(port)]);
      return;
    }
    // di points into d, a parameter of this frame that outlives the call below.
    DimsInfo_T di = d.info();
    m_sim.call(b, "mdlSetInputPortDimensionInfo",
               [&b, port, &di] { b.methods->mdlSetInputPortDimensionInfo(&b.S, port, &di); });
  }

  void setOutput(BlockRecord& b, int_T port, Dims d) {
    if (!b.methods->mdlSetOutputPortDimensionInfo) {
      d.store(b.outputs[static_cast<size_t>(port)]);
      return;
    }
    DimsInfo_T di = d.info();
    m_sim.call(b, "mdlSetOutputPortDimensionInfo",
               [&b, port, &di] { b.methods->mdlSetOutputPortDimensionInfo(&b.S, port, &di); });
  }

  // Reached through the simulation, for call() and for the model's origin in messages.
  Simulation& m_sim;  // borrowed: the run whose ports settle
};

// A data type settles when it is no longer dynamic and teaches from then on.
// Ends of different types are left to the check that every signal is double.
class Simulation::PortDataTypes : public PortProperty {
 public:
  explicit PortDataTypes(Simulation& sim) : m_sim(sim) {}

  const char* name() const override { return "data types"; }
  bool settled(const kynPort& p) const override { return p.dataType != DYNAMICALLY_TYPED; }
  bool teaches(const kynPort& p) const override { return settled(p); }
  // Disagreement between types is left to propagateDataTypes, which requires double at every port.
  void checkAgreement(const LineDef&, const kynPort&, const kynPort&) const override {}

  // The type is captured by value, so the lambda does not read driver while the block's method
  // changes the ports.
  void learnInput(BlockRecord& b, int_T port, const kynPort& driver) override {
    const DTypeId type = driver.dataType;
    if (!b.methods->mdlSetInputPortDataType) {
      b.inputs[static_cast<size_t>(port)].dataType = type;
      return;
    }
    m_sim.call(b, "mdlSetInputPortDataType",
               [&b, port, type] { b.methods->mdlSetInputPortDataType(&b.S, port, type); });
  }

  void learnOutput(BlockRecord& b, int_T port, const kynPort& reader) override {
    const DTypeId type = reader.dataType;
    if (!b.methods->mdlSetOutputPortDataType) {
      b.outputs[static_cast<size_t>(port)].dataType = type;
      return;
    }
    m_sim.call(b, "mdlSetOutputPortDataType",
               [&b, port, type] { b.methods->mdlSetOutputPortDataType(&b.S, port, type); });
  }

  // What the block's default method leaves open becomes double.
  void applyDefaults(BlockRecord& b) override {
    // Runs before the host's default, so a block can choose its own types before anything left
    // open becomes SS_DOUBLE.
    if (b.methods->mdlSetDefaultPortDataTypes) {
      m_sim.call(b, "mdlSetDefaultPortDataTypes",
                 [&b] { b.methods->mdlSetDefaultPortDataTypes(&b.S); });
    }
    for (kynPort& p : b.inputs) {
      if (!settled(p)) p.dataType = SS_DOUBLE;
    }
    for (kynPort& p : b.outputs) {
      if (!settled(p)) p.dataType = SS_DOUBLE;
    }
  }

 private:
  Simulation& m_sim;  // borrowed: the run whose ports settle
};

void Simulation::propagateDimensions() {
  PortDimensions dimensions(*this);
  // Throws ModelError when the passes do not settle within their bound.
  settlePorts(m_blocks, dimensions, m_model.origin);
  // A block's methods and defaults may choose widths of their own after a
  // line has been crossed, so its two ends can still disagree.
  for (auto& b : m_blocks) {
    for (size_t i = 0; i < b->inputs.size(); ++i) {
      const InputLink& link = b->drivers[i];
      int_T out = link.source->outputs[static_cast<size_t>(link.port)].width;
      // Every line is compared here, after all defaults, whichever end chose its width.
      if (out != b->inputs[i].width)
        throw widthMismatch(m_model.origin, *link.line, out, b->inputs[i].width);
    }
  }
}

void Simulation::propagateDataTypes() {
  PortDataTypes dataTypes(*this);
  settlePorts(m_blocks, dataTypes, m_model.origin);
  for (auto& b : m_blocks) {
    for (size_t i = 0; i < b->inputs.size(); ++i) {
      // Any type other than SS_DOUBLE is refused, whether a block chose it or learnt it across a
      // line.
      if (b->inputs[i].dataType != SS_DOUBLE) {
        throw ModelError(m_model.origin + ": " + b->def->place + ": input port " +
                         std::to_string(i) + " has data type " +
                         std::to_string(b->inputs[i].dataType) + "; signals are double here");
      }
    }
    for (size_t i = 0; i < b->outputs.size(); ++i) {
      if (b->outputs[i].dataType != SS_DOUBLE) {
        throw ModelError(m_model.origin + ": " + b->def->place + ": output port " +
                         std::to_string(i) + " has data type " +
                         std::to_string(b->outputs[i].dataType) + "; signals are double here");
      }
    }
  }
}

void Simulation::initializeSampleTimes() {
  // NaN marks an entry the block never set, since no valid sample time or offset is NaN.
  const double unset = std::numeric_limits<double>::quiet_NaN();
  for (auto& bp : m_blocks) {
    BlockRecord* b = bp.get();
    for (int_T j = 0; j < KYN_MAX_SAMPLE_TIMES; ++j) {
      b->S.kynSampleTimes[j] = unset;
      b->S.kynOffsetTimes[j] = 0.0;
    }
    // The block fills in the sample times it declared in mdlInitializeSizes; only those entries
    // are checked below.
    call(*b, "mdlInitializeSampleTimes", [b] { b->methods->mdlInitializeSampleTimes(&b->S); });
    for (int_T j = 0; j < b->S.kynNumSampleTimes; ++j) {
      double ts = b->S.kynSampleTimes[j];
      double offset = b->S.kynOffsetTimes[j];
      std::string which = "sample time " + std::to_string(j);
      auto fail = [&](const std::string& text) {
        throw SimError(b->name(), b->def->kind, "mdlInitializeSampleTimes", -1, 0.0, text);
      };
      if (std::isnan(ts)) fail(which + " was not set");
      // INHERITED_SAMPLE_TIME is the only negative value allowed.
      if (ts < 0.0 && ts != INHERITED_SAMPLE_TIME) fail(which + " is negative");
      // For example, with ts 0.5 an offset of 0.25 passes and an offset of 0.5 fails; a negated
      // comparison also rejects a NaN offset.
      if (ts > 0.0 && !(offset >= 0.0 && offset < ts))
        fail(which + ": the offset must lie in [0, sample time)");
      // One inherited or continuous entry is enough to make the block run at every step, and
      // sampleHit then skips its checks.
      if (ts <= 0.0) b->everyStep = true;  // inherited or continuous
    }
  }
}

void Simulation::sortBlocks() {
  // Kahn's order over the lines into direct-feedthrough inputs; among the
  // blocks that are free to run, model order decides (the smallest index
  // waiting in the heap).
  size_t n = m_blocks.size();
  // An input without direct feedthrough adds no edge, so its driver may run after the block that
  // reads it.
  std::vector<size_t> pending(n, 0);
  std::vector<std::vector<size_t>> next(n);
  for (size_t k = 0; k < n; ++k) {
    BlockRecord* b = m_blocks[k].get();
    for (size_t i = 0; i < b->inputs.size(); ++i) {
      if (!b->inputs[i].directFeedThrough) continue;
      // Two feedthrough inputs from the same source make two edges, and pending counts both; each
      // is released when the source runs. For example, with A driving B, B at index 0 and A at
      // index 1, A runs first and then B.
      next[b->drivers[i].source->index].push_back(k);
      ++pending[k];
    }
  }
  std::vector<bool> done(n, false);
  std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> free;
  for (size_t k = 0; k < n; ++k) {
    if (pending[k] == 0) free.push(k);
  }
  m_sorted.clear();
  while (!free.empty()) {
    const size_t k = free.top();
    free.pop();
    done[k] = true;
    m_sorted.push_back(m_blocks[k].get());
    for (size_t j : next[k]) {
      if (--pending[j] == 0) free.push(j);
    }
  }
  // Every block was placed, so there is no loop.
  if (m_sorted.size() == n) return;

  // A loop: walk backwards along direct-feedthrough inputs from a blocked
  // block until a block repeats, and report that cycle.
  size_t k = 0;
  while (done[k]) ++k;
  std::vector<size_t> path;
  std::vector<int> seenAt(n, -1);
  while (seenAt[k] < 0) {
    seenAt[k] = static_cast<int>(path.size());
    path.push_back(k);
    BlockRecord* b = m_blocks[k].get();
    for (size_t i = 0; i < b->inputs.size(); ++i) {
      size_t s = b->drivers[i].source->index;
      if (b->inputs[i].directFeedThrough && !done[s]) {
        k = s;
        break;
      }
    }
  }
  // path[p + 1] drives path[p], and k drives the last block of the path. A
  // long loop is named by its first blocks and the count of the others, so
  // that the message stays one readable line.
  const size_t kShown = 10;
  // The loop starts where k was first seen; the blocks of the path before that position only lead
  // into it.
  const size_t first = static_cast<size_t>(seenAt[k]);
  const size_t blocks = path.size() - first;
  auto named = [this](size_t b) {
    return kyn::detail::quoteForMessage(m_blocks[b]->name(), kyn::detail::kMessageNameBytes);
  };
  std::string cycle = named(k);
  // Names at most nine blocks after k, so ten in all. For example, a loop of 25 blocks names ten,
  // then "... 15 more blocks ...", then k again.
  for (size_t p = path.size(); p-- > first + 1 && path.size() - p < kShown;)
    cycle += " -> " + named(path[p]);
  if (blocks > kShown) cycle += " -> ... " + std::to_string(blocks - kShown) + " more blocks ...";
  cycle += " -> " + named(k);
  throw ModelError(m_model.origin + ": a data-flow loop: " + cycle +
                   " (every input has direct feedthrough, so no block of the loop can run first)");
}

// What wireSignals makes, counted against what the model's tables leave of
// its budget: a buffer of eight bytes a value at every output port, and at
// every input port of a plug-in a pointer per value.
void Simulation::checkSignalMemory() const {
  // The budget starts with what the tables already take, so signals get only what they leave.
  kyn::detail::MemoryBudget budget(m_model.memoryBudget);
  budget.adopt(m_model.tableBytes);
  auto charge = [&](const BlockRecord& b, const char* side, std::size_t port, int_T width,
                    std::size_t bytes) {
    // An open or zero width is charged as one value, since wireSignals always makes a buffer of at
    // least one value; for example, an output of width 1000 charges 8000 bytes.
    const std::size_t values = static_cast<std::size_t>(std::max<int_T>(width, 1));
    if (!budget.charge(values * bytes)) {
      throw ModelError(m_model.origin + ": " + b.def->place + ": " + side + " port " +
                       std::to_string(port) + " of width " + std::to_string(width) +
                       kyn::detail::beyondBudget(budget.limit()));
    }
  };
  for (const auto& b : m_blocks) {
    for (std::size_t o = 0; o < b->outputs.size(); ++o)
      charge(*b, "output", o, b->outputs[o].width, sizeof(real_T));
    // Built-in blocks get no pointer per value (see wireSignals), so only their outputs are
    // charged.
    if (b->isBuiltin()) continue;
    for (std::size_t i = 0; i < b->inputs.size(); ++i)
      charge(*b, "input", i, b->inputs[i].width, sizeof(const real_T*));
  }
}

void Simulation::wireSignals() {
  // Every output buffer is made before any input points into it, and no buffer is resized
  // afterwards, so the pointers taken below stay valid for the run.
  for (auto& b : m_blocks) {
    b->outBuffers.resize(b->outputs.size());
    for (size_t o = 0; o < b->outputs.size(); ++o) {
      // Zero-filled and at least one value long, so every port has a buffer to point at before any
      // block writes to it.
      b->outBuffers[o].assign(static_cast<size_t>(std::max<int_T>(b->outputs[o].width, 1)), 0.0);
      b->outputs[o].kynOutput = b->outBuffers[o].data();
    }
  }
  for (auto& b : m_blocks) {
    b->inPtrs.resize(b->inputs.size());
    for (size_t i = 0; i < b->inputs.size(); ++i) {
      const InputLink& link = b->drivers[i];
      const std::vector<real_T>& buffer = link.source->outBuffers[static_cast<size_t>(link.port)];
      b->inputs[i].kynInput = buffer.data();
      b->inPtrs[i].clear();
      // The built-in blocks read their inputs as contiguous signals; a
      // pointer per element of a wide signal would only take room.
      for (int_T e = 0; !b->isBuiltin() && e < b->inputs[i].width; ++e)
        b->inPtrs[i].push_back(&buffer[static_cast<size_t>(e)]);
      // A built-in block or a zero-width input still gets one pointer, so kynInputPtrs is never an
      // empty array.
      if (b->inPtrs[i].empty()) b->inPtrs[i].push_back(buffer.data());
      b->inputs[i].kynInputPtrs = b->inPtrs[i].data();
    }
  }
}

// ---------------------------------------------------------------- services for tests and reports

std::string Simulation::checkParameters(const std::string& block,
                                        const std::vector<ParamPtr>& params) {
  // Allowed only between initialize and termination, while the blocks exist.
  if (m_phase != Phase::Initialized && m_phase != Phase::Started) {
    throw std::logic_error("Simulation::checkParameters: the simulation is not initialized");
  }
  BlockRecord& b = record(block);
  std::vector<ParamPtr> oldParams = b.params;
  // The new parameters are set before mdlCheckParameters, which checks the ones the block holds;
  // without that method they are kept unchecked.
  setParams(b, params);
  if (!b.methods->mdlCheckParameters) return "";
  BlockRecord* bp = &b;
  try {
    call(b, "mdlCheckParameters", [bp] { bp->methods->mdlCheckParameters(&bp->S); });
    return "";
  } catch (const SimError& e) {
    // A rejected set is replaced by the old one, and the block's message is returned; an empty
    // string means accepted.
    setParams(b, oldParams);
    return e.text();
  }
}

const SinkRecord& Simulation::sink(const std::string& name) const {
  BlockRecord& b = record(name);
  // Throws out_of_range for an unknown name too, through record().
  if (b.def->kind != "sink") throw std::out_of_range("block '" + name + "' is not a sink");
  return b.builtin->record;
}

std::vector<std::string> Simulation::sortedOrder() const {
  std::vector<std::string> names;
  // Empty until sortBlocks has run.
  for (const BlockRecord* b : m_sorted) names.push_back(b->name());
  return names;
}

int Simulation::inputWidth(const std::string& block, int port) const {
  // at() throws out_of_range for a port beyond the block's ports; a negative port converts to a
  // huge index and fails the same way.
  return record(block).inputs.at(static_cast<size_t>(port)).width;
}

int Simulation::outputWidth(const std::string& block, int port) const {
  return record(block).outputs.at(static_cast<size_t>(port)).width;
}

int Simulation::inputFrameData(const std::string& block, int port) const {
  // The raw field as stored, not a Frame_T value.
  return static_cast<int>(record(block).inputs.at(static_cast<size_t>(port)).frameData);
}

}  // namespace sim
}  // namespace kyn
