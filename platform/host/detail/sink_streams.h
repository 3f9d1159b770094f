// What kynsim shows of the sinks of a run, written as the rows are made, so
// that a run holds the same memory whatever its number of steps:
// - the first sink's table goes to the table stream (standard output) row by
//   row;
// - the tables of the other sinks follow it in model order, so until the
//   run ends their text waits in one temporary file, each table a chain of
//   pieces there, and is then copied out;
// - with an output folder, every sink's CSV file is written as its rows come
//   (while many sinks are open, each file is opened for every piece).
// Each sink holds a bounded text buffer and, before its first row is
// written, a bounded number of rows for the table's column widths
// (SinkTableWriter): 65,536 values for all sinks together, at most 1,000
// rows each (none for a sink whose one row would exceed its share).
#ifndef KYN_HOST_DETAIL_SINK_STREAMS_H
#define KYN_HOST_DETAIL_SINK_STREAMS_H

#include <cstddef>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kyn::detail {

// A text that could not be written: what() is kynsim's message after
// "kynsim: ", such as "cannot write the results to standard output".
class SinkOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SinkStreams {
 public:
  struct Sink {
    std::string name;
    int width;
  };

  // The sinks in model order; steps and lastTime are those of the run (for
  // the widths of the step and time columns); outDir is "" when no CSV
  // files are wanted (else it is made when missing). Throws SinkOutputError.
  SinkStreams(const std::vector<Sink>& sinks, std::size_t steps, double lastTime,
              std::ostream& tables, const std::string& outDir);
  ~SinkStreams();
  SinkStreams(const SinkStreams&) = delete;
  SinkStreams& operator=(const SinkStreams&) = delete;

  // The row sink (its number in the list) receives at time. Throws
  // SinkOutputError; every later call then does nothing.
  void row(std::size_t sink, double time, const double* values);

  // Writes what is held and copies the later tables out; to be called once,
  // after the last row (also after a run that stopped on an error). Throws
  // SinkOutputError.
  void finish();

  // The message of the first failure, "" when there was none.
  const std::string& failure() const { return m_failure; }

 private:
  struct Outputs;

  [[noreturn]] void failed(const std::string& message);

  std::unique_ptr<Outputs> m_outputs;
  std::string m_failure;
};

}  // namespace kyn::detail

#endif
