// Running the current test again in a new process of the same program, for
// what only a process's first moments show: the first load of a plug-in, the
// first value a block makes. The child runs that one test with the variable
// KYN_FRESH_PROCESS_ROLE set; the test asks freshProcessRole() which part it
// plays: null in the parent, the role text in the child.
#ifndef KYN_TESTS_FRESH_PROCESS_H
#define KYN_TESTS_FRESH_PROCESS_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "temp_file.h"

extern char** environ;

namespace kyntest {

inline const char* const FRESH_PROCESS_VARIABLE = "KYN_FRESH_PROCESS_ROLE";

// The role this process plays, or null when it is no child of runFresh.
inline const char* freshProcessRole() { return std::getenv(FRESH_PROCESS_VARIABLE); }

struct FreshRun {
  int status = -1;     // the child's exit status, or 128 + the signal that ended it
  std::string output;  // what it wrote to its standard output and error
  bool passed() const { return status == 0; }
};

// Runs the current test in a new process of this program with the given
// role and waits for it.
inline FreshRun runFresh(const std::string& role) {
  FreshRun run;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) return run;
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  const std::string setting = std::string(FRESH_PROCESS_VARIABLE) + "=" + role;
  const std::string outputPath = makeTempFile("fresh_process_");
  if (outputPath.empty()) return run;

  // Everything the child needs is made before the fork: between fork and
  // exec it may only call what is safe in a child of a threaded process.
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, setting.c_str(), std::strlen(FRESH_PROCESS_VARIABLE) + 1) != 0)
      env.push_back(*e);
  }
  env.push_back(const_cast<char*>(setting.c_str()));
  env.push_back(nullptr);
  const char* self = "/proc/self/exe";
  char* argv[] = {const_cast<char*>(self), const_cast<char*>(filter.c_str()), nullptr};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(outputPath.c_str(), O_WRONLY | O_TRUNC);
    if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(125);
    execve(self, argv, env.data());
    _exit(124);
  }
  if (child > 0) {
    int status = 0;
    if (waitpid(child, &status, 0) == child) {
      if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) run.status = 128 + WTERMSIG(status);
    }
  }
  run.output = readFileBytes(outputPath);
  std::remove(outputPath.c_str());
  return run;
}

}  // namespace kyntest

#endif
