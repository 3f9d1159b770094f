#include "framework/detail/handle_registry.h"

#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "mex.h"

#include "framework/wrapper_base.h"

namespace kyn::detail {

const char* const HANDLE_REGISTRY_VARIABLE = "kyn_handle_registry_1";

namespace {

const std::uint64_t kFirstCapacity = 64;
const std::uint64_t kNotFound = ~std::uint64_t{0};

// This copy's view of the shared registry, found or made once and then kept:
// the registry is never freed, so the pointer stays good. Atomic, since two
// threads of a host may find it at once.
std::atomic<HandleRegistryData*> g_registry{nullptr};

bool ofThisLayout(const HandleRegistryData* registry) {
  return registry->tag == HANDLE_REGISTRY_TAG && registry->version == HANDLE_REGISTRY_VERSION &&
         registry->size == sizeof(HandleRegistryData);
}

// The registry whose address the global workspace holds, or null.
HandleRegistryData* published() {
  const mxArray* variable = mexGetVariablePtr("global", HANDLE_REGISTRY_VARIABLE);
  if (variable == nullptr || mxGetClassID(variable) != mxUINT64_CLASS || mxIsComplex(variable) ||
      mxGetNumberOfElements(variable) != 1)
    return nullptr;
  const std::uint64_t address = *static_cast<const std::uint64_t*>(mxGetData(variable));
  return reinterpret_cast<HandleRegistryData*>(static_cast<std::uintptr_t>(address));
}

// Makes an empty registry and publishes it; returns the registry the
// workspace holds afterwards (another thread's, should it have come first).
HandleRegistryData* publishNew() {
  auto* made = static_cast<HandleRegistryData*>(std::calloc(1, sizeof(HandleRegistryData)));
  if (made == nullptr) throw std::bad_alloc();
  made->tag = HANDLE_REGISTRY_TAG;
  made->version = HANDLE_REGISTRY_VERSION;
  made->size = sizeof(HandleRegistryData);
  mxArray* variable = mxCreateNumericMatrix(1, 1, mxUINT64_CLASS, mxREAL);
  *static_cast<std::uint64_t*>(mxGetData(variable)) = reinterpret_cast<std::uintptr_t>(made);
  mexPutVariable("global", HANDLE_REGISTRY_VARIABLE, variable);
  mxDestroyArray(variable);
  HandleRegistryData* now = published();
  if (now != made) std::free(made);
  return now;
}

// The process's registry, found in the workspace or, with create, made
// there. Null when there is none (and create is false) or when the
// workspace names one of another layout.
HandleRegistryData* registry(bool create) {
  HandleRegistryData* kept = g_registry.load(std::memory_order_acquire);
  if (kept != nullptr) return kept;
  HandleRegistryData* found = published();
  if (found == nullptr && create) found = publishNew();
  if (found == nullptr || !ofThisLayout(found)) return nullptr;
  g_registry.store(found, std::memory_order_release);
  return found;
}

// Holds the registry's lock for its scope.
class Hold {
 public:
  explicit Hold(HandleRegistryData* registry) : m_lock(&registry->lock) {
    while (__atomic_exchange_n(m_lock, 1u, __ATOMIC_ACQUIRE) != 0u) sched_yield();
  }
  ~Hold() { __atomic_store_n(m_lock, 0u, __ATOMIC_RELEASE); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  std::uint32_t* m_lock;  // borrowed from the registry
};

std::uint64_t keyOf(const void* address) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
}

// The slot where a key's probe starts: the high bits of the key times the
// golden ratio, as many as the table has index bits. Part of the layout:
// every copy must place a key where the others look for it.
std::uint64_t homeSlot(std::uint64_t key, std::uint64_t capacity) {
  const int bits = __builtin_ctzll(capacity);
  return (key * 0x9E3779B97F4A7C15ull) >> (64 - bits);
}

std::uint64_t findSlot(const HandleRegistryData* r, std::uint64_t key) {
  // 0 marks a free slot and is no wrapper's address.
  if (r->capacity == 0 || key == 0) return kNotFound;
  const std::uint64_t mask = r->capacity - 1;
  for (std::uint64_t i = homeSlot(key, r->capacity);; i = (i + 1) & mask) {
    if (r->slots[i] == key) return i;
    if (r->slots[i] == 0) return kNotFound;
  }
}

void place(std::uint64_t* slots, std::uint64_t capacity, std::uint64_t key) {
  std::uint64_t i = homeSlot(key, capacity);
  while (slots[i] != 0) i = (i + 1) & (capacity - 1);
  slots[i] = key;
}

// Doubles the table, so that it stays at most half full.
void grow(HandleRegistryData* r) {
  const std::uint64_t capacity = r->capacity == 0 ? kFirstCapacity : 2 * r->capacity;
  auto* slots = static_cast<std::uint64_t*>(std::calloc(capacity, sizeof(std::uint64_t)));
  if (slots == nullptr) throw std::bad_alloc();
  for (std::uint64_t i = 0; i < r->capacity; ++i) {
    if (r->slots[i] != 0) place(slots, capacity, r->slots[i]);
  }
  std::free(r->slots);
  r->slots = slots;
  r->capacity = capacity;
}

// Empties slot i and moves later keys of its run back, so that every key
// stays reachable from its home slot without marks for removed keys.
void erase(HandleRegistryData* r, std::uint64_t i) {
  const std::uint64_t mask = r->capacity - 1;
  std::uint64_t hole = i;
  for (std::uint64_t j = (i + 1) & mask; r->slots[j] != 0; j = (j + 1) & mask) {
    const std::uint64_t home = homeSlot(r->slots[j], r->capacity);
    // The key at j may fill the hole unless its home lies cyclically in
    // (hole, j].
    const bool staysPut = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (!staysPut) {
      r->slots[hole] = r->slots[j];
      hole = j;
    }
  }
  r->slots[hole] = 0;
  --r->count;
}

}  // namespace

void enterHandleRegistry(const void* wrapper) {
  HandleRegistryData* r = registry(true);
  if (r == nullptr) {
    throw std::runtime_error(std::string("The global variable ") + HANDLE_REGISTRY_VARIABLE +
                             " holds no handle registry of this version.");
  }
  const std::uint64_t key = keyOf(wrapper);
  Hold hold(r);
  if (findSlot(r, key) != kNotFound) return;
  if (2 * (r->count + 1) > r->capacity) grow(r);
  place(r->slots, r->capacity, key);
  ++r->count;
}

void leaveHandleRegistry(const void* wrapper) noexcept {
  // The wrapper may be destroyed by another plug-in than the one that made
  // it; this copy then finds the registry now.
  HandleRegistryData* r = registry(false);
  if (r == nullptr) return;
  Hold hold(r);
  const std::uint64_t i = findSlot(r, keyOf(wrapper));
  if (i != kNotFound) erase(r, i);
}

bool isLiveWrapper(const void* address) {
  HandleRegistryData* r = registry(false);
  if (r == nullptr) return false;
  Hold hold(r);
  return findSlot(r, keyOf(address)) != kNotFound;
}

std::uint64_t liveWrapperCount() {
  HandleRegistryData* r = registry(false);
  if (r == nullptr) return 0;
  Hold hold(r);
  return r->count;
}

}  // namespace kyn::detail
