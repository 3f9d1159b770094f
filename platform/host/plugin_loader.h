// Finding and loading block plug-ins.
#ifndef KYN_HOST_PLUGIN_LOADER_H
#define KYN_HOST_PLUGIN_LOADER_H

#include <string>
#include <vector>

#include "simstruc.h"

namespace kyn {
namespace sim {

// Loads <kind>.so from the first folder of dirs that has it and returns the
// methods its block registered. A plug-in is loaded once per process and
// stays loaded until the process ends, like the modules of any host that
// keeps its plug-ins in memory: its process-wide state outlives one run, and
// leak reports keep the plug-in's symbols. Threads may load at once: a
// plug-in that several of them ask for is loaded and registered once, and
// each gets its methods. Throws ModelError (prefixed with place) when no
// folder has the file or the file is not a usable plug-in.
const kynSFunMethods& loadPlugin(const std::string& kind, const std::vector<std::string>& dirs,
                                 const std::string& place);

}  // namespace sim
}  // namespace kyn

#endif
