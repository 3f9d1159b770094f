// Model files: what a well-formed file gives, and that every fault is an
// error naming its place.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "model.h"

namespace {

using kyn::sim::Model;
using kyn::sim::ModelError;
using kyn::sim::ParamPtr;
using kyn::sim::parseModel;
using kyn::sim::SignalTable;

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
  ASSERT_EQ(m.blocks[0].values->rows(), 3u);
  EXPECT_EQ(m.blocks[0].values->row(1), std::vector<double>{2.0});
  EXPECT_TRUE(std::isnan(m.blocks[0].values->row(2)[0]));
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

// A list of numbers is one row, whatever kind it names; a list of such
// rows is a parameter list of rows.
TEST(ModelFile, AListOfNumbersIsAOneRowMatrix) {
  const mxArray* d = paramOf("[1, 2, 3]");
  ASSERT_EQ(mxGetM(d), 1u);
  ASSERT_EQ(mxGetN(d), 3u);
  EXPECT_EQ(mxGetPr(d)[2], 3.0);

  const mxArray* i8 = paramOf(R"({"int8": [5, -6]})");
  ASSERT_TRUE(mxIsInt8(i8));
  ASSERT_EQ(mxGetM(i8), 1u);
  ASSERT_EQ(mxGetN(i8), 2u);
  EXPECT_EQ(static_cast<const int8_T*>(mxGetData(i8))[1], -6);

  const mxArray* one = paramOf(R"({"int8": [3]})");
  ASSERT_EQ(mxGetNumberOfElements(one), 1u);
  EXPECT_EQ(static_cast<const int8_T*>(mxGetData(one))[0], 3);

  const mxArray* logical = paramOf(R"({"logical": [0, 2]})");
  ASSERT_EQ(mxGetN(logical), 2u);
  EXPECT_EQ(mxGetLogicals(logical)[1], 1);

  const Model m = parse(withBlocks(R"({"name": "p", "kind": "plug", "params": [[1, 2], [3, 4]]})"));
  ASSERT_EQ(m.blocks[0].params.size(), 2u);
  for (const ParamPtr& p : m.blocks[0].params) {
    ASSERT_EQ(mxGetM(p.get()), 1u);
    ASSERT_EQ(mxGetN(p.get()), 2u);
  }
  EXPECT_EQ(mxGetPr(m.blocks[0].params[1].get())[0], 3.0);
}

// A source of many steps of one width is held as its numbers: a million
// rows of two values fit, far below the bound on what else a model holds.
TEST(ModelFile, ASourceOfManyRowsIsHeldAsItsNumbers) {
  const std::size_t count = 1000000;
  std::string rows;
  rows.reserve(6 * count);
  for (std::size_t i = 0; i < count; ++i) rows += i ? ",[0,1]" : "[0,1]";
  const Model m = parse(withBlocks(R"({"name": "u", "kind": "source", "values": [)" + rows + "]}"));
  const SignalTable& v = *m.blocks[0].values;
  ASSERT_EQ(v.width(), 2u);
  ASSERT_EQ(v.rows(), count);
  EXPECT_EQ(v.row(count - 1), (std::vector<double>{0, 1}));
}

TEST(ModelFile, SourceFromCsv) {
  Model m = parse(withBlocks(R"({"name": "u", "kind": "source", "csv": "signal.csv"})"));
  ASSERT_EQ(m.blocks[0].values->rows(), 3u);  // the header line is skipped
  EXPECT_EQ(m.blocks[0].values->row(0), (std::vector<double>{0.5, -1}));
  EXPECT_EQ(m.blocks[0].values->row(2), (std::vector<double>{2, 3e-3}));
}

struct Fault {
  std::string text;
  std::string message;  // a part of the expected message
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
      // Texts of the file are shown whole, whatever bytes they hold.
      {R"({"steps": 1, "blocks": [{"name": "c\u0000d", "kind": "sink"}]})",
       "m.json: blocks[0]: block name 'c\\x00d': use letters, digits, '_', '-' and '.'"},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "si\u0000nk"}]})",
       "m.json: blocks[0] 'y': 'si\\x00nk' is not a block kind"},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink"}], "lines": [{"from": "\u001b[2Jy", "to": "y"}]})",
       "m.json: lines[0].from: no block named '\\x1b[2Jy'"},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink"}], "lines": [{"from": "y:\u001b", "to": "y"}]})",
       "m.json: lines[0].from: 'y:\\x1b': a port is written block or block:N"},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink", "\u0007": 1}]})",
       "m.json: blocks[0] 'y': unknown key \"\\x07\""},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink", "a\r": 1, "a\r": 2}]})",
       "m.json: blocks[0]: the key \"a\\x0d\" appears twice"},
      {R"({"steps": 1, "blocks": [{"name": "p", "kind": "plug", "params": [{"int\u00008": 1}]}]})",
       "m.json: blocks[0] 'p'.params[0]: unknown parameter type \"int\\x008\""},
      {R"({"steps": 1, "blocks": [{"name": "u", "kind": "source", "csv": "\u001b.csv"}]})",
       "m.json: blocks[0] 'u': cannot read the CSV file '" KYN_TEST_SOURCE_DIR
       "/models/\\x1b.csv'"},
      {R"({"steps": 1, "blocks": [{"name": "y"}]})", "blocks[0] 'y': missing \"kind\""},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "../evil"}]})",
       "'../evil' is not a block kind"},
      // A long text is cut where a reader has seen enough of it.
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink"}], "lines": [{"from": ")" +
           std::string(90, 'x') + R"(", "to": "y"}]})",
       "lines[0].from: no block named '" + std::string(80, 'x') + "...'"},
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

