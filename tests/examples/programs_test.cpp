// The example programs of the user reference (examples/library/*.cpp) and the
// models that run the example plug-ins of examples/consumer print what their
// expected-output files say. Each runs in a fresh folder that holds a link to
// examples/, as a user runs them from the folder that holds examples/: the
// rule-base paths they name are found, and the files they write land there.
//
// An expected-output file holds the output with every number written to the
// digits that were worked out for it; a printed number matches when it
// rounds to those digits, every other word must be equal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kSource = KYN_SOURCE_DIR;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> w;
  std::istringstream in(text);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// Half a unit of the last digit written: "83.67" gives 0.005, "1" 0.5.
double tolerance(const std::string& written) {
  const size_t point = written.find('.');
  const size_t exponent = written.find_first_of("eE");
  const size_t end = exponent == std::string::npos ? written.size() : exponent;
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(end - point - 1);
  double scale = 1;
  if (exponent != std::string::npos) scale = std::pow(10.0, std::stoi(written.substr(end + 1)));
  return (0.5 * std::pow(10.0, -decimals) + 1e-12) * scale;
}

bool isNumber(const std::string& word) {
  char* end = nullptr;
  std::strtod(word.c_str(), &end);
  return !word.empty() && *end == '\0';
}

void expectSameOutput(const std::string& expected, const std::string& printed) {
  const std::vector<std::string> a = words(expected), b = words(printed);
  ASSERT_EQ(a.size(), b.size()) << "printed:\n" << printed;
  for (size_t i = 0; i < a.size(); ++i) {
    if (isNumber(a[i]) && isNumber(b[i])) {
      EXPECT_NEAR(std::stod(a[i]), std::stod(b[i]), tolerance(a[i]))
          << "word " << i << ", written as " << a[i];
    } else {
      EXPECT_EQ(a[i], b[i]) << "word " << i;
    }
  }
}

// A fresh folder with a link to the examples; removed with the object.
class WorkDir {
 public:
  WorkDir() {
    std::string pattern = (fs::temp_directory_path() / "kyn_examples_XXXXXX").string();
    m_path = mkdtemp(pattern.data());
    fs::create_directory_symlink(kSource + "/examples", m_path / "examples");
  }
  ~WorkDir() { fs::remove_all(m_path); }  // the link, not the examples
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

// The example programs: one per source file, each with <name>_output.txt.
std::vector<std::string> programNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kSource + "/examples/library"))
    if (entry.path().extension() == ".cpp") names.push_back(entry.path().stem().string());
  return names;
}

class Program : public testing::TestWithParam<std::string> {};

TEST_P(Program, PrintsItsExpectedOutput) {
  const std::string name = GetParam();
  const fs::path expected = kSource + "/examples/library/" + name + "_output.txt";
  ASSERT_TRUE(fs::exists(expected)) << expected;
  WorkDir dir;
  const CommandRun run =
      runCommandIn(dir.path().string(), "'" KYN_EXAMPLE_BIN_DIR "/" + name + "'");
  EXPECT_EQ(0, run.status) << run.err;
  expectSameOutput(readFile(expected), run.out);
}

std::string paramName(const testing::TestParamInfo<std::string>& info) { return info.param; }

INSTANTIATE_TEST_SUITE_P(Library, Program, testing::ValuesIn(programNames()), paramName);

// The models of examples/consumer that run the consumer's plug-ins.
struct PluginModel {
  const char* model;
  const char* expected;
};

// Shown in test listings in place of the object's bytes.
void PrintTo(const PluginModel& m, std::ostream* os) { *os << m.model; }

class ModelWithPlugins : public testing::TestWithParam<PluginModel> {};

TEST_P(ModelWithPlugins, PrintsItsExpectedOutput) {
  const PluginModel& m = GetParam();
  WorkDir dir;
  const CommandRun run =
      runCommandIn(dir.path().string(), "'" KYN_KYNSIM "' " + std::string(m.model) +
                                            " --plugins '" KYN_EXAMPLE_PLUGIN_DIR "'");
  EXPECT_EQ(0, run.status) << run.err;
  expectSameOutput(readFile(kSource + "/" + m.expected), run.out);
}

std::string modelName(const testing::TestParamInfo<PluginModel>& info) {
  return fs::path(info.param.model).stem().string();
}

INSTANTIATE_TEST_SUITE_P(
    Consumer, ModelWithPlugins,
    testing::Values(PluginModel{"examples/consumer/heating_crisp.json",
                                "examples/consumer/expected_heating_crisp.txt"},
                    PluginModel{"examples/consumer/heating_loop.json",
                                "examples/consumer/expected_heating_loop.txt"}),
    modelName);

}  // namespace
