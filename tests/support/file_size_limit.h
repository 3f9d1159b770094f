// Running a piece of a test in a child process whose files may not grow
// beyond a limit, the way a full disk or a quota stops a save half way.
#ifndef KYN_TESTS_FILE_SIZE_LIMIT_H
#define KYN_TESTS_FILE_SIZE_LIMIT_H

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

// Runs body in a forked child in which no file can be written beyond
// `limit` bytes: a write past it fails with EFBIG (the signal that would
// otherwise end the process is ignored). The child exits with body's result;
// the parent returns it, or -1 when the child could not run or ended
// otherwise.
template <class Body>
int runWithFileSizeLimit(rlim_t limit, Body body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit fsize = {limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) _exit(125);
    int result = 126;
    try {
      result = body();
    } catch (...) {
      result = 127;
    }
    _exit(result);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

#endif
