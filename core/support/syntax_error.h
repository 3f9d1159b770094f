// Errors in analysed text (expression texts, rule-base files), thrown by value.
// The base carries a position and composes "<what> at position: <n>"; the
// expression errors add their message and the whole analysed text.
#ifndef KYN_SYNTAX_ERROR_H
#define KYN_SYNTAX_ERROR_H

#include <exception>
#include <string>

class syntax_error : public std::exception {
 public:
  explicit syntax_error(int position);
  ~syntax_error() override;

  // what() followed by " at position: " and the position. The text is cached
  // in the exception and stays valid while the exception object lives.
  virtual const char* message() const;

  int getPosition() const { return m_position; }

  // Character offset into the analysed text; the rule-base reader stores a
  // line number here instead.
  int m_position;

 protected:
  mutable std::string m_cachedMessage;
};

class syntax_expression : public syntax_error {
 public:
  syntax_expression(int position, const std::string& message, const std::string& text);
  ~syntax_expression() override;

  // The bare message, without the position.
  const char* what() const noexcept override;

  // The analysed text (for the parser always its whole input).
  virtual const std::string& getText() const;

  std::string m_message;
  std::string m_text;
};

// The parser's error for a sign ('+' or '-') where none may stand.
class syntax_not_allowed_sign : public syntax_expression {
 public:
  syntax_not_allowed_sign(int position, const std::string& text);
  ~syntax_not_allowed_sign() override;
};

#endif
