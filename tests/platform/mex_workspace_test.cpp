// The MEX workspaces of the stand-in runtime: variables are copies, kept
// per workspace, replaced by name; names and workspaces are checked. Threads
// of a host use them, and set the handlers, at once (CI runs this program
// under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kyn_sfun_abi.h"
#include "mex.h"

namespace {

TEST(MexWorkspace, VariablesAreCopiesKeptByWorkspaceAndName) {
  mxArray* value = mxCreateDoubleScalar(2.5);
  ASSERT_EQ(mexPutVariable("global", "kynTestValue", value), 0);
  mxGetPr(value)[0] = 7.0;  // the workspace holds a copy
  const mxArray* kept = mexGetVariablePtr("global", "kynTestValue");
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept, value);
  EXPECT_EQ(mxGetPr(kept)[0], 2.5);
  EXPECT_EQ(mexGetVariablePtr("base", "kynTestValue"), nullptr);
  EXPECT_EQ(mexGetVariablePtr("caller", "kynTestValue"), nullptr);

  // Replaced by name; the other workspaces keep their own.
  ASSERT_EQ(mexPutVariable("global", "kynTestValue", value), 0);
  EXPECT_EQ(mxGetPr(mexGetVariablePtr("global", "kynTestValue"))[0], 7.0);
  mxArray* text = mxCreateString("x");
  ASSERT_EQ(mexPutVariable("base", "kynTestValue", text), 0);
  mxDestroyArray(text);
  EXPECT_TRUE(mxIsChar(mexGetVariablePtr("base", "kynTestValue")));
  EXPECT_TRUE(mxIsDouble(mexGetVariablePtr("global", "kynTestValue")));
  mxDestroyArray(value);
  // The program without a host reaches the same workspaces as a host hands
  // to its plug-ins.
  EXPECT_EQ(kynOwnGetVariablePtr("global", "kynTestValue"),
            mexGetVariablePtr("global", "kynTestValue"));
}

TEST(MexWorkspace, UnknownWorkspacesAndBadNamesAreRefused) {
  mxArray* value = mxCreateDoubleScalar(1.0);
  EXPECT_EQ(mexPutVariable("local", "ok", value), 1);
  EXPECT_EQ(mexPutVariable(nullptr, "ok", value), 1);
  EXPECT_EQ(mexPutVariable("global", nullptr, value), 1);
  EXPECT_EQ(mexPutVariable("global", "ok", nullptr), 1);
  for (const char* name : {"", "1abc", "_x", "a-b", "a b", "\xc3\xa9t\xc3\xa9",
                           "a123456789012345678901234567890123456789012345678901234567890123"}) {
    EXPECT_EQ(mexPutVariable("global", name, value), 1) << name;
    EXPECT_EQ(mexGetVariablePtr("global", name), nullptr) << name;
  }
  EXPECT_EQ(mexPutVariable(
                "global", "a12345678901234567890123456789012345678901234567890123456789012", value),
            0);  // 63 characters, the longest name
  EXPECT_EQ(mexGetVariablePtr("nowhere", "ok"), nullptr);
  mxDestroyArray(value);
}

// A pointer that mexGetVariablePtr gave keeps its value when the variable is
// replaced: a reader on another thread may still be using it.
TEST(MexWorkspace, AReplacedVariableStaysReadable) {
  mxArray* value = mxCreateDoubleScalar(1.0);
  ASSERT_EQ(mexPutVariable("base", "kynTestKept", value), 0);
  const mxArray* first = mexGetVariablePtr("base", "kynTestKept");
  mxGetPr(value)[0] = 2.0;
  ASSERT_EQ(mexPutVariable("base", "kynTestKept", value), 0);
  mxDestroyArray(value);
  EXPECT_EQ(mxGetPr(mexGetVariablePtr("base", "kynTestKept"))[0], 2.0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(mxGetPr(first)[0], 1.0);
}

// Writers replace one variable over and over while readers read whatever
// they are given; every value read is one that a writer stored, whole.
TEST(MexWorkspace, ThreadsPutAndGetAtOnce) {
  const int writers = 3;
  const int readers = 3;
  const int rounds = 400;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([w, &wrong] {
      for (int i = 0; i < rounds; ++i) {
        // Row i of writer w: two elements that agree with each other.
        mxArray* pair = mxCreateDoubleMatrix(1, 2, mxREAL);
        mxGetPr(pair)[0] = w * rounds + i;
        mxGetPr(pair)[1] = -(w * rounds + i);
        wrong += mexPutVariable("global", "kynTestShared", pair) != 0;
        mxDestroyArray(pair);
      }
    });
  }
  for (int r = 0; r < readers; ++r) {
    threads.emplace_back([&wrong] {
      for (int i = 0; i < rounds; ++i) {
        const mxArray* seen = mexGetVariablePtr("global", "kynTestShared");
        if (seen == nullptr) continue;  // no writer has come yet
        const double* pr = mxGetPr(seen);
        wrong += mxGetNumberOfElements(seen) != 2 || pr[0] != -pr[1];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

[[noreturn]] void throwingHandler(const char* message) { throw std::runtime_error(message); }

// Plug-ins registered while blocks of other simulations raise errors and use
// the workspaces: the handlers are set and read without a race.
TEST(MexWorkspace, HandlersAreSetWhileThreadsUseThem) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&wrong] {
      for (int i = 0; i < 200; ++i) {
        kynSetMexErrorHandler(throwingHandler);
        kynSetWorkspaceHandlers(kynOwnPutVariable, kynOwnGetVariablePtr);
        try {
          mexErrMsgTxt("raised");
          ++wrong;
        } catch (const std::runtime_error& e) {
          wrong += std::string(e.what()) != "raised";
        }
        mxArray* value = mxCreateDoubleScalar(i);
        wrong += mexPutVariable("caller", "kynTestHandlers", value) != 0;
        mxDestroyArray(value);
        wrong += mexGetVariablePtr("caller", "kynTestHandlers") == nullptr;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  kynSetMexErrorHandler(nullptr);
  kynSetWorkspaceHandlers(nullptr, nullptr);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
