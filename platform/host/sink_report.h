// Showing what the sinks of a run received: a table per sink, or CSV files.
#ifndef KYN_HOST_SINK_REPORT_H
#define KYN_HOST_SINK_REPORT_H

#include <ostream>
#include <string>

#include "simulation.h"

namespace kyn {
namespace sim {

// A header line "sink NAME (width W)", then one line per step: the step, the
// time and the values, in aligned columns. Numbers read as printf's "%.6g"
// prints them in the "C" locale, whatever the process's locale.
void printSinkTable(std::ostream& out, const std::string& name, const SinkRecord& record);

// "time,NAME[0],NAME[1],..." then one line per step; numbers round-trip
// (printf's "%.17g" in the "C" locale, whatever the process's locale).
void writeSinkCsv(std::ostream& out, const std::string& name, const SinkRecord& record);

}  // namespace sim
}  // namespace kyn

#endif
