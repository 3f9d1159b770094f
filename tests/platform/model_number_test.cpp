// Numbers written as text in a model (CSV cells, the strings of values):
// the grammar of the model file's own numbers, the words for what JSON
// cannot write, and overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "detail/model_number.h"

namespace {

using kyn::detail::NumberText;
using kyn::detail::readModelNumber;

// One text and the double it must read as; the value is compared exactly, so each is written to be
// exact or already rounded.
struct Case {
  const char* text;
  double value;
};

TEST(ModelNumber, NumbersAsJsonWritesThemAndBlanksAround) {
  const Case cases[] = {
      {"0", 0.0},        {"-0", -0.0},
      {"7", 7.0},        {"-12", -12.0},
      {"0.5", 0.5},      {"-0.25", -0.25},
      {"1e3", 1000.0},   {"1E-2", 0.01},
      {"2.5e+2", 250.0}, {" 3 ", 3.0},
      {"\t4\t", 4.0},    {"1e308", 1e308},
      {"1e-400", 0.0},   {"123456789012345678901234567890", 1.2345678901234568e29}};
  for (const Case& c : cases) {
    // Preset to a value none of the cases give, so a read that left v untouched would fail.
    double v = -99.0;
    ASSERT_EQ(readModelNumber(c.text, &v), NumberText::Number) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is checked on its own to show "-0"
    // keeps its sign.
    EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.text;
  }
  // The smallest denormal is still told from zero.
  double tiny = 0.0;
  ASSERT_EQ(readModelNumber("5e-324", &tiny), NumberText::Number);
  EXPECT_EQ(tiny, std::numeric_limits<double>::denorm_min());
}

TEST(ModelNumber, WordsForWhatJsonCannotWrite) {
  const double inf = std::numeric_limits<double>::infinity();
  // The words ignore case and, unlike digits, take a leading '+': "+inf" is a number while "+1" is
  // refused below.
  const Case cases[] = {{"inf", inf},   {"-inf", -inf},    {"+inf", inf},       {"Inf", inf},
                        {"-INF", -inf}, {"infinity", inf}, {"-Infinity", -inf}, {" inf ", inf}};
  for (const Case& c : cases) {
    double v = 0.0;
    ASSERT_EQ(readModelNumber(c.text, &v), NumberText::Number) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  // NaN never compares equal to itself, so these are checked with isnan instead of a Case.
  for (const char* nan : {"nan", "NaN", "NAN", " nan\t"}) {
    double v = 0.0;
    ASSERT_EQ(readModelNumber(nan, &v), NumberText::Number) << nan;
    EXPECT_TRUE(std::isnan(v)) << nan;
  }
}

TEST(ModelNumber, OtherTextsAreNoNumbers) {
  const char* const texts[] = {"",     " ",    "0x10", "0X1F", "+1",  ".5",  "5.",    "01",
                               "-",    "1e",   "1e+",  "--1",  "1 2", "1,2", "1.2.3", "x",
                               "infx", "nanx", "-nan", "in",   "1f",  "١",   "0b1",   "1_000"};
  for (const char* text : texts) {
    double v = 42.0;
    EXPECT_EQ(readModelNumber(text, &v), NumberText::NotANumber) << text;
    // On refusal the output is left as it was.
    EXPECT_EQ(v, 42.0) << text;
  }
  // A NUL inside does not end the text.
  double v = 0.0;
  // Built with an explicit length so the NUL stays inside; even a NUL at the end, as in "3\0", is
  // not taken as a blank.
  EXPECT_EQ(readModelNumber(std::string("1\0"
                                        "2",
                                        3),
                            &v),
            NumberText::NotANumber);
  EXPECT_EQ(readModelNumber(std::string("3\0", 2), &v), NumberText::NotANumber);
}

TEST(ModelNumber, BeyondTheLargestDoubleIsAnOverflow) {
  // "1.8e308" lies just above the largest double; "1e-400" above underflows to zero instead.
  for (const char* text : {"1e400", "-1e400", "1.8e308", "2e308", " 1e309 "}) {
    double v = 42.0;
    EXPECT_EQ(readModelNumber(text, &v), NumberText::Overflow) << text;
    EXPECT_EQ(v, 42.0) << text;
  }
  double v = 0.0;
  // The largest double itself is still a plain number.
  ASSERT_EQ(readModelNumber("1.7976931348623157e308", &v), NumberText::Number);
  EXPECT_EQ(v, std::numeric_limits<double>::max());
}

}  // namespace
