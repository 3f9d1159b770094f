#include "lingset/lingset_linc.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <string>

#include "support/detail/number_text.h"
#include "support/kassert.h"
#include "support/text_util.h"

CLinCSettings::CLinCSettings() : CSettings(0.0, 1.0) {}

CLinCSettings::~CLinCSettings() {}

const char* CLinCSettings::getTypeName() const { return "linc"; }

int CLinCSettings::getKind() const { return CONTEXT_LINC; }

bool CLinCSettings::isLinC() const { return true; }

namespace {

[[noreturn]] void fail(const char* message) { throw new ESyntax(message, 0, nullptr); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal floating-point number (optional sign, digits with an
// optional fraction, optional exponent) at p. Returns the end of the number,
// p itself when there is none. Only this decimal form counts: "0x1" is the
// number 0 followed by the input x1, and "inf" or "nan" are no numbers; a
// number too large for a double is none either (it would turn every output
// of the rule into an infinity or a NaN).
char* readDecimal(char* p, double* value) {
  char* const q = p + (kyn::detail::scanDecimal(p) - p);
  if (q == p) {
    *value = 0.0;
    return p;
  }
  *value = kyn::detail::parseDecimal(p, q);
  if (!std::isfinite(*value)) fail("real number expected");
  return q;
}

// A '+' or '-' that ends a term: not the sign of an exponent.
bool isTermSign(const char* text, const char* p) {
  if (*p != '+' && *p != '-') return false;
  return !(p > text && (p[-1] == 'e' || p[-1] == 'E'));
}

// Skips one blank; the text may not end right after it.
void skipBlankBeforeMore(char** p) {
  if (**p == ' ') {
    ++*p;
    if (!**p) fail("unexpected end");
  }
}

// Reads the input reference at p and checks that it names one of x1 ... xn.
int readIndexWithin(char** p, int n) {
  int index = readLinCIndex(p);
  if (index > n) fail("index out of range");
  return index;
}

}  // namespace

int readLinCIndex(char** cursor) {
  char* p = *cursor + 1;  // past the 'x'
  if (!*p) fail("unexpected end");
  if (*p == '+' || *p == '-') fail("index without sign expected");
  if (!isDigit(*p)) fail("nonzero integeral index expected");
  long index = 0;
  while (isDigit(*p)) {
    // Anything above INT_MAX is out of every coefficient array anyway.
    if (index <= INT_MAX) index = index * 10 + (*p - '0');
    ++p;
  }
  if (index == 0) fail("nonzero integeral index expected");
  *cursor = p;
  return index > INT_MAX ? INT_MAX : static_cast<int>(index);
}

namespace {

// Compacts the text in place: no leading white space, one blank for every
// run of white space that starts with a blank, no blank at the end.
void compactBlanks(char* text) {
  const char* src = text;
  while (*src && std::isspace(static_cast<unsigned char>(*src))) ++src;
  char* dst = text;
  while (*src) {
    char c = *src++;
    *dst++ = c;
    if (c == ' ') {
      while (*src && std::isspace(static_cast<unsigned char>(*src))) ++src;
    }
  }
  if (dst > text && dst[-1] == ' ') --dst;
  *dst = '\0';
}

// The sign of a term: '+', '-', or '+' then '-'; one blank may follow.
// Something must follow the sign.
double readSign(char** p) {
  double sign = 1.0;
  if (**p == '+') {
    ++*p;
    if (!**p) fail("unexpected end");
  }
  if (**p == '-') {
    sign = -1.0;
    ++*p;
    if (!**p) fail("unexpected end");
  }
  skipBlankBeforeMore(p);
  return sign;
}

// A term that starts with an input reference, optionally followed by '*'
// and its coefficient (1 without). Returns the input's index and puts the
// coefficient into *value; *p ends at the next term.
int readReferenceTerm(const char* text, char** p, int n, double* value) {
  const int index = readIndexWithin(p, n);
  skipBlankBeforeMore(p);
  if (!**p || **p == '+' || **p == '-') {
    *value = 1.0;
  } else if (**p == '*') {
    ++*p;
    if (!**p) fail("unexpected end");
    skipBlankBeforeMore(p);
    char* end = readDecimal(*p, value);
    if (end == *p || *value == 0.0) fail("real number expected");
    *p = end;
    while (**p && !isTermSign(text, *p)) ++*p;
  } else {
    fail("plus, minus or end expected");
  }
  return index;
}

// A term that starts with a number: the constant (index 0), or the
// coefficient of an input reference that follows it (directly, or after a
// blank and/or '*'). Returns the index and puts the number into *value;
// *p ends at the next term.
int readNumberTerm(const char* text, char** p, int n, double* value) {
  *p = readDecimal(*p, value);
  for (;;) {
    if (!**p || isTermSign(text, *p)) return 0;
    bool separated = false;
    if (**p == ' ') {
      separated = true;
      skipBlankBeforeMore(p);
    }
    if (**p == '*') {
      separated = true;
      ++*p;
      if (!**p) fail("unexpected end");
      skipBlankBeforeMore(p);
    }
    if (**p == 'x' || **p == 'X') {
      const int index = readIndexWithin(p, n);
      skipBlankBeforeMore(p);
      return index;
    }
    if (separated) return 0;  // anything else after a separator closes the constant
    ++*p;                     // stray characters inside a term are passed over
  }
}

}  // namespace

double* CLinCSettings::parseLinComb(char* text, double* coefs, int n) {
  KYN_ASSERT(n >= 0);
  for (int i = 0; i <= n; ++i) coefs[i] = 0.0;
  compactBlanks(text);

  char* p = text;
  while (*p) {
    const double sign = readSign(&p);
    double value;
    const int index = (*p == 'x' || *p == 'X') ? readReferenceTerm(text, &p, n, &value)
                                               : readNumberTerm(text, &p, n, &value);
    if (coefs[index] != 0.0) fail("each index should occure only once");
    coefs[index] = sign * value;
  }
  return coefs;
}
