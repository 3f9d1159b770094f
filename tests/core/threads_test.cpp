// Separate rule bases on separate threads, as a host application with
// threads of its own uses the library: loading, evaluating, saving and
// merging conflicts at the same time give what each gives alone, and a
// thread of the host that reads and writes numbers in a decimal-comma locale
// never sees that locale change. CI also runs this program under
// ThreadSanitizer, which must report nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/rule_analysis.h"
#include "comma_locale.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_base.h"
#include "lingset/lingset_std.h"
#include "parser_expression/hedge_model.h"
#include "rb_read.h"
#include "rb_write.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"
#include "temp_file.h"

namespace {

const int kWorkers = 4;
const int kRounds = 5;

// One example rule base as a single thread sees it: the inputs it is
// evaluated at, its outputs there and the bytes of its saved file.
struct Example {
  std::string path;
  std::vector<std::vector<double>> inputs;
  std::vector<double> outputs;
  std::string saved;
};

std::string examplePath(const char* file) {
  const char* root = std::getenv("KYN_SOURCE_DIR");
  return std::string(root ? root : ".") + "/examples/rulebases/" + file;
}

bool hasCrispMethod(const CRuleBase& rb) {
  for (const CMethodEntry& row : g_crispInfMethods)
    if (row.inference() == rb.m_infMethod) return true;
  return false;
}

// Points at 20 %, 50 % and 80 % of every antecedent's universe.
std::vector<std::vector<double>> inputsOf(const CRuleBase& rb) {
  std::vector<std::vector<double>> points;
  for (double f : {0.2, 0.5, 0.8}) {
    std::vector<double> x;
    for (int k = 0; k < rb.getAntecedentCount(); ++k) {
      const CSettings* c = rb.getVariable(k)->m_context;
      x.push_back(c->getUnivLow() + f * (c->getUnivHigh() - c->getUnivLow()));
    }
    points.push_back(x);
  }
  return points;
}

// A linguistic rule base with two conflicting rules over [2, 10], whose
// merged consequent was worked out by hand: (0.1191166 + 0.8624826) / 2 of
// the way from 2 to 10.
const char* const kMergedText = "about 5.926397";

std::string mergeTwoConflictingRules() {
  CRuleBase rb;
  rb.m_antecedents.putAt(0,
                         new CLingVariable(strdup("x"), new CLinguisticSettings(0.0, 1.0), 11, 0));
  rb.m_succedents.putAt(0,
                        new CLingVariable(strdup("z"), new CLinguisticSettings(2.0, 10.0), 11, 0));
  char on = 1;
  const char* rows[] = {&on, "me", "sm", &on, "me", "bi"};
  rb.setRulesByRows(const_cast<char**>(rows), 2);
  if (!rb.mergeConflicts()) return "nothing merged";
  if (rb.getRuleCount() != 1) return "rules left: " + std::to_string(rb.getRuleCount());
  return rb.getCellValue(-1, 0)->m_text;
}

// Everything one worker does, repeatedly; the first difference from what
// the main thread saw alone is returned ("" when there is none).
std::string work(const std::vector<Example>& examples, int worker) {
  const std::string out = ::testing::TempDir() + "kyn_threads_" + std::to_string(getpid()) + "_" +
                          std::to_string(worker) + ".txt";
  std::string problem;
  for (int round = 0; round < kRounds && problem.empty(); ++round) {
    for (size_t e = 0; e < examples.size() && problem.empty(); ++e) {
      const Example& ex = examples[(e + static_cast<size_t>(worker)) % examples.size()];
      try {
        std::unique_ptr<CRuleBase> rb(loadRuleBase(ex.path.c_str(), CExprModel::getDefault()));
        for (size_t i = 0; i < ex.inputs.size(); ++i) {
          std::vector<double> x = ex.inputs[i];
          const double y = rb->computeOutput(x.data());
          if (y != ex.outputs[i]) problem = ex.path + ": output " + std::to_string(y);
        }
        rb->save(out.c_str());
        if (readFileBytes(out) != ex.saved) problem = ex.path + ": saved text differs";
        std::unique_ptr<CRuleBase> back(loadRuleBase(out.c_str(), CExprModel::getDefault()));
        std::vector<double> x = ex.inputs[1];
        if (back->computeOutput(x.data()) != ex.outputs[1])
          problem = ex.path + ": the saved file computes another output";
      } catch (const std::exception& error) {
        problem = ex.path + ": " + error.what();
      }
    }
    try {
      const std::string merged = mergeTwoConflictingRules();
      if (merged != kMergedText) problem = "merged rule: " + merged;
    } catch (const std::exception& error) {
      problem = std::string("merging: ") + error.what();
    }
  }
  std::remove(out.c_str());
  return problem;
}

// The host's decimal-comma locale for the life of the object: the named C
// locale where one is installed (it also gives the C++ global locale), else
// a C++ global locale with a decimal comma alone.
class HostCommaLocale {
 public:
  HostCommaLocale() : m_savedC(std::setlocale(LC_ALL, nullptr)), m_named(installedCommaLocale()) {
    if (!m_named.empty()) {
      std::setlocale(LC_ALL, m_named.c_str());
      m_savedGlobal = std::locale::global(std::locale(m_named.c_str()));
    } else {
      m_savedGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    }
  }
  ~HostCommaLocale() {
    std::locale::global(m_savedGlobal);
    std::setlocale(LC_ALL, m_savedC.c_str());
  }
  bool named() const { return !m_named.empty(); }

