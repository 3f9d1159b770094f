// The inference method tables: the names under which rule-base files and the
// blocks choose an inference method.
#include "inference/defuzz.h"
#include "inference/detail/method_support.h"
#include "inference/inference_methods.h"
#include "rulebase/rulebase_base.h"

// The five entries selectable for crisp output; each entry pairs the name used in files and blocks
// with the method function, its identifier text and a display label. Logical_Deduction comes first
// here but second in g_allInfMethods.
const CMethodEntry g_crispInfMethods[5] = {
    {"Logical_Deduction", KYN_METHOD(LLogInfPreCrisp), "LLogInfPreCrisp",
     "Perception-based Logical Deduction"},
    {"Fuzzy_Approximation-logical", KYN_METHOD(LLogInfCrisp), "LLogInfCrisp",
     "Fuzzy Approximation (CNF)"},
    {"Fuzzy_Approximation-functional", KYN_METHOD(LZadInfCrisp), "LZadInfCrisp",
     "Fuzzy Approximation (DNF) with Minimum"},
    {"Fuzzy_Approximation-func_prod", KYN_METHOD(LZadInfCrispProd), "LZadInfCrispProd",
     "Fuzzy Approximation (DNF) with Product"},
    {"Fuzzy_Approximation-func_luk", KYN_METHOD(LZadInfCrispLuk), "LZadInfCrispLuk",
     "Fuzzy Approximation (DNF) with Lukasiewicz"},
};

// Every method, including LLogInfFuz and LZadInfFuz, whose name and label are just their
// identifiers; each name shared with g_crispInfMethods maps to the same function there.
const CMethodEntry g_allInfMethods[8] = {
    {"Fuzzy_Approximation-logical", KYN_METHOD(LLogInfCrisp), "LLogInfCrisp",
     "Fuzzy Approximation (CNF)"},
    {"Logical_Deduction", KYN_METHOD(LLogInfPreCrisp), "LLogInfPreCrisp",
     "Perception-based Logical Deduction"},
    {"LLogInfFuz", KYN_METHOD(LLogInfFuz), "LLogInfFuz", "LLogInfFuz"},
    {"Fuzzy_Approximation-functional", KYN_METHOD(LZadInfCrisp), "LZadInfCrisp",
     "Fuzzy Approximation (DNF) with Minimum"},
    {"Fuzzy_Approximation-func_prod", KYN_METHOD(LZadInfCrispProd), "LZadInfCrispProd",
     "Fuzzy Approximation (DNF) with Product"},
    {"Fuzzy_Approximation-func_luk", KYN_METHOD(LZadInfCrispLuk), "LZadInfCrispLuk",
     "Fuzzy Approximation (DNF) with Lukasiewicz"},
    {"LZadInfFuz", KYN_METHOD(LZadInfFuz), "LZadInfFuz", "LZadInfFuz"},
    {"Takagi-Sugeno Inference", KYN_METHOD(LLinCInfCrisp), "LLinCInfCrisp",
     "Takagi-Sugeno Inference"},
};

// A one-entry table holding only the Takagi-Sugeno method.
const CMethodEntry g_takagiSugenoMethod[1] = {
    {"Takagi-Sugeno Inference", KYN_METHOD(LLinCInfCrisp), "LLinCInfCrisp",
     "Takagi-Sugeno Inference"},
};

namespace kyn::detail {

// Chooses the inference method by description type alone.
InferenceFunction defaultInferenceMethod(int typeOfDescription) {
  // Takagi-Sugeno descriptions take kyn::takagiSugenoInference(); any other type falls back to
  // LLogInfPreCrisp, the method listed as Logical_Deduction.
  return typeOfDescription == DESCRIPTION_TAKAGI_SUGENO ? kyn::takagiSugenoInference()
                                                        : &LLogInfPreCrisp;
}

// The defuzzification default does not depend on the description type.
DefuzzFunction defaultDefuzzMethod() { return &SimpDefuzzLingExpression; }

}  // namespace kyn::detail
