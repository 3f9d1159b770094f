// Reading model files.
#include "model.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

namespace kyn {
namespace sim {

using nlohmann::json;

namespace {

const int kMaxSteps = 100000000;

// No model needs more than a handful of levels (a matrix parameter inside a
// typed object inside a block); the bound keeps the recursive operations of
// the JSON values (copies, dumps in messages) off the end of the stack.
const int kMaxDepth = 32;

[[noreturn]] void fail(const std::string& origin, const std::string& place,
                       const std::string& text) {
  throw ModelError(origin + ": " + (place.empty() ? "" : place + ": ") + text);
}

std::string typeName(const json& j) { return j.type_name(); }

bool validName(const std::string& s) {
  if (s.empty() || s[0] == '.') return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool validKind(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// An integer of JSON within [low, high]. Integers above the signed 64-bit
// range arrive unsigned and must not be read back as negative numbers.
bool integerIn(const json& j, long long low, long long high) {
  if (!j.is_number_integer()) return false;
  if (j.is_number_unsigned() &&
      j.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX))
    return false;
  long long v = j.get<long long>();
  return v >= low && v <= high;
}

// Parses a whole field as a number ("nan" and "inf" included); false when
// anything but blanks is left over.
bool parseNumber(const std::string& text, double& value) {
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  if (*begin == '\0') return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
  return *end == '\0';
}

// How a file size limit reads in a message: "256 MB", or bytes.
std::string sizeText(size_t bytes) {
  const size_t mb = size_t{1024} * 1024;
  if (bytes >= mb && bytes % mb == 0) return std::to_string(bytes / mb) + " MB";
  return std::to_string(bytes) + " bytes";
}

enum class FileRead { Done, CannotRead, TooLarge };

// Reads the whole file at path into text, refusing it as soon as it proves
// longer than maxBytes: a regular file by its size, anything else (a pipe, a
// device that never ends) by what has been read so far.
FileRead readBounded(const std::string& path, size_t maxBytes, std::string& text) {
  text.clear();
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<unsigned long long>(st.st_size) > maxBytes)
    return FileRead::TooLarge;
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileRead::CannotRead;
  char chunk[65536];
  while (in) {
    in.read(chunk, sizeof chunk);
    const size_t got = static_cast<size_t>(in.gcount());
    if (got > maxBytes - text.size()) return FileRead::TooLarge;
    text.append(chunk, got);
  }
  return in.bad() ? FileRead::CannotRead : FileRead::Done;
}

// Where the JSON reader is, as the messages name places: "blocks[2]",
// "blocks[2].params[0]"; "" at the top level.
class JsonPlace {
 public:
  void openObject() { m_frames.push_back(Frame{false, 0, std::string(), {}}); }
  void openArray() { m_frames.push_back(Frame{true, 0, std::string(), {}}); }
  // Ends a list or object, which is an element of its parent.
  void close() {
    m_frames.pop_back();
    elementDone();
  }
  // A value that is no list or object has been read.
  void elementDone() {
    if (!m_frames.empty() && m_frames.back().isArray) ++m_frames.back().index;
  }
  // A key of the innermost object; false when the object had it already.
  bool key(const std::string& key) {
    Frame& f = m_frames.back();
    f.key = key;
    return f.keys.insert(key).second;
  }
  // The place of the innermost list or object.
  std::string innermost() const {
    std::string place;
    for (size_t i = 0; i + 1 < m_frames.size(); ++i) {
      const Frame& f = m_frames[i];
      if (f.isArray)
        place += "[" + std::to_string(f.index) + "]";
      else
        place += (place.empty() ? "" : ".") + f.key;
    }
    return place;
  }

 private:
  struct Frame {
    bool isArray;
    size_t index;                // the element being read, of a list
    std::string key;             // the key being read, of an object
    std::set<std::string> keys;  // the keys of an object so far
  };
  std::vector<Frame> m_frames;
};

// ---------------------------------------------------------------- parameters

class ParamReader {
 public:
  ParamReader(const std::string& origin, const std::string& place)
      : m_origin(origin), m_place(place) {}

