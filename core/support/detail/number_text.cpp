#include "support/detail/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

// Room for the longest "%.*f" of a double at the precisions the library uses
// (309 integer digits, a point, the fraction) and any "%.17g".
const int kTextRoom = 512;

std::string format(double value, std::chars_format style, int precision) {
  char text[kTextRoom];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, style, precision);
  if (r.ec != std::errc()) return std::string();
  return std::string(text, r.ptr);
}

// Decimal exponent of the first significant digit of an unsigned numeral
// (0 for 1.5, -3 for 0.0012e0, 402 for 1e402); only asked for numerals that
// do not fit a double, which always hold a non-zero digit.
long decimalMagnitude(const char* first, const char* last) {
  bool seenPoint = false, seenDigit = false;
  long intDigits = 0, leadingFractionZeros = 0;
  const char* p = first;
  for (; p < last && *p != 'e' && *p != 'E'; ++p) {
    const char c = *p;
    if (c == '.') {
      seenPoint = true;
    } else if (!seenPoint) {
      if (seenDigit || c != '0') {
        seenDigit = true;
        ++intDigits;
      }
    } else if (!seenDigit) {
      if (c == '0')
        ++leadingFractionZeros;
      else
        seenDigit = true;
    }
  }
  long magnitude = intDigits > 0 ? intDigits - 1 : -(leadingFractionZeros + 1);
  if (p < last) {
    // The exponent: clamp its digits so that a long exponent cannot overflow.
    ++p;
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-')) negative = *p++ == '-';
    long exponent = 0;
    for (; p < last; ++p) exponent = std::min(exponent * 10 + (*p - '0'), 100000000L);
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude;
}

}  // namespace

namespace kyn::detail {

std::string formatGeneral(double value, int precision) {
  return format(value, std::chars_format::general, std::max(precision, 1));
}

std::string formatFixed(double value, int precision) {
  return format(value, std::chars_format::fixed, std::max(precision, 0));
}

int roundTripPrecision(double value) {
  if (std::isnan(value)) return 6;
  const int kMaxDigits = std::numeric_limits<double>::max_digits10;
  for (int digits = 6; digits < kMaxDigits; ++digits) {
    const std::string text = formatGeneral(value, digits);
    double back = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const std::from_chars_result r = std::from_chars(first, last, back);
    if (r.ec == std::errc() && r.ptr == last && back == value) return digits;
  }
  return kMaxDigits;
}

std::string formatRoundTrip(double value) {
  return formatGeneral(value, roundTripPrecision(value));
}

double parseDecimal(const char* first, const char* last) {
  bool negative = false;
  if (first < last && (*first == '+' || *first == '-')) negative = *first++ == '-';
  double value = 0;
  const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    value = decimalMagnitude(first, last) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

const char* scanDecimal(const char* p) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const char* q = p;
  if (*q == '+' || *q == '-') ++q;
  const char* const digitsStart = q;
  while (isDigit(*q)) ++q;
  bool digits = q != digitsStart;
  if (*q == '.') {
    const char* const fraction = q + 1;
    const char* f = fraction;
    while (isDigit(*f)) ++f;
    digits = digits || f != fraction;
    q = f;
  }
  if (!digits) return p;
  if (*q == 'e' || *q == 'E') {
    const char* e = q + 1;
    if (*e == '+' || *e == '-') ++e;
    if (isDigit(*e)) {
      while (isDigit(*e)) ++e;
      q = e;
    }
  }
  return q;
}

}  // namespace kyn::detail
