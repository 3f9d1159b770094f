// Reading model files.
#include "model.h"

#include <climits>
#include <cmath>
#include <istream>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "detail/bounded_file.h"
#include "detail/csv_source.h"
#include "detail/json_tree.h"
#include "detail/memory_budget.h"
#include "detail/message_text.h"
#include "detail/model_number.h"
#include "detail/param_reader.h"

namespace kyn {
namespace sim {

using kyn::detail::escapeForMessage;
using kyn::detail::JsonValue;
using kyn::detail::PackedNumbers;
using kyn::detail::quoteForMessage;

namespace {

using Kind = JsonValue::Kind;

[[noreturn]] void fail(const std::string& origin, const std::string& place,
                       const std::string& text) {
  throw ModelError(origin + ": " + (place.empty() ? "" : place + ": ") + text);
}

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
// range are never within.
bool integerIn(const JsonValue& j, long long low, long long high) {
  return j.kind == Kind::Integer && j.integer >= low && j.integer <= high;
}

// A string whose bytes point into another's, for reading a text in place.
class TextBuffer : public std::streambuf {
 public:
  explicit TextBuffer(const std::string& text) {
    char* p = const_cast<char*>(text.data());
    setg(p, p, p + text.size());
  }
};

// A line as the file gives it, its ends not yet looked up.
struct LineText {
  std::string from;
  std::string to;
};

class ModelReader : public kyn::detail::JsonElementConsumer {
 public:
  ModelReader(const std::string& origin, const std::string& baseDir, const ModelLimits& limits)
      : m_origin(origin),
        m_baseDir(baseDir),
        m_maxFileBytes(limits.maxFileBytes),
        m_budget(limits.memoryBudget) {}

  // Reads the model from in; file, when given, is what in reads from, so
  // that a file that ended early (too large, unreadable) is told from one
  // that ends in the middle of its JSON.
  Model read(std::istream& in, const kyn::detail::BoundedFile* file) {
    JsonValue root;
    try {
      root = kyn::detail::readJsonTree(in, *this, m_budget);
    } catch (const kyn::detail::JsonTreeError& e) {
      checkFile(file);
      fail(m_origin, e.place(), e.what());
    }
    checkFile(file);
    if (!root.isObject())
      fail(m_origin, "", "the model is a JSON object with \"blocks\", \"lines\" and \"steps\"");
    readRoot(root);
    if (m_blockError) throw *m_blockError;
    if (const JsonValue* lines = root.find("lines")) {
      if (!lines->isArray()) fail(m_origin, "lines", "a list of lines");
    }
    resolveLines();
    return std::move(m_model);
  }

  bool streamed(const std::string& key) const override { return key == "blocks" || key == "lines"; }

  void element(const std::string& key, std::size_t index, JsonValue&& value) override {
    if (key == "blocks")
      addBlock(std::move(value), index);
    else
      addLine(std::move(value), index);
  }

 private:
  // A file that ended before its end, or could not be read, is reported as
  // such rather than as the JSON that it cut short.
  void checkFile(const kyn::detail::BoundedFile* file) const {
    if (file == nullptr) return;
    if (file->tooLarge())
      throw ModelError(m_origin + ": the model file is larger than " +
                       kyn::detail::sizeText(m_maxFileBytes));
    if (file->cannotRead()) throw ModelError(m_origin + ": cannot read the model file");
  }

  void readRoot(const JsonValue& root) {
    m_model.origin = m_origin;
    m_model.memoryBudget = m_budget.limit();
    checkKeys(root, "", {"name", "steps", "step_size", "blocks", "lines", "comment"});
    if (const JsonValue* name = root.find("name")) m_model.name = string(*name, "name");
    const JsonValue* steps = root.find("steps");
    if (!steps) fail(m_origin, "", "missing \"steps\" (the number of steps to run)");
    m_model.steps = count(*steps, "steps", 0, kMaxSteps);
    if (const JsonValue* s = root.find("step_size")) {
      if (!s->isNumber() || !(s->number > 0.0) || !std::isfinite(s->number)) {
        fail(m_origin, "step_size", "a positive number");
      }
      m_model.stepSize = s->number;
    }
    // Step k runs at time k * step_size; the last one must be a number.
    if (m_model.steps > 0 && !std::isfinite((m_model.steps - 1) * m_model.stepSize)) {
      fail(m_origin, "step_size",
           "the time of the last step (" + std::to_string(m_model.steps - 1) +
               " x step_size) is beyond the largest number");
    }
    const JsonValue* blocks = root.find("blocks");
    if (!blocks || !blocks->isArray() || m_blockCount == 0) {
      fail(m_origin, "blocks", "a non-empty list of blocks is required");
    }
  }

