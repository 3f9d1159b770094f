#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "rb_read.h"
#include "rulebase.h"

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

void readRuleBase(CRuleBase* rb, std::istream* in, CExprModel* model) {
  RBParser parser(in, model);
  parser.m_ruleBase = rb;
  parser.parse();
}

void CRuleBase::readFile(const char* path, CExprModel* model) {
  // A file that does not open reads as an empty one: "parse error" on line 1.
  std::ifstream in(path ? path : "");
  readRuleBase(this, &in, model);
  std::free(m_name);
  m_name = strdup(path ? path : "");
}

CRuleBase* loadRuleBase(const char* path, CExprModel* model) {
  RBLocaleGuard locale;
  CRuleBase* rb = new CRuleBase();
  try {
    rb->readFile(path, model);
  } catch (...) {
    delete rb;
    throw;
  }
  return rb;
}

CRuleBase* loadRuleBase(std::istream& in, const char* name, CExprModel* model) {
  RBLocaleGuard locale;
  CRuleBase* rb = new CRuleBase();
  try {
    readRuleBase(rb, &in, model);
    if (name) {
      std::free(rb->m_name);
      rb->m_name = strdup(name);
    }
  } catch (...) {
    delete rb;
    throw;
  }
  return rb;
}
