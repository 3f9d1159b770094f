#include "detail/csv_source.h"

#include <optional>

#include "detail/message_text.h"
#include "detail/model_number.h"

namespace kyn::detail {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isBlankText(const std::string& text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}

// A cell that a header cannot hold: one that reads as a number (or
// overflows), or whose first character is one a number begins with.
bool looksLikeNumber(const std::string& cell) {
  for (char c : cell) {
    if (isBlank(c)) continue;
    if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) return true;
    break;
  }
  double v;
  return readModelNumber(cell, &v) != NumberText::NotANumber;
}

// Reads the file a line at a time, each line a cell at a time. A fault of a
// cell waits for the end of its line, since a row of the wrong width is
// reported before the cells in it, and a first line may still turn out to
// be the header; from a fault on, the rest of a data row is only counted.
class CsvReader {
 public:
  CsvReader(const std::string& path, kyn::sim::SignalTable& values, MemoryBudget& budget)
      : m_path(escapeForMessage(path, kMessagePathBytes)), m_values(values), m_budget(budget) {}

  void read(std::istream& in) {
    char buffer[65536];
    bool start = true;
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      const char* p = buffer;
      const char* end = buffer + in.gcount();
      // A byte-order mark says only that the file is UTF-8; it is no part
      // of the first cell.
      if (start && end - p >= 3 && p[0] == '\xef' && p[1] == '\xbb' && p[2] == '\xbf') p += 3;
      start = false;
      while (p != end) {
        const char* stop = p;
        while (stop != end && *stop != '\n' && *stop != ',') ++stop;
        if (stop != p) {
          m_cell.append(p, stop);
          m_lineHasText = true;
        }
        if (stop == end) break;
        endCell(*stop == '\n');
        p = stop + 1;
      }
    }
    if (m_lineHasText || m_column > 0) endCell(true);
    if (m_values.empty()) throw CsvError("the CSV file '" + m_path + "' holds no values");
  }

 private:
  void endCell(bool lineEnd) {
    if (lineEnd && !m_cell.empty() && m_cell.back() == '\r') m_cell.pop_back();
    ++m_column;
    if (lineEnd && m_column == 1 && isBlankText(m_cell)) {
      // A blank line.
    } else {
      cell();
      if (lineEnd) endRow();
    }
    m_cell.clear();
    if (lineEnd) {
      m_column = 0;
      m_lineHasText = false;
      m_numberLike = false;
      m_fault.reset();
      ++m_row;
    }
  }

  void cell() {
    if (m_headerPossible && looksLikeNumber(m_cell)) m_numberLike = true;
    // Cells beyond the width, or after a fault in the row, are counted only.
    if (m_values.width() > 0 && m_column > m_values.width()) return;
    if (m_fault) return;
    double v = 0.0;
    switch (readModelNumber(m_cell, &v)) {
      case NumberText::Number:
        if (!m_budget.charge(sizeof(double)))
          throw CsvError("the CSV file '" + m_path + "'" + beyondBudget(m_budget.limit()));
        m_values.append(v);
        return;
      case NumberText::Overflow:
        m_fault = cellPlace() + "number overflow parsing " + quoteForMessage(m_cell);
        return;
      case NumberText::NotANumber:
        m_fault = cellPlace() + quoteForMessage(m_cell) + " is not a number";
        return;
    }
  }

  std::string cellPlace() const {
    return m_path + ": row " + std::to_string(m_row) + ", column " + std::to_string(m_column) +
           ": ";
  }

  void endRow() {
    // A first line none of whose cells looks like a number names the
    // columns; it holds no number, so nothing of it was stored.
    const bool header = m_headerPossible && !m_numberLike;
    m_headerPossible = false;
    if (header) return;
    if (m_values.width() == 0) {
      if (m_fault) throw CsvError(*m_fault);
      m_values.setWidth(m_column);
      return;
    }
    if (m_column != m_values.width()) {
      throw CsvError(m_path + ": row " + std::to_string(m_row) + ": " + std::to_string(m_column) +
                     " values, the rows above have " + std::to_string(m_values.width()));
    }
    if (m_fault) throw CsvError(*m_fault);
  }

  std::string m_path;                  // as messages show it
  kyn::sim::SignalTable& m_values;     // borrowed: the table being filled
  MemoryBudget& m_budget;              // borrowed: counts its numbers
  std::string m_cell;                  // the cell being read
  std::size_t m_row = 1;               // the line being read, from 1
  std::size_t m_column = 0;            // cells of the line so far
  bool m_lineHasText = false;          // the line has a character besides commas
  bool m_headerPossible = true;        // no line but blank ones has ended yet
  bool m_numberLike = false;           // a cell of the line so far looks like a number
  std::optional<std::string> m_fault;  // the first fault of the row's cells
};

}  // namespace

void readCsvValues(std::istream& in, const std::string& path, kyn::sim::SignalTable& values,
                   MemoryBudget& budget) {
  CsvReader(path, values, budget).read(in);
}

}  // namespace kyn::detail
