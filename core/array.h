// Growable arrays: every collection of the library. One contiguous buffer,
// amortised constant-time append, every index checked by an assertion. The
// arrays own their buffer only: what a pointer element points to belongs to
// whoever put it there (a rule base, a context, a parser), which frees it
// before it shrinks or destroys the array.
#ifndef KYN_ARRAY_H
#define KYN_ARRAY_H

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "support/kassert.h"

// Array of plain values (the library uses it with int). Elements are moved
// with block copies and never constructed or destroyed, hence the
// trivially-copyable requirement.
template <class T>
class CDynArray {
  static_assert(std::is_trivially_copyable<T>::value, "CDynArray moves its elements bytewise");

 public:
  CDynArray() : m_pData(nullptr), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}
  ~CDynArray() { delete[] m_pData; }

  // A copy of the buffer is made only on request (copy/append): an implicit
  // copy would share the buffer and free it twice.
  CDynArray(const CDynArray&) = delete;
  CDynArray& operator=(const CDynArray&) = delete;

  int getSize() const { return m_nSize; }

  T getAt(int nIndex) const {
    KYN_ASSERT(nIndex >= 0 && nIndex < m_nSize);
    return m_pData[nIndex];
  }

  void setAt(int nIndex, T newElement) {
    KYN_ASSERT(nIndex >= 0 && nIndex < m_nSize);
    m_pData[nIndex] = newElement;
  }

  // nGrowBy -1 keeps the growth step; 0 selects the automatic step (an
  // eighth of the size, between 4 and 1024 elements).
  void setSize(int nNewSize, int nGrowBy = -1);

  // Stores an element, growing the array when nIndex is at or past the end;
  // putAt(getSize(), e) appends.
  void putAt(int nIndex, T newElement);

  void insertAt(int nIndex, T newElement, int nCount = 1);
  // pNewArray is borrowed; its elements are copied, not the objects they
  // may point to.
  void insertAt(int nStartIndex, const CDynArray* pNewArray);

  // Returns the new size. The removed elements are forgotten, not freed.
  int removeAt(int nIndex, int nCount = 1);

  // Returns the index of the first appended element (the old size).
  int append(const CDynArray& src);
  void copy(const CDynArray& src);

  // Releases the capacity beyond the size.
  void shrink();

  T* m_pData;      // owned buffer (new[]); null while the capacity is 0
  int m_nSize;     // elements in use
  int m_nMaxSize;  // capacity
  int m_nGrowBy;   // growth step; 0 means automatic
};

// The array of untyped pointers that holds variables, rule values, user
// terms, rule rows and parser lists. The elements are borrowed pointers.
class CDynPtrArray : public CDynArray<void*> {
 public:
  CDynPtrArray() {}
};

// ---------------------------------------------------------------------------

template <class T>
void CDynArray<T>::setSize(int nNewSize, int nGrowBy) {
  KYN_ASSERT(nNewSize >= 0);
  if (nGrowBy != -1) m_nGrowBy = nGrowBy;

  if (nNewSize == 0) {
    delete[] m_pData;
    m_pData = nullptr;
    m_nSize = m_nMaxSize = 0;
    return;
  }

  if (m_pData == nullptr) {
    m_pData = new T[nNewSize];
    std::memset(static_cast<void*>(m_pData), 0, sizeof(T) * nNewSize);
    m_nSize = m_nMaxSize = nNewSize;
    return;
  }

  if (nNewSize <= m_nMaxSize) {
    if (nNewSize > m_nSize)
      std::memset(static_cast<void*>(m_pData + m_nSize), 0, sizeof(T) * (nNewSize - m_nSize));
    m_nSize = nNewSize;
    return;
  }

  int growBy = m_nGrowBy;
  if (growBy == 0) {
    // Grow in proportion to the size so that appends stay amortised O(1),
    // but never by less than 4 nor more than 1024 elements at once.
    growBy = m_nSize / 8;
    if (growBy < 4) growBy = 4;
    if (growBy > 1024) growBy = 1024;
  }
  // Summed in 64 bits: a capacity near INT_MAX must not wrap around.
  long long sum = static_cast<long long>(m_nMaxSize) + growBy;
  int nNewMax;
  if (nNewSize >= sum)
    nNewMax = nNewSize;
  else
    nNewMax = sum > 0x7fffffffLL ? 0x7fffffff : static_cast<int>(sum);
  KYN_ASSERT(nNewMax >= m_nMaxSize);

  // The new buffer is complete before the old one is touched, so a failed
  // allocation leaves the array as it was.
  T* pNewData = new T[nNewMax];
  std::memcpy(static_cast<void*>(pNewData), m_pData, sizeof(T) * m_nSize);
  KYN_ASSERT(nNewSize > m_nSize);
  std::memset(static_cast<void*>(pNewData + m_nSize), 0, sizeof(T) * (nNewSize - m_nSize));
  delete[] m_pData;
  m_pData = pNewData;
  m_nSize = nNewSize;
  m_nMaxSize = nNewMax;
}

