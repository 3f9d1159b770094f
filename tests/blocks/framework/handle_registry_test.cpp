// The registry of live wrappers: every wrapper enters it when made and leaves
// it when destroyed, whatever its kind and however it was made (a copy
// included), and it is published in the MEX global workspace, where the
// other plug-ins of the process find it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "mex.h"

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

// The registry is plain data at an address that the global workspace holds
// as a 1-by-1 uint64, with the tag, version and size every copy checks.
TEST(HandleRegistry, IsPublishedInTheGlobalWorkspace) {
  kyn::WDouble value(2.0);
  const mxArray* variable = mexGetVariablePtr("global", kyn::detail::HANDLE_REGISTRY_VARIABLE);
  ASSERT_NE(variable, nullptr);
  ASSERT_EQ(mxGetClassID(variable), mxUINT64_CLASS);
  ASSERT_EQ(mxGetNumberOfElements(variable), 1u);
  const auto* data = reinterpret_cast<const kyn::detail::HandleRegistryData*>(
      static_cast<std::uintptr_t>(*static_cast<const std::uint64_t*>(mxGetData(variable))));
  EXPECT_EQ(data->tag, 0x6b796e68616e646cull);
  EXPECT_EQ(data->version, 1u);
  EXPECT_EQ(data->size, sizeof(kyn::detail::HandleRegistryData));
  EXPECT_EQ(data->count, liveWrapperCount());
  EXPECT_EQ(data->lock, 0u);
  // A power of two, at most half full.
  EXPECT_EQ(data->capacity & (data->capacity - 1), 0u);
  EXPECT_LE(2 * data->count, data->capacity);
  EXPECT_EQ(mexGetVariablePtr("base", kyn::detail::HANDLE_REGISTRY_VARIABLE), nullptr);
}

}  // namespace
