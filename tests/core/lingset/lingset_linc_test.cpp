/*
 * Checks how CLinCSettings reads a linear combination such as "1 + 2x1 - x2*0.5" into an array of
 * coefficients. The array has the constant at index 0 and the coefficient of xi at index i. Every
 * parse goes through readCombination. That helper feeds parseLinComb a writable copy of the text
 * and turns a thrown ESyntax into its message. The cases cover accepted spellings, in-place
 * whitespace compaction, error messages, numbers beyond the range of a double, independence from
 * the process's decimal comma, and readLinCIndex on its own.
 */
#include "lingset/lingset_linc.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "support/text_util.h"

namespace {

// Runs parseLinComb on a writable copy of text; the message of an ESyntax,
// or "" when the text was read.
std::string readCombination(const char* text, int n, std::vector<double>* coefs,
                            std::string* compacted = nullptr) {
  // A fresh context for each call, so no state carries from one parse to the next.
  CLinCSettings context;
  // The copy includes the terminating NUL because parseLinComb rewrites the text in place; a
  // string literal could not be written to.
  std::vector<char> buffer(text, text + std::string(text).size() + 1);
  // The array has n + 1 slots, one for the constant and one for each of x1..xn. Each slot starts
  // at 99.0, but every case expects 0 in slots the text does not name, so the parser must clear
  // the whole array itself.
  coefs->assign(n + 1, 99.0);
  std::string message;
  try {
    // On success parseLinComb returns the coefficient array it was given.
    EXPECT_EQ(coefs->data(), context.parseLinComb(buffer.data(), coefs->data(), n));
  } catch (ESyntax* e) {
    message = e->m_message;
    EXPECT_EQ(nullptr, e->m_text);
    EXPECT_EQ(0, e->m_position);
    delete e;
  }
  // The buffer is read even after an error, so a caller sees how far compaction got.
  if (compacted) *compacted = buffer.data();
  return message;
}

// Kind 3 with the universe [0, 1]; lessThan ranks neither of two index names below the other.
TEST(LinCSettingsTest, KindAndInterval) {
  CLinCSettings context;
  EXPECT_STREQ("linc", context.getTypeName());
  EXPECT_EQ(3, context.getKind());
  EXPECT_TRUE(context.isLinC());
  EXPECT_FALSE(context.lessThan("x1", "x2"));
  EXPECT_EQ(0.0, context.getUnivLow());
  EXPECT_EQ(1.0, context.getUnivHigh());
}

TEST(LinCSettingsTest, ReadsCoefficients) {
  struct Case {
    const char* text;
    int n;
    std::vector<double> coefs;
  };
  // Examples: "1 + 2x1 - x2*0.5" gives constant 1, x1 → 2, x2 → -0.5. A coefficient may stand
  // before a variable with '*', a space or nothing, or after it following '*'. "0 + 2" gives
  // constant 2 because the first constant, being 0, leaves the slot unset.
  const Case cases[] = {
      {"1 + 2x1 - x2*0.5", 2, {1, 2, -0.5}},
      {"3*x2", 2, {0, 0, 3}},
      {"", 3, {0, 0, 0, 0}},
      {"   ", 1, {0, 0}},
      {"0 + 2", 1, {2, 0}},  // a zero coefficient counts as unset
      {"2.5e-1x1", 1, {0, 0.25}},
      {"1.5 x1", 1, {0, 1.5}},
      {"1.5 * x1", 1, {0, 1.5}},
      {"1.5*x1", 1, {0, 1.5}},
      {"-x2", 2, {0, 0, -1}},
      {"+-x2", 2, {0, 0, -1}},
      {"- 4", 1, {-4, 0}},
      {"X1 * 2 + x3", 3, {0, 2, 0, 1}},
      {"x2*1e2 - 3", 2, {-3, 0, 100}},
      {"x1*2e+1", 1, {0, 20}},
      {"\t 7  -  2 X1", 1, {7, -2}},
      {"0x1 + 5", 1, {5, 0}},  // hexadecimal is no number here: 0 times x1
  };
  for (const Case& c : cases) {
    std::vector<double> coefs;
    EXPECT_EQ("", readCombination(c.text, c.n, &coefs)) << c.text;
    // ASSERT rather than EXPECT, because the comparison loop below indexes both vectors up to
    // coefs.size().
    ASSERT_EQ(c.coefs.size(), coefs.size());
    for (size_t i = 0; i < coefs.size(); ++i) {
      EXPECT_DOUBLE_EQ(c.coefs[i], coefs[i]) << c.text << " coefficient " << i;
    }
  }
}

// Runs of spaces and tabs shrink to one space, and leading and trailing blanks go. The
// coefficients are still read from the compacted text.
TEST(LinCSettingsTest, CompactsTheTextInPlace) {
  std::vector<double> coefs;
  std::string compacted;
  EXPECT_EQ("", readCombination("1  +   x1", 1, &coefs, &compacted));
  EXPECT_EQ("1 + x1", compacted);
  EXPECT_EQ("", readCombination("  2 \t x1  ", 1, &coefs, &compacted));
  EXPECT_EQ("2 x1", compacted);
  EXPECT_DOUBLE_EQ(2.0, coefs[1]);
}

TEST(LinCSettingsTest, ReportsErrors) {
  struct Case {
    const char* text;
    int n;
    const char* message;
  };
  // "1 + 2" fails as a duplicate because both constants claim index 0. "x1*0" fails because a zero
  // after '*' is refused as a number.
  const Case cases[] = {
      {"x1 + x1", 2, "each index should occure only once"},
      {"1 + 2", 1, "each index should occure only once"},
      {"x0", 2, "nonzero integeral index expected"},
      {"x", 2, "unexpected end"},
      {"xa", 2, "nonzero integeral index expected"},
      {"2*", 2, "unexpected end"},
      {"2 *", 2, "unexpected end"},
      {"x1*", 2, "unexpected end"},
      {"1 +", 2, "unexpected end"},
      {"-", 2, "unexpected end"},
      {"x1*0", 2, "real number expected"},
      {"x1*y", 2, "real number expected"},
      {"x1 y", 2, "plus, minus or end expected"},
      {"x1x2", 2, "plus, minus or end expected"},
      // Indexes must name one of x1 ... xn and carry no sign.
      {"x3", 2, "index out of range"},
      {"2*x3", 2, "index out of range"},
      {"x1", 0, "index out of range"},
      {"x99999999999999999999", 2, "index out of range"},
      {"x-1", 2, "index without sign expected"},
      {"x+1", 2, "index without sign expected"},
      {"4 x-2", 2, "index without sign expected"},
  };
  for (const Case& c : cases) {
    std::vector<double> coefs;
    EXPECT_EQ(c.message, readCombination(c.text, c.n, &coefs)) << c.text;
  }
}

// Literals that overflow a double are refused like any non-number, whether they stand alone,
// follow '*' or precede a variable.
TEST(LinCSettingsTest, NumbersTooLargeForADoubleAreNoNumbers) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"1e999", "real number expected"},
      {"x1*1e400", "real number expected"},
      {"-2e999 x1", "real number expected"},
  };
  for (const Case& c : cases) {
    std::vector<double> coefs;
    EXPECT_EQ(c.message, readCombination(c.text, 1, &coefs)) << c.text;
  }
  // Far below the smallest double is 0: unset for a constant, refused after '*'.
  std::vector<double> coefs;
  // 1e-999 underflows to 0, so it leaves the constant unset and "+ 3" may set it.
  EXPECT_EQ("", readCombination("1e-999 + 3", 1, &coefs));
  EXPECT_EQ(3.0, coefs[0]);
  EXPECT_EQ("real number expected", readCombination("x1*1e-999", 1, &coefs));
}

