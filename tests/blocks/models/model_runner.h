// Runs small models of the block plug-ins from the tests: a model is JSON
// text (the kynsim format) and the result the rows of one sink, or the first
// error a block reported.
#ifndef KYN_TESTS_BLOCKS_MODEL_RUNNER_H
#define KYN_TESTS_BLOCKS_MODEL_RUNNER_H

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "model.h"
#include "simulation.h"

namespace kyntest {

inline kyn::sim::SimOptions pluginOptions() {
  kyn::sim::SimOptions options;
  options.pluginDirs = {KYN_PLUGIN_DIR};
  return options;
}

// The number of entries of a JSON list of numbers such as "[1, 2, 3]".
inline int countSteps(const std::string& values) {
  int n = 1;
  for (char c : values) n += c == ',';
  return n;
}

// Sink rows equal the expected ones, each degree within 1e-9.
inline void expectRows(const std::vector<std::vector<double>>& rows,
                       const std::vector<std::vector<double>>& expected) {
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t s = 0; s < rows.size(); ++s) {
    ASSERT_EQ(rows[s].size(), expected[s].size()) << "step " << s;
    for (std::size_t i = 0; i < rows[s].size(); ++i)
      EXPECT_NEAR(rows[s][i], expected[s][i], 1e-9) << "step " << s << ", level " << i;
  }
}

// The levels of the heater example (examples/models/heater.json), which runs
// every step with perception-based logical deduction and behaves as a
// controller: as the room warms and cools more slowly, the power goes from
// full through half to low. At every step one rule fires fully, so its
// conclusion meets one user term (low, half, full) at 1 and the others
// clearly less.
inline void expectHeaterLevels(const std::vector<std::vector<double>>& rows) {
  ASSERT_EQ(rows.size(), 6u);
  enum { LOW, HALF, FULL };
  const int dominant[] = {FULL, HALF, HALF, LOW, LOW, LOW};
  for (std::size_t s = 0; s < rows.size(); ++s) {
    ASSERT_EQ(rows[s].size(), 3u);
    for (int term = LOW; term <= FULL; ++term) {
      if (term == dominant[s])
        EXPECT_EQ(rows[s][term], 1.0) << "step " << s << ", term " << term;
      else
        EXPECT_LT(rows[s][term], 0.5) << "step " << s << ", term " << term;
      EXPECT_GE(rows[s][term], 0.0) << "step " << s << ", term " << term;
    }
  }
  // Full power does not meet low power, nor low power full power.
  EXPECT_EQ(rows[0][LOW], 0.0);
  EXPECT_EQ(rows[5][FULL], 0.0);
}

// Runs the model and returns the rows of sink `sink`. Block errors leave as
// kyn::sim::SimError.
inline std::vector<std::vector<double>> runSink(const kyn::sim::Model& model,
                                                const std::string& sink) {
  kyn::sim::Simulation simulation(model, pluginOptions());
  simulation.run();
  return simulation.sink(sink).rows;
}

inline std::vector<std::vector<double>> runSink(const std::string& json, const std::string& sink) {
  return runSink(kyn::sim::parseModel(json, "<test>", KYN_SOURCE_DIR), sink);
}

// The text of the first block error of the run, "" when it completes.
inline std::string runError(const std::string& json) {
  try {
    kyn::sim::Simulation simulation(kyn::sim::parseModel(json, "<test>", KYN_SOURCE_DIR),
                                    pluginOptions());
    simulation.run();
  } catch (const kyn::sim::SimError& e) {
    return e.block() + ": " + e.text();
  }
  return "";
}

// Dialog parameter i of block `block` becomes the double `value`.
inline void setDoubleParam(kyn::sim::Model& model, const std::string& block, std::size_t i,
                           double value) {
  for (kyn::sim::BlockDef& setup : model.blocks)
    if (setup.name == block) setup.params.at(i) = kyn::sim::makeParam(mxCreateDoubleScalar(value));
}

// One inference system: source -> input variable -> inference (with the rule
// base) -> output variable -> levels -> sink "levels". The arguments are JSON
// texts: the source values, the parameter lists of the blocks and the rule
// base path (relative to the source root).
struct SystemSetup {
  std::string values = "[0.3]";
  std::string inputParams = "[0, 1]";
  std::string ruleBase = "tests/blocks/models/data/ramp.rb";
  std::string method = "3";
  std::string outputParams = "[0, 1]";
  std::string levelsParams = "[{\"int8\": 3}]";
};

inline std::string systemModel(const SystemSetup& setup) {
  return R"({"steps": )" + std::to_string(countSteps(setup.values)) + R"(, "blocks": [
    {"name": "x", "kind": "source", "values": )" +
         setup.values + R"(},
    {"name": "x_var", "kind": "sorrel", "params": )" +
         setup.inputParams + R"(},
    {"name": "rules", "kind": "tambour", "params": [")" +
         setup.ruleBase + R"("]},
    {"name": "inference", "kind": "corvina", "params": [)" +
         setup.method + R"(]},
    {"name": "y", "kind": "pelmet", "params": )" +
         setup.outputParams + R"(},
    {"name": "y_levels", "kind": "levels", "params": )" +
         setup.levelsParams + R"(},
    {"name": "levels", "kind": "sink"}],
  "lines": [
    {"from": "x", "to": "x_var"}, {"from": "x_var", "to": "inference:1"},
    {"from": "rules", "to": "inference:0"}, {"from": "inference", "to": "y"},
    {"from": "y", "to": "y_levels"}, {"from": "y_levels", "to": "levels"}]})";
}

}  // namespace kyntest

#endif
