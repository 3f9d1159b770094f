#include "framework/error_report.h"

#include <exception>
#include <map>

#include "support/counted_ptr.h"

namespace kyn {

namespace {

// One text per block: a host may read the statuses of several blocks of
// this plug-in after their callbacks have returned.
std::map<const SimStruct*, std::string>& errorTexts() {
  static std::map<const SimStruct*, std::string> texts;
  return texts;
}

}  // namespace

const char* keepErrorText(SimStruct* S, const std::string& text) {
  std::string& kept = errorTexts()[S];
  kept = text;
  return kept.c_str();
}

void reportError(SimStruct* S, const std::string& text) {
  ssSetErrorStatus(S, keepErrorText(S, text));
}

void reportFrameworkException(SimStruct* S) {
  try {
    throw;
  } catch (refc::NullPointerException* e) {
    std::string text = e ? e->what() : "Null pointer.";
    delete e;
    reportError(S, text);
  } catch (const std::exception& e) {
    reportError(S, e.what());
  } catch (...) {
    ssSetErrorStatus(S, "Unknown error.");
  }
}

}  // namespace kyn
