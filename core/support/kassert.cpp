/*
 * Routes each failed assertion to a handler that any thread may swap at run time; with none
 * installed, the default prints it on stderr.
 */
#include "support/kassert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

bool defaultHandler(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, file, line);
  std::fflush(stderr);
  return false;
}

// Atomic: a thread may install a handler while others check invariants.
std::atomic<KynAssertHandler> g_assertHandler{nullptr};

}  // namespace

KynAssertHandler kynSetAssertHandler(KynAssertHandler handler) {
  return g_assertHandler.exchange(handler);
}

void kynAssertFailed(const char* expression, const char* file, int line) {
  KynAssertHandler handler = g_assertHandler.load();
  if (handler == nullptr) handler = defaultHandler;
  // Abort follows unless the handler returns true; the default returns false, so an unhandled
  // failure always stops the process.
  if (!handler(expression, file, line)) std::abort();
}
