// Small routines on NUL-terminated byte texts shared by the library's
// hand-written readers (user terms, linear combinations, rule-base texts):
// cursors that step over blanks, words, comma-separated fields and line
// breaks, key-value lookup, re-spacing of term definitions, splitting, whole
// file reading and number scanning. Also ESyntax, the error these readers
// throw, and a numeric-punctuation facet that gives a stream a chosen decimal
// point.
//
// A cursor is a pointer into a text that the caller holds; routines that move
// it take a pointer to it. "Blank or control" means a byte from 1 to 32.
// Bytes from 128 to 255 are ordinary characters everywhere, so that names
// with non-ASCII letters stay whole.
#ifndef KYN_TEXT_UTIL_H
#define KYN_TEXT_UTIL_H

#include <cstddef>
#include <cstdlib>
#include <ios>
#include <istream>
#include <locale>
#include <memory>
#include <ostream>

// Syntax error of the text readers, thrown as a pointer to a heap object
// (catch ESyntax*); the catcher deletes it.
class ESyntax {
 public:
  // Copies message and text with strdup; a null text stays null.
  ESyntax(const char* message, int position, const char* text);
  ~ESyntax();
  ESyntax(const ESyntax&) = delete;
  ESyntax& operator=(const ESyntax&) = delete;

  char* m_message;  // owned (strdup/free)
  char* m_text;  // owned (strdup/free), may be null: the analysed text, a file name or the searched
                 // text
  int m_position;  // offset of the error in m_text; 0 when the thrower has none
};

// Cursor and text routines. The const overloads read only.
bool isEol(const char* p);
void skipControl(char** cursor);
void skipControl(const char** cursor);
// Steps over one line break ("\r\n" and "\n\r" are one, "\r\r" and "\n\n"
// two); elsewhere stays. Returns the cursor.
char* skipEol(char** cursor);
const char* skipEol(const char** cursor);
// Steps back over the line break just before the cursor.
char* backEol(char** cursor);
const char* backEol(const char** cursor);
// To the start of the next line, or to the end of the text.
char* toLineEnd(char** cursor);
const char* toLineEnd(const char** cursor);
// Back to the start of the line, then over the preceding line break; a line
// break must precede the cursor in the text.
char* toLineStart(char** cursor);
const char* toLineStart(const char** cursor);
void nextWord(char** cursor);
void nextWord(const char** cursor);
int countWords(const char* text);
void nextField(char** cursor);
void nextField(const char** cursor);
int countFields(const char* text);
void skipNumber(char** cursor);
void skipNumber(const char** cursor);

// Cuts trailing blanks and controls off *text in place; returns *text.
char* trimEnd(char** text);
// strdup of [start, end) into *out, also returned (release with free). With a
// null end the token ends at the first ',', control or NUL. The text itself is
// not changed. Throws std::bad_alloc when there is no memory for the copy.
char* dupToken(char** out, const char* start, const char* end);
// new[] copy of s (release with delete[]).
char* dupString(const char* s);
// The text re-spaced into blank-separated tokens around '(', ')', '<', '>',
// '{', '}', ',' and controls, runs of blanks as one; new[] (release with
// delete[]).
char* spaceTokens(const char* text);
// Splits at every blank: *count = 1 + number of blanks, each piece (empty ones
// too) strdup'ed into a new[] array. An empty text gives one empty word.
// Release with freeWords.
char** splitWords(const char* text, int* count);
void freeWords(char** words, int count);
// Replaces every occurrence of pattern in the first length bytes of buffer,
// building the result in work and copying it back; returns the new length.
// Both buffers must be large enough.
int replaceAll(char* buffer, char* work, int length, const char* pattern, const char* replacement);
// Reads up to count numbers separated by blanks and controls, as single
// precision widened to double; returns how many. A number is a decimal
// numeral as the library's readers take it (an optional sign, digits with an
// optional point and fraction, an optional exponent), with a decimal point
// whatever the locale; anything else ends the scan.
int scanNumbers(const char* text, double* values, int count);
// Reads a whole file unchanged into a new[] buffer with a NUL behind it (*out,
// release with delete[]); returns its length. Throws ESyntax* on failure.
int readWholeFile(char** out, const char* path);
// The value text behind key, up to endKey (or, with endKey null, up to a ','
// or a control), strdup'ed into *out and returned (release with free). A
// missing key or end key throws ESyntax* "missing: <key>" when required is not
// 0, otherwise gives null. text is never written.
char* getKeyValue(char** out, const char* text, const char* key, const char* endKey, int required);

namespace tavel {

// Numeric punctuation whose decimal point is the given character; everything
// else comes from the base facet.
template <class CharT>
class custom_decimal_separator : public std::numpunct<CharT> {
 public:
  explicit custom_decimal_separator(CharT separator, std::size_t refs = 0)
      : std::numpunct<CharT>(refs), m_separator(separator) {}

 protected:
  CharT do_decimal_point() const override { return m_separator; }

 private:
  CharT m_separator;
};

// Imbues stream with the global locale whose numeric punctuation has c as the
// decimal point.
void imbueDecimalSeparator(std::ios& stream, char c);

// Stream manipulator form: `in >> tavel::decimal_separator{','}`.
struct decimal_separator {
  char m_char;
};
std::istream& operator>>(std::istream& in, decimal_separator separator);
std::ostream& operator<<(std::ostream& out, decimal_separator separator);

}  // namespace tavel

namespace kyn::detail {

// Holds a text made with malloc or strdup until someone takes it over
// (release) or releases it with free.
struct FreeText {
  void operator()(char* text) const { std::free(text); }
};
typedef std::unique_ptr<char, FreeText> OwnedText;

}  // namespace kyn::detail

#endif
