// kynsim: runs a model file through the host and prints what its sinks saw.
//
//   kynsim MODEL.json [--steps N] [--out DIR] [--plugins DIR]... [--trace]
//
// Plug-ins are looked up in the --plugins folders, in order, then next to
// this program. Exit status: 0 after a complete run, 1 when the model or a
// block reports an error, 2 for a wrong command line.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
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

}  // namespace

int main(int argc, char** argv) {
  std::string modelPath;
  std::string outDir;
  int steps = -1;
  bool trace = false;
  kyn::sim::SimOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--trace") {
      trace = true;
      continue;
    }
    if (arg == "--steps" || arg == "--out" || arg == "--plugins") {
      if (i + 1 >= argc) return usage(arg + " needs a value");
      std::string value = argv[++i];
      if (arg == "--steps") {
        char* end = nullptr;
        long n = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || n < 0 || n > INT_MAX) return usage("--steps takes a count of 0 or more");
        steps = static_cast<int>(n);
      } else if (arg == "--out") {
        outDir = value;
      } else {
        options.pluginDirs.push_back(value);
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return usage("unknown option " + arg);
    } else if (modelPath.empty()) {
      modelPath = arg;
    } else {
      return usage("one model file at a time");
    }
  }
  if (modelPath.empty()) return usage("no model file");
  options.pluginDirs.push_back(programDir());

  std::unique_ptr<kyn::sim::Simulation> simulation;
  // Shown before the results, and before the error when the run stops.
  auto printTrace = [&simulation, trace] {
    if (!trace || !simulation) return;
    for (const std::string& call : simulation->trace()) std::cerr << "trace: " << call << "\n";
  };
  try {
    simulation = std::make_unique<kyn::sim::Simulation>(kyn::sim::loadModelFile(modelPath), options);
    try {
      simulation->run(steps);
    } catch (...) {
      printTrace();
      throw;
    }
    printTrace();
    if (!outDir.empty()) mkdir(outDir.c_str(), 0777);
    bool first = true;
    for (const kyn::sim::BlockSpec& b : simulation->model().blocks) {
      if (b.kind != "sink") continue;
      const kyn::sim::SinkRecord& record = simulation->sink(b.name);
      if (!first) std::cout << "\n";
      first = false;
      kyn::sim::printSinkTable(std::cout, b.name, record);
      if (!outDir.empty()) {
        std::string path = outDir + "/" + b.name + ".csv";
        std::ofstream csv(path);
        kyn::sim::writeSinkCsv(csv, b.name, record);
        csv.close();
        if (!csv) {
          std::cerr << "kynsim: cannot write " << path << "\n";
          return 1;
        }
      }
    }
  } catch (const kyn::sim::ModelError& e) {
    std::cerr << "kynsim: " << e.what() << "\n";
    return 1;
  } catch (const kyn::sim::SimError& e) {
    std::cerr << "kynsim: " << modelPath << ": " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "kynsim: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
