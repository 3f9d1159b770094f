// Defuzzification over sampled neighbourhoods of the inputs: the smooth DEE,
// which averages the simple DEE over a triangle around every input, and the
// two sampled forms of perception-based logical deduction.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/fuzzyset_param.h"
#include "inference/defuzz.h"
#include "inference/detail/method_support.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_base.h"
#include "rulebase/detail/rule_table.h"
#include "rulebase/rulebase_base.h"

using namespace kyn::detail;

namespace {

// Triangular neighbourhoods of the inputs, one per antecedent, and the
// odometer of sample points that walks them, position 0 fastest.
class SampleGrid {
 public:
  // Around x[k] with half-width (hi - lo) / 10 of antecedent k's universe,
  // clipped to the universe; samples 2 e scale / divisor apart for the
  // half-width e.
  SampleGrid(CRuleBase* rb, const double* x, double scale, double divisor) {
    const int nAnt = rb->getAntecedentCount();
    for (int k = 0; k < nAnt; ++k) {
      const CSettings* context = rb->getVariable(k)->m_context;
      const double lo = context->getUnivLow();
      const double hi = context->getUnivHigh();
      const double e = (hi - lo) / 10;
      add(x[k], lo, hi, e, 2 * e * scale / divisor, "Input " + std::to_string(k + 1));
    }
  }
  SampleGrid() {}

  void add(double x, double lo, double hi, double e, double step, const std::string& name) {
    // The triangle needs its peak inside the universe.
    if (!(lo <= x && x <= hi))
      throw std::runtime_error(name + " lies outside its universe; it cannot be sampled.");
    m_triangles.push_back(
        std::make_unique<CFuzzyTriangSet>(std::max(x - e, lo), x, std::min(x + e, hi), lo, hi));
    // A step that does not advance (an empty universe, a resolution below 2)
    // samples the start point only.
    if (!(step > 0)) step = std::numeric_limits<double>::infinity();
    m_steps.push_back(step);
    m_sample.push_back(m_triangles.back()->m_leftSupp);
  }

  // The values that position k takes in every round of the walk, and the
  // triangle's membership at each.
  void valuesOf(int k, std::vector<double>& values, std::vector<double>& weights) const {
    const CFuzzyTriangSet& t = *m_triangles[k];
    double x = t.m_leftSupp;
    do {
      values.push_back(x);
      weights.push_back(t.membership(&x));
      x += m_steps[k];
    } while (x <= t.m_rightSupp);
  }

  const double* sample() const { return m_sample.data(); }
  double membership(int k) const { return m_triangles[k]->membership(&m_sample[k]); }
  int size() const { return static_cast<int>(m_sample.size()); }

  // The next sample tuple; false after the last one.
  bool next() {
    for (size_t k = 0; k < m_sample.size(); ++k) {
      m_sample[k] += m_steps[k];
      if (m_sample[k] <= m_triangles[k]->m_rightSupp) return true;
      m_sample[k] = m_triangles[k]->m_leftSupp;
    }
    return false;
  }

 private:
  std::vector<std::unique_ptr<CFuzzyTriangSet>> m_triangles;
  std::vector<double> m_steps;
  std::vector<double> m_sample;
};

// Puts the rule base's inputs back when it goes out of scope.
class RestoreInputs {
 public:
  explicit RestoreInputs(CRuleBase* rb) : m_rb(rb) {
    const int nAnt = rb->getAntecedentCount();
    if (nAnt > 0 && rb->m_inputValues == nullptr)
      throw std::runtime_error("The rule base has no inputs yet; run an inference first.");
    m_saved.assign(rb->m_inputValues, rb->m_inputValues + nAnt);
  }
  ~RestoreInputs() {
    if (!m_saved.empty()) m_rb->setInputs(&m_saved[0].m_value);
  }
  const double* values() const { return m_saved.empty() ? nullptr : &m_saved[0].m_value; }
  double value(int k) const { return m_saved[k].m_value; }

 private:
  CRuleBase* m_rb;
  std::vector<CInferenceInput> m_saved;
};

// The one-point set of a sampled deduction: degree 1 at the grid index of y
// on succedent 0's grid, 0 elsewhere.
CFuzzyDiscreteSet* pointSet(CRuleBase* rb, double y) {
  const OutputGrid grid(rb);
  const int n = grid.n;
  std::unique_ptr<CFuzzyDiscreteSet> result(new CFuzzyDiscreteSet(n, 0.0, grid.low, grid.high));
  const double position = n * (y - grid.low) / (grid.high - grid.low);
  int j = 0;
  if (position >= n - 1)
    j = n - 1;
  else if (position >= 0)
    j = static_cast<int>(position);  // NaN and negative positions stay at 0
  if (n > 0) result->m_values[j] = 1;
  return result.release();
}

}  // namespace

