/*
 * Implements BoundedFile: the constructor opens the file, records its device and inode, and flags
 * a regular file whose size already exceeds the limit before anything is read. Each underflow then
 * refills the one buffer, asking for one byte more than the limit still allows, so a longer stream
 * is caught. Reading stops at end of file, a read error or the limit.
 */
#include "detail/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kyn::detail {

BoundedFile::BoundedFile(const std::string& path, std::size_t maxBytes)
    : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)), m_maxBytes(maxBytes) {
  struct stat st;
  if (m_fd >= 0 && fstat(m_fd, &st) == 0) {
    m_identity = {static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino)};
    if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > maxBytes)
      m_tooLarge = true;
  }
  // An empty get area sends the first read through underflow.
  setg(m_buffer, m_buffer, m_buffer);
}

BoundedFile::~BoundedFile() {
  if (m_fd >= 0) close(m_fd);
}

BoundedFile::int_type BoundedFile::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (m_fd < 0 || m_tooLarge || m_readError) return traits_type::eof();
  // One byte more than the limit allows tells a file that goes on.
  const std::size_t left = m_maxBytes - m_read;
  // With a limit of 10 and nothing read yet, left is 10, so 11 bytes are asked for; getting all 11
  // proves the file too large.
  const std::size_t want = left < kBufferSize ? left + 1 : kBufferSize;
  ssize_t got;
  // A read interrupted by a signal is retried rather than reported as a failure.
  do {
    got = read(m_fd, m_buffer, want);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    m_readError = true;
    return traits_type::eof();
  }
  if (got == 0) return traits_type::eof();
  if (static_cast<std::size_t>(got) > left) {
    m_tooLarge = true;
    return traits_type::eof();
  }
  // Bytes are counted only when got does not exceed left, so m_read never passes m_maxBytes and
  // left cannot wrap.
  m_read += static_cast<std::size_t>(got);
  setg(m_buffer, m_buffer, m_buffer + got);
  return traits_type::to_int_type(*gptr());
}

std::string sizeText(std::size_t bytes) {
  const std::size_t mb = std::size_t{1024} * 1024;
  // For example, 268435456 reads as "256 MB" and 1500000 as "1500000 bytes".
  if (bytes >= mb && bytes % mb == 0) return std::to_string(bytes / mb) + " MB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace kyn::detail
