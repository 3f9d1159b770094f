#include "detail/sink_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "sink_report.h"

namespace kyn::detail {

namespace {

using kyn::sim::SinkCsvWriter;
using kyn::sim::SinkTableWriter;
using kyn::sim::TextOut;

// Values held for the column widths, all sinks together.
const std::size_t kHeldValues = 65536;
const std::size_t kMaxHeldRows = 1000;
// Text buffers: the table on the stream has a large one; the others share
// a budget, each between the two bounds.
const std::size_t kLargeBuffer = 64 * 1024;
const std::size_t kBufferBudget = 4 * 1024 * 1024;
const std::size_t kSmallBuffer = 512;
// Up to this many sinks keep their CSV files open through the run.
const std::size_t kOpenFiles = 64;

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool writeAllAt(int fd, const char* data, std::size_t size, std::uint64_t at) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, data, size, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    at += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool readAllAt(int fd, char* data, std::size_t size, std::uint64_t at) {
  while (size > 0) {
    const ssize_t n = pread(fd, data, size, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    at += static_cast<std::uint64_t>(n);
  }
  return true;
}

// A stream, such as standard output.
class StreamOut : public TextOut {
 public:
  StreamOut(std::ostream& out, std::string failure) : m_out(out), m_failure(std::move(failure)) {}
  void write(const char* data, std::size_t size) override {
    m_out.write(data, static_cast<std::streamsize>(size));
    if (!m_out) throw SinkOutputError(m_failure);
  }
  void flush() {
    m_out.flush();
    if (!m_out) throw SinkOutputError(m_failure);
  }

 private:
  std::ostream& m_out;  // borrowed
  std::string m_failure;
};

// A file of text that only grows; pieces of several texts lie in it one
// after another, each text a chain of pieces: a piece is the offset of the
// next one (0 for none), its length and its bytes, so that a text needs
// nothing in memory but the offsets of its first and last pieces. The file
// has no name and is gone when closed.
class SpillFile {
 public:
  SpillFile() : m_file(std::tmpfile()) {
    if (m_file == nullptr) fail();
  }
  ~SpillFile() { std::fclose(m_file); }
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // Appends a piece after the piece at last (0: the first of a chain) and
  // returns where it lies.
  std::uint64_t append(std::uint64_t last, const char* data, std::size_t size) {
    const std::uint64_t at = m_end;
    const std::uint64_t header[2] = {0, size};
    if (!writeAllAt(fd(), reinterpret_cast<const char*>(header), sizeof header, at) ||
        !writeAllAt(fd(), data, size, at + sizeof header))
      fail();
    if (last != 0 && !writeAllAt(fd(), reinterpret_cast<const char*>(&at), sizeof at, last)) fail();
    m_end = at + sizeof header + size;
    return at;
  }

  // Copies the chain that starts at first to out.
  void copy(std::uint64_t first, TextOut& out) {
    std::vector<char>& buffer = m_copyBuffer;
    if (buffer.empty()) buffer.resize(kLargeBuffer);
    for (std::uint64_t at = first; at != 0;) {
      std::uint64_t header[2];
      if (!readAllAt(fd(), reinterpret_cast<char*>(header), sizeof header, at)) fail();
      for (std::uint64_t done = 0; done < header[1];) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), header[1] - done));
        if (!readAllAt(fd(), buffer.data(), n, at + sizeof header + done)) fail();
        out.write(buffer.data(), n);
        done += n;
      }
      at = header[0];
    }
  }

 private:
  int fd() const { return fileno(m_file); }
  [[noreturn]] void fail() const {
    throw SinkOutputError(
        std::string("cannot keep the tables of the later sinks in a temporary file: ") +
        std::strerror(errno));
  }

  std::FILE* m_file;                            // owned; never null
  std::uint64_t m_end = sizeof(std::uint64_t);  // offset 0 holds no piece: 0 means none
  std::vector<char> m_copyBuffer;
};

// One text as a chain of pieces of the spill file.
class SpilledText : public TextOut {
 public:
  explicit SpilledText(SpillFile& file) : m_file(file) {}
  void write(const char* data, std::size_t size) override {
    m_last = m_file.append(m_last, data, size);
    if (m_first == 0) m_first = m_last;
  }
  std::uint64_t first() const { return m_first; }

 private:
  SpillFile& m_file;  // borrowed
  std::uint64_t m_first = 0;
  std::uint64_t m_last = 0;
};

