#include "detail/csv_source.h"

#include <vector>

#include "detail/model_number.h"

namespace kyn::detail {

namespace {

bool isBlankLine(const std::string& line) {
  return line.find_first_not_of(" \t") == std::string::npos;
}

// The cells of a line, split at every comma.
void splitCells(const std::string& line, std::vector<std::string>& cells) {
  cells.clear();
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type comma = line.find(',', start);
    cells.push_back(
        line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return;
    start = comma + 1;
  }
}

// A first line none of whose cells reads as a number (or overflows) names
// the columns.
bool isHeader(const std::vector<std::string>& cells) {
  for (const std::string& cell : cells) {
    double v;
    if (readModelNumber(cell, &v) != NumberText::NotANumber) return false;
  }
  return true;
}

std::string cellPlace(const std::string& path, std::size_t row, std::size_t column) {
  return path + ": row " + std::to_string(row) + ", column " + std::to_string(column) + ": ";
}

}  // namespace

void readCsvValues(std::istream& in, const std::string& path, kyn::sim::SignalTable& values) {
  std::string line;
  std::vector<std::string> cells;
  std::size_t row = 0;
  bool first = true;
  while (std::getline(in, line)) {
    ++row;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (isBlankLine(line)) continue;
    splitCells(line, cells);
    const bool header = first && isHeader(cells);
    first = false;
    if (header) continue;
    if (!values.empty() && cells.size() != values.width()) {
      throw CsvError(path + ": row " + std::to_string(row) + ": " + std::to_string(cells.size()) +
                     " values, the rows above have " + std::to_string(values.width()));
    }
    if (values.empty()) values.setWidth(cells.size());
    for (std::size_t c = 0; c < cells.size(); ++c) {
      double v = 0.0;
      switch (readModelNumber(cells[c], &v)) {
        case NumberText::Number:
          values.append(v);
          break;
        case NumberText::Overflow:
          throw CsvError(cellPlace(path, row, c + 1) + "number overflow parsing " +
                         quoteForMessage(cells[c]));
        case NumberText::NotANumber:
          throw CsvError(cellPlace(path, row, c + 1) + quoteForMessage(cells[c]) +
                         " is not a number");
      }
    }
  }
  if (values.empty()) throw CsvError("the CSV file '" + path + "' holds no values");
}

}  // namespace kyn::detail
