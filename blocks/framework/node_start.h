// mdlStart of every block: build the node from the dialog parameters and keep
// it in pointer work element 0. An error of the construction goes to the
// error status, and no node is stored.
#ifndef KYN_BLOCKS_NODE_START_H
#define KYN_BLOCKS_NODE_START_H

#include "simstruc.h"

#include "framework/error_report.h"
#include "framework/node_base.h"

namespace kyn {

// make() returns a new node, owned by the block from then on; report runs
// inside the catch block with the exception in flight. Returns whether a node
// was stored.
template <class Factory>
bool startNode(SimStruct* S, Factory make, ErrorReporter report) {
  try {
    NodeBase* node = make();
    ssGetPWork(S)[0] = node;
    return true;
  } catch (...) {
    report(S);
    return false;
  }
}

}  // namespace kyn

#endif
