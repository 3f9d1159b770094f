// The console report of the peer benchmark: Google Benchmark's own lines,
// then one table row per kind of work with the median time of each library,
// their ratio against its target and the heap allocations per call.
#ifndef KYN_BENCH_PEER_REPORT_H
#define KYN_BENCH_PEER_REPORT_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kynbench {

// One row of the comparison: the benchmark of this library, the one it is
// set against (the peer's, or a plain loop), and the ratio (this library
// over the other) to meet; a target of 0 sets none.
struct PeerRow {
  std::string own;
  std::string other;
  std::string title;
  double target;
};

class PeerReporter : public benchmark::ConsoleReporter {
 public:
  explicit PeerReporter(std::vector<PeerRow> rows);

  void ReportRuns(const std::vector<Run>& reports) override;
  // Prints the comparison table after the last benchmark.
  void Finalize() override;

 private:
  struct Median {
    double microseconds;
    double allocations;  // per call
  };
  std::vector<PeerRow> m_rows;
  std::map<std::string, Median> m_medians;  // by benchmark name
};

}  // namespace kynbench

#endif
