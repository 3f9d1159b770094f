/*
 * Checks CDynPtrArray, a growable array of untyped pointers, and CDynArray<int>, which follows the
 * same design over values. The tests cover size and capacity growth, zero-filling of gaps, insert,
 * remove, append, copy and shrink, and the kyn assertions raised on bad arguments. Elements are
 * fake pointers that are never dereferenced, so contents compare as plain values. m_pData,
 * m_nMaxSize and m_nGrowBy are read directly to check allocation.
 */
#include "array.h"

#include <gtest/gtest.h>

#include <vector>

#include "assert_throw.h"

namespace {

// Distinct fake element pointers; the array never dereferences them.
void* P(int i) { return reinterpret_cast<void*>(static_cast<intptr_t>(0x1000 + 16 * i)); }

// Copies the elements in order, so whole contents can be compared with one EXPECT_EQ.
std::vector<void*> contents(const CDynPtrArray& a) {
  std::vector<void*> v;
  for (int i = 0; i < a.getSize(); ++i) v.push_back(a.getAt(i));
  return v;
}

// Filling 0..3 with putAt leaves a capacity of 5: 1 for the first element, then 1 + 4 for the
// second.
CDynPtrArray* makeABCD(CDynPtrArray& a) {
  for (int i = 0; i < 4; ++i) a.putAt(i, P(i));
  return &a;
}

}  // namespace

TEST(DynPtrArray, StartsEmpty) {
  // A new array has no buffer, and a step of 0 selects the automatic growth step.
  CDynPtrArray a;
  EXPECT_EQ(0, a.getSize());
  EXPECT_EQ(nullptr, a.m_pData);
  EXPECT_EQ(0, a.m_nMaxSize);
  EXPECT_EQ(0, a.m_nGrowBy);
}

TEST(DynPtrArray, PutAtAllocatesExactlyThenGrowsByMinimumStep) {
  CDynPtrArray a;
  // The first allocation is exact. The second element grows capacity by size / 8 = 0, raised to 4,
  // giving 1 + 4 = 5.
  a.putAt(0, P(0));
  EXPECT_EQ(1, a.getSize());
  EXPECT_EQ(1, a.m_nMaxSize);
  a.putAt(1, P(1));
  EXPECT_EQ(2, a.getSize());
  EXPECT_EQ(5, a.m_nMaxSize);
  EXPECT_EQ((std::vector<void*>{P(0), P(1)}), contents(a));
}

TEST(DynPtrArray, PutAtPastEndZeroFillsTheGap) {
  CDynPtrArray a;
  a.putAt(10, P(1));
  ASSERT_EQ(11, a.getSize());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(nullptr, a.getAt(i));
  EXPECT_EQ(P(1), a.getAt(10));
}

// Automatic growth step: size / 8, clamped to [4, 1024]; an explicit step is
// used as is unless the requested size is larger.
TEST(DynPtrArray, GrowthPolicy) {
  struct Case {
    int size;
    int growBy;
    int request;
    int expectedCapacity;
  } cases[] = {
      {100, 0, 101, 112},                          // 100 / 8 = 12
      {8192, 0, 8193, 9216},                       // clamped to 1024
      {20000, 0, 20001, 21024}, {16, 0, 17, 20},   // 16 / 8 = 2, raised to 4
      {30, 10, 31, 40},         {30, 10, 55, 55},  // straight to the request
  };
  // Traces: 100 + 100/8 = 112; 8192 + 1024 = 9216; 20000 + 1024 = 21024 since 2500 is clamped; 16
  // + 4 = 20. With step 10, 30 grows to 40, but a request of 55 exceeds 40 and is allocated as is.
  // The first setSize allocates exactly, as the ASSERT shows.
  for (const Case& c : cases) {
    CDynPtrArray a;
    a.setSize(c.size, c.growBy);
    ASSERT_EQ(c.size, a.m_nMaxSize);
    a.setSize(c.request);
    EXPECT_EQ(c.expectedCapacity, a.m_nMaxSize) << c.size << " " << c.request;
    EXPECT_EQ(c.request, a.getSize());
  }
}

