// The input variable node, without a host.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "block_testing.h"
#include "framework/w_double.h"
#include "sorrel/sorrel_node.h"

namespace {

using kyn::Sorrel;
using kyn::WDouble;
using kyn::WrapperBase;
using kyntest::processError;

// Wraps x as a double value and runs one processing step with it as the only input. Returns the
// step's error text, which is empty on success.
std::string feed(Sorrel& node, double x) {
  WDouble input(x);
  return processError(node, std::vector<WrapperBase*>(1, &input));
}

TEST(Sorrel, OutputIsTheInputVariable) {
  Sorrel node(0.0, 10.0);
  ASSERT_EQ(node.m_outputs.size(), 1u);
  EXPECT_EQ(node.m_outputs[0], node.m_inputVariable);
  EXPECT_EQ(node.m_inputVariable->m_value, 0.0);
}

TEST(Sorrel, AcceptsValuesInTheClosedInterval) {
  Sorrel node(-1.0, 3.0);
  // Both bounds are inclusive. The last entry is the largest double below 3.
  const double accepted[] = {-1.0, 3.0, 0.25, std::nextafter(3.0, 0.0)};
  for (double x : accepted) {
    EXPECT_EQ(feed(node, x), "") << x;
    EXPECT_EQ(node.m_inputVariable->m_value, x);
  }
}

TEST(Sorrel, RejectsValuesOutsideAndKeepsThePreviousOne) {
  Sorrel node(-1.0, 3.0);
  ASSERT_EQ(feed(node, 2.0), "");
  // Each value is just outside a bound, far outside it, or infinite. After every rejection the
  // variable still holds the 2.0 accepted before the loop.
  const double rejected[] = {std::nextafter(-1.0, -2.0), std::nextafter(3.0, 4.0), -1e300,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
  for (double x : rejected) {
    EXPECT_EQ(feed(node, x), "Value out of range") << x;
    EXPECT_EQ(node.m_inputVariable->m_value, 2.0);
  }
}

TEST(Sorrel, NaNPassesTheOrderedComparisons) {
  Sorrel node(0.0, 1.0);
  // Every comparison with NaN is false, so neither bound check rejects it and NaN is stored.
  EXPECT_EQ(feed(node, std::numeric_limits<double>::quiet_NaN()), "");
  EXPECT_TRUE(std::isnan(node.m_inputVariable->m_value));
}

TEST(Sorrel, DegenerateIntervalAcceptsItsOneValue) {
  // When low equals high, only exactly 4 passes.
  Sorrel node(4.0, 4.0);
  EXPECT_EQ(feed(node, 4.0), "");
  EXPECT_EQ(feed(node, 4.5), "Value out of range");
  EXPECT_EQ(feed(node, 3.5), "Value out of range");
}

TEST(Sorrel, WrongCountAndWrongType) {
  Sorrel node(0.0, 1.0);
  // The count is checked before the type, so zero inputs and two inputs give the same message.
  EXPECT_EQ(processError(node, {}), "Wrong number of input values [class Sorrel]");
  WDouble a(0.5);
  WDouble b(0.5);
  EXPECT_EQ(processError(node, {&a, &b}), "Wrong number of input values [class Sorrel]");
  // An input of another wrapper type, or a null pointer, is reported by naming the expected type
  // and then the received one.
  kyn::WInputVariable other(0.0, 1.0);
  EXPECT_EQ(processError(node, std::vector<WrapperBase*>(1, &other)),
            "'FN3kyn7WDoubleEvE' value expected. Received 'N3kyn14WInputVariableE'");
  EXPECT_EQ(processError(node, std::vector<WrapperBase*>(1, nullptr)),
            "'FN3kyn7WDoubleEvE' value expected. Received 'null'");
}

}  // namespace
