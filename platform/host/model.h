// A model: blocks with their kinds and dialog parameters, the lines between
// their ports, and the number of steps. Read from a JSON model file.
#ifndef KYN_HOST_MODEL_H
#define KYN_HOST_MODEL_H

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "matrix.h"
#include "signal_table.h"

namespace kyn {
namespace sim {

// A model that cannot run as written: the text names the place.
class ModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Dialog parameters are shared between a model and the simulations made from
// it; blocks only read them.
using ParamPtr = std::shared_ptr<const mxArray>;
ParamPtr makeParam(mxArray* array);  // takes ownership

struct PortRef {
  std::string block;
  int port = 0;
};

// A line as the model file defines it.
struct LineDef {
  PortRef from;       // an output port
  PortRef to;         // an input port
  std::string place;  // "lines[3]", for messages
};

// A block as the model file defines it.
struct BlockDef {
  std::string name;
  std::string kind;              // a built-in kind or the name of a plug-in
  std::string place;             // "blocks[2] 'name'", for messages
  std::vector<ParamPtr> params;  // plug-ins: dialog parameters in order
  // source: one row per step; constant: one row. Shared by the sources that
  // read one CSV file, and by the copies of the model.
  std::shared_ptr<const SignalTable> values;
  int inputs = 0;  // mux: number of input ports

  bool isBuiltin() const;
};

// The memory a model may take for its tables (the values of sources and
// constants, CSV files, dialog parameters) and its signals, unless the
// reader is given another budget.
const std::size_t kDefaultMemoryBudget = std::size_t{1024} * 1024 * 1024;

struct Model {
  std::string origin;  // file name or "<text>", for messages
  std::string name;
  int steps = 0;
  double stepSize = 1.0;
  std::vector<BlockDef> blocks;
  std::vector<LineDef> lines;
  // The most its tables and signals may take; a simulation counts the
  // signals against what the tables leave (tableBytes, counted as they were
  // read, each CSV file once).
  std::size_t memoryBudget = kDefaultMemoryBudget;
  std::size_t tableBytes = 0;

  // The block of that name, or null; a walk over the blocks.
  const BlockDef* findBlock(const std::string& name) const;
};

// The built-in block kinds.
bool isBuiltinKind(const std::string& kind);

// The largest model file and CSV file read: beyond it a file is refused
// before it can exhaust memory (a path such as /dev/zero never ends).
const size_t kMaxModelFileBytes = size_t{256} * 1024 * 1024;

// The largest number of steps, in the model file and on kynsim's command
// line alike.
const int kMaxSteps = 100000000;

// What reading a model may take.
struct ModelLimits {
  size_t maxFileBytes = kMaxModelFileBytes;    // the model file and each CSV file
  size_t memoryBudget = kDefaultMemoryBudget;  // tables and signals (Model::memoryBudget)
};

// Reads a model from JSON text. Relative CSV paths are taken from baseDir;
// a CSV file above limits.maxFileBytes is refused. Throws ModelError naming
// origin and the place of the first fault.
//
// Reading holds little beyond the model it makes: the numbers of sources,
// constants and dialog parameters go straight into their tables and arrays
// (eight bytes a number), counted against the memory budget before they
// are stored; a CSV file is read once however many sources name it; blocks
// and lines are made as soon as each is read, and comments are dropped.
// What the model holds apart from numbers is bounded (64 MB); a file that
// needs more is refused.
Model parseModel(const std::string& text, const std::string& origin, const std::string& baseDir,
                 const ModelLimits& limits = ModelLimits());

// Reads a model file of at most limits.maxFileBytes (so are its CSV files);
// CSV paths are relative to the file's folder. The file is read as a
// stream, never held whole.
Model loadModelFile(const std::string& path, const ModelLimits& limits = ModelLimits());

}  // namespace sim
}  // namespace kyn

#endif
