#include "pelmet/pelmet_node.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/universe.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_base.h"
#include "lingset/lingset_std.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"

#include "framework/inference_inputs.h"
#include "framework/inference_result.h"
#include "framework/inference_settings.h"
#include "framework/input_variable.h"
#include "framework/rules.h"

namespace kyn {

namespace {

const int OUTPUT_POINTS = 301;
// Inputs of this many antecedents or fewer live on the stack of the call.
const int STACK_INPUTS = 16;

// Low equal to minus high, compared exactly; a NaN bound is not symmetric.
bool isSymmetric(const CSettings* context) {
  const CInterval& b = context->m_mainUniv.getBounds(0);
  return b.low == -b.high;
}

std::string inputMessage(int i, const char* what) {
  return "Input " + std::to_string(i + 1) + what;
}

// The rule-base context takes the interval of the signal it describes; its
// typical values follow (CSettings::fitInterval). A context that cannot take
// the interval ends the step with its reason, prefixed by `which`.
void fitContext(CSettings* context, double low, double high, const std::string& which) {
  try {
    context->fitInterval(low, high);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(which + ": " + e.what());
  }
}

// The antecedent contexts take the intervals of the crisp inputs, whose
// values become the inference inputs.
void fitCrispInputs(CRuleBase* rb, const WInputVariableVector& vector, CInferenceInput* items) {
  const int n = vector.size();
  for (int i = 0; i < n; ++i) {
    const WInputVariable* item = vector.m_items[i];
    if (!item || !item->m_variable || !item->m_variable->m_context)
      throw std::runtime_error(inputMessage(i, " is not an input variable."));
    CSettings* a = rb->getVariable(i)->m_context;
    CSettings* b = item->m_variable->m_context;
    if (isSymmetric(a) != isSymmetric(b))
      throw std::runtime_error("Symmetricity of input variable " + std::to_string(i + 1) +
                               " does not match.");
    // Every crisp method reads the antecedent sets at the input, which a NaN
    // cannot address.
    if (std::isnan(item->m_value)) throw std::runtime_error(inputMessage(i, " is not a number."));
    items[i].m_value = item->m_value;
    fitContext(a, b->getUnivLow(), b->getUnivHigh(), "Input " + std::to_string(i + 1));
  }
}

// The antecedent contexts take the universes of the preceding systems'
// result sets, which become the inference inputs.
void fitFuzzyInputs(CRuleBase* rb, const WInfResultVector& vector, CInferenceInput* items) {
  const int n = vector.size();
  for (int i = 0; i < n; ++i) {
    const WInferenceResult* item = vector.m_items[i];
    if (!item) throw std::runtime_error(inputMessage(i, " is not an inference result."));
    CFuzzyDiscreteSet* set = item->m_set;
    if (!set || !set->m_universe)
      throw std::runtime_error(inputMessage(i, " holds no inference result yet."));
    const CInterval& bounds = set->m_universe->getBounds(0);
    fitContext(rb->getVariable(i)->m_context, bounds.low, bounds.high,
               "Input " + std::to_string(i + 1));
    items[i].m_set = set;
  }
}

// The crisp method of the row, or its fuzzy-input counterpart: logical
// composition for the logical methods, sup-min composition for the others.
InferenceFunction methodFor(int row, bool fuzzyInputs) {
  if (row < 0 || row >= static_cast<int>(std::size(g_crispInfMethods)))
    throw std::runtime_error("Inference method number must be 1 to " +
                             std::to_string(std::size(g_crispInfMethods)) + ".");
  InferenceFunction f = g_crispInfMethods[row].inference();
  if (!fuzzyInputs) return f;
  if (f == &LLogInfCrisp || f == &LLogInfPreCrisp) return &LLogInfFuz;
  return &LZadInfFuz;
}

}  // namespace

Pelmet::Pelmet(double low, double high) : m_variable(nullptr), m_result(nullptr) {
  // Each piece stays with its holder until the next one has taken it over,
  // and the fields take theirs last: a later allocation that throws leaves
  // nothing behind, as the destructor of a half-built node never runs.
  std::unique_ptr<CLingVariable> variable = kyn::detail::newVariable(
      "OutputVar", std::unique_ptr<CSettings>(new CLinguisticSettings(low, high)), OUTPUT_POINTS,
      0);
  std::unique_ptr<WInferenceResult> result(new WInferenceResult());
  m_variable = variable.release();
  m_result = result.release();
  m_outputs[0] = m_result;
}

Pelmet::~Pelmet() {
  delete m_variable;
  delete m_result;
}

void Pelmet::process(const std::vector<WrapperBase*>& inputs) {
  if (inputs.size() != 1) throw std::runtime_error(wrongCountMessage("Pelmet"));
  infer(*inputAs<WInferenceSettings>(inputs, 0));
}

void Pelmet::infer(const WInferenceSettings& settings) {
  if (!settings.m_rules || !settings.m_rules->m_ruleBase)
    throw std::runtime_error("The inference settings hold no rule base.");
  CRuleBase* rb = settings.m_rules->m_ruleBase;
  m_result->m_ruleBase = rb;

  const WInputVariableVector* crisp = dynamic_cast<const WInputVariableVector*>(settings.m_inputs);
  const WInfResultVector* fuzzy =
      crisp ? nullptr : dynamic_cast<const WInfResultVector*>(settings.m_inputs);
  if (!crisp && !fuzzy)
    throw std::runtime_error("WInputVariableVector or WInfResultVector expected.");

  // The inference block checks the count, but the rule base may have been
  // given another one since; the variables must not be read out of range.
  const int n = crisp ? crisp->size() : fuzzy->size();
  if (n != rb->getAntecedentCount())
    throw std::runtime_error("Number of inputs does not match with rules.");
  if (rb->getSuccedentCount() == 0)
    throw std::runtime_error("The rule base has no succedent variable.");
  InferenceFunction method = methodFor(settings.m_method, fuzzy != nullptr);

  CInferenceInput stackItems[STACK_INPUTS];
  std::unique_ptr<CInferenceInput[]> heapItems;
  CInferenceInput* items = stackItems;
  if (n > STACK_INPUTS) {
    heapItems.reset(new CInferenceInput[n]);
    items = heapItems.get();
  }
  if (crisp)
    fitCrispInputs(rb, *crisp, items);
  else
    fitFuzzyInputs(rb, *fuzzy, items);

  CSettings* a = rb->getVariable(-1)->m_context;
  CSettings* b = m_variable->m_context;
  if (isSymmetric(a) != isSymmetric(b))
    throw std::runtime_error("Symmetricity of outpuput variable does not match.");
  fitContext(a, b->getUnivLow(), b->getUnivHigh(), "Output");

  rb->prepare();
  rb->m_infMethod = method;

  delete m_result->m_set;
  m_result->m_set = nullptr;
  CFuzzyDiscreteSet* set = method(rb, reinterpret_cast<const double*>(items));
  set->clearTemp();
  m_result->m_set = set;
}

}  // namespace kyn
