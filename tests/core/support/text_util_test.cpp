/*
 * Checks the C-style text helpers: cursor movers over line breaks, words and fields, counters of
 * words and fields, copying helpers whose results the caller frees, number scanning, whole-file
 * reading, key lookup and a stream manipulator for the decimal point. Failures come as a thrown
 * ESyntax pointer that the catcher must delete. Non-ASCII bytes, whether UTF-8 or single Latin-1
 * bytes, are treated as ordinary characters throughout.
 */
#include "support/text_util.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "comma_locale.h"
#include "temp_file.h"

namespace {

// Owns a strdup'ed or malloc'ed result.
struct Freed {
  explicit Freed(char* p) : m_p(p) {}
  ~Freed() { std::free(m_p); }
  char* m_p;  // owned
};

// Runs f, expects an ESyntax* and returns it owned by the caller.
template <class F>
std::unique_ptr<ESyntax> catchSyntax(F f) {
  // The helpers throw ESyntax by pointer, so the catcher takes ownership; nullptr comes back when
  // nothing was thrown, which the tests check with ASSERT_NE.
  try {
    f();
  } catch (ESyntax* e) {
    return std::unique_ptr<ESyntax>(e);
  }
  return nullptr;
}

TEST(ESyntax, CopiesItsTextsAndKeepsANullText) {
  std::string message = "bad sign";
  std::string text = "a + - b";
  ESyntax e(message.c_str(), 4, text.c_str());
  // Changing the sources after construction shows that ESyntax holds copies, not the caller's
  // pointers.
  message[0] = 'X';
  text[0] = 'X';
  EXPECT_STREQ("bad sign", e.m_message);
  EXPECT_STREQ("a + - b", e.m_text);
  EXPECT_EQ(4, e.m_position);

  std::unique_ptr<ESyntax> noText(new ESyntax("missing coefficient", 0, nullptr));
  EXPECT_EQ(nullptr, noText->m_text);
}

struct MoveCase {
  const char* text;
  int moved;
};

TEST(TextCursor, SkipEolPassesOneLineBreak) {
  // "\r\n" and "\n\r" are each one break of two characters, while two equal characters are two
  // breaks, so only the first is passed; on "" or a non-break the cursor stays put.
  const MoveCase cases[] = {{"\r\nX", 2}, {"\n\rX", 2}, {"\n\nX", 1}, {"\r\rX", 1},
                            {"\rX", 1},   {"\nX", 1},   {"X", 0},     {"", 0}};
  for (const MoveCase& c : cases) {
    const char* p = c.text;
    // The new position is both returned and stored through the pointer.
    EXPECT_EQ(c.text + c.moved, skipEol(&p)) << c.text;
    EXPECT_EQ(c.text + c.moved, p);
  }
}

TEST(TextCursor, BackEolStepsBackOverTheBreakBehindTheCursor) {
  // Starting at the end: "a\r\n" ends at index 3 and goes back 2 to index 1, just after the 'a'.
  const MoveCase cases[] = {{"a\r\n", 2}, {"a\n\r", 2}, {"a\n\n", 1}, {"a\r\r", 1}, {"ab", 0}};
  for (const MoveCase& c : cases) {
    const char* end = c.text + std::strlen(c.text);
    const char* p = end;
    EXPECT_EQ(end - c.moved, backEol(&p)) << c.text;
  }
}

TEST(TextCursor, ToLineEndLandsOnTheNextLine) {
  const char* text = "ab\r\ncd";
  const char* p = text;
  EXPECT_EQ(text + 4, toLineEnd(&p));
  // The second call starts at 'c' (index 4) and, finding no break, stops on the terminating NUL at
  // index 6.
  EXPECT_EQ(text + 6, toLineEnd(&p));  // last line: the end of the text
}

// The cursor goes back to the line break in front of its line, then back
// over that break as backEol does: it lands where the break begins, except
// that of two equal break characters only the last is passed.
TEST(TextCursor, ToLineStartStepsBackOverTheBreakInFrontOfTheLine) {
  const struct {
    const char* text;
    int from, to;
  } cases[] = {{"ab\ncd", 4, 2},  {"ab\r\ncd", 5, 2},  {"ab\n\rcd", 5, 2},
               {"a\n\ncd", 4, 1}, {"\r\n\r\nx", 4, 1}, {"ab\ncd", 2, 2}};
  for (const auto& c : cases) {
    // From index 2 of "ab\ncd" the cursor already sits on the break and stays at 2.
    const char* p = c.text + c.from;
    EXPECT_EQ(c.text + c.to, toLineStart(&p)) << c.text << " from " << c.from;
    EXPECT_EQ(c.text + c.to, p);
  }
}

TEST(TextCursor, SkipControlAndSkipNumber) {
  // Blanks, tabs, both break characters and other control bytes such as \x01 are all passed.
  const char* text = " \t\r\n\x01x";
  const char* p = text;
  skipControl(&p);
  EXPECT_EQ('x', *p);

  // skipNumber takes a writable char*, hence the array instead of a literal; it passes sign, point
  // and signed exponent and stops at the comma. isEol("") is false: the terminating NUL is no
  // break.
  char number[] = "-1.5e+3,x";
  char* q = number;
  skipNumber(&q);
  EXPECT_EQ(',', *q);
  EXPECT_TRUE(isEol("\r") && isEol("\n") && !isEol(" ") && !isEol(""));
}

TEST(TextCursor, NextWordStopsBeforeALineBreak) {
  // "ab  cd" moves 4, over the word and the blanks after it; "ab \ncd" stops at 3, before the
  // break; the two-byte UTF-8 letters count as word bytes, so the first case moves 5 bytes plus
  // the blank.
  const MoveCase cases[] = {
      {"ab  cd", 4}, {"ab \ncd", 3}, {"ab\ncd", 2}, {"ab", 2}, {"\xc3\xa9t\xc3\xa9 x", 6}};
  for (const MoveCase& c : cases) {
    const char* p = c.text;
    nextWord(&p);
    EXPECT_EQ(c.text + c.moved, p) << c.text;
  }
}

TEST(TextCursor, NextFieldKeepsBlanksAndNonAsciiBytesInTheField) {
  // "a b, c" moves 5: the inner blank stays in the field, then the comma and the blank after it
  // are passed; in "a,,, ,b" the run of commas and blanks counts as one separator, moving 6.
  const MoveCase cases[] = {{"a b, c", 5}, {"a,,, ,b", 6},         {"ab\ncd", 2},
                            {"ab", 2},     {"\xc3\xa4rger, x", 8}, {"\xff,x", 2}};
  for (const MoveCase& c : cases) {
    const char* p = c.text;
    nextField(&p);
    EXPECT_EQ(c.text + c.moved, p) << c.text;
  }
}

struct CountCase {
  const char* text;
  int count;
};

TEST(TextCursor, CountWordsCountsTheFirstNonEmptyLine) {
  // Only the first line with words counts: "  a bb\tc\nd" gives 3 because the break ends the
  // count, while the empty lines in front of " x y" are skipped.
  const CountCase cases[] = {{"  a bb\tc\nd", 3},
                             {"", 0},
                             {" \r\n ", 0},
                             {"\n\n x y", 2},
                             {"gr\xc3\xb6\xc3\x9f"
                              "e klein",
                              2}};
  for (const CountCase& c : cases) EXPECT_EQ(c.count, countWords(c.text)) << c.text;
}

TEST(TextCursor, CountFieldsTreatsNonAsciiBytesAsOrdinary) {
  // Blanks inside a field do not split it, so "x \xc3\xa9 y, z" has 2 fields; lone Latin-1 bytes
  // such as \xe9 are field bytes too.
  const CountCase cases[] = {
      {"a, b,,c\nd", 3},      {"", 0},         {"   ", 0}, {"a ,b", 2}, {"\xc3\xa4,\xc3\xb6", 2},
      {"x \xc3\xa9 y, z", 2}, {"\xe9t\xe9", 1}};
  for (const CountCase& c : cases) EXPECT_EQ(c.count, countFields(c.text)) << c.text;
}

TEST(TextUtil, TrimEndCutsBlanksAndControlsButNotNonAsciiLetters) {
  const struct {
    const char* text;
    const char* trimmed;
  } cases[] = {{"ab \t\r\n", "ab"},
               {"   ", ""},
               {"", ""},
               {"caf\xc3\xa9", "caf\xc3\xa9"},
               {"x\xe9 \x01", "x\xe9"}};
  for (const auto& c : cases) {
    // The text is copied into writable storage with its NUL because trimEnd writes a new
    // terminator; p is unchanged afterwards because only the end is cut.
    std::vector<char> buffer(c.text, c.text + std::strlen(c.text) + 1);
    char* p = buffer.data();
    EXPECT_STREQ(c.trimmed, trimEnd(&p)) << c.text;
    EXPECT_EQ(buffer.data(), p);
  }
}

TEST(TextUtil, DupTokenCopiesWithoutTouchingTheText) {
  const char* text = "alpha, beta";  // read-only storage
  char* out = nullptr;
  // With no end pointer the token runs up to the comma; the copy is both returned and stored in
  // out.
  Freed first(dupToken(&out, text, nullptr));
  EXPECT_EQ(first.m_p, out);
  EXPECT_STREQ("alpha", out);

  // With an end pointer the range is half-open: characters 1 to 3 of the text, "lph".
  Freed range(dupToken(&out, text + 1, text + 4));
  EXPECT_STREQ("lph", out);

  // Non-ASCII letters belong to the token; a tab ends it, a blank does not.
  Freed name(dupToken(&out, "na\xefve name\tx", nullptr));
  EXPECT_STREQ("na\xefve name", out);

  Freed empty(dupToken(&out, "", nullptr));
  EXPECT_STREQ("", out);
}

TEST(TextUtil, DupString) {
  // The result is owned by unique_ptr<char[]>, so it is released with delete[].
  std::unique_ptr<char[]> copy(dupString("rule 1"));
  EXPECT_STREQ("rule 1", copy.get());
}

TEST(TextUtil, SpaceTokens) {
  const struct {
    const char* text;
    const char* spaced;
  } cases[] = {
      {"a(b)", "a ( b )"},
      {"  <x>  y", "< x > y"},
      {"a  ,  b", "a , b"},
      {"very(small ,big)", "very ( small , big )"},
      {"", ""},
      {"   ", ""},
      {"((", "( ("},
      {"x{y}", "x { y }"},
      {"a\tb", "a \t b"},
      {"gro\xdf(x)", "gro\xdf ( x )"},
      // Alternating ordinary and special characters: the densest result.
      {"a(a(a(a(", "a ( a ( a ( a ("},
  };
  // Each special character gets one blank on each side, runs of blanks shrink to one and the ends
  // are trimmed; the densest case turns 8 characters into 15.
  for (const auto& c : cases) {
    std::unique_ptr<char[]> spaced(spaceTokens(c.text));
    EXPECT_STREQ(c.spaced, spaced.get()) << c.text;
  }
}

TEST(TextUtil, SplitWordsKeepsEmptyPieces) {
  // splitWords cuts at every single blank, so two blanks yield an empty piece and "" yields one
  // empty word; freeWords needs the count that splitWords stored.
  int count = 0;
  char** words = splitWords("a b", &count);
  ASSERT_EQ(2, count);
  EXPECT_STREQ("a", words[0]);
  EXPECT_STREQ("b", words[1]);
  freeWords(words, count);

  words = splitWords("a  b", &count);
  ASSERT_EQ(3, count);
  EXPECT_STREQ("", words[1]);
  EXPECT_STREQ("b", words[2]);
  freeWords(words, count);

  words = splitWords("", &count);
  ASSERT_EQ(1, count);
  EXPECT_STREQ("", words[0]);
  freeWords(words, count);

  // spaceTokens leaves exactly one blank between tokens, so splitting its result gives the tokens
  // with no empty pieces.
  std::unique_ptr<char[]> spaced(spaceTokens("very(small ,big)"));
  words = splitWords(spaced.get(), &count);
  ASSERT_EQ(6, count);
  const char* expected[] = {"very", "(", "small", ",", "big", ")"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(expected[i], words[i]);
  freeWords(words, count);
}

TEST(TextUtil, ReplaceAll) {
  char buffer[32] = "a-b-c";
  char work[32];
  // Length 6 covers "a-b-c" and its NUL; each of the two dashes grows by one, so the returned 8 is
  // the 7 characters of "a--b--c" plus the NUL.
  EXPECT_EQ(8, replaceAll(buffer, work, 6, "-", "--"));  // the NUL lies within length
  EXPECT_STREQ("a--b--c", buffer);

  char shrink[32] = "aXXbXX";
  // Length 6 excludes the NUL here, so the two removals leave 2 bytes and no terminator is
  // guaranteed; memcmp compares just those bytes.
  EXPECT_EQ(2, replaceAll(shrink, work, 6, "XX", ""));
  EXPECT_EQ(0, std::memcmp("ab", shrink, 2));

  char partial[32] = "abX";
  EXPECT_EQ(3, replaceAll(partial, work, 3, "XY", "Z"));  // a pattern cut by length is no match
  EXPECT_STREQ("abX", partial);
}

TEST(TextUtil, ScanNumbers) {
  double values[5] = {0, 0, 0, 0, 0};
  // Scanning stops at the first non-numeral ("x"), so 7 is never read; the last argument caps how
  // many values are stored.
  EXPECT_EQ(2, scanNumbers("1.5 -2e1 x 7", values, 5));
  EXPECT_DOUBLE_EQ(1.5, values[0]);
  EXPECT_DOUBLE_EQ(-20.0, values[1]);
  EXPECT_EQ(1, scanNumbers("1.5 -2e1 x 7", values, 1));
  EXPECT_EQ(2, scanNumbers("1 2", values, 5));
  EXPECT_EQ(0, scanNumbers("", values, 5));
  EXPECT_EQ(2, scanNumbers("\t3\r\n4\n", values, 5));
  EXPECT_DOUBLE_EQ(4.0, values[1]);

  // Single precision, widened.
  EXPECT_EQ(1, scanNumbers("0.1", values, 5));
  // Values are read as float and widened, so they equal 0.1f as a double rather than the double
  // 0.1.
  EXPECT_EQ(static_cast<double>(0.1f), values[0]);
}

TEST(TextUtil, ScanNumbersTakesDecimalNumeralsOnly) {
  // An optional sign, digits with an optional point and fraction (a digit on
  // one side of the point at least), an optional exponent.
  double values[5] = {0, 0, 0, 0, 0};
  EXPECT_EQ(5, scanNumbers("+5 .5 -0.25 1E2 2e-1", values, 5));
  EXPECT_EQ(5.0, values[0]);
  EXPECT_EQ(0.5, values[1]);
  EXPECT_EQ(-0.25, values[2]);
  EXPECT_EQ(100.0, values[3]);
  EXPECT_EQ(static_cast<double>(0.2f), values[4]);
  // "5." is 5; "1e" is 1 and a stray e; "1-2" two numbers.
  EXPECT_EQ(2, scanNumbers("5. 6", values, 5));
  EXPECT_EQ(6.0, values[1]);
  // "1e" is read as 1, and the stray 'e' then stops the scan before the 2.
  EXPECT_EQ(1, scanNumbers("1e 2", values, 5));
  EXPECT_EQ(2, scanNumbers("1-2", values, 5));
  EXPECT_EQ(-2.0, values[1]);
  // Words that other conversions take for numbers are none here.
  EXPECT_EQ(0, scanNumbers("inf nan 3", values, 5));
  // "0x10" reads only the leading 0 and stops at the 'x'.
  EXPECT_EQ(1, scanNumbers("0x10", values, 5));
  EXPECT_EQ(0.0, values[0]);
  // Beyond float's range: an infinity or a zero, with the sign.
  EXPECT_EQ(3, scanNumbers("1e39 -1e39 -1e-50", values, 5));
  EXPECT_TRUE(std::isinf(values[0]) && values[0] > 0);
  EXPECT_TRUE(std::isinf(values[1]) && values[1] < 0);
  EXPECT_TRUE(values[2] == 0 && std::signbit(values[2]));
}

// Under a C locale whose decimal point is a comma, strtof would read
// "0.5 1.25" as the one number 0.
TEST(TextUtil, ScanNumbersReadsADecimalPointWhateverTheLocale) {
  const CommaLocaleScope scope;
  const std::string name = installedCommaLocale();
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!name.empty()) std::setlocale(LC_ALL, name.c_str());
  double values[5] = {0, 0, 0, 0, 0};
  EXPECT_EQ(2, scanNumbers("0.5 1.25", values, 5));
  EXPECT_EQ(0.5, values[0]);
  EXPECT_EQ(1.25, values[1]);
  // The comma ends the numeral, so "0,5" reads as 0 alone.
  EXPECT_EQ(1, scanNumbers("0,5", values, 5));
  EXPECT_EQ(0.0, values[0]);
  // The previous C locale is put back so later tests do not run under the comma locale.
  std::setlocale(LC_ALL, previous.c_str());
}

class ReadWholeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // makeTempFile gives an empty path on failure, which stops the test before any write.
    m_path = makeTempFile("kyn_text_util_");
    ASSERT_FALSE(m_path.empty());
  }
  void TearDown() override { std::remove(m_path.c_str()); }

  void write(const std::string& content) {
    FILE* f = std::fopen(m_path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }

  std::string m_path;
};

