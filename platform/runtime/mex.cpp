// The calls a plug-in makes back into its host.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "kyn_sfun_abi.h"
#include "mex.h"
#include "mex_error.h"

namespace {

// Set by the glue when the host registers the plug-in; each plug-in carries
// its own copy of this runtime and so its own handler.
kynMexErrorHandler g_mexErrorHandler = nullptr;

}  // namespace

extern "C" {

kynMexErrorHandler kynSetMexErrorHandler(kynMexErrorHandler handler) {
  kynMexErrorHandler previous = g_mexErrorHandler;
  g_mexErrorHandler = handler;
  return previous;
}

void mexErrMsgTxt(const char* message) {
  if (g_mexErrorHandler) {
    g_mexErrorHandler(message);
    // A handler that returns breaks the promise that this call does not.
    std::fprintf(stderr, "mexErrMsgTxt: the error handler returned: %s\n", message ? message : "");
    std::abort();
  }
  throw kyn::sim::MexError(message);
}

int mexPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vprintf(format, args);
  va_end(args);
  return n;
}

}  // extern "C"
