#include "framework/output_step.h"

#include <algorithm>

#include "framework/handle.h"

namespace kyn {

NodeBase* nodeOf(SimStruct* S) { return static_cast<NodeBase*>(ssGetPWork(S)[0]); }

std::vector<WrapperBase*>& stepInputs(std::size_t count) {
  // One per thread: two simulations on two threads of a host never share it.
  thread_local std::vector<WrapperBase*> inputs;
  inputs.resize(count);
  std::fill(inputs.begin(), inputs.end(), nullptr);
  return inputs;
}

const char* const NO_NODE_MESSAGE = "The block has no node: its start failed.";

void runNodeStep(SimStruct* S, const std::vector<WrapperBase*>& inputs, ErrorReporter report) {
  runNodeStepWith(S, inputs, report, [S](const NodeBase& node) {
    const std::vector<WrapperBase*>& outputs = node.m_outputs;
    encodeHandle(outputs.empty() ? nullptr : outputs[0], ssGetOutputPortRealSignal(S, 0));
  });
}

}  // namespace kyn
