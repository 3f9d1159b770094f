// What every fuzz target shares: a failed library assertion stops the run
// (so it is reported as a finding), and the errors the library reports for
// bad input are absorbed, those thrown as pointers released.
#ifndef KYN_FUZZ_SUPPORT_H
#define KYN_FUZZ_SUPPORT_H

#include <exception>
#include <new>

#include "support/counted_ptr.h"
#include "support/text_util.h"

// Installs the aborting assertion handler; call once at start-up.
void installAbortingAssertHandler();

// Runs body and swallows std::exception (syntax_rb, syntax_expression,
// std::runtime_error ...) and the pointer exceptions
// refc::NullPointerException* and ESyntax*, which it deletes. Memory
// exhaustion and anything else pass on and end the run as a finding.
template <class F>
void runAndAbsorbReportedErrors(F body) {
  try {
    body();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
  } catch (refc::NullPointerException* e) {
    delete e;
  } catch (ESyntax* e) {
    delete e;
  }
}

#endif
