// How similar fuzzy inputs are to the antecedents of each rule, and a ranking
// of the rules by that similarity.
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "inference/inference_methods.h"
#include "opers.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "support/kassert.h"

namespace {

// Sum of all degrees of a set that belongs to us, which is then deleted.
double consumeSigmaCount(CFuzzyDiscreteSet* set) {
  const double sum = set->sigmaCount(0);
  delete set;
  return sum;
}

// Keeps a set from being consumed by the operations while we read it, and
// gives it its temporary mark back afterwards.
class KeepSet {
 public:
  explicit KeepSet(CFuzzyDiscreteSet& set) : m_set(set), m_wasTemp(set.isTemp()) {
    set.clearTemp();
  }
  ~KeepSet() {
    if (m_wasTemp) m_set.setTemp();
  }

 private:
  CFuzzyDiscreteSet& m_set;
  bool m_wasTemp;
};

}  // namespace

double FuzzySetSimilarity(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2, const C2ArgOper& tnorm) {
  KYN_ASSERT(*(fs1.m_universe) == *(fs2.m_universe));
  KYN_ASSERT(fs1.m_totalMembNum == fs2.m_totalMembNum);
  const KeepSet keep1(fs1);
  const KeepSet keep2(fs2);
  const double common = consumeSigmaCount(tnorm.apply(fs1, fs2));
  const double onlyFirst = consumeSigmaCount(boundedDifference(fs1, fs2));
  const double onlySecond = consumeSigmaCount(boundedDifference(fs2, fs1));
  return common / (common + onlyFirst + onlySecond);
}

int RankRulesBySimilarity(CFuzzyDiscreteSet** inputs, CRuleBase* rb, int n, int* ranks) {
  const double taken = -1e99;
  const int nRules = rb->getRuleCount();
  const int nAnt = rb->getAntecedentCount();
  const CMinTNorm minimum;
  // A disabled rule takes no part: it starts as already taken.
  std::vector<double> score(nRules, taken);
  for (int r = 0; r < nRules; ++r) {
    if (!rb->m_ruleEnabled[r]) continue;
    score[r] = 1;
    for (int k = 0; k < nAnt; ++k) {
      CFuzValue* value = static_cast<CFuzValue*>(rb->getCellValue(k, r));
      score[r] *= FuzzySetSimilarity(*inputs[k], *value->m_fuzzySet, minimum);
    }
  }
  for (int q = 1; q <= n; ++q) {
    int best = -1;
    for (int r = 0; r < nRules; ++r)
      if (score[r] > taken && (best < 0 || score[r] > score[best])) best = r;
    if (best < 0) break;
    ranks[best] = q;
    score[best] = taken;
  }
  return 0;
}
