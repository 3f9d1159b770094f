#include "rulebase/detail/prepared_state.h"

#include <array>
#include <cstring>
#include <typeinfo>

#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "rulebase/rule_value.h"

namespace kyn::detail {

namespace {

// Bit for bit, not by value: a set is kept only while it is exactly what its
// evaluation left (-0.0 written over 0.0 counts as a change).
bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}

// Blocks of the two degrees that fill most of a set, to compare stretches of
// a set with (they stay in the nearest cache, unlike copies of every set).
const int kBlock = 512;

constexpr std::array<double, kBlock> filled(double value) {
  std::array<double, kBlock> block{};
  for (size_t i = 0; i < block.size(); ++i) block[i] = value;
  return block;
}

constexpr std::array<double, kBlock> kZeros = filled(0.0);
constexpr std::array<double, kBlock> kOnes = filled(1.0);

// Whether the count degrees are all `one ? 1 : 0`, bit for bit.
bool allEqual(const double* degrees, int count, bool one) {
  const double* block = one ? kOnes.data() : kZeros.data();
  for (int i = 0; i < count; i += kBlock) {
    const int n = count - i < kBlock ? count - i : kBlock;
    if (std::memcmp(degrees + i, block, sizeof(double) * n) != 0) return false;
  }
  return true;
}

// The length of the stretch of 0 or of 1 (bit for bit) that begins at
// degrees[0] and runs in steps of `step` for at most count degrees; 0 when
// degrees[0] is neither. `one` tells which.
int stretch(const double* degrees, int count, int step, bool& one) {
  one = sameBits(degrees[0], 1.0);
  if (!one && !sameBits(degrees[0], 0.0)) return 0;
  int n = 1;
  while (n < count && sameBits(degrees[n * step], degrees[0])) ++n;
  return n;
}

}  // namespace

bool CValueState::shapeOf(const CFuzzyDiscreteSet& set, Shape& shape) {
  shape.type = &typeid(set);
  const CUniverse* universe = set.m_universe;
  if (universe == nullptr || universe->m_dim != 1 || universe->m_bounds == nullptr ||
      set.m_membNum == nullptr || set.m_values == nullptr)
    return false;
  shape.universe = universe;
  shape.low = universe->m_bounds[0].low;
  shape.high = universe->m_bounds[0].high;
  shape.membNum = set.m_membNum;
  shape.points = set.m_membNum[0];
  if (set.m_totalMembNum != shape.points || shape.points < 1) return false;
  shape.values = set.m_values;
  shape.temp = set.m_temp;
  shape.twoSided = *shape.type == typeid(CFuzzyDiscreteBothsidedSet);
  if (shape.twoSided) {
    const CFuzzyDiscreteBothsidedSet& both = static_cast<const CFuzzyDiscreteBothsidedSet&>(set);
    if (both.m_leftMembNum == nullptr || both.m_rightMembNum == nullptr || both.m_center == nullptr)
      return false;
    shape.left = both.m_leftMembNum[0];
    shape.right = both.m_rightMembNum[0];
    shape.centre = both.m_center[0];
    return true;
  }
  // Sets that store their degrees otherwise are not what evaluation makes.
  return *shape.type == typeid(CFuzzyDiscreteSet);
}

bool CValueState::sameShape(const CFuzzyDiscreteSet& set) const {
  const Shape& s = m_shape;
  if (&typeid(set) != s.type) return false;
  const CUniverse* universe = set.m_universe;
  if (universe != s.universe || universe->m_dim != 1 || universe->m_bounds == nullptr) return false;
  // Numbers compared by their bits, as every number of a state is.
  if (!sameBits(universe->m_bounds[0].low, s.low) || !sameBits(universe->m_bounds[0].high, s.high))
    return false;
  if (set.m_membNum != s.membNum || set.m_membNum[0] != s.points ||
      set.m_totalMembNum != s.points || set.m_values != s.values || set.m_temp != s.temp)
    return false;
  if (!s.twoSided) return true;
  const CFuzzyDiscreteBothsidedSet& both = static_cast<const CFuzzyDiscreteBothsidedSet&>(set);
  return both.m_leftMembNum != nullptr && both.m_rightMembNum != nullptr &&
         both.m_center != nullptr && both.m_leftMembNum[0] == s.left &&
         both.m_rightMembNum[0] == s.right && sameBits(both.m_center[0], s.centre);
}

bool CValueState::holds(const CFuzValue& value, const CStamp& stamp) {
  if (m_value != &value || stamp != m_stamp || stamp.isNone()) return false;
  const CFuzzyDiscreteSet* set = value.m_fuzzySet;
  if (set == nullptr || set != m_set || !sameShape(*set)) return false;
  const char* text = value.m_text;
  if (text == nullptr || std::strcmp(text, m_text.c_str()) != 0) return false;
  return sameDegrees(set->m_values);
}

bool CValueState::sameDegrees(const double* degrees) const {
  const int n = m_shape.points;
  const int middle = static_cast<int>(m_degrees.size());
  return allEqual(degrees, m_lead, m_leadOne) &&
         (middle == 0 ||
          std::memcmp(degrees + m_lead, m_degrees.data(), sizeof(double) * middle) == 0) &&
         allEqual(degrees + (n - m_trail), m_trail, m_trailOne);
}

void CValueState::record(const CFuzValue& value, const CStamp& stamp) {
  m_value = nullptr;
  const CFuzzyDiscreteSet* set = value.m_fuzzySet;
  if (set == nullptr || value.m_text == nullptr || stamp.isNone()) return;
  if (!shapeOf(*set, m_shape)) return;
  const double* degrees = set->m_values;
  const int n = m_shape.points;
  m_lead = stretch(degrees, n, 1, m_leadOne);
  m_trail = m_lead < n ? stretch(degrees + (n - 1), n - m_lead, -1, m_trailOne) : 0;
  m_degrees.assign(degrees + m_lead, degrees + (n - m_trail));
  m_text = value.m_text;
  m_set = set;
  m_stamp = stamp;
  m_value = &value;
}

}  // namespace kyn::detail
