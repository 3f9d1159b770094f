/*
 * Installs a library assertion handler that prints the failed expression with its file and line to
 * stderr, then aborts.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "support/kassert.h"

namespace {

bool abortOnAssertion(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", expression, file, line);
  std::abort();
}

}  // namespace

void installAbortingAssertHandler() { kynSetAssertHandler(&abortOnAssertion); }
