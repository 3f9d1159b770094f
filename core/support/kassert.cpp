#include "support/kassert.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool defaultHandler(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, file, line);
  std::fflush(stderr);
  return false;
}

KynAssertHandler g_assertHandler = nullptr;

}  // namespace

KynAssertHandler kynSetAssertHandler(KynAssertHandler handler) {
  KynAssertHandler previous = g_assertHandler;
  g_assertHandler = handler;
  return previous;
}

void kynAssertFailed(const char* expression, const char* file, int line) {
  KynAssertHandler handler = g_assertHandler ? g_assertHandler : defaultHandler;
  if (!handler(expression, file, line)) std::abort();
}