TEST_F(ReadWholeFile, ReadsBytesUnchangedAndTerminates) {
  // The length is given explicitly because the literal holds an embedded NUL; with the CRLF and
  // the \xff it checks that no byte is translated or dropped.
  const std::string content("line 1\r\nline\0 2\n\xff", 17);
  write(content);
  char* data = nullptr;
  // The count excludes the terminator that readWholeFile adds at data[17]; the buffer is released
  // with delete[].
  EXPECT_EQ(17, readWholeFile(&data, m_path.c_str()));
  std::unique_ptr<char[]> owned(data);
  EXPECT_EQ(content, std::string(data, 17));
  EXPECT_EQ('\0', data[17]);

  write("");
  // Even an empty file yields a terminated buffer, and resetting owned frees the previous one.
  EXPECT_EQ(0, readWholeFile(&data, m_path.c_str()));
  owned.reset(data);
  EXPECT_STREQ("", data);
}

TEST_F(ReadWholeFile, MissingFileThrowsWithThePath) {
  const std::string missing = m_path + ".missing";
  char* data = nullptr;
  // The ESyntax carries the path as its text and position 0.
  std::unique_ptr<ESyntax> e = catchSyntax([&] { readWholeFile(&data, missing.c_str()); });
  ASSERT_NE(nullptr, e);
  EXPECT_STREQ("cannot read file by open", e->m_message);
  EXPECT_EQ(missing, e->m_text);
  EXPECT_EQ(0, e->m_position);
}

