// Settling a property of the ports (their dimensions, their data type) along
// the lines of a model.
//
// A block may leave a property of its ports open in mdlInitializeSizes and
// learn it from its neighbours. The host makes passes over the lines, each
// handing what one end of a line knows to the other end, forwards and then
// backwards, until every port has settled. When a pass teaches nothing, the
// first block in model order with an open port gets its defaults (its own
// default method, then the host's) and the passes go on. A block that keeps
// reopening its ports would make this cycle, so the passes are bounded.
#ifndef KYN_HOST_PORT_PROPAGATION_H
#define KYN_HOST_PORT_PROPAGATION_H

#include <memory>
#include <string>
#include <vector>

#include "model.h"
#include "simstruc.h"

namespace kyn {
namespace sim {

struct BlockRecord;

// One property of ports, as the fixed point sees it. The steps that hand a
// value to a block go through its S-function methods, which may report an
// error (thrown as SimError).
class PortProperty {
 public:
  PortProperty() = default;
  PortProperty(const PortProperty&) = delete;
  PortProperty& operator=(const PortProperty&) = delete;
  virtual ~PortProperty() = default;

  // Plural words for "the port ... do not settle".
  virtual const char* name() const = 0;
  // Nothing about the property is left open at the port.
  virtual bool settled(const kynPort& p) const = 0;
  // The port knows enough to teach the other end of its line; a port may
  // teach before it has settled.
  virtual bool teaches(const kynPort& p) const = 0;
  // Throws ModelError when the two ends of the line already disagree.
  virtual void checkAgreement(const LineDef& line, const kynPort& out, const kynPort& in) const = 0;
  // Hands what the other end of the line knows to an open port of b.
  virtual void learnInput(BlockRecord& b, int_T port, const kynPort& driver) = 0;
  virtual void learnOutput(BlockRecord& b, int_T port, const kynPort& reader) = 0;
  // Settles every open port of b: its default method first, then the host's
  // default for whatever that leaves open.
  virtual void applyDefaults(BlockRecord& b) = 0;
};

// Runs the passes over the lines until every port of blocks has settled;
// each block's index is its position in blocks. Throws ModelError (naming
// origin) when the passes do not settle, and what the property's steps
// throw.
void settlePorts(const std::vector<std::unique_ptr<BlockRecord>>& blocks, PortProperty& property,
                 const std::string& origin);

}  // namespace sim
}  // namespace kyn

#endif
