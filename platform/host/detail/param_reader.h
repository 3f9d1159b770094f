// A dialog parameter of a plug-in block, read from its value in the model
// file into a matrix array of the kind it names.
#ifndef KYN_HOST_DETAIL_PARAM_READER_H
#define KYN_HOST_DETAIL_PARAM_READER_H

#include <string>

#include "detail/json_tree.h"
#include "matrix.h"

namespace kyn::detail {

// A number or a list of numbers is a double (a list of rows a matrix), a
// string a character array, true and false logical; an object with one key
// names the kind: double, int8, logical, complex, sparse or char. Throws
// kyn::sim::ModelError naming origin and place. The caller owns the array.
mxArray* readParameter(const JsonValue& value, const std::string& origin, const std::string& place);

}  // namespace kyn::detail

#endif
