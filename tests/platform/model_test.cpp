// Model files: what a well-formed file gives, and that every fault is an
// error naming its place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "model.h"

namespace {

using kyn::sim::Model;
using kyn::sim::ModelError;
using kyn::sim::parseModel;

Model parse(const std::string& text) {
  return parseModel(text, "m.json", KYN_TEST_SOURCE_DIR "/models");
}

// The message of the ModelError that parsing raises, or "" when none.
std::string errorOf(const std::string& text) {
  try {
    parse(text);
  } catch (const ModelError& e) {
    return e.what();
  }
  return "";
}

std::string withBlocks(const std::string& blocks, const std::string& lines = "[]") {
  return "{\"steps\": 2, \"blocks\": [" + blocks + "], \"lines\": " + lines + "}";
}

const mxArray* paramOf(const std::string& json) {
  static Model keep;
  keep = parse(withBlocks("{\"name\": \"p\", \"kind\": \"plug\", \"params\": [" + json + "]}"));
  return keep.blocks[0].params[0].get();
}

TEST(ModelFile, ReadsBlocksLinesAndSteps) {
  Model m = parse(R"({"name": "demo", "steps": 4, "step_size": 0.5,
    "blocks": [{"name": "u", "kind": "source", "values": [1, [2], "nan"]},
               {"name": "m", "kind": "mux", "inputs": 3},
               {"name": "y", "kind": "sink"}],
    "lines": [{"from": "u", "to": "m:2"}, {"from": "m:0", "to": "y"}]})");
  EXPECT_EQ(m.name, "demo");
  EXPECT_EQ(m.steps, 4);
  EXPECT_EQ(m.stepSize, 0.5);
  ASSERT_EQ(m.blocks.size(), 3u);
  ASSERT_EQ(m.blocks[0].values.rows(), 3u);
  EXPECT_EQ(m.blocks[0].values.row(1), std::vector<double>{2.0});
  EXPECT_TRUE(std::isnan(m.blocks[0].values.row(2)[0]));
  EXPECT_EQ(m.blocks[1].inputs, 3);
  ASSERT_EQ(m.lines.size(), 2u);
  EXPECT_EQ(m.lines[0].to.block, "m");
  EXPECT_EQ(m.lines[0].to.port, 2);
  EXPECT_EQ(m.lines[1].from.port, 0);
  EXPECT_EQ(m.lines[1].to.port, 0);
}

TEST(ModelFile, ParameterKinds) {
  const mxArray* d = paramOf("2.5");
  EXPECT_TRUE(mxIsDouble(d));
  EXPECT_EQ(mxGetPr(d)[0], 2.5);

  // Rows in the file, columns in memory.
  const mxArray* m = paramOf("[[1, 2, 3], [4, 5, 6]]");
  ASSERT_EQ(mxGetM(m), 2u);
  ASSERT_EQ(mxGetN(m), 3u);
  EXPECT_EQ(mxGetPr(m)[1], 4.0);
  EXPECT_EQ(mxGetPr(m)[2], 2.0);

  EXPECT_TRUE(mxIsEmpty(paramOf("[]")));
  EXPECT_TRUE(mxIsDouble(paramOf("[]")));

  const mxArray* s = paramOf("\"rules.rb\"");
  char text[16];
  EXPECT_TRUE(mxIsChar(s));
  EXPECT_EQ(mxGetString(s, text, sizeof text), 0);
  EXPECT_STREQ(text, "rules.rb");

  const mxArray* i8 = paramOf("{\"int8\": -3}");
  EXPECT_TRUE(mxIsInt8(i8));
  EXPECT_EQ(static_cast<const int8_T*>(mxGetData(i8))[0], -3);

  EXPECT_TRUE(mxIsLogical(paramOf("{\"logical\": true}")));
  EXPECT_TRUE(mxIsLogical(paramOf("false")));

  const mxArray* c = paramOf("{\"complex\": [1, -2]}");
  EXPECT_TRUE(mxIsComplex(c));
  EXPECT_EQ(mxGetPr(c)[0], 1.0);
  EXPECT_EQ(mxGetPi(c)[0], -2.0);

  const mxArray* sp = paramOf("{\"sparse\": [[0, 7], [5, 0]]}");
  EXPECT_TRUE(mxIsSparse(sp));
  EXPECT_TRUE(mxIsDouble(sp));
  ASSERT_EQ(mxGetJc(sp)[2], 2u);
  EXPECT_EQ(mxGetPr(sp)[0], 5.0);  // column 0, row 1
  EXPECT_EQ(mxGetIr(sp)[0], 1u);
  EXPECT_EQ(mxGetPr(sp)[1], 7.0);  // column 1, row 0
  EXPECT_EQ(mxGetIr(sp)[1], 0u);
}

