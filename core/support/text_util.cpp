#include "support/text_util.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include "support/detail/number_text.h"

ESyntax::ESyntax(const char* message, int position, const char* text)
    : m_message(message ? strdup(message) : nullptr),
      m_text(text ? strdup(text) : nullptr),
      m_position(position) {}

ESyntax::~ESyntax() {
  free(m_message);
  free(m_text);
}

namespace {

// Bytes are compared without sign throughout: 128..255 are letters of some
// encoding, never controls.
inline unsigned char byteAt(const char* p) { return static_cast<unsigned char>(*p); }

inline bool isBlankOrControl(unsigned char c) { return c >= 1 && c <= 32; }

inline bool isLineBreak(unsigned char c) { return c == '\r' || c == '\n'; }

// Blanks and controls that do not end a line.
inline bool isInlineBlank(unsigned char c) { return isBlankOrControl(c) && !isLineBreak(c); }

template <class Ch>
void skipControlT(Ch** cursor) {
  while (isBlankOrControl(byteAt(*cursor))) ++*cursor;
}

template <class Ch>
Ch* skipEolT(Ch** cursor) {
  const unsigned char first = byteAt(*cursor);
  if (isLineBreak(first)) {
    ++*cursor;
    const unsigned char second = byteAt(*cursor);
    if (isLineBreak(second) && second != first) ++*cursor;  // "\r\n" or "\n\r"
  }
  return *cursor;
}

template <class Ch>
Ch* backEolT(Ch** cursor) {
  const unsigned char last = byteAt(*cursor - 1);
  if (isLineBreak(last)) {
    --*cursor;
    const unsigned char before = byteAt(*cursor - 1);
    if (isLineBreak(before) && before != last) --*cursor;
  }
  return *cursor;
}

template <class Ch>
Ch* toLineEndT(Ch** cursor) {
  while (**cursor && !isLineBreak(byteAt(*cursor))) ++*cursor;
  return skipEolT(cursor);
}

template <class Ch>
Ch* toLineStartT(Ch** cursor) {
  while (**cursor && !isLineBreak(byteAt(*cursor))) --*cursor;
  return backEolT(cursor);
}

template <class Ch>
void nextWordT(Ch** cursor) {
  while (byteAt(*cursor) > 32) ++*cursor;
  if (isLineBreak(byteAt(*cursor))) return;
  while (isInlineBlank(byteAt(*cursor))) ++*cursor;
}

template <class Ch>
void nextFieldT(Ch** cursor) {
  while (**cursor && **cursor != ',' && !isLineBreak(byteAt(*cursor))) ++*cursor;
  if (**cursor != ',') return;
  // Runs of commas and blanks after a field separate it from the next one:
  // empty fields vanish.
  while (**cursor == ',' || isInlineBlank(byteAt(*cursor))) ++*cursor;
}

template <class Ch>
void skipNumberT(Ch** cursor) {
  while (**cursor && std::strchr("0123456789+-.eE", **cursor)) ++*cursor;
}

[[noreturn]] void throwMissing(const char* key, const char* text) {
  const size_t size = std::strlen("missing: ") + std::strlen(key) + 1;
  char* message = new char[size];
  std::snprintf(message, size, "%s%s", "missing: ", key);
  ESyntax* error = new ESyntax(message, 0, text);
  delete[] message;
  throw error;
}

// Closes a file on every way out of a reader.
struct FileCloser {
  FILE* m_file;  // owned
  ~FileCloser() {
    if (m_file) std::fclose(m_file);
  }
};

// The single-precision value of a decimal numeral (kyn::detail::scanDecimal's
// form), rounded once from the decimal text. Beyond float's range it is an infinity, below its
// smallest magnitude a zero, both with the numeral's sign.
float numeralValue(const char* first, const char* last) {
  const bool negative = *first == '-';
  if (*first == '+' || *first == '-') ++first;
  float value = 0.0f;
  const std::from_chars_result r = std::from_chars(first, last, value);
  if (r.ec == std::errc::result_out_of_range)
    value = kyn::detail::parseDecimal(first, last) >= 1.0 ? HUGE_VALF : 0.0f;
  return negative ? -value : value;
}

}  // namespace

