// Number texts that mean the same in every process: "%g" and "%f" forms
// with a decimal point whatever the locale, the shortest "%g" form that reads
// back exactly, and decimal numerals read with range errors settled.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <string>

#include "comma_locale.h"
#include "support/detail/number_text.h"

using kyn::detail::formatFixed;
using kyn::detail::formatGeneral;
using kyn::detail::formatRoundTrip;
using kyn::detail::parseDecimal;
using kyn::detail::roundTripPrecision;
using kyn::detail::scanDecimal;

namespace {

const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(NumberText, GeneralAndFixedFormsAreThoseOfPrintf) {
  struct Case {
    double value;
    int precision;
    const char* general;
  };
  // By hand from the rules of %g: six significant digits, trailing zeros
  // dropped, an exponent of at least two digits below 1e-4 and from 1e6.
  const Case cases[] = {
      {0.4, 6, "0.4"},         {151, 6, "151"},        {1000000, 6, "1e+06"},
      {0.00001, 6, "1e-05"},   {0.0001, 6, "0.0001"},  {0.123456789, 6, "0.123457"},
      {-0.0, 6, "-0"},         {-2.5, 6, "-2.5"},      {123456789, 17, "123456789"},
      {1234.5678, 0, "1e+03"}, {kInf, 6, "inf"},       {-kInf, 6, "-inf"},
      {1e300, 6, "1e+300"},    {999999.5, 6, "1e+06"}, {0.1 + 0.2, 17, "0.30000000000000004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.general);
    EXPECT_EQ(c.general, formatGeneral(c.value, c.precision));
  }
  EXPECT_EQ("0.500000", formatFixed(0.5, 6));
  EXPECT_EQ("-2.250000", formatFixed(-2.25, 6));
  EXPECT_EQ("0.000000", formatFixed(0.0, 6));
  EXPECT_EQ("100000000000000000000.00", formatFixed(1e20, 2));
  // The longest fixed text of a double fits.
  EXPECT_EQ(309u + 7u, formatFixed(std::numeric_limits<double>::max(), 6).size());
}

TEST(NumberText, RoundTripFormKeepsSixDigitsWhereTheyAreExact) {
  struct Case {
    double value;
    int precision;
    const char* text;
  };
  // Six digits where they show the double exactly (the texts of today's
  // files), more only where reading six back would give another double.
  const Case cases[] = {
      {0.4, 6, "0.4"},
      {1000000, 6, "1e+06"},
      {1e-05, 6, "1e-05"},
      {-0.915, 6, "-0.915"},
      {1000000.4, 8, "1000000.4"},
      {1000001, 7, "1000001"},
      {0.123456789, 9, "0.123456789"},
      {123456789012.0, 12, "123456789012"},
      {1.0 / 3.0, 16, "0.3333333333333333"},
      {0.1 + 0.2, 17, "0.30000000000000004"},
      {std::numeric_limits<double>::max(), 17, "1.7976931348623157e+308"},
      {kInf, 6, "inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.precision, roundTripPrecision(c.value));
    EXPECT_EQ(c.text, formatRoundTrip(c.value));
  }
  EXPECT_EQ(6, roundTripPrecision(std::nan("")));
}

TEST(NumberText, EveryRoundTripTextReadsBackExactly) {
  // Neighbours of awkward values: each one's text must give that double.
  for (double start : {1000000.0, 0.1, 1e-300, 123.456, 1e22, 4.35}) {
    double v = start;
    for (int i = 0; i < 50; ++i, v = std::nextafter(v, kInf)) {
      const std::string text = formatRoundTrip(v);
      EXPECT_EQ(v, parseDecimal(text.data(), text.data() + text.size())) << text;
    }
  }
}

TEST(NumberText, DecimalNumeralsWithRangeErrorsSettled) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"1.5", 1.5},         {"-2e1", -20.0},   {"+.5", 0.5},          {"012", 12.0},
      {"1E3", 1000.0},      {"1e400", kInf},   {"-1e400", -kInf},     {"1e-400", 0.0},
      {"0.001e311", 1e308}, {"100e307", kInf}, {"0.00001e-400", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value, parseDecimal(c.text, c.text + std::strlen(c.text)));
  }
  const char* tiny = "-1e-400";
  const double negativeZero = parseDecimal(tiny, tiny + std::strlen(tiny));
  EXPECT_EQ(0.0, negativeZero);
  EXPECT_TRUE(std::signbit(negativeZero));
}

// How far a numeral reaches in a longer text: the part parseDecimal reads.
TEST(NumberText, ScanFindsTheEndOfTheNumeral) {
  const struct {
    const char* text;
    int length;  // of the numeral at its start, 0 for none
  } cases[] = {
      {"12", 2},  {"-3.5x", 4},    {"+.5", 3}, {"5.", 2},  {".", 0},    {"+", 0},     {"-.e3", 0},
      {"1e5", 3}, {"1E-5,", 4},    {"2e", 1},  {"2e+", 1}, {"2ex", 1},  {"0x10", 1},  {"inf", 0},
      {"nan", 0}, {"1.5e+07 ", 7}, {"007", 3}, {"", 0},    {"1..2", 2}, {"3e4.5", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.length, scanDecimal(c.text) - c.text);
  }
}

TEST(NumberText, TheHostsLocaleChangesNothing) {
  // Both the C++ global locale and, where one is installed, a C locale with
  // a decimal comma; neither reaches the texts, and neither is changed.
  const std::string comma = installedCommaLocale();
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  if (!comma.empty()) std::setlocale(LC_ALL, comma.c_str());
  const std::locale savedGlobal =
      std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  const std::string cBefore = std::setlocale(LC_ALL, nullptr);

  EXPECT_EQ("0.123457", formatGeneral(0.123456789, 6));
  EXPECT_EQ("1000000.4", formatRoundTrip(1000000.4));
  EXPECT_EQ("0.500000", formatFixed(0.5, 6));
  const char* text = "2.75";
  EXPECT_EQ(2.75, parseDecimal(text, text + 4));

  EXPECT_EQ(cBefore, std::setlocale(LC_ALL, nullptr));
  EXPECT_EQ(',', std::use_facet<std::numpunct<char>>(std::locale()).decimal_point());
  std::locale::global(savedGlobal);
  std::setlocale(LC_ALL, savedC.c_str());
}
