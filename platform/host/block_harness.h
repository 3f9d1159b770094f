// Drives the methods of one block directly, outside any model: for tests of
// a block's S-function methods one at a time (a frame setting stored, the
// default dimensions chosen, the parameter check on given parameters, the
// pointer work vector after mdlStart).
#ifndef KYN_HOST_BLOCK_HARNESS_H
#define KYN_HOST_BLOCK_HARNESS_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model.h"
#include "simstruc.h"

namespace kyn {
namespace sim {

struct BlockRecord;

class BlockHarness {
 public:
  // Loads the plug-in <kind>.so (or takes the built-in kind) for a block
  // named "block" with the given dialog parameters. Throws ModelError.
  BlockHarness(const std::string& kind, const std::vector<ParamPtr>& params,
               const std::vector<std::string>& pluginDirs);
  // Calls mdlTerminate when mdlInitializeSizes succeeded and terminate()
  // was not called.
  ~BlockHarness();
  BlockHarness(const BlockHarness&) = delete;
  BlockHarness& operator=(const BlockHarness&) = delete;

  SimStruct* S();
  const kynSFunMethods& methods() const;

  // Each calls one method and returns the error it reported ("" when none):
  // its error status, a mexErrMsgTxt text or an escaped exception's text.
  // Calling a method the block does not have throws std::logic_error.
  std::string initializeSizes();  // also allocates zero-filled work vectors
  std::string checkParameters();
  std::string initializeSampleTimes();
  std::string setInputPortDimensionInfo(int port, int width, const std::vector<int>& dims);
  std::string setOutputPortDimensionInfo(int port, int width, const std::vector<int>& dims);
  std::string setDefaultPortDimensionInfo();
  std::string setInputPortFrameData(int port, int frameData);
  std::string setInputPortDataType(int port, int dataType);
  std::string setOutputPortDataType(int port, int dataType);
  std::string setDefaultPortDataTypes();
  std::string start();
  std::string outputs();  // wires the signals first when needed
  std::string terminate();

  // New dialog parameters, as a dialog change gives them (no check is run).
  void setParameters(const std::vector<ParamPtr>& params);

  // Signal buffers sized from the current port widths (an open width counts
  // as 1); input() and outputs() wire them again whenever a width has changed
  // since (input values already written are kept). Inputs are written by the
  // test before outputs(), outputs read after.
  void wire();
  std::vector<double>& input(int port);
  const std::vector<double>& output(int port) const;

 private:
  std::string invoke(const char* name, bool present, const std::function<void()>& method);
  bool wiredToCurrentWidths() const;

  BlockDef m_def;
  std::unique_ptr<BlockRecord> m_block;
  std::vector<std::vector<double>> m_inputs;
  bool m_wired = false;
  bool m_sized = false;
  bool m_terminated = false;
};

}  // namespace sim
}  // namespace kyn

#endif
