// What every fuzz target shares: a failed library assertion stops the run
// (so it is reported as a finding), and the library's exceptions that are
// thrown as pointers are released.
#ifndef KYN_FUZZ_SUPPORT_H
#define KYN_FUZZ_SUPPORT_H

// Installs the aborting assertion handler; call once at start-up.
void installAbortingAssertHandler();

// Runs body and swallows the errors the library reports for bad input:
// std::exception (syntax_rb, syntax_expression, std::runtime_error ...) and
// the pointer exceptions refc::NullPointerException* and ESyntax*, which it
// deletes. Anything else passes on and ends the run as a finding.
template <class F>
void runAndAbsorbReportedErrors(F body);

#include "fuzz_support_impl.h"

#endif
