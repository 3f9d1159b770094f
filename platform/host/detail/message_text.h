// Texts of a model (names, kinds, keys, the ends of lines, paths, the cells
// of a CSV file) as messages show them. Such a text may hold any byte: a NUL
// would cut the message short where it is printed as a C string, and an
// escape byte would reach the terminal raw, so every byte below 32 and 127
// is written as \xNN; a long text is cut, so that one message stays one
// readable line.
#ifndef KYN_HOST_DETAIL_MESSAGE_TEXT_H
#define KYN_HOST_DETAIL_MESSAGE_TEXT_H

#include <cstddef>
#include <string>

namespace kyn::detail {

// The most of a name, a kind, a key or a line's end that a message shows.
const std::size_t kMessageNameBytes = 80;
// The most of a file path that a message shows (a longer one cannot be
// opened anyway).
const std::size_t kMessagePathBytes = 4096;

// text with every byte below 32 (a NUL included) and 127 written as \xNN,
// cut after maxBytes of it and then ended with "...".
std::string escapeForMessage(const std::string& text, std::size_t maxBytes = kMessageNameBytes);

// The same between single quotes: 'text'. CSV cells are cut after 40 bytes.
std::string quoteForMessage(const std::string& text, std::size_t maxBytes = 40);

}  // namespace kyn::detail

#endif
