// The output variable node on its own, with real input variables and rule
// bases: what it rewrites in the rule base, what it keeps, and its errors.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "rulebase.h"
#include "support/syntax_error.h"

#include "block_testing.h"
#include "framework/inference_inputs.h"
#include "framework/inference_result.h"
#include "framework/inference_settings.h"
#include "framework/input_variable.h"
#include "framework/rules.h"
#include "framework/w_double.h"
#include "pelmet/pelmet_node.h"

namespace {

using kyn::Pelmet;
using kyn::WrapperBase;
using kyntest::processError;

std::string dataFile(const char* name) {
  return std::string(KYN_SOURCE_DIR) + "/tests/blocks/models/data/" + name;
}

CInterval boundsOf(const CSettings* context) { return context->m_mainUniv.getBounds(0); }

// One system around a rule base file: input variables and settings as the
// inference block would fill them.
class PelmetNode : public ::testing::Test {
 protected:
  PelmetNode() : m_rules(dataFile("ramp.rb")), m_settings(2), m_crisp(1), m_input(0, 1) {
    m_settings.m_rules = &m_rules;
    m_settings.m_inputs = &m_crisp;
    m_crisp.m_items[0] = &m_input;
  }

  CRuleBase* rb() { return m_rules.m_ruleBase; }

  kyn::WRules m_rules;
  kyn::WInferenceSettings m_settings;  // row 2: minimum disjunctive form
  kyn::WInputVariableVector m_crisp;
  kyn::WInputVariable m_input;
};

TEST_F(PelmetNode, ConstructionAndInputChecks) {
  Pelmet node(0, 100);
  ASSERT_NE(node.m_variable, nullptr);
  EXPECT_STREQ(node.m_variable->m_name, "OutputVar");
  EXPECT_EQ(node.m_variable->m_discretization, 301);
  EXPECT_EQ(node.m_variable->m_discretizationLeft, 0);
  EXPECT_EQ(node.m_variable->m_context->getKind(), 4);
  EXPECT_EQ(boundsOf(node.m_variable->m_context).low, 0.0);
  EXPECT_EQ(boundsOf(node.m_variable->m_context).high, 100.0);
  ASSERT_EQ(node.m_outputs.size(), 1u);
  EXPECT_EQ(node.m_outputs[0], node.m_result);
  EXPECT_EQ(node.m_result->m_set, nullptr);
  EXPECT_EQ(node.m_result->m_ruleBase, nullptr);

  kyn::WDouble other(1);
  EXPECT_EQ(processError(node, {}), "Wrong number of input values [class Pelmet]");
  EXPECT_EQ(processError(node, {&other}),
            "'FN3kyn18WInferenceSettingsEvE' value expected. Received 'N3kyn7WDoubleE'");
}

TEST_F(PelmetNode, SettingsWithoutRulesOrInputs) {
  Pelmet node(0, 1);
  kyn::WInferenceSettings empty(0);
  EXPECT_EQ(processError(node, {&empty}), "The inference settings hold no rule base.");
  empty.m_rules = &m_rules;
  EXPECT_EQ(processError(node, {&empty}), "WInputVariableVector or WInfResultVector expected.");
  kyn::WInferenceInputVector base;
  empty.m_inputs = &base;
  EXPECT_EQ(processError(node, {&empty}), "WInputVariableVector or WInfResultVector expected.");
}

// The result lies over the block's own interval, and the rule base's
// contexts take the input's and the output's intervals.
TEST_F(PelmetNode, RuleBaseTakesTheIntervalsAndResultIsKept) {
  Pelmet node(0, 100);
  m_input.m_value = 0.3;
  ASSERT_EQ(processError(node, {&m_settings}), "");
  EXPECT_EQ(node.m_result->m_ruleBase, rb());
  CFuzzyDiscreteSet* first = node.m_result->m_set;
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->isTemp());
  EXPECT_EQ(first->getMembNum(0), 301);
  EXPECT_EQ(first->m_universe->getBounds(0).low, 0.0);
  EXPECT_EQ(first->m_universe->getBounds(0).high, 100.0);
  EXPECT_EQ(boundsOf(rb()->getVariable(-1)->m_context).high, 100.0);
  EXPECT_EQ(rb()->m_infMethod, &LZadInfCrisp);
  // min(0.7, weak) at the first point, where weak is 1.
  int j = 0;
  EXPECT_DOUBLE_EQ(first->valueAt(&j), 0.7);

