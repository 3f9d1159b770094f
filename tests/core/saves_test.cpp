// The library's three savers on targets that a plain open would treat
// differently from a replacement: a dangling link, a file the user may not
// write, a file of another owner, an open file named through /dev/stdout and
// its kin, a pipe, and a link planted in a folder shared by all. Each saver
// follows the link and keeps it, refuses the read-only file and the planted
// link (the rule base with its open error, the hedge writers with true),
// keeps owner, group and mode, and writes open files and pipes in place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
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
  std::string path(const char* name) const { return m_folder.path(name); }

  TempFolder m_folder{"kyn_saves_"};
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
  ASSERT_EQ(0, chmod(m_folder.path().c_str(), 0777));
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

// A save replaces the name it was given: a file with a second hard link
// leaves that link with the previous text.
TEST_F(Saves, ASecondHardLinkKeepsThePreviousText) {
  for (const Saver& saver : savers()) {
    SCOPED_TRACE(saver.name);
    std::FILE* f = std::fopen(path("saved.txt").c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("previous\n", f);
    std::fclose(f);
    ASSERT_EQ(0, link(path("saved.txt").c_str(), path("other.txt").c_str()));
    std::string error;
    EXPECT_TRUE(saver.save(path("saved.txt"), &error)) << error;
    EXPECT_TRUE(startsWith(readFileBytes(path("saved.txt")), saver.start));
    EXPECT_EQ("previous\n", readFileBytes(path("other.txt")));
    std::remove(path("saved.txt").c_str());
    std::remove(path("other.txt").c_str());
  }
}

// All that can be read from fd until every writer has closed it.
std::string readAll(int fd) {
  std::string all;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return all;
    all.append(buffer, static_cast<size_t>(n));
  }
}

// What the saver writes to a plain new file.
std::string savedText(const Saver& saver, const std::string& path) {
  std::string error;
  EXPECT_TRUE(saver.save(path, &error)) << error;
  const std::string text = readFileBytes(path);
  std::remove(path.c_str());
  return text;
}

// Runs saver in a child whose standard output is the descriptor out: it
// prints "before\n" (left in the stream's buffer), saves to path and prints
// "after\n". 0 when the save succeeded.
int saveFromChild(const Saver& saver, const std::string& path, int out) {
  // The child must not write out the test's own buffered output again.
  std::fflush(stdout);
  std::fflush(stderr);
  return runInChild([out] { return dup2(out, STDOUT_FILENO) == STDOUT_FILENO ? 0 : 125; },
                    [&] {
                      std::printf("before\n");
                      std::string error;
                      const bool saved = saver.save(path, &error);
                      std::printf("after\n");
                      std::fflush(stdout);
                      return saved ? 0 : 1;
                    });
}

// A path that names the program's standard output is written where the
// output goes, in order with what the program prints around it: a file it
// was redirected to (with >> or with >) keeps what it held and stays the same
// file, and a pipe or a socket receives the text.
TEST_F(Saves, ThePathOfAnOpenDescriptorIsWrittenWhereItsOutputGoes) {
  ASSERT_EQ(0, symlink("/dev/stdout", path("to_stdout").c_str()));
  const std::string targets[] = {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", path("to_stdout")};
  const std::string out = path("out.txt");
  for (const Saver& saver : savers()) {
    const std::string text = savedText(saver, path("plain.txt"));
    for (const std::string& target : targets) {
      SCOPED_TRACE(std::string(saver.name) + " to " + target);
      struct stat st;
      if (stat(target.c_str(), &st) != 0) continue;  // no such name on this system

      // Appended to (>>), then truncated and written from the start (>).
      for (const bool append : {true, false}) {
        SCOPED_TRACE(append ? ">>" : ">");
        const std::string held = append ? "held\n" : "";
        {
          std::FILE* f = std::fopen(out.c_str(), "w");
          ASSERT_NE(nullptr, f);
          std::fputs("held\n", f);
          std::fclose(f);
        }
        const int fd = open(out.c_str(), O_WRONLY | (append ? O_APPEND : O_TRUNC));
        ASSERT_GE(fd, 0);
        struct stat before;
        ASSERT_EQ(0, stat(out.c_str(), &before));
        EXPECT_EQ(0, saveFromChild(saver, target, fd));
        close(fd);
        EXPECT_EQ(held + "before\n" + text + "after\n", readFileBytes(out));
        struct stat after;
        ASSERT_EQ(0, stat(out.c_str(), &after));
        EXPECT_EQ(before.st_ino, after.st_ino);  // the same file, not a new one
        EXPECT_EQ((std::vector<std::string>{"out.txt", "to_stdout"}), m_folder.names());
      }

      // A pipe and a socket; the child's output fits in their buffers.
      int ends[2];
      ASSERT_EQ(0, pipe(ends));
      EXPECT_EQ(0, saveFromChild(saver, target, ends[1]));
      close(ends[1]);
      EXPECT_EQ("before\n" + text + "after\n", readAll(ends[0]));
      close(ends[0]);
      ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends));
      EXPECT_EQ(0, saveFromChild(saver, target, ends[1]));
      close(ends[1]);
      EXPECT_EQ("before\n" + text + "after\n", readAll(ends[0]));
      close(ends[0]);
    }
  }
}

