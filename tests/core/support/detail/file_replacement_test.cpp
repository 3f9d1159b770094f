// Replacing a file as a whole: the new contents appear only when they were
// written completely; a failure (a file-size limit, a full device, a missing
// folder) leaves the previous file byte for byte and no temporary behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "support/detail/file_replacement.h"
#include "temp_file.h"

using kyn::detail::CFileReplacement;
using kyn::detail::replaceFileContents;

namespace {

// A fresh folder for each test, removed with whatever is left in it.
class FileReplacement : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "kyn_replace_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
    m_dir = pattern;
  }
  void TearDown() override {
    for (const std::string& name : names()) unlink((m_dir + "/" + name).c_str());
    rmdir(m_dir.c_str());
  }

  std::string path(const char* name) const { return m_dir + "/" + name; }

  // The names in the folder, sorted; a temporary left behind shows here.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    if (DIR* d = opendir(m_dir.c_str())) {
      while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") found.push_back(name);
      }
      closedir(d);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  void put(const char* name, const std::string& bytes) const {
    std::FILE* f = std::fopen(path(name).c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  std::string m_dir;
};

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
