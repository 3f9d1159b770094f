// Defuzzification methods: plain functions that turn the output sets of a rule
// base into crisp numbers, and the constant table through which rule-base
// files name them.
//
// A method takes one set per succedent (in succedent order) and writes one
// value per succedent into `out`. Whatever happens, the sets marked temporary
// are deleted before the method returns or throws; the others stay with the
// caller. A two-sided succedent must have an evenly spaced grid (equal steps
// on both sides of the centre), else std::runtime_error.
#ifndef KYN_DEFUZZ_H
#define KYN_DEFUZZ_H

#include "rulebase/method_types.h"

class CRuleBase;
class CFuzzyDiscreteSet;

// Centre of gravity of the degrees over the grid; the midpoint of the
// universe for an all-zero set.
void SimpleCenterOfGravity(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out);
// The same over the points above the set's lowest degree only, so that a
// constant floor (as logical deduction leaves it) does not pull the value to
// the middle.
void ModifiedCenterOfGravity(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out);
// Defuzzification of evaluative linguistic expressions (DEE), simple form: a
// kernel point chosen by the shape of the set (smallest kernel point of a
// big-type set, largest of a small-type set, middle of a medium one).
void SimpDefuzzLingExpression(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out);
// Simple DEE, with the centre of gravity for medium and unrecognised shapes.
void SimpDefuzzLingExpression_COG(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out);
// Strict DEE: centroids over windows shifted into the kernel of small- and
// big-type sets.
void DefuzzLingExpression(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out);
// Middle point of the kernel.
void MeanOfMaxima(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out);
// Weighted mean of the simple DEE over sampled neighbourhoods of the inputs of
// the last inference (each inference re-run through m_infMethod); writes
// out[0] only and restores the rule base's inputs.
void SmoothDeffuzLingExpr(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out);

// Centroid of the degrees at grid indexes [from, to) (limited to the grid),
// as a grid position; (from + to) / 2 in integers for an empty window or
// all-zero degrees.
double IndexCentroid(const CFuzzyDiscreteSet& set, int from, int to);

// Logical deduction with the strict DEE over a triangular neighbourhood of
// every input: a new set (not temporary) over succedent 0 with degree 1 at
// the weighted mean and 0 elsewhere. m_inputValues keeps the last sample.
CFuzzyDiscreteSet* SampledPerceptionDeduction(CRuleBase* rb, const double* inputs);
// The same sampling input 0 alone, with a neighbourhood a tenth of succedent
// 0's universe wide; inputs[0] holds the last sample afterwards.
CFuzzyDiscreteSet* SampledPerceptionDeductionFirst(CRuleBase* rb, double* inputs);

// The seven defuzzification methods; row 2 is the default of a new rule base.
extern const CMethodEntry g_defuzzMethods[7];

#endif
