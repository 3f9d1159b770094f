// kynsim as a user runs it, a process of its own: hostile model files get
// their message and exit status, the sinks' tables come out as the rows are
// made, and a run's peak memory follows the model, not the number of steps.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_file.h"

namespace {

const std::string kRoot = std::string(KYN_TEST_SOURCE_DIR) + "/../..";

// Whether kynsim runs under a sanitizer, whose shadow memory and quarantine
// of freed blocks make its peak memory no measure of what a run takes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
const bool kSanitized = true;
#else
const bool kSanitized = false;
#endif
#else
const bool kSanitized = false;
#endif

struct KynsimRun {
  int status = -1;    // the exit status, -1 when kynsim did not exit
  std::string out;    // standard output
  std::string err;    // standard error
  long maxRssKb = 0;  // the peak resident memory of the process
};

// Runs kynsim with args from the repository root, its output into files.
KynsimRun kynsim(const std::vector<std::string>& args) {
  const std::string outPath = makeTempFile("kynsim_out_");
  const std::string errPath = makeTempFile("kynsim_err_");
  KynsimRun run;
  // A child's peak memory starts from what the test process holds when it
  // forks: what it has freed goes back to the system first.
  malloc_trim(0);
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_TRUNC);
    const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
    if (out < 0 || err < 0 || chdir(kRoot.c_str()) != 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
      _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(KYN_KYNSIM));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(KYN_KYNSIM, argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage = {};
  if (child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
    run.maxRssKb = usage.ru_maxrss;
  }
  run.out = readFileBytes(outPath);
  run.err = readFileBytes(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return run;
}

// A fresh folder for the files of one test, removed with its files.
class Folder {
 public:
  Folder() {
    std::string pattern = ::testing::TempDir() + "kynsim_test_XXXXXX";
    if (mkdtemp(&pattern[0])) m_path = pattern;
  }
  ~Folder() {
    for (const std::string& name : m_names) std::remove((m_path + "/" + name).c_str());
    rmdir(m_path.c_str());
  }
  const std::string& path() const { return m_path; }
  std::string write(const std::string& name, const std::string& bytes) {
    std::ofstream(m_path + "/" + name, std::ios::binary) << bytes;
    m_names.push_back(name);
    return m_path + "/" + name;
  }
  std::string read(const std::string& name) {
    m_names.push_back(name);
    return readFileBytes(m_path + "/" + name);
  }

 private:
  std::string m_path;
  std::vector<std::string> m_names;
};

std::size_t lineCount(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// count zeros, comma-separated: the densest list of numbers there is, two
// bytes a number.
std::string zeros(std::size_t count) {
  std::string text;
  text.reserve(2 * count);
  for (std::size_t i = 0; i < count; ++i) text += i ? ",0" : "0";
  return text;
}

// A model of a constant into a chain of muxes, each input of a mux driven by
// the block before it, and the last mux into a sink.
std::string muxChain(const std::vector<int>& inputs) {
  std::ostringstream model;
  model << R"({"steps": 1, "blocks": [{"name": "c", "kind": "constant", "value": 1})";
  for (std::size_t m = 0; m < inputs.size(); ++m)
    model << R"(, {"name": "m)" << m << R"(", "kind": "mux", "inputs": )" << inputs[m] << "}";
  model << R"(, {"name": "y", "kind": "sink"}], "lines": [)";
  std::string before = "c";
  for (std::size_t m = 0; m < inputs.size(); ++m) {
    const std::string mux = "m" + std::to_string(m);
    for (int i = 0; i < inputs[m]; ++i)
      model << R"({"from": ")" << before << R"(", "to": ")" << mux << ":" << i << R"("},)";
    before = mux;
  }
  model << R"({"from": ")" << before << R"(", "to": "y"}]})";
  return model.str();
}

// ---------------------------------------------------------------- handles

// A constant that forges a handle (the right magic number, an address no
// block made) is refused by every block that reads a handle, with the
// message of a signal that is no handle; before, the block read through
// the address and the process died of a segmentation fault.
TEST(Kynsim, ForgedHandlesAreRefused) {
  struct Case {
    const char* model;
    const char* block;
    const char* tables;
  };
  const Case cases[] = {
      {"tests/platform/models/forged_levels.json", "'degrees' (levels)",
       "sink seen (width 3)\nstep  time  seen[0]  seen[1]  seen[2]\n"},
      {"tests/platform/models/forged_inference.json", "'inference' (corvina)",
       "sink levels (width 3)\nstep  time  levels[0]  levels[1]  levels[2]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const KynsimRun run = kynsim({c.model});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("kynsim: ") + c.model + ": block " + c.block +
                           ", mdlOutputs at step 0 (t = 0): Bad magic number.\n");
    EXPECT_EQ(run.out, c.tables);
  }
}

// ---------------------------------------------------------------- sinks

// Every sink's table in model order, one blank line apart, although the
// rows of the three sinks come step by step in data-flow order; and every
// CSV file.
TEST(Kynsim, TablesFollowOneAnotherInModelOrder) {
  Folder out;
  const KynsimRun run = kynsim({"tests/platform/models/three_sinks.json", "--out", out.path()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "sink late (width 1)\n"
            "step  time  late[0]\n"
            "   0     0      0.5\n"
            "   1     1      1.5\n"
            "   2     2   100000\n"
            "\n"
            "sink early (width 2)\n"
            "step  time  early[0]  early[1]\n"
            "   0     0        -2         3\n"
            "   1     1        -2         3\n"
            "   2     2        -2         3\n"
            "\n"
            "sink all (width 3)\n"
            "step  time  all[0]  all[1]  all[2]\n"
            "   0     0     0.5      -2       3\n"
            "   1     1     1.5      -2       3\n"
            "   2     2  100000      -2       3\n");
  EXPECT_EQ(out.read("late.csv"), "time,late[0]\n0,0.5\n1,1.5\n2,100000\n");
  EXPECT_EQ(out.read("early.csv"), "time,early[0],early[1]\n0,-2,3\n1,-2,3\n2,-2,3\n");
  EXPECT_EQ(out.read("all.csv"),
            "time,all[0],all[1],all[2]\n0,0.5,-2,3\n1,1.5,-2,3\n2,100000,-2,3\n");
}

// The rows a run made before a block's error are shown, the error follows,
// and the status says the run failed.
TEST(Kynsim, ARunStoppedByAnErrorShowsTheStepsBeforeIt) {
  const KynsimRun run =
      kynsim({"tests/platform/models/failing_late.json", "--plugins", KYN_TEST_PLUGIN_DIR});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "kynsim: tests/platform/models/failing_late.json: block 'f' (kyntest_failer), "
            "mdlOutputs at step 2 (t = 2): Failing in mdlOutputs as asked.\n");
  EXPECT_EQ(run.out,
            "sink y (width 1)\n"
            "step  time  y[0]\n"
            "   0     0     0\n"
            "   1     1     1\n"
            "\n"
            "sink v (width 1)\n"
            "step  time  v[0]\n"
            "   0     0     1\n"
            "   1     1     2\n");
}

// --steps has the model file's cap; --memory takes whole megabytes.
TEST(Kynsim, CountsOnTheCommandLineHaveTheirRanges) {
  struct Case {
    const char* option;
    const char* value;
    const char* message;
  };
  const char* const steps = "kynsim: --steps takes a count from 0 to 100000000\n";
  const char* const memory = "kynsim: --memory takes megabytes from 1 to 1048576\n";
  const Case cases[] = {
      {"--steps", "100000001", steps}, {"--steps", "-1", steps},
      {"--steps", "1e3", steps},       {"--steps", "99999999999999999999", steps},
      {"--steps", "", steps},          {"--memory", "0", memory},
      {"--memory", "1048577", memory}, {"--memory", "1.5", memory},
      {"--memory", "", memory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    const KynsimRun run = kynsim({"tests/platform/models/three_sinks.json", c.option, c.value});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
  }
  EXPECT_EQ(kynsim({"tests/platform/models/three_sinks.json", "--memory", "1"}).status, 0);
  const KynsimRun none = kynsim({"tests/platform/models/three_sinks.json", "--steps", "0"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(lineCount(none.out), 3u * 2 + 2);  // three tables of no rows
}

// A run keeps nothing per step: fifty times the steps take the same memory
// (within the noise of a process), where keeping the rows took some fifty
// bytes a step.
TEST(Kynsim, MemoryDoesNotGrowWithTheSteps) {
  Folder folder;
  const std::string model = folder.write("long.json", R"({"steps": 1, "blocks": [
    {"name": "c", "kind": "constant", "value": [1, 2, 3]}, {"name": "y", "kind": "sink"}],
    "lines": [{"from": "c", "to": "y"}]})");
  const KynsimRun shortRun = kynsim({model, "--steps", "20000"});
  const KynsimRun longRun = kynsim({model, "--steps", "1000000"});
  ASSERT_EQ(shortRun.status, 0) << shortRun.err;
  ASSERT_EQ(longRun.status, 0) << longRun.err;
  EXPECT_EQ(lineCount(shortRun.out), 20000u + 2);
  EXPECT_EQ(lineCount(longRun.out), 1000000u + 2);
  const std::string last = "999999  999999     1     2     3\n";
  EXPECT_EQ(longRun.out.substr(longRun.out.size() - last.size()), last);
  EXPECT_LT(longRun.maxRssKb - shortRun.maxRssKb, 8 * 1024)
      << shortRun.maxRssKb << " KB for 20,000 steps, " << longRun.maxRssKb << " KB for 1,000,000";
}

// ---------------------------------------------------------------- model files

// A list of numbers takes its eight bytes a number and little more: a file
// of ten million one-digit values (the densest list there is, two bytes a
// value) takes about four times its size; a general JSON tree took over
// twenty times.
TEST(Kynsim, AModelTakesASmallMultipleOfItsFileSize) {
  Folder folder;
  const std::string tiny = folder.write("tiny.json", R"({"steps": 2, "blocks": [
    {"name": "u", "kind": "source", "values": [0]}, {"name": "y", "kind": "sink"}],
    "lines": [{"from": "u", "to": "y"}]})");
  const std::size_t count = 10 * 1000 * 1000;
  const long fileKb = static_cast<long>(2 * count / 1024);
  // The text is gone before kynsim starts: a child's peak memory counts
  // what the test process held when it forked.
  const std::string big = folder.write(
      "big.json",
      R"({"steps": 2, "blocks": [{"name": "u", "kind": "source", "values": [)" + zeros(count) +
          R"(]}, {"name": "y", "kind": "sink"}], "lines": [{"from": "u", "to": "y"}]})");
  const KynsimRun small = kynsim({tiny});
  const KynsimRun large = kynsim({big});
  ASSERT_EQ(small.status, 0) << small.err;
  ASSERT_EQ(large.status, 0) << large.err;
  EXPECT_EQ(large.out, "sink y (width 1)\nstep  time  y[0]\n   0     0     0\n   1     1     0\n");
  if (kSanitized) return;
  // Four times the file, and a megabyte for what the allocator keeps besides.
  EXPECT_LT(large.maxRssKb - small.maxRssKb, 4 * fileKb + 1024)
      << large.maxRssKb - small.maxRssKb << " KB for a model of " << fileKb << " KB";
}

// Many blocks set up in time that grows with them: every line finds its
// blocks by name in a map, the blocks are sorted with a heap and the ports
// settle line by line. (The time itself is measured by hand, see the
// report; here the run shows it completes, every table is right and a
// block takes less than 2 KB.)
TEST(Kynsim, AModelOfManyBlocksRuns) {
  Folder folder;
  const int pairs = 50000;
  std::ostringstream model;
  model << R"({"steps": 1, "blocks": [)";
  for (int i = 0; i < pairs; ++i) {
    model << (i ? "," : "") << R"({"name": "c)" << i << R"(", "kind": "constant", "value": )" << i
          << R"(}, {"name": "g)" << i << R"(", "kind": "ground"}, {"name": "s)" << i
          << R"(", "kind": "mux"}, {"name": "y)" << i << R"(", "kind": "sink"})";
  }
  model << R"(], "lines": [)";
  for (int i = 0; i < pairs; ++i) {
    model << (i ? "," : "") << R"({"from": "c)" << i << R"(", "to": "s)" << i
          << R"(:0"}, {"from": "g)" << i << R"(", "to": "s)" << i << R"(:1"}, {"from": "s)" << i
          << R"(", "to": "y)" << i << R"("})";
  }
  model << "]}";
  const std::string path = folder.write("many.json", model.str());
  model.str("");
  const KynsimRun run = kynsim({path});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(lineCount(run.out), pairs * 4u - 1);
  const std::string last =
      "sink y49999 (width 2)\nstep  time  y49999[0]  y49999[1]\n   0     0      49999          0\n";
  EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last);
  if (!kSanitized) {
    EXPECT_LT(run.maxRssKb, 2 * 4 * pairs) << run.maxRssKb << " KB";
  }
}

