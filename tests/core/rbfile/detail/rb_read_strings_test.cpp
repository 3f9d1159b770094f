/*
 * Checks the string helpers of the rule-base reader: trimming white space from either end or both,
 * padding on the right to a width, and removing every blank from a string.
 */
#include <gtest/gtest.h>

#include <string>

#include "rbfile/detail/rb_read_strings.h"

TEST(RBReadStrings, TrimFunctions) {
  std::string s = " \t low, small \n";
  trim(s);
  EXPECT_EQ("low, small", s);
  s = "  a ";
  trimLeft(s);
  EXPECT_EQ("a ", s);
  s = "  a ";
  trimRight(s);
  EXPECT_EQ("  a", s);
  s = " \t\n ";
  trim(s);
  EXPECT_EQ("", s);
  // Bytes above 127 are never white space (UTF-8 names keep their ends).
  s = " caf\xC3\xA9\xA0";
  trim(s);
  EXPECT_EQ("caf\xC3\xA9\xA0", s);
}

TEST(RBReadStrings, PadAndRemoveBlanks) {
  EXPECT_EQ("ab   ", padRight("ab", 5));
  // A string longer than the width comes back whole, not cut.
  EXPECT_EQ("abcdef", padRight("abcdef", 3));
  std::string s = " a b  c ";
  EXPECT_EQ("abc", removeBlanks(s));
  // removeBlanks changes its argument in place as well as returning the result.
  EXPECT_EQ("abc", s);
}
