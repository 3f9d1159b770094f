#include "detail/param_reader.h"

#include <cstdint>
#include <vector>

#include "detail/message_text.h"
#include "model.h"

namespace kyn::detail {

namespace {

using Kind = JsonValue::Kind;

// A matrix as the file gives it: a number, a row [a, b, ...] or rows
// [[a, b], [c, d]]. A packed list (of numbers, or of rows of numbers) is
// read from its numbers; any other list is read element by element, each
// checked by the caller. Elements of a packed row in a list that is not
// packed as a whole are taken out one at a time, never all at once.
struct Grid {
  std::size_t rows = 0;
  std::size_t cols = 0;
  const PackedNumbers* packed = nullptr;  // packed: the numbers, row by row; borrowed
  // Not packed: the rows, each a list; or the one element of a 1-by-1 grid
  // (single). Borrowed from the value.
  std::vector<const JsonValue*> lines;
  bool single = false;

  // Calls f with element (r, c) of a grid that is not packed.
  template <class F>
  void visit(std::size_t r, std::size_t c, F f) const {
    const JsonValue& line = *lines[r];
    if (single) {
      f(line);
    } else if (line.kind != Kind::Numbers) {
      f(line.items[c]);
    } else if (line.numbers->rank == 1) {
      f(packedElement(*line.numbers, c));
    } else {
      f(packedRow(*line.numbers, c));  // a list where an element is wanted
    }
  }
};

class ParamReader {
 public:
  ParamReader(const std::string& origin, const std::string& place, MemoryBudget& budget)
      : m_origin(origin), m_place(place), m_budget(budget) {}

  mxArray* read(const JsonValue& j) {
    if (j.isNumber()) {
      charge(1, 1, sizeof(double));
      return mxCreateDoubleScalar(j.number);
    }
    if (j.isBoolean()) {
      charge(1, 1, sizeof(mxLogical));
      return mxCreateLogicalScalar(j.boolean ? 1 : 0);
    }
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
      if (key == "double") {
        if (!v.isNumber()) return doubleMatrix(v);
        charge(1, 1, sizeof(double));
        return mxCreateDoubleScalar(v.number);
      }
      if (key == "int8") return int8Matrix(v);
      if (key == "logical") return logicalMatrix(v);
      if (key == "complex") return complexMatrix(v);
      if (key == "sparse") return sparseMatrix(v);
      if (key == "char") {
        if (!v.isString()) error("\"char\" takes a string");
        return text(v.text);
      }
      error("unknown parameter type \"" + escapeForMessage(key) +
            "\" (double, int8, logical, complex, sparse or char)");
    }
    error(std::string("a parameter cannot be ") + j.typeName());
  }

  // A row of a packed list of rows: a 1-by-n double.
  mxArray* row(const PackedNumbers& rows, std::size_t r) {
    const std::size_t cols = rows.cols();
    if (packedRowHasText(rows, r)) error("expected a number, got string");
    charge(1, cols, sizeof(double));
    mxArray* a = mxCreateDoubleMatrix(1, cols, mxREAL);
    rows.table.copyRow(r, mxGetPr(a));
    return a;
  }

 private:
  [[noreturn]] void error(const std::string& text) const {
    throw kyn::sim::ModelError(m_origin + ": " + m_place + ": " + text);
  }

  // Counts an array of rows by cols elements of elementBytes each, and what
  // the array takes besides, or refuses the parameter.
  void charge(std::size_t rows, std::size_t cols, std::size_t elementBytes) {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(rows, cols, &bytes) ||
        __builtin_mul_overflow(bytes, elementBytes, &bytes) ||
        __builtin_add_overflow(bytes, kParameterBytes, &bytes) || !m_budget.charge(bytes)) {
      error("a " + std::to_string(rows) + "-by-" + std::to_string(cols) + " parameter" +
            beyondBudget(m_budget.limit()));
    }
  }

