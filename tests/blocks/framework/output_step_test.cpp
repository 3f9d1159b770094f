// The output step around a node, and the error texts handed to the host:
// every kind of error ends in the error status with a text that outlives
// the exception, also when blocks on several threads report at once.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/counted_ptr.h"
#include "support/text_util.h"

#include "framework/handle.h"
#include "framework/library_errors.h"
#include "framework/output_step.h"
#include "framework/test_simstruct.h"
#include "framework/w_double.h"

namespace {

using kyn::WrapperBase;
using kyntest::TestSimStruct;

enum class Failure { none, runtime, nullPointer, syntax, unknown };

class ThrowingNode : public kyn::NodeBase {
 public:
  ThrowingNode() : m_value(new kyn::WDouble(1.0)) { m_outputs[0] = m_value; }
  ~ThrowingNode() override { delete m_value; }
  void process(const std::vector<WrapperBase*>& inputs) override {
    ++m_calls;
    m_inputs = inputs.size();
    switch (m_failure) {
      case Failure::none:
        return;
      case Failure::runtime:
        throw std::runtime_error(std::string("assembled ") + "text");
      case Failure::nullPointer:
        throw new refc::NullPointerException();
      case Failure::syntax:
        throw new ESyntax("bad sign", 3, "ab-c");
      case Failure::unknown:
        throw 42;
    }
  }
  kyn::WDouble* m_value;
  Failure m_failure = Failure::none;
  int m_calls = 0;
  std::size_t m_inputs = 0;
};

struct NodeBlock {
  NodeBlock() { block.pwork()[0] = node; }
  ~NodeBlock() { delete node; }
  TestSimStruct block;
  ThrowingNode* node = new ThrowingNode();
};

TEST(OutputStep, WritesTheHandleOfOutputZero) {
  NodeBlock b;
  kyn::WDouble input(3.0);
  kyn::runNodeStep(b.block.S(), std::vector<WrapperBase*>(1, &input));
  EXPECT_EQ(b.block.status(), nullptr);
  EXPECT_EQ(b.node->m_calls, 1);
  EXPECT_EQ(b.node->m_inputs, 1u);
  EXPECT_EQ(b.block.y()[1], kyn::HANDLE_MAGIC);
  EXPECT_EQ(kyn::decodeHandle(b.block.y(), b.block.S()), b.node->m_value);
}

TEST(OutputStep, StepInputsAreNullEveryTimeInStorageKeptFromCallToCall) {
  // What one step's caller left in the vector never reaches the next one,
  // and a step in steady state takes nothing from the heap.
  kyn::WDouble value(1.0);
  std::vector<WrapperBase*>& first = kyn::stepInputs(2);
  first[0] = first[1] = &value;
  const WrapperBase* const* storage = first.data();
  for (std::size_t count : {std::size_t{1}, std::size_t{0}, std::size_t{2}}) {
    std::vector<WrapperBase*>& inputs = kyn::stepInputs(count);
    EXPECT_EQ(&inputs, &first);
    EXPECT_EQ(inputs, std::vector<WrapperBase*>(count, nullptr)) << count << " inputs";
    if (count) inputs[0] = &value;
  }
  EXPECT_EQ(kyn::stepInputs(2).data(), storage);
}

TEST(OutputStep, ErrorsEndInTheStatusWithTextsThatOutliveTheException) {
  struct Case {
    Failure failure;
    kyn::ErrorReporter report;
    const char* text;
  };
  const Case cases[] = {
      {Failure::runtime, kyn::reportFrameworkException, "assembled text"},
      {Failure::nullPointer, kyn::reportFrameworkException,
       "[Refc Exception] Attempted to dereference null pointer"},
      {Failure::unknown, kyn::reportFrameworkException, "Unknown error."},
      {Failure::runtime, kyn::reportLibraryException, "assembled text"},
      {Failure::nullPointer, kyn::reportLibraryException,
       "[Refc Exception] Attempted to dereference null pointer"},
      {Failure::syntax, kyn::reportLibraryException, "bad sign"},
  };
  for (const Case& c : cases) {
    NodeBlock b;
    b.node->m_failure = c.failure;
    b.block.y()[0] = b.block.y()[1] = -1.0;
    kyn::runNodeStep(b.block.S(), {}, c.report);
    ASSERT_NE(b.block.status(), nullptr);
    // Other allocations in between must not disturb the kept text.
    std::vector<std::string> noise(50, std::string(100, 'x'));
    EXPECT_STREQ(b.block.status(), c.text);
    // The output keeps its last value.
    EXPECT_EQ(b.block.y()[1], -1.0);
  }
}

TEST(OutputStep, EachBlockKeepsItsOwnText) {
  NodeBlock first;
  NodeBlock second;
  first.node->m_failure = Failure::runtime;
  second.node->m_failure = Failure::nullPointer;
  kyn::runNodeStep(first.block.S(), {});
  kyn::runNodeStep(second.block.S(), {});
  EXPECT_STREQ(first.block.status(), "assembled text");
  EXPECT_STREQ(second.block.status(), "[Refc Exception] Attempted to dereference null pointer");
}

TEST(OutputStep, NoNodeIsAnErrorNotACrash) {
  TestSimStruct block;
  kyn::runNodeStep(block.S(), {});
  ASSERT_NE(block.status(), nullptr);
  EXPECT_STREQ(block.status(), "The block has no node: its start failed.");
}

TEST(ErrorReport, ReportErrorCopiesTheText) {
  TestSimStruct block;
  {
    std::string text = "File 'x' does not exists";
    kyn::reportError(block.S(), text);
    text.assign(40, '?');
  }
  EXPECT_STREQ(block.status(), "File 'x' does not exists");
}

// Blocks of one plug-in in simulations on several threads report at once;
// each keeps its own text (CI runs this program under ThreadSanitizer).
TEST(ErrorReport, BlocksOnSeveralThreadsKeepTheirOwnTexts) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 200; ++i) {
        // A new block now and then: the plug-in meets blocks it has not seen.
        TestSimStruct block;
        const std::string text = "thread " + std::to_string(t) + ", error " + std::to_string(i);
        kyn::reportError(block.S(), text);
        wrong += text != block.status();
        kyn::reportError(block.S(), text + " again");
        wrong += text + " again" != block.status();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
