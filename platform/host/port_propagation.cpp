// The fixed point that settles a port property along the lines.
//
// The passes over the lines are run as the header describes them, but a pass
// visits only the lines where something can happen: a line does nothing
// unless one of its ends teaches while the other is open, and that changes
// only when a method of one of its two blocks runs (a block's methods change
// its own ports alone). So after every call on a block its lines are marked
// for a visit, in this pass when they come later in it and in the next one
// otherwise; unmarked lines would have done nothing. The counts of open
// ports are kept per block, so that neither the end of the passes nor the
// first block with an open port needs a walk over the model. Set-up thus
// grows with the lines and the calls, not with the passes times the model.
#include "port_propagation.h"

#include <functional>
#include <queue>
#include <set>

#include "block_record.h"

namespace kyn {
namespace sim {

namespace {

using Blocks = std::vector<std::unique_ptr<BlockRecord>>;

// A line as the passes meet it: the input port it drives.
struct LineEnd {
  BlockRecord* dst;  // borrowed from the simulation's blocks
  std::size_t input;
};

class Passes {
 public:
  Passes(const Blocks& blocks, PortProperty& property)
      : m_blocks(blocks),
        m_property(property),
        m_settledOf(blocks.size(), 0),
        m_linesOf(blocks.size()) {
    for (const auto& b : blocks) {
      for (std::size_t i = 0; i < b->inputs.size(); ++i) {
        const std::size_t at = m_lines.size();
        m_lines.push_back({b.get(), i});
        m_linesOf[b->index].push_back(at);
        m_linesOf[b->drivers[i].source->index].push_back(at);
      }
      m_total += b->inputs.size() + b->outputs.size();
      recount(*b);
    }
    m_inCurrent.assign(m_lines.size(), false);
    m_inNext.assign(m_lines.size(), true);
    for (std::size_t at = 0; at < m_lines.size(); ++at) m_next.push_back(at);
  }

  std::size_t total() const { return m_total; }
  std::size_t settled() const { return m_settled; }

  // One pass over the marked lines, in model order.
  void run() {
    for (std::size_t at : m_next) {
      m_inNext[at] = false;
      m_inCurrent[at] = true;
      m_current.push(at);
    }
    m_next.clear();
    while (!m_current.empty()) {
      const std::size_t at = m_current.top();
      m_current.pop();
      m_inCurrent[at] = false;
      visit(at);
    }
  }

  // Defaults for the first block in model order with an open port.
  void applyFirstDefaults() {
    if (m_blocksWithOpenPorts.empty()) return;
    BlockRecord& b = *m_blocks[*m_blocksWithOpenPorts.begin()];
    m_property.applyDefaults(b);
    changed(b, kBeforeAll);
  }

 private:
  static const std::size_t kBeforeAll = ~std::size_t{0};

  // Forwards from the driver, then backwards as soon as the input teaches,
  // so that a port declared with a width but open dimensions still reaches
  // an open driver. The ports are read again after every step, since a
  // block's method may change them.
  void visit(std::size_t at) {
    BlockRecord& dst = *m_lines[at].dst;
    const std::size_t i = m_lines[at].input;
    const InputLink& link = dst.drivers[i];
    BlockRecord& src = *link.source;
    const kynPort& out = src.outputs[static_cast<std::size_t>(link.port)];
    const kynPort& in = dst.inputs[i];
    if (m_property.teaches(out) && !m_property.settled(in)) {
      m_property.checkAgreement(*link.line, out, in);
      m_property.learnInput(dst, static_cast<int_T>(i), out);
      changed(dst, at);
    }
    if (m_property.teaches(in) && !m_property.settled(out)) {
      m_property.checkAgreement(*link.line, out, in);
      m_property.learnOutput(src, link.port, in);
      changed(src, at);
    }
  }

  // A method of b has run while the pass stood at line `at`: its counts are
  // taken again and its lines marked, the later ones for this pass.
  void changed(BlockRecord& b, std::size_t at) {
    recount(b);
    for (std::size_t line : m_linesOf[b.index]) {
      if (at != kBeforeAll && line > at) {
        if (!m_inCurrent[line]) {
          m_inCurrent[line] = true;
          m_current.push(line);
        }
      } else if (!m_inNext[line]) {
        m_inNext[line] = true;
        m_next.push_back(line);
      }
    }
  }

  void recount(const BlockRecord& b) {
    std::size_t settled = 0;
    for (const kynPort& p : b.inputs) settled += m_property.settled(p);
    for (const kynPort& p : b.outputs) settled += m_property.settled(p);
    const std::size_t k = b.index;
    m_settled = m_settled - m_settledOf[k] + settled;
    m_settledOf[k] = settled;
    if (settled < b.inputs.size() + b.outputs.size())
      m_blocksWithOpenPorts.insert(k);
    else
      m_blocksWithOpenPorts.erase(k);
  }

  const Blocks& m_blocks;
  PortProperty& m_property;
  std::size_t m_total = 0;
  std::size_t m_settled = 0;
  std::vector<std::size_t> m_settledOf;  // settled ports per block
  std::set<std::size_t> m_blocksWithOpenPorts;
  std::vector<LineEnd> m_lines;                     // in the order of a pass
  std::vector<std::vector<std::size_t>> m_linesOf;  // per block: its lines, in and out
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<std::size_t>> m_current;
  std::vector<bool> m_inCurrent;
  std::vector<std::size_t> m_next;
  std::vector<bool> m_inNext;
};

}  // namespace

void settlePorts(const Blocks& blocks, PortProperty& property, const std::string& origin) {
  Passes passes(blocks, property);
  const std::size_t maxPasses = 8 * (passes.total() + 2);
  std::size_t count = 0;
  while (passes.settled() < passes.total()) {
    if (++count > maxPasses) {
      throw ModelError(origin + ": the port " + property.name() + " do not settle");
    }
    const std::size_t before = passes.settled();
    passes.run();
    if (passes.settled() > before) continue;
    passes.applyFirstDefaults();
  }
}

}  // namespace sim
}  // namespace kyn
