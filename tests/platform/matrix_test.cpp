// The matrix runtime: the kind tests blocks apply to dialog parameters and
// the text read with its truncation.
#include <gtest/gtest.h>

#include <string>

#include "matrix.h"

namespace {

// One row per array kind, giving the array and the answer each kind test should give for it.
struct Kinds {
  const char* name;
  mxArray* array;
  bool numeric, logical, empty, sparse, complex, isDouble, int8, isChar;
};

// The sparse and complex arrays count as numeric doubles, while logical and char count as
// non-numeric. Each row's array is destroyed after its checks.
TEST(Matrix, KindTestsOfEveryParameterKind) {
  Kinds table[] = {
      {"double scalar", mxCreateDoubleScalar(2.5), true, false, false, false, false, true, false,
       false},
      {"empty double", mxCreateDoubleMatrix(0, 0, mxREAL), true, false, true, false, false, true,
       false, false},
      {"complex", mxCreateDoubleMatrix(1, 1, mxCOMPLEX), true, false, false, false, true, true,
       false, false},
      {"sparse", mxCreateSparse(2, 2, 1, mxREAL), true, false, false, true, false, true, false,
       false},
      {"logical", mxCreateLogicalScalar(1), false, true, false, false, false, false, false, false},
      {"int8", mxCreateNumericMatrix(1, 1, mxINT8_CLASS, mxREAL), true, false, false, false, false,
       false, true, false},
      {"char", mxCreateString("abc"), false, false, false, false, false, false, false, true},
  };
  for (const Kinds& k : table) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(mxIsNumeric(k.array), k.numeric);
    EXPECT_EQ(mxIsLogical(k.array), k.logical);
    EXPECT_EQ(mxIsEmpty(k.array), k.empty);
    EXPECT_EQ(mxIsSparse(k.array), k.sparse);
    EXPECT_EQ(mxIsComplex(k.array), k.complex);
    EXPECT_EQ(mxIsDouble(k.array), k.isDouble);
    EXPECT_EQ(mxIsInt8(k.array), k.int8);
    EXPECT_EQ(mxIsChar(k.array), k.isChar);
    mxDestroyArray(k.array);
  }
}

// A null array fails every kind test, counts 0 elements and has null data.
TEST(Matrix, NullArrayFailsEveryTest) {
  EXPECT_FALSE(mxIsNumeric(nullptr));
  EXPECT_FALSE(mxIsChar(nullptr));
  EXPECT_EQ(mxGetNumberOfElements(nullptr), 0u);
  EXPECT_EQ(mxGetData(nullptr), nullptr);
}

// A 2x3 array has 6 elements, so index 5 is the last one. mxGetData and mxGetPr reach the same
// storage, while the duplicate holds the same values in storage of its own.
TEST(Matrix, DataAndElementCount) {
  mxArray* a = mxCreateDoubleMatrix(2, 3, mxREAL);
  EXPECT_EQ(mxGetNumberOfElements(a), 6u);
  EXPECT_EQ(mxGetM(a), 2u);
  EXPECT_EQ(mxGetN(a), 3u);
  static_cast<double*>(mxGetData(a))[5] = 4.0;
  EXPECT_EQ(mxGetPr(a)[5], 4.0);
  mxArray* copy = mxDuplicateArray(a);
  EXPECT_EQ(mxGetPr(copy)[5], 4.0);
  EXPECT_NE(mxGetData(copy), mxGetData(a));
  mxDestroyArray(copy);
  mxDestroyArray(a);

  // "rules.rb" counts 8 elements, one per character, with no terminator counted.
  mxArray* s = mxCreateString("rules.rb");
  EXPECT_EQ(mxGetNumberOfElements(s), 8u);
  mxDestroyArray(s);
}

TEST(Matrix, Int8DataIsBytes) {
  mxArray* a = mxCreateNumericMatrix(1, 1, mxINT8_CLASS, mxREAL);
  static_cast<int8_T*>(mxGetData(a))[0] = -3;
  // Read as unsigned, the first byte of int8(-3) is 253.
  EXPECT_EQ(static_cast<const uint8_T*>(mxGetData(a))[0], 253);
  EXPECT_EQ(mxGetScalar(a), -3.0);
  mxDestroyArray(a);
}

// With the buffer larger than the text, the result is 0 and a NUL-terminated copy.
TEST(Matrix, GetStringCopiesAndTerminates) {
  mxArray* s = mxCreateString("path/to/rules.rb");
  char buffer[200];
  EXPECT_EQ(mxGetString(s, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "path/to/rules.rb");
  mxDestroyArray(s);
}

// 250 characters into a 200-byte buffer: 199 characters and the terminator fit, and the result is
// 1. The 'y' at index 198 is the last character kept, and the 'z' at index 199 is dropped.
TEST(Matrix, GetStringCutsToTheBufferAndSaysSo) {
  std::string longText(250, 'x');
  longText[198] = 'y';
  longText[199] = 'z';
  mxArray* s = mxCreateString(longText.c_str());
  char buffer[200];
  EXPECT_EQ(mxGetString_700(s, buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer), longText.substr(0, 199));
  EXPECT_EQ(buffer[198], 'y');
  mxDestroyArray(s);
}

// For an array that is not char, the result is 1 and the buffer becomes an empty text, overwriting
// "garbage".
TEST(Matrix, GetStringOfANonTextGivesAnEmptyText) {
  mxArray* d = mxCreateDoubleScalar(1.0);
  char buffer[8] = "garbage";
  EXPECT_EQ(mxGetString(d, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "");
  mxDestroyArray(d);
}

// Multi-byte UTF-8 sequences are copied byte for byte, and the result is 0.
TEST(Matrix, GetStringKeepsUtf8Bytes) {
  mxArray* s = mxCreateString("\xc3\xa9t\xc3\xa9.rb");
  char buffer[32];
  EXPECT_EQ(mxGetString(s, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "\xc3\xa9t\xc3\xa9.rb");
  mxDestroyArray(s);
}

}  // namespace
