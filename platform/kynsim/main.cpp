// kynsim: runs a model file through the host and prints what its sinks saw.
//
//   kynsim MODEL.json [--steps N] [--out DIR] [--plugins DIR]... [--memory MB] [--trace]
//
// Plug-ins are looked up in the --plugins folders, in order, then next to
// this program. Exit status: 0 after a complete run, 1 when the model or a
// block reports an error or the results cannot be written, 2 for a wrong
// command line. A run keeps nothing per step: the sinks' tables and CSV
// files are written as their rows come (detail/sink_streams.h), and the
// trace, when asked for, goes to standard error as the calls happen.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "detail/sink_streams.h"
#include "model.h"
#include "simulation.h"

namespace {

const char* const kUsage =
    "usage: kynsim MODEL.json [--steps N] [--out DIR] [--plugins DIR]... [--memory MB] [--trace]\n"
    "  --steps N      run N steps (0 to 100000000) instead of the model's \"steps\"\n"
    "  --out DIR      also write each sink as DIR/NAME.csv\n"
    "  --plugins DIR  look for plug-ins (NAME.so) in DIR first; may be repeated\n"
    "  --memory MB    let the model's tables and signals take up to MB megabytes\n"
    "                 (1 to 1048576; 1024 when not given)\n"
    "  --trace        list every block method call on standard error\n";

// The largest --memory, in MB: a terabyte.
const long kMaxMemoryMb = 1048576;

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
  kyn::sim::ModelLimits limits;
  kyn::sim::SimOptions options;
};

// A count from low to high written in decimal digits alone, or false.
bool readCount(const std::string& text, long low, long high, long& count) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || n < low || n > high) return false;
  count = n;
  return true;
}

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
    if (arg == "--steps" || arg == "--out" || arg == "--plugins" || arg == "--memory") {
      if (i + 1 >= argc) return usage(arg + " needs a value");
      std::string value = argv[++i];
      long n = 0;
      if (arg == "--steps") {
        if (!readCount(value, 0, kyn::sim::kMaxSteps, n))
          return usage("--steps takes a count from 0 to " + std::to_string(kyn::sim::kMaxSteps));
        cl.steps = static_cast<int>(n);
      } else if (arg == "--memory") {
        if (!readCount(value, 1, kMaxMemoryMb, n))
          return usage("--memory takes megabytes from 1 to " + std::to_string(kMaxMemoryMb));
        cl.limits.memoryBudget = static_cast<std::size_t>(n) * 1024 * 1024;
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

// The sinks of the model in model order, with the widths the run settled.
std::vector<kyn::detail::SinkStreams::Sink> sinksOf(const kyn::sim::Simulation& simulation) {
  std::vector<kyn::detail::SinkStreams::Sink> sinks;
  for (const kyn::sim::BlockDef& b : simulation.model().blocks) {
    if (b.kind == "sink") sinks.push_back({b.name, simulation.inputWidth(b.name, 0)});
  }
  return sinks;
}

// Loads and runs the model, its sinks' rows going out as they come. Returns
// the exit status. A run that stops on an error still shows the rows made
// before it; results that cannot be written (a full disk, a closed pipe)
// end the run with status 1, so that lost results never pass for a
// complete run.
int runModel(const CommandLine& cl) {
  kyn::sim::SimOptions options = cl.options;
  // Each call as it happens: before the results, and before the error when
  // the run stops.
  if (cl.trace)
    options.onCall = [](const std::string& call) { std::cerr << "trace: " << call << "\n"; };
  options.keepSinkRows = false;
  std::unique_ptr<kyn::detail::SinkStreams> streams;
  options.onSinkRow = [&streams](std::size_t sink, double time, const double* values, int) {
    streams->row(sink, time, values);
  };
  auto reportFailure = [&streams]() {
    if (!streams || streams->failure().empty()) return false;
    std::cerr << "kynsim: " << streams->failure() << "\n";
    return true;
  };
  try {
    kyn::sim::Simulation simulation(kyn::sim::loadModelFile(cl.modelPath, cl.limits), options);
    simulation.initialize();
    const int steps = cl.steps < 0 ? simulation.model().steps : cl.steps;
    const double lastTime = steps > 0 ? (steps - 1) * simulation.model().stepSize : 0.0;
    streams.reset(new kyn::detail::SinkStreams(sinksOf(simulation), static_cast<std::size_t>(steps),
                                               lastTime, std::cout, cl.outDir));
    try {
      simulation.run(steps);
    } catch (...) {
      // The rows made before the error still go out.
      try {
        streams->finish();
      } catch (const kyn::detail::SinkOutputError&) {
      }
      throw;
    }
    streams->finish();
    return 0;
  } catch (const kyn::detail::SinkOutputError& e) {
    if (!reportFailure()) std::cerr << "kynsim: " << e.what() << "\n";
  } catch (const kyn::sim::ModelError& e) {
    std::cerr << "kynsim: " << e.what() << "\n";
  } catch (const kyn::sim::SimError& e) {
    if (!reportFailure()) std::cerr << "kynsim: " << cl.modelPath << ": " << e.what() << "\n";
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
