// The common S-function pieces: the parameter message buffer, the numeric
// parameter check and termination.
#include <gtest/gtest.h>

#include <string>

#include "block_testing.h"
#include "framework/node_base.h"
#include "framework/sfun_common.h"
#include "framework/test_simstruct.h"
#include "framework/w_double.h"

namespace {

using kyntest::parameterMessage;
using kyntest::TestSimStruct;

TEST(ParameterMessage, DigitGoesToOffset46) {
  // Four blanks after "parameter" before a digit is written.
  ASSERT_EQ(parameterMessage(' ').size(), 234u);
  // Offsets 35 to 43 hold "parameter" and 44 to 47 the four blanks, so the substring ends in "doe"
  // from offset 48 and the digit replaces the blank at 46.
  EXPECT_EQ(parameterMessage(' ').substr(35, 16), "parameter    doe");
  EXPECT_EQ(std::string(kyn::parameterMessage(2)), parameterMessage('2'));
  const char* text = kyn::parameterMessage(1);
  EXPECT_EQ(std::string(text), parameterMessage('1'));
  EXPECT_EQ(std::string(text, 44, 6), "  1 do");
  // A text handed to the host keeps its digit when another block of the
  // plug-in, on another thread perhaps, fails on its other parameter.
  EXPECT_STREQ(kyn::parameterMessage(2), parameterMessage('2').c_str());
  // The call for parameter 2 above left this text's '1' in place, and asking for 1 again returns
  // the very same pointer, so each digit keeps its own lasting storage.
  EXPECT_EQ(text[46], '1');
  EXPECT_EQ(kyn::parameterMessage(1), text);
}

mxArray* doubleScalar(double x) { return mxCreateDoubleScalar(x); }

mxArray* sparseDouble() { return mxCreateSparse(1, 1, 1, mxREAL); }

// Builds a 1-by-1 int8 array and writes x through its data pointer, giving a test an int8
// parameter with a chosen value.
mxArray* int8Scalar(signed char x) {
  mxArray* a = mxCreateNumericMatrix(1, 1, mxINT8_CLASS, mxREAL);
  *static_cast<signed char*>(mxGetData(a)) = x;
  return a;
}

TEST(NumericParameterCheck, RejectsEachWrongKindWithItsDigit) {
  struct Case {
    const char* name;
    mxArray* (*first)();
    mxArray* (*second)();
    char digit;  // 0: accepted
  };
  // A 2-by-2 double passes while a 0-by-0 fails, so the check needs at least one element, not a
  // scalar; with both parameters wrong the message names '1'.
  const Case cases[] = {
      {"two doubles", [] { return doubleScalar(1); }, [] { return doubleScalar(2); }, 0},
      {"2-by-2 double", [] { return mxCreateDoubleMatrix(2, 2, mxREAL); },
       [] { return doubleScalar(2); }, 0},
      {"logical first", [] { return mxCreateLogicalScalar(1); }, [] { return doubleScalar(2); },
       '1'},
      {"complex second", [] { return doubleScalar(1); },
       [] { return mxCreateDoubleMatrix(1, 1, mxCOMPLEX); }, '2'},
      {"empty first", [] { return mxCreateDoubleMatrix(0, 0, mxREAL); },
       [] { return doubleScalar(2); }, '1'},
      {"sparse second", [] { return doubleScalar(1); }, sparseDouble, '2'},
      {"int8 first", [] { return int8Scalar(3); }, [] { return doubleScalar(2); }, '1'},
      {"text second", [] { return doubleScalar(1); }, [] { return mxCreateString("x"); }, '2'},
      {"both wrong", [] { return mxCreateString("x"); }, [] { return mxCreateString("y"); }, '1'},
  };
  for (const Case& c : cases) {
    // The block takes ownership of both arrays and destroys them at the end of each pass.
    TestSimStruct block({c.first(), c.second()});
    const bool ok = kyn::checkNumericParameters(block.S(), 2);
    if (c.digit == 0) {
      EXPECT_TRUE(ok) << c.name;
      EXPECT_EQ(block.status(), nullptr) << c.name;
    } else {
      EXPECT_FALSE(ok) << c.name;
      ASSERT_NE(block.status(), nullptr) << c.name;
      EXPECT_EQ(std::string(block.status()), parameterMessage(c.digit)) << c.name;
    }
  }
}

// As int8, -3 is the byte 256 - 3 = 253 read unsigned, and -1 is 255; the third argument asks for
// int8, so a double scalar fails with digit '1'.
TEST(NumericParameterCheck, Int8ParametersAndTheirUnsignedFirstByte) {
  TestSimStruct ok({int8Scalar(-3)});
  EXPECT_TRUE(kyn::checkNumericParameters(ok.S(), 1, true));
  EXPECT_EQ(kyn::unsignedByteParameter(ok.S(), 0), 253);
  TestSimStruct minusOne({int8Scalar(-1)});
  EXPECT_EQ(kyn::unsignedByteParameter(minusOne.S(), 0), 255);
  TestSimStruct notInt8({doubleScalar(3)});
  EXPECT_FALSE(kyn::checkNumericParameters(notInt8.S(), 1, true));
  EXPECT_EQ(std::string(notInt8.status()), parameterMessage('1'));
}

TEST(NumericParameterCheck, ElementZeroOfAMatrixIsUsed) {
  mxArray* m = mxCreateDoubleMatrix(2, 2, mxREAL);
  double* d = mxGetPr(m);
  // Index 1 holds 8.0, so getting 7.0 back shows that only index 0 is read.
  d[0] = 7.0;
  d[1] = 8.0;
  TestSimStruct block({m});
  EXPECT_EQ(kyn::doubleParameter(block.S(), 0), 7.0);
}

// Sets the flag it was given when destroyed, so a test can see that terminateNode deleted it.
class Node : public kyn::NodeBase {
 public:
  explicit Node(bool* destroyed) : m_destroyed(destroyed) {}
  ~Node() override { *m_destroyed = true; }
  void process(const std::vector<kyn::WrapperBase*>&) override {}
  bool* m_destroyed;
};

TEST(TerminateNode, DeletesWhatIsSetAndNothingElse) {
  TestSimStruct empty;
  kyn::terminateNode(empty.S(), true);  // nothing started: nothing to do

  TestSimStruct block;
  bool destroyed = false;
  block.pwork()[0] = new Node(&destroyed);
  // Both slots are set, the node in slot 0 and a wrapper in slot 1, so terminateNode has two
  // objects to delete.
  block.pwork()[1] = new kyn::WDouble(1.0);
  // The slots must be cleared here, or the second termination below would delete the same objects
  // again.
  kyn::terminateNode(block.S(), true);
  EXPECT_TRUE(destroyed);
  // A second termination finds nothing to delete twice.
  kyn::terminateNode(block.S(), true);
}

}  // namespace
