#include "support/detail/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

// Temporaries made by this process so far: with the process id, a name that
// no other save running now (in this process or another) uses.
std::atomic<unsigned long> g_temporaryCount{0};

// Tries with other numbers when a name is taken (a leftover of a process
// that was killed while saving).
const int kNameAttempts = 100;

// The path a link names, or the path itself when it is no link or its
// target cannot be found.
std::string resolvedTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

// A new, exclusively created file next to target; its descriptor, or -1.
// The new file takes the target's permissions when the target exists, and
// those that the process gives new files otherwise.
int createTemporary(const std::string& target, std::string* temp) {
  const std::string::size_type slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = folder + "." + base + "." + std::to_string(getpid()) + "." +
                             std::to_string(g_temporaryCount.fetch_add(1)) + ".tmp";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      struct stat st;
      if (stat(target.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
      *temp = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Flushes the file's data to the disk, so that after a crash the renamed
// file is not an empty one. A file system that cannot synchronise (EINVAL)
// has nothing to flush.
bool flushToDisk(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  return close(fd) == 0 && synced;
}

}  // namespace

namespace kyn::detail {

CFileReplacement::CFileReplacement(const char* target) : m_file(nullptr) {
  if (target == nullptr || *target == '\0') return;
  m_target = resolvedTarget(target);
  struct stat st;
  if (stat(m_target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    m_file = std::fopen(m_target.c_str(), "w");
    return;
  }
  const int fd = createTemporary(m_target, &m_temp);
  if (fd < 0) return;
  m_file = fdopen(fd, "w");
  if (m_file == nullptr) {
    close(fd);
    discard();
  }
}

CFileReplacement::~CFileReplacement() {
  if (m_file != nullptr) std::fclose(m_file);
  discard();
}

FILE* CFileReplacement::release() {
  FILE* file = m_file;
  m_file = nullptr;
  return file;
}

bool CFileReplacement::commit() {
  if (m_file != nullptr) {
    const bool written = std::fflush(m_file) == 0 && std::ferror(m_file) == 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!written || !closed) {
      discard();
      return false;
    }
  }
  if (m_temp.empty()) return true;  // written in place
  if (!flushToDisk(m_temp) || std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
    discard();
    return false;
  }
  m_temp.clear();
  return true;
}

void CFileReplacement::discard() {
  if (m_temp.empty()) return;
  unlink(m_temp.c_str());
  m_temp.clear();
}

bool replaceFileContents(const std::string& path, const std::string& bytes) {
  CFileReplacement file(path.c_str());
  if (file.stream() == nullptr) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size())
    return false;
  return file.commit();
}

}  // namespace kyn::detail
