// The values of a source or a constant: rows of one width, one row per step.
//
// A model file may hold millions of numbers, so they are kept as doubles one
// after another, in pieces of a fixed size: growing never copies what is
// there, and no more than one piece is ever held unused. A small table takes
// only the room its values need.
#ifndef KYN_HOST_SIGNAL_TABLE_H
#define KYN_HOST_SIGNAL_TABLE_H

#include <cstddef>
#include <vector>

namespace kyn {
namespace sim {

class SignalTable {
 public:
  SignalTable() = default;

  // Values per row; 0 until set.
  std::size_t width() const { return m_width; }
  void setWidth(std::size_t width) { m_width = width; }
  // Complete rows.
  std::size_t rows() const { return m_width == 0 ? 0 : m_size / m_width; }
  // Values, complete rows or not.
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

  // Appends one value to the row being written.
  void append(double value) {
    if (m_pieces.empty() || m_pieces.back().size() == kPieceSize) newPiece();
    // The first piece grows as a vector does, doubling up to the size of a
    // piece, so that a table of a few values stays small; every later piece
    // is made at its full size.
    m_pieces.back().push_back(value);
    ++m_size;
  }
  // Appends a whole row; the first row added to an empty table sets the
  // width.
  void addRow(const std::vector<double>& row) {
    if (m_size == 0) m_width = row.size();
    for (double v : row) append(v);
  }

  // Value i, counted row by row.
  double at(std::size_t i) const { return m_pieces[i / kPieceSize][i % kPieceSize]; }
  // Copies row k (width() values) to out.
  void copyRow(std::size_t k, double* out) const {
    for (std::size_t i = k * m_width, end = i + m_width; i < end;) {
      const std::vector<double>& piece = m_pieces[i / kPieceSize];
      std::size_t from = i % kPieceSize;
      std::size_t n = piece.size() - from;
      if (n > end - i) n = end - i;
      for (std::size_t j = 0; j < n; ++j) *out++ = piece[from + j];
      i += n;
    }
  }
  // Row k as a vector.
  std::vector<double> row(std::size_t k) const {
    std::vector<double> r(m_width);
    if (m_width) copyRow(k, r.data());
    return r;
  }

 private:
  static const std::size_t kPieceSize = 8192;  // 64 KB of doubles

  void newPiece() {
    m_pieces.emplace_back();
    if (m_pieces.size() > 1) m_pieces.back().reserve(kPieceSize);
  }

  std::size_t m_width = 0;
  std::size_t m_size = 0;
  std::vector<std::vector<double>> m_pieces;  // all full but the last
};

}  // namespace sim
}  // namespace kyn

#endif