namespace {

// The samples of the smooth defuzzification, input by input: the sample
// values an odometer walk visits (each input restarts from its first value,
// so its values repeat from one round to the next), the triangle's
// membership at each, and the memberships of the rule table's antecedent
// slots at each.
struct SampleTable {
  // False when a membership cannot be computed ahead (it threw): the caller
  // then walks the samples as they come.
  bool build(const SampleGrid& samples, const RuleTable& rules) {
    const int nAnt = samples.size();
    values.assign(nAnt, {});
    weights.assign(nAnt, {});
    memberships.assign(nAnt, {});
    std::vector<std::vector<int>> slotsOf(nAnt);
    for (int s = 0; s < rules.slotCount(); ++s) slotsOf[rules.slotAntecedent(s)].push_back(s);
    try {
      for (int k = 0; k < nAnt; ++k) {
        samples.valuesOf(k, values[k], weights[k]);
        for (const double x : values[k])
          for (int s : slotsOf[k])
            memberships[k].push_back(
                static_cast<const CFuzzySet*>(rules.slotSet(s))->membership(&x));
      }
    } catch (...) {
      return false;
    }
    slots = std::move(slotsOf);
    return true;
  }

  std::vector<std::vector<double>> values;       // per input, its sample values
  std::vector<std::vector<double>> weights;      // per input and sample, the triangle's degree
  std::vector<std::vector<double>> memberships;  // per input and sample, per slot of the input
  std::vector<std::vector<int>> slots;           // per input, its slots
};

// Samples whose inferences have the same key have the same set, and so the
// same crisp value: logical deduction concludes from few rules, and the
// other forms from the rules of non-zero degree. Logical deduction's key
// leaves the fired flags as the inference would; for the other forms they
// are kept with the value.
class KnownSamples {
 public:
  KnownSamples(CRuleBase* rb, InferenceFunction infer, RuleTable& rules)
      : m_rb(rb), m_infer(infer), m_rules(rules), m_deduction(infer == &LLogInfPreCrisp) {}

  // The crisp value of the inference at x, whose memberships `preset` has
  // put into the table; `set` (owned by the caller) takes the inference's
  // set when the value is not known yet.
  template <class Preset>
  double value(const double* x, const Preset& preset, CFuzzyDiscreteSet*& set) {
    const bool hasKey =
        m_deduction ? deductionKey(m_rb, x, m_key) : ruleDegreesKey(m_rb, m_infer, x, m_key);
    const auto found = hasKey ? m_known.find(m_key) : m_known.end();
    if (found != m_known.end()) {
      if (!m_deduction) restoreFired(found->second.fired);
      return found->second.y;
    }
    preset();
    inferCrispInto(m_rb, m_infer, x, set);
    const double y = defuzzifySuccedent(m_rb, 0, *set, DEFUZZ_SIMPLE_DEE);
    if (hasKey) {
      Known entry{y, {}};
      if (!m_deduction)
        for (int r = 0; r < m_rules.m_nRules; ++r)
          if (m_rb->m_fired[r] != 0) entry.fired.push_back(r);
      m_known.emplace(m_key, std::move(entry));
    }
    return y;
  }

 private:
  struct Known {
    double y;
    std::vector<int> fired;
  };

  void restoreFired(const std::vector<int>& fired) {
    clearFired(m_rb, m_rules.m_nRules);
    for (int r : fired) m_rb->m_fired[r] = 1;
    m_rb->m_firedCount = static_cast<int>(fired.size());
  }

