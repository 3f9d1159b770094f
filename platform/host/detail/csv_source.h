// The CSV file of a source: one row of comma-separated numbers per step,
// blank lines skipped, a UTF-8 byte-order mark at the start skipped, and an
// optional header line first: a first line none of whose cells looks like
// a number (begins with a sign, a digit or a point, or reads as one). Cells
// are numbers as the model file's numbers are (detail/model_number.h), with
// blanks around them allowed.
//
// The file is read as a stream, a cell at a time: only the numbers are
// kept, eight bytes each, whatever the length of a line.
#ifndef KYN_HOST_DETAIL_CSV_SOURCE_H
#define KYN_HOST_DETAIL_CSV_SOURCE_H

#include <istream>
#include <stdexcept>
#include <string>

#include "detail/memory_budget.h"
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
// row), counting every number in budget before it is stored. Throws
// CsvError for a cell that is no number or a number beyond the largest
// double, a row of another width than the rows above, a file without rows,
// and numbers beyond the budget.
void readCsvValues(std::istream& in, const std::string& path, kyn::sim::SignalTable& values,
                   MemoryBudget& budget);

}  // namespace kyn::detail

#endif
