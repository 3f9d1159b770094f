/*
 * Starts the test binary by installing the assert handler, then running all registered tests.
 */
#include <gtest/gtest.h>

#include "assert_throw.h"

int main(int argc, char** argv) {
  // Installed before any test runs, so every test sees the handler.
  installThrowingAssertHandler();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
