// The MEX workspaces of the stand-in runtime: variables are copies, kept
// per workspace, replaced by name; names and workspaces are checked.
#include <gtest/gtest.h>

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

}  // namespace
