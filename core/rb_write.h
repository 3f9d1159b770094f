// Writing rule bases as rule-base files: CRuleBase::save, CRuleBase::write
// and CRuleBase::writeVariable (declared with the rule base, defined in
// rb_write.cpp) and the lookups that give the file key of a method function.
//
// The writer produces the same text format that loadRuleBase reads. Numbers
// are written in the "%g" form with a decimal point whatever the process's
// locale, with six significant digits when these show the number exactly and
// otherwise with as many as it takes to read back the very same double (a
// whole number beyond the range of int, and minus zero, with a ".0" that
// keeps the reader from taking them for an int); texts are written as they
// are stored.
//
// save refuses, before it touches the file, a rule base whose file the
// reader would not load: one without antecedent variables, succedent
// variables or rules, and one with a text longer than the reader takes (a
// description of more than 16368 characters, a variable's or user term's
// name of more than 16382, a rule text of more than 16381). write writes any
// rule base, texts of any length. Some other rule bases cannot be read back
// as written (shared contexts written as alias(...), contexts other than
// the new ones, gaussian user terms); neither refuses them.
#ifndef KYN_RB_WRITE_H
#define KYN_RB_WRITE_H

#include "rulebase/method_types.h"
#include "rulebase/rulebase_base.h"  // CRuleBase::save, write and writeVariable

// The key of the first row of g_allInfMethods whose function is `function`;
// null when no row holds it.
const char* getInfMethodKey(InferenceFunction function);

// The key of the first row of g_defuzzMethods whose function is `function`;
// null when no row holds it.
const char* getDefuzzMethodKey(DefuzzFunction function);

#endif