  // A second step replaces the set (the leak checker sees a lost one).
  m_input.m_value = 1.0;
  ASSERT_EQ(processError(node, {&m_settings}), "");
  ASSERT_NE(node.m_result->m_set, nullptr);
  EXPECT_EQ(node.m_result->m_set->valueAt(&j), 0.0);
}

// A two-sided context of the file over [-5, 5] takes the input's [-1, 1] as a
// whole: both bounds, with the centre and the typical values' relative places
// kept, as in a file context <-1,1>.
TEST_F(PelmetNode, SymmetricInputsAreCopied) {
  kyn::WRules sym(dataFile("sym.rb"));  // antecedent over [-5, 5]
  kyn::WInputVariable input(-1, 1);
  m_settings.m_rules = &sym;
  m_crisp.m_items[0] = &input;
  Pelmet node(0, 1);
  ASSERT_EQ(processError(node, {&m_settings}), "");
  CSettings* context = sym.m_ruleBase->getVariable(0)->m_context;
  EXPECT_EQ(boundsOf(context).low, -1.0);
  EXPECT_EQ(boundsOf(context).high, 1.0);
  const CNewLBothsidedSettings* twoSided = dynamic_cast<CNewLBothsidedSettings*>(context);
  ASSERT_NE(twoSided, nullptr);
  EXPECT_EQ(twoSided->getUnivLow(), -1.0);
  EXPECT_EQ(twoSided->getCentre(), 0.0);
  EXPECT_EQ(twoSided->getUnivHigh(), 1.0);
  EXPECT_DOUBLE_EQ(twoSided->m_typical, 0.4);
  EXPECT_DOUBLE_EQ(twoSided->m_leftTypical, -0.4);
}

// A one-sided context narrowed and shifted: <0,10> (typical 4) under an
// input over [2, 4] has the typical value 2.8; under [0, 1], 0.4.
TEST_F(PelmetNode, OneSidedContextsKeepTheTypicalValuesRelativePlace) {
  kyn::WRules narrow(dataFile("narrow.rb"));
  m_settings.m_rules = &narrow;
  CNewLSettings* context =
      dynamic_cast<CNewLSettings*>(narrow.m_ruleBase->getVariable(0)->m_context);
  ASSERT_NE(context, nullptr);
  Pelmet node(0, 1);
  const struct { double low, high, typical; } cases[] = {{2, 4, 2.8}, {0, 1, 0.4}, {0, 10, 4}};
  for (const auto& c : cases) {
    kyn::WInputVariable input(c.low, c.high);
    input.m_value = c.low;
    m_crisp.m_items[0] = &input;
    ASSERT_EQ(processError(node, {&m_settings}), "") << c.low << " " << c.high;
    EXPECT_EQ(context->getUnivLow(), c.low);
    EXPECT_EQ(context->getUnivHigh(), c.high);
    EXPECT_DOUBLE_EQ(context->m_typical, c.typical);
  }
}

// One system over a rule base: its input variable, the settings and the
// output variable block, wired as the inference block would wire them.
struct OneSystem {
  OneSystem(kyn::WRules* rules, double inputLow, double inputHigh, double outputLow,
            double outputHigh)
      : input(inputLow, inputHigh), inputs(1), settings(2), block(outputLow, outputHigh) {
    inputs.m_items[0] = &input;
    settings.m_rules = rules;
    settings.m_inputs = &inputs;
  }
  std::string step(double x) {
    input.m_value = x;
    return processError(block, {&settings});
  }
  kyn::WInputVariable input;
  kyn::WInputVariableVector inputs;
  kyn::WInferenceSettings settings;  // row 2: minimum disjunctive form
  Pelmet block;
};