  mxArray* read(const json& j) {
    if (j.is_number()) return scalar(j.get<double>());
    if (j.is_boolean()) return mxCreateLogicalScalar(j.get<bool>() ? 1 : 0);
    if (j.is_string()) return text(j.get<std::string>());
    if (j.is_array()) return doubleMatrix(j);
    if (j.is_object()) {
      if (j.size() != 1) {
        error(
            "a typed parameter is an object with one key: double, int8, logical, complex, sparse "
            "or char");
      }
      const std::string key = j.begin().key();
      const json& v = j.begin().value();
      if (key == "double") return v.is_number() ? scalar(v.get<double>()) : doubleMatrix(v);
      if (key == "int8") return int8Matrix(v);
      if (key == "logical") return logicalMatrix(v);
      if (key == "complex") return complexMatrix(v);
      if (key == "sparse") return sparseMatrix(v);
      if (key == "char") {
        if (!v.is_string()) error("\"char\" takes a string");
        return text(v.get<std::string>());
      }
      error("unknown parameter type \"" + key +
            "\" (double, int8, logical, complex, sparse or char)");
    }
    error("a parameter cannot be " + typeName(j));
  }

 private:
  [[noreturn]] void error(const std::string& text) const { fail(m_origin, m_place, text); }

  static mxArray* scalar(double v) { return mxCreateDoubleScalar(v); }

  // A character array; a NUL inside would cut the text short where a block
  // reads it as a C string.
  mxArray* text(const std::string& s) const {
    if (s.find('\0') != std::string::npos) error("a text parameter cannot hold a NUL character");
    return mxCreateString(s.c_str());
  }

  // A number, a row [a, b, ...] or rows [[a, b], [c, d]] as a grid of
  // elements; each element is checked by the caller.
  std::vector<std::vector<json>> grid(const json& v) const {
    std::vector<std::vector<json>> rows;
    if (!v.is_array()) {
      rows.push_back({v});
      return rows;
    }
    if (v.empty()) return rows;
    bool nested = v[0].is_array();
    if (!nested) {
      rows.emplace_back(v.begin(), v.end());
      for (const json& e : rows[0]) {
        if (e.is_array()) error("a matrix is a list of rows of equal length");
      }
      return rows;
    }
    for (const json& row : v) {
      if (!row.is_array()) error("a matrix is a list of rows of equal length");
      rows.emplace_back(row.begin(), row.end());
      if (rows.back().size() != rows[0].size()) error("a matrix is a list of rows of equal length");
    }
    return rows;
  }

  double number(const json& e) const {
    if (!e.is_number()) error("expected a number, got " + typeName(e));
    return e.get<double>();
  }

  template <class Store>
  mxArray* fill(const std::vector<std::vector<json>>& rows, mxArray* a, Store store) const {
    size_t m = rows.size();
    size_t n = m ? rows[0].size() : 0;
    for (size_t r = 0; r < m; ++r) {
      for (size_t c = 0; c < n; ++c) {
        try {
          store(a, c * m + r, rows[r][c]);
        } catch (...) {
          mxDestroyArray(a);
          throw;
        }
      }
    }
    return a;
  }

  mxArray* doubleMatrix(const json& v) const {
    auto rows = grid(v);
    size_t m = rows.size(), n = m ? rows[0].size() : 0;
    return fill(rows, mxCreateDoubleMatrix(m, n, mxREAL),
                [this](mxArray* a, size_t i, const json& e) { mxGetPr(a)[i] = number(e); });
  }

  mxArray* int8Matrix(const json& v) const {
    auto rows = grid(v);
    size_t m = rows.size(), n = m ? rows[0].size() : 0;
    return fill(rows, mxCreateNumericMatrix(m, n, mxINT8_CLASS, mxREAL),
                [this](mxArray* a, size_t i, const json& e) {
                  if (!integerIn(e, -128, 127)) {
                    error("an int8 element is an integer from -128 to 127");
                  }
                  static_cast<int8_T*>(mxGetData(a))[i] = static_cast<int8_T>(e.get<long long>());
                });
  }

  mxArray* logicalMatrix(const json& v) const {
    auto rows = grid(v);
    size_t m = rows.size(), n = m ? rows[0].size() : 0;
    return fill(rows, mxCreateLogicalMatrix(m, n), [this](mxArray* a, size_t i, const json& e) {
      if (e.is_boolean()) {
        mxGetLogicals(a)[i] = e.get<bool>() ? 1 : 0;
      } else if (e.is_number()) {
        mxGetLogicals(a)[i] = e.get<double>() != 0.0 ? 1 : 0;
      } else {
        error("a logical element is true, false or a number");
      }
    });
  }

