// Running out of memory anywhere in the life of a rule base: loading an
// example file, preparing it, inferring and saving it again, with the k-th
// allocation failing, for every k. Each run must either do all of it exactly
// as a run without failure does, or throw; a library assertion is a failure
// (it stops the host process), and the sanitizer build reports any object
// that a failing run leaves behind.
//
// This program counts every allocation: operator new and new[] are replaced
// here, and malloc and strdup, which the library calls for its texts and
// buffers, are wrapped by the linker (--wrap, set in tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "assert_throw.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/fuzzyset_param.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_base.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_std.h"
#include "parser_expression/hedge_model.h"
#include "rb_read.h"
#include "rb_write.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"
#include "support/counted_ptr.h"
#include "support/text_util.h"
#include "temp_file.h"

// --- counting allocations -----------------------------------------------------

namespace {

// Allocations still to go before the one that fails; 0: none fails.
long g_countdown = 0;
// Allocations counted while armed (the failing one included).
long g_counted = 0;
bool g_armed = false;

// True when this allocation is the one that fails.
bool failNow() {
  if (!g_armed) return false;
  ++g_counted;
  return g_countdown > 0 && --g_countdown == 0;
}

}  // namespace

extern "C" {
void* __real_malloc(size_t size);
char* __real_strdup(const char* text);

void* __wrap_malloc(size_t size) {
  if (failNow()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __real_malloc(size);
}

char* __wrap_strdup(const char* text) {
  if (failNow()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __real_strdup(text);
}
}

namespace {

void* allocate(size_t size) {
  if (failNow()) throw std::bad_alloc();
  void* p = __real_malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* allocateNoThrow(size_t size) noexcept {
  if (failNow()) return nullptr;
  return __real_malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// The allocations of one scope may fail: the k-th one does (k from 1), or,
// with k 0, none.
class Armed {
 public:
  explicit Armed(long k) {
    g_countdown = k;
    g_counted = 0;
    g_armed = true;
  }
  ~Armed() { g_armed = false; }
  Armed(const Armed&) = delete;
  Armed& operator=(const Armed&) = delete;
  // Whether the chosen allocation came (and failed).
  bool failed() const { return g_countdown == 0; }
};

// --- one life of a rule base -----------------------------------------------------

// What a run gives: the crisp output (the saved file is read afterwards,
// when no allocation fails: a stream that runs out of memory just stops).
struct Outcome {
  double output = 0;
  std::string saved;
};

std::string examplePath(const char* file) {
  const char* root = std::getenv("KYN_SOURCE_DIR");
  return std::string(root ? root : ".") + "/examples/rulebases/" + file;
}

// Loads the file with a hedge model of its own, prepares it, infers the output
// for the midpoints of the antecedents' intervals and saves the rule base.
Outcome live(const std::string& path, const std::string& savePath) {
  std::unique_ptr<CExprModel> model(new CExprModel());
  std::unique_ptr<CRuleBase> rb(loadRuleBase(path.c_str(), model.get()));
  rb->prepare();
  std::vector<double> inputs;
  for (int k = 0; k < rb->getAntecedentCount(); ++k) {
    const CSettings* context = rb->getVariable(k)->m_context;
    inputs.push_back(0.5 * (context->getUnivLow() + context->getUnivHigh()) + 0.1);
  }
  Outcome outcome;
  outcome.output = rb->computeOutput(inputs.data());
  rb->save(savePath.c_str());
  return outcome;
}

// How a run ended.
enum class End { DONE, THREW, ASSERTED, OTHER };

// Runs body with the k-th allocation failing; *failed tells whether that
// allocation came. Exceptions thrown as pointers belong to their catcher,
// which deletes them.
template <class Body>
End runFailing(long k, Body body, bool* failed, std::string* what) {
  Armed armed(k);
  End end = End::DONE;
  try {
    body();
  } catch (const KynAssertion& e) {
    end = End::ASSERTED;
    *what = e.expression + " (" + e.file + ":" + std::to_string(e.line) + ")";
  } catch (const std::exception&) {
    end = End::THREW;
  } catch (ESyntax* e) {
    delete e;
    end = End::THREW;
  } catch (refc::NullPointerException* e) {
    delete e;
    end = End::THREW;
  } catch (...) {
    end = End::OTHER;
  }
  *failed = armed.failed();
  return end;
}

// Runs body with allocation 1, 1 + stride, 1 + 2 stride ... failing, up to
// the first run in which the chosen allocation never comes: that run has
// done it all. After each run that did not throw, done() checks what it
// did. Returns the number of the allocation that never came.
template <class Body, class Done>
long failEach(const std::string& label, long stride, Body body, Done done) {
  long k = 1;
  for (;; k += stride) {
    bool failed = false;
    std::string what;
    const End end = runFailing(k, body, &failed, &what);
    if (end == End::ASSERTED) {
      ADD_FAILURE() << label << ": allocation " << k << " failed an invariant: " << what;
    } else if (end == End::OTHER) {
      ADD_FAILURE() << label << ": allocation " << k << " threw an unknown exception";
    } else if (end == End::DONE) {
      done(k);
    }
    if (!failed) break;
  }
  return k;
}

// The descriptors this process has open.
int openDescriptorCount() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (const dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++count;
    closedir(d);
  }
  return count;
}

// The life of the example with allocations failing in turn (every
// `stride`-th). A run that does not throw must give the output and the file
// of a run without failure: an allocation failure that the library got round
// leaves no mark. A save that fails leaves no temporary beside the file and
// no descriptor open.
long failEveryAllocation(const char* file, long stride) {
  const std::string path = examplePath(file);
  const TempFolder folder("kyn_allocation_failure_");
  const std::string savePath = folder.path("saved.txt");
  Outcome reference = live(path, savePath);
  reference.saved = readFileBytes(savePath);
  const int descriptors = openDescriptorCount();
  Outcome outcome;
  const long count = failEach(
      file, stride,
      [&] {
        outcome = Outcome();
        std::remove(savePath.c_str());
        outcome = live(path, savePath);
      },
      [&](long k) {
        EXPECT_EQ(reference.output, outcome.output) << file << ", allocation " << k;
        EXPECT_EQ(reference.saved, readFileBytes(savePath)) << file << ", allocation " << k;
      });
  std::remove(savePath.c_str());
  EXPECT_EQ(std::vector<std::string>{}, folder.names()) << file;
  EXPECT_EQ(descriptors, openDescriptorCount()) << file;
  return count;
}

TEST(AllocationFailure, EveryAllocationOfSmallRuleBasesMayFail) {
  // Two-sided variables and a disabled rule; one- and two-sided variables
  // with user terms; a one-sided rule base with user terms.
  for (const char* file : {"pump_lukasiewicz.txt", "heating.txt", "fan_speed.txt"})
    EXPECT_GT(failEveryAllocation(file, 1), 100) << file;
}

TEST(AllocationFailure, AllocationsOfTheSmoothDefuzzificationMayFail) {
  // Thousands of allocations, most of them the same few again and again
  // (every candidate expression is sampled to find the closest one); each
  // of them fails once.
  EXPECT_GT(failEveryAllocation("steering.txt", 1), 1000);
}

TEST(AllocationFailure, EveryAllocationOfTheOtherContextsMayFail) {
  // Contexts that rule-base files do not make: the standard term sets and
  // user terms copied from one context to another.
  std::unique_ptr<CTriangSettings> source(new CTriangSettings(-1, 1));
  const int terms = source->getUserTermCount();
  EXPECT_GT(failEach(
                "contexts", 1,
                [&] {
                  std::unique_ptr<CLinguisticSettings> ling(new CLinguisticSettings(-1, 1));
                  std::unique_ptr<CTriangSettings> triang(new CTriangSettings(0, 10));
                  ling->copyUserTerms(source.get());
                  // addUserTerm owns both from the call on.
                  std::unique_ptr<CFuzzySet> set(new CFuzzyTriangSet(0, 0.5, 1, -1, 1));
                  char** names = kyn::makeNameList("warm", "mild");
                  ling->addUserTerm(names, set.release());
                },
                [&](long) {}),
            100);
  EXPECT_EQ(terms, source->getUserTermCount());
}

// --- the sampled defuzzifications --------------------------------------------------

// One input, one output, three rules; few samples.
const char* const kSampledRuleBase =
    "!COMMENT!\nSampled\n!END_COMMENT!\n"
    "TypeOfDescription=linguistic\n"
    "InfMethod=Logical_Deduction\n"
    "DefuzzMethod=Smooth Deffuz Ling Expr\n"
    "UseFuzzyFilter=false\n"
    "NumberOfAntecedentVariables=1\n"
    "NumberOfSuccedentVariables=1\n"
    "NumberOfRules=3\n"
    "AntVariable1\n name=x\n settings=new\n context=<0,0.4,1>\n discretization=21\n"
    "End_AntVariable1\n"
    "SucVariable1\n name=y\n settings=new\n context=<0,0.4,1>\n discretization=21\n"
    "End_SucVariable1\n"
    "RULES\n \"sm\" | \"bi\"\n \"me\" | \"me\"\n \"bi\" | \"ve sm\"\n"
    "END_RULES\n";

// The disjunctive form with the minimum, as a function the smooth
// defuzzification does not know: it runs each sample's inference itself.
CFuzzyDiscreteSet* unknownMethod(CRuleBase* rb, const double* inputs) {
  return LZadInfCrisp(rb, inputs);
}

// Where a sampled deduction put its degree 1; the set is deleted.
int pointOf(CFuzzyDiscreteSet* set) {
  const std::unique_ptr<CFuzzyDiscreteSet> held(set);
  for (int i = 0; i < held->m_totalMembNum; ++i)
    if (held->m_values[i] == 1) return i;
  return -1;
}

// The smooth defuzzification with every crisp method and with one it does
// not know, then the two sampled deductions, at 0.3.
std::vector<double> sampleAll() {
  std::unique_ptr<CExprModel> model(new CExprModel());
  std::istringstream in(kSampledRuleBase);
  std::unique_ptr<CRuleBase> rb(loadRuleBase(in, nullptr, model.get()));
  rb->m_smoothResolution = 20;
  double x[1] = {0.3};
  std::vector<InferenceFunction> methods = {&unknownMethod};
  for (const CMethodEntry& row : g_crispInfMethods) methods.push_back(row.inference());
  std::vector<double> results;
  for (InferenceFunction method : methods) {
    rb->m_infMethod = method;
    rb->setInputs(x);
    CFuzzyDiscreteSet* sets[1] = {nullptr};
    double out[1] = {0};
    SmoothDeffuzLingExpr(rb.get(), sets, out);
    results.push_back(out[0]);
  }
  results.push_back(pointOf(SampledPerceptionDeduction(rb.get(), x)));
  results.push_back(pointOf(SampledPerceptionDeductionFirst(rb.get(), x)));
  return results;
}

TEST(AllocationFailure, EveryAllocationOfTheSampledDefuzzificationsMayFail) {
  const std::vector<double> reference = sampleAll();
  std::vector<double> results;
  EXPECT_GT(failEach(
                "sampled", 1, [&] { results = sampleAll(); },
                [&](long k) { EXPECT_EQ(reference, results) << "allocation " << k; }),
            1000);
}

}  // namespace
