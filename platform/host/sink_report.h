// Showing what the sinks of a run received: a table per sink, or CSV files,
// written row by row as the rows are made.
#ifndef KYN_HOST_SINK_REPORT_H
#define KYN_HOST_SINK_REPORT_H

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "simulation.h"

namespace kyn {
namespace sim {

// Where the text of a table or a CSV file goes, piece by piece. A write
// that fails throws.
class TextOut {
 public:
  virtual ~TextOut() = default;
  virtual void write(const char* data, std::size_t size) = 0;
};

// TextOut to a stream; a stream that fails (a full disk, a closed pipe)
// makes the write throw std::runtime_error.
class StreamTextOut : public TextOut {
 public:
  explicit StreamTextOut(std::ostream& out) : m_out(out) {}
  void write(const char* data, std::size_t size) override;

 private:
  std::ostream& m_out;  // borrowed
};

// Text made in a buffer of its own and handed to a TextOut whenever the
// buffer has reached its capacity. The buffer grows as text comes, so that
// a short text takes no more room than it needs.
class TextBuffer {
 public:
  TextBuffer(TextOut& out, std::size_t capacity)
      : m_out(out), m_capacity(capacity ? capacity : 1) {}

  // At least size chars to write into, valid until commit.
  char* room(std::size_t size);
  void commit(const char* end) { m_used = static_cast<std::size_t>(end - m_buffer.data()); }
  void append(const char* text, std::size_t size);
  void append(const std::string& text) { append(text.data(), text.size()); }
  // Hands what the buffer holds to the TextOut.
  void flush();

 private:
  TextOut& m_out;  // borrowed
  std::size_t m_capacity;
  std::vector<char> m_buffer;  // m_used chars of text, then room
  std::size_t m_used = 0;
};

// A sink's table: a header line "sink NAME (width W)", the column names,
// then one line per row: the row's number, the time and the values,
// right-aligned in columns two blanks apart. Numbers read as printf's "%.6g"
// prints them in the "C" locale, whatever the process's locale.
//
// A column is as wide as its name and its widest cell. Rows are written as
// they come, so the widths are taken from the rows held before the first
// is written: up to holdRows of them (0: none), the header, the number of
// the last row and the time of the last row that the run will make. A
// later cell that is wider still widens its column from its row on.
class SinkTableWriter {
 public:
  // expectedRows and lastTime describe the run (0 rows: nothing known).
  SinkTableWriter(const std::string& name, int width, std::size_t holdRows,
                  std::size_t expectedRows, double lastTime, TextOut& out,
                  std::size_t bufferBytes = 64 * 1024);
  SinkTableWriter(const SinkTableWriter&) = delete;
  SinkTableWriter& operator=(const SinkTableWriter&) = delete;

  // The next row: its time and width values.
  void row(double time, const double* values);
  // The same with count values: a row with fewer ends early, values beyond
  // the columns are written unpadded.
  void rowOf(double time, const double* values, std::size_t count);
  // Writes the rows still held and whatever the buffer holds.
  void finish();

 private:
  void settle();
  void writeRow(std::size_t k, double time, const double* values, std::size_t count);
  std::string headerCell(std::size_t c) const;
  // Widens column c (step, time, then one per value) to hold a cell of size
  // chars and returns its width; 0 for a cell beyond the columns.
  std::size_t widen(std::size_t c, std::size_t size);

  std::string m_name;
  std::size_t m_width;
  std::size_t m_holdRows;
  std::size_t m_stepWidth = 4;  // "step"
  std::size_t m_timeWidth = 4;  // "time"
  // The widest cell so far of each value's column, one byte a column so that
  // a wide signal's table takes little beside it (a number is at most
  // kNumberRoom chars); the column is as wide as that or its name.
  std::vector<unsigned char> m_cellWidths;
  std::vector<double> m_heldTimes;
  std::vector<double> m_heldValues;       // the held rows, one after another
  std::vector<std::size_t> m_heldCounts;  // values of each held row
  std::size_t m_rows = 0;                 // rows written
  bool m_settled = false;
  TextBuffer m_text;
};

// A sink's CSV text: "time,NAME[0],NAME[1],..." then one line per row;
// numbers round-trip (printf's "%.17g" in the "C" locale, whatever the
// process's locale).
class SinkCsvWriter {
 public:
  SinkCsvWriter(const std::string& name, int width, TextOut& out,
                std::size_t bufferBytes = 64 * 1024);
  void row(double time, const double* values);
  void finish() { m_text.flush(); }

 private:
  std::size_t m_width;
  TextBuffer m_text;
};

// The whole table of a recorded sink (every row held for the widths).
void printSinkTable(std::ostream& out, const std::string& name, const SinkRecord& record);

// The whole CSV text of a recorded sink.
void writeSinkCsv(std::ostream& out, const std::string& name, const SinkRecord& record);

}  // namespace sim
}  // namespace kyn

#endif
