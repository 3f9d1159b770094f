// One fuzzy rule base in memory: antecedent and succedent variables, the rule
// cells as indexes into a table of shared, reference-counted values, the
// inference and defuzzification functions in use, the inputs of the current
// inference and three per-rule buffers (enabled, fired, specificity).
//
// Rules are stored by variable: every variable holds, for each rule, the index
// of that rule's cell value in m_values. Equal texts of a variable (and of
// variables sharing one context object and grid) share one value, which keeps
// prepare(), run at every simulation step, to one parse and one sampling per
// distinct text.
#ifndef KYN_RULEBASE_BASE_H
#define KYN_RULEBASE_BASE_H

#include <cstddef>
#include <cstdio>
#include <iosfwd>
#include <string>
#include <vector>

#include "array.h"
#include "rulebase/method_types.h"
#include "rulebase/rulebase_rulelist.h"
#include "rulebase/rulebase_variable.h"
#include "support/stamp.h"

class CExprModel;
class CSettings;
class CUniverse;
class CValue;

namespace kyn::detail {
struct CPreparedState;
class CValueIndex;
class RuleTable;
}  // namespace kyn::detail

// What the consequents of a rule base are (CRuleBase::m_typeOfDescription,
// the file key TypeOfDescription).
enum DescriptionType : int {
  DESCRIPTION_LINGUISTIC = 0,     // evaluative expressions
  DESCRIPTION_TAKAGI_SUGENO = 1,  // linear combinations of the inputs
  DESCRIPTION_SINGLETON = 2       // constants
};

class CRuleBase {
 public:
  // The defaults only: no variables, no rules, no inference function; the
  // reader fills such a rule base.
  CRuleBase();
  // The defaults, then readFile(path, model).
  CRuleBase(const char* path, CExprModel* model);
  // Variables without rules: names[i] and dimension i of `ranges` make
  // variable i; roles[i] 0 appends it to the antecedents, 1 to the
  // succedents, any other role skips it. A range with a negative low bound
  // gets a two-sided context over [-high, high] with `points` points on each
  // side, any other a one-sided context with `points` points. All borrowed.
  CRuleBase(CExprModel* model, int nAnt, int nSuc, char** names, int* roles,
            const CUniverse* ranges, int points);
  // A starting rule base: antecedent X and succedent Y over [0, 1] with the
  // single rule "me" to "me" (type 0) or, for any other type, a
  // linear-combination succedent and the rule "me" to "0.5".
  CRuleBase(int type, CExprModel* model);
  ~CRuleBase();
  CRuleBase(const CRuleBase&) = delete;
  CRuleBase& operator=(const CRuleBase&) = delete;

  // --- variables -----------------------------------------------------------
  int getAntecedentCount() const { return m_antecedents.getSize(); }
  int getSuccedentCount() const { return m_succedents.getSize(); }
  // The variable of a signed index (asserts the index).
  CLingVariable* getVariable(int i) const;
  // Cell count of antecedent 0, 0 without antecedents.
  int getRuleCount() const;
  // Signed index of the first variable named `name`: succedents from the
  // last to the first, then antecedents from the first; NOT_FOUND otherwise.
  int findVariable(const char* name) const;
  // Signed index of the first variable before variable i, in the order of
  // findVariable, that holds `context` (borrowed, only compared); NOT_FOUND
  // when there is none.
  int findContextOwner(const CSettings* context, int i) const;
  // Removes and destroys variable i and releases its cells; the later
  // variables of its array move down by one. Returns 0.
  int removeVariable(int i);
  // Appends var (taken over) as a new antecedent whose cell in every rule
  // has the text of variable `source`'s cell, then prepares the rule base.
  void appendAntecedent(CLingVariable* var, int source);
  // Grid size of variable i's universe (right + max(left - 1, 0)).
  int getPointCount(int i) const;
  int getRightPointCount(int i) const;
  int getLeftPointCount(int i) const;

  // --- values and rules ----------------------------------------------------
  // Index in the value table of a value for `text` (borrowed; a new value
  // keeps a copy) in variable i, shared when possible; takes one reference
  // on it.
  int addValue(const char* text, int i);
  // The value at a table index (asserts the index; null for a freed slot).
  CValue* getValue(int index) const { return static_cast<CValue*>(m_values.getAt(index)); }
  // The value of rule `rule`'s cell in variable i (signed index).
  CValue* getCellValue(int i, int rule) const {
    return getValue(getVariable(i)->m_cells.getAt(rule));
  }
  // Replace all rules. A row-major table holds nRules rows of
  // 1 + antecedents + succedents pointers: the enabled flag byte, then the
  // cell texts in variable order; a column-major table holds the same
  // entries column by column. The table and its texts are borrowed (the
  // values keep copies). The values are not evaluated here.
  void setRulesByRows(char** table, int nRules);
  void setRulesByColumns(char** table, int nRules);
  // Replace all rules by the records of `list`, then prepare. A record whose
  // number of texts is not antecedents + succedents is refused with
  // std::runtime_error before anything changes.
  void setRules(const CRuleList& list);

