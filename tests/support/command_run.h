// Running a command line through the shell in a folder, as a user runs a
// program from there, with what it prints kept for the test.
#ifndef KYN_TESTS_COMMAND_RUN_H
#define KYN_TESTS_COMMAND_RUN_H

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "temp_file.h"

struct CommandRun {
  int status = -1;  // the exit status, -1 when the command did not exit
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs command (shell syntax, its words quoted by the caller) in the folder
// dir; its standard output and error pass through dir/stdout.txt and
// dir/stderr.txt.
inline CommandRun runCommandIn(const std::string& dir, const std::string& command) {
  const std::string line = "cd '" + dir + "' && " + command + " > stdout.txt 2> stderr.txt";
  CommandRun run;
  const int raw = std::system(line.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = readFileBytes(dir + "/stdout.txt");
  run.err = readFileBytes(dir + "/stderr.txt");
  return run;
}

#endif