// ---------------------------------------------------------------- memory

// A model file of a few kilobytes can ask for gigabytes: three muxes of
// 1024, 1024 and 512 inputs make a signal of 4 GB from a constant of one
// number, with 1024 inputs 8 GB, a fourth mux twice that again; all are
// refused in a few megabytes, naming the block and the width, unless the
// budget is raised (--memory). A hundred sources of one 10 MB CSV file
// share its table.
TEST(Kynsim, SmallModelsThatAskForGigabytesAreRefusedWithinTheBudget) {
  Folder folder;
  struct Case {
    std::vector<int> muxes;
    std::string message;
  };
  const Case cases[] = {
      {{1024, 1024, 512}, "blocks[3] 'm2': output port 0 of width 536870912"},
      {{1024, 1024, 1024}, "blocks[3] 'm2': output port 0 of width 1073741824"},
      {{1024, 1024, 1024, 1}, "blocks[3] 'm2': output port 0 of width 1073741824"},
  };
  for (const Case& c : cases) {
    const std::string model = folder.write("muxes.json", muxChain(c.muxes));
    SCOPED_TRACE(model);
    const KynsimRun run = kynsim({model});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kynsim: " + model + ": " + c.message +
                           " would take the model beyond its memory budget of 1024 MB\n");
    EXPECT_EQ(run.out, "");
    if (!kSanitized) {
      EXPECT_LT(run.maxRssKb, 32 * 1024);
    }
  }
  // The same with the budget lowered: 1024 x 128 values are 1 MB.
  const std::string small = folder.write("small.json", muxChain({1024, 128}));
  const KynsimRun refused = kynsim({small, "--memory", "1"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "kynsim: " + small +
                             ": blocks[2] 'm1': output port 0 of width 131072 would take the model "
                             "beyond its memory budget of 1 MB\n");
  const KynsimRun runs = kynsim({small, "--memory", "2"});
  EXPECT_EQ(runs.status, 0) << runs.err;

  std::size_t csvKb = 0;
  {
    std::string rows = "time,level\n";
    while (rows.size() < 10 * 1000 * 1000) rows += "0.25,-1.5\n";
    csvKb = rows.size() / 1024;
    folder.write("data.csv", rows);
  }
  std::ostringstream sources;
  sources << R"({"steps": 2, "blocks": [)";
  for (int i = 0; i < 100; ++i)
    sources << R"({"name": "s)" << i << R"(", "kind": "source", "csv": "data.csv"}, )";
  sources << R"({"name": "m", "kind": "mux", "inputs": 100}, {"name": "y", "kind": "sink"}], )"
          << R"("lines": [)";
  for (int i = 0; i < 100; ++i)
    sources << R"({"from": "s)" << i << R"(", "to": "m:)" << i << R"("}, )";
  sources << R"({"from": "m", "to": "y"}]})";
  const KynsimRun shared = kynsim({folder.write("sources.json", sources.str())});
  ASSERT_EQ(shared.status, 0) << shared.err;
  EXPECT_EQ(lineCount(shared.out), 4u);
  // One table of eight bytes a number: about twice the file's text here.
  if (!kSanitized) {
    EXPECT_LT(shared.maxRssKb, static_cast<long>(3 * csvKb)) << shared.maxRssKb << " KB";
  }
}