  // [re, im] is one complex number; a list of such pairs is a row.
  mxArray* complexMatrix(const json& v) const {
    auto isPair = [](const json& e) {
      return e.is_array() && e.size() == 2 && e[0].is_number() && e[1].is_number();
    };
    std::vector<json> items;
    if (isPair(v)) {
      items.push_back(v);
    } else if (v.is_array()) {
      for (const json& e : v) {
        if (!isPair(e)) error("\"complex\" takes [re, im] or a list of [re, im] pairs");
        items.push_back(e);
      }
    } else {
      error("\"complex\" takes [re, im] or a list of [re, im] pairs");
    }
    mxArray* a = mxCreateDoubleMatrix(items.empty() ? 0 : 1, items.size(), mxCOMPLEX);
    for (size_t i = 0; i < items.size(); ++i) {
      mxGetPr(a)[i] = items[i][0].get<double>();
      mxGetPi(a)[i] = items[i][1].get<double>();
    }
    return a;
  }

  // Given densely, stored in compressed columns.
  mxArray* sparseMatrix(const json& v) const {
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
};

// ---------------------------------------------------------------- blocks

class ModelReader {
 public:
  ModelReader(const std::string& origin, const std::string& baseDir, size_t maxFileBytes)
      : m_origin(origin), m_baseDir(baseDir), m_maxFileBytes(maxFileBytes) {}

  Model read(const std::string& text) {
    json root;
    // The parser keeps the last of two equal keys without a word; a model
    // that says two things in one place is refused instead.
    struct DuplicateKey {
      std::string place, key;
    };
    bool tooDeep = false;
    JsonPlace place;
    auto guard = [&tooDeep, &place](int depth, json::parse_event_t event, json& parsed) {
      switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start:
          if (depth >= kMaxDepth) {
            tooDeep = true;
            throw std::length_error("nested too deeply");
          }
          if (event == json::parse_event_t::object_start)
            place.openObject();
          else
            place.openArray();
          break;
        case json::parse_event_t::key:
          if (!place.key(parsed.get<std::string>()))
            throw DuplicateKey{place.innermost(), parsed.get<std::string>()};
          break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
          place.close();
          break;
        case json::parse_event_t::value:
          place.elementDone();
          break;
      }
      return true;
    };
    try {
      root = json::parse(text, guard);
    } catch (const json::exception& e) {
      fail(m_origin, "", std::string("malformed JSON: ") + e.what());
    } catch (const std::length_error&) {
      if (!tooDeep) throw;
      fail(m_origin, "",
           "lists and objects nested more than " + std::to_string(kMaxDepth) + " deep");
    } catch (const DuplicateKey& d) {
      fail(m_origin, d.place, "the key \"" + d.key + "\" appears twice");
    }
    if (!root.is_object())
      fail(m_origin, "", "the model is a JSON object with \"blocks\", \"lines\" and \"steps\"");

    Model model;
    model.origin = m_origin;
    checkKeys(root, "", {"name", "steps", "step_size", "blocks", "lines", "comment"});
    if (root.contains("name")) model.name = string(root["name"], "name");
    if (!root.contains("steps"))
      fail(m_origin, "", "missing \"steps\" (the number of steps to run)");
    model.steps = count(root["steps"], "steps", 0, kMaxSteps);
    if (root.contains("step_size")) {
      const json& s = root["step_size"];
      if (!s.is_number() || !(s.get<double>() > 0.0) || !std::isfinite(s.get<double>())) {
        fail(m_origin, "step_size", "a positive number");
      }
      model.stepSize = s.get<double>();
    }
    // Step k runs at time k * step_size; the last one must be a number.
    if (model.steps > 0 && !std::isfinite((model.steps - 1) * model.stepSize)) {
      fail(m_origin, "step_size",
           "the time of the last step (" + std::to_string(model.steps - 1) +
               " x step_size) is beyond the largest number");
    }
    if (!root.contains("blocks") || !root["blocks"].is_array() || root["blocks"].empty()) {
      fail(m_origin, "blocks", "a non-empty list of blocks is required");
    }
    std::set<std::string> names;
    for (size_t i = 0; i < root["blocks"].size(); ++i) {
      model.blocks.push_back(block(root["blocks"][i], i));
      if (!names.insert(model.blocks.back().name).second) {
        fail(m_origin, model.blocks.back().place,
             "a second block named '" + model.blocks.back().name + "'");
      }
    }
    if (root.contains("lines")) {
      if (!root["lines"].is_array()) fail(m_origin, "lines", "a list of lines");
      for (size_t i = 0; i < root["lines"].size(); ++i)
        model.lines.push_back(line(root["lines"][i], i, model));
    }
    return model;
  }

