// The output step every handle-producing block runs around its node: call
// the node with the decoded inputs and write its first output as a handle.
#ifndef KYN_BLOCKS_OUTPUT_STEP_H
#define KYN_BLOCKS_OUTPUT_STEP_H

#include <vector>

#include "simstruc.h"

#include "framework/error_report.h"
#include "framework/node_base.h"

namespace kyn {

// The node in pointer work element 0 (null before mdlStart or after a
// failed one).
NodeBase* nodeOf(SimStruct* S);

// Calls the node's process with inputs and encodes output element 0 to
// output port 0. Any error ends in the error status through report; the
// step then returns normally and the output signal keeps its last value.
// Callers decode their handles first and skip this call on a bad magic
// number.
void runNodeStep(SimStruct* S, const std::vector<WrapperBase*>& inputs,
                 ErrorReporter report = reportFrameworkException);

}  // namespace kyn

#endif
