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
  SignalTable values;            // source: one row per step; constant: one row
  int inputs = 0;                // mux: number of input ports

  bool isBuiltin() const;
};

struct Model {
  std::string origin;  // file name or "<text>", for messages
  std::string name;
  int steps = 0;
  double stepSize = 1.0;
  std::vector<BlockDef> blocks;
  std::vector<LineDef> lines;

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

// Reads a model from JSON text. Relative CSV paths are taken from baseDir;
// a CSV file above maxFileBytes is refused. Throws ModelError naming origin
// and the place of the first fault.
//
// Reading holds little beyond the model it makes: the numbers of sources,
// constants and dialog parameters go straight into their tables and arrays
// (eight bytes a number), blocks and lines are made as soon as each is read,
// and comments are dropped. What the model holds apart from numbers is
// bounded (64 MB); a file that needs more is refused.
Model parseModel(const std::string& text, const std::string& origin, const std::string& baseDir,
                 size_t maxFileBytes = kMaxModelFileBytes);

// Reads a model file of at most maxFileBytes (so are its CSV files); CSV
// paths are relative to the file's folder. The file is read as a stream,
// never held whole.
Model loadModelFile(const std::string& path, size_t maxFileBytes = kMaxModelFileBytes);

}  // namespace sim
}  // namespace kyn

#endif
