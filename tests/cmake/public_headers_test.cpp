// Every public header, included as a user does (<kyn/...>), with the user's
// own include folder first on the path and holding files named like the
// library's headers: the library's headers find only each other, and the
// user's files stay the user's (see tests/cmake/CMakeLists.txt).
// The framework's S-function methods are static functions for a block
// source to use; here none is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define KYN_TEST_LIBRARY_HEADERS
#include "all_public_headers.h"
#undef KYN_TEST_LIBRARY_HEADERS
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The program's own headers, named like three of the library's.
#include "array.h"
#include "rulebase.h"
#include "simstruc.h"

static_assert(KYN_TEST_OWN_array_h && KYN_TEST_OWN_rulebase_h && KYN_TEST_OWN_simstruc_h,
              "a program's own headers are its own");

namespace {

// The library through the installed names: the example of the README.
TEST(PublicHeaders, LoadAndComputeThroughThePrefix) {
  const std::string path = std::string(KYN_SOURCE_DIR) + "/examples/rulebases/fan_speed.txt";
  std::unique_ptr<CRuleBase> rb(loadRuleBase(path.c_str(), CExprModel::getDefault()));
  double inputs[] = {75.0, 25.0};
  // Only "me ignor | me" fires, to degree 0.33205 (medium at 75 on <30,60,100>);
  // the centre of gravity of min(0.33205, medium) on 101 points over [0, 100].
  EXPECT_NEAR(44.3586, rb->computeOutput(inputs), 5e-5);
}

}  // namespace