// Two output blocks share one rule base (<0,10>, typical value 4, for the
// input and the output): one over the file's intervals, one over others.
// Every fit is made from the file's geometry, so at every step the block over
// the file's intervals finds the file's typical values and gets, bit for bit,
// the result of a rule base of its own.
TEST_F(PelmetNode, BlocksSharingARuleBaseFitFromTheFile) {
  kyn::WRules shared(dataFile("shared.rb"));
  kyn::WRules own(dataFile("shared.rb"));
  OneSystem onFile(&shared, 0, 10, 0, 10);
  OneSystem other(&shared, 0.3, 1.1, 0, 3);
  OneSystem alone(&own, 0, 10, 0, 10);
  CNewLSettings* input = dynamic_cast<CNewLSettings*>(shared.m_ruleBase->getVariable(0)->m_context);
  CNewLSettings* output =
      dynamic_cast<CNewLSettings*>(shared.m_ruleBase->getVariable(-1)->m_context);
  ASSERT_NE(input, nullptr);
  ASSERT_NE(output, nullptr);
  const double values[] = {0.5, 3.7, 4.0, 6.1, 9.3, 2.2};
  for (double x : values) {
    SCOPED_TRACE(x);
    ASSERT_EQ(other.step(0.3 + (x / 10) * 0.8), "");
    EXPECT_DOUBLE_EQ(input->m_typical, 0.62);
    EXPECT_DOUBLE_EQ(output->m_typical, 1.2);
    ASSERT_EQ(onFile.step(x), "");
    EXPECT_EQ(input->m_typical, 4.0);
    EXPECT_EQ(output->m_typical, 4.0);
    ASSERT_EQ(alone.step(x), "");
    const CFuzzyDiscreteSet* result = onFile.block.m_result->m_set;
    const CFuzzyDiscreteSet* expected = alone.block.m_result->m_set;
    ASSERT_EQ(result->m_totalMembNum, expected->m_totalMembNum);
    for (int j = 0; j < result->m_totalMembNum; ++j)
      ASSERT_EQ(result->m_values[j], expected->m_values[j]) << "point " << j;
  }
}

// The two-sided output context takes the block's [-2, 2] around its centre:
// the result lies over [-2, 2], not over [-1, 2].
TEST_F(PelmetNode, TwoSidedOutputSpansTheBlocksInterval) {
  kyn::WRules output(dataFile("signed_output.rb"));
  m_settings.m_rules = &output;
  m_input.m_value = 1.0;
  Pelmet node(-2, 2);
  ASSERT_EQ(processError(node, {&m_settings}), "");
  const CNewLBothsidedSettings* context =
      dynamic_cast<CNewLBothsidedSettings*>(output.m_ruleBase->getVariable(-1)->m_context);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->getUnivLow(), -2.0);
  EXPECT_EQ(context->getCentre(), 0.0);
  EXPECT_EQ(context->getUnivHigh(), 2.0);
  EXPECT_DOUBLE_EQ(context->m_typical, 0.8);
  EXPECT_DOUBLE_EQ(context->m_leftTypical, -0.8);
  const CFuzzyDiscreteSet* result = node.m_result->m_set;
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->getUnivLow(), -2.0);
  EXPECT_EQ(result->getUnivHigh(), 2.0);
}

// An interval that leaves a two-sided context's centre outside ends the step
// with the reason, naming the variable.
TEST_F(PelmetNode, IntervalWithoutTheCentreIsReported) {
  kyn::WRules sym(dataFile("sym.rb"));
  m_settings.m_rules = &sym;
  // Made asymmetric around its centre 0, so that an asymmetric input passes
  // the symmetry test.
  sym.m_ruleBase->getVariable(0)->m_context->fitInterval(-5, 10);
  kyn::WInputVariable input(1, 2);
  input.m_value = 1.5;
  m_crisp.m_items[0] = &input;
  Pelmet node(0, 1);
  EXPECT_EQ(processError(node, {&m_settings}),
            "Input 1: two-sided linguistic context: the centre 0 lies outside the interval [1, 2]");
  EXPECT_EQ(node.m_result->m_set, nullptr);

  kyn::WRules output(dataFile("signed_output.rb"));
  m_settings.m_rules = &output;
  output.m_ruleBase->getVariable(-1)->m_context->fitInterval(-1, 3);
  Pelmet offCentre(1, 3);
  EXPECT_EQ(processError(offCentre, {&m_settings}),
            "Output: two-sided linguistic context: the centre 0 lies outside the interval [1, 3]");
}

