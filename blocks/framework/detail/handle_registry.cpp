// The one copy of the registry in the process: this file alone makes up
// libkynhandles.so, whose version script (handle_registry.map) exports its
// four functions and nothing else.
#include "framework/detail/handle_registry.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_set>

namespace kyn::detail {

namespace {

struct Registry {
  std::mutex lock;
  std::unordered_set<std::uintptr_t> live;  // addresses of the live wrappers
};

// Made by the first caller under the guard of a function-local static (the
// others wait for it); null while there is no room to make it, and made by a
// later call then. Never destroyed: a wrapper that a plug-in's static object
// holds may leave while the process shuts down.
Registry* registry() noexcept {
  try {
    static Registry* const made = new Registry();
    return made;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::uintptr_t keyOf(const void* address) { return reinterpret_cast<std::uintptr_t>(address); }

}  // namespace

bool enterHandleRegistry(const void* wrapper) noexcept {
  Registry* r = registry();
  if (r == nullptr) return false;
  try {
    const std::lock_guard<std::mutex> hold(r->lock);
    r->live.insert(keyOf(wrapper));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void leaveHandleRegistry(const void* wrapper) noexcept {
  Registry* r = registry();
  if (r == nullptr) return;
  const std::lock_guard<std::mutex> hold(r->lock);
  r->live.erase(keyOf(wrapper));
}

bool isLiveWrapper(const void* address) noexcept {
  Registry* r = address == nullptr ? nullptr : registry();
  if (r == nullptr) return false;
  const std::lock_guard<std::mutex> hold(r->lock);
  return r->live.count(keyOf(address)) != 0;
}

std::uint64_t liveWrapperCount() noexcept {
  Registry* r = registry();
  if (r == nullptr) return 0;
  const std::lock_guard<std::mutex> hold(r->lock);
  return r->live.size();
}

}  // namespace kyn::detail
