// Reading rule-base files, as a user of the library calls it: loadRuleBase
// reads a file (or a stream) into a new rule base, readRuleBase fills an
// existing rule base from a stream, and a bad file is reported by throwing
// syntax_rb. CRuleBase::readFile, declared with the rule base, is defined in
// rb_read.cpp too. The scanner, the parser, their actions and helpers are
// the reader's inside and live in rbfile/. Every read keeps its state in its
// own reader, so different files may be read on different threads at once.
#ifndef KYN_RB_READ_H
#define KYN_RB_READ_H

#include <iosfwd>

#include "rbfile/rb_read_error.h"  // syntax_rb

class CExprModel;
class CRuleBase;

// Reads the rule-base file at path into a new, prepared rule base, owned by
// the caller; model (borrowed, must outlive the rule base) is the hedge model
// of every context. Numbers are read with a decimal point whatever the
// process's locale, which the reader neither reads nor changes. Failures
// throw (syntax_rb, or the errors of the rule values and contexts) and return
// no rule base.
CRuleBase* loadRuleBase(const char* path, CExprModel* model);
// The same on an open stream (borrowed); name, when not null, becomes the
// rule base's name.
CRuleBase* loadRuleBase(std::istream& in, const char* name, CExprModel* model);

// Fills rb (borrowed) from the stream (borrowed), as CRuleBase::readFile
// does from a file, without touching its name: what rb held is released
// first, and a read that fails leaves rb empty (as a new rule base).
void readRuleBase(CRuleBase* rb, std::istream* in, CExprModel* model);

#endif
