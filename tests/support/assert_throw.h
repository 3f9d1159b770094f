// Tests turn library assertions into exceptions so that a test can check the
// expression text of an invariant instead of losing the whole test program.
#ifndef KYN_TEST_ASSERT_THROW_H
#define KYN_TEST_ASSERT_THROW_H

#include <stdexcept>
#include <string>

struct KynAssertion : std::logic_error {
  KynAssertion(const std::string& expr, const char* file, int line)
      : std::logic_error(expr), expression(expr), file(file), line(line) {}
  std::string expression;
  std::string file;
  int line;
};

// Installs the throwing handler (test_main.cpp does this before any test).
void installThrowingAssertHandler();

// Expects that `statement` fails the library assertion whose text is `expr`.
#define EXPECT_KYN_ASSERT(statement, expr)                                \
  do {                                                                    \
    bool kynCaught_ = false;                                              \
    try {                                                                 \
      statement;                                                          \
    } catch (const KynAssertion& kynA_) {                                 \
      kynCaught_ = true;                                                  \
      EXPECT_EQ(std::string(expr), kynA_.expression);                     \
    }                                                                     \
    EXPECT_TRUE(kynCaught_) << "expected assertion \"" << (expr) << "\""; \
  } while (0)

#endif