// CSV files as a test writes them, in a folder of its own.
class CsvFolder {
 public:
  CsvFolder() {
    std::string pattern = ::testing::TempDir() + "kyn_csv_XXXXXX";
    if (mkdtemp(&pattern[0])) m_path = pattern;
  }
  ~CsvFolder() {
    for (const std::string& name : m_names) std::remove((m_path + "/" + name).c_str());
    rmdir(m_path.c_str());
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(m_path + "/" + name, std::ios::binary) << bytes;
    m_names.push_back(name);
  }
  // The error of a source reading bytes as its CSV file, "" when none.
  std::string errorOf(const std::string& bytes) {
    try {
      read(bytes);
    } catch (const ModelError& e) {
      return e.what();
    }
    return "";
  }
  Model read(const std::string& bytes) {
    write("data.csv", bytes);
    return parse(withBlocks(R"({"name": "u", "kind": "source", "csv": "data.csv"})"));
  }
  // A model of blocks whose CSV paths are relative to the folder.
  Model parse(const std::string& text, const kyn::sim::ModelLimits& limits = {}) const {
    return parseModel(text, "m.json", m_path, limits);
  }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  std::vector<std::string> m_names;
};

// Cells are numbers as the model file writes them, and every fault names
// the row (the line in the file), the column and the cell's text.
TEST(ModelFile, CsvCellsFollowTheRulesOfTheModelsNumbers) {
  CsvFolder folder;
  const std::string prefix = "m.json: blocks[0] 'u': " + folder.path() + "/data.csv: ";
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"t,x\n0,1\n1,1e400\n", "row 3, column 2: number overflow parsing '1e400'"},
      {"1,-1e309\n", "row 1, column 2: number overflow parsing '-1e309'"},
      {"1\n0x10\n", "row 2, column 1: '0x10' is not a number"},
      {"1,,2\n", "row 1, column 2: '' is not a number"},
      {"1,2,\n", "row 1, column 3: '' is not a number"},
      {"1\n\n \n+1\n", "row 4, column 1: '+1' is not a number"},
      {"1\n.5\n", "row 2, column 1: '.5' is not a number"},
      {std::string("1,2\n3,4\0"
                   "5\n",
                   10),
       "row 2, column 2: '4\\x005' is not a number"},
      // A first line with a number in it is data, not a header; so is one
      // with a cell that begins as a number does, whose step would
      // otherwise be lost without a word.
      {"1,x\n2,3\n", "row 1, column 2: 'x' is not a number"},
      {"+1,.5\n2,3\n", "row 1, column 1: '+1' is not a number"},
      {"x,.5\n2,3\n", "row 1, column 1: 'x' is not a number"},
      {"time, -\n", "row 1, column 1: 'time' is not a number"},
      {"\xef\xbb\xbf"
       "a,1e999\n",
       "row 1, column 1: 'a' is not a number"},
      {"\n\nt,x\n1,2\n3\n", "row 5: 1 values, the rows above have 2"},
      // Only the first line can be a header.
      {"t,x\nu,y\n", "row 2, column 1: 'u' is not a number"},
      // A mark anywhere but at the start is no number.
      {"1\n\xef\xbb\xbf"
       "2\n",
       "row 2, column 1: '\xef\xbb\xbf"
       "2' is not a number"},
      {"time,x\n1,2\n3\r\n", "row 3: 1 values, the rows above have 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(folder.errorOf(c.bytes), prefix + c.message);
  }
  EXPECT_EQ(folder.errorOf("time,x\n\n"),
            "m.json: blocks[0] 'u': the CSV file '" + folder.path() + "/data.csv' holds no values");
}