TEST(ModelFile, SourceFromCsv) {
  Model m = parse(withBlocks(R"({"name": "u", "kind": "source", "csv": "signal.csv"})"));
  ASSERT_EQ(m.blocks[0].values.rows(), 3u);  // the header line is skipped
  EXPECT_EQ(m.blocks[0].values.row(0), (std::vector<double>{0.5, -1}));
  EXPECT_EQ(m.blocks[0].values.row(2), (std::vector<double>{2, 3e-3}));
}

struct Fault {
  const char* text;
  const char* message;  // a part of the expected message
};

TEST(ModelFile, FaultsNameTheirPlace) {
  const Fault faults[] = {
      {"{\"steps\": 1, \"blocks\": [", "m.json: malformed JSON"},
      {"[1, 2]", "m.json: the model is a JSON object"},
      {R"({"blocks": [{"name": "y", "kind": "sink"}]})", "missing \"steps\""},
      {R"({"steps": -1, "blocks": [{"name": "y", "kind": "sink"}]})", "steps: an integer from 0"},
      {R"({"steps": 1.5, "blocks": [{"name": "y", "kind": "sink"}]})", "steps: an integer from 0"},
      {R"({"steps": 1, "blocks": []})", "blocks: a non-empty list"},
      {R"({"steps": 1, "step": 2, "blocks": [{"name": "y", "kind": "sink"}]})",
       "unknown key \"step\""},
      {R"({"steps": 1, "step_size": 0, "blocks": [{"name": "y", "kind": "sink"}]})",
       "step_size: a positive number"},
      {R"({"steps": 1, "blocks": [{"kind": "sink"}]})", "blocks[0]: missing \"name\""},
      {R"({"steps": 1, "blocks": [{"name": "a:b", "kind": "sink"}]})",
       "blocks[0]: block name 'a:b'"},
      {R"({"steps": 1, "blocks": [{"name": "y"}]})", "blocks[0] 'y': missing \"kind\""},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "../evil"}]})",
       "'../evil' is not a block kind"},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink"}, {"name": "y", "kind": "sink"}]})",
       "blocks[1] 'y': a second block named 'y'"},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink", "params": [1]}]})",
       "blocks[0] 'y': unknown key \"params\""},
      {R"({"steps": 1, "blocks": [{"name": "u", "kind": "source"}]})",
       "either \"values\" or \"csv\""},
      {R"({"steps": 1, "blocks": [{"name": "u", "kind": "source", "values": [1, [2, 3]]}]})",
       "blocks[0] 'u'.values[1]: width 2, the first step has 1"},
      {R"({"steps": 1, "blocks": [{"name": "u", "kind": "source", "values": ["x"]}]})",
       "values[0]: expected a number"},
      {R"({"steps": 1, "blocks": [{"name": "u", "kind": "source", "csv": "missing.csv"}]})",
       "cannot read the CSV file"},
      {R"({"steps": 1, "blocks": [{"name": "u", "kind": "source", "csv": "bad_number.csv"}]})",
       "bad_number.csv: row 3, column 1: 'x' is not a number"},
      {R"({"steps": 1, "blocks": [{"name": "u", "kind": "source", "csv": "bad_width.csv"}]})",
       "bad_width.csv: row 2: 1 values, the rows above have 2"},
      {R"({"steps": 1, "blocks": [{"name": "c", "kind": "constant"}]})",
       "blocks[0] 'c': missing \"value\""},
      {R"({"steps": 1, "blocks": [{"name": "m", "kind": "mux", "inputs": 0}]})",
       "m'.inputs: an integer from 1"},
      {R"({"steps": 1, "blocks": [{"name": "p", "kind": "plug", "params": 3}]})",
       "\"params\" is a list"},
      {R"({"steps": 1, "blocks": [{"name": "p", "kind": "plug", "params": [null]}]})",
       "blocks[0] 'p'.params[0]: a parameter cannot be null"},
      {R"({"steps": 1, "blocks": [{"name": "p", "kind": "plug", "params": [[[1, 2], [3]]]}]})",
       "params[0]: a matrix is a list of rows of equal length"},
      {R"({"steps": 1, "blocks": [{"name": "p", "kind": "plug", "params": [{"int8": 200}]}]})",
       "params[0]: an int8 element is an integer from -128 to 127"},
      {R"({"steps": 1, "blocks": [{"name": "p", "kind": "plug", "params": [{"int8": 18446744073709551615}]}]})",
       "params[0]: an int8 element is an integer from -128 to 127"},
      {R"({"steps": 18446744073709551615, "blocks": [{"name": "y", "kind": "sink"}]})",
       "steps: an integer from 0"},
      {R"({"steps": 1, "blocks": [{"name": "p", "kind": "plug", "params": [{"int16": 2}]}]})",
       "unknown parameter type \"int16\""},
      {R"({"steps": 1, "blocks": [{"name": "p", "kind": "plug", "params": [{"complex": 1}]}]})",
       "\"complex\" takes [re, im]"},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink"}], "lines": [{"from": "x", "to": "y"}]})",
       "lines[0].from: no block named 'x'"},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink"}], "lines": [{"from": "y:a", "to": "y"}]})",
       "lines[0].from: 'y:a': a port is written block or block:N"},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink"}], "lines": [{"from": "y"}]})",
       "lines[0]: a line is an object with \"from\" and \"to\""},
      // A NUL would cut the text short where the block reads it.
      {R"({"steps": 1, "blocks": [{"name": "p", "kind": "plug", "params": [1, "a\u0000b"]}]})",
       "m.json: blocks[0] 'p'.params[1]: a text parameter cannot hold a NUL character"},
      {R"({"steps": 1, "blocks": [{"name": "p", "kind": "plug", "params": [{"char": "\u0000"}]}]})",
       "blocks[0] 'p'.params[0]: a text parameter cannot hold a NUL character"},
      // The parser would keep the last of two equal keys without a word.
      {R"({"steps": 1, "steps": 5, "blocks": [{"name": "y", "kind": "sink"}]})",
       "m.json: the key \"steps\" appears twice"},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink"}, {"name": "z", "kind": "sink", "name": "w"}]})",
       "m.json: blocks[1]: the key \"name\" appears twice"},
      {R"({"steps": 1, "blocks": [{"name": "p", "kind": "plug", "params": [[1], {"int8": 1, "int8": 2}]}]})",
       "m.json: blocks[0].params[1]: the key \"int8\" appears twice"},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink"}], "lines": [{"from": "y", "to": "y", "to": "y"}]})",
       "m.json: lines[0]: the key \"to\" appears twice"},
      // Step k runs at k x step_size: the last step's time must be a number.
      {R"({"steps": 3, "step_size": 1e308, "blocks": [{"name": "y", "kind": "sink"}]})",
       "m.json: step_size: the time of the last step (2 x step_size) is beyond the largest number"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.text);
    std::string message = errorOf(f.text);
    EXPECT_NE(message.find(f.message), std::string::npos) << message;
  }
}