  // A character array; a NUL inside would cut the text short where a block
  // reads it as a C string.
  mxArray* text(const std::string& s) {
    if (s.find('\0') != std::string::npos) error("a text parameter cannot hold a NUL character");
    charge(1, s.size(), sizeof(mxChar));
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
      g.single = true;
      g.lines.push_back(&v);
      return g;
    }
    if (v.items.empty()) return g;
    const bool nested = v.items[0].isArray();
    if (!nested) {
      for (const JsonValue& e : v.items) {
        if (e.isArray()) error("a matrix is a list of rows of equal length");
      }
      g.lines.push_back(&v);
      g.cols = v.items.size();
    } else {
      g.cols = v.items[0].size();
      for (const JsonValue& line : v.items) {
        if (!line.isArray() || line.size() != g.cols)
          error("a matrix is a list of rows of equal length");
        g.lines.push_back(&line);
      }
    }
    g.rows = g.lines.size();
    return g;
  }

  // Fills a with store(a, column-major index, element) for a grid that is
  // not packed; the array is destroyed when an element fails.
  template <class Store>
  mxArray* fill(const Grid& g, mxArray* a, Store store) const {
    for (std::size_t r = 0; r < g.rows; ++r) {
      for (std::size_t c = 0; c < g.cols; ++c) {
        try {
          g.visit(r, c, [&](const JsonValue& e) { store(a, c * g.rows + r, e); });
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

  mxArray* doubleMatrix(const JsonValue& v) {
    Grid g = grid(v);
    if (g.packed && !g.packed->texts.empty()) error("expected a number, got string");
    charge(g.rows, g.cols, sizeof(double));
    mxArray* a = mxCreateDoubleMatrix(g.rows, g.cols, mxREAL);
    if (g.packed)
      return fillPacked(g, a, [](mxArray* m, std::size_t i, double x) { mxGetPr(m)[i] = x; });
    return fill(
        g, a, [this](mxArray* m, std::size_t i, const JsonValue& e) { mxGetPr(m)[i] = number(e); });
  }

  static bool int8Value(const JsonValue& e) {
    if (e.kind == Kind::Integer) return e.integer >= -128 && e.integer <= 127;
    return false;  // floats, and unsigned numbers beyond the signed range
  }

  mxArray* int8Matrix(const JsonValue& v) {
    const char* const range = "an int8 element is an integer from -128 to 127";
    Grid g = grid(v);
    if (g.packed) {
      bool ok = g.packed->allIntegers && g.packed->texts.empty();
      for (std::size_t i = 0; ok && i < g.packed->table.size(); ++i) {
        const double x = g.packed->table.at(i);
        ok = x >= -128 && x <= 127;
      }
      if (!ok) error(range);
    }
    charge(g.rows, g.cols, sizeof(int8_T));
    mxArray* a = mxCreateNumericMatrix(g.rows, g.cols, mxINT8_CLASS, mxREAL);
    if (g.packed) {
      return fillPacked(g, a, [](mxArray* m, std::size_t i, double x) {
        static_cast<int8_T*>(mxGetData(m))[i] = static_cast<int8_T>(x);
      });
    }
    return fill(g, a, [this, range](mxArray* m, std::size_t i, const JsonValue& e) {
      if (!int8Value(e)) error(range);
      static_cast<int8_T*>(mxGetData(m))[i] = static_cast<int8_T>(e.integer);
    });
  }

  mxArray* logicalMatrix(const JsonValue& v) {
    const char* const kinds = "a logical element is true, false or a number";
    Grid g = grid(v);
    if (g.packed && !g.packed->texts.empty()) error(kinds);
    charge(g.rows, g.cols, sizeof(mxLogical));
    mxArray* a = mxCreateLogicalMatrix(g.rows, g.cols);
    if (g.packed) {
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
  mxArray* complexMatrix(const JsonValue& v) {
    const char* const form = "\"complex\" takes [re, im] or a list of [re, im] pairs";
    auto isPair = [](const JsonValue& e) {
      return e.kind == Kind::Numbers && e.numbers->rank == 1 && e.numbers->table.size() == 2 &&
             e.numbers->texts.empty();
    };
    // The numbers re, im, re, im, ... of a packed form; else the pairs.
    const PackedNumbers* packed = nullptr;
    std::size_t count = 0;
    if (v.kind == Kind::Numbers && v.numbers->texts.empty() &&
        ((v.numbers->rank == 1 && v.numbers->table.size() == 2) ||
         (v.numbers->rank == 2 && v.numbers->cols() == 2))) {
      packed = v.numbers.get();
      count = packed->table.size() / 2;
    } else if (v.kind == Kind::Array) {
      for (const JsonValue& e : v.items) {
        if (!isPair(e)) error(form);
      }
      count = v.items.size();
    } else {
      error(form);
    }
    charge(count ? 1 : 0, count, 2 * sizeof(double));
    mxArray* a = mxCreateDoubleMatrix(count ? 1 : 0, count, mxCOMPLEX);
    for (std::size_t i = 0; i < count; ++i) {
      const kyn::sim::SignalTable& numbers = packed ? packed->table : v.items[i].numbers->table;
      const std::size_t at = packed ? 2 * i : 0;
      mxGetPr(a)[i] = numbers.at(at);
      mxGetPi(a)[i] = numbers.at(at + 1);
    }
    return a;
  }

  // Given densely, stored in compressed columns; the dense form is counted
  // while it is held.
  mxArray* sparseMatrix(const JsonValue& v) {
    const std::size_t denseFrom = m_budget.used();
    mxArray* dense = doubleMatrix(v);
    const std::size_t denseBytes = m_budget.used() - denseFrom;
    size_t m = mxGetM(dense), n = mxGetN(dense);
    const double* d = mxGetPr(dense);
    size_t nz = 0;
    for (size_t i = 0; i < m * n; ++i) nz += d[i] != 0.0;
    try {
      charge(1, nz, sizeof(double) + sizeof(mwIndex));
      charge(1, n + 1, sizeof(mwIndex));
    } catch (...) {
      mxDestroyArray(dense);
      throw;
    }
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
    m_budget.release(denseBytes);
    return a;
  }

  const std::string& m_origin;
  std::string m_place;
  MemoryBudget& m_budget;  // borrowed: counts every array made
};

}  // namespace

mxArray* readParameter(const JsonValue& value, const std::string& origin, const std::string& place,
                       MemoryBudget& budget) {
  return ParamReader(origin, place, budget).read(value);
}

mxArray* readParameterRow(const PackedNumbers& rows, std::size_t r, const std::string& origin,
                          const std::string& place, MemoryBudget& budget) {
  return ParamReader(origin, place, budget).row(rows, r);
}

}  // namespace kyn::detail
