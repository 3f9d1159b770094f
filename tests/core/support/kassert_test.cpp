/*
 * Checks KYN_ASSERT through its handler: in these tests a failed assertion throws a KynAssertion
 * carrying the expression text, file and line, a handler can let execution go on, and with the
 * handler set to null the process prints and stops.
 */
#include <gtest/gtest.h>

#include "assert_throw.h"
#include "support/kassert.h"

namespace {

int g_ignored = 0;
bool ignoringHandler(const char*, const char*, int) {
  ++g_ignored;
  return true;
}

TEST(KynAssert, ReportsExpressionFileAndLine) {
  try {
    KYN_ASSERT(1 + 1 == 3);
    FAIL() << "assertion did not fire";
  } catch (const KynAssertion& a) {
    EXPECT_EQ("1 + 1 == 3", a.expression);
    EXPECT_NE(std::string::npos, a.file.find("kassert_test.cpp"));
    EXPECT_GT(a.line, 0);
  }
}

// The previous handler is put back before the check, so a failing EXPECT cannot leave later tests
// with assertions ignored; the count of one shows that KYN_ASSERT(true) never reaches the handler.
TEST(KynAssert, HandlerMayIgnoreAndPassingAssertionsCostNothing) {
  KynAssertHandler previous = kynSetAssertHandler(ignoringHandler);
  g_ignored = 0;
  KYN_ASSERT(false);
  KYN_ASSERT(true);
  kynSetAssertHandler(previous);
  EXPECT_EQ(1, g_ignored);
}

TEST(KynAssertDeathTest, DefaultHandlerPrintsAndStops) {
  EXPECT_DEATH(
      {
        kynSetAssertHandler(nullptr);
        KYN_ASSERT(2 < 1);
      },
      "Assertion failed: 2 < 1, file .*kassert_test.cpp, line [0-9]+");
}

}  // namespace