TEST(ModelFile, DeepNestingIsAnErrorNotACrash) {
  // Deep enough to overflow the stack of any recursive walk of the values.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  for (const std::string& text :
       {withBlocks(R"({"name": "p", "kind": "plug", "params": [)" + deep + "]}"),
        withBlocks(R"({"name": "u", "kind": "source", "values": [)" + deep + "]}"),
        "{\"steps\": 1, \"comment\": " + deep + "}", deep}) {
    EXPECT_NE(errorOf(text).find("m.json: lists and objects nested more than 32 deep"),
              std::string::npos);
  }
  // The levels a model needs are far from the bound.
  const mxArray* c = paramOf(R"({"complex": [[1, 2], [3, 4]]})");
  EXPECT_EQ(mxGetNumberOfElements(c), 2u);
}

TEST(ModelFile, LoadsFilesAndReportsMissingOnes) {
  Model m = kyn::sim::loadModelFile(KYN_TEST_SOURCE_DIR "/models/handles.json");
  EXPECT_EQ(m.origin, KYN_TEST_SOURCE_DIR "/models/handles.json");
  EXPECT_EQ(m.blocks.size(), 7u);
  EXPECT_THROW(kyn::sim::loadModelFile(KYN_TEST_SOURCE_DIR "/models/absent.json"), ModelError);
}

