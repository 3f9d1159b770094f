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
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> header = {"step", "time"};
  for (int i = 0; i < record.width; ++i) header.push_back(name + "[" + std::to_string(i) + "]");
  cells.push_back(header);
  for (size_t k = 0; k < record.rows.size(); ++k) {
    std::vector<std::string> line = {std::to_string(k), number(record.times[k], 6)};
    for (double v : record.rows[k]) line.push_back(number(v, 6));
    cells.push_back(line);
  }
  std::vector<size_t> widths(header.size(), 0);
  for (const auto& line : cells) {
    for (size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], line[c].size());
  }
  for (const auto& line : cells) {
    for (size_t c = 0; c < line.size(); ++c) {
      out << (c ? "  " : "") << std::string(widths[c] - line[c].size(), ' ') << line[c];
    }
    out << "\n";
  }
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
