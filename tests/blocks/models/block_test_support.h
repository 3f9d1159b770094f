// Helpers the block tests share: the plug-in folder, the text of a node's
// error and the parameter message with its digit.
#ifndef KYN_TESTS_BLOCKS_BLOCK_TEST_SUPPORT_H
#define KYN_TESTS_BLOCKS_BLOCK_TEST_SUPPORT_H

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/node_base.h"

namespace kyntest {

// Where the harness finds the plug-ins.
inline const std::vector<std::string>& pluginDirs() {
  static const std::vector<std::string> dirs = {KYN_PLUGIN_DIR};
  return dirs;
}

// The text of the std::runtime_error that node.process raises for inputs
// (borrowed), "" when it succeeds.
inline std::string processError(kyn::NodeBase& node, const std::vector<kyn::WrapperBase*>& inputs) {
  try {
    node.process(inputs);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// The parameter check's message naming parameter `digit` ('1' or '2').
inline std::string parameterMessage(char digit) {
  std::string text =
      "The data type and/or complexity of parameter    does not match the information specified in "
      "the S-function Builder dialog. For non-double parameters you will need to cast them using "
      "int8, int16,int32, uint8, uint16, uint32 or boolean.";
  text[46] = digit;
  return text;
}

}  // namespace kyntest

#endif
