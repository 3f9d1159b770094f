#include "rbfile/detail/rb_read_strings.h"

#include <algorithm>
#include <cctype>

namespace {

// isspace on a plain char is undefined for bytes above 127 where char is
// signed; those bytes are never white space here.
bool isSpaceByte(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void trimLeft(std::string& text) {
  size_t i = 0;
  while (i < text.size() && isSpaceByte(text[i])) ++i;
  text.erase(0, i);
}

void trimRight(std::string& text) {
  size_t n = text.size();
  while (n > 0 && isSpaceByte(text[n - 1])) --n;
  text.erase(n);
}

void trim(std::string& text) {
  trimRight(text);
  trimLeft(text);
}

std::string padRight(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  return text + std::string(width - text.size(), ' ');
}

std::string removeBlanks(std::string& text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}
