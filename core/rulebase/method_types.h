// Function types through which a rule base holds its inference and
// defuzzification methods, the row type of the method tables that name them
// for rule-base files, and the item type of the inference inputs.
//
// The methods themselves are plain functions, declared with their kind in
// inference_methods.h and defuzz.h.
#ifndef KYN_RULEBASE_METHOD_TYPES_H
#define KYN_RULEBASE_METHOD_TYPES_H

class CRuleBase;
class CFuzzyDiscreteSet;

// One input of an inference, 8 bytes: a crisp value for the crisp methods, a
// borrowed set for the fuzzy-input methods. Callers pass an array of such
// items as `const double*` (one item per antecedent), so both kinds travel
// through the one inference function type.
union CInferenceInput {
  double m_value;            // crisp input
  CFuzzyDiscreteSet* m_set;  // fuzzy input, borrowed from its producer
};
static_assert(sizeof(CInferenceInput) == 8,
              "inference inputs are 8-byte items, one per antecedent");

// An inference method: turns the inputs (one item per antecedent) into a new
// fuzzy set over succedent 0, marked temporary and owned by the caller.
typedef CFuzzyDiscreteSet* (*InferenceFunction)(CRuleBase* rb, const double* inputs);

// Takagi-Sugeno inference yields the crisp output itself. A rule base keeps it
// in the same field as the set-producing methods (cast to InferenceFunction);
// it must never be called through that type: compare with
// kyn::takagiSugenoInference() (inference_methods.h) and call LLinCInfCrisp
// directly.
typedef double (*CrispInferenceFunction)(CRuleBase* rb, const double* inputs);

// A defuzzification method: `sets` holds one set pointer per succedent, in
// succedent order (borrowed; after computing, the method deletes those marked
// temporary); `out` receives one crisp value per succedent.
typedef void (*DefuzzFunction)(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out);

// The untyped function column of a method table. Casts between method types
// go through it (the one function type that converts without a warning).
typedef void (*MethodFunction)();

namespace kyn::detail {
template <class F>
inline MethodFunction toMethodFunction(F function) {
  return reinterpret_cast<MethodFunction>(function);
}
}  // namespace kyn::detail

// One row of a method table: constant static data, complete at load time.
struct CMethodEntry {
  const char* m_key;          // written to and read from rule-base files
  MethodFunction m_function;  // the method, of the type its table holds
  const char* m_shortName;    // accepted by the reader as well as the key
  const char* m_displayName;  // human-readable name

  // The function of an inference table row (the Takagi-Sugeno row included:
  // see CrispInferenceFunction).
  InferenceFunction inference() const { return reinterpret_cast<InferenceFunction>(m_function); }
  // The function of a defuzzification table row.
  DefuzzFunction defuzzification() const { return reinterpret_cast<DefuzzFunction>(m_function); }
};

namespace kyn::detail {
// The methods a rule base is given when it is made: perception-based logical
// deduction for linguistic rules (description type 0), Takagi-Sugeno
// inference for linear-combination rules (type 1), and the defuzzification of
// evaluative expressions. Defined beside the methods, in inference/, which
// sits above the rule base.
InferenceFunction defaultInferenceMethod(int typeOfDescription);
DefuzzFunction defaultDefuzzMethod();
}  // namespace kyn::detail

#endif
