// Numbers written as text in a model: the strings of a source's or a
// constant's values ("nan", "inf") and the cells of a CSV file. Both follow
// the rules of the model file's own numbers, so that a value reads the same
// wherever it is written.
#ifndef KYN_HOST_DETAIL_MODEL_NUMBER_H
#define KYN_HOST_DETAIL_MODEL_NUMBER_H

#include <cstddef>
#include <string>

namespace kyn::detail {

enum class NumberText {
  Number,      // *value holds it
  NotANumber,  // no number by these rules
  Overflow     // a number beyond the largest double
};

// Reads a whole text as a number: a number as JSON writes it (an optional
// minus, an integer part without leading zeros, an optional fraction and an
// optional exponent: no hexadecimal, no leading plus or point) or one of the
// words nan, inf and infinity in any case, the last two with an optional
// sign, for the values JSON cannot write. Blanks and tabs around it are
// allowed. A number too small to tell from zero reads as 0 or the nearest
// denormal, as the JSON reader takes it. Reads with a decimal point,
// whatever the process's locale.
NumberText readModelNumber(const char* begin, const char* end, double* value);
inline NumberText readModelNumber(const std::string& text, double* value) {
  return readModelNumber(text.data(), text.data() + text.size(), value);
}

}  // namespace kyn::detail

#endif
