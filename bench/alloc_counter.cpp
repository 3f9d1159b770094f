// The counting allocator: each entry point forwards to glibc's own
// implementation (the __libc_ names it exports for exactly this use) and
// raises one counter. The benchmarks run on one thread, so a plain counter is
// enough; a relaxed atomic keeps it correct if a library starts a thread.
#include "alloc_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<unsigned long long> g_allocations{0};

void count() { g_allocations.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

namespace kynbench {

unsigned long long allocationCount() { return g_allocations.load(std::memory_order_relaxed); }

}  // namespace kynbench

extern "C" {

void* malloc(size_t size) {
  count();
  return __libc_malloc(size);
}

void* calloc(size_t count_, size_t size) {
  count();
  return __libc_calloc(count_, size);
}

void* realloc(void* block, size_t size) {
  // Growing in place is still one request to the allocator.
  count();
  return __libc_realloc(block, size);
}

void free(void* block) { __libc_free(block); }

void* memalign(size_t alignment, size_t size) {
  count();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  count();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  count();
  void* block = __libc_memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}

}  // extern "C"