// Antecedents before the failing one have already been rewritten; the
// previous result stays.
TEST_F(PelmetNode, SymmetryErrorKeepsThePreviousResult) {
  Pelmet node(0, 1);
  m_input.m_value = 0.5;
  ASSERT_EQ(processError(node, {&m_settings}), "");
  CFuzzyDiscreteSet* kept = node.m_result->m_set;
  kyn::WInputVariable symmetric(-2, 2);
  m_crisp.m_items[0] = &symmetric;
  EXPECT_EQ(processError(node, {&m_settings}), "Symmetricity of input variable 1 does not match.");
  EXPECT_EQ(node.m_result->m_set, kept);

  m_crisp.m_items[0] = &m_input;
  Pelmet symmetricOutput(-1, 1);
  EXPECT_EQ(processError(symmetricOutput, {&m_settings}),
            "Symmetricity of outpuput variable does not match.");
  EXPECT_EQ(symmetricOutput.m_result->m_set, nullptr);
}

// Evaluating "about 0.5" on the input's [10, 26] fails (the fuzzy number lies
// outside it): the error of the preparation ends the step and the previous
// set stays.
TEST_F(PelmetNode, PreparationErrorKeepsThePreviousResult) {
  kyn::WRules about(dataFile("about.rb"));
  m_settings.m_rules = &about;
  Pelmet node(0, 1);
  m_input.m_value = 0.2;
  ASSERT_EQ(processError(node, {&m_settings}), "");
  CFuzzyDiscreteSet* kept = node.m_result->m_set;
  ASSERT_NE(kept, nullptr);
  kyn::WInputVariable far(10, 26);
  m_crisp.m_items[0] = &far;
  try {
    node.process({&m_settings});
    ADD_FAILURE() << "no error";
  } catch (const syntax_expression& e) {
    EXPECT_STREQ(e.what(), "fuzzy number out of context");
  }
  EXPECT_EQ(node.m_result->m_set, kept);
}

TEST_F(PelmetNode, MissingItemsAndCounts) {
  Pelmet node(0, 1);
  m_crisp.m_items[0] = nullptr;
  EXPECT_EQ(processError(node, {&m_settings}), "Input 1 is not an input variable.");

  kyn::WInputVariableVector two(2);
  two.m_items = {&m_input, &m_input};
  m_settings.m_inputs = &two;
  EXPECT_EQ(processError(node, {&m_settings}), "Number of inputs does not match with rules.");

  kyn::WInfResultVector fuzzy(1);
  m_settings.m_inputs = &fuzzy;
  EXPECT_EQ(processError(node, {&m_settings}), "Input 1 is not an inference result.");
  kyn::WInferenceResult pending;
  fuzzy.m_items[0] = &pending;
  EXPECT_EQ(processError(node, {&m_settings}), "Input 1 holds no inference result yet.");

  m_settings.m_inputs = &m_crisp;
  m_crisp.m_items[0] = &m_input;
  rb()->removeVariable(-1);
  EXPECT_EQ(processError(node, {&m_settings}), "The rule base has no succedent variable.");
}

// Output bounds a dialog can give but no context can sample end the step
// with the library's error, never with a stop.
TEST_F(PelmetNode, UnusableOutputIntervalIsReported) {
  m_input.m_value = 0.5;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct { double low, high; } cases[] = {{1, 0}, {0.5, 0.5}, {nan, 1}, {0, nan}};
  for (const auto& c : cases) {
    Pelmet node(c.low, c.high);
    EXPECT_NE(processError(node, {&m_settings}), "") << c.low << " " << c.high;
    EXPECT_EQ(node.m_result->m_set, nullptr);
  }
}

