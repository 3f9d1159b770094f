#include "sink_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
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

// A cell's text, borrowed.
struct Cell {
  const char* text;
  std::size_t size;
};

// Writes a line of cells right-aligned in their columns, two blanks apart,
// then the line's end; cell(c, room) gives cell c, made at room (kNumberRoom
// chars) if it needs to be made, and column(c, size) the width of its column
// once a cell of that size is in it (0 for cells beyond the columns, which
// are written unpadded).
template <class CellOf, class ColumnOf>
void writeLine(TextBuffer& text, std::size_t cells, CellOf cell, ColumnOf columnOf) {
  char made[kNumberRoom];
  for (std::size_t c = 0; c < cells; ++c) {
    const Cell t = cell(c, made);
    const std::size_t column = columnOf(c, t.size);
    char* out = text.room(2 + std::max(column, t.size) + 1);
    if (c) {
      *out++ = ' ';
      *out++ = ' ';
    }
    if (column > t.size) out = std::fill_n(out, column - t.size, ' ');
    out = std::copy(t.text, t.text + t.size, out);
    text.commit(out);
  }
  char* out = text.room(1);
  *out++ = '\n';
  text.commit(out);
}

std::size_t cellWidth(double v, int precision) {
  char room[kNumberRoom];
  return static_cast<std::size_t>(writeNumber(room, v, precision) - room);
}

std::size_t digitCount(std::size_t k) {
  std::size_t n = 1;
  while (k >= 10) {
    k /= 10;
    ++n;
  }
  return n;
}

}  // namespace

// ---------------------------------------------------------------- text

void StreamTextOut::write(const char* data, std::size_t size) {
  m_out.write(data, static_cast<std::streamsize>(size));
  if (!m_out) throw std::runtime_error("cannot write to the stream");
}

char* TextBuffer::room(std::size_t size) {
  if (m_used + size > m_buffer.size()) {
    if (m_used + size > m_capacity) flush();
    // Doubling up to the capacity; a single piece larger than that gets
    // room of its own size.
    std::size_t grown = std::max<std::size_t>(m_buffer.size(), 256);
    while (grown < m_used + size && grown < m_capacity) grown *= 2;
    m_buffer.resize(std::max(std::min(grown, m_capacity), m_used + size));
  }
  return m_buffer.data() + m_used;
}

void TextBuffer::append(const char* text, std::size_t size) {
  char* at = room(size);
  std::copy(text, text + size, at);
  commit(at + size);
}

void TextBuffer::flush() {
  if (m_used) m_out.write(m_buffer.data(), m_used);
  m_used = 0;
}

// ---------------------------------------------------------------- table

SinkTableWriter::SinkTableWriter(const std::string& name, int width, std::size_t holdRows,
                                 std::size_t expectedRows, double lastTime, TextOut& out,
                                 std::size_t bufferBytes)
    : m_name(name),
      m_width(width > 0 ? static_cast<std::size_t>(width) : 0),
      m_holdRows(holdRows),
      m_cellWidths(m_width, 0),
      m_text(out, bufferBytes) {
  if (expectedRows > 0) {
    m_stepWidth = std::max(m_stepWidth, digitCount(expectedRows - 1));
    m_timeWidth = std::max(m_timeWidth, cellWidth(lastTime, 6));
  }
}

std::size_t SinkTableWriter::widen(std::size_t c, std::size_t size) {
  if (c == 0) return m_stepWidth = std::max(m_stepWidth, size);
  if (c == 1) return m_timeWidth = std::max(m_timeWidth, size);
  if (c - 2 >= m_width) return 0;
  // Only cells are kept: the name's width follows from the column's number.
  unsigned char& cells = m_cellWidths[c - 2];
  if (size > cells) cells = static_cast<unsigned char>(std::min<std::size_t>(size, 255));
  return std::max<std::size_t>(cells, m_name.size() + 2 + digitCount(c - 2));
}

std::string SinkTableWriter::headerCell(std::size_t c) const {
  if (c == 0) return "step";
  if (c == 1) return "time";
  return m_name + "[" + std::to_string(c - 2) + "]";
}

void SinkTableWriter::row(double time, const double* values) { rowOf(time, values, m_width); }

void SinkTableWriter::rowOf(double time, const double* values, std::size_t count) {
  if (!m_settled && m_holdRows > 0) {
    m_heldTimes.push_back(time);
    m_heldCounts.push_back(count);
    m_heldValues.insert(m_heldValues.end(), values, values + count);
    if (m_heldTimes.size() >= m_holdRows) settle();
    return;
  }
  if (!m_settled) settle();
  writeRow(m_rows, time, values, count);
}

