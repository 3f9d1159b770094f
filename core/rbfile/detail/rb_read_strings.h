// Small in-place string helpers of the rule-base reader (user-term names are
// trimmed with trim).
#ifndef KYN_RBFILE_DETAIL_RB_READ_STRINGS_H
#define KYN_RBFILE_DETAIL_RB_READ_STRINGS_H

#include <string>

// Remove the leading / trailing characters for which isspace holds.
void trimLeft(std::string& text);
void trimRight(std::string& text);
// trimRight, then trimLeft.
void trim(std::string& text);

// A copy of text extended with blanks to width characters (unchanged when
// it is already that long).
std::string padRight(const std::string& text, size_t width);
// Deletes every blank from text and returns a copy of the result.
std::string removeBlanks(std::string& text);

#endif