// The Limits of docs/kynsim.md in numbers: what the tables of a model take,
// as multiples of the size of the file that holds them, measured as the
// peak memory of kynsim beyond that of a tiny model. Two bytes a number,
// the densest text there is, make the largest multiples: eight bytes a
// number are four times the file; a constant is held again as its signal,
// and its sink keeps one byte a value for its table's column widths; a
// parameter list is held as read and again as the block's array; the row
// of a CSV file of one row is held again as the source's signal.
TEST(Kynsim, TablesTakeTheMultiplesOfTheirFileThatThePageNames) {
  if (kSanitized) GTEST_SKIP() << "memory is measured without sanitizers";
  Folder folder;
  const std::size_t count = 5 * 1000 * 1000;
  const double fileKb = 2.0 * count / 1024;
  struct Case {
    const char* what;
    std::string model;  // its path
    double multiple;
  };
  std::vector<Case> cases;
  {
    // Written and gone before kynsim starts: a child's peak memory counts
    // what the test process held when it forked.
    const std::string list = zeros(count);
    std::string column;
    column.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) column += "0\n";
    folder.write("column.csv", column);
    folder.write("row.csv", list + "\n");
    cases = {
        {"a constant and its sink",
         folder.write("constant.json",
                      R"({"steps": 1, "blocks": [{"name": "c", "kind": "constant", "value": [)" +
                          list + R"(]}, {"name": "y", "kind": "sink"}],
                          "lines": [{"from": "c", "to": "y"}]})"),
         8.5},
        {"a parameter list",
         folder.write("parameter.json",
                      R"({"steps": 1, "blocks": [{"name": "p", "kind": "kyntest_producer",
                          "params": [[)" +
                          list + R"(]]}], "lines": []})"),
         8.0},
        {"a CSV file of one column", folder.write("column.json", R"({"steps": 1, "blocks": [
             {"name": "u", "kind": "source", "csv": "column.csv"}, {"name": "y", "kind": "sink"}],
             "lines": [{"from": "u", "to": "y"}]})"),
         4.0},
        {"a CSV file of one row and its sink", folder.write("row.json", R"({"steps": 1, "blocks": [
             {"name": "u", "kind": "source", "csv": "row.csv"}, {"name": "y", "kind": "sink"}],
             "lines": [{"from": "u", "to": "y"}]})"),
         8.5},
    };
  }
  const KynsimRun tiny = kynsim({folder.write("tiny.json", R"({"steps": 1, "blocks": [
    {"name": "c", "kind": "constant", "value": 0}, {"name": "y", "kind": "sink"}],
    "lines": [{"from": "c", "to": "y"}]})")});
  ASSERT_EQ(tiny.status, 0) << tiny.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The parameter list's block refuses it after reading; the peak is
    // reached by then.
    const KynsimRun run = kynsim({c.model, "--plugins", KYN_TEST_PLUGIN_DIR});
    ASSERT_NE(run.status, -1);
    const double measured = static_cast<double>(run.maxRssKb - tiny.maxRssKb) / fileKb;
    std::cout << c.what << ": " << measured << " times the file\n";
    // A megabyte of slack for what the allocator keeps besides.
    EXPECT_LE(measured, c.multiple + 1024.0 / fileKb);
  }
}