TEST(ModelFile, CsvValuesAsTheModelFileReadsThem) {
  CsvFolder folder;
  const Model m = folder.read("time , level\r\n 0 ,\t-2.5e1\r\n\n1,nan\n2 ,-inf\n3,Infinity\n");
  const SignalTable& v = *m.blocks[0].values;
  ASSERT_EQ(v.rows(), 4u);
  EXPECT_EQ(v.row(0), (std::vector<double>{0, -25}));
  EXPECT_TRUE(std::isnan(v.row(1)[1]));
  EXPECT_EQ(v.row(2)[1], -std::numeric_limits<double>::infinity());
  EXPECT_EQ(v.row(3)[1], std::numeric_limits<double>::infinity());

  // A byte-order mark is skipped, before a header or a first row of data;
  // a first row of words that read as numbers is data.
  struct Case {
    std::string bytes;
    std::vector<double> first;
    std::size_t rows;
  };
  const Case cases[] = {
      {"\xef\xbb\xbftime,x\r\n1,2\r\n", {1, 2}, 1},
      {"\xef\xbb\xbf-1,2\n3,4\n", {-1, 2}, 2},
      {"\xef\xbb\xbf\n\n7\n", {7}, 1},
      {"inf,-Infinity\n1,2\n",
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()},
       2},
      {",\n1,2", {1, 2}, 1},
      {"0.5,1,2", {0.5, 1, 2}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const Model one = folder.read(c.bytes);
    ASSERT_EQ(one.blocks[0].values->rows(), c.rows);
    EXPECT_EQ(one.blocks[0].values->row(0), c.first);
  }
}

// A CSV file is read once however many sources name it, by whatever path:
// the sources share one table, counted once.
TEST(ModelFile, ACsvFileIsReadOnceForAllItsSources) {
  CsvFolder folder;
  folder.write("data.csv", "t,x\n1,2\n3,4\n");
  folder.write("copy.csv", "t,x\n1,2\n3,4\n");
  const std::string three = withBlocks(
      R"({"name": "u", "kind": "source", "csv": "data.csv"},
         {"name": "v", "kind": "source", "csv": "./data.csv"},
         {"name": "w", "kind": "source", "csv": ")" +
      folder.path() + R"(/data.csv"})");
  const Model m = folder.parse(three, {kyn::sim::kMaxModelFileBytes, 32});
  ASSERT_EQ(m.blocks.size(), 3u);
  EXPECT_EQ(m.blocks[0].values, m.blocks[1].values);
  EXPECT_EQ(m.blocks[0].values, m.blocks[2].values);
  EXPECT_EQ(m.blocks[2].values->row(1), (std::vector<double>{3, 4}));
  EXPECT_EQ(m.tableBytes, 32u);
  EXPECT_EQ(m.memoryBudget, 32u);

  // Another file of the same numbers is another table.
  try {
    folder.parse(withBlocks(R"({"name": "u", "kind": "source", "csv": "data.csv"},
                               {"name": "v", "kind": "source", "csv": "copy.csv"})"),
                 {kyn::sim::kMaxModelFileBytes, 63});
    FAIL() << "accepted";
  } catch (const ModelError& e) {
    EXPECT_EQ(std::string(e.what()), "m.json: blocks[1] 'v': the CSV file '" + folder.path() +
                                         "/copy.csv' would take the model beyond its memory "
                                         "budget of 63 bytes");
  }
}

