// Scratch files for tests that read or write real files.
#ifndef KYN_TESTS_TEMP_FILE_H
#define KYN_TESTS_TEMP_FILE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Creates a new empty file in the test temporary directory whose name starts
// with prefix; returns its path, or "" (with a test failure) when none could
// be made. The caller removes the file.
inline std::string makeTempFile(const std::string& prefix) {
  const std::string pattern = ::testing::TempDir() + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  EXPECT_GE(fd, 0) << "cannot create " << pattern;
  if (fd < 0) return std::string();
  close(fd);
  return name.data();
}

// A new temporary file (see makeTempFile) that holds text byte for byte.
inline std::string writeTempFile(const std::string& prefix, const std::string& text) {
  const std::string path = makeTempFile(prefix);
  if (path.empty()) return path;
  std::ofstream out(path.c_str(), std::ios::binary);
  out << text;
  return path;
}

// The whole content of a file, byte for byte ("" when it cannot be read).
inline std::string readFileBytes(const std::string& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

#endif
