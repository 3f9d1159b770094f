// Reading a file of a model (the model file, a CSV file) as a stream that
// ends where the file ends or as soon as the file has proved longer than a
// limit, whichever comes first: a regular file by its size before anything
// is read, anything else (a pipe, a device that never ends such as
// /dev/zero) by what it has given so far. Nothing is held beyond one buffer.
#ifndef KYN_HOST_DETAIL_BOUNDED_FILE_H
#define KYN_HOST_DETAIL_BOUNDED_FILE_H

#include <cstddef>
#include <streambuf>
#include <string>
#include <utility>

namespace kyn::detail {

class BoundedFile : public std::streambuf {
 public:
  BoundedFile(const std::string& path, std::size_t maxBytes);
  ~BoundedFile() override;
  BoundedFile(const BoundedFile&) = delete;
  BoundedFile& operator=(const BoundedFile&) = delete;

  // The file could not be opened, or a read failed (a folder, an I/O error).
  bool cannotRead() const { return m_fd < 0 || m_readError; }
  // The file is longer than the limit; the stream ended before its end.
  bool tooLarge() const { return m_tooLarge; }
  // The device and inode of the open file, which two paths of one file
  // share; (0, 0) when it could not be opened.
  std::pair<unsigned long long, unsigned long long> identity() const { return m_identity; }

 protected:
  int_type underflow() override;

 private:
  static const std::size_t kBufferSize = 65536;

  int m_fd;
  std::size_t m_maxBytes;
  std::size_t m_read = 0;
  bool m_tooLarge = false;
  bool m_readError = false;
  std::pair<unsigned long long, unsigned long long> m_identity{0, 0};
  char m_buffer[kBufferSize];
};

// How a size limit reads in a message: "256 MB", or bytes.
std::string sizeText(std::size_t bytes);

}  // namespace kyn::detail

#endif
