// The error of the rule-base file reader: a message, the line of the file on
// which the offending token ends, and that token's text.
#ifndef KYN_RB_READ_ERROR_H
#define KYN_RB_READ_ERROR_H

#include <string>

#include "support/syntax_error.h"

class syntax_rb : public syntax_error {
 public:
  // line goes to the base's position.
  syntax_rb(const std::string& message, int line, const std::string& token);
  ~syntax_rb() override;

  // The bare message ("parse error", "unknown type of inference method ", ...).
  const char* what() const noexcept override;
  // "<message> at position: <line> token: <token>". Cached in the exception.
  const char* message() const override;

  std::string m_message;
  std::string m_token;  // the offending token's text, or the unknown method name
};

#endif
