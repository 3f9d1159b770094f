#include "rbfile/rb_read_error.h"

syntax_rb::syntax_rb(const std::string& message, int line, const std::string& token)
    : syntax_error(line), m_message(message), m_token(token) {}

syntax_rb::~syntax_rb() {}

const char* syntax_rb::what() const noexcept { return m_message.c_str(); }

const char* syntax_rb::message() const {
  // The base composes into the cache; copy it out before composing on top.
  std::string text = syntax_error::message();
  text += " token: ";
  text += m_token;
  m_cachedMessage = text;
  return m_cachedMessage.c_str();
}
