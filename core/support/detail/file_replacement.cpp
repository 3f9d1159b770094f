#include "support/detail/file_replacement.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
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

// Whether the folder lies in the kernel's process file system (/proc),
// whose links name open files rather than paths.
bool isProcFolder(const char* folder) {
  struct statfs fs;
  return statfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The descriptor of this process that a link named name in folder stands
// for (folder being /proc/<pid>/fd, reached by whatever path), or -1 when
// folder is another process's or name no number.
int ownDescriptor(const char* folder, const std::string& name) {
  if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  struct stat linkFolder;
  struct stat own;
  if (stat(folder, &linkFolder) != 0 || stat("/proc/self/fd", &own) != 0) return -1;
  if (linkFolder.st_dev != own.st_dev || linkFolder.st_ino != own.st_ino) return -1;
  return static_cast<int>(std::strtol(name.c_str(), nullptr, 10));
}

// Whether the link with status link, in folder, may be followed. In a
// folder where anyone may create links but only owners remove them (/tmp),
// a link planted by another user could send a save to any file that the
// saving user may write; as the kernel does for the links it follows, only
// a link of the user itself or of the folder's owner is trusted there.
bool mayFollowLink(const char* folder, const struct stat& link) {
  struct stat st;
  if (stat(folder, &st) != 0) return false;
  const bool shared = (st.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
  return !shared || link.st_uid == geteuid() || link.st_uid == st.st_uid;
}

// Where a path leads. A path that ends in a file, existing or not, leads to
// that file's path; one that reaches a link of /proc (/dev/stdout,
// /dev/fd/N and /proc/self/fd/N are such links, or lead to one) leads to an
// open file, which only the kernel can name: a pipe's link reads
// "pipe:[N]", and a file's the path it had when it was opened.
struct Destination {
  bool openFile = false;  // a link of /proc was reached
  std::string path;       // the path at the end of the links, unless openFile
  int descriptor = -1;    // this process's descriptor that openFile names, or -1
};

// Follows path's chain of symbolic links to where it leads, whether a file
// exists there or not (a dangling link names the file it would create).
// False for a chain that loops or is longer than the system would follow,
// and for a link that may not be followed.
bool followLinks(const std::string& path, Destination* destination) {
  std::string current = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      destination->path = current;
      return true;
    }
    const std::string folder = folderOf(current);
    const char* folderPath = folder.empty() ? "." : folder.c_str();
    if (isProcFolder(folderPath)) {
      destination->openFile = true;
      destination->descriptor = ownDescriptor(folderPath, current.substr(folder.size()));
      return true;
    }
    if (!mayFollowLink(folderPath, st)) return false;
    std::string text;
    if (!readLinkText(current, &text) || text.empty()) return false;
    // A relative link is read from the folder that holds it; the system
    // resolves any ".." in the joined path as it would in the link.
    current = text[0] == '/' ? text : folder + text;
  }
  return false;
}

// A stream on the descriptor, or null (the descriptor closed) when none can
// be made.
FILE* streamOn(int fd) {
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "w");
  if (file == nullptr) close(fd);
  return file;
}

// Writes out what the standard streams hold for the file open at fd, so
// that a save there comes after what the program printed before it.
void flushStandardStreamsOn(int fd) {
  struct stat target;
  if (fstat(fd, &target) != 0) return;
  for (FILE* stream : {stdout, stderr}) {
    struct stat st;
    const int own = fileno(stream);
    if (own >= 0 && fstat(own, &st) == 0 && st.st_dev == target.st_dev &&
        st.st_ino == target.st_ino)
      std::fflush(stream);
  }
}

// A stream that writes to the open file at the end of path, in place. A
// descriptor of this process that is open for writing is written through a
// copy of it, which shares its position: a file it has redirected to keeps
// what it held, then the text, then what follows. Another open file is
// opened anew through path; a regular one is added to at its end.
FILE* openOpenFile(const char* path, int descriptor) {
  int fd = -1;
  if (descriptor >= 0) {
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) fd = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  }
  if (fd < 0) {
    struct stat st;
    const int append = stat(path, &st) == 0 && S_ISREG(st.st_mode) ? O_APPEND : 0;
    fd = open(path, O_WRONLY | O_CLOEXEC | append);
  }
  if (fd >= 0) flushStandardStreamsOn(fd);
  return streamOn(fd);
}

// A stream that writes to path in place, where there is nothing to replace
// (a device, a pipe): the path as given, for the kernel to resolve.
FILE* openInPlace(const char* path) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd >= 0) flushStandardStreamsOn(fd);
  return streamOn(fd);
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
    std::string name = folder + "." + base + "." + std::to_string(getpid()) + "." +
                       std::to_string(g_temporaryCount.fetch_add(1)) + ".tmp";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (previous != nullptr) copyOwnerAndMode(fd, *previous);
      // Handed over without allocating: from the open on, nothing may fail
      // before the caller knows the temporary, to remove it.
      temp->swap(name);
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
  Destination destination;
  if (!followLinks(target, &destination)) return;
  if (destination.openFile) {
    m_file = openOpenFile(target, destination.descriptor);
    return;
  }
  m_target.swap(destination.path);
  struct stat st;
  const bool exists = stat(m_target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    m_file = openInPlace(target);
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
  m_file = streamOn(fd);
  if (m_file == nullptr) discard();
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
