// The error that mexErrMsgTxt raises. It derives from nothing, so no block's
// handler for std::exception or for the library's pointer exceptions can stop
// it on its way back to the host.
#ifndef KYN_PLATFORM_MEX_ERROR_H
#define KYN_PLATFORM_MEX_ERROR_H

#include <string>

namespace kyn {
namespace sim {

class MexError {
 public:
  explicit MexError(const char* text) : m_text(text ? text : "") {}
  const std::string& text() const { return m_text; }

 private:
  std::string m_text;  // a copy: the caller's text may live on its stack
};

}  // namespace sim
}  // namespace kyn

#endif
