// Handles between plug-ins: a pair with the right magic number that names no
// wrapper of the process (a constant that forges it) is refused with "Bad
// magic number." at every handle input, without the block reading the
// address; so is the handle of a block that was terminated. Wrappers that
// the plug-ins make are seen by the test program too: one registry serves
// the whole process.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "block_harness.h"

#include "block_testing.h"
#include "framework/detail/handle_registry.h"
#include "framework/handle.h"
#include "models/model_runner.h"

namespace {

using kyn::sim::BlockHarness;
using kyn::sim::makeParam;

// The ramp system of model_runner.h with the line into `port` driven by a
// constant that holds `forged`.
std::string forgedModel(const std::string& port, const std::string& forged) {
  struct Line {
    const char* from;
    const char* to;
  };
  const Line lines[] = {{"x", "x_var"},     {"x_var", "inference:1"}, {"rules", "inference:0"},
                        {"inference", "y"}, {"y", "y_levels"},        {"y_levels", "levels"}};
  std::string text = R"({"steps": 2, "blocks": [
    {"name": "x", "kind": "source", "values": [0.3, 0.6]},
    {"name": "x_var", "kind": "sorrel", "params": [0, 1]},
    {"name": "rules", "kind": "tambour", "params": ["tests/blocks/models/data/ramp.rb"]},
    {"name": "inference", "kind": "corvina", "params": [3]},
    {"name": "y", "kind": "pelmet", "params": [0, 1]},
    {"name": "y_levels", "kind": "levels", "params": [{"int8": 3}]},
    {"name": "forged", "kind": "constant", "value": )" +
                     forged + R"(},
    {"name": "levels", "kind": "sink"}, {"name": "unused", "kind": "sink"}],
  "lines": [)";
  bool first = true;
  bool wired = false;
  for (const Line& l : lines) {
    const bool replaced = port == l.to;
    text += std::string(first ? "" : ", ") + R"({"from": ")" + (replaced ? "forged" : l.from) +
            R"(", "to": ")" + l.to + R"("})";
    if (replaced) text += std::string(R"(, {"from": ")") + l.from + R"(", "to": "unused"})";
    wired = wired || replaced;
    first = false;
  }
  if (!wired) text += R"(, {"from": "forged", "to": "unused"})";
  return text + "]}";
}

// Each handle input of the system, with the block whose step reports.
struct HandleInput {
  const char* port;
  const char* block;
};

TEST(ForgedHandles, AreRefusedAtEveryHandleInput) {
  const HandleInput inputs[] = {{"inference:0", "inference"},
                                {"inference:1", "inference"},
                                {"y", "y"},
                                {"y_levels", "y_levels"}};
  // Small and large addresses no wrapper has, the largest exact double
  // integer, and an address inside the process that is no wrapper's.
  static const double inside = 0.0;
  const std::string forged[] = {
      "[4096, 314159265355.0]", "[94000000000000, 314159265355.0]",
      "[9007199254740992, 314159265355.0]",
      "[" + std::to_string(reinterpret_cast<std::uintptr_t>(&inside)) + ", 314159265355.0]"};
  for (const HandleInput& input : inputs) {
    for (const std::string& pair : forged) {
      SCOPED_TRACE(std::string(input.port) + " <- " + pair);
      EXPECT_EQ(kyntest::runError(forgedModel(input.port, pair)),
                std::string(input.block) + ": Bad magic number.");
    }
  }
  // The same model with the real handles runs.
  EXPECT_EQ(kyntest::runError(forgedModel("none", "[0, 0]")), "");
}

// The rule base block's handle is good while its node lives and refused once
// the block is terminated, in the inference block of another plug-in.
TEST(ForgedHandles, AHandleOfATerminatedBlockIsRefused) {
  const std::string ruleBase = std::string(KYN_SOURCE_DIR) + "/tests/blocks/models/data/ramp.rb";
  BlockHarness rules("tambour", {makeParam(mxCreateString(ruleBase.c_str()))},
                     kyntest::pluginDirs());
  ASSERT_EQ(rules.initializeSizes(), "");
  ASSERT_EQ(rules.start(), "");
  ASSERT_EQ(rules.outputs(), "");
  const std::vector<double> handle = rules.output(0);
  ASSERT_EQ(handle.size(), 2u);
  const auto* made =
      reinterpret_cast<const kyn::WrapperBase*>(static_cast<std::int64_t>(handle[0]));
  EXPECT_TRUE(kyn::detail::isLiveWrapper(made));

  BlockHarness inference("corvina", {makeParam(mxCreateDoubleScalar(3))}, kyntest::pluginDirs());
  ASSERT_EQ(inference.initializeSizes(), "");
  ASSERT_EQ(inference.setInputPortDimensionInfo(1, 2, {2}), "");
  ASSERT_EQ(inference.start(), "");
  inference.input(0) = handle;
  inference.input(1) = {0.0, kyn::HANDLE_MAGIC};
  // Accepted: a rule base with one antecedent and one (empty) input.
  EXPECT_EQ(inference.outputs(), "");

  ASSERT_EQ(rules.terminate(), "");
  EXPECT_FALSE(kyn::detail::isLiveWrapper(made));
  EXPECT_EQ(inference.outputs(), "Bad magic number.");
  EXPECT_EQ(inference.terminate(), "");
}

}  // namespace
