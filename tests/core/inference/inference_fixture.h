// Rule bases whose rule values carry hand-chosen degrees, for the inference
// and defuzzification tests: the cells get distinct expression texts (so that
// no two cells share a value), the rule base is prepared, and then each
// cell's set is overwritten with the degrees a test names.
#ifndef KYN_TESTS_INFERENCE_FIXTURE_H
#define KYN_TESTS_INFERENCE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_linc.h"
#include "lingset/lingset_new.h"
#include "parser_expression/hedge_model.h"
#include "rulebase/method_types.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_rulelist.h"
#include "rulebase/rulebase_variable.h"

namespace inference_test {

inline CExprModel* model() { return CExprModel::getDefault(); }

// One-sided variable over [low, high] with n points (typical in the middle).
inline CLingVariable* oneSided(const char* name, double low, double high, int n) {
  return new CLingVariable(strdup(name), new CNewLSettings(model(), low, high, (low + high) / 2), n,
                           0);
}

// Two-sided variable: nLeft points on [low, centre], nRight on [centre, high].
inline CLingVariable* twoSided(const char* name, double low, double centre, double high, int nLeft,
                               int nRight) {
  return new CLingVariable(strdup(name),
                           new CNewLBothsidedSettings(model(), centre, high, low,
                                                      (centre + high) / 2, (low + centre) / 2),
                           nRight, nLeft);
}

// Distinct texts that parse in every new context.
inline const char* distinctText(int i) {
  static const char* const texts[] = {"sm",    "me",    "bi",    "ve sm", "ve bi", "ex sm", "ex bi",
                                      "ml sm", "ml me", "ml bi", "ro sm", "ro me", "ro bi", "si sm",
                                      "si bi", "ra sm", "ra me", "ra bi", "qr sm", "qr me", "qr bi",
                                      "vr sm", "vr me", "vr bi", "ty me", "ze",    "ml ze"};
  const int count = sizeof texts / sizeof texts[0];
  EXPECT_LT(i, count) << "not enough distinct texts";
  return texts[i % count];
}

inline void addAntecedent(CRuleBase& rb, CLingVariable* v) {
  rb.m_antecedents.putAt(rb.getAntecedentCount(), v);
}
inline void addSuccedent(CRuleBase& rb, CLingVariable* v) {
  rb.m_succedents.putAt(rb.getSuccedentCount(), v);
}

// Installs nRules rules whose cells all have values of their own; rules whose
// index is in `disabled` are disabled. Prepares the rule base.
inline void installDistinctRules(CRuleBase& rb, int nRules, std::vector<int> disabled = {}) {
  const int nVars = rb.getAntecedentCount() + rb.getSuccedentCount();
  CRuleList list;
  int text = 0;
  for (int r = 0; r < nRules; ++r) {
    CRuleStrings rule;
    for (int v = 0; v < nVars; ++v) rule.m_terms.push_back(distinctText(text + v * nRules));
    ++text;
    rule.m_enabled = true;
    for (int d : disabled)
      if (d == r) rule.m_enabled = false;
    list.m_rules.push_back(rule);
  }
  rb.setRules(list);
}

// Overwrites the set of rule r's cell in variable `var` (signed index).
inline void setDegrees(CRuleBase& rb, int var, int r, const std::vector<double>& degrees) {
  CFuzValue* value = dynamic_cast<CFuzValue*>(rb.getCellValue(var, r));
  ASSERT_NE(nullptr, value);
  ASSERT_NE(nullptr, value->m_fuzzySet);
  ASSERT_EQ(static_cast<int>(degrees.size()), value->m_fuzzySet->m_totalMembNum);
  value->m_fuzzySet->setValues(degrees.data());
}

// The degrees of a set as a vector.
inline std::vector<double> degreesOf(const CFuzzyDiscreteSet* set) {
  std::vector<double> d;
  for (int i = 0; i < set->getMembNum(0); ++i) d.push_back(set->valueAt(&i));
  return d;
}

inline std::vector<int> firedOf(const CRuleBase& rb) {
  std::vector<int> f;
  for (int r = 0; r < rb.getRuleCount(); ++r) f.push_back(rb.m_fired[r]);
  return f;
}

// Runs a set-producing method, checks that the result is marked temporary
// and returns its degrees (the set is deleted).
inline std::vector<double> infer(InferenceFunction method, CRuleBase& rb,
                                 const std::vector<double>& inputs) {
  CFuzzyDiscreteSet* set = method(&rb, inputs.data());
  EXPECT_TRUE(set->isTemp());
  std::vector<double> d = degreesOf(set);
  delete set;
  return d;
}

// The text of the std::runtime_error a call throws ("no error" otherwise).
template <class F>
std::string errorOf(F f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace inference_test

#endif