TEST_F(ReadWholeFile, DirectoryThrowsInsteadOfCrashing) {
  const std::string dir = ::testing::TempDir();
  char* data = nullptr;
  std::unique_ptr<ESyntax> e = catchSyntax([&] { readWholeFile(&data, dir.c_str()); });
  ASSERT_NE(nullptr, e);
  // Only the message's prefix is checked, and data must stay null: no buffer is handed out when
  // the read fails.
  EXPECT_EQ(0, std::strncmp("cannot read file by ", e->m_message, 20)) << e->m_message;
  EXPECT_EQ(dir, e->m_text);
  EXPECT_EQ(nullptr, data);
}

TEST(GetKeyValue, ValueUpToCommaOrControl) {
  // Literal texts live in read-only storage: the lookup must not write.
  char* out = nullptr;
  // Blanks after the key are skipped and the value ends at the comma; the copy is returned and
  // also stored in out.
  Freed v(getKeyValue(&out, "name = alpha, beta", "name =", nullptr, 1));
  EXPECT_EQ(v.m_p, out);
  EXPECT_STREQ("alpha", out);

  // Blanks and line breaks after the key are skipped as well, and the value ends at the next
  // control byte, here the tab.
  Freed nextLine(getKeyValue(&out, "key:\t\r\nvalue\tx", "key:", nullptr, 1));
  EXPECT_STREQ("value", out);

  // \xfc is no control byte, so it stays in the value.
  Freed nonAscii(getKeyValue(&out, "name=M\xfcller,x", "name=", nullptr, 1));
  EXPECT_STREQ("M\xfcller", out);

  // A key at the very end gives an empty value, not null.
  Freed atEnd(getKeyValue(&out, "key=", "key=", nullptr, 1));
  EXPECT_STREQ("", out);
}