TEST(DynPtrArray, ShrinkingSizeKeepsCapacityAndRegrowthZeroes) {
  CDynPtrArray a;
  a.setSize(10);
  for (int i = 0; i < 10; ++i) a.setAt(i, P(i));
  // Shrinking keeps the buffer. Growing again zeroes slots 3..5 even though they still held
  // P(3)..P(5).
  a.setSize(3);
  EXPECT_EQ(3, a.getSize());
  EXPECT_EQ(10, a.m_nMaxSize);
  a.setSize(6);
  EXPECT_EQ(P(2), a.getAt(2));
  for (int i = 3; i < 6; ++i) EXPECT_EQ(nullptr, a.getAt(i));
}

TEST(DynPtrArray, SetSizeZeroReleasesBufferButKeepsStep) {
  CDynPtrArray a;
  a.setSize(5, 7);
  // Size 0 frees the buffer, but the growth step is kept for later growth.
  a.setSize(0);
  EXPECT_EQ(nullptr, a.m_pData);
  EXPECT_EQ(0, a.m_nMaxSize);
  EXPECT_EQ(7, a.m_nGrowBy);
  a.setSize(0, 3);  // the step is stored even when the size is 0
  EXPECT_EQ(3, a.m_nGrowBy);
}

TEST(DynPtrArray, InsertCopiesInsideAndPastTheEnd) {
  CDynPtrArray a;
  makeABCD(a);
  // insertAt(index, value, count) puts count copies at index and shifts the rest up. An index past
  // the end pads the gap with nulls.
  a.insertAt(2, P(9), 3);
  EXPECT_EQ((std::vector<void*>{P(0), P(1), P(9), P(9), P(9), P(2), P(3)}), contents(a));

  CDynPtrArray b;
  makeABCD(b);
  b.insertAt(6, P(9), 2);
  EXPECT_EQ((std::vector<void*>{P(0), P(1), P(2), P(3), nullptr, nullptr, P(9), P(9)}),
            contents(b));
}

TEST(DynPtrArray, InsertArray) {
  CDynPtrArray a, other, empty;
  makeABCD(a);
  other.putAt(0, P(7));
  other.putAt(1, P(8));
  // The other array's elements are inserted in order at index 1. An empty array inserts nothing,
  // and a null one raises the assertion.
  a.insertAt(1, &other);
  EXPECT_EQ((std::vector<void*>{P(0), P(7), P(8), P(1), P(2), P(3)}), contents(a));
  a.insertAt(0, &empty);
  EXPECT_EQ(6, a.getSize());
  EXPECT_KYN_ASSERT(a.insertAt(0, static_cast<CDynPtrArray*>(nullptr)), "pNewArray != NULL");
}

TEST(DynPtrArray, InsertArrayIntoItselfInsertsASnapshot) {
  CDynPtrArray a;
  a.putAt(0, P(0));
  a.putAt(1, P(1));
  // Inserting the array into itself inserts its contents as they were before the call.
  a.insertAt(1, &a);
  EXPECT_EQ((std::vector<void*>{P(0), P(0), P(1), P(1)}), contents(a));
}

TEST(DynPtrArray, RemoveAt) {
  CDynPtrArray a;
  makeABCD(a);
  // removeAt returns the size after removal. Removing 0 elements changes nothing and returns 4.
  EXPECT_EQ(4, a.removeAt(1, 0));
  EXPECT_EQ(2, a.removeAt(1, 2));
  EXPECT_EQ((std::vector<void*>{P(0), P(3)}), contents(a));
  EXPECT_EQ(1, a.removeAt(1, 1));  // last element: nothing moves
  EXPECT_EQ((std::vector<void*>{P(0)}), contents(a));
  EXPECT_EQ(5, a.m_nMaxSize);  // removing never releases capacity
}

TEST(DynPtrArray, AppendCopyAndShrink) {
  CDynPtrArray a, b;
  makeABCD(a);
  b.putAt(0, P(5));
  // append returns the index of the first appended element, which is b's old size 1.
  EXPECT_EQ(1, b.append(a));
  EXPECT_EQ((std::vector<void*>{P(5), P(0), P(1), P(2), P(3)}), contents(b));

  a.copy(b);
  EXPECT_EQ(contents(b), contents(a));
  a.setSize(2);
  // shrink cuts capacity down to the size, and at size 0 it frees the buffer.
  a.shrink();
  EXPECT_EQ(2, a.m_nMaxSize);
  EXPECT_EQ((std::vector<void*>{P(5), P(0)}), contents(a));
  a.setSize(0);
  a.shrink();
  EXPECT_EQ(nullptr, a.m_pData);
}

