// Whole inference systems run through the host: input variable, rule base,
// inference, output variable and levels blocks together, also chained. The
// expected degrees are worked out in expected_levels.py from the definitions
// of the methods (user-term triangles sampled on 301 points over [0, 1]).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/model_runner.h"

namespace {

using kyn::sim::loadModelFile;
using kyntest::expectRows;
using kyntest::runSink;
using kyntest::setDoubleParam;

std::string path(const char* relative) { return std::string(KYN_SOURCE_DIR) + "/" + relative; }

// x = 0.3, 0.55, 1 through the rules cool -> weak, warm -> strong; the
// levels are those of weak, half and strong.
TEST(Models, CrispSystemWithMinimumDisjunctiveForm) {
  expectRows(runSink(loadModelFile(path("tests/blocks/models/ramp.json")), "levels"),
             {{0.7, 0.5, 0.3}, {0.45, 0.5, 0.55}, {0.0, 0.5, 1.0}});
}

TEST(Models, CrispSystemWithLukasiewiczConjunctiveForm) {
  kyn::sim::Model model = loadModelFile(path("tests/blocks/models/ramp.json"));
  setDoubleParam(model, "inference", 0, 2);
  expectRows(runSink(model, "levels"),
             {{0.7, 0.6466666666666667, 0.3}, {0.45, 0.55, 0.55}, {0.0, 0.5, 1.0}});
}

// The fuzzy result of the first system is the input of the second: method 2
// there becomes the logical composition, method 3 the sup-min composition,
// and the two differ.
TEST(Models, ChainedSystemsUseTheFuzzyInputMethods) {
  kyn::sim::Model model = loadModelFile(path("tests/blocks/models/chain.json"));
  expectRows(runSink(model, "levels"), {{0.7, 0.7, 0.7}, {0.1, 0.9, 0.5}});
  setDoubleParam(model, "inference2", 0, 3);
  expectRows(runSink(model, "levels"), {{0.5, 0.3, 0.5}, {0.5, 0.9, 0.5}});
}

// The chained example: tank_inflow.rb (method 3) feeds its fuzzy result to
// tank_valve.rb (method 2, run as the logical composition); both systems'
// levels are recorded.
TEST(Models, ChainedExample) {
  kyn::sim::Simulation simulation(loadModelFile(path("examples/models/chained.json")),
                                  kyntest::pluginOptions());
  simulation.run();
  expectRows(simulation.sink("inflow_degrees").rows,
             {{0.9, 0.5, 0.1}, {0.6, 0.5, 0.4}, {0.2, 0.5, 0.8}, {0.5, 0.5, 0.5}});
  expectRows(simulation.sink("valve_degrees").rows,
             {{0.9, 0.9, 0.9}, {0.6, 0.6, 0.6}, {0.2, 0.5, 0.8}, {0.5, 0.5, 0.5}});
}

TEST(Models, HeaterExampleIsASensibleController) {
  kyntest::expectHeaterLevels(
      runSink(loadModelFile(path("examples/models/heater.json")), "levels"));
}

}  // namespace