TEST(GetKeyValue, ValueUpToEndKey) {
  char* out = nullptr;
  // The break after the begin key and the break and blanks in front of the end key are dropped,
  // but the value's own leading blanks stay.
  Freed block(getKeyValue(&out, "begin\n  value line\r\n  end", "begin", "end", 1));
  EXPECT_STREQ("  value line", out);

  // The blank in front of "]" is dropped, as in the block case.
  Freed inline_(getKeyValue(&out, "[a, b ]", "[", "]", 1));
  EXPECT_STREQ("a, b", out);

  // Of two equal line breaks in front of the end key only one is dropped.
  Freed twoBreaks(getKeyValue(&out, "begin\nvalue\n\n  end", "begin", "end", 1));
  EXPECT_STREQ("value\n", out);
}

TEST(GetKeyValue, MissingKeys) {
  const char* text = "name = alpha, beta";
  // out starts as a non-null marker so the test sees getKeyValue write null into it when the key
  // is missing and the last argument is 0; with 1 it throws instead.
  char* out = reinterpret_cast<char*>(1);
  EXPECT_EQ(nullptr, getKeyValue(&out, text, "size", nullptr, 0));
  EXPECT_EQ(nullptr, out);

  std::unique_ptr<ESyntax> e = catchSyntax([&] { getKeyValue(&out, text, "size", nullptr, 1); });
  ASSERT_NE(nullptr, e);
  EXPECT_STREQ("missing: size", e->m_message);
  EXPECT_STREQ(text, e->m_text);
  EXPECT_EQ(0, e->m_position);

  out = reinterpret_cast<char*>(1);
  // A missing end key is handled the same way, and the message names the end key.
  EXPECT_EQ(nullptr, getKeyValue(&out, text, "name", "end", 0));
  EXPECT_EQ(nullptr, out);
  e = catchSyntax([&] { getKeyValue(&out, text, "name", "end", 1); });
  ASSERT_NE(nullptr, e);
  EXPECT_STREQ("missing: end", e->m_message);
}

TEST(DecimalSeparator, StreamsUseTheChosenDecimalPoint) {
  std::ostringstream out;
  // The manipulator sets the decimal character for both output and input streams.
  out << tavel::decimal_separator{','} << 1.5;
  EXPECT_EQ("1,5", out.str());

  std::istringstream in("2,25");
  double value = 0;
  in >> tavel::decimal_separator{','} >> value;
  EXPECT_DOUBLE_EQ(2.25, value);

  std::ostringstream direct;
  // Only the decimal point changes: the integer 1000 gets no grouping.
  tavel::imbueDecimalSeparator(direct, ';');
  direct << 0.5 << ' ' << 1000;
  EXPECT_EQ("0;5 1000", direct.str());
}

}  // namespace
