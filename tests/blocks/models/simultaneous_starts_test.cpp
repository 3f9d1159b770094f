// Several simulations of the heater example started at the same moment, each
// on its own thread of a host program (kyn::sim::Simulation, which loads the
// plug-ins itself). What can go wrong happens at a process's first start: the
// threads load the same plug-ins at once, the plug-ins take their host's
// handlers at once and the first values of every plug-in meet in the
// registry of live values. So each start runs in a fresh process of this
// program, many times over, with 2, 4 and 8 threads in turn; every run must
// end as the heater ends when it runs alone. Under ThreadSanitizer (CI) a
// report ends the child and so fails the test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "fresh_process.h"
#include "models/model_runner.h"

namespace {

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
const int kProcesses = 40;  // a sanitized process starts many times slower
#else
const int kProcesses = 200;
#endif
const int kThreadCounts[] = {2, 4, 8};

struct ThreadRun {
  std::string error;  // what the run threw, "" when it completed
  std::vector<std::vector<double>> rows;
};

// The child: `threads` simulations that wait for each other and then start
// together.
void runTogether(int threads) {
  const std::string path = std::string(KYN_SOURCE_DIR) + "/examples/models/heater.json";
  std::vector<ThreadRun> runs(static_cast<std::size_t>(threads));
  std::atomic<int> waiting{threads};
  std::vector<std::thread> workers;
  for (ThreadRun& run : runs) {
    workers.emplace_back([&path, &waiting, &run] {
      try {
        kyn::sim::Model model = kyn::sim::loadModelFile(path);
        waiting.fetch_sub(1);
        while (waiting.load() > 0) std::this_thread::yield();
        kyn::sim::Simulation simulation(std::move(model), kyntest::pluginOptions());
        simulation.run();
        run.rows = simulation.sink("levels").rows;
      } catch (const std::exception& e) {
        run.error = e.what();
      }
    });
  }
  for (std::thread& w : workers) w.join();
  for (std::size_t t = 0; t < runs.size(); ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    EXPECT_EQ(runs[t].error, "");
    kyntest::expectHeaterLevels(runs[t].rows);
  }
}

TEST(SimultaneousStarts, HeaterOnSeveralThreadsOfAFreshProcess) {
  if (const char* role = kyntest::freshProcessRole()) {
    runTogether(std::atoi(role));
    return;
  }
  int failed = 0;
  for (int p = 0; p < kProcesses; ++p) {
    const int threads = kThreadCounts[p % 3];
    const kyntest::FreshRun run = kyntest::runFresh(std::to_string(threads));
    if (run.passed()) continue;
    // The output of the first few failures is enough to see what broke.
    if (++failed <= 3) {
      ADD_FAILURE() << "process " << p << " with " << threads << " threads ended with status "
                    << run.status << ":\n"
                    << run.output;
    }
  }
  EXPECT_EQ(failed, 0) << "of " << kProcesses << " processes";
}

}  // namespace
