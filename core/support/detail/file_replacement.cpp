#include "support/detail/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

namespace {

// Temporaries made by this process so far: with the process id, a name that
// no other save running now (in this process or another) uses.
std::atomic<unsigned long> g_temporaryCount{0};

// Tries with other numbers when a name is taken (a leftover of a process
// that was killed while saving).
const int kNameAttempts = 100;

// The most links one path may pass through, as the system counts them.
const int kMaxLinks = 40;

// The folder part of path with its trailing '/', or "" for a bare name.
std::string folderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The text of the symbolic link at path.
bool readLinkText(const std::string& path, std::string* text) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < buffer.size()) {
      text->assign(buffer.data(), static_cast<size_t>(n));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The path at the end of path's chain of symbolic links, whether a file
// exists there or not (a dangling link names the file it would create).
// False for a chain that loops or is longer than the system would follow.
bool followLinks(const std::string& path, std::string* target) {
  std::string current = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = current;
      return true;
    }
    std::string text;
    if (!readLinkText(current, &text) || text.empty()) return false;
    // A relative link is read from the folder that holds it; the system
    // resolves any ".." in the joined path as it would in the link.
    current = text[0] == '/' ? text : folderOf(current) + text;
  }
  return false;
}

// Gives the new file the owner, group and permission bits of the file it
// replaces, as far as the process may: another user's owner needs root, and
// a group needs root or a process that belongs to it. The bits come last,
// since a change of owner clears the set-user-ID and set-group-ID bits.
void copyOwnerAndMode(int fd, const struct stat& previous) {
  if (fchown(fd, previous.st_uid, previous.st_gid) != 0) {
    if (fchown(fd, static_cast<uid_t>(-1), previous.st_gid) != 0) {
      // Neither can be kept: the file becomes the saving user's, as any new
      // file would.
    }
  }
  fchmod(fd, previous.st_mode & 07777);
}

// A new, exclusively created file next to target; its descriptor, or -1 with
// errno telling why. previous is the target's status when it exists, or null.
int createTemporary(const std::string& target, const struct stat* previous, std::string* temp) {
  const std::string folder = folderOf(target);
  const std::string base = target.substr(folder.size());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = folder + "." + base + "." + std::to_string(getpid()) + "." +
                             std::to_string(g_temporaryCount.fetch_add(1)) + ".tmp";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (previous != nullptr) copyOwnerAndMode(fd, *previous);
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

// Flushes the folder that holds path, so that a rename into it is on the
// disk. A folder the process may not open for reading cannot be flushed by
// it and is left to the system, like one whose file system cannot
// synchronise.
bool flushFolder(const std::string& path) {
  const std::string folder = folderOf(path);
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES || errno == EPERM;
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  return close(fd) == 0 && synced;
}

}  // namespace

namespace kyn::detail {

CFileReplacement::CFileReplacement(const char* target) : m_file(nullptr) {
  if (target == nullptr || *target == '\0') return;
  if (!followLinks(target, &m_target)) return;
  struct stat st;
  const bool exists = stat(m_target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    m_file = std::fopen(m_target.c_str(), "w");
    return;
  }
  // Renaming needs only the folder's permission; the file's own is what
  // decides whether this process may change it.
  if (exists && faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0) return;
  const int fd = createTemporary(m_target, exists ? &st : nullptr, &m_temp);
  if (fd < 0) {
    if (exists && (errno == EACCES || errno == EPERM)) m_file = std::fopen(m_target.c_str(), "w");
    return;
  }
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
  return flushFolder(m_target);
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
