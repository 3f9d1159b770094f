// The CSV file of a source: one row of comma-separated numbers per step,
// blank lines skipped, and an optional header line first (a first line none
// of whose cells is a number). Cells are numbers as the model file's numbers
// are (detail/model_number.h), with blanks around them allowed.
#ifndef KYN_HOST_DETAIL_CSV_SOURCE_H
#define KYN_HOST_DETAIL_CSV_SOURCE_H

#include <istream>
#include <stdexcept>
#include <string>

#include "signal_table.h"

namespace kyn::detail {

// A fault of the file's contents; the text names the file (as given), the
// row (its line in the file, from 1), the column (from 1) and the cell's
// text.
class CsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the rows of in into values (which sets its width from the first
// row). Throws CsvError for a cell that is no number or a number beyond the
// largest double, a row of another width than the rows above, and a file
// without rows.
void readCsvValues(std::istream& in, const std::string& path, kyn::sim::SignalTable& values);

}  // namespace kyn::detail

#endif
