/*
 * Builds the syntax exception chain: the base keeps a position and appends it to whatever what()
 * gives, so a derived class's message picks up the position without overriding message().
 */
#include "support/syntax_error.h"

syntax_error::syntax_error(int position) : m_position(position) {}

syntax_error::~syntax_error() {}

const char* syntax_error::message() const {
  // Rebuilt on every call, so a pointer returned by an earlier call may be invalidated when
  // message() runs again.
  m_cachedMessage = what();
  m_cachedMessage += " at position: ";
  m_cachedMessage += std::to_string(m_position);
  return m_cachedMessage.c_str();
}

syntax_expression::syntax_expression(int position, const std::string& message,
                                     const std::string& text)
    : syntax_error(position), m_message(message), m_text(text) {}

syntax_expression::~syntax_expression() {}

const char* syntax_expression::what() const noexcept { return m_message.c_str(); }

const std::string& syntax_expression::getText() const { return m_text; }

syntax_not_allowed_sign::syntax_not_allowed_sign(int position, const std::string& text)
    : syntax_expression(position, "Not allowed sign", text) {}

syntax_not_allowed_sign::~syntax_not_allowed_sign() {}
