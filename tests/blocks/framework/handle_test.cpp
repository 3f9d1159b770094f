// Handles on double signals: the round trip, the magic check and pairs that
// cannot carry an object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "framework/handle.h"
#include "framework/test_simstruct.h"
#include "framework/w_double.h"

namespace {

using kyn::WrapperBase;

TEST(Handle, MagicHasTheAgreedBits) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &kyn::HANDLE_MAGIC, sizeof bits);
  EXPECT_EQ(bits, 0x425249567D92C000ull);
}

TEST(Handle, RoundTripGivesTheSameObject) {
  kyntest::TestSimStruct block;
  kyn::WDouble value(2.5);
  double y[2];
  kyn::encodeHandle(&value, y);
  EXPECT_EQ(y[1], 314159265355.0);
  EXPECT_EQ(y[0], static_cast<double>(reinterpret_cast<std::int64_t>(&value)));
  bool bad = false;
  EXPECT_EQ(kyn::decodeHandle(y, block.S(), &bad), &value);
  EXPECT_FALSE(bad);
  EXPECT_EQ(block.status(), nullptr);
}

TEST(Handle, NullObjectEncodesAsAddressZero) {
  kyntest::TestSimStruct block;
  double y[2];
  kyn::encodeHandle(nullptr, y);
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(kyn::decodeHandle(y, block.S()), nullptr);
  EXPECT_EQ(block.status(), nullptr);
}

TEST(Handle, AnyOtherSecondElementIsABadMagicNumber) {
  kyn::WDouble value(1.0);
  const double address = static_cast<double>(reinterpret_cast<std::int64_t>(&value));
  const double seconds[] = {314159265355.5,
                            314159265354.0,
                            0.0,
                            -314159265355.0,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
  for (double second : seconds) {
    kyntest::TestSimStruct block;
    const double u[2] = {address, second};
    bool bad = false;
    EXPECT_EQ(kyn::decodeHandle(u, block.S(), &bad), nullptr) << second;
    EXPECT_TRUE(bad) << second;
    ASSERT_NE(block.status(), nullptr);
    EXPECT_STREQ(block.status(), "Bad magic number.");
  }
}

TEST(Handle, GroundedPairIsABadMagicNumber) {
  kyntest::TestSimStruct block;
  const double u[2] = {0.0, 0.0};
  EXPECT_EQ(kyn::decodeHandle(u, block.S()), nullptr);
  EXPECT_STREQ(block.status(), "Bad magic number.");
}

TEST(Handle, BadMagicFlagCollectsSeveralPairs) {
  kyntest::TestSimStruct block;
  kyn::WDouble value(1.0);
  double good[2];
  kyn::encodeHandle(&value, good);
  const double badPair[2] = {1.0, 2.0};
  bool bad = false;
  kyn::decodeHandle(badPair, block.S(), &bad);
  EXPECT_EQ(kyn::decodeHandle(good, block.S(), &bad), &value);
  EXPECT_TRUE(bad);
}

// A forged pair with the right magic and an element 0 that no object can
// have as address decodes as null rather than as a wild pointer (and without
// an out-of-range conversion).
TEST(Handle, ImpossibleAddressesDecodeAsNull) {
  const double inf = std::numeric_limits<double>::infinity();
  const double firsts[] = {std::numeric_limits<double>::quiet_NaN(),
                           inf,
                           -inf,
                           1e300,
                           -1e300,
                           9223372036854775808.0,
                           -8.0,
                           0.5,
                           3.0,
                           12.0};
  for (double first : firsts) {
    kyntest::TestSimStruct block;
    const double u[2] = {first, kyn::HANDLE_MAGIC};
    bool bad = false;
    EXPECT_EQ(kyn::decodeHandle(u, block.S(), &bad), nullptr) << first;
    EXPECT_FALSE(bad) << first;
    EXPECT_EQ(block.status(), nullptr) << first;
  }
}

TEST(Handle, FractionalAddressIsTruncatedTowardZero) {
  kyntest::TestSimStruct block;
  kyn::WDouble value(1.0);
  const double u[2] = {static_cast<double>(reinterpret_cast<std::int64_t>(&value)) + 0.75,
                       kyn::HANDLE_MAGIC};
  EXPECT_EQ(kyn::decodeHandle(u, block.S()), &value);
}

}  // namespace
