// The registry of live wrappers: every wrapper enters it when made and leaves
// it when destroyed, whatever its kind and however it was made (a copy
// included), also when threads of a host do so at once (CI runs this
// program under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "framework/detail/handle_registry.h"
#include "framework/inference_result.h"
#include "framework/w_double.h"

namespace {

using kyn::detail::isLiveWrapper;
using kyn::detail::liveWrapperCount;

// Enough wrappers to make the table grow several times and to put many keys
// into one run, so that removals must move keys back.
TEST(HandleRegistry, HoldsExactlyTheWrappersThatExist) {
  const std::uint64_t before = liveWrapperCount();
  std::vector<std::unique_ptr<kyn::WDouble>> values;
  for (int i = 0; i < 5000; ++i) values.emplace_back(new kyn::WDouble(i));
  EXPECT_EQ(liveWrapperCount(), before + 5000);
  for (const auto& v : values) ASSERT_TRUE(isLiveWrapper(v.get()));

  // Every other one destroyed, then every third of the rest.
  std::vector<const void*> gone;
  for (std::size_t i = 0; i < values.size(); i += 2) {
    gone.push_back(values[i].get());
    values[i].reset();
  }
  for (std::size_t i = 1; i < values.size(); i += 6) {
    gone.push_back(values[i].get());
    values[i].reset();
  }
  std::size_t alive = 0;
  for (const auto& v : values) {
    if (!v) continue;
    ++alive;
    ASSERT_TRUE(isLiveWrapper(v.get()));
  }
  EXPECT_EQ(liveWrapperCount(), before + alive);
  // An address may be taken again by a wrapper made since; the others are
  // gone from the registry.
  std::size_t refused = 0;
  for (const void* p : gone) refused += !isLiveWrapper(p);
  EXPECT_EQ(refused, gone.size());

  values.clear();
  EXPECT_EQ(liveWrapperCount(), before);
}

TEST(HandleRegistry, EveryKindAndEveryCopyIsEntered) {
  kyn::WInferenceResult result;
  kyn::WDouble original(1.5);
  kyn::WDouble copy(original);
  EXPECT_TRUE(isLiveWrapper(static_cast<kyn::WrapperBase*>(&result)));
  EXPECT_TRUE(isLiveWrapper(static_cast<kyn::WrapperBase*>(&original)));
  EXPECT_TRUE(isLiveWrapper(static_cast<kyn::WrapperBase*>(&copy)));
  copy = original;  // assignment changes no identity
  EXPECT_TRUE(isLiveWrapper(static_cast<kyn::WrapperBase*>(&copy)));
  const double plain = 0.0;
  EXPECT_FALSE(isLiveWrapper(&plain));
  EXPECT_FALSE(isLiveWrapper(nullptr));
}

// Threads of a host make, look up and destroy wrappers at once: each finds
// its own live, and the count comes back when all are gone.
TEST(HandleRegistry, ThreadsUseItAtOnce) {
  const std::uint64_t before = liveWrapperCount();
  const int threads = 8;
  const int rounds = 300;
  std::atomic<int> wrong{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&wrong] {
      for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<kyn::WDouble>> values;
        for (int i = 0; i < 20; ++i) values.emplace_back(new kyn::WDouble(i));
        for (const auto& v : values) wrong += !isLiveWrapper(v.get());
        // Half destroyed: the rest stay live whatever the others do.
        values.resize(values.size() / 2);
        for (const auto& v : values) wrong += !isLiveWrapper(v.get());
      }
    });
  }
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(liveWrapperCount(), before);
}

}  // namespace
