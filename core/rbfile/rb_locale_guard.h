// The "C" locale for the span of a rule-base read (loadRuleBase) or write
// (CRuleBase::write, writeVariable), so that numbers are read and written with a
// decimal point whatever the process's locale. It switches the locale of the
// whole process, not of one thread, for as long as it lives.
#ifndef KYN_RB_LOCALE_GUARD_H
#define KYN_RB_LOCALE_GUARD_H

#include <locale>
#include <string>

// Keeps the process's C locale (setlocale) and C++ global locale, makes both
// "C", and restores both when it goes out of scope.
class RBLocaleGuard {
 public:
  RBLocaleGuard();
  ~RBLocaleGuard();

  RBLocaleGuard(const RBLocaleGuard&) = delete;
  RBLocaleGuard& operator=(const RBLocaleGuard&) = delete;

 private:
  std::locale m_global;   // the C++ global locale before
  std::string m_cLocale;  // setlocale(LC_ALL) before
};

#endif
