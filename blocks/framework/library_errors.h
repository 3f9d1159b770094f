// Error reporting for the plug-ins that carry the fuzzy-logic library, which
// also throws ESyntax as a pointer. Header-only so that plug-ins without the
// library (which cannot link ESyntax's destructor) never see it.
#ifndef KYN_BLOCKS_LIBRARY_ERRORS_H
#define KYN_BLOCKS_LIBRARY_ERRORS_H

#include <string>

#include "support/text_util.h"

#include "framework/error_report.h"

namespace kyn {

// Call inside a catch (...) block. ESyntax: its message (the object is
// deleted); everything else as reportFrameworkException.
inline void reportLibraryException(SimStruct* S) {
  try {
    throw;
  } catch (ESyntax* e) {
    std::string text = (e && e->m_message) ? e->m_message : "Syntax error.";
    delete e;
    reportError(S, text);
  } catch (...) {
    reportFrameworkException(S);
  }
}

}  // namespace kyn

#endif