  void checkKeys(const JsonValue& j, const std::string& place,
                 std::initializer_list<const char*> allowed) {
    for (const auto& member : j.members) {
      bool ok = false;
      for (const char* a : allowed) ok = ok || member.first == a;
      if (!ok) fail(m_origin, place, "unknown key \"" + escapeForMessage(member.first) + "\"");
    }
  }

  std::string string(const JsonValue& j, const std::string& place) {
    if (!j.isString()) fail(m_origin, place, std::string("a string, got ") + j.typeName());
    return j.text;
  }

  int count(const JsonValue& j, const std::string& place, int low, int high) {
    if (!integerIn(j, low, high)) {
      fail(m_origin, place,
           "an integer from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<int>(j.integer);
  }

  // ---------------------------------------------------------------- blocks

  // Blocks are made as they are read. The first fault is kept and reported
  // once the root's own keys have been checked, as a reader of the whole
  // file first would; later blocks are then no longer made.
  void addBlock(JsonValue&& value, std::size_t index) {
    ++m_blockCount;
    if (m_blockError) return;
    try {
      BlockDef b = block(std::move(value), index);
      if (!m_names.emplace(b.name, index).second)
        fail(m_origin, b.place, "a second block named '" + b.name + "'");
      m_model.blocks.push_back(std::move(b));
    } catch (const ModelError& e) {
      m_blockError = e;
    }
  }

  BlockDef block(JsonValue&& j, size_t index) {
    std::string place = "blocks[" + std::to_string(index) + "]";
    if (!j.isObject()) fail(m_origin, place, "a block is an object with \"name\" and \"kind\"");
    const JsonValue* name = j.find("name");
    if (!name) fail(m_origin, place, "missing \"name\"");
    BlockDef b;
    b.name = string(*name, place + ".name");
    if (!validName(b.name)) {
      fail(m_origin, place,
           "block name '" + escapeForMessage(b.name) + "': use letters, digits, '_', '-' and '.'");
    }
    b.place = place + " '" + b.name + "'";
    const JsonValue* kind = j.find("kind");
    if (!kind) fail(m_origin, b.place, "missing \"kind\"");
    b.kind = string(*kind, b.place + ".kind");
    if (!validKind(b.kind))
      fail(m_origin, b.place, "'" + escapeForMessage(b.kind) + "' is not a block kind");

    if (b.kind == "source") {
      checkKeys(j, b.place, {"name", "kind", "values", "csv", "comment"});
      JsonValue* values = member(j, "values");
      const JsonValue* csv = j.find("csv");
      if ((values != nullptr) == (csv != nullptr)) {
        fail(m_origin, b.place, "a source takes either \"values\" or \"csv\"");
      }
      if (csv)
        readCsv(string(*csv, b.place + ".csv"), b);
      else
        sourceValues(*values, b);
    } else if (b.kind == "constant") {
      checkKeys(j, b.place, {"name", "kind", "value", "comment"});
      JsonValue* value = member(j, "value");
      if (!value) fail(m_origin, b.place, "missing \"value\"");
      if (value->kind == Kind::Numbers && value->numbers->rank == 1) {
        keep(b, std::move(value->numbers->table));
      } else {
        SignalTable table;
        appendRow(*value, b.place + ".value", table);
        keep(b, std::move(table), false);
      }
    } else if (b.kind == "mux") {
      checkKeys(j, b.place, {"name", "kind", "inputs", "comment"});
      const JsonValue* inputs = j.find("inputs");
      b.inputs = inputs ? count(*inputs, b.place + ".inputs", 1, 1024) : 2;
    } else if (b.kind == "ground" || b.kind == "sink") {
      checkKeys(j, b.place, {"name", "kind", "comment"});
    } else {
      checkKeys(j, b.place, {"name", "kind", "params", "comment"});
      if (const JsonValue* p = j.find("params")) params(*p, b);
    }
    return b;
  }

  static JsonValue* member(JsonValue& j, const char* key) {
    for (auto& m : j.members) {
      if (m.first == key) return &m.second;
    }
    return nullptr;
  }

  // Makes table the block's values. A table of numbers that the JSON
  // reader packed was counted there and is counted again here (fromJson),
  // as the reader releases what it packed once the block is made; one made
  // here was counted as it was filled.
  void keep(BlockDef& b, SignalTable&& table, bool fromJson = true) {
    const size_t bytes = table.size() * sizeof(double);
    if (fromJson) m_budget.adopt(bytes);
    m_model.tableBytes += bytes;
    b.values = std::make_shared<const SignalTable>(std::move(table));
  }

  // A source's "values": one entry per step, each a number (width 1) or a
  // list of numbers; all of one width. A list of numbers, or of lists of one
  // length, arrives packed and becomes the table as it is.
  void sourceValues(JsonValue& v, BlockDef& b) {
    if (!v.isArray() || v.empty())
      fail(m_origin, b.place, "\"values\" is a non-empty list, one entry per step");
    if (v.kind == Kind::Numbers) {
      PackedNumbers& packed = *v.numbers;
      if (packed.rank == 1) packed.table.setWidth(1);
      keep(b, std::move(packed.table));
      return;
    }
    SignalTable table;
    for (size_t k = 0; k < v.items.size(); ++k) {
      const std::string at = b.place + ".values[" + std::to_string(k) + "]";
      const size_t before = table.size();
      appendRow(v.items[k], at, table);
      const size_t width = table.size() - before;
      if (k > 0 && width != table.width()) {
        fail(m_origin, at,
             "width " + std::to_string(width) + ", the first step has " +
                 std::to_string(table.width()));
      }
    }
    keep(b, std::move(table), false);
  }

  // One step of a source or the value of a constant, appended to table as a
  // row (the first row sets the width): a number (width 1) or a list of
  // numbers; "nan", "inf" and "-inf" stand for what JSON lacks.
  void appendRow(const JsonValue& j, const std::string& place, SignalTable& table) {
    const size_t before = table.size();
    auto put = [&](double v) {
      if (!m_budget.charge(sizeof(double)))
        fail(m_origin, place, "a list of numbers" + kyn::detail::beyondBudget(m_budget.limit()));
      table.append(v);
    };
    auto element = [&](const JsonValue& e) {
      double v = 0.0;
      if (e.isNumber()) {
        put(e.number);
        return;
      }
      if (e.isString()) {
        switch (kyn::detail::readModelNumber(e.text, &v)) {
          case kyn::detail::NumberText::Number:
            put(v);
            return;
          case kyn::detail::NumberText::Overflow:
            fail(m_origin, place, "number overflow parsing " + quoteForMessage(e.text));
          case kyn::detail::NumberText::NotANumber:
            break;
        }
      }
      fail(m_origin, place, "expected a number, got " + e.dump());
    };
    if (j.kind == Kind::Numbers) {
      if (j.numbers->rank == 2) {
        fail(m_origin, place,
             "expected a number, got " + kyn::detail::packedRow(*j.numbers, 0).dump());
      }
      for (size_t i = 0; i < j.numbers->table.size(); ++i) put(j.numbers->table.at(i));
    } else if (j.isArray()) {
      if (j.items.empty()) fail(m_origin, place, "an empty signal");
      for (const JsonValue& e : j.items) element(e);
    } else {
      element(j);
    }
    if (before == 0) table.setWidth(table.size());
  }

  // A CSV file is read once, however many sources name it (by one path or
  // another): the sources share its table.
  void readCsv(const std::string& file, BlockDef& b) {
    std::string path =
        (!file.empty() && file[0] == '/') || m_baseDir.empty() ? file : m_baseDir + "/" + file;
    const std::string shown = escapeForMessage(path, kyn::detail::kMessagePathBytes);
    kyn::detail::BoundedFile source(path, m_maxFileBytes);
    const auto known = m_csvTables.find(source.identity());
    if (!source.cannotRead() && known != m_csvTables.end()) {
      b.values = known->second;
      return;
    }
    std::istream in(&source);
    std::optional<kyn::detail::CsvError> fault;
    SignalTable table;
    const size_t usedBefore = m_budget.used();
    if (!source.cannotRead() && !source.tooLarge()) {
      try {
        kyn::detail::readCsvValues(in, path, table, m_budget);
      } catch (const kyn::detail::CsvError& e) {
        fault = e;
      }
    }
    // A file cut short or unreadable is reported as such, before what its
    // last line seemed to say.
    if (source.tooLarge()) {
      fail(m_origin, b.place,
           "the CSV file '" + shown + "' is larger than " + kyn::detail::sizeText(m_maxFileBytes));
    }
    if (source.cannotRead()) fail(m_origin, b.place, "cannot read the CSV file '" + shown + "'");
    if (fault) fail(m_origin, b.place, fault->what());
    m_model.tableBytes += m_budget.used() - usedBefore;
    b.values = std::make_shared<const SignalTable>(std::move(table));
    m_csvTables.emplace(source.identity(), b.values);
  }

  // Dialog parameters, one matrix array each, counted in the budget as they
  // are made; a list of numbers arrives packed, and its elements are taken
  // out one by one, the rows of a list of rows read in place.
  void params(const JsonValue& p, BlockDef& b) {
    if (!p.isArray()) fail(m_origin, b.place, "\"params\" is a list of dialog parameters");
    const size_t usedBefore = m_budget.used();
    for (size_t k = 0; k < p.size(); ++k) {
      const std::string at = b.place + ".params[" + std::to_string(k) + "]";
      mxArray* array;
      if (p.kind == Kind::Array) {
        array = kyn::detail::readParameter(p.items[k], m_origin, at, m_budget);
      } else if (p.numbers->rank == 1) {
        array = kyn::detail::readParameter(kyn::detail::packedElement(*p.numbers, k), m_origin, at,
                                           m_budget);
      } else {
        array = kyn::detail::readParameterRow(*p.numbers, k, m_origin, at, m_budget);
      }
      b.params.push_back(makeParam(array));
    }
    m_model.tableBytes += m_budget.used() - usedBefore;
  }

  // ---------------------------------------------------------------- lines

  // Lines are checked once every block is known, in file order. A line that
  // is an object with a "from" and a "to" text (and maybe a comment) is kept
  // as its two texts; the first line of any other form is kept whole, to be
  // reported in its turn, and the lines after it are no longer needed.
  void addLine(JsonValue&& value, std::size_t index) {
    if (m_irregularLine) return;
    const JsonValue* from = value.find("from");
    const JsonValue* to = value.find("to");
    const bool plain = value.isObject() && from && to && from->isString() && to->isString() &&
                       value.members.size() == 2;
    if (!plain) {
      m_irregularLine = std::move(value);
      m_irregularIndex = index;
      return;
    }
    m_lineTexts.push_back({from->text, to->text});
  }

  void resolveLines() {
    for (size_t i = 0; i < m_lineTexts.size(); ++i) {
      LineDef l;
      l.place = "lines[" + std::to_string(i) + "]";
      l.from = endpoint(m_lineTexts[i].from, l.place + ".from");
      l.to = endpoint(m_lineTexts[i].to, l.place + ".to");
      m_model.lines.push_back(std::move(l));
    }
    m_lineTexts.clear();
    if (m_irregularLine) m_model.lines.push_back(line(*m_irregularLine, m_irregularIndex));
  }

  // A line of any other form: the checks in their order. Every such line is
  // a fault, reported here.
  LineDef line(const JsonValue& j, size_t index) {
    LineDef l;
    l.place = "lines[" + std::to_string(index) + "]";
    if (!j.isObject() || !j.find("from") || !j.find("to")) {
      fail(m_origin, l.place, "a line is an object with \"from\" and \"to\"");
    }
    checkKeys(j, l.place, {"from", "to", "comment"});
    l.from = endpoint(string(*j.find("from"), l.place + ".from"), l.place + ".from");
    l.to = endpoint(string(*j.find("to"), l.place + ".to"), l.place + ".to");
    return l;
  }

  PortRef endpoint(const std::string& text, const std::string& place) {
    PortRef ref;
    size_t colon = text.find(':');
    ref.block = text.substr(0, colon);
    if (colon != std::string::npos) {
      std::string digits = text.substr(colon + 1);
      if (digits.empty() || digits.size() > 6 ||
          digits.find_first_not_of("0123456789") != std::string::npos) {
        fail(m_origin, place,
             "'" + escapeForMessage(text) +
                 "': a port is written block or block:N, N counting from 0");
      }
      ref.port = std::stoi(digits);
    }
    if (m_names.find(ref.block) == m_names.end())
      fail(m_origin, place, "no block named '" + escapeForMessage(ref.block) + "'");
    return ref;
  }

  std::string m_origin;
  std::string m_baseDir;
  size_t m_maxFileBytes;               // the largest CSV file read
  kyn::detail::MemoryBudget m_budget;  // the model's tables, as they are read
  // The tables of the CSV files read so far, by the file's device and inode.
  std::map<std::pair<unsigned long long, unsigned long long>, std::shared_ptr<const SignalTable>>
      m_csvTables;
  Model m_model;
  std::unordered_map<std::string, size_t> m_names;  // block names, to their index
  size_t m_blockCount = 0;
  std::optional<ModelError> m_blockError;  // the first fault of a block
  std::vector<LineText> m_lineTexts;       // lines in order, up to the first irregular one
  std::optional<JsonValue> m_irregularLine;
  size_t m_irregularIndex = 0;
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
                 const ModelLimits& limits) {
  TextBuffer buffer(text);
  std::istream in(&buffer);
  return ModelReader(origin, baseDir, limits).read(in, nullptr);
}

Model loadModelFile(const std::string& path, const ModelLimits& limits) {
  kyn::detail::BoundedFile file(path, limits.maxFileBytes);
  if (file.cannotRead()) throw ModelError(path + ": cannot read the model file");
  if (file.tooLarge())
    throw ModelError(path + ": the model file is larger than " +
                     kyn::detail::sizeText(limits.maxFileBytes));
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::istream in(&file);
  return ModelReader(path, dir, limits).read(in, &file);
}

}  // namespace sim
}  // namespace kyn
