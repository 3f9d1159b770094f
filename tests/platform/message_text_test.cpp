// How messages show the texts of a model: control bytes written out, long
// texts cut, so that a message is one whole line on a terminal.
#include <gtest/gtest.h>

#include <string>

#include "detail/message_text.h"

namespace {

using kyn::detail::escapeForMessage;
using kyn::detail::quoteForMessage;

TEST(MessageText, ControlBytesAreShownAndLongTextsCut) {
  EXPECT_EQ(quoteForMessage("x"), "'x'");
  EXPECT_EQ(quoteForMessage(""), "''");
  EXPECT_EQ(quoteForMessage(std::string("a\0b", 3)), "'a\\x00b'");
  EXPECT_EQ(quoteForMessage("tab\there\x7f"), "'tab\\x09here\\x7f'");
  EXPECT_EQ(quoteForMessage("caf\xc3\xa9"), "'caf\xc3\xa9'");
  EXPECT_EQ(quoteForMessage(std::string(50, 'z')), "'" + std::string(40, 'z') + "...'");
  EXPECT_EQ(quoteForMessage("abcdef", 3), "'abc...'");
  // Names, kinds, keys and the ends of lines: an escape sequence that would
  // recolour the terminal is shown, and up to 80 bytes of a text.
  EXPECT_EQ(escapeForMessage("\x1b[31mred"), "\\x1b[31mred");
  EXPECT_EQ(escapeForMessage(std::string(80, 'n')), std::string(80, 'n'));
  EXPECT_EQ(escapeForMessage(std::string(81, 'n')), std::string(80, 'n') + "...");
}

}  // namespace
