// Handing errors to the host. The host reads a block's error status after
// the callback has returned, so a text that is not a literal is copied into
// storage the plug-in keeps (one text per block, until that block's next
// error or the plug-in's unloading).
#ifndef KYN_BLOCKS_ERROR_REPORT_H
#define KYN_BLOCKS_ERROR_REPORT_H

#include <string>

#include "simstruc.h"

namespace kyn {

// A copy of text that stays valid until the next call for the same block.
const char* keepErrorText(SimStruct* S, const std::string& text);

// Makes a copy of text the block's error status.
void reportError(SimStruct* S, const std::string& text);

// Call inside a catch (...) block: reports the exception in flight by its
// text - a std::exception by what(), a refc::NullPointerException thrown as
// a pointer by its what() (the object is deleted), anything else as
// "Unknown error.". Never throws.
void reportFrameworkException(SimStruct* S);

// The reporter blocks hand to runNodeStep and call in their catch blocks;
// reportLibraryException (library_errors.h) is the one for plug-ins that
// carry the fuzzy-logic library.
typedef void (*ErrorReporter)(SimStruct* S);

}  // namespace kyn

#endif
