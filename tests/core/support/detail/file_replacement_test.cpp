// Replacing a file as a whole: the new contents appear only when they were
// written completely; a failure (a file-size limit, a full device, a missing
// folder) leaves the previous file byte for byte and no temporary behind.
// Links are followed, dangling ones too; a file the process may not write is
// refused; owner, group and permission bits stay.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "support/detail/file_replacement.h"
#include "temp_file.h"
#include "unprivileged_child.h"

using kyn::detail::CFileReplacement;
using kyn::detail::replaceFileContents;

namespace {

// A fresh folder for each test, removed with whatever is left in it.
class FileReplacement : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return m_folder.path(name); }

  // The names in the folder, sorted; a temporary left behind shows here.
  std::vector<std::string> names() const { return m_folder.names(); }

  void put(const char* name, const std::string& bytes) const {
    std::FILE* f = std::fopen(path(name).c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  // The file's owner, group and permission bits.
  struct stat statusOf(const char* name) const {
    struct stat st = {};
    EXPECT_EQ(0, stat(path(name).c_str(), &st)) << name;
    return st;
  }

  TempFolder m_folder{"kyn_replace_"};
};

// Runs body as a user without privileges and skips the test when root's
// child cannot change user.
#define RUN_UNPRIVILEGED(result, body)                                                 \
  do {                                                                                 \
    result = runUnprivileged(body);                                                    \
    if (result == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as another user"; \
  } while (0)

}  // namespace

TEST_F(FileReplacement, NewAndExistingFilesGetTheWholeTextAndKeepTheirMode) {
  EXPECT_TRUE(replaceFileContents(path("new.txt"), "first\n"));
  EXPECT_EQ("first\n", readFileBytes(path("new.txt")));

  put("old.txt", "a longer previous text than the new one\n");
  ASSERT_EQ(0, chmod(path("old.txt").c_str(), 0640));
  EXPECT_TRUE(replaceFileContents(path("old.txt"), "short\n"));
  EXPECT_EQ("short\n", readFileBytes(path("old.txt")));
  struct stat st;
  ASSERT_EQ(0, stat(path("old.txt").c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);

  EXPECT_TRUE(replaceFileContents(path("empty.txt"), ""));
  EXPECT_EQ("", readFileBytes(path("empty.txt")));
  EXPECT_EQ((std::vector<std::string>{"empty.txt", "new.txt", "old.txt"}), names());
}

TEST_F(FileReplacement, ALinkStaysALinkAndItsFileIsReplaced) {
  put("real.txt", "old\n");
  ASSERT_EQ(0, symlink("real.txt", path("link.txt").c_str()));
  EXPECT_TRUE(replaceFileContents(path("link.txt"), "new\n"));
  struct stat st;
  ASSERT_EQ(0, lstat(path("link.txt").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ("new\n", readFileBytes(path("real.txt")));
  EXPECT_EQ((std::vector<std::string>{"link.txt", "real.txt"}), names());
}

// A dangling link names the file to create; the links stay links, however
// many stand in a row, and a link that goes nowhere a file can be made makes
// nothing.
TEST_F(FileReplacement, ADanglingLinkGetsItsFileAndStaysALink) {
  ASSERT_EQ(0, symlink("made.txt", path("link.txt").c_str()));
  EXPECT_TRUE(replaceFileContents(path("link.txt"), "first\n"));
  struct stat st;
  ASSERT_EQ(0, lstat(path("link.txt").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(0, lstat(path("made.txt").c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ("first\n", readFileBytes(path("made.txt")));
  // Saved again through the link, now that the file exists.
  EXPECT_TRUE(replaceFileContents(path("link.txt"), "second\n"));
  EXPECT_EQ("second\n", readFileBytes(path("made.txt")));

  // A chain of two links, the second one absolute.
  ASSERT_EQ(0, symlink(path("far.txt").c_str(), path("inner.txt").c_str()));
  ASSERT_EQ(0, symlink("inner.txt", path("outer.txt").c_str()));
  EXPECT_TRUE(replaceFileContents(path("outer.txt"), "far\n"));
  EXPECT_EQ("far\n", readFileBytes(path("far.txt")));
  ASSERT_EQ(0, lstat(path("inner.txt").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(0, lstat(path("outer.txt").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ((std::vector<std::string>{"far.txt", "inner.txt", "link.txt", "made.txt", "outer.txt"}),
            names());

  // Into a missing folder, and round in a loop: no stream, nothing made.
  ASSERT_EQ(0, symlink("none/x.txt", path("nowhere.txt").c_str()));
  ASSERT_EQ(0, symlink("loop_b.txt", path("loop_a.txt").c_str()));
  ASSERT_EQ(0, symlink("loop_a.txt", path("loop_b.txt").c_str()));
  EXPECT_EQ(nullptr, CFileReplacement(path("nowhere.txt").c_str()).stream());
  EXPECT_EQ(nullptr, CFileReplacement(path("loop_a.txt").c_str()).stream());
  EXPECT_EQ((std::vector<std::string>{"far.txt", "inner.txt", "link.txt", "loop_a.txt",
                                      "loop_b.txt", "made.txt", "nowhere.txt", "outer.txt"}),
            names());
}

// Renaming over a file needs only the folder's permission; a user who may
// not write the file itself is refused as an open for writing would refuse
// them, and the file keeps its bytes. A file of the folder that the user may
// write is replaced as usual.
TEST_F(FileReplacement, AFileTheUserMayNotWriteIsRefusedAndKept) {
  ASSERT_EQ(0, chmod(m_folder.path().c_str(), 0777));
  put("readonly.txt", "kept\n");
  ASSERT_EQ(0, chmod(path("readonly.txt").c_str(), 0444));
  put("open.txt", "old\n");
  ASSERT_EQ(0, chmod(path("open.txt").c_str(), 0666));
  const std::string readOnly = path("readonly.txt");
  const std::string open = path("open.txt");
  int result = 0;
  RUN_UNPRIVILEGED(result, [&] {
    if (CFileReplacement(readOnly.c_str()).stream() != nullptr) return 1;
    if (replaceFileContents(readOnly, "lost\n")) return 2;
    return replaceFileContents(open, "new\n") ? 0 : 3;
  });
  EXPECT_EQ(0, result);
  EXPECT_EQ("kept\n", readFileBytes(readOnly));
  EXPECT_EQ(0444u, statusOf("readonly.txt").st_mode & 07777);
  EXPECT_EQ("new\n", readFileBytes(open));
  EXPECT_EQ((std::vector<std::string>{"open.txt", "readonly.txt"}), names());
}

// Root saving a user's file leaves it the user's, with its group and every
// permission bit (set-user-ID and set-group-ID included, which a change of
// owner would clear).
TEST_F(FileReplacement, OwnerGroupAndModeStay) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can save another user's file";
  put("users.txt", "old\n");
  ASSERT_EQ(0, chown(path("users.txt").c_str(), kUnprivilegedUid, kUnprivilegedGid));
  ASSERT_EQ(0, chmod(path("users.txt").c_str(), 06751));
  EXPECT_TRUE(replaceFileContents(path("users.txt"), "new\n"));
  const struct stat st = statusOf("users.txt");
  EXPECT_EQ(kUnprivilegedUid, st.st_uid);
  EXPECT_EQ(kUnprivilegedGid, st.st_gid);
  EXPECT_EQ(06751u, st.st_mode & 07777);
  EXPECT_EQ("new\n", readFileBytes(path("users.txt")));
}

// A folder where the user may not create the temporary (root's, mode 0755)
// still lets them save a file of it that they may write: in place, as before
// replacements. A folder they may write but not read (0733) takes a
// replacement, though the process cannot flush it.
TEST_F(FileReplacement, FoldersThatLimitTheUserStillTakeTheirSaves) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make another user's folder";
  put("shared.txt", "old\n");
  ASSERT_EQ(0, chmod(path("shared.txt").c_str(), 0666));
  ASSERT_EQ(0, chmod(m_folder.path().c_str(), 0755));
  const std::string shared = path("shared.txt");
  int result = 0;
  RUN_UNPRIVILEGED(result, [&] { return replaceFileContents(shared, "in place\n") ? 0 : 1; });
  EXPECT_EQ(0, result);
  EXPECT_EQ("in place\n", readFileBytes(shared));
  EXPECT_EQ(std::vector<std::string>{"shared.txt"}, names());

  ASSERT_EQ(0, chmod(m_folder.path().c_str(), 0733));
  RUN_UNPRIVILEGED(result, [&] { return replaceFileContents(shared, "replaced\n") ? 0 : 1; });
  EXPECT_EQ(0, result);
  EXPECT_EQ("replaced\n", readFileBytes(shared));
  EXPECT_EQ(kUnprivilegedUid, statusOf("shared.txt").st_uid);  // the saving user's now
  EXPECT_EQ(std::vector<std::string>{"shared.txt"}, names());
}

TEST_F(FileReplacement, NothingHappensUntilCommitAndNothingAtAllWithoutIt) {
  put("kept.txt", "previous\n");
  {
    CFileReplacement file(path("kept.txt").c_str());
    ASSERT_NE(nullptr, file.stream());
    std::fputs("half of a new text", file.stream());
    std::fflush(file.stream());
    EXPECT_EQ("previous\n", readFileBytes(path("kept.txt")));
    // Abandoned, as when the writer throws.
  }
  EXPECT_EQ("previous\n", readFileBytes(path("kept.txt")));
  EXPECT_EQ(std::vector<std::string>{"kept.txt"}, names());

  // A writer that closes the stream itself.
  CFileReplacement file(path("kept.txt").c_str());
  std::FILE* stream = file.release();
  ASSERT_NE(nullptr, stream);
  EXPECT_EQ(nullptr, file.stream());
  std::fputs("replaced\n", stream);
  ASSERT_EQ(0, std::fclose(stream));
  EXPECT_TRUE(file.commit());
  EXPECT_EQ("replaced\n", readFileBytes(path("kept.txt")));
  EXPECT_EQ(std::vector<std::string>{"kept.txt"}, names());
}

TEST_F(FileReplacement, AWriteStoppedByAFileSizeLimitLeavesThePreviousFile) {
  const std::string previous = "the previous contents, which must survive\n";
  put("data.txt", previous);
  const std::string big(100000, 'x');  // far beyond the limit, past any stream buffer
  const std::string target = path("data.txt");
  EXPECT_EQ(1,
            runWithFileSizeLimit(4096, [&] { return replaceFileContents(target, big) ? 0 : 1; }));
  EXPECT_EQ(previous, readFileBytes(target));
  EXPECT_EQ(std::vector<std::string>{"data.txt"}, names());
  // Just within the limit all is well.
  const std::string fits(4000, 'y');
  EXPECT_EQ(0,
            runWithFileSizeLimit(4096, [&] { return replaceFileContents(target, fits) ? 0 : 1; }));
  EXPECT_EQ(fits, readFileBytes(target));
}

TEST_F(FileReplacement, NoFolderNoPathNoStream) {
  EXPECT_EQ(nullptr, CFileReplacement(path("none/x.txt").c_str()).stream());
  EXPECT_EQ(nullptr, CFileReplacement(nullptr).stream());
  EXPECT_EQ(nullptr, CFileReplacement("").stream());
  EXPECT_FALSE(replaceFileContents(path("none/x.txt"), "x"));
  EXPECT_TRUE(names().empty());
}

TEST(FileReplacementDevice, ADeviceIsWrittenInPlaceAndNeverReplaced) {
  struct stat st;
  if (stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode)) GTEST_SKIP() << "no /dev/full";
  // /dev/full takes the open and refuses the data: a failure, and the device
  // is still there (a rename over it would have replaced it by a file).
  EXPECT_FALSE(replaceFileContents("/dev/full", "data"));
  ASSERT_EQ(0, stat("/dev/full", &st));
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  if (stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode)) {
    EXPECT_TRUE(replaceFileContents("/dev/null", "data"));
    ASSERT_EQ(0, stat("/dev/null", &st));
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
}
