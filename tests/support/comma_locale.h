// Locales whose decimal point is a comma, for checking that number texts are
// read and written with a point whatever the process's locale.
#ifndef KYN_TESTS_COMMA_LOCALE_H
#define KYN_TESTS_COMMA_LOCALE_H

#include <clocale>
#include <locale>
#include <string>

// The name of an installed C locale whose decimal point is a comma
// ("de_DE.UTF-8", which CI generates), or "" when this machine has none.
// Leaves the process's locale as it found it.
inline std::string installedCommaLocale() {
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  std::string found;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr &&
        std::string(std::localeconv()->decimal_point) == ",") {
      found = name;
      break;
    }
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
  return found;
}

// C++ number punctuation with a decimal comma.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

// For its lifetime: the C locale "C.UTF-8" where it is installed (some
// locale other than "C") and a global C++ locale with a decimal comma. Both
// are restored when it goes out of scope, also after a failed assertion.
class CommaLocaleScope {
 public:
  CommaLocaleScope() : m_oldC(std::setlocale(LC_ALL, nullptr)) {
    const char* named = std::setlocale(LC_ALL, "C.UTF-8");
    std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    if (named) std::setlocale(LC_ALL, "C.UTF-8");
    m_cLocale = std::setlocale(LC_ALL, nullptr);
  }
  ~CommaLocaleScope() {
    std::locale::global(m_oldGlobal);
    std::setlocale(LC_ALL, m_oldC.c_str());
  }
  CommaLocaleScope(const CommaLocaleScope&) = delete;
  CommaLocaleScope& operator=(const CommaLocaleScope&) = delete;

  // The C locale name set for the scope.
  const std::string& cLocale() const { return m_cLocale; }

 private:
  std::string m_oldC;
  std::locale m_oldGlobal;  // the global locale when the scope began
  std::string m_cLocale;
};

#endif