// append resizes with setSize(old size + source size) whatever the source:
// an empty array that appends an empty one is set to size 0 and releases its
// buffer; a non-empty one is left as it was.
TEST(DynPtrArray, AppendOfAnEmptyArray) {
  CDynPtrArray a, empty;
  makeABCD(a);
  EXPECT_EQ(4, a.append(empty));
  EXPECT_EQ((std::vector<void*>{P(0), P(1), P(2), P(3)}), contents(a));
  EXPECT_EQ(5, a.m_nMaxSize);

  // After removing all elements, capacity is still 5, so the following append of an empty array is
  // what releases the buffer.
  a.removeAt(0, 4);
  ASSERT_EQ(5, a.m_nMaxSize);
  EXPECT_EQ(0, a.append(empty));
  EXPECT_EQ(nullptr, a.m_pData);
  EXPECT_EQ(0, a.m_nMaxSize);
  EXPECT_EQ(0, a.getSize());
}

TEST(DynPtrArray, Assertions) {
  CDynPtrArray a;
  makeABCD(a);
  EXPECT_KYN_ASSERT(a.getAt(4), "nIndex >= 0 && nIndex < m_nSize");
  EXPECT_KYN_ASSERT(a.getAt(-1), "nIndex >= 0 && nIndex < m_nSize");
  EXPECT_KYN_ASSERT(a.setAt(4, P(0)), "nIndex >= 0 && nIndex < m_nSize");
  EXPECT_KYN_ASSERT(a.putAt(-1, P(0)), "nIndex >= 0");
  EXPECT_KYN_ASSERT(a.setSize(-1), "nNewSize >= 0");
  EXPECT_KYN_ASSERT(a.insertAt(0, P(0), 0), "nCount > 0");
  EXPECT_KYN_ASSERT(a.insertAt(-1, P(0), 1), "nIndex >= 0");
  EXPECT_KYN_ASSERT(a.removeAt(3, 2), "nIndex + nCount <= m_nSize");
  EXPECT_KYN_ASSERT(a.removeAt(0, -1), "nCount >= 0");
  EXPECT_KYN_ASSERT(a.append(a), "this != &src");
  EXPECT_KYN_ASSERT(a.copy(a), "this != &src");
  // Every call above failed its assertion before changing anything, so the size is still 4.
  EXPECT_EQ(4, a.getSize());
}

TEST(DynArrayInt, SameDesignOverValues) {
  CDynArray<int> a;
  // The gap before index 2 is zero-filled. The next growth gives 3 + the minimum step 4 = 7.
  a.putAt(2, 7);
  EXPECT_EQ(3, a.getSize());
  EXPECT_EQ(0, a.getAt(0));
  EXPECT_EQ(7, a.getAt(2));
  a.putAt(3, 8);
  EXPECT_EQ(7, a.m_nMaxSize);  // 3 + minimum step 4
  EXPECT_EQ(3, a.removeAt(0, 1));
  EXPECT_EQ(0, a.getAt(0));
  EXPECT_EQ(7, a.getAt(1));
  EXPECT_EQ(8, a.getAt(2));
  EXPECT_KYN_ASSERT(a.getAt(3), "nIndex >= 0 && nIndex < m_nSize");
}

TEST(DynPtrArray, ManyAppendsKeepEveryElement) {
  CDynPtrArray a;
  // 20000 appends exercise repeated growth. Since the step is at most 1024, spare capacity stays
  // within 1024. Every 997th element is spot-checked.
  for (int i = 0; i < 20000; ++i) a.putAt(a.getSize(), P(i));
  ASSERT_EQ(20000, a.getSize());
  for (int i = 0; i < 20000; i += 997) EXPECT_EQ(P(i), a.getAt(i));
  EXPECT_LE(a.m_nMaxSize - a.getSize(), 1024);
}