TEST(ModelFile, EqualKeysInDifferentObjectsAreFine) {
  Model m = parse(R"({"steps": 1, "blocks": [{"name": "a", "kind": "sink"},
    {"name": "b", "kind": "sink"}], "comment": {"name": 1, "x": [{"name": 2}, {"name": 3}]}})");
  EXPECT_EQ(m.blocks.size(), 2u);
  EXPECT_EQ(parse(R"({"steps": 3, "step_size": 1e307, "blocks": [{"name": "y", "kind": "sink"}]})")
                .stepSize,
            1e307);
}

TEST(ModelFile, FilesAboveTheSizeLimitAreRefusedBeforeTheyFillMemory) {
  // A small limit stands for the 256 MB of kynsim; a device that never ends
  // is refused as soon as it has given more than the limit.
  const size_t limit = 4096;
  const std::string big = ::testing::TempDir() + "kyn_big_model.json";
  {
    std::ofstream out(big);
    out << R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink"}], "comment": ")"
        << std::string(limit, 'x') << "\"}";
  }
  try {
    kyn::sim::loadModelFile(big, limit);
    FAIL() << "accepted";
  } catch (const ModelError& e) {
    EXPECT_EQ(std::string(e.what()), big + ": the model file is larger than 4096 bytes");
  }
  EXPECT_EQ(kyn::sim::loadModelFile(big, 2 * limit).blocks.size(), 1u);
  std::remove(big.c_str());

  std::ifstream zero("/dev/zero");
  if (!zero) GTEST_SKIP() << "no /dev/zero";
  try {
    kyn::sim::loadModelFile("/dev/zero", limit);
    FAIL() << "accepted";
  } catch (const ModelError& e) {
    EXPECT_EQ(std::string(e.what()), "/dev/zero: the model file is larger than 4096 bytes");
  }
  try {
    parseModel(R"({"steps": 1, "blocks": [{"name": "u", "kind": "source", "csv": "/dev/zero"}]})",
               "m.json", ".", limit);
    FAIL() << "accepted";
  } catch (const ModelError& e) {
    EXPECT_EQ(std::string(e.what()),
              "m.json: blocks[0] 'u': the CSV file '/dev/zero' is larger than 4096 bytes");
  }
  EXPECT_EQ(kyn::sim::kMaxModelFileBytes, size_t{256} * 1024 * 1024);
}

}  // namespace