bool isEol(const char* p) { return isLineBreak(byteAt(p)); }

void skipControl(char** cursor) { skipControlT(cursor); }
void skipControl(const char** cursor) { skipControlT(cursor); }
char* skipEol(char** cursor) { return skipEolT(cursor); }
const char* skipEol(const char** cursor) { return skipEolT(cursor); }
char* backEol(char** cursor) { return backEolT(cursor); }
const char* backEol(const char** cursor) { return backEolT(cursor); }
char* toLineEnd(char** cursor) { return toLineEndT(cursor); }
const char* toLineEnd(const char** cursor) { return toLineEndT(cursor); }
char* toLineStart(char** cursor) { return toLineStartT(cursor); }
const char* toLineStart(const char** cursor) { return toLineStartT(cursor); }
void nextWord(char** cursor) { nextWordT(cursor); }
void nextWord(const char** cursor) { nextWordT(cursor); }
void nextField(char** cursor) { nextFieldT(cursor); }
void nextField(const char** cursor) { nextFieldT(cursor); }
void skipNumber(char** cursor) { skipNumberT(cursor); }
void skipNumber(const char** cursor) { skipNumberT(cursor); }

namespace {

// How many steps `next` takes from the start of text (past control
// characters) to the end of its line.
int countSteps(const char* text, void (*next)(const char**)) {
  const char* p = text;
  skipControlT(&p);
  int count = 0;
  while (*p && !isLineBreak(byteAt(p))) {
    next(&p);
    ++count;
  }
  return count;
}

}  // namespace

int countWords(const char* text) { return countSteps(text, nextWordT<const char>); }

int countFields(const char* text) { return countSteps(text, nextFieldT<const char>); }

char* trimEnd(char** text) {
  char* s = *text;
  if (!s) return s;
  size_t length = std::strlen(s);
  while (length > 0 && isBlankOrControl(static_cast<unsigned char>(s[length - 1]))) --length;
  s[length] = '\0';
  return s;
}

char* dupToken(char** out, const char* start, const char* end) {
  size_t length;
  if (end) {
    // Like strdup of the range: an embedded NUL ends the copy early.
    length = end > start ? strnlen(start, static_cast<size_t>(end - start)) : 0;
  } else {
    length = 0;
    while (start[length] != ',' && static_cast<unsigned char>(start[length]) >= 32) ++length;
  }
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, start, length);
  copy[length] = '\0';
  *out = copy;
  return copy;
}

char* dupString(const char* s) {
  if (!s) return nullptr;
  char* copy = new char[std::strlen(s) + 1];
  std::strcpy(copy, s);
  return copy;
}

char* spaceTokens(const char* text) {
  auto isSpecial = [](unsigned char c) {
    return (c >= 1 && c <= 31) || c == '(' || c == ')' || c == '<' || c == '>' || c == '{' ||
           c == '}' || c == ',';
  };
  // Every special character costs at most two more bytes (a blank on each
  // side, the one before only after an ordinary character): 2n + 2 holds the
  // result and its NUL.
  char* result = new char[2 * std::strlen(text) + 2];
  size_t length = 0;
  const char* p = text;
  while (*p == ' ') ++p;
  for (; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    const bool special = isSpecial(c);
    if (special && length > 0 && result[length - 1] != ' ') result[length++] = ' ';
    if (c != ' ' || length == 0 || result[length - 1] != ' ') result[length++] = *p;
    if (special) result[length++] = ' ';
  }
  if (length > 0 && result[length - 1] == ' ') --length;
  result[length] = '\0';
  return result;
}

char** splitWords(const char* text, int* count) {
  int blanks = 0;
  for (const char* p = text; *p; ++p)
    if (*p == ' ') ++blanks;
  *count = blanks + 1;
  char** words = new char*[*count];
  const char* start = text;
  for (int i = 0; i < *count; ++i) {
    const char* end = std::strchr(start, ' ');
    if (!end) end = start + std::strlen(start);
    dupToken(&words[i], start, end);
    start = end + 1;
  }
  return words;
}

