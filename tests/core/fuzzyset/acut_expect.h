// Checks of alpha-cuts shared by the universe and alpha-cut tests.
#ifndef KYN_TESTS_ACUT_EXPECT_H
#define KYN_TESTS_ACUT_EXPECT_H

#include <gtest/gtest.h>

#include "fuzzyset/universe.h"

// The cut is one one-dimensional interval [low, high] (equal to a few ulps).
inline void expectSingleInterval(const CACut& cut, double low, double high) {
  ASSERT_EQ(1, cut.m_intervalsN);
  ASSERT_EQ(1, cut.m_dim);
  EXPECT_DOUBLE_EQ(low, cut.interval(1, 1).low);
  EXPECT_DOUBLE_EQ(high, cut.interval(1, 1).high);
}

#endif
