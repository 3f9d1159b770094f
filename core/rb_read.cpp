// The reader's entries: loadRuleBase, readRuleBase and CRuleBase::readFile.
#include "rb_read.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

#include "rbfile/detail/rb_read_parser.h"
#include "rulebase/rulebase_base.h"

namespace {

// A strdup copy (released with free); no memory is an exception, not a null
// name.
char* copyText(const char* text) {
  char* copy = strdup(text);
  if (copy == nullptr) throw std::bad_alloc();
  return copy;
}

}  // namespace

void readRuleBase(CRuleBase* rb, std::istream* in, CExprModel* model) {
  // Releases all that rb holds but its name, which the read leaves alone.
  auto empty = [rb] {
    char* name = rb->m_name;
    rb->m_name = nullptr;
    rb->releaseAll();
    rb->m_name = name;
  };
  // The parser appends the file's variables and replaces its rules: on what
  // an earlier read left it would build a mixture, and a failure part-way
  // leaves variables without cells. So the read starts from an empty rule
  // base and leaves an empty one when it fails.
  empty();
  try {
    RBParser parser(in, model);
    parser.m_ruleBase = rb;
    parser.parse();
  } catch (...) {
    empty();
    throw;
  }
}

void CRuleBase::readFile(const char* path, CExprModel* model) {
  // Copied first: a copy that fails leaves the rule base as it was.
  char* name = copyText(path ? path : "");
  try {
    // A file that does not open reads as an empty one: "parse error" on line 1.
    std::ifstream in(path ? path : "");
    readRuleBase(this, &in, model);
  } catch (...) {
    std::free(name);
    releaseAll();  // empty, its name too
    throw;
  }
  std::free(m_name);
  m_name = name;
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
    if (name) rb->m_name = copyText(name);
    readRuleBase(rb, &in, model);
  } catch (...) {
    delete rb;
    throw;
  }
  return rb;
}