  // --- inference support ---------------------------------------------------
  // Evaluates every value, computes the rule specificities and sizes the
  // input array and the per-rule buffers. Run before every inference whose
  // contexts or rules changed (the output variable block runs it every step).
  // What it leaves is what evaluating every value anew would leave, however
  // the rule base, its contexts, their hedge model or the values' sets were
  // changed since the last call; only the work differs: a value is evaluated
  // again when its text, its variable's grid or context state, or its set as
  // the last evaluation left it has changed (rulebase/detail/prepared_state.h).
  void prepare();
  // Drops what the inference methods derived from the values' sets (the rule
  // table), so that the next inference builds it again. Whoever changes the
  // values' sets may call it to say so early; no result depends on it.
  void ruleValuesChanged();
  // Computes the specificity of every rule from its antecedent cells as they
  // are now (each text parsed, each set's relative count read).
  void computeRuleSpecificity();
  // Copies one 8-byte item per antecedent from `inputs` (borrowed) into
  // m_inputValues.
  void setInputs(const double* inputs);
  // Clamps each input to its antecedent's universe (NaN stays NaN).
  void clampInputs(double* inputs) const;
  // Crisp output of a rule base with one succedent: clamps the caller's
  // inputs in place, infers and defuzzifies (Takagi-Sugeno: the method's
  // crisp value). std::runtime_error without an inference function, with a
  // fuzzy-input method, for a NaN input, with other than one succedent or
  // for Takagi-Sugeno inference on a linguistic rule base.
  double computeOutput(double* inputs);

  // --- other operations ----------------------------------------------------
  // Writes rule `rule` as "a | b => c" into out (capacity bytes, always
  // terminated when capacity > 0). Returns the length of the whole text, so
  // a result >= capacity means it was cut.
  int ruleToText(int rule, char* out, size_t capacity) const;
  void setUseFuzzyFilter(bool on) { m_useFuzzyFilter = on; }

  // Defined with the rule-base reader. The rule base becomes the one the
  // file describes: what it held is released first. A read that fails
  // leaves it empty, as a new rule base, never half filled.
  void readFile(const char* path, CExprModel* model);
  // The reader's entry on a stream (rb_read.h) fills a rule base in the
  // same way and needs to empty it too.
  friend void readRuleBase(CRuleBase* rb, std::istream* in, CExprModel* model);
  // Defined with the rule-base writer (rb_write.h). save writes the whole
  // rule base to a temporary file next to path and renames it over path
  // only when every write and the close succeeded, so a failed save leaves
  // the previous file as it was; write writes the whole rule base and closes
  // file (taken over, closed on every path); writeVariable writes the block
  // of antecedent (kind 0) or succedent (kind 1) `index`. All return 0;
  // failures throw std::runtime_error.
  int save(const char* path);
  int write(FILE* file);
  int writeVariable(FILE* file, int kind, int index);

  // --- rule analysis (rule_analysis.cpp) ---------------------------------
  // Work on a prepared rule base. Cell codes: 0 equal, 1 the first cell's set
  // lies within the second's, 2 the reverse, 100 not comparable, -1 a cell
  // without a fuzzy set, 1000 (compareCells only) different texts, equal sets.
  int compareCellSets(int var, int rule1, int rule2) const;
  int compareCells(int varA, int ruleA, int varB, int ruleB) const;
  // 0 when the two rules stand in the relation of `mode` (0 identical,
  // 1 conflicting, 2 equal succedents and differing antecedents, -1 both
  // parts differ), else -1. The covering variant counts code 2 as equal.
  int compareRules(int rule1, int rule2, int mode) const;
  int compareRulesCovering(int rule1, int rule2, int mode) const;
  // 0 equal, 1 rule1's antecedents are narrower, 2 wider, 100 neither.
  int compareAntecedents(int rule1, int rule2) const;
  int hasConflict(int rule) const;
  int isRedundant(int rule) const;
  // Rule groups: a new array (the caller owns it and its new'ed
  // CDynArray<int> items; release with kyn::deleteRuleGroups), null for none.
  CDynPtrArray* findRuleGroups(int mode) const;
  CDynPtrArray* findCoveringRules() const;
  CDynPtrArray* findConflictTermGroups() const;
  CRuleStrings getRuleStrings(int rule) const;
  // A new list (owned by the caller) of all rules, in unique mode.
  CRuleList* getRuleList() const;
  // One line per rule: "\t1\t&\t[#]a\t&\tb\t&\t --> \t&\tc\n".
  std::string rulesToText() const;
  // A new rule base (owned by the caller) holding the selected rules (one
  // int per rule, nonzero keeps; null all) and variables (one role per
  // variable, antecedents first: 0 drop, 1 antecedent, 2 succedent; null
  // keeps every side). Only "triang" and "linguistic" contexts are copied.
  // The values are not evaluated.
  CRuleBase* createSubRuleBase(const int* rules, const int* roles) const;
  // Replaces each group of conflicting rules by one rule whose consequent is
  // "about" the mean representative value of the group's consequents.
  bool mergeConflicts();

