// The fixed point that settles a port property along the lines.
#include "port_propagation.h"

#include "block_record.h"

namespace kyn {
namespace sim {

namespace {

using Blocks = std::vector<std::unique_ptr<BlockRecord>>;

size_t countPorts(const Blocks& blocks) {
  size_t n = 0;
  for (const auto& b : blocks) n += b->inputs.size() + b->outputs.size();
  return n;
}

size_t countSettled(const Blocks& blocks, const PortProperty& property) {
  size_t n = 0;
  for (const auto& b : blocks) {
    for (const kynPort& p : b->inputs) n += property.settled(p);
    for (const kynPort& p : b->outputs) n += property.settled(p);
  }
  return n;
}

bool hasOpenPort(const BlockRecord& b, const PortProperty& property) {
  for (const kynPort& p : b.inputs) {
    if (!property.settled(p)) return true;
  }
  for (const kynPort& p : b.outputs) {
    if (!property.settled(p)) return true;
  }
  return false;
}

// Blocks in model order, each input in port order: forwards from the driver,
// then backwards as soon as the input teaches, so that a port declared with a
// width but open dimensions still reaches an open driver. The ports are read
// again after every step, since a block's method may change them.
void passOverLines(const Blocks& blocks, PortProperty& property) {
  for (const auto& bp : blocks) {
    BlockRecord& dst = *bp;
    for (size_t i = 0; i < dst.inputs.size(); ++i) {
      const InputLink& link = dst.drivers[i];
      BlockRecord& src = *link.source;
      const kynPort& out = src.outputs[static_cast<size_t>(link.port)];
      const kynPort& in = dst.inputs[i];
      if (property.teaches(out) && !property.settled(in)) {
        property.checkAgreement(*link.line, out, in);
        property.learnInput(dst, static_cast<int_T>(i), out);
      }
      if (property.teaches(in) && !property.settled(out)) {
        property.checkAgreement(*link.line, out, in);
        property.learnOutput(src, link.port, in);
      }
    }
  }
}

void applyFirstDefaults(const Blocks& blocks, PortProperty& property) {
  for (const auto& b : blocks) {
    if (!hasOpenPort(*b, property)) continue;
    property.applyDefaults(*b);
    return;
  }
}

}  // namespace

void settlePorts(const Blocks& blocks, PortProperty& property, const std::string& origin) {
  const size_t total = countPorts(blocks);
  const size_t maxPasses = 8 * (total + 2);
  size_t passes = 0;
  while (countSettled(blocks, property) < total) {
    if (++passes > maxPasses) {
      throw ModelError(origin + ": the port " + property.name() + " do not settle");
    }
    const size_t before = countSettled(blocks, property);
    passOverLines(blocks, property);
    if (countSettled(blocks, property) > before) continue;
    applyFirstDefaults(blocks, property);
  }
}

}  // namespace sim
}  // namespace kyn
