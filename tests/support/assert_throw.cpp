/*
 * Turns a failed library assertion into a thrown KynAssertion carrying its expression, file and
 * line.
 */
#include "assert_throw.h"

#include "support/kassert.h"

namespace {
bool throwingHandler(const char* expression, const char* file, int line) {
  throw KynAssertion(expression, file, line);
}
}  // namespace

void installThrowingAssertHandler() { kynSetAssertHandler(throwingHandler); }
