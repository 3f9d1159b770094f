// Reference-counted sharing for objects without a single owner: expression
// trees, hedges and atomic terms, expression records, hedge models and fuzzy
// sets. The count lives in a separately allocated atomic int so that the
// pointer itself stays two plain words. The count is atomic because objects
// such as the default hedge model and its hedges are shared by rule bases
// that different threads load and evaluate at the same time: copies and
// releases of pointers to one object may happen on several threads at once.
// The pointer objects themselves are not: one CountedPtr (as any other
// object) is changed by one thread at a time.
#ifndef KYN_COUNTED_PTR_H
#define KYN_COUNTED_PTR_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace refc {

// Raised, as a pointer to a heap object (catch NullPointerException*), when a
// null CountedPtr is dereferenced or compared with another pointer. The
// catcher deletes it.
class NullPointerException : public std::exception {
 public:
  NullPointerException() {}
  ~NullPointerException() override {}
  const char* what() const noexcept override {
    return "[Refc Exception] Attempted to dereference null pointer";
  }
};

template <class T>
class CountedPtr {
  template <class U>
  friend class CountedPtr;

 public:
  constexpr CountedPtr() noexcept : m_raw(nullptr), m_counter(nullptr) {}

  // Takes ownership of raw (made with new); the count starts at 1. A null raw
  // still gets a counter, which is released like any other. Explicit, so that
  // a raw pointer is never adopted (and later deleted) by accident, say in a
  // comparison. Owned from the call on: when the counter cannot be made, raw
  // is deleted before the exception leaves.
  explicit CountedPtr(T* raw) : m_raw(raw), m_counter(nullptr) {
    try {
      m_counter = new std::atomic<int>(1);
    } catch (...) {
      delete raw;
      throw;
    }
  }

  CountedPtr(const CountedPtr& other) noexcept : m_raw(other.m_raw), m_counter(other.m_counter) {
    share(m_counter);
  }

  // Sharing a derived object through a pointer to its base: same object,
  // same counter.
  template <class U>
  CountedPtr(const CountedPtr<U>& other) noexcept : m_raw(other.m_raw), m_counter(other.m_counter) {
    share(m_counter);
  }

  CountedPtr(CountedPtr&& other) noexcept : m_raw(other.m_raw), m_counter(other.m_counter) {
    other.m_raw = nullptr;
    other.m_counter = nullptr;
  }

  ~CountedPtr() { release(); }

  // The other's words are taken (and its count raised) before the old object
  // is released: the other pointer may live inside the old object, and
  // releasing first would read it after it was freed.
  CountedPtr& operator=(const CountedPtr& other) {
    if (this == &other) return *this;
    // Same counter: the same share, nothing to do.
    if (m_counter == other.m_counter) {
      m_raw = other.m_raw;
      return *this;
    }
    T* raw = other.m_raw;
    std::atomic<int>* counter = other.m_counter;
    share(counter);
    release();
    m_raw = raw;
    m_counter = counter;
    return *this;
  }

  CountedPtr& operator=(CountedPtr&& other) noexcept {
    if (this == &other) return *this;
    T* raw = other.m_raw;
    std::atomic<int>* counter = other.m_counter;
    other.m_raw = nullptr;
    other.m_counter = nullptr;
    release();
    m_raw = raw;
    m_counter = counter;
    return *this;
  }

  // Drops this pointer's share; the last share deletes the counter and then
  // the object. Both words are cleared before anything is deleted, so an
  // object whose destructor reaches back to this pointer sees it empty.
  void release() {
    std::atomic<int>* counter = m_counter;
    T* raw = m_raw;
    m_counter = nullptr;
    m_raw = nullptr;
    if (!counter) return;
    // The last share deletes: acquire-release, so that whatever the other
    // holders did to the object happens before its destructor runs.
    if (counter->fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(counter, raw);
  }

  T* operator->() const {
    if (!m_raw) throw new NullPointerException();
    return m_raw;
  }

  T& operator*() const {
    if (!m_raw) throw new NullPointerException();
    return *m_raw;
  }

  // Identity of the shared objects; comparing with a null pointer is an error.
  bool operator==(const CountedPtr& other) const {
    if (!m_raw || !other.m_raw) throw new NullPointerException();
    return m_raw == other.m_raw;
  }
  bool operator!=(const CountedPtr& other) const { return !(*this == other); }

  // Comparison with the null constant 0: true for an empty pointer. Any other
  // value is compared with the object's address, which needs an object.
  bool operator==(int value) const {
    if (value == 0) return isNull();
    if (!m_raw) throw new NullPointerException();
    return reinterpret_cast<std::intptr_t>(m_raw) == value;
  }
  bool operator!=(int value) const { return !(*this == value); }

  bool operator==(std::nullptr_t) const { return isNull(); }
  bool operator!=(std::nullptr_t) const { return !isNull(); }

  // The shared object without the null check, for callers that borrow it.
  T* get() const noexcept { return m_raw; }

  // Number of CountedPtr objects sharing the object; 0 for an empty pointer.
  // A snapshot: other threads may change it at any time.
  int useCount() const noexcept {
    return m_counter ? m_counter->load(std::memory_order_relaxed) : 0;
  }

 private:
  bool isNull() const noexcept { return !m_counter || !m_raw; }

  // Deletes the counter and then the object. Out of line: only the last
  // holder gets here, which the compiler cannot see through the atomic
  // count; inlined into every release, its deletes look like a later use of
  // freed memory to GCC's use-after-free warning.
  [[gnu::noinline]] static void destroy(std::atomic<int>* counter, T* raw) {
    delete counter;
    delete raw;
  }

  // One more share of a counter (none for a null one). A new share is made
  // from an existing one, which keeps the object alive meanwhile, so no
  // ordering is needed.
  static void share(std::atomic<int>* counter) noexcept {
    if (counter) counter->fetch_add(1, std::memory_order_relaxed);
  }

  T* m_raw;                     // the shared object; owned jointly by all holders of m_counter
  std::atomic<int>* m_counter;  // the count, owned jointly with m_raw; null when nothing is shared
};

}  // namespace refc

#endif
