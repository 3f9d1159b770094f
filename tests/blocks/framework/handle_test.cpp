// Handles on double signals: the round trip, the magic check, and pairs with
// the right magic number that name no live wrapper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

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

// The right magic number is not enough: a pair is a handle only when its
// element 0 is the address of a wrapper that exists. Anything else is
// refused as a signal that is no handle, without reading the address (and
// without an out-of-range conversion).
TEST(Handle, ForgedAddressesAreRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  kyn::WDouble value(1.0);
  const double plain = 0.0;  // an object, but no wrapper
  const double at = static_cast<double>(reinterpret_cast<std::int64_t>(&value));
  const double firsts[] = {std::numeric_limits<double>::quiet_NaN(),
                           inf,
                           -inf,
                           1e300,
                           -1e300,
                           9223372036854775808.0,
                           -8.0,
                           -1.0,
                           3.0,
                           12.0,
                           4096.0,
                           at + 8.0,
                           at - 16.0,
                           static_cast<double>(reinterpret_cast<std::int64_t>(&plain))};
  for (double first : firsts) {
    kyntest::TestSimStruct block;
    const double u[2] = {first, kyn::HANDLE_MAGIC};
    bool bad = false;
    EXPECT_EQ(kyn::decodeHandle(u, block.S(), &bad), nullptr) << first;
    EXPECT_TRUE(bad) << first;
    EXPECT_STREQ(block.status(), "Bad magic number.") << first;
  }
}

// Address 0 names no object: a node's empty output. It decodes as null with
// no error, for the node to report; so does anything that truncates to 0.
TEST(Handle, AddressZeroIsTheHandleOfNoObject) {
  for (double first : {0.0, -0.0, 0.5, -0.75}) {
    kyntest::TestSimStruct block;
    const double u[2] = {first, kyn::HANDLE_MAGIC};
    bool bad = false;
    EXPECT_EQ(kyn::decodeHandle(u, block.S(), &bad), nullptr) << first;
    EXPECT_FALSE(bad) << first;
    EXPECT_EQ(block.status(), nullptr) << first;
  }
}

// A handle outlives its object when the node that owned it is terminated;
// from then on it is refused, also when another wrapper is made meanwhile.
TEST(Handle, AHandleOfADestroyedWrapperIsRefused) {
  std::unique_ptr<kyn::WDouble> value(new kyn::WDouble(3.0));
  double y[2];
  kyn::encodeHandle(value.get(), y);
  {
    kyntest::TestSimStruct block;
    EXPECT_EQ(kyn::decodeHandle(y, block.S()), value.get());
  }
  value.reset();
  kyn::WDouble other(4.0);
  kyntest::TestSimStruct block;
  bool bad = false;
  if (y[0] != static_cast<double>(reinterpret_cast<std::int64_t>(&other))) {
    EXPECT_EQ(kyn::decodeHandle(y, block.S(), &bad), nullptr);
    EXPECT_TRUE(bad);
    EXPECT_STREQ(block.status(), "Bad magic number.");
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