// Every table is counted against the model's memory budget before it is
// stored, eight bytes a number, a parameter also with what its array takes
// besides (256 bytes); a model that asks for more is refused, the block and
// the list named.
TEST(ModelFile, TablesBeyondTheMemoryBudgetAreRefused) {
  struct Case {
    std::string blocks;
    std::size_t budget;
    std::string message;  // "" when the model fits
  };
  const Case cases[] = {
      {R"({"name": "u", "kind": "source", "values": [1, 2, 3, 4]})", 32, ""},
      {R"({"name": "u", "kind": "source", "values": [1, 2, 3, 4, 5]})", 32,
       "m.json: blocks[0] 'u'.values: a list of numbers would take the model beyond its memory "
       "budget of 32 bytes"},
      // The name is told as far as the file has given it.
      {R"({"values": [[1, 2], [3, 4], [5, 6]], "name": "u", "kind": "source"})", 40,
       "m.json: blocks[0].values[2]: a list of numbers would take the model beyond its memory "
       "budget of 40 bytes"},
      {R"({"name": "c", "kind": "constant", "value": [1, 2, 3]},
          {"name": "d", "kind": "constant", "value": 4})",
       24,
       "m.json: blocks[1] 'd'.value: a list of numbers would take the model beyond its memory "
       "budget of 24 bytes"},
      {R"({"name": "p", "kind": "plug", "params": ["abc"]})", 262, ""},
      {R"({"name": "p", "kind": "plug", "params": ["abc"]})", 261,
       "m.json: blocks[0] 'p'.params[0]: a 1-by-3 parameter would take the model beyond its "
       "memory budget of 261 bytes"},
      // The list of rows as read, and the row as a parameter.
      {R"({"name": "p", "kind": "plug", "params": [[1, 2, 3]]})", 304, ""},
      {R"({"name": "p", "kind": "plug", "params": [[1, 2, 3]]})", 303,
       "m.json: blocks[0] 'p'.params[0]: a 1-by-3 parameter would take the model beyond its "
       "memory budget of 303 bytes"},
      {R"({"name": "p", "kind": "plug", "params": [{"complex": [[1, 2], [3, 4]]}]})", 287,
       "m.json: blocks[0] 'p'.params[0]: a 1-by-2 parameter would take the model beyond its "
       "memory budget of 287 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocks);
    std::string message;
    try {
      parseModel(withBlocks(c.blocks), "m.json", ".", {kyn::sim::kMaxModelFileBytes, c.budget});
    } catch (const ModelError& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.message);
  }

  // What the tables take once read; the numbers of a parameter's list were
  // released with the list.
  const Model m = parse(withBlocks(R"({"name": "u", "kind": "source", "values": [1, 2, 3]},
      {"name": "c", "kind": "constant", "value": [4, "nan"]},
      {"name": "p", "kind": "plug", "params": [5, [6, 7]]})"));
  EXPECT_EQ(m.tableBytes, 3 * 8 + 2 * 8 + (256 + 8) + (256 + 16));
  EXPECT_EQ(m.memoryBudget, kyn::sim::kDefaultMemoryBudget);
}

// Texts among a source's or a constant's values follow the same rules; a
// number beyond the largest double is refused wherever it is written.
TEST(ModelFile, TextValuesFollowTheRulesOfTheModelsNumbers) {
  const Fault faults[] = {
      {R"({"steps": 1, "blocks": [{"name": "u", "kind": "source", "values": [1, "0x10"]}]})",
       "m.json: blocks[0] 'u'.values[1]: expected a number, got \"0x10\""},
      {R"({"steps": 1, "blocks": [{"name": "u", "kind": "source", "values": ["1e400"]}]})",
       "m.json: blocks[0] 'u'.values[0]: number overflow parsing '1e400'"},
      {R"({"steps": 1, "blocks": [{"name": "c", "kind": "constant", "value": [1, "2", " 1e999"]}]})",
       "m.json: blocks[0] 'c'.value: number overflow parsing ' 1e999'"},
      {R"({"steps": 1, "blocks": [{"name": "c", "kind": "constant", "value": [[1, 2]]}]})",
       "m.json: blocks[0] 'c'.value: expected a number, got [1,2]"},
      {R"({"steps": 1, "blocks": [{"name": "c", "kind": "constant", "value": [[1, "nan"], [2, 3]]}]})",
       "m.json: blocks[0] 'c'.value: expected a number, got [1,\"nan\"]"},
      {R"({"steps": 1, "blocks": [{"name": "c", "kind": "constant", "value": 1e400}]})",
       "m.json: malformed JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.text);
    EXPECT_EQ(errorOf(f.text), f.message);
  }
}

// Lists of numbers are held packed; whichever form a list takes (flat,
// rows, mixed with texts or other lists), the values are the same.
TEST(ModelFile, EveryFormOfAListGivesTheSameValues) {
  const std::string forms[] = {R"([1, 2, 3])", R"([[1], [2], [3]])", R"([1, [2], "3"])",
                               R"(["1", "2", "3"])", R"([[1], 2, [3]])"};
  for (const std::string& values : forms) {
    SCOPED_TRACE(values);
    Model m = parse(withBlocks(R"({"name": "u", "kind": "source", "values": )" + values + "}"));
    const SignalTable& v = *m.blocks[0].values;
    ASSERT_EQ(v.width(), 1u);
    ASSERT_EQ(v.rows(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(v.row(k), std::vector<double>{k + 1.0});
  }
  Model rows = parse(withBlocks(
      R"({"name": "u", "kind": "source", "values": [[1, "inf"], [3, 4]]}, {"name": "c", "kind": "constant", "value": [5, 6, 7]})"));
  ASSERT_EQ(rows.blocks[0].values->width(), 2u);
  EXPECT_EQ(rows.blocks[0].values->row(0)[1], std::numeric_limits<double>::infinity());
  EXPECT_EQ(rows.blocks[0].values->row(1), (std::vector<double>{3, 4}));
  ASSERT_EQ(rows.blocks[1].values->rows(), 1u);
  EXPECT_EQ(rows.blocks[1].values->row(0), (std::vector<double>{5, 6, 7}));
}

// A parameter list is packed like any list of numbers, yet a text in it
// stays a text, even one that reads as a number.
TEST(ModelFile, TextsInAParameterListStayTexts) {
  Model m = parse(withBlocks(R"({"name": "p", "kind": "plug", "params": [10, "26", "nan", 3]})"));
  const std::vector<ParamPtr>& p = m.blocks[0].params;
  ASSERT_EQ(p.size(), 4u);
  EXPECT_TRUE(mxIsDouble(p[0].get()));
  EXPECT_EQ(mxGetPr(p[0].get())[0], 10.0);
  char text[8];
  ASSERT_TRUE(mxIsChar(p[1].get()));
  EXPECT_EQ(mxGetString(p[1].get(), text, sizeof text), 0);
  EXPECT_STREQ(text, "26");
  ASSERT_TRUE(mxIsChar(p[2].get()));
  EXPECT_EQ(mxGetString(p[2].get(), text, sizeof text), 0);
  EXPECT_STREQ(text, "nan");
  EXPECT_EQ(mxGetPr(p[3].get())[0], 3.0);

  // Rows of numbers, and a matrix of numbers and booleans.
  const mxArray* logical = paramOf(R"({"logical": [[1, 0], [true, false]]})");
  ASSERT_TRUE(mxIsLogical(logical));
  ASSERT_EQ(mxGetM(logical), 2u);
  EXPECT_EQ(mxGetLogicals(logical)[0], 1);  // row 0, column 0
  EXPECT_EQ(mxGetLogicals(logical)[1], 1);  // row 1, column 0
  EXPECT_EQ(mxGetLogicals(logical)[2], 0);
  EXPECT_EQ(mxGetLogicals(logical)[3], 0);
  EXPECT_EQ(errorOf(withBlocks(R"({"name": "p", "kind": "plug", "params": [[1, "2"]]})")),
            "m.json: blocks[0] 'p'.params[0]: expected a number, got string");
  EXPECT_EQ(errorOf(withBlocks(R"({"name": "p", "kind": "plug", "params": [[1, 2], [3, "4"]]})")),
            "m.json: blocks[0] 'p'.params[1]: expected a number, got string");
  EXPECT_EQ(errorOf(withBlocks(R"({"name": "p", "kind": "plug", "params": [{"int8": [1, 2.5]}]})")),
            "m.json: blocks[0] 'p'.params[0]: an int8 element is an integer from -128 to 127");
  const mxArray* int8s = paramOf(R"({"int8": [[1, -128], [127, 0]]})");
  ASSERT_TRUE(mxIsInt8(int8s));
  EXPECT_EQ(static_cast<const int8_T*>(mxGetData(int8s))[2], -128);
}

// Keys may come in any order: lines before the blocks they name, the kind
// after the values.
TEST(ModelFile, KeysInAnyOrder) {
  Model m = parse(R"({"lines": [{"from": "u", "to": "y", "comment": {"any": [1, {}]}}],
    "blocks": [{"values": [4, 5], "comment": "first", "kind": "source", "name": "u"},
               {"name": "y", "kind": "sink"}], "steps": 2, "comment": [[[]]]})");
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_EQ(m.lines[0].from.block, "u");
  EXPECT_EQ(m.blocks[0].values->rows(), 2u);
}

// Faults are reported in the order a reader of the whole file meets them:
// the root's keys before the blocks, the blocks before the lines, the
// lines in order.
TEST(ModelFile, TheFirstFaultIsReportedWhateverTheKeysOrder) {
  const Fault faults[] = {
      {R"({"blocks": [{"name": "y", "kind": "?"}], "steps": -1})", "m.json: steps: an integer"},
      {R"({"lines": [{"from": "x:a", "to": "y"}], "blocks": [{"name": "y", "kind": "?"}], "steps": 1})",
       "m.json: blocks[0] 'y': '?' is not a block kind"},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink"}],
          "lines": [{"from": "y", "to": "none"}, {"from": "y:a", "to": "y"}, 5]})",
       "m.json: lines[0].to: no block named 'none'"},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink"}],
          "lines": [{"from": "y", "to": "y"}, {"from": "y", "to": "y", "color": 1}, {"from": "x"}]})",
       "m.json: lines[1]: unknown key \"color\""},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.text);
    EXPECT_EQ(errorOf(f.text).substr(0, f.message.size()), f.message);
  }
}