template <class T>
void CDynArray<T>::putAt(int nIndex, T newElement) {
  KYN_ASSERT(nIndex >= 0);
  if (nIndex >= m_nSize) setSize(nIndex + 1);
  m_pData[nIndex] = newElement;
}

template <class T>
void CDynArray<T>::insertAt(int nIndex, T newElement, int nCount) {
  KYN_ASSERT(nIndex >= 0);
  KYN_ASSERT(nCount > 0);
  if (nIndex < m_nSize) {
    int nOldSize = m_nSize;
    setSize(m_nSize + nCount);
    std::memmove(static_cast<void*>(m_pData + nIndex + nCount), m_pData + nIndex,
                 sizeof(T) * (nOldSize - nIndex));
    std::memset(static_cast<void*>(m_pData + nIndex), 0, sizeof(T) * nCount);
  } else {
    setSize(nIndex + nCount);
  }
  KYN_ASSERT(nIndex + nCount <= m_nSize);
  for (int i = 0; i < nCount; ++i) m_pData[nIndex + i] = newElement;
}

template <class T>
void CDynArray<T>::insertAt(int nStartIndex, const CDynArray* pNewArray) {
  KYN_ASSERT(pNewArray != NULL);
  KYN_ASSERT(nStartIndex >= 0);
  int n = pNewArray->getSize();
  if (n == 0) return;
  if (pNewArray == this) {
    // Inserting an array into itself: the source moves while it is read,
    // so insert a snapshot of it.
    T* snapshot = new T[n];
    std::memcpy(static_cast<void*>(snapshot), m_pData, sizeof(T) * n);
    insertAt(nStartIndex, snapshot[0], n);
    for (int i = 0; i < n; ++i) setAt(nStartIndex + i, snapshot[i]);
    delete[] snapshot;
    return;
  }
  insertAt(nStartIndex, pNewArray->getAt(0), n);
  for (int i = 0; i < n; ++i) setAt(nStartIndex + i, pNewArray->getAt(i));
}

template <class T>
int CDynArray<T>::removeAt(int nIndex, int nCount) {
  KYN_ASSERT(nIndex >= 0);
  KYN_ASSERT(nCount >= 0);
  KYN_ASSERT(nIndex + nCount <= m_nSize);
  int nMoveCount = m_nSize - (nIndex + nCount);
  if (nMoveCount > 0)
    std::memmove(static_cast<void*>(m_pData + nIndex), m_pData + nIndex + nCount,
                 sizeof(T) * nMoveCount);
  m_nSize -= nCount;
  return m_nSize;
}

template <class T>
int CDynArray<T>::append(const CDynArray& src) {
  KYN_ASSERT(this != &src);
  int nOldSize = m_nSize;
  // Resized also for an empty source, like every other size change: an
  // empty array that appends nothing is set to size 0 and gives up its buffer.
  setSize(m_nSize + src.m_nSize);
  if (src.m_nSize > 0)
    std::memcpy(static_cast<void*>(m_pData + nOldSize), src.m_pData, sizeof(T) * src.m_nSize);
  return nOldSize;
}

template <class T>
void CDynArray<T>::copy(const CDynArray& src) {
  KYN_ASSERT(this != &src);
  setSize(src.m_nSize);
  if (src.m_nSize > 0)
    std::memcpy(static_cast<void*>(m_pData), src.m_pData, sizeof(T) * src.m_nSize);
}

template <class T>
void CDynArray<T>::shrink() {
  if (m_nSize == m_nMaxSize) return;
  T* pNewData = nullptr;
  if (m_nSize > 0) {
    pNewData = new T[m_nSize];
    std::memcpy(static_cast<void*>(pNewData), m_pData, sizeof(T) * m_nSize);
  }
  delete[] m_pData;
  m_pData = pNewData;
  m_nMaxSize = m_nSize;
}

// The two instances the library uses are compiled once, in array.cpp.
extern template class CDynArray<void*>;
extern template class CDynArray<int>;

#endif
