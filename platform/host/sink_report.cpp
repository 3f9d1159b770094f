#include "sink_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kyn {
namespace sim {

namespace {

// Room for any double as text at up to 17 significant digits.
const std::size_t kNumberRoom = 32;

// Powers of ten that a double holds exactly.
const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// a * 10^p with one rounding: |p| <= 22, so the power itself is exact.
double timesPowerOfTen(double a, int p) {
  return p >= 0 ? a * kPowersOfTen[p] : a / kPowersOfTen[-p];
}

// The six significant digits of printf's "%.6g" for a finite a > 0 of
// moderate size, without printf: a is scaled to m in [1e5, 1e6) with one
// rounding (an error below 1e-10) and m is rounded to an integer, which is
// exactly the rounding of a to six digits unless m lies so near a tie that
// the error could tip it. Returns false then, and for a outside the range
// where the scaling stays exact; digits and exponent are those of the
// notation d.ddddd * 10^exponent after rounding.
bool sixDigits(double a, long& digits, int& exponent) {
  if (!(a >= 1e-15 && a < 1e15)) return false;
  // floor(log10(a)) or one less: a lies in [2^e2, 2^(e2 + 1)).
  const int e2 = std::ilogb(a);
  int e = static_cast<int>(std::floor(e2 * 0.30102999566398120));
  double m = timesPowerOfTen(a, 5 - e);
  if (m >= 1e6) m = timesPowerOfTen(a, 5 - ++e);
  const double whole = std::floor(m);
  const double fraction = m - whole;
  if (std::fabs(fraction - 0.5) < 1e-7) return false;
  digits = static_cast<long>(whole) + (fraction > 0.5 ? 1 : 0);
  if (digits == 1000000) {
    digits = 100000;
    ++e;
  }
  exponent = e;
  return true;
}

// "%.6g" from its six digits: the conversion printf chooses (fixed for
// exponents from -4 to 5, else scientific with at least two exponent
// digits), trailing zeros and a trailing point dropped.
char* writeSixDigits(char* out, bool negative, long digits, int exponent) {
  char d[6];
  for (int i = 5; i >= 0; --i) {
    d[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  int used = 6;  // significant digits left once trailing zeros are dropped
  if (negative) *out++ = '-';
  if (exponent < -4 || exponent >= 6) {
    while (used > 1 && d[used - 1] == '0') --used;
    *out++ = d[0];
    if (used > 1) {
      *out++ = '.';
      for (int i = 1; i < used; ++i) *out++ = d[i];
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int x = exponent < 0 ? -exponent : exponent;
    *out++ = static_cast<char>('0' + x / 10);
    *out++ = static_cast<char>('0' + x % 10);
    return out;
  }
  // Digits before the point: exponent + 1 of them, or a lone 0. d[0] is
  // never 0, so at least one digit stays.
  const int before = exponent + 1;
  while (used > before && d[used - 1] == '0') --used;
  if (before <= 0) {
    *out++ = '0';
    *out++ = '.';
    for (int i = before; i < 0; ++i) *out++ = '0';
    for (int i = 0; i < used; ++i) *out++ = d[i];
    return out;
  }
  for (int i = 0; i < before; ++i) *out++ = d[i];
  if (used > before) {
    *out++ = '.';
    for (int i = before; i < used; ++i) *out++ = d[i];
  }
  return out;
}

// Writes v as printf's "%.<precision>g" (precision 1 to 17) in the "C"
// locale would, whatever the process's locale, and returns the end (out has
// kNumberRoom chars). Whole numbers and the six digits of the table have
// fast paths; everything else, and what those cannot decide, goes through
// std::to_chars, which is exact.
char* writeNumber(char* out, double v, int precision) {
  // Whole numbers of at most precision digits print as integers; -0 keeps
  // its sign.
  const double wholeBelow = precision >= 15 ? 1e15 : kPowersOfTen[precision];
  if (v == std::trunc(v) && std::fabs(v) < wholeBelow) {
    if (std::signbit(v)) *out++ = '-';
    const long long whole = static_cast<long long>(std::fabs(v));
    return std::to_chars(out, out + kNumberRoom, whole).ptr;
  }
  if (precision == 6 && std::isfinite(v)) {
    long digits;
    int exponent;
    if (sixDigits(std::fabs(v), digits, exponent))
      return writeSixDigits(out, v < 0, digits, exponent);
  }
  return std::to_chars(out, out + kNumberRoom, v, std::chars_format::general, precision).ptr;
}

// Text written to a stream in large pieces: a table of a long run is made
// of many short cells, each of which would otherwise be a call of its own.
// Writers ask for room, write into it and commit what they wrote; what is
// left at the end goes out with flush(), so a stream that throws on failure
// throws from there, as from any write.
class Output {
 public:
  explicit Output(std::ostream& out) : m_out(out), m_buffer(kSize) {}

  // At least size chars to write into, valid until commit.
  char* room(std::size_t size) {
    if (m_used + size > m_buffer.size()) {
      flush();
      if (size > m_buffer.size()) m_buffer.resize(size);
    }
    return m_buffer.data() + m_used;
  }
  void commit(const char* end) { m_used = static_cast<std::size_t>(end - m_buffer.data()); }
  void append(const char* text, std::size_t size) {
    char* at = room(size);
    std::copy(text, text + size, at);
    commit(at + size);
  }
  void append(const std::string& text) { append(text.data(), text.size()); }
  void flush() {
    if (m_used) m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_used));
    m_used = 0;
  }

 private:
  static const std::size_t kSize = 64 * 1024;
  std::ostream& m_out;
  std::vector<char> m_buffer;
  std::size_t m_used = 0;
};

// A cell's text, borrowed.
struct Cell {
  const char* text;
  std::size_t size;
};

// The text of cell c of table row k (step, time, then the values), made at
// room (kNumberRoom chars).
Cell tableCell(const SinkRecord& record, std::size_t k, std::size_t c, char* room) {
  const char* end = c == 0 ? std::to_chars(room, room + kNumberRoom, k).ptr
                           : writeNumber(room, c == 1 ? record.times[k] : record.rows[k][c - 2], 6);
  return {room, static_cast<std::size_t>(end - room)};
}

// Writes a table line: cells right-aligned in their columns, two blanks
// apart, then the line's end. cell(c, room) gives cell c, made at room if it
// needs to be made; no cell is wider than its column or, beyond the columns,
// than cellRoom, and those beyond the columns are written unpadded.
template <class CellOf>
void writeLine(Output& text, const std::vector<std::size_t>& widths, std::size_t cells,
               std::size_t cellRoom, CellOf cell) {
  std::size_t size = 1;
  for (std::size_t c = 0; c < cells; ++c)
    size += 2 + std::max(c < widths.size() ? widths[c] : 0, cellRoom);
  char* out = text.room(size);
  char made[kNumberRoom];
  for (std::size_t c = 0; c < cells; ++c) {
    if (c) {
      *out++ = ' ';
      *out++ = ' ';
    }
    const Cell t = cell(c, made);
    if (c < widths.size() && widths[c] > t.size) out = std::fill_n(out, widths[c] - t.size, ' ');
    out = std::copy(t.text, t.text + t.size, out);
  }
  *out++ = '\n';
  text.commit(out);
}

}  // namespace

void printSinkTable(std::ostream& out, const std::string& name, const SinkRecord& record) {
  out << "sink " << name << " (width " << record.width << ")\n";
  std::vector<std::string> header = {"step", "time"};
  for (int i = 0; i < record.width; ++i) header.push_back(name + "[" + std::to_string(i) + "]");
  // Every cell is made twice, once for the column widths and once to be
  // printed: a table of a long run is never held whole, only its widths.
  std::vector<std::size_t> widths(header.size(), 0);
  for (std::size_t c = 0; c < header.size(); ++c) widths[c] = header[c].size();
  char room[kNumberRoom];
  for (std::size_t k = 0; k < record.rows.size(); ++k) {
    const std::size_t cells = std::min(widths.size(), 2 + record.rows[k].size());
    for (std::size_t c = 0; c < cells; ++c)
      widths[c] = std::max(widths[c], tableCell(record, k, c, room).size);
  }
  Output text(out);
  writeLine(text, widths, header.size(), 0, [&header](std::size_t c, char*) {
    return Cell{header[c].data(), header[c].size()};
  });
  for (std::size_t k = 0; k < record.rows.size(); ++k) {
    writeLine(text, widths, 2 + record.rows[k].size(), kNumberRoom,
              [&record, k](std::size_t c, char* at) { return tableCell(record, k, c, at); });
  }
  text.flush();
}

void writeSinkCsv(std::ostream& out, const std::string& name, const SinkRecord& record) {
  Output text(out);
  text.append("time", 4);
  for (int i = 0; i < record.width; ++i) text.append("," + name + "[" + std::to_string(i) + "]");
  text.append("\n", 1);
  for (std::size_t k = 0; k < record.rows.size(); ++k) {
    const std::vector<double>& row = record.rows[k];
    char* at = text.room((1 + row.size()) * (1 + kNumberRoom));
    at = writeNumber(at, record.times[k], 17);
    for (double v : row) {
      *at++ = ',';
      at = writeNumber(at, v, 17);
    }
    *at++ = '\n';
    text.commit(at);
  }
  text.flush();
}

}  // namespace sim
}  // namespace kyn