void SinkTableWriter::settle() {
  std::size_t at = 0;  // the first value of held row k
  for (std::size_t k = 0; k < m_heldTimes.size(); ++k) {
    widen(0, digitCount(k));
    widen(1, cellWidth(m_heldTimes[k], 6));
    for (std::size_t c = 0; c < m_heldCounts[k] && c < m_width; ++c)
      widen(2 + c, cellWidth(m_heldValues[at + c], 6));
    at += m_heldCounts[k];
  }
  m_text.append("sink " + m_name + " (width " + std::to_string(m_width) + ")\n");
  std::string header;  // the cell being written
  writeLine(
      m_text, 2 + m_width,
      [this, &header](std::size_t c, char*) {
        header = headerCell(c);
        return Cell{header.data(), header.size()};
      },
      [this](std::size_t c, std::size_t size) { return widen(c, size); });
  m_settled = true;
  at = 0;
  for (std::size_t k = 0; k < m_heldTimes.size(); ++k) {
    writeRow(k, m_heldTimes[k], m_heldValues.data() + at, m_heldCounts[k]);
    at += m_heldCounts[k];
  }
  std::vector<double>().swap(m_heldTimes);
  std::vector<double>().swap(m_heldValues);
  std::vector<std::size_t>().swap(m_heldCounts);
}

void SinkTableWriter::writeRow(std::size_t k, double time, const double* values,
                               std::size_t count) {
  writeLine(
      m_text, 2 + count,
      [&](std::size_t c, char* at) {
        const char* end = c == 0   ? std::to_chars(at, at + kNumberRoom, k).ptr
                          : c == 1 ? writeNumber(at, time, 6)
                                   : writeNumber(at, values[c - 2], 6);
        return Cell{at, static_cast<std::size_t>(end - at)};
      },
      [this](std::size_t c, std::size_t size) { return widen(c, size); });
  m_rows = k + 1;
}

void SinkTableWriter::finish() {
  if (!m_settled) settle();
  m_text.flush();
}

// ---------------------------------------------------------------- CSV

SinkCsvWriter::SinkCsvWriter(const std::string& name, int width, TextOut& out,
                             std::size_t bufferBytes)
    : m_width(width > 0 ? static_cast<std::size_t>(width) : 0), m_text(out, bufferBytes) {
  m_text.append("time", 4);
  for (std::size_t i = 0; i < m_width; ++i)
    m_text.append("," + name + "[" + std::to_string(i) + "]");
  m_text.append("\n", 1);
}

void SinkCsvWriter::row(double time, const double* values) {
  char* at = m_text.room(1 + kNumberRoom);
  at = writeNumber(at, time, 17);
  m_text.commit(at);
  for (std::size_t c = 0; c < m_width; ++c) {
    at = m_text.room(2 + kNumberRoom);
    *at++ = ',';
    at = writeNumber(at, values[c], 17);
    m_text.commit(at);
  }
  at = m_text.room(1);
  *at++ = '\n';
  m_text.commit(at);
}

// ---------------------------------------------------------------- recorded sinks

void printSinkTable(std::ostream& out, const std::string& name, const SinkRecord& record) {
  StreamTextOut stream(out);
  // Every row held: the widths are those of the whole table.
  SinkTableWriter table(name, record.width, record.rows.size(), 0, 0.0, stream);
  try {
    for (std::size_t k = 0; k < record.rows.size(); ++k)
      table.rowOf(record.times[k], record.rows[k].data(), record.rows[k].size());
    table.finish();
  } catch (const std::runtime_error&) {
    // The stream's state tells the caller.
  }
}

void writeSinkCsv(std::ostream& out, const std::string& name, const SinkRecord& record) {
  StreamTextOut stream(out);
  SinkCsvWriter csv(name, record.width, stream);
  std::vector<double> row(static_cast<std::size_t>(std::max(record.width, 0)));
  try {
    for (std::size_t k = 0; k < record.rows.size(); ++k) {
      std::fill(row.begin(), row.end(), 0.0);
      std::copy_n(record.rows[k].begin(), std::min(row.size(), record.rows[k].size()), row.begin());
      csv.row(record.times[k], row.data());
    }
    csv.finish();
  } catch (const std::runtime_error&) {
    // The stream's state tells the caller.
  }
}

}  // namespace sim
}  // namespace kyn
