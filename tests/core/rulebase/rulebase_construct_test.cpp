// The rule-base constructors that build variables of their own hand every
// context and variable over to its owner only once it is complete: when any
// allocation on the way fails, the constructor throws and leaves nothing
// allocated behind.
//
// This program replaces the global allocation functions so that the n-th
// allocation of a construction can be made to fail, and counts the blocks
// they hand out. Texts copied with strdup are not counted; the
// AddressSanitizer build's leak check covers them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "fuzzyset/universe.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_fixture.h"

namespace {

// Allocations still to succeed before the one that fails; -1 for none.
long g_allocationsBeforeFailure = -1;
// Blocks handed out by operator new and not yet deleted.
long g_liveBlocks = 0;

void* allocate(std::size_t size) {
  if (g_allocationsBeforeFailure >= 0 && g_allocationsBeforeFailure-- == 0) throw std::bad_alloc();
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  ++g_liveBlocks;
  return p;
}

void deallocate(void* p) {
  if (p == nullptr) return;
  --g_liveBlocks;
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { deallocate(p); }
void operator delete[](void* p) noexcept { deallocate(p); }
void operator delete(void* p, std::size_t) noexcept { deallocate(p); }
void operator delete[](void* p, std::size_t) noexcept { deallocate(p); }

namespace {

using namespace rulebase_test;

// Runs build (which constructs and destroys a rule base) once to create the
// process-wide objects it uses, then again with its first, second, ...
// allocation failing, until a run no longer reaches the failing allocation.
// Every failed run must throw and leave no block behind.
template <class Build>
void expectNoLeakWhenAnAllocationFails(Build build) {
  build();
  for (long n = 0;; ++n) {
    const long before = g_liveBlocks;
    bool threw = false;
    g_allocationsBeforeFailure = n;
    try {
      build();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool failureReached = g_allocationsBeforeFailure < 0;
    g_allocationsBeforeFailure = -1;
    if (!failureReached) break;
    EXPECT_TRUE(threw) << "allocation " << n;
    EXPECT_EQ(before, g_liveBlocks) << "allocation " << n;
  }
}

}  // namespace

TEST(RuleBaseConstructionUnderFailingAllocation, NamesAndRolesLeakNothing) {
  char n0[] = "speed", n1[] = "ignored", n2[] = "force", n3[] = "error";
  char* names[] = {n0, n1, n2, n3};
  int roles[] = {0, 2, 1, 0};
  CInterval bounds[] = {{0, 10}, {0, 1}, {0, 5}, {-2, 3}};
  CUniverse ranges(bounds, 4);
  expectNoLeakWhenAnAllocationFails(
      [&] { CRuleBase rb(model(), 2, 2, names, roles, &ranges, 11); });
}

TEST(RuleBaseConstructionUnderFailingAllocation, StartingRuleBasesLeakNothing) {
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    expectNoLeakWhenAnAllocationFails([&] { CRuleBase rb(type, model()); });
  }
}
