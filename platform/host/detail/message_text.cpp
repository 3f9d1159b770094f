/*
 * Escapes every byte below 32, and 127, of a model text as \xNN and cuts long texts for messages;
 * quoteForMessage puts the escaped text between single quotes.
 */
#include "detail/message_text.h"

namespace kyn::detail {

std::string escapeForMessage(const std::string& text, std::size_t maxBytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  const std::size_t n = text.size() < maxBytes ? text.size() : maxBytes;
  shown.reserve(n + 3);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c == 127) {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    } else {
      shown += static_cast<char>(c);
    }
  }
  // Only a text that was cut gets the ellipsis, so one of exactly maxBytes shows whole.
  if (n < text.size()) shown += "...";
  return shown;
}

std::string quoteForMessage(const std::string& text, std::size_t maxBytes) {
  return "'" + escapeForMessage(text, maxBytes) + "'";
}

}  // namespace kyn::detail
