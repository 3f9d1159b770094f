// Any byte sequence read as a rule-base file must give a rule base or a
// reported error: no crash, no assertion stop, no leak, no hang.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "parser_expression/hedge_model.h"
#include "rb_read.h"
#include "rulebase/rulebase_base.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installAbortingAssertHandler();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  runAndAbsorbReportedErrors([&] {
    CRuleBase* rb = loadRuleBase(in, "fuzz", CExprModel::getDefault());
    delete rb;
  });
  return 0;
}