// What a model holds besides its numbers is bounded: a file of nothing but
// empty objects in one block is refused before it fills memory.
TEST(ModelFile, AModelOfTooManyListsAndObjectsIsRefused) {
  std::string objects;
  for (int i = 0; i < 1000000; ++i) objects += i ? ",{}" : "{}";
  const std::string message =
      errorOf(withBlocks(R"({"name": "p", "kind": "plug", "params": [)" + objects + "]}"));
  EXPECT_EQ(message,
            "m.json: blocks[0].params: more lists, objects and texts than a model needs (over 64 "
            "MB besides its numbers)");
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
    kyn::sim::loadModelFile(big, {limit});
    FAIL() << "accepted";
  } catch (const ModelError& e) {
    EXPECT_EQ(std::string(e.what()), big + ": the model file is larger than 4096 bytes");
  }
  EXPECT_EQ(kyn::sim::loadModelFile(big, {2 * limit}).blocks.size(), 1u);
  std::remove(big.c_str());

  std::ifstream zero("/dev/zero");
  if (!zero) GTEST_SKIP() << "no /dev/zero";
  try {
    kyn::sim::loadModelFile("/dev/zero", {limit});
    FAIL() << "accepted";
  } catch (const ModelError& e) {
    EXPECT_EQ(std::string(e.what()), "/dev/zero: the model file is larger than 4096 bytes");
  }
  try {
    parseModel(R"({"steps": 1, "blocks": [{"name": "u", "kind": "source", "csv": "/dev/zero"}]})",
               "m.json", ".", {limit});
    FAIL() << "accepted";
  } catch (const ModelError& e) {
    EXPECT_EQ(std::string(e.what()),
              "m.json: blocks[0] 'u': the CSV file '/dev/zero' is larger than 4096 bytes");
  }
  EXPECT_EQ(kyn::sim::kMaxModelFileBytes, size_t{256} * 1024 * 1024);
}

}  // namespace
