// Rule values: the evaluated form of one rule-cell text in one variable's
// linguistic context. A rule base keeps its values in a table and lets every
// cell name one; equal texts of a variable share one value, so each distinct
// text is parsed and sampled once per CRuleBase::prepare, however many rules
// repeat it.
#ifndef KYN_RULE_VALUE_H
#define KYN_RULE_VALUE_H

class CRuleBase;
class CSettings;
class CFuzzyDiscreteSet;

class CValue {
 public:
  // Takes over the text (a malloc'ed copy, released with free). The count
  // starts at 0: the creator takes the first reference.
  CValue(char* text, int varIndex);
  virtual ~CValue();
  CValue(const CValue&) = delete;
  CValue& operator=(const CValue&) = delete;

  // Computes the payload in the context of the variable m_varIndex of rb
  // (borrowed).
  virtual void evaluate(CRuleBase* rb) = 0;
  // Return the new count. The value never deletes itself: its owner (the
  // rule base) deletes it when release returns 0.
  virtual int addRef();
  virtual int release();

  char* m_text;    // owned (free)
  int m_varIndex;  // signed index of the variable whose context evaluates the text
  int m_refCount;  // number of cells that name the value
};

// An evaluative expression sampled on its variable's grid.
class CFuzValue : public CValue {
 public:
  CFuzValue(char* text, int varIndex);
  ~CFuzValue() override;

  // Parses the text with the context's parser and builds its set on the
  // variable's grid (one-sided or two-sided). The old set is deleted first,
  // so a failed evaluation leaves the value without a set.
  void evaluate(CRuleBase* rb) override;

  // The value's share in a rule's specificity, for an antecedent whose
  // context (`context`, the value's own) is a new one: the expression's
  // weight plus the relative count (0.7, 0.3) of its set. Sets `ignored` for
  // the don't-care expression, which counts -1 and resets the rule's
  // specificity. A missing set counts 0. With `kept`, the expression is the
  // one evaluate parsed (a value not yet evaluated is parsed here) and the
  // share is computed once per evaluation: CRuleBase::prepare asks so for
  // values it has just found unchanged. Otherwise the text is parsed and the
  // set read as they are now.
  double specificity(CSettings* context, bool& ignored, bool kept);

  CFuzzyDiscreteSet* m_fuzzySet;  // owned; null until the first evaluation

 private:
  // What specificity() needs of the parsed expression, kept from the parse
  // of evaluate (parsing is the costly part of preparing a rule base), and
  // the specificity itself once computed. Cleared by every evaluation.
  bool m_parsed;
  bool m_ignored;
  double m_weight;
  bool m_hasSpecificity;
  double m_specificity;
};

// The coefficients of a linear combination of the crisp inputs (Takagi-Sugeno
// consequent).
class CLinCValue : public CValue {
 public:
  // coefCount: antecedent count + 1 of the rule base at creation.
  CLinCValue(char* text, int varIndex, int coefCount);
  ~CLinCValue() override;

  // Reads the text with the context's linear-combination reader into
  // antecedent count + 1 coefficients; the array follows the rule base's
  // current antecedent count, which appending an antecedent raises.
  void evaluate(CRuleBase* rb) override;

  double* m_coefs;  // owned (new[]): index 0 the constant, k + 1 the factor of antecedent k
  int m_coefCount;  // entries of m_coefs
};

#endif
