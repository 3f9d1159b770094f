// Template part of fuzz_support.h.
#include <exception>

#include "counted_ptr.h"
#include "text_util.h"

template <class F>
void runAndAbsorbReportedErrors(F body) {
  try {
    body();
  } catch (const std::bad_alloc&) {
    // Memory exhaustion is a finding, not a reported error.
    throw;
  } catch (const std::exception&) {
  } catch (refc::NullPointerException* e) {
    delete e;
  } catch (ESyntax* e) {
    delete e;
  }
}
