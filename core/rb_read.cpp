// The reader's entries: loadRuleBase, readRuleBase and CRuleBase::readFile.
#include "rb_read.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "rbfile/detail/rb_read_parser.h"
#include "rulebase/rulebase_base.h"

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