// A CSV file, made anew by its first piece; kept open between pieces or
// opened for each, so that any number of sinks can write their files.
class CsvFile : public TextOut {
 public:
  CsvFile(std::string path, bool keepOpen) : m_path(std::move(path)), m_keepOpen(keepOpen) {}
  ~CsvFile() override {
    if (m_fd >= 0) ::close(m_fd);
  }
  CsvFile(const CsvFile&) = delete;
  CsvFile& operator=(const CsvFile&) = delete;

  void write(const char* data, std::size_t size) override {
    if (m_fd < 0) {
      const int mode = m_made ? O_APPEND : O_TRUNC;
      m_fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0666);
      if (m_fd < 0) fail();
      m_made = true;
    }
    if (!writeAll(m_fd, data, size)) fail();
    if (!m_keepOpen) close();
  }
  void close() {
    if (m_fd < 0) return;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) fail();
  }

 private:
  [[noreturn]] void fail() const { throw SinkOutputError("cannot write " + m_path); }

  std::string m_path;
  bool m_keepOpen;
  bool m_made = false;
  int m_fd = -1;
};

}  // namespace

struct SinkStreams::Outputs {
  Outputs(std::ostream& tables) : stream(tables, "cannot write the results to standard output") {}

  StreamOut stream;
  std::unique_ptr<SpillFile> spill;                   // with more than one sink
  std::vector<std::unique_ptr<SpilledText>> spilled;  // per sink; null for the first
  std::vector<std::unique_ptr<CsvFile>> csvFiles;     // per sink, with an output folder
  std::vector<std::unique_ptr<SinkTableWriter>> tables;
  std::vector<std::unique_ptr<SinkCsvWriter>> csvs;
};

SinkStreams::SinkStreams(const std::vector<Sink>& sinks, std::size_t steps, double lastTime,
                         std::ostream& tables, const std::string& outDir)
    : m_outputs(new Outputs(tables)) {
  const std::size_t n = sinks.size();
  if (!outDir.empty()) mkdir(outDir.c_str(), 0777);
  if (n == 0) return;
  const std::size_t shared = std::clamp(kBufferBudget / n, kSmallBuffer, kLargeBuffer);
  try {
    if (n > 1) m_outputs->spill.reset(new SpillFile());
    for (std::size_t k = 0; k < n; ++k) {
      const Sink& s = sinks[k];
      const std::size_t width = static_cast<std::size_t>(std::max(s.width, 1));
      const std::size_t hold = std::min(kHeldValues / n / width, kMaxHeldRows);
      TextOut* out = &m_outputs->stream;
      if (k > 0) {
        m_outputs->spilled.push_back(std::make_unique<SpilledText>(*m_outputs->spill));
        out = m_outputs->spilled.back().get();
      } else {
        m_outputs->spilled.emplace_back();
      }
      m_outputs->tables.push_back(std::make_unique<SinkTableWriter>(
          s.name, s.width, hold, steps, lastTime, *out, k == 0 ? kLargeBuffer : shared));
      if (outDir.empty()) continue;
      m_outputs->csvFiles.push_back(
          std::make_unique<CsvFile>(outDir + "/" + s.name + ".csv", n <= kOpenFiles));
      m_outputs->csvs.push_back(std::make_unique<SinkCsvWriter>(
          s.name, s.width, *m_outputs->csvFiles.back(), n <= kOpenFiles ? kLargeBuffer : shared));
    }
  } catch (const SinkOutputError& e) {
    failed(e.what());
  }
}

SinkStreams::~SinkStreams() = default;

void SinkStreams::failed(const std::string& message) {
  if (m_failure.empty()) m_failure = message;
  throw SinkOutputError(m_failure);
}

void SinkStreams::row(std::size_t sink, double time, const double* values) {
  if (!m_failure.empty()) return;
  try {
    m_outputs->tables[sink]->row(time, values);
    if (!m_outputs->csvs.empty()) m_outputs->csvs[sink]->row(time, values);
  } catch (const SinkOutputError& e) {
    failed(e.what());
  }
}

void SinkStreams::finish() {
  if (!m_failure.empty()) failed(m_failure);
  Outputs& o = *m_outputs;
  try {
    for (std::size_t k = 0; k < o.tables.size(); ++k) {
      o.tables[k]->finish();
      if (o.csvs.empty()) continue;
      o.csvs[k]->finish();
      o.csvFiles[k]->close();
    }
    for (std::size_t k = 1; k < o.tables.size(); ++k) {
      o.stream.write("\n", 1);
      o.spill->copy(o.spilled[k]->first(), o.stream);
    }
    o.stream.flush();
  } catch (const SinkOutputError& e) {
    failed(e.what());
  }
}

}  // namespace kyn::detail
