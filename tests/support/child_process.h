// Running a piece of a test in a forked child, for what would change the
// test process for good (a file size limit, another user).
#ifndef KYN_TESTS_CHILD_PROCESS_H
#define KYN_TESTS_CHILD_PROCESS_H

#include <sys/wait.h>
#include <unistd.h>

// Forks; the child runs setup, which returns 0 or the status to exit with at
// once, then body, and exits with body's result (126 when body returned
// nothing usable, 127 when it threw). The parent returns the child's exit
// status, or -1 when the child could not run or ended otherwise (a signal).
template <class Setup, class Body>
int runInChild(Setup setup, Body body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int refused = setup();
    if (refused != 0) _exit(refused);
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
