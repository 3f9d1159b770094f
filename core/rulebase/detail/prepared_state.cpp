#include "rulebase/detail/prepared_state.h"

#include <cstring>
#include <typeinfo>

#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "rulebase/rule_value.h"

namespace kyn::detail {

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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
  return std::memcmp(set->m_values, m_degrees.data(), m_degrees.size() * sizeof(double)) == 0;
}

void CValueState::record(const CFuzValue& value, const CStamp& stamp) {
  m_value = nullptr;
  const CFuzzyDiscreteSet* set = value.m_fuzzySet;
  if (set == nullptr || value.m_text == nullptr || stamp.isNone()) return;
  if (!shapeOf(*set, m_shape)) return;
  m_degrees.assign(set->m_values, set->m_values + m_shape.points);
  m_text = value.m_text;
  m_set = set;
  m_stamp = stamp;
  m_value = &value;
}

}  // namespace kyn::detail
