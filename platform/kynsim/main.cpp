// kynsim: runs a model file through the host and prints what its sinks saw.
//
//   kynsim MODEL.json [--steps N] [--out DIR] [--plugins DIR]... [--trace]
//
// Plug-ins are looked up in the --plugins folders, in order, then next to
// this program. Exit status: 0 after a complete run, 1 when the model or a
// block reports an error or the results cannot be written, 2 for a wrong
// command line. A run keeps nothing per step but what its sinks record: the
// trace, when asked for, goes to standard error as the calls happen.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "model.h"
#include "simulation.h"
#include "sink_report.h"

namespace {

const char* const kUsage =
    "usage: kynsim MODEL.json [--steps N] [--out DIR] [--plugins DIR]... [--trace]\n"
    "  --steps N      run N steps instead of the model's \"steps\"\n"
    "  --out DIR      also write each sink as DIR/NAME.csv\n"
    "  --plugins DIR  look for plug-ins (NAME.so) in DIR first; may be repeated\n"
    "  --trace        list every block method call on standard error\n";

std::string programDir() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  buffer[n] = '\0';
  std::string path(buffer);
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

int usage(const std::string& problem) {
  std::cerr << "kynsim: " << problem << "\n" << kUsage;
  return 2;
}

struct CommandLine {
  std::string modelPath;
  std::string outDir;  // "" when no CSV files are wanted
  int steps = -1;      // the model's count when negative
  bool trace = false;
  kyn::sim::SimOptions options;
};

// Reads the command line into cl. Returns the exit status when the command
// line ends the program (help, or a wrong command line), else nothing.
std::optional<int> parseCommandLine(int argc, char** argv, CommandLine& cl) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--trace") {
      cl.trace = true;
      continue;
    }
    if (arg == "--steps" || arg == "--out" || arg == "--plugins") {
      if (i + 1 >= argc) return usage(arg + " needs a value");
      std::string value = argv[++i];
      if (arg == "--steps") {
        char* end = nullptr;
        long n = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || n < 0 || n > INT_MAX)
          return usage("--steps takes a count of 0 or more");
        cl.steps = static_cast<int>(n);
      } else if (arg == "--out") {
        cl.outDir = value;
      } else {
        cl.options.pluginDirs.push_back(value);
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return usage("unknown option " + arg);
    } else if (cl.modelPath.empty()) {
      cl.modelPath = arg;
    } else {
      return usage("one model file at a time");
    }
  }
  if (cl.modelPath.empty()) return usage("no model file");
  cl.options.pluginDirs.push_back(programDir());
  return std::nullopt;
}

// Prints every sink as a table and, with an output folder, writes it as CSV.
// Returns the exit status: 1, with a message, when any of it could not be
// written (a full disk, a closed pipe), so that lost results never pass for
// a complete run.
int reportSinks(const kyn::sim::Simulation& simulation, const std::string& outDir) {
  if (!outDir.empty()) mkdir(outDir.c_str(), 0777);
  bool first = true;
  for (const kyn::sim::BlockDef& b : simulation.model().blocks) {
    if (b.kind != "sink") continue;
    const kyn::sim::SinkRecord& record = simulation.sink(b.name);
    if (!first) std::cout << "\n";
    first = false;
    kyn::sim::printSinkTable(std::cout, b.name, record);
    if (outDir.empty()) continue;
    std::string path = outDir + "/" + b.name + ".csv";
    std::ofstream csv(path);
    kyn::sim::writeSinkCsv(csv, b.name, record);
    csv.close();
    if (!csv) {
      std::cerr << "kynsim: cannot write " << path << "\n";
      return 1;
    }
  }
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "kynsim: cannot write the results to standard output\n";
    return 1;
  }
  return 0;
}

// Loads and runs the model and reports its sinks. Returns the exit status.
int runModel(const CommandLine& cl) {
  kyn::sim::SimOptions options = cl.options;
  // Each call as it happens: before the results, and before the error when
  // the run stops.
  if (cl.trace)
    options.onCall = [](const std::string& call) { std::cerr << "trace: " << call << "\n"; };
  try {
    kyn::sim::Simulation simulation(kyn::sim::loadModelFile(cl.modelPath), options);
    simulation.run(cl.steps);
    return reportSinks(simulation, cl.outDir);
  } catch (const kyn::sim::ModelError& e) {
    std::cerr << "kynsim: " << e.what() << "\n";
  } catch (const kyn::sim::SimError& e) {
    std::cerr << "kynsim: " << cl.modelPath << ": " << e.what() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "kynsim: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl;
  if (std::optional<int> status = parseCommandLine(argc, argv, cl)) return *status;
  return runModel(cl);
}