// Inputs are fitted in order: with the second of two inputs failing the
// symmetry test, the first antecedent already holds its input's interval and
// the message counts from 1.
TEST_F(PelmetNode, SymmetryErrorNamesTheInputInOrder) {
  // Antecedents over <10,18,26> and <0,2.5,5>, succedent over <0,50,100>.
  kyn::WRules heater(std::string(KYN_SOURCE_DIR) + "/examples/models/heater.rb");
  kyn::WInputVariable temperature(12, 20);
  kyn::WInputVariable cooling(-5, 5);
  temperature.m_value = 15;
  kyn::WInputVariableVector two(2);
  two.m_items = {&temperature, &cooling};
  m_settings.m_rules = &heater;
  m_settings.m_inputs = &two;
  Pelmet node(0, 100);
  EXPECT_EQ(processError(node, {&m_settings}), "Symmetricity of input variable 2 does not match.");
  const CRuleBase* rb = heater.m_ruleBase;
  EXPECT_EQ(boundsOf(rb->getVariable(0)->m_context).low, 12.0);
  EXPECT_EQ(boundsOf(rb->getVariable(0)->m_context).high, 20.0);
  EXPECT_EQ(boundsOf(rb->getVariable(1)->m_context).low, 0.0);
  EXPECT_EQ(boundsOf(rb->getVariable(1)->m_context).high, 5.0);
  EXPECT_EQ(node.m_result->m_set, nullptr);
}

// A fuzzy input is taken without a symmetry test: a result over [-1, 1]
// feeds the one-sided antecedent of ramp.rb, which takes that interval.
TEST_F(PelmetNode, FuzzyInputsSkipTheSymmetryTest) {
  kyn::WInferenceResult previous;
  previous.m_set = new CFuzzyDiscreteSet(301, 0.5, -1.0, 1.0);
  kyn::WInfResultVector fuzzy(1);
  fuzzy.m_items[0] = &previous;
  m_settings.m_inputs = &fuzzy;
  Pelmet node(0, 1);
  ASSERT_EQ(processError(node, {&m_settings}), "");
  EXPECT_EQ(boundsOf(rb()->getVariable(0)->m_context).low, -1.0);
  EXPECT_EQ(boundsOf(rb()->getVariable(0)->m_context).high, 1.0);
  ASSERT_NE(node.m_result->m_set, nullptr);
}

// Fuzzy inputs: the antecedent takes the universe of the input set, and the
// crisp rows become the fuzzy-input methods.
TEST_F(PelmetNode, FuzzyInputsSelectTheFuzzyMethods) {
  kyn::WInferenceResult previous;
  previous.m_set = new CFuzzyDiscreteSet(301, 0.5, 0.0, 1.0);
  kyn::WInfResultVector fuzzy(1);
  fuzzy.m_items[0] = &previous;
  m_settings.m_inputs = &fuzzy;
  Pelmet node(0, 1);
  const struct {
    int row;
    InferenceFunction method;
  } cases[] = {
      {0, &LLogInfFuz}, {1, &LLogInfFuz}, {2, &LZadInfFuz}, {3, &LZadInfFuz}, {4, &LZadInfFuz}};
  for (const auto& c : cases) {
    m_settings.m_method = c.row;
    ASSERT_EQ(processError(node, {&m_settings}), "") << c.row;
    EXPECT_EQ(rb()->m_infMethod, c.method) << c.row;
  }
  for (const auto& c : {0, 1, 2, 3, 4}) {
    m_settings.m_method = c;
    m_settings.m_inputs = &m_crisp;
    ASSERT_EQ(processError(node, {&m_settings}), "") << c;
    EXPECT_EQ(rb()->m_infMethod, g_crispInfMethods[c].inference()) << c;
  }
}

}  // namespace
