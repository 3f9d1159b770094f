/*
 * Parses a decimal numeral held in a string into a double.
 */
#include "rbfile/rb_read_number.h"

#include "support/number_text.h"

double readRealNumeral(const std::string& numeral) {
  return parseDecimal(numeral.data(), numeral.data() + numeral.size());
}
