// The output step every handle-producing block runs around its node: call
// the node with the decoded inputs and write its first output as a handle.
#ifndef KYN_BLOCKS_OUTPUT_STEP_H
#define KYN_BLOCKS_OUTPUT_STEP_H

#include <cstddef>
#include <vector>

#include "simstruc.h"

#include "framework/error_report.h"
#include "framework/node_base.h"

namespace kyn {

// The node in pointer work element 0 (null before mdlStart or after a
// failed one).
NodeBase* nodeOf(SimStruct* S);

// The input vector a block fills and hands to runNodeStep: count null
// elements in storage kept from call to call, so that a step in steady state
// takes nothing from the heap. There is one per plug-in and thread, and the
// next call on that thread reuses it: the host calls one block method at a
// time on its simulation thread, and a node reads its inputs only during
// process. Throws std::bad_alloc when the thread's vector cannot be made.
std::vector<WrapperBase*>& stepInputs(std::size_t count);

// Calls the node's process with inputs and encodes output element 0 to
// output port 0. Any error ends in the error status through report; the
// step then returns normally and the output signal keeps its last value.
// Callers decode their handles first and skip this call on a bad magic
// number.
void runNodeStep(SimStruct* S, const std::vector<WrapperBase*>& inputs,
                 ErrorReporter report = reportFrameworkException);

// The error status of a step whose block has no node (its start failed).
extern const char* const NO_NODE_MESSAGE;

// The output step with write(node) in place of the handle output, for a
// block whose outputs are not handles (the levels block writes doubles).
// Errors of process and of write end in the error status through report.
template <class Writer>
void runNodeStepWith(SimStruct* S, const std::vector<WrapperBase*>& inputs, ErrorReporter report,
                     Writer write) {
  try {
    NodeBase* node = nodeOf(S);
    if (!node) {
      ssSetErrorStatus(S, NO_NODE_MESSAGE);
      return;
    }
    node->process(inputs);
    write(*node);
  } catch (...) {
    report(S);
  }
}

}  // namespace kyn

#endif
