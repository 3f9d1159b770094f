#include "detail/param_reader.h"

#include <cstdint>
#include <deque>
#include <vector>

#include "model.h"

namespace kyn::detail {

namespace {

using Kind = JsonValue::Kind;

// A matrix as the file gives it: a number, a row [a, b, ...] or rows
// [[a, b], [c, d]]. Packed rows and lists are read from their numbers; a
// list that is not packed (its elements are not all numbers) is a grid of
// elements, each checked by the caller.
struct Grid {
  std::size_t rows = 0;
  std::size_t cols = 0;
  const PackedNumbers* packed =
      nullptr;  // packed: the numbers, row by row; borrowed from the value
  std::vector<std::vector<const JsonValue*>> cells;  // not packed: borrowed elements
};

class ParamReader {
 public:
  ParamReader(const std::string& origin, const std::string& place)
      : m_origin(origin), m_place(place) {}

  mxArray* read(const JsonValue& j) {
    if (j.isNumber()) return mxCreateDoubleScalar(j.number);
    if (j.isBoolean()) return mxCreateLogicalScalar(j.boolean ? 1 : 0);
    if (j.isString()) return text(j.text);
    if (j.isArray()) return doubleMatrix(j);
    if (j.isObject()) {
      if (j.members.size() != 1) {
        error(
            "a typed parameter is an object with one key: double, int8, logical, complex, sparse "
            "or char");
      }
      const std::string& key = j.members[0].first;
      const JsonValue& v = j.members[0].second;
      if (key == "double") return v.isNumber() ? mxCreateDoubleScalar(v.number) : doubleMatrix(v);
      if (key == "int8") return int8Matrix(v);
      if (key == "logical") return logicalMatrix(v);
      if (key == "complex") return complexMatrix(v);
      if (key == "sparse") return sparseMatrix(v);
      if (key == "char") {
        if (!v.isString()) error("\"char\" takes a string");
        return text(v.text);
      }
      error("unknown parameter type \"" + key +
            "\" (double, int8, logical, complex, sparse or char)");
    }
    error(std::string("a parameter cannot be ") + j.typeName());
  }

 private:
  [[noreturn]] void error(const std::string& text) const {
    throw kyn::sim::ModelError(m_origin + ": " + m_place + ": " + text);
  }

  // A character array; a NUL inside would cut the text short where a block
  // reads it as a C string.
  mxArray* text(const std::string& s) const {
    if (s.find('\0') != std::string::npos) error("a text parameter cannot hold a NUL character");
    return mxCreateString(s.c_str());
  }

  Grid grid(const JsonValue& v) const {
    Grid g;
    if (v.kind == Kind::Numbers) {
      g.packed = v.numbers.get();
      g.rows = g.packed->rows();
      g.cols = g.packed->cols();
      return g;
    }
    if (!v.isArray()) {
      g.rows = g.cols = 1;
      g.cells.push_back({&v});
      return g;
    }
    if (v.items.empty()) return g;
    const bool nested = v.items[0].isArray();
    if (!nested) {
      g.cells.emplace_back();
      for (const JsonValue& e : v.items) {
        if (e.isArray()) error("a matrix is a list of rows of equal length");
        g.cells[0].push_back(&e);
      }
    } else {
      for (const JsonValue& row : v.items) {
        if (!row.isArray()) error("a matrix is a list of rows of equal length");
        g.cells.emplace_back();
        appendRow(row, g.cells.back());
        if (g.cells.back().size() != g.cells[0].size())
          error("a matrix is a list of rows of equal length");
      }
    }
    g.rows = g.cells.size();
    g.cols = g.rows ? g.cells[0].size() : 0;
    return g;
  }

  // The elements of one row of a grid that is not packed as a whole. The
  // elements of a packed row are taken out one by one (m_scalars keeps them).
  void appendRow(const JsonValue& row, std::vector<const JsonValue*>& cells) const {
    if (row.kind != Kind::Numbers) {
      for (const JsonValue& e : row.items) cells.push_back(&e);
      return;
    }
    // A packed row in a list that is not packed as a whole: its other rows
    // are of other lengths (refused by the caller) or hold other elements
    // (booleans of a logical matrix, say).
    for (std::size_t i = 0; i < row.numbers->table.size(); ++i)
      m_scalars.push_back(packedElement(*row.numbers, i));
    for (std::size_t i = row.numbers->table.size(); i > 0; --i)
      cells.push_back(&m_scalars[m_scalars.size() - i]);
  }

  // Fills a with store(a, column-major index, element) for a grid that is
  // not packed; the array is destroyed when an element fails.
  template <class Store>
  mxArray* fill(const Grid& g, mxArray* a, Store store) const {
    for (std::size_t r = 0; r < g.rows; ++r) {
      for (std::size_t c = 0; c < g.cols; ++c) {
        try {
          store(a, c * g.rows + r, *g.cells[r][c]);
        } catch (...) {
          mxDestroyArray(a);
          throw;
        }
      }
    }
    return a;
  }

  // Calls put(a, column-major index, value) for every number of a packed grid.
  template <class Put>
  mxArray* fillPacked(const Grid& g, mxArray* a, Put put) const {
    for (std::size_t r = 0; r < g.rows; ++r) {
      for (std::size_t c = 0; c < g.cols; ++c)
        put(a, c * g.rows + r, g.packed->table.at(r * g.cols + c));
    }
    return a;
  }

  double number(const JsonValue& e) const {
    if (!e.isNumber()) error(std::string("expected a number, got ") + e.typeName());
    return e.number;
  }

