// Reading rule-base files: the entry loadRuleBase, the reader's error
// syntax_rb, its scanner and parser, and the string helpers it uses.
// (CRuleBase::readFile, declared with the rule base, is defined here too.)
#ifndef KYN_RB_READ_H
#define KYN_RB_READ_H

#include <iosfwd>
#include <locale>
#include <string>

#include "rbfile/rb_read_error.h"
#include "rbfile/rb_read_lexer.h"
#include "rbfile/rb_read_parser.h"
#include "rbfile/rb_read_strings.h"

class CExprModel;
class CRuleBase;

// Reads the rule-base file at path into a new, prepared rule base, owned by
// the caller; model (borrowed, must outlive the rule base) is the hedge model
// of every context. The process's locale is "C" while it reads and is
// restored afterwards. Failures throw (syntax_rb, or the errors of the rule
// values and contexts) and return no rule base.
CRuleBase* loadRuleBase(const char* path, CExprModel* model);
// The same on an open stream (borrowed); name, when not null, becomes the
// rule base's name.
CRuleBase* loadRuleBase(std::istream& in, const char* name, CExprModel* model);

// Keeps the process's C locale (setlocale) and C++ global locale, makes both
// "C", and restores both when it goes out of scope.
class RBLocaleGuard {
 public:
  RBLocaleGuard();
  ~RBLocaleGuard();

 private:
  RBLocaleGuard(const RBLocaleGuard&);
  RBLocaleGuard& operator=(const RBLocaleGuard&);

  std::locale m_global;     // the C++ global locale before
  std::string m_cLocale;    // setlocale(LC_ALL) before
};

// Fills rb (borrowed) from the stream (borrowed), as CRuleBase::readFile
// does from a file, without touching its name or the locale.
void readRuleBase(CRuleBase* rb, std::istream* in, CExprModel* model);

#endif
