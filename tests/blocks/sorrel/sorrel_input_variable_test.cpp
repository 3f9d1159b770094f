// The value of the input variable block, without a host: the variable it
// builds over the dialog's interval and the range check of its construction.
#include <gtest/gtest.h>

#include <stdexcept>

#include "lingset/lingset_std.h"

#include "framework/input_variable.h"
#include "sorrel/sorrel_node.h"

namespace {

using kyn::Sorrel;

TEST(WInputVariable, BuildsTheVariableOverTheInterval) {
  kyn::WInputVariable value(-2.0, 5.0);
  EXPECT_EQ(value.m_value, -2.0);
  ASSERT_NE(value.m_variable, nullptr);
  EXPECT_STREQ(value.m_variable->m_name, "InputVar");
  EXPECT_EQ(value.m_variable->m_discretization, 301);
  EXPECT_EQ(value.m_variable->m_discretizationLeft, 0);
  EXPECT_EQ(value.m_variable->m_cells.getSize(), 0);
  CLinguisticSettings* context = dynamic_cast<CLinguisticSettings*>(value.m_variable->m_context);
  ASSERT_NE(context, nullptr);
  EXPECT_STREQ(context->getTypeName(), "linguistic");
  EXPECT_EQ(context->m_mainUniv.getBounds(0).low, -2.0);
  EXPECT_EQ(context->m_mainUniv.getBounds(0).high, 5.0);
}

TEST(WInputVariable, LowAboveHighIsOutOfRange) {
  try {
    kyn::WInputVariable value(3.0, 1.0);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Value out of range");
  }
  EXPECT_THROW(Sorrel(1.0, 0.0), std::runtime_error);
}

}  // namespace
