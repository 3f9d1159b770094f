#include "framework/output_step.h"

#include <pthread.h>

#include <algorithm>
#include <new>

#include "framework/handle.h"

namespace kyn {

NodeBase* nodeOf(SimStruct* S) { return static_cast<NodeBase*>(ssGetPWork(S)[0]); }

namespace {

// The key of each thread's input vector. A thread-specific value rather than
// a thread_local variable: in a plug-in, loaded with dlopen, a thread_local
// lives in dynamic thread-local storage, which the leak checker of the
// sanitized builds misreads (it takes a block that happens to lie 16 bytes
// into a page for one with a header of an old C library, and reads through
// that header at exit). Set to kNoKey when no key can be had.
const pthread_key_t kNoKey = static_cast<pthread_key_t>(-1);

pthread_key_t inputsKey() {
  static const pthread_key_t key = [] {
    pthread_key_t made;
    const int failed = pthread_key_create(
        &made, [](void* vector) { delete static_cast<std::vector<WrapperBase*>*>(vector); });
    return failed ? kNoKey : made;
  }();
  return key;
}

// The vector of this thread, made on its first step; null when the system
// has no room for it.
std::vector<WrapperBase*>* threadInputs() {
  const pthread_key_t key = inputsKey();
  if (key == kNoKey) return nullptr;
  auto* inputs = static_cast<std::vector<WrapperBase*>*>(pthread_getspecific(key));
  if (inputs == nullptr) {
    inputs = new (std::nothrow) std::vector<WrapperBase*>();
    if (inputs != nullptr && pthread_setspecific(key, inputs) != 0) {
      delete inputs;
      inputs = nullptr;
    }
  }
  return inputs;
}

}  // namespace

std::vector<WrapperBase*>& stepInputs(std::size_t count) {
  // One per thread: two simulations on two threads of a host never share it.
  // Without room for a thread's own the step fails as any step short of
  // memory does; sharing one would let two threads write it at once.
  std::vector<WrapperBase*>* inputs = threadInputs();
  if (inputs == nullptr) throw std::bad_alloc();
  inputs->resize(count);
  std::fill(inputs->begin(), inputs->end(), nullptr);
  return *inputs;
}

const char* const NO_NODE_MESSAGE = "The block has no node: its start failed.";

void runNodeStep(SimStruct* S, const std::vector<WrapperBase*>& inputs, ErrorReporter report) {
  runNodeStepWith(S, inputs, report, [S](const NodeBase& node) {
    const std::vector<WrapperBase*>& outputs = node.m_outputs;
    encodeHandle(outputs.empty() ? nullptr : outputs[0], ssGetOutputPortRealSignal(S, 0));
  });
}

}  // namespace kyn