 private:
  std::string m_savedC;
  std::string m_named;
  std::locale m_savedGlobal;
};

// One round of the host thread's own number work under its locale; false
// when a conversion came out other than the locale says.
bool hostNumbersRight(bool cLocaleToo) {
  std::istringstream in("0,5");
  double read = 0;
  in >> read;
  std::ostringstream written;
  written << 2.25;
  bool right = read == 0.5 && written.str() == "2,25";
  if (cLocaleToo) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", 2.25);
    right = right && std::strtod("0,5", nullptr) == 0.5 && std::strcmp(text, "2,25") == 0;
  }
  return right;
}

}  // namespace

TEST(Threads, SeparateRuleBasesOnSeparateThreadsLeaveTheHostsLocaleAlone) {
  const HostCommaLocale host;
  if (!host.named()) std::fprintf(stderr, "no comma C locale installed: C++ locale only\n");
  ASSERT_TRUE(hostNumbersRight(host.named()));
  const std::string cLocale = std::setlocale(LC_ALL, nullptr);

  // What each example gives on this thread alone.
  std::vector<Example> examples;
  for (const char* file : {"fan_speed.txt", "room_heating.txt", "steering.txt", "dryer_product.txt",
                           "pump_lukasiewicz.txt"}) {
    Example ex;
    ex.path = examplePath(file);
    std::unique_ptr<CRuleBase> rb(loadRuleBase(ex.path.c_str(), CExprModel::getDefault()));
    ASSERT_TRUE(hasCrispMethod(*rb)) << file;
    ex.inputs = inputsOf(*rb);
    for (std::vector<double> x : ex.inputs) ex.outputs.push_back(rb->computeOutput(x.data()));
    const std::string alone = ::testing::TempDir() + "kyn_threads_alone.txt";
    rb->save(alone.c_str());
    ex.saved = readFileBytes(alone);
    std::remove(alone.c_str());
    examples.push_back(ex);
  }
  // An anchor worked out by hand: the fan speed at 75 and 25 degrees.
  {
    std::unique_ptr<CRuleBase> fan(
        loadRuleBase(examples[0].path.c_str(), CExprModel::getDefault()));
    double x[] = {75.0, 25.0};
    EXPECT_NEAR(44.3586, fan->computeOutput(x), 5e-5);
  }
  ASSERT_EQ(kMergedText, mergeTwoConflictingRules());

  std::atomic<bool> done{false};
  std::atomic<long> hostRounds{0};
  std::atomic<long> hostWrong{0};
  std::thread hostThread([&] {
    while (!done.load()) {
      if (!hostNumbersRight(host.named())) hostWrong.fetch_add(1);
      hostRounds.fetch_add(1);
    }
  });
  std::vector<std::string> problems(kWorkers);
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&examples, &problems, w] { problems[w] = work(examples, w); });
  for (std::thread& t : workers) t.join();
  done.store(true);
  hostThread.join();

  for (int w = 0; w < kWorkers; ++w) EXPECT_EQ("", problems[w]) << "worker " << w;
  EXPECT_GT(hostRounds.load(), 0);
  EXPECT_EQ(0, hostWrong.load()) << "of " << hostRounds.load() << " rounds of the host thread";
  EXPECT_EQ(cLocale, std::setlocale(LC_ALL, nullptr));
  EXPECT_TRUE(hostNumbersRight(host.named()));
}
