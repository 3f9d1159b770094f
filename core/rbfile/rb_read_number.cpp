#include "rbfile/rb_read_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Decimal exponent of the first significant digit of an unsigned numeral
// (0 for 1.5, -3 for 0.0012e0, 402 for 1e402); only asked for numerals that
// do not fit a double, which always hold a non-zero digit.
long decimalMagnitude(const std::string& text) {
  long magnitude = 0;
  bool seenPoint = false, seenDigit = false;
  long intDigits = 0, leadingFractionZeros = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    const char c = text[i];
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
  magnitude = intDigits > 0 ? intDigits - 1 : -(leadingFractionZeros + 1);
  if (i < text.size()) {
    // The exponent: clamp its digits so that a long exponent cannot overflow.
    const char* p = text.c_str() + i + 1;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long exponent = 0;
    for (; *p; ++p) exponent = std::min(exponent * 10 + (*p - '0'), 100000000L);
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude;
}

}  // namespace

double readRealNumeral(const std::string& numeral) {
  const char* first = numeral.c_str();
  const char* last = first + numeral.size();
  bool negative = false;
  if (first < last && (*first == '+' || *first == '-')) negative = *first++ == '-';
  double value = 0;
  const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    value = decimalMagnitude(std::string(first, last)) > 0 ? std::numeric_limits<double>::infinity()
                                                           : 0.0;
  }
  return negative ? -value : value;
}
