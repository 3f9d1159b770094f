// Counts the heap allocations of the whole process, so that a benchmark can
// report how many blocks one call takes from the heap. Linking
// alloc_counter.cpp into a program replaces malloc and its relatives with
// counting wrappers around the C library's own allocator; operator new of the
// C++ library allocates through malloc, so it is counted too.
#ifndef KYN_BENCH_ALLOC_COUNTER_H
#define KYN_BENCH_ALLOC_COUNTER_H

namespace kynbench {

// Heap allocations (malloc, calloc, realloc of a new block, aligned forms)
// made by the process so far.
unsigned long long allocationCount();

}  // namespace kynbench

#endif
