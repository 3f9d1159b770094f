#include "sink_report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kyn {
namespace sim {

namespace {

std::string number(double v, int digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
  return buffer;
}

}  // namespace

void printSinkTable(std::ostream& out, const std::string& name, const SinkRecord& record) {
  out << "sink " << name << " (width " << record.width << ")\n";
  std::vector<std::string> header = {"step", "time"};
  for (int i = 0; i < record.width; ++i) header.push_back(name + "[" + std::to_string(i) + "]");
  // The cells of a row, made afresh for each pass: a table of a long run is
  // never held whole, only its column widths.
  auto rowCells = [&record](size_t k) {
    std::vector<std::string> line = {std::to_string(k), number(record.times[k], 6)};
    for (double v : record.rows[k]) line.push_back(number(v, 6));
    return line;
  };
  std::vector<size_t> widths(header.size(), 0);
  auto widen = [&widths](const std::vector<std::string>& line) {
    for (size_t c = 0; c < line.size() && c < widths.size(); ++c)
      widths[c] = std::max(widths[c], line[c].size());
  };
  auto print = [&out, &widths](const std::vector<std::string>& line) {
    for (size_t c = 0; c < line.size(); ++c) {
      const size_t width = c < widths.size() ? widths[c] : line[c].size();
      out << (c ? "  " : "") << std::string(width - line[c].size(), ' ') << line[c];
    }
    out << "\n";
  };
  widen(header);
  for (size_t k = 0; k < record.rows.size(); ++k) widen(rowCells(k));
  print(header);
  for (size_t k = 0; k < record.rows.size(); ++k) print(rowCells(k));
}

void writeSinkCsv(std::ostream& out, const std::string& name, const SinkRecord& record) {
  out << "time";
  for (int i = 0; i < record.width; ++i) out << "," << name << "[" << i << "]";
  out << "\n";
  for (size_t k = 0; k < record.rows.size(); ++k) {
    out << number(record.times[k], 17);
    for (double v : record.rows[k]) out << "," << number(v, 17);
    out << "\n";
  }
}

}  // namespace sim
}  // namespace kyn