// CSV cells read as the model file's numbers do, and every message names
// the row, the column and the text: a NUL byte is shown, not the end of the
// message.
TEST(Kynsim, CsvMessagesShowTheWholeCell) {
  Folder folder;
  folder.write("nul.csv", std::string("a,b\n1,2\n3,4\0"
                                      "5\n",
                                      14));
  const std::string model = folder.write("nul.json", R"({"steps": 1, "blocks": [
    {"name": "u", "kind": "source", "csv": "nul.csv"}, {"name": "y", "kind": "sink"}],
    "lines": [{"from": "u", "to": "y"}]})");
  const KynsimRun run = kynsim({model});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kynsim: " + model + ": blocks[0] 'u': " + folder.path() +
                         "/nul.csv: row 3, column 2: '4\\x005' is not a number\n");
}

// A NUL in a block's name no longer ends the message early, and an escape
// sequence in a line's end no longer reaches the terminal: both are shown.
TEST(Kynsim, ModelMessagesShowControlBytes) {
  Folder folder;
  const std::string named = folder.write("nul.json", R"({"steps": 1,
    "blocks": [{"name": "c\u0000d", "kind": "sink"}], "lines": []})");
  const KynsimRun nul = kynsim({named});
  EXPECT_EQ(nul.status, 1);
  EXPECT_EQ(nul.err, "kynsim: " + named +
                         ": blocks[0]: block name 'c\\x00d': use letters, digits, '_', '-' and "
                         "'.'\n");
  const std::string line = folder.write("esc.json", R"({"steps": 1,
    "blocks": [{"name": "y", "kind": "sink"}], "lines": [{"from": "\u001b]0;x\u0007", "to": "y"}]})");
  const KynsimRun esc = kynsim({line});
  EXPECT_EQ(esc.status, 1);
  EXPECT_EQ(esc.err, "kynsim: " + line + ": lines[0].from: no block named '\\x1b]0;x\\x07'\n");
}

}  // namespace