  mxArray* doubleMatrix(const JsonValue& v) const {
    Grid g = grid(v);
    mxArray* a = mxCreateDoubleMatrix(g.rows, g.cols, mxREAL);
    if (g.packed) {
      if (!g.packed->texts.empty()) {
        mxDestroyArray(a);
        error("expected a number, got string");
      }
      return fillPacked(g, a, [](mxArray* m, std::size_t i, double x) { mxGetPr(m)[i] = x; });
    }
    return fill(
        g, a, [this](mxArray* m, std::size_t i, const JsonValue& e) { mxGetPr(m)[i] = number(e); });
  }

  static bool int8Value(const JsonValue& e) {
    if (e.kind == Kind::Integer) return e.integer >= -128 && e.integer <= 127;
    return false;  // floats, and unsigned numbers beyond the signed range
  }

  mxArray* int8Matrix(const JsonValue& v) const {
    const char* const range = "an int8 element is an integer from -128 to 127";
    Grid g = grid(v);
    mxArray* a = mxCreateNumericMatrix(g.rows, g.cols, mxINT8_CLASS, mxREAL);
    if (g.packed) {
      bool ok = g.packed->allIntegers && g.packed->texts.empty();
      for (std::size_t i = 0; ok && i < g.packed->table.size(); ++i) {
        const double x = g.packed->table.at(i);
        ok = x >= -128 && x <= 127;
      }
      if (!ok) {
        mxDestroyArray(a);
        error(range);
      }
      return fillPacked(g, a, [](mxArray* m, std::size_t i, double x) {
        static_cast<int8_T*>(mxGetData(m))[i] = static_cast<int8_T>(x);
      });
    }
    return fill(g, a, [this, range](mxArray* m, std::size_t i, const JsonValue& e) {
      if (!int8Value(e)) error(range);
      static_cast<int8_T*>(mxGetData(m))[i] = static_cast<int8_T>(e.integer);
    });
  }

  mxArray* logicalMatrix(const JsonValue& v) const {
    const char* const kinds = "a logical element is true, false or a number";
    Grid g = grid(v);
    mxArray* a = mxCreateLogicalMatrix(g.rows, g.cols);
    if (g.packed) {
      if (!g.packed->texts.empty()) {
        mxDestroyArray(a);
        error(kinds);
      }
      return fillPacked(
          g, a, [](mxArray* m, std::size_t i, double x) { mxGetLogicals(m)[i] = x != 0.0; });
    }
    return fill(g, a, [this, kinds](mxArray* m, std::size_t i, const JsonValue& e) {
      if (e.isBoolean()) {
        mxGetLogicals(m)[i] = e.boolean ? 1 : 0;
      } else if (e.isNumber()) {
        mxGetLogicals(m)[i] = e.number != 0.0 ? 1 : 0;
      } else {
        error(kinds);
      }
    });
  }

  // [re, im] is one complex number; a list of such pairs is a row.
  mxArray* complexMatrix(const JsonValue& v) const {
    const char* const form = "\"complex\" takes [re, im] or a list of [re, im] pairs";
    std::vector<double> re, im;
    auto pairOf = [&](const JsonValue& e) {
      if (e.kind != Kind::Numbers || e.numbers->rank != 1 || e.numbers->table.size() != 2 ||
          !e.numbers->texts.empty())
        return false;
      re.push_back(e.numbers->table.at(0));
      im.push_back(e.numbers->table.at(1));
      return true;
    };
    if (v.kind == Kind::Numbers && v.numbers->texts.empty() &&
        ((v.numbers->rank == 1 && v.numbers->table.size() == 2) ||
         (v.numbers->rank == 2 && v.numbers->cols() == 2))) {
      for (std::size_t i = 0; i < v.numbers->table.size(); i += 2) {
        re.push_back(v.numbers->table.at(i));
        im.push_back(v.numbers->table.at(i + 1));
      }
    } else if (v.kind == Kind::Array) {
      for (const JsonValue& e : v.items) {
        if (!pairOf(e)) error(form);
      }
    } else {
      error(form);
    }
    mxArray* a = mxCreateDoubleMatrix(re.empty() ? 0 : 1, re.size(), mxCOMPLEX);
    for (std::size_t i = 0; i < re.size(); ++i) {
      mxGetPr(a)[i] = re[i];
      mxGetPi(a)[i] = im[i];
    }
    return a;
  }

  // Given densely, stored in compressed columns.
  mxArray* sparseMatrix(const JsonValue& v) const {
    mxArray* dense = doubleMatrix(v);
    size_t m = mxGetM(dense), n = mxGetN(dense);
    const double* d = mxGetPr(dense);
    size_t nz = 0;
    for (size_t i = 0; i < m * n; ++i) nz += d[i] != 0.0;
    mxArray* a = mxCreateSparse(m, n, nz, mxREAL);
    double* pr = mxGetPr(a);
    mwIndex* ir = mxGetIr(a);
    mwIndex* jc = mxGetJc(a);
    size_t k = 0;
    for (size_t c = 0; c < n; ++c) {
      jc[c] = k;
      for (size_t r = 0; r < m; ++r) {
        double x = d[c * m + r];
        if (x != 0.0) {
          pr[k] = x;
          ir[k] = r;
          ++k;
        }
      }
    }
    jc[n] = k;
    mxDestroyArray(dense);
    return a;
  }

  const std::string& m_origin;
  std::string m_place;
  mutable std::deque<JsonValue> m_scalars;  // numbers of packed rows read one by one
};

}  // namespace

mxArray* readParameter(const JsonValue& value, const std::string& origin,
                       const std::string& place) {
  return ParamReader(origin, place).read(value);
}

}  // namespace kyn::detail
