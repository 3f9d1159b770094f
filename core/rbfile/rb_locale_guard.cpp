#include "rbfile/rb_locale_guard.h"

#include <clocale>

RBLocaleGuard::RBLocaleGuard() : m_global() {
  const char* current = std::setlocale(LC_ALL, nullptr);
  if (current) m_cLocale = current;
  std::locale::global(std::locale::classic());
  // A global locale without a name leaves the C locale alone; set it too.
  std::setlocale(LC_ALL, "C");
}

RBLocaleGuard::~RBLocaleGuard() {
  // The C++ global first: installing a named locale also sets the C locale,
  // which the second step then puts back exactly as it was.
  std::locale::global(m_global);
  if (!m_cLocale.empty()) std::setlocale(LC_ALL, m_cLocale.c_str());
}
