// A dialog parameter of a plug-in block, read from its value in the model
// file into a matrix array of the kind it names.
#ifndef KYN_HOST_DETAIL_PARAM_READER_H
#define KYN_HOST_DETAIL_PARAM_READER_H

#include <string>

#include "detail/json_tree.h"
#include "detail/memory_budget.h"
#include "matrix.h"

namespace kyn::detail {

// What an array of a dialog parameter takes besides its elements (the
// array's record, the shared pointer to it and its places in the lists of
// parameters), counted in the memory budget with every parameter.
const std::size_t kParameterBytes = 256;

// A number or a list of numbers is a double (a list of rows a matrix), a
// string a character array, true and false logical; an object with one key
// names the kind: double, int8, logical, complex, sparse or char. The array
// is counted in budget (kParameterBytes and its elements) before it is
// made. Throws kyn::sim::ModelError naming origin and place. The caller
// owns the array.
mxArray* readParameter(const JsonValue& value, const std::string& origin, const std::string& place,
                       MemoryBudget& budget);

// Row r of a packed list of rows as a parameter of its own (a 1-by-n
// double), read in place, as readParameter reads the row.
mxArray* readParameterRow(const PackedNumbers& rows, std::size_t r, const std::string& origin,
                          const std::string& place, MemoryBudget& budget);

}  // namespace kyn::detail

#endif