// Sets the process's numeric locale to one whose decimal point is a comma for
// the life of the object, when such a locale is installed.
class CommaLocale {
 public:
  // Saves the current LC_NUMERIC name, then keeps the first candidate locale that sets and really
  // uses ',' as its decimal point.
  CommaLocale() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    // A null result from the query falls back to "C", so the destructor always has a name to
    // restore.
    m_saved = current ? current : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8",
                             "fr_FR", "de_DE.ISO-8859-1"}) {
      if (std::setlocale(LC_NUMERIC, name) &&
          std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
        m_active = true;
        return;
      }
    }
    // No candidate had a decimal comma: any candidate that was set but used '.' is undone.
    std::setlocale(LC_NUMERIC, m_saved.c_str());
  }
  // Restoring here leaves the process locale as it was found, even when an assertion ends the test
  // early.
  ~CommaLocale() { std::setlocale(LC_NUMERIC, m_saved.c_str()); }
  bool active() const { return m_active; }

 private:
  std::string m_saved;
  bool m_active = false;
};

// The test fails rather than skips when no comma locale is installed. Under a comma locale "0.5"
// must still read as one half.
TEST(LinCSettingsTest, DecimalPointIsAlwaysAPeriod) {
  CommaLocale locale;
  ASSERT_TRUE(locale.active()) << "no locale with a decimal comma: scripts/deps.sh generates "
                                  "de_DE.UTF-8";
  std::vector<double> coefs;
  EXPECT_EQ("", readCombination("0.5 + 2.25x1 - x2*1.5e-1", 2, &coefs));
  EXPECT_DOUBLE_EQ(0.5, coefs[0]);
  EXPECT_DOUBLE_EQ(2.25, coefs[1]);
  EXPECT_DOUBLE_EQ(-0.15, coefs[2]);
}

// The second x2 raises the error. The constant 2 and x2 → 3, already stored, stay as they are, and
// x1 stays at the cleared 0.
TEST(LinCSettingsTest, KeepsWhatWasReadBeforeAnError) {
  std::vector<double> coefs;
  EXPECT_EQ("each index should occure only once", readCombination("2 + 3x2 - x2", 2, &coefs));
  EXPECT_EQ(2.0, coefs[0]);
  EXPECT_EQ(0.0, coefs[1]);
  EXPECT_EQ(3.0, coefs[2]);
}

// readLinCIndex reads the digits after 'x', returns 12, and leaves the cursor on the first
// character after them.
TEST(LinCSettingsTest, ReadLinCIndex) {
  char text[] = "x12*3";
  char* cursor = text;
  EXPECT_EQ(12, readLinCIndex(&cursor));
  EXPECT_EQ('*', *cursor);
}

}  // namespace
