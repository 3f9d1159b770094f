// Conversion of the real numerals of rule-base files.
#ifndef KYN_RBFILE_DETAIL_RB_READ_NUMBER_H
#define KYN_RBFILE_DETAIL_RB_READ_NUMBER_H

#include <string>

// The value of a numeral of the form [+-]digits[.digits][(e|E)[+-]digits],
// read with a decimal point whatever the process's locale. A value beyond
// the range of double gives +-infinity, one below its smallest magnitude a
// signed zero.
namespace kyn {
namespace detail {

double readRealNumeral(const std::string& numeral);

}  // namespace detail
}  // namespace kyn

#endif
