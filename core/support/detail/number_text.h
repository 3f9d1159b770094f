// Decimal number texts that mean the same in every process: written and read
// with a decimal point and no grouping whatever locale the host has chosen,
// and without touching that locale, so that any thread may use them while
// others format numbers their own way.
#ifndef KYN_SUPPORT_DETAIL_NUMBER_TEXT_H
#define KYN_SUPPORT_DETAIL_NUMBER_TEXT_H

#include <string>

// Internal to the library, in its namespace for internals, so that a
// program's own functions of these names link beside the library.
namespace kyn::detail {

// What printf's "%.*g" gives in the "C" locale (a precision below 1 counts as 1).
std::string formatGeneral(double value, int precision);

// What printf's "%.*f" gives in the "C" locale.
std::string formatFixed(double value, int precision);

// The fewest significant digits, six at least and 17 at most, with which the
// "%g" form of value reads back as the very same double. Values that six
// digits already show exactly (0.4, 151, 1e+06) keep six, so their text is
// that of plain "%g"; NaN gives six.
int roundTripPrecision(double value);

// formatGeneral(value, roundTripPrecision(value)): the shortest "%g" text that
// reads back exactly ("1000000.4", where six digits would give "1e+06").
std::string formatRoundTrip(double value);

// The value of the decimal numeral [first, last): an optional sign, digits
// with an optional fraction, an optional exponent. The caller has checked the
// form. A value beyond the range of double gives +-infinity, one below its
// smallest magnitude a signed zero, as strtod does.
double parseDecimal(const char* first, const char* last);

// The end of the decimal numeral that starts at p: an optional sign, digits
// with an optional point and fraction (a digit on at least one side of the
// point), then an optional exponent (e or E, an optional sign and digits; an
// e without digits after it is not part of the numeral). p itself when no
// numeral starts there. The text must end in a character that is no digit,
// such as its terminating NUL. [p, end) is the form parseDecimal reads.
const char* scanDecimal(const char* p);

}  // namespace kyn::detail

#endif
