// What the tests of the new contexts (one-sided and two-sided) share: the
// built-in hedge model's indexes and a check of a set's degrees on its grid.
#ifndef KYN_TESTS_LINGSET_NEW_FIXTURE_H
#define KYN_TESTS_LINGSET_NEW_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"

namespace lingset_new_test {

using SetPtr = std::unique_ptr<CFuzzyDiscreteSet>;

// Built-in model indexes.
const int kZero = 0, kSmall = 1, kMedium = 2, kBig = 3;
const int kVery = 2, kDefault = 3, kRoughly = 5;

inline void expectDegrees(const std::vector<double>& expected, const CFuzzyDiscreteSet& set) {
  ASSERT_EQ(static_cast<int>(expected.size()), set.m_totalMembNum);
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(expected[i], set.m_values[i], 1e-12) << "index " << i;
}

// The same degrees bit for bit, on grids of the same size.
inline void expectSameDegrees(const CFuzzyDiscreteSet& expected, const CFuzzyDiscreteSet& actual) {
  ASSERT_EQ(expected.m_totalMembNum, actual.m_totalMembNum);
  for (int i = 0; i < expected.m_totalMembNum; ++i)
    EXPECT_EQ(expected.m_values[i], actual.m_values[i]) << "index " << i;
}

}  // namespace lingset_new_test

#endif