// A named pipe, reached through a link, is written in place: its reader
// receives the text, and the pipe and the link stay what they were.
TEST_F(Saves, ANamedPipeThroughALinkReceivesTheText) {
  ASSERT_EQ(0, mkfifo(path("fifo").c_str(), 0600));
  ASSERT_EQ(0, symlink("fifo", path("to_fifo").c_str()));
  for (const Saver& saver : savers()) {
    SCOPED_TRACE(saver.name);
    const std::string text = savedText(saver, path("plain.txt"));
    // A reader that is there before the save, so that its open does not wait.
    const int reader = open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string error;
    EXPECT_TRUE(saver.save(path("to_fifo"), &error)) << error;
    EXPECT_EQ(text, readAll(reader));
    close(reader);
    struct stat st;
    ASSERT_EQ(0, lstat(path("fifo").c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(0, lstat(path("to_fifo").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ((std::vector<std::string>{"fifo", "to_fifo"}), m_folder.names());
  }
}

// A link in a folder where everyone may make links and only owners remove
// them (sticky and writable by all, as /tmp) is followed only when it is the
// saving user's or the folder owner's; any other link there is refused with
// the open error and changes nothing. Other folders follow every link.
TEST_F(Saves, ALinkPlantedInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give links to other users";
  const uid_t root = 0;
  const uid_t user = kUnprivilegedUid;
  const uid_t other = kUnprivilegedUid - 1;
  struct Case {
    const char* what;
    mode_t folderMode;  // of the folder that holds the link
    uid_t linkOwner;
    bool asUser;       // saved by the unprivileged user, else by root
    bool throughLink;  // reached through a link of the saver's own elsewhere
    bool followed;
  };
  const Case cases[] = {
      {"another user's link, root saves", 01777, user, false, false, false},
      {"another user's link at the end of root's own", 01777, user, false, true, false},
      {"a third user's link, the user saves", 01777, other, true, false, false},
      {"the user's own link", 01777, user, true, false, true},
      {"the folder owner's link, the user saves", 01777, root, true, false, true},
      {"a sticky folder that not all may write", 01775, user, false, false, true},
      {"a folder all may write, not sticky", 0777, user, false, false, true},
  };
  for (const Case& c : cases) {
    for (const Saver& saver : savers()) {
      SCOPED_TRACE(std::string(c.what) + ", " + saver.name);
      // The file the link leads to, which the user may replace.
      const TempFolder victimFolder("kyn_saves_victim_");
      ASSERT_EQ(0, chmod(victimFolder.path().c_str(), 0777));
      const std::string victim = victimFolder.path("victim.txt");
      {
        std::FILE* f = std::fopen(victim.c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs("previous\n", f);
        std::fclose(f);
      }
      ASSERT_EQ(0, chmod(victim.c_str(), 0666));
      const TempFolder shared("kyn_saves_shared_");
      ASSERT_EQ(0, chmod(shared.path().c_str(), c.folderMode));
      const std::string planted = shared.path("planted.txt");
      ASSERT_EQ(0, symlink(victim.c_str(), planted.c_str()));
      ASSERT_EQ(0, lchown(planted.c_str(), c.linkOwner, c.linkOwner));
      const TempFolder entryFolder("kyn_saves_entry_");
      ASSERT_EQ(0, chmod(entryFolder.path().c_str(), 0755));
      const std::string entry = entryFolder.path("entry.txt");
      ASSERT_EQ(0, symlink(planted.c_str(), entry.c_str()));
      const std::string target = c.throughLink ? entry : planted;

      // 0: saved; 1: refused with the expected error; 2: refused otherwise.
      const auto body = [&] {
        std::string error;
        if (saver.save(target, &error)) return 0;
        const bool ruleBase = std::string(saver.name) == "CRuleBase::save";
        if (ruleBase && error != "Cannot open the rule-base file for writing: " + target) return 2;
        return 1;
      };
      const int result = c.asUser ? runUnprivileged(body) : runInChild([] { return 0; }, body);
      if (result == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as another user";
      EXPECT_EQ(c.followed ? 0 : 1, result);
      if (c.followed)
        EXPECT_TRUE(startsWith(readFileBytes(victim), saver.start));
      else
        EXPECT_EQ("previous\n", readFileBytes(victim));
      struct stat st;
      ASSERT_EQ(0, lstat(planted.c_str(), &st));
      EXPECT_TRUE(S_ISLNK(st.st_mode));
      EXPECT_EQ(std::vector<std::string>{"victim.txt"}, victimFolder.names());
      EXPECT_EQ(std::vector<std::string>{"planted.txt"}, shared.names());
    }
  }
}

}  // namespace
