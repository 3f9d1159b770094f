#include "framework/output_step.h"

#include "framework/handle.h"

namespace kyn {

NodeBase* nodeOf(SimStruct* S) {
  return static_cast<NodeBase*>(ssGetPWork(S)[0]);
}

void runNodeStep(SimStruct* S, const std::vector<WrapperBase*>& inputs, ErrorReporter report) {
  try {
    NodeBase* node = nodeOf(S);
    if (!node) {
      ssSetErrorStatus(S, "The block has no node: its start failed.");
      return;
    }
    node->process(inputs);
    const std::vector<WrapperBase*> outputs = node->m_outputs;
    encodeHandle(outputs.empty() ? nullptr : outputs[0], ssGetOutputPortRealSignal(S, 0));
  } catch (...) {
    report(S);
  }
}

}  // namespace kyn
