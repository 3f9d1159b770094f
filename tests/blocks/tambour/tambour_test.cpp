// The rule base plug-in driven by the host: declarations, the path check,
// loading at the start and the steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "block_harness.h"
#include "simulation.h"

#include "block_testing.h"
#include "framework/handle.h"
#include "parser_expression/hedge_model.h"
#include "rb_read.h"
#include "rulebase.h"
#include "tambour/tambour_node.h"

namespace {

using kyn::sim::BlockHarness;
using kyn::sim::makeParam;
using kyntest::blockNode;
using kyntest::parameterMessage;
using kyntest::pluginDirs;

const std::string kHeater = std::string(KYN_SOURCE_DIR) + "/examples/models/heater.rb";

TEST(TambourBlock, Declarations) {
  // The single parameter is the rule-base path, given as text.
  BlockHarness h("tambour", {makeParam(mxCreateString(kHeater.c_str()))}, pluginDirs());
  // One parameter, no input, an output of width 2, one pointer work element,
  // sample time 1; the output's frame setting left to the host.
  kyntest::expectDeclarations(h, {1, {}, false, 2, false, 1, 1.0});
  // Neither dimension nor frame methods.
  kyntest::expectMethods(h, false, false, false);
  SimStruct* S = h.S();
  // Although port 3 is named, the block's only output, port 0, takes the offered single type.
  EXPECT_EQ(h.setOutputPortDataType(3, SS_SINGLE), "");
  EXPECT_EQ(ssGetOutputPortDataType(S, 0), SS_SINGLE);
  // The default types put the output back to double.
  EXPECT_EQ(h.setDefaultPortDataTypes(), "");
  EXPECT_EQ(ssGetOutputPortDataType(S, 0), SS_DOUBLE);
  // No input port: an offered input type finds nothing to set.
  EXPECT_EQ(h.setInputPortDataType(0, SS_SINGLE), "");
  // Offering frame data to an input the block lacks throws a logic_error instead of returning a
  // message.
  EXPECT_THROW(h.setInputPortFrameData(0, 1), std::logic_error);
}

TEST(TambourBlock, PathMustBeText) {
  {
    // A number given as the path is refused at sizing already.
    BlockHarness h("tambour", {makeParam(mxCreateDoubleScalar(3))}, pluginDirs());
    EXPECT_EQ(h.initializeSizes(), "First parameter must be a string.");
  }
  BlockHarness h("tambour", {makeParam(mxCreateString(kHeater.c_str()))}, pluginDirs());
  ASSERT_EQ(h.initializeSizes(), "");
  // checkParameters runs the same test on parameters changed after sizing, and a logical value is
  // not text either.
  h.setParameters({makeParam(mxCreateLogicalScalar(1))});
  EXPECT_EQ(h.checkParameters(), "First parameter must be a string.");
  h.setParameters({makeParam(mxCreateString("a")), makeParam(mxCreateString("b"))});
  // Two parameters give the count message built by parameterMessage for one expected parameter.
  EXPECT_EQ(h.checkParameters(), parameterMessage('1'));
  h.setParameters({makeParam(mxCreateString("other.rb"))});
  // Only the type is checked here: a file that is not there passes and fails only at start.
  EXPECT_EQ(h.checkParameters(), "");
}

TEST(TambourBlock, WrongParameterCountIsLeftToTheHost) {
  BlockHarness h("tambour", {}, pluginDirs());
  // Sizing gives no error for an empty parameter list, since counting the parameters is the host's
  // job.
  EXPECT_EQ(h.initializeSizes(), "");
}

TEST(TambourBlock, MissingFileFailsTheStart) {
  BlockHarness h("tambour", {makeParam(mxCreateString("no/such/rules.rb"))}, pluginDirs());
  ASSERT_EQ(h.initializeSizes(), "");
  // The missing file is reported at start, with the path as it was given.
  EXPECT_EQ(h.start(), "File 'no/such/rules.rb' does not exists");
  // After a failed start the work pointer stays null, and terminate still ends without an error.
  EXPECT_EQ(ssGetPWork(h.S())[0], nullptr);
  EXPECT_EQ(h.terminate(), "");
}

TEST(TambourBlock, LongPathIsCutTo199Characters) {
  // 8 characters of prefix plus 242 give 250, well over the 199 that are kept.
  const std::string path = "missing/" + std::string(242, 'p');
  ASSERT_EQ(path.size(), 250u);
  BlockHarness h("tambour", {makeParam(mxCreateString(path.c_str()))}, pluginDirs());
  ASSERT_EQ(h.initializeSizes(), "");
  // The message shows only the first 199 characters of the path.
  EXPECT_EQ(h.start(), "File '" + path.substr(0, 199) + "' does not exists");
}

// The cut path is never opened: a rule base that happens to be stored under
// the first 199 characters of a longer path is not loaded in its place.
TEST(TambourBlock, CutPathIsMissingEvenWhenSuchAFileExists) {
  std::string cut = ::testing::TempDir() + "tambour_cut_";
  // Pad with 'c' so the name is exactly 199 characters long, which needs the temporary folder and
  // prefix to be shorter than that.
  cut += std::string(199 - cut.size(), 'c');
  ASSERT_EQ(cut.size(), 199u);
  {
    std::ifstream in(kHeater);
    std::ofstream out(cut);
    // A copy of heater.rb makes the 199-character name a real, loadable rule base.
    out << in.rdbuf();
    ASSERT_TRUE(out.good());
  }
  BlockHarness exact("tambour", {makeParam(mxCreateString(cut.c_str()))}, pluginDirs());
  ASSERT_EQ(exact.initializeSizes(), "");
  EXPECT_EQ(exact.start(), "");  // the file itself loads

  // The longer paths are 200 and 250 characters, and both cut down to the name of the real file.
  for (const std::string& longer : {cut + "x", cut + std::string(51, 'c')}) {
    BlockHarness h("tambour", {makeParam(mxCreateString(longer.c_str()))}, pluginDirs());
    ASSERT_EQ(h.initializeSizes(), "");
    // The streamed size tells which of the two paths failed.
    EXPECT_EQ(h.start(), "File '" + cut + "' does not exists") << longer.size();
    EXPECT_EQ(ssGetPWork(h.S())[0], nullptr);
  }
  std::remove(cut.c_str());
}

TEST(TambourBlock, UnreadableFilesFailTheStartWithTheReadersError) {
  const std::string empty = ::testing::TempDir() + "tambour_empty.rb";
  std::FILE* f = std::fopen(empty.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  const std::string garbage = ::testing::TempDir() + "tambour_garbage.rb";
  f = std::fopen(garbage.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("this is not a rule base\n\x01\x02\n", f);
  std::fclose(f);
  // A folder opens for reading but reads as no rule base.
  for (const std::string& path : {empty, garbage, ::testing::TempDir()}) {
    std::string readerError;
    try {
      // The expected message is whatever the reader throws for this path, and anything it did
      // return is deleted.
      delete loadRuleBase(path.c_str(), CExprModel::getDefault());
    } catch (const std::exception& e) {
      readerError = e.what();
    }
    // Every path must make the reader throw, or the comparison below would prove nothing.
    ASSERT_NE(readerError, "") << path;
    BlockHarness h("tambour", {makeParam(mxCreateString(path.c_str()))}, pluginDirs());
    ASSERT_EQ(h.initializeSizes(), "");
    // start passes the reader's message on unchanged.
    EXPECT_EQ(h.start(), readerError) << path;
    EXPECT_EQ(ssGetPWork(h.S())[0], nullptr) << path;
  }
  std::remove(empty.c_str());
  std::remove(garbage.c_str());
}

TEST(TambourBlock, OutputsTheSameHandleAtEveryStep) {
  BlockHarness h("tambour", {makeParam(mxCreateString(kHeater.c_str()))}, pluginDirs());
  ASSERT_EQ(h.initializeSizes(), "");
  ASSERT_EQ(h.start(), "");
  kyn::Tambour* node = blockNode<kyn::Tambour>(h);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(h.outputs(), "");
  const std::vector<double> first = h.output(0);
  ASSERT_EQ(first.size(), 2u);
  // The second of the two doubles is HANDLE_MAGIC, which marks the value as a handle.
  EXPECT_EQ(first[1], kyn::HANDLE_MAGIC);
  // The first double is the node's WRules pointer, carried through a 64-bit integer.
  EXPECT_EQ(reinterpret_cast<kyn::WrapperBase*>(static_cast<std::int64_t>(first[0])),
            node->m_rules);
  ASSERT_EQ(h.outputs(), "");
  // A second step outputs the same two values, so the handle stays the same from step to step.
  EXPECT_EQ(h.output(0), first);
}

TEST(TambourBlock, TwoBlocksOnOneFileLoadTwoRuleBases) {
  // Two blocks on the same relative file, each wired to its own sink, run for two steps.
  const std::string text = R"({
    "steps": 2,
    "blocks": [
      {"name": "a", "kind": "tambour", "params": ["examples/models/heater.rb"]},
      {"name": "b", "kind": "tambour", "params": ["examples/models/heater.rb"]},
      {"name": "sa", "kind": "sink"},
      {"name": "sb", "kind": "sink"}
    ],
    "lines": [{"from": "a", "to": "sa"}, {"from": "b", "to": "sb"}]
  })";
  kyn::sim::Simulation sim(kyn::sim::parseModel(text, "<text>", "."), {pluginDirs()});
  sim.run();
  const auto& a = sim.sink("sa").rows;
  const auto& b = sim.sink("sb").rows;
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  // Each block repeats its own handle at both steps.
  EXPECT_EQ(a[0], a[1]);
  EXPECT_EQ(b[0], b[1]);
  // The pointers differ, so each block has its own rule base even though the file is the same.
  EXPECT_NE(a[0][0], b[0][0]);
  EXPECT_EQ(a[0][1], kyn::HANDLE_MAGIC);
}

}  // namespace
