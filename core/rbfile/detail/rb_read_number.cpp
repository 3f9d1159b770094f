/*
 * Converts a real numeral's text to a double by handing its entire character range to
 * parseDecimal.
 */
#include "rbfile/detail/rb_read_number.h"

#include "support/detail/number_text.h"

namespace kyn {
namespace detail {

double readRealNumeral(const std::string& numeral) {
  return parseDecimal(numeral.data(), numeral.data() + numeral.size());
}

}  // namespace detail
}  // namespace kyn
