#include "support/counted_ptr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts live instances so that a test sees exactly when the shared object dies.
struct Tracked {
  explicit Tracked(int* alive) : m_alive(alive) { ++*m_alive; }
  virtual ~Tracked() { --*m_alive; }
  int* m_alive;  // borrowed from the test
};

struct DerivedTracked : Tracked {
  DerivedTracked(int* alive, int* derivedGone) : Tracked(alive), m_derivedGone(derivedGone) {}
  ~DerivedTracked() override { ++*m_derivedGone; }
  int* m_derivedGone;  // borrowed from the test
};

template <class F>
std::string nullPointerMessage(F f) {
  try {
    f();
  } catch (refc::NullPointerException* e) {
    std::unique_ptr<refc::NullPointerException> owned(e);
    return e->what();
  }
  return "no exception";
}

const char* const kNullMessage = "[Refc Exception] Attempted to dereference null pointer";

TEST(CountedPtr, CopiesShareOneCountAndTheLastReleaseDeletes) {
  int alive = 0;
  refc::CountedPtr<Tracked> a(new Tracked(&alive));
  EXPECT_EQ(1, a.useCount());
  refc::CountedPtr<Tracked> b(a);
  EXPECT_EQ(2, a.useCount());
  EXPECT_TRUE(a == b);

  a.release();
  EXPECT_TRUE(a == 0);
  EXPECT_EQ(0, a.useCount());
  EXPECT_EQ(1, alive);
  EXPECT_EQ(1, b.useCount());

  b.release();
  EXPECT_EQ(0, alive);
  EXPECT_TRUE(b == 0);
  b.release();  // releasing an empty pointer is harmless
}

TEST(CountedPtr, AssignmentReleasesTheOldObjectAndSharesTheNew) {
  int alive = 0;
  refc::CountedPtr<Tracked> a(new Tracked(&alive));
  refc::CountedPtr<Tracked> b(new Tracked(&alive));
  EXPECT_EQ(2, alive);
  a = b;
  EXPECT_EQ(1, alive);
  EXPECT_EQ(2, b.useCount());
  EXPECT_TRUE(a == b);

  refc::CountedPtr<Tracked>& self = a;
  a = self;  // self-assignment changes nothing
  EXPECT_EQ(2, a.useCount());

  refc::CountedPtr<Tracked> c(a);
  a = c;  // same counter on both sides
  EXPECT_EQ(3, c.useCount());
  EXPECT_EQ(1, alive);
}

// A node that owns its successor, like a model owning its hedges.
struct Node {
  explicit Node(int* alive) : m_alive(alive) { ++*m_alive; }
  ~Node() { --*m_alive; }
  int* m_alive;  // borrowed from the test
  refc::CountedPtr<Node> m_next;
};

TEST(CountedPtr, AssigningAPointerThatTheOldObjectOwnsKeepsItAlive) {
  int alive = 0;
  refc::CountedPtr<Node> head(new Node(&alive));
  head->m_next = refc::CountedPtr<Node>(new Node(&alive));
  head->m_next->m_next = refc::CountedPtr<Node>(new Node(&alive));
  Node* second = head->m_next.get();
  // Releasing the first node frees the very pointer being assigned from.
  head = head->m_next;
  EXPECT_EQ(second, head.get());
  EXPECT_EQ(1, head.useCount());
  EXPECT_EQ(2, alive);
  head = head->m_next;
  EXPECT_EQ(1, alive);
  head.release();
  EXPECT_EQ(0, alive);
}

TEST(CountedPtr, MoveLeavesTheSourceEmpty) {
  int alive = 0;
  refc::CountedPtr<Tracked> a(new Tracked(&alive));
  refc::CountedPtr<Tracked> b(std::move(a));
  EXPECT_TRUE(a == 0);
  EXPECT_EQ(1, b.useCount());
  refc::CountedPtr<Tracked> c(new Tracked(&alive));
  c = std::move(b);
  EXPECT_EQ(1, alive);
  EXPECT_EQ(1, c.useCount());
  EXPECT_TRUE(b == 0);
}

TEST(CountedPtr, ABasePointerDeletesTheDerivedObject) {
  int alive = 0;
  int derivedGone = 0;
  refc::CountedPtr<DerivedTracked> derived(new DerivedTracked(&alive, &derivedGone));
  refc::CountedPtr<Tracked> base(derived);
  EXPECT_EQ(2, base.useCount());
  derived.release();
  EXPECT_EQ(0, derivedGone);
  base.release();
  EXPECT_EQ(1, derivedGone);
  EXPECT_EQ(0, alive);
}

TEST(CountedPtr, NullPointersCompareWithZeroAndThrowOtherwise) {
  refc::CountedPtr<Tracked> empty;
  EXPECT_TRUE(empty == 0);
  EXPECT_FALSE(empty != 0);
  EXPECT_TRUE(empty == nullptr);

  // A pointer made from a null object has a counter but is still null.
  refc::CountedPtr<Tracked> madeFromNull(static_cast<Tracked*>(nullptr));
  EXPECT_TRUE(madeFromNull == 0);

  int alive = 0;
  refc::CountedPtr<Tracked> full(new Tracked(&alive));
  EXPECT_FALSE(full == 0);
  EXPECT_TRUE(full != nullptr);

  EXPECT_EQ(kNullMessage, nullPointerMessage([&] { (void)(empty == full); }));
  EXPECT_EQ(kNullMessage, nullPointerMessage([&] { (void)(full == empty); }));
  EXPECT_EQ(kNullMessage, nullPointerMessage([&] { (void)(empty == 5); }));
  EXPECT_EQ(kNullMessage, nullPointerMessage([&] { (void)empty->m_alive; }));
  EXPECT_EQ(kNullMessage, nullPointerMessage([&] { (void)*madeFromNull; }));
  EXPECT_FALSE(full == 5);
}

TEST(CountedPtr, ExceptionIsAStdException) {
  std::unique_ptr<std::exception> e(new refc::NullPointerException());
  EXPECT_STREQ(kNullMessage, e->what());
}

}  // namespace

TEST(CountedPtr, ThreadsCopyingAndReleasingOneObjectKeepItsCountRight) {
  // Several threads each make and drop shares of one object, as rule bases
  // on different threads do with the default hedge model's hedges. Lost
  // updates of the count would leave it wrong at the end (or delete the
  // object early).
  int alive = 0;
  refc::CountedPtr<Tracked> shared(new Tracked(&alive));
  const int kThreads = 4;
  const int kRounds = 100000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < kRounds; ++i) {
        refc::CountedPtr<Tracked> copy(shared);
        refc::CountedPtr<Tracked> other;
        other = copy;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(1, shared.useCount());
  EXPECT_EQ(1, alive);
  shared.release();
  EXPECT_EQ(0, alive);
}
