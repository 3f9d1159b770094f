/*
 * Reads a trimmed text as a model number: it tries the words nan, inf and infinity in any case
 * (the last two with a sign), then checks the JSON number syntax with jsonNumberEnd. Only after
 * that does it convert with strtod_l in the "C" locale, so the decimal point never depends on the
 * process locale. A result that overflows to infinity is returned as Overflow and leaves *value
 * untouched.
 */
#include "detail/model_number.h"

#include <locale.h>
#include <stdlib.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace kyn::detail {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether [p, end) is word, in any case.
bool isWord(const char* p, const char* end, const char* word) {
  const std::size_t n = std::strlen(word);
  if (static_cast<std::size_t>(end - p) != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    // Only the text's bytes are lowered, so word must be given in lower case.
    if (std::tolower(static_cast<unsigned char>(p[i])) != word[i]) return false;
  }
  return true;
}

// The end of the JSON number that starts at p, or null when none does or
// when anything follows it before end.
const char* jsonNumberEnd(const char* p, const char* end) {
  if (p != end && *p == '-') ++p;
  if (p == end || !isDigit(*p)) return nullptr;
  // A leading zero ends the integer part, so in "01" the 1 is left over and the text is refused.
  if (*p == '0') {
    ++p;
  } else {
    while (p != end && isDigit(*p)) ++p;
  }
  if (p != end && *p == '.') {
    ++p;
    if (p == end || !isDigit(*p)) return nullptr;
    while (p != end && isDigit(*p)) ++p;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !isDigit(*p)) return nullptr;
    while (p != end && isDigit(*p)) ++p;
  }
  return p == end ? p : nullptr;
}

// The "C" locale, for a decimal point whatever the process has chosen.
locale_t cLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

}  // namespace

NumberText readModelNumber(const char* begin, const char* end, double* value) {
  while (begin != end && isBlank(*begin)) ++begin;
  while (end != begin && isBlank(end[-1])) --end;
  if (begin == end) return NumberText::NotANumber;
  if (isWord(begin, end, "nan")) {
    *value = std::numeric_limits<double>::quiet_NaN();
    return NumberText::Number;
  }
  const char* word = begin;
  const bool negative = *word == '-';
  // The sign is skipped only for the infinity words; the JSON check below starts again at begin,
  // so "+2" and "-nan" are refused.
  if (*word == '-' || *word == '+') ++word;
  if (isWord(word, end, "inf") || isWord(word, end, "infinity")) {
    *value = negative ? -std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::infinity();
    return NumberText::Number;
  }
  if (jsonNumberEnd(begin, end) == nullptr) return NumberText::NotANumber;
  const std::string text(begin, end);
  const double v = strtod_l(text.c_str(), nullptr, cLocale());
  // The infinity words were handled above, so an infinite result here comes only from overflow, as
  // for "1e400".
  if (std::isinf(v)) return NumberText::Overflow;
  *value = v;
  return NumberText::Number;
}

}  // namespace kyn::detail