  CRuleBase* m_rb;  // borrowed
  InferenceFunction m_infer;
  RuleTable& m_rules;  // borrowed: m_rb's table
  const bool m_deduction;
  std::map<std::vector<double>, Known> m_known;
  std::vector<double> m_key;
};

// The smooth defuzzification's walk for the built-in crisp methods: the
// samples' memberships computed once per input value, the inference into
// one set kept through the walk, and the rule table checked once. Returns
// false, having changed nothing, when the method is not one of them.
bool smoothBuiltIn(CRuleBase* rb, InferenceFunction infer, SampleGrid& samples, double& sumW,
                   double& sumWY) {
  CFuzzyDiscreteSet* set = nullptr;
  // Released on the way out, held before the first inference makes it (an
  // inference may make the set and then throw); the walk's inferences
  // replace the set in place or delete and remake it, so the holder follows
  // `set`.
  struct Holder {
    CFuzzyDiscreteSet*& set;
    ~Holder() { delete set; }
  } holder{set};
  if (!inferCrispInto(rb, infer, samples.sample(), set)) return false;
  RuleTable& rules = RuleTable::of(rb, true);
  SampleTable table;
  if (!table.build(samples, rules)) {
    sumW = 0;
    sumWY = 0;
    return false;
  }
  const RuleTable::Hold hold(rules);
  const int nAnt = samples.size();
  std::vector<int> at(nAnt, 0);  // the sample index of each input
  std::vector<double> x(nAnt);
  for (int k = 0; k < nAnt; ++k) x[k] = table.values[k][0];
  const auto preset = [&]() {
    double* degrees = rules.presetMemberships();
    for (int k = 0; k < nAnt; ++k) {
      const std::vector<int>& slots = table.slots[k];
      const double* m = &table.memberships[k][at[k] * slots.size()];
      for (size_t q = 0; q < slots.size(); ++q) degrees[slots[q]] = m[q];
    }
  };
  KnownSamples known(rb, infer, rules);
  for (;;) {
    preset();
    const double y = known.value(x.data(), preset, set);
    double w = 1;
    for (int k = 0; k < nAnt; ++k) w *= table.weights[k][at[k]];
    sumW += w;
    sumWY += w * y;
    // The next sample: an odometer over the inputs' sample values.
    int k = 0;
    for (; k < nAnt; ++k) {
      if (++at[k] < static_cast<int>(table.values[k].size())) break;
      at[k] = 0;
    }
    if (k == nAnt) break;
    for (int q = 0; q <= k; ++q) x[q] = table.values[q][at[q]];
  }
  return true;
}

}  // namespace

void SmoothDeffuzLingExpr(CRuleBase* rb, CFuzzyDiscreteSet** sets, double* out) {
  const ReleaseTemporaries release(rb, sets);
  const InferenceFunction infer = rb->m_infMethod;
  if (infer == nullptr) throw std::runtime_error("No inference method is set.");
  if (infer == kyn::takagiSugenoInference() || kyn::isFuzzyInputInference(infer))
    throw std::runtime_error(
        "The smooth defuzzification re-runs the inference: it needs a method that makes a set "
        "from crisp inputs.");
  const RestoreInputs restore(rb);

  // Samples at 0.999 of 80 steps per half-width apart (at resolution 100), so
  // that the last one stays inside the support.
  const int divisor = rb->m_smoothResolution * 8 / 10;
  SampleGrid samples(rb, restore.values(), 0.999, divisor);

  double sumW = 0;
  double sumWY = 0;
  if (samples.size() == 0 || !smoothBuiltIn(rb, infer, samples, sumW, sumWY)) {
    do {
      const double y = defuzzifyResult(rb, infer(rb, samples.sample()), DEFUZZ_SIMPLE_DEE);
      double w = 1;
      for (int k = 0; k < samples.size(); ++k) w *= samples.membership(k);
      sumW += w;
      sumWY += w * y;
    } while (samples.next());
  }
  out[0] = sumW != 0 ? sumWY / sumW : 0;
}

CFuzzyDiscreteSet* SampledPerceptionDeduction(CRuleBase* rb, const double* inputs) {
  rb->setInputs(inputs);
  SampleGrid samples(rb, inputs, 1, 10);
  double sumW = 0;
  double sumWY = 0;
  do {
    const double y = defuzzifyResult(rb, LLogInfPreCrisp(rb, samples.sample()), DEFUZZ_STRICT_DEE);
    double w = 1;
    for (int k = 0; k < samples.size(); ++k) {
      const double m = samples.membership(k);
      if (k == 0 || m < w) w = m;
    }
    sumW += w;
    sumWY += w * y;
  } while (samples.next());
  return pointSet(rb, sumW != 0 ? sumWY / sumW : 0);
}

CFuzzyDiscreteSet* SampledPerceptionDeductionFirst(CRuleBase* rb, double* inputs) {
  rb->setInputs(inputs);
  if (rb->getAntecedentCount() < 1)
    throw std::runtime_error("The rule base has no input to sample.");
  const OutputGrid grid(rb);
  SampleGrid samples;
  const double e = (grid.high - grid.low) / 10;
  samples.add(inputs[0], grid.low, grid.high, e, 2 * e / 10, "Input 1");
  double sumW = 0;
  double sumWY = 0;
  do {
    inputs[0] = samples.sample()[0];
    const double y = defuzzifyResult(rb, LLogInfPreCrisp(rb, inputs), DEFUZZ_STRICT_DEE);
    const double w = samples.membership(0);
    sumW += w;
    sumWY += w * y;
  } while (samples.next());
  return pointSet(rb, sumW != 0 ? sumWY / sumW : 0);
}