void freeWords(char** words, int count) {
  if (!words) return;
  for (int i = 0; i < count; ++i) std::free(words[i]);
  delete[] words;
}

int replaceAll(char* buffer, char* work, int length, const char* pattern, const char* replacement) {
  const int patternLength = static_cast<int>(std::strlen(pattern));
  const int replacementLength = static_cast<int>(std::strlen(replacement));
  int in = 0;
  int out = 0;
  while (in < length) {
    if (patternLength > 0 && in + patternLength <= length &&
        std::memcmp(buffer + in, pattern, patternLength) == 0) {
      // Bytes into the middle of the work buffer, which is terminated below.
      // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
      std::memcpy(work + out, replacement, replacementLength);
      out += replacementLength;
      in += patternLength;
    } else {
      work[out++] = buffer[in++];
    }
  }
  std::memcpy(buffer, work, out);
  return out;
}

int scanNumbers(const char* text, double* values, int count) {
  const char* p = text;
  int read = 0;
  while (read < count) {
    skipControlT(&p);
    // Numbers as the library's readers take them: no "inf", no hexadecimal,
    // no point or grouping of a locale.
    const char* end = kyn::detail::scanDecimal(p);
    if (end == p) break;
    values[read++] = numeralValue(p, end);
    p = end;
  }
  return read;
}

int readWholeFile(char** out, const char* path) {
  FileCloser file{std::fopen(path, "rb")};
  if (!file.m_file) throw new ESyntax("cannot read file by open", 0, path);
  if (std::fseek(file.m_file, 0, SEEK_END) != 0)
    throw new ESyntax("cannot read file by seek 1", 0, path);
  const long length = std::ftell(file.m_file);
  if (length < 0) throw new ESyntax("cannot read file by seek 1", 0, path);
  // A directory opens and reports a huge length here; the result must fit in
  // the int length and leave room for the terminating NUL.
  if (length > static_cast<long>(INT_MAX) - 1)
    throw new ESyntax("cannot read file by length", 0, path);
  if (std::fseek(file.m_file, 0, SEEK_SET) != 0)
    throw new ESyntax("cannot read file by seek 2", 0, path);
  char* buffer = new char[length + 1];
  const size_t got = std::fread(buffer, 1, static_cast<size_t>(length), file.m_file);
  if (got != static_cast<size_t>(length)) {
    delete[] buffer;
    throw new ESyntax("cannot read file by read", 0, path);
  }
  buffer[length] = '\0';
  *out = buffer;
  return static_cast<int>(length);
}

char* getKeyValue(char** out, const char* text, const char* key, const char* endKey, int required) {
  const char* found = std::strstr(text, key);
  if (!found) {
    if (required) throwMissing(key, text);
    *out = nullptr;
    return nullptr;
  }
  const char* value = found + std::strlen(key);
  while (isInlineBlank(byteAt(value))) ++value;
  skipEolT(&value);  // the value may stand on the line after its key
  if (!endKey) return dupToken(out, value, nullptr);

  const char* end = std::strstr(value, endKey);
  if (!end) {
    if (required) throwMissing(endKey, text);
    *out = nullptr;
    return nullptr;
  }
  // The end key may stand, indented, on a line of its own: the blanks before
  // it and one line break in front of them are not part of the value.
  while (end > value && isInlineBlank(byteAt(end - 1))) --end;
  if (end > value && isLineBreak(byteAt(end - 1))) {
    const unsigned char last = byteAt(end - 1);
    --end;
    if (end > value && isLineBreak(byteAt(end - 1)) && byteAt(end - 1) != last) --end;
  }
  return dupToken(out, value, end);
}

namespace tavel {

void imbueDecimalSeparator(std::ios& stream, char c) {
  stream.imbue(std::locale(std::locale(), new custom_decimal_separator<char>(c)));
}

std::istream& operator>>(std::istream& in, decimal_separator separator) {
  imbueDecimalSeparator(in, separator.m_char);
  return in;
}

std::ostream& operator<<(std::ostream& out, decimal_separator separator) {
  imbueDecimalSeparator(out, separator.m_char);
  return out;
}

}  // namespace tavel
