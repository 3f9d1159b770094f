// Scratch files for tests that read or write real files.
#ifndef KYN_TESTS_TEMP_FILE_H
#define KYN_TESTS_TEMP_FILE_H

#include <dirent.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

// A folder of one test's own in the test temporary directory, removed with
// everything in it when the object goes: what a test makes there cannot
// meet another test's files, and nothing of it stays behind.
class TempFolder {
 public:
  // A new folder whose name starts with prefix; path() is "" (with a test
  // failure) when none could be made.
  explicit TempFolder(const std::string& prefix) {
    std::string pattern = ::testing::TempDir() + prefix + "XXXXXX";
    if (mkdtemp(&pattern[0]) != nullptr) m_path = pattern;
    EXPECT_FALSE(m_path.empty()) << "cannot create " << pattern;
  }
  ~TempFolder() {
    // Deepest first, links removed as links, never followed.
    if (!m_path.empty())
      nftw(
          m_path.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); },
          16, FTW_DEPTH | FTW_PHYS);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return m_path; }
  // The path of name in the folder.
  std::string path(const std::string& name) const { return m_path + "/" + name; }

  // The names in the folder, sorted; a file left behind shows here.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    if (DIR* d = opendir(m_path.c_str())) {
      while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") found.push_back(name);
      }
      closedir(d);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  std::string m_path;
};

#endif
