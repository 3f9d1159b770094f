// Any text parsed as an evaluative expression in a new linguistic context,
// and sampled on the context's grid when it parses, must give a result or a
// reported error. The first byte picks the context: one-sided over [0, 10]
// or two-sided over [-1, 1]; both know two user terms.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/fuzzyset_param.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_new.h"
#include "parser_expression/FEParser.h"
#include "parser_expression/expression_factory.h"
#include "parser_expression/hedge_model.h"

namespace {

// Contexts shared by every run; they live until the process ends.
CNewLSettings* g_oneSided = nullptr;
CNewLBothsidedSettings* g_twoSided = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installAbortingAssertHandler();
  CExprModel* model = CExprModel::getDefault();
  g_oneSided = new CNewLSettings(model, 0.0, 10.0, 4.0);
  g_oneSided->addUserTerm(kyn::makeNameList("cold", "chilly"), new CFuzzyTriangSet(0, 1, 3, 0, 10));
  g_oneSided->addUserTerm(kyn::makeNameList("warm hot", nullptr),
                          new CFuzzyTrapezoidSet(6, 8, 10, 10, 0, 10));
  g_twoSided = new CNewLBothsidedSettings(model, 0.0, 1.0, -1.0, 0.4, -0.4);
  g_twoSided->addUserTerm(kyn::makeNameList("left", nullptr),
                          new CFuzzyQuadraticSet(-1, -1, -1, -0.6, -0.4, -0.2, -1, 1));
  g_twoSided->addUserTerm(kyn::makeNameList("ahead", nullptr),
                          new CFuzzyTriangSet(-0.2, 0, 0.2, -1, 1));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool twoSided = data[0] & 1;
  // Texts are C strings: whatever follows a NUL byte is not part of them.
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  CNewLSettings* context = twoSided ? g_twoSided : g_oneSided;

  CFEParser parser(context->m_builderFactory);
  runAndAbsorbReportedErrors([&] {
    refc::CountedPtr<ELingExprBase> expr = parser.parse(text.c_str());
    expr->toString(true);
    expr->toString(false);
    expr->check();
    expr->getWeight();
    IExprBuilder* builder = asExprBuilder(expr.get());
    if (builder) {
      CFuzzyDiscreteSet* set = twoSided ? builder->build(21, 31) : builder->build(41, -1);
      delete set;
    }
  });
  return 0;
}
