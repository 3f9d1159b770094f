// Running a model: the host's side of the S-function interface.
//
// A Simulation owns one run of a model. It calls the block methods in the
// platform's order:
//   initialize(): mdlInitializeSizes (then its own check of the parameter
//     count) for every block in model order; the line checks; frame data,
//     dimensions and data types propagated along the lines, with the blocks'
//     default methods where a port is still open; mdlInitializeSampleTimes;
//     the data-flow sort; the signals counted against the model's memory
//     budget before their buffers are made.
//   start(): mdlStart in sorted order, with zero-filled work vectors.
//   step(): mdlOutputs of every block whose sample time hits, in sorted order.
//   terminate(): mdlTerminate of every block whose mdlInitializeSizes
//     succeeded, in model order, once.
// The error status is read after every method; the first error stops the
// run, terminates the initialized blocks and is thrown as SimError. Faults of
// the model itself (a missing plug-in, an open input, a width mismatch, a
// loop) are thrown as ModelError.
#ifndef KYN_HOST_SIMULATION_H
#define KYN_HOST_SIMULATION_H

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "model.h"

namespace kyn {
namespace sim {

// An error reported by a block: through its error status, through
// mexErrMsgTxt, or by an exception that escaped one of its methods.
class SimError : public std::runtime_error {
 public:
  SimError(const std::string& block, const std::string& kind, const std::string& method, int step,
           double time, const std::string& text);
  const std::string& block() const { return m_block; }
  const std::string& kind() const { return m_kind; }
  const std::string& method() const { return m_method; }
  int step() const { return m_step; }  // -1 outside the steps
  const std::string& text() const { return m_text; }

 private:
  std::string m_block;
  std::string m_kind;
  std::string m_method;
  int m_step;
  std::string m_text;
};

// What a sink received: one row per step at which it ran (kept when the
// options ask for it, SimOptions::keepSinkRows).
struct SinkRecord {
  int width = 0;
  std::vector<double> times;
  std::vector<std::vector<double>> rows;
};

struct SimOptions {
  std::vector<std::string> pluginDirs;  // searched in order for <kind>.so
  // Keep "block.method" of every method call for trace(). Off by default:
  // the list grows by every call of every step, without bound in a long run.
  bool keepTrace = false;
  // Called with "block.method" before every method call, when set; kynsim
  // prints its --trace through it, so a traced run keeps nothing either.
  std::function<void(const std::string&)> onCall = nullptr;
  // Keep every row each sink receives, for sink() after the run. On by
  // default for programs that read the records; a record grows by a row at
  // every step, so kynsim turns it off and takes the rows through onSinkRow.
  bool keepSinkRows = true;
  // Called with every row a sink receives, as it receives it, when set: the
  // sink's number among the model's sinks (in model order, from 0), the time
  // and the sink's input of `width` values. What it throws stops the run as
  // an error of that sink.
  std::function<void(std::size_t sink, double time, const double* values, int width)> onSinkRow =
      nullptr;
};

struct BlockRecord;

class Simulation {
 public:
  Simulation(Model model, SimOptions options);
  ~Simulation();  // terminates the blocks when the caller did not
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  void initialize();
  void start();
  void step();
  void terminate();  // throws the first error of a terminate method

  // Everything: initialize, start, steps (the model's count when steps < 0),
  // terminate. On an error the blocks are terminated before it is thrown.
  void run(int steps = -1);

  // Offers new dialog parameters to a block's mdlCheckParameters, as a
  // dialog change would, after initialize(). Returns "" when the block
  // accepts them (they then replace the old ones) and the error text when it
  // refuses (the old ones stay).
  std::string checkParameters(const std::string& block, const std::vector<ParamPtr>& params);

  const Model& model() const { return m_model; }
  int stepsDone() const { return m_step; }
  const SinkRecord& sink(const std::string& name) const;  // throws std::out_of_range
  // "block.method" for every method call, in call order, when the options
  // ask to keep them (keepTrace); empty otherwise.
  const std::vector<std::string>& trace() const { return m_trace; }
  // Block names in data-flow order (after initialize).
  std::vector<std::string> sortedOrder() const;
  // Port state after initialize, for tests and reports.
  int inputWidth(const std::string& block, int port) const;
  int outputWidth(const std::string& block, int port) const;
  int inputFrameData(const std::string& block, int port) const;

 private:
  enum class Phase { Created, Initialized, Started, Terminated };
  // The port properties that settle along the lines; they call the blocks'
  // methods through call().
  class PortDimensions;
  class PortDataTypes;

  BlockRecord& record(const std::string& name) const;
  template <class F>
  void call(BlockRecord& b, const char* method, F&& f);
  void createBlocks();
  void initializeSizes();
  void checkLines();
  void propagateFrameData();
  void propagateDimensions();
  void propagateDataTypes();
  void initializeSampleTimes();
  void sortBlocks();
  void checkSignalMemory() const;
  void wireSignals();
  void terminateAll(bool rethrow);
  bool sampleHit(const BlockRecord& b, double t) const;

  Model m_model;
  SimOptions m_options;
  std::vector<std::unique_ptr<BlockRecord>> m_blocks;      // model order
  std::unordered_map<std::string, BlockRecord*> m_byName;  // borrowed from m_blocks
  std::vector<BlockRecord*> m_sorted;                      // borrowed from m_blocks
  std::vector<std::string> m_trace;
  Phase m_phase = Phase::Created;
  int m_step = 0;
  int m_currentStep = -1;  // the step being run, for error reports
};

}  // namespace sim
}  // namespace kyn

#endif
