/*
 * Extends the console reporter. While the benchmarks run, ReportRuns keeps each function's median
 * CPU time in microseconds and its allocs counter. After the last run, Finalize pairs these up by
 * the names in each PeerRow and prints one table row per pair.
 */
#include "peer_report.h"

#include <cstdio>
#include <utility>

namespace kynbench {

namespace {

// The time of a run in microseconds, whatever unit it was reported in.
double microseconds(const benchmark::BenchmarkReporter::Run& run) {
  // For example, 2500 in kNanosecond gives 2.5; a unit that is not listed is returned as reported.
  const double t = run.GetAdjustedCPUTime();
  switch (run.time_unit) {
    case benchmark::kNanosecond:
      return t / 1e3;
    case benchmark::kMicrosecond:
      return t;
    case benchmark::kMillisecond:
      return t * 1e3;
    case benchmark::kSecond:
      return t * 1e6;
  }
  return t;
}

}  // namespace

PeerReporter::PeerReporter(std::vector<PeerRow> rows) : m_rows(std::move(rows)) {}

void PeerReporter::ReportRuns(const std::vector<Run>& reports) {
  ConsoleReporter::ReportRuns(reports);
  for (const Run& run : reports) {
    // The median of the repetitions, or the single run when there is only one.
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    // With repetitions, only the median aggregate is kept and the single iteration runs are
    // skipped.
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
    if (!median && !single) continue;
    auto counter = run.counters.find("allocs");
    // Keyed by function name, so a later entry overwrites an earlier one; without an allocs
    // counter the allocations are stored as -1.
    m_medians[run.run_name.function_name] = {
        microseconds(run), counter == run.counters.end() ? -1.0 : counter->second.value};
  }
}

void PeerReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::printf("\n%-62s %10s %10s %7s %7s %14s\n", "work (cpu time, medians)", "kyn us", "other us",
              "ratio", "target", "allocs/call");
  for (const PeerRow& row : m_rows) {
    auto own = m_medians.find(row.own);
    auto peer = m_medians.find(row.other);
    // A row is skipped unless both of its benchmarks reported.
    if (own == m_medians.end() || peer == m_medians.end()) continue;
    // For example, 3.0 us against 2.0 us gives 1.5, which against a target of 1.2 prints not met.
    const double ratio = own->second.microseconds / peer->second.microseconds;
    std::printf("%-62s %10.2f %10.2f %7.2f ", row.title.c_str(), own->second.microseconds,
                peer->second.microseconds, ratio);
    if (row.target > 0)
      std::printf("%7.2f", row.target);
    else
      std::printf("%7s", "-");
    std::printf(" %6.0f / %-6.0f %s\n", own->second.allocations, peer->second.allocations,
                row.target <= 0 ? "" : (ratio <= row.target ? "met" : "not met"));
  }
}

}  // namespace kynbench
