// The base of the block nodes: a node turns the values arriving on its inputs
// into the values of its outputs, and owns those outputs.
#ifndef KYN_BLOCKS_NODE_BASE_H
#define KYN_BLOCKS_NODE_BASE_H

#include <cstddef>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/wrapper_base.h"

namespace kyn {

class NodeBase {
 public:
  NodeBase() : m_outputs(1, nullptr) {}
  // Releases the vector's storage only: each subclass deletes the wrappers
  // it created.
  virtual ~NodeBase() {}
  NodeBase(const NodeBase&) = delete;
  NodeBase& operator=(const NodeBase&) = delete;

  // Checks the number and dynamic types of the borrowed inputs and updates
  // the outputs in place; errors are std::runtime_error.
  virtual void process(const std::vector<WrapperBase*>& inputs) = 0;

  // "'<expected>' value expected. Received '<received>'": the expected name is
  // the type name of the function type T(), the received one the dynamic type
  // name of the object. A null input has no dynamic type and is named "null".
  template <class T>
  static std::string typeMismatchMessage(const WrapperBase* received) {
    return typeMismatchText(typeid(T()).name(), received);
  }
  static std::string typeMismatchText(const char* expectedName, const WrapperBase* received);

  // "Wrong number of input values [class <className>]".
  static std::string wrongCountMessage(const char* className);

  // The input at nIndex as a T, or std::runtime_error with the type message
  // when it is null or of another type.
  template <class T>
  static T* inputAs(const std::vector<WrapperBase*>& inputs, std::size_t nIndex) {
    T* value = dynamic_cast<T*>(inputs[nIndex]);
    if (!value) throw std::runtime_error(typeMismatchMessage<T>(inputs[nIndex]));
    return value;
  }

  // Not owned by the vector: element 0 is what the block writes to its
  // output signal.
  std::vector<WrapperBase*> m_outputs;
};

}  // namespace kyn

#endif