 private:
  void checkKeys(const json& j, const std::string& place,
                 std::initializer_list<const char*> allowed) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = false;
      for (const char* a : allowed) ok = ok || it.key() == a;
      if (!ok) fail(m_origin, place, "unknown key \"" + it.key() + "\"");
    }
  }

  std::string string(const json& j, const std::string& place) {
    if (!j.is_string()) fail(m_origin, place, "a string, got " + typeName(j));
    return j.get<std::string>();
  }

  int count(const json& j, const std::string& place, int low, int high) {
    if (!integerIn(j, low, high)) {
      fail(m_origin, place,
           "an integer from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<int>(j.get<long long>());
  }

  // One step of a source or the value of a constant: a number (width 1) or
  // a list of numbers; "nan", "inf" and "-inf" stand for what JSON lacks.
  std::vector<double> row(const json& j, const std::string& place) {
    std::vector<double> r;
    auto element = [&](const json& e) {
      double v;
      if (e.is_number()) {
        r.push_back(e.get<double>());
      } else if (e.is_string() && parseNumber(e.get<std::string>(), v)) {
        r.push_back(v);
      } else {
        fail(m_origin, place, "expected a number, got " + e.dump());
      }
    };
    if (j.is_array()) {
      if (j.empty()) fail(m_origin, place, "an empty signal");
      for (const json& e : j) element(e);
    } else {
      element(j);
    }
    return r;
  }

  void readCsv(const std::string& file, BlockDef& b) {
    std::string path =
        (!file.empty() && file[0] == '/') || m_baseDir.empty() ? file : m_baseDir + "/" + file;
    std::string all;
    switch (readBounded(path, m_maxFileBytes, all)) {
      case FileRead::CannotRead:
        fail(m_origin, b.place, "cannot read the CSV file '" + path + "'");
      case FileRead::TooLarge:
        fail(m_origin, b.place,
             "the CSV file '" + path + "' is larger than " + sizeText(m_maxFileBytes));
      case FileRead::Done:
        break;
    }
    std::istringstream in(all);
    std::string text;
    int lineNo = 0;
    bool first = true;
    while (std::getline(in, text)) {
      ++lineNo;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (text.find_first_not_of(" \t") == std::string::npos) continue;
      std::vector<double> r;
      std::stringstream fields(text);
      std::string field;
      bool numeric = true;
      std::string bad;
      while (std::getline(fields, field, ',')) {
        double v;
        if (parseNumber(field, v)) {
          r.push_back(v);
        } else {
          numeric = false;
          if (bad.empty()) bad = field;
        }
      }
      if (!text.empty() && text.back() == ',') {
        numeric = false;
        bad = "";
      }
      if (!numeric) {
        if (first) {  // a header line
          first = false;
          continue;
        }
        fail(m_origin, b.place,
             path + ":" + std::to_string(lineNo) + ": '" + bad + "' is not a number");
      }
      first = false;
      if (!b.values.empty() && r.size() != b.values[0].size()) {
        fail(m_origin, b.place,
             path + ":" + std::to_string(lineNo) + ": " + std::to_string(r.size()) +
                 " values, the rows above have " + std::to_string(b.values[0].size()));
      }
      b.values.push_back(r);
    }
    if (b.values.empty()) fail(m_origin, b.place, "the CSV file '" + path + "' holds no values");
  }

  BlockDef block(const json& j, size_t index) {
    std::string place = "blocks[" + std::to_string(index) + "]";
    if (!j.is_object()) fail(m_origin, place, "a block is an object with \"name\" and \"kind\"");
    if (!j.contains("name")) fail(m_origin, place, "missing \"name\"");
    BlockDef b;
    b.name = string(j["name"], place + ".name");
    if (!validName(b.name)) {
      fail(m_origin, place, "block name '" + b.name + "': use letters, digits, '_', '-' and '.'");
    }
    b.place = place + " '" + b.name + "'";
    if (!j.contains("kind")) fail(m_origin, b.place, "missing \"kind\"");
    b.kind = string(j["kind"], b.place + ".kind");
    if (!validKind(b.kind)) fail(m_origin, b.place, "'" + b.kind + "' is not a block kind");

    if (b.kind == "source") {
      checkKeys(j, b.place, {"name", "kind", "values", "csv", "comment"});
      if (j.contains("values") == j.contains("csv")) {
        fail(m_origin, b.place, "a source takes either \"values\" or \"csv\"");
      }
      if (j.contains("csv")) {
        readCsv(string(j["csv"], b.place + ".csv"), b);
      } else {
        const json& v = j["values"];
        if (!v.is_array() || v.empty())
          fail(m_origin, b.place, "\"values\" is a non-empty list, one entry per step");
        for (size_t k = 0; k < v.size(); ++k) {
          std::string at = b.place + ".values[" + std::to_string(k) + "]";
          b.values.push_back(row(v[k], at));
          if (b.values.back().size() != b.values[0].size()) {
            fail(m_origin, at,
                 "width " + std::to_string(b.values.back().size()) + ", the first step has " +
                     std::to_string(b.values[0].size()));
          }
        }
      }
    } else if (b.kind == "constant") {
      checkKeys(j, b.place, {"name", "kind", "value", "comment"});
      if (!j.contains("value")) fail(m_origin, b.place, "missing \"value\"");
      b.values.push_back(row(j["value"], b.place + ".value"));
    } else if (b.kind == "mux") {
      checkKeys(j, b.place, {"name", "kind", "inputs", "comment"});
      b.inputs = j.contains("inputs") ? count(j["inputs"], b.place + ".inputs", 1, 1024) : 2;
    } else if (b.kind == "ground" || b.kind == "sink") {
      checkKeys(j, b.place, {"name", "kind", "comment"});
    } else {
      checkKeys(j, b.place, {"name", "kind", "params", "comment"});
      if (j.contains("params")) {
        const json& p = j["params"];
        if (!p.is_array()) fail(m_origin, b.place, "\"params\" is a list of dialog parameters");
        for (size_t k = 0; k < p.size(); ++k) {
          ParamReader reader(m_origin, b.place + ".params[" + std::to_string(k) + "]");
          b.params.push_back(makeParam(reader.read(p[k])));
        }
      }
    }
    return b;
  }

  PortRef endpoint(const json& j, const std::string& place, const Model& model) {
    std::string text = string(j, place);
    PortRef ref;
    size_t colon = text.find(':');
    ref.block = text.substr(0, colon);
    if (colon != std::string::npos) {
      std::string digits = text.substr(colon + 1);
      if (digits.empty() || digits.size() > 6 ||
          digits.find_first_not_of("0123456789") != std::string::npos) {
        fail(m_origin, place,
             "'" + text + "': a port is written block or block:N, N counting from 0");
      }
      ref.port = std::stoi(digits);
    }
    if (!model.findBlock(ref.block)) fail(m_origin, place, "no block named '" + ref.block + "'");
    return ref;
  }

  LineDef line(const json& j, size_t index, const Model& model) {
    LineDef l;
    l.place = "lines[" + std::to_string(index) + "]";
    if (!j.is_object() || !j.contains("from") || !j.contains("to")) {
      fail(m_origin, l.place, "a line is an object with \"from\" and \"to\"");
    }
    checkKeys(j, l.place, {"from", "to", "comment"});
    l.from = endpoint(j["from"], l.place + ".from", model);
    l.to = endpoint(j["to"], l.place + ".to", model);
    return l;
  }

  std::string m_origin;
  std::string m_baseDir;
  size_t m_maxFileBytes;  // the largest CSV file read
};

}  // namespace

ParamPtr makeParam(mxArray* array) {
  return ParamPtr(array, [](const mxArray* a) { mxDestroyArray(const_cast<mxArray*>(a)); });
}

bool isBuiltinKind(const std::string& kind) {
  return kind == "source" || kind == "constant" || kind == "ground" || kind == "mux" ||
         kind == "sink";
}

bool BlockDef::isBuiltin() const { return isBuiltinKind(kind); }

const BlockDef* Model::findBlock(const std::string& blockName) const {
  for (const BlockDef& b : blocks) {
    if (b.name == blockName) return &b;
  }
  return nullptr;
}

Model parseModel(const std::string& text, const std::string& origin, const std::string& baseDir,
                 size_t maxFileBytes) {
  return ModelReader(origin, baseDir, maxFileBytes).read(text);
}

Model loadModelFile(const std::string& path, size_t maxFileBytes) {
  std::string text;
  switch (readBounded(path, maxFileBytes, text)) {
    case FileRead::CannotRead:
      throw ModelError(path + ": cannot read the model file");
    case FileRead::TooLarge:
      throw ModelError(path + ": the model file is larger than " + sizeText(maxFileBytes));
    case FileRead::Done:
      break;
  }
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  return parseModel(text, path, dir, maxFileBytes);
}

}  // namespace sim
}  // namespace kyn
