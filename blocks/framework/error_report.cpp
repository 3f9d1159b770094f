#include "framework/error_report.h"

#include <exception>
#include <map>
#include <mutex>

#include "support/counted_ptr.h"

namespace kyn {

namespace {

// One text per block: a host may read the statuses of several blocks of
// this plug-in after their callbacks have returned. Blocks of simulations on
// other threads keep their texts here too, hence the lock; a block's own
// text is only changed by its own callbacks, which run one at a time.
struct ErrorTexts {
  std::mutex lock;
  std::map<const SimStruct*, std::string> byBlock;
};

ErrorTexts& errorTexts() {
  static ErrorTexts texts;
  return texts;
}

}  // namespace

const char* keepErrorText(SimStruct* S, const std::string& text) {
  ErrorTexts& texts = errorTexts();
  const std::lock_guard<std::mutex> hold(texts.lock);
  std::string& kept = texts.byBlock[S];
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
