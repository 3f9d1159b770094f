// The library's three savers on targets that a plain open would treat
// differently from a replacement: a dangling link, a file the user may not
// write, a file of another owner. Each saver follows the link and keeps it,
// refuses the read-only file (the rule base with its open error, the hedge
// writers with true) and keeps owner, group and mode.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "parser_expression/hedge_model.h"
#include "rb_read.h"
#include "rulebase/rulebase_base.h"
#include "temp_file.h"
#include "unprivileged_child.h"

namespace {

// A saver: writes its text to path and tells whether it succeeded, with the
// error's text when it threw.
struct Saver {
  const char* name;
  std::function<bool(const std::string& path, std::string* error)> save;
  const char* start;  // what the saved file begins with
};

std::unique_ptr<CRuleBase> fanSpeed() {
  const char* root = std::getenv("KYN_SOURCE_DIR");
  const std::string source = std::string(root ? root : ".") + "/examples/rulebases/fan_speed.txt";
  return std::unique_ptr<CRuleBase>(loadRuleBase(source.c_str(), CExprModel::getDefault()));
}

std::vector<Saver> savers() {
  return {
      {"CRuleBase::save",
       [](const std::string& path, std::string* error) {
         try {
           return fanSpeed()->save(path.c_str()) == 0;
         } catch (const std::runtime_error& e) {
           *error = e.what();
           return false;
         }
       },
       "!COMMENT!\n"},
      {"CExprModel::write",
       [](const std::string& path, std::string*) { return !CExprModel().write(path); },
       "extremely|ex|"},
      {"writeDefaultHedgeFile",
       [](const std::string& path, std::string*) { return !writeDefaultHedgeFile(path); },
       "extremely|ex|"},
  };
}

class Saves : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "kyn_saves_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
    m_dir = pattern;
  }
  void TearDown() override {
    for (const char* name : {"link.txt", "made.txt", "readonly.txt", "users.txt"})
      std::remove(path(name).c_str());
    rmdir(m_dir.c_str());
  }
  std::string path(const char* name) const { return m_dir + "/" + name; }

  std::string m_dir;
};

bool startsWith(const std::string& text, const char* start) {
  return text.compare(0, std::string(start).size(), start) == 0;
}

TEST_F(Saves, ADanglingLinkGetsItsFileAndStaysALink) {
  for (const Saver& saver : savers()) {
    SCOPED_TRACE(saver.name);
    ASSERT_EQ(0, symlink("made.txt", path("link.txt").c_str()));
    std::string error;
    EXPECT_TRUE(saver.save(path("link.txt"), &error)) << error;
    struct stat st;
    ASSERT_EQ(0, lstat(path("link.txt").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(startsWith(readFileBytes(path("made.txt")), saver.start));
    std::remove(path("link.txt").c_str());
    std::remove(path("made.txt").c_str());
  }
}

TEST_F(Saves, AReadOnlyFileIsRefusedAndKeepsItsBytes) {
  ASSERT_EQ(0, chmod(m_dir.c_str(), 0777));
  const std::string target = path("readonly.txt");
  for (const Saver& saver : savers()) {
    SCOPED_TRACE(saver.name);
    std::FILE* f = std::fopen(target.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("previous\n", f);
    std::fclose(f);
    ASSERT_EQ(0, chmod(target.c_str(), 0444));
    // 1: the save went through; 2: the rule base's error is not the open's.
    const int result = runUnprivileged([&] {
      std::string error;
      if (saver.save(target, &error)) return 1;
      const bool ruleBase = std::string(saver.name) == "CRuleBase::save";
      if (ruleBase && error != "Cannot open the rule-base file for writing: " + target) return 2;
      return 0;
    });
    if (result == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(0, result);
    EXPECT_EQ("previous\n", readFileBytes(target));
    std::remove(target.c_str());
  }
}

TEST_F(Saves, RootKeepsTheOwnerGroupAndModeOfAUsersFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can save another user's file";
  const std::string target = path("users.txt");
  for (const Saver& saver : savers()) {
    SCOPED_TRACE(saver.name);
    std::FILE* f = std::fopen(target.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fclose(f);
    ASSERT_EQ(0, chown(target.c_str(), kUnprivilegedUid, kUnprivilegedGid));
    ASSERT_EQ(0, chmod(target.c_str(), 0640));
    std::string error;
    EXPECT_TRUE(saver.save(target, &error)) << error;
    struct stat st;
    ASSERT_EQ(0, stat(target.c_str(), &st));
    EXPECT_EQ(kUnprivilegedUid, st.st_uid);
    EXPECT_EQ(kUnprivilegedGid, st.st_gid);
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_TRUE(startsWith(readFileBytes(target), saver.start));
    std::remove(target.c_str());
  }
}

}  // namespace