  // --- fields --------------------------------------------------------------
  bool m_useFuzzyFilter;          // file key UseFuzzyFilter; no computation reads it
  char* m_description;            // owned (strdup/free); the file's comment text
  char* m_name;                   // owned (strdup/free); the reader stores the path
  int m_typeOfDescription;        // a DescriptionType
  double m_pbldHigh;              // upper end of the perception threshold map
  double m_pbldLow;               // lower end of that map
  InferenceFunction m_infMethod;  // null until set by the reader or a block
  DefuzzFunction m_defuzzMethod;  // SimpDefuzzLingExpression by default
  CDynPtrArray m_antecedents;     // owned CLingVariable*
  CDynPtrArray m_succedents;      // owned CLingVariable*; succedent 0 is inferred
  CDynPtrArray m_values;  // CValue*, kept alive by their reference counts; a slot may be null
  CInferenceInput* m_inputValues;  // owned (new[]), one item per antecedent
  int m_smoothResolution;          // sampling resolution of the smooth defuzzification
  double* m_ruleSpecificity;       // owned (new[]), per rule
  int m_firedCount;                // rules fired by the last inference, -1 before any
  char* m_fired;                   // owned (new[]), per rule: 1 when it fired
  char* m_ruleEnabled;             // owned (new[]), per rule: 0 for a disabled rule
  // The inference methods' view of the prepared rules with their working
  // buffers (rulebase/detail/rule_table.h): owned, null until an inference builds
  // it, marked for building again by ruleValuesChanged; only the inference
  // methods read it.
  kyn::detail::RuleTable* m_ruleTable;
  // The set that computeOutput infers into and hands to the defuzzification,
  // kept from call to call: owned, never marked temporary.
  CFuzzyDiscreteSet* m_outputSet;

 private:
  void setDefaults();
  // Releases everything the rule base owns (the destructor's work; also
  // the clean-up of a constructor that fails).
  void releaseAll();
  CDynPtrArray& arrayOf(int i) { return i >= 0 ? m_antecedents : m_succedents; }
  // After variable i left its array: the signed indexes of the values that
  // name their variables.
  void renumberValuesAfterRemoval(int i);
  // Deletes every value and empties every cell array and the value table.
  void clearValues();
  // addValue finds texts through m_valueIndex between these two calls, which
  // frame one installation of cells; outside them it scans the table.
  void beginValueIndex();
  void endValueIndex();
  // setRulesByRows and setRulesByColumns: the same steps on either layout.
  void installRules(char** table, int nRules, bool byRows);
  // Gives the per-rule buffers and the input array the current sizes.
  void sizeRuleBuffers(int nRules);
  void sizeInputs();
  // prepare's parts: the variables' states (true when one changed since the
  // last preparation), the values, the specificities.
  bool refreshVariableStates();
  bool evaluateValues();
  void prepareSpecificities(bool changed);
  // computeRuleSpecificity; with `kept`, from the shares the values keep
  // from their last evaluation (prepare, after finding them unchanged).
  void computeSpecificities(bool kept);
  // The bodies of the variable-building constructors.
  void build(CExprModel* model, int nVars, char** names, int* roles, const CUniverse* ranges,
             int points);
  void buildStarting(int type, CExprModel* model);

  // Finds a text's shared value while cells are installed (installRules,
  // appendAntecedent): owned, created on first use, empty between
  // installations.
  kyn::detail::CValueIndex* m_valueIndex;

  int m_inputCount;   // items of m_inputValues
  int m_ruleBuffers;  // entries of the three per-rule buffers

  // What the last preparation made and from what: owned, created by the
  // first preparation.
  kyn::detail::CPreparedState* m_prepared;
  // The specificities must be computed at the next prepare even if no value
  // changes: rules were installed or removed, or the buffers were made anew.
  bool m_specificityStale;
};

namespace kyn::detail {

// The signed index of variable number j when a rule base's variables are
// counted antecedents first (0 to nAnt - 1), then succedents, so that one
// loop over all nAnt + nSuc variables serves both kinds.
inline int signedVariableIndex(int j, int nAnt) { return j < nAnt ? j : ~(j - nAnt); }

}  // namespace kyn::detail

#endif
