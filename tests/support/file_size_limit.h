// Running a piece of a test in a child process whose files may not grow
// beyond a limit, the way a full disk or a quota stops a save half way.
#ifndef KYN_TESTS_FILE_SIZE_LIMIT_H
#define KYN_TESTS_FILE_SIZE_LIMIT_H

#include <sys/resource.h>

#include <csignal>

#include "child_process.h"

// Runs body in a forked child in which no file can be written beyond
// `limit` bytes: a write past it fails with EFBIG (the signal that would
// otherwise end the process is ignored). The child exits with body's result;
// the parent returns it, or -1 when the child could not run or ended
// otherwise.
template <class Body>
int runWithFileSizeLimit(rlim_t limit, Body body) {
  return runInChild(
      [limit] {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit fsize = {limit, limit};
        return setrlimit(RLIMIT_FSIZE, &fsize) != 0 ? 125 : 0;
      },
      body);
}

#endif
