// A discrete set of its own kind that maps its indexes: it keeps its degrees
// back to front and answers valueAt accordingly. Code that reads the stored
// array instead of valueAt sees the grid reversed.
#ifndef KYN_TESTS_FUZZYSET_REVERSED_SET_H
#define KYN_TESTS_FUZZYSET_REVERSED_SET_H

#include <stdexcept>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"

class ReversedSet : public CFuzzyDiscreteSet {
 public:
  // degrees in grid order, over [low, high].
  ReversedSet(const std::vector<double>& degrees, double low, double high)
      : CFuzzyDiscreteSet(static_cast<int>(degrees.size()), nullptr, low, high) {
    m_values = new double[degrees.size()];
    for (std::size_t i = 0; i < degrees.size(); ++i) m_values[degrees.size() - 1 - i] = degrees[i];
  }

  double valueAt(const int* index) const override {
    if (index[0] < 0 || index[0] >= m_totalMembNum)
      throw std::runtime_error("assertion failed: index[i] < m_membNum[i]");
    return m_values[m_totalMembNum - 1 - index[0]];
  }
};

#endif
