/*
 * Checks the syntax exception types: what() gives the bare message, message() appends " at
 * position: N", and syntax_expression and syntax_not_allowed_sign also keep the offending text.
 * The last test throws by value, catches through the base class and copies an exception, checking
 * that the derived parts survive and that the original's message text stays valid after copying.
 */
#include "support/syntax_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SyntaxError, ExpressionErrorGivesBareMessageAndPositionedMessage) {
  syntax_expression e(4, "parse error", "very small ))");
  EXPECT_STREQ("parse error", e.what());
  EXPECT_STREQ("parse error at position: 4", e.message());
  EXPECT_EQ(4, e.getPosition());
  EXPECT_EQ("very small ))", e.getText());
}

TEST(SyntaxError, NotAllowedSign) {
  syntax_not_allowed_sign e(1, "+-sm");
  EXPECT_STREQ("Not allowed sign", e.what());
  EXPECT_STREQ("Not allowed sign at position: 1", e.message());
  EXPECT_EQ("+-sm", e.getText());
}

// A bare syntax_error has no message of its own, so its message() builds on whatever
// std::exception::what() returns, which differs between standard libraries; hence the expectation
// is built from it rather than written out.
TEST(SyntaxError, BaseUsesTheStandardWhat) {
  syntax_error e(12);
  EXPECT_EQ(std::string(std::exception().what()) + " at position: 12", e.message());
}

TEST(SyntaxError, ThrownByValueAndCaughtThroughBasesKeepsEverything) {
  try {
    throw syntax_not_allowed_sign(7, "about -x");
  } catch (const syntax_error& e) {
    EXPECT_STREQ("Not allowed sign at position: 7", e.message());
    const syntax_expression* expr = dynamic_cast<const syntax_expression*>(&e);
    ASSERT_NE(nullptr, expr);
    EXPECT_EQ("about -x", expr->getText());
  }

  syntax_expression original(3, "Unknown term", "xyz");
  const char* cached = original.message();
  syntax_expression copy(original);
  EXPECT_STREQ("Unknown term", copy.what());
  EXPECT_EQ(3, copy.m_position);
  EXPECT_EQ("xyz", copy.getText());
  EXPECT_STREQ("Unknown term at position: 3", copy.message());
  EXPECT_STREQ("Unknown term at position: 3", cached);  // the original's text stays valid

  const std::exception& asStd = copy;
  EXPECT_STREQ("Unknown term", asStd.what());
}

}  // namespace
