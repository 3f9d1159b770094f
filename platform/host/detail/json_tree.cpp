#include "detail/json_tree.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "detail/message_text.h"
#include "detail/model_number.h"

namespace kyn::detail {

// ---------------------------------------------------------------- JsonValue

std::size_t JsonValue::size() const {
  switch (kind) {
    case Kind::Array:
      return items.size();
    case Kind::Object:
      return members.size();
    case Kind::Numbers:
      return numbers->rank == 1 ? numbers->table.size() : numbers->table.rows();
    default:
      return 0;
  }
}

const JsonValue* JsonValue::find(const std::string& key) const {
  for (const auto& member : members) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

const char* JsonValue::typeName() const {
  switch (kind) {
    case Kind::Null:
      return "null";
    case Kind::Boolean:
      return "boolean";
    case Kind::String:
      return "string";
    case Kind::Array:
    case Kind::Numbers:
      return "array";
    case Kind::Object:
      return "object";
    default:
      return "number";
  }
}

namespace {

void dumpNumber(std::string& out, double v) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  out.append(buffer, end);
}

void dumpString(std::string& out, const std::string& s) {
  out += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Appends v to out, stopping once out is longer than limit.
void dumpInto(std::string& out, const JsonValue& v, std::size_t limit) {
  using Kind = JsonValue::Kind;
  if (out.size() > limit) return;
  switch (v.kind) {
    case Kind::Null:
      out += "null";
      break;
    case Kind::Boolean:
      out += v.boolean ? "true" : "false";
      break;
    case Kind::Integer:
      out += std::to_string(v.integer);
      break;
    case Kind::Unsigned:
      out += std::to_string(v.unsignedValue);
      break;
    case Kind::Float:
      dumpNumber(out, v.number);
      break;
    case Kind::String:
      dumpString(out, v.text);
      break;
    case Kind::Array:
      out += '[';
      for (std::size_t i = 0; i < v.items.size() && out.size() <= limit; ++i) {
        if (i) out += ',';
        dumpInto(out, v.items[i], limit);
      }
      out += ']';
      break;
    case Kind::Object:
      out += '{';
      for (std::size_t i = 0; i < v.members.size() && out.size() <= limit; ++i) {
        if (i) out += ',';
        dumpString(out, v.members[i].first);
        out += ':';
        dumpInto(out, v.members[i].second, limit);
      }
      out += '}';
      break;
    case Kind::Numbers: {
      const PackedNumbers& p = *v.numbers;
      const std::size_t cols = p.cols();
      std::size_t text = 0;
      out += p.rank == 2 ? "[[" : "[";
      for (std::size_t i = 0; i < p.table.size() && out.size() <= limit; ++i) {
        if (i) out += p.rank == 2 && i % cols == 0 ? "],[" : ",";
        while (text < p.texts.size() && p.texts[text].first < i) ++text;
        if (text < p.texts.size() && p.texts[text].first == i)
          dumpString(out, p.texts[text].second);
        else
          dumpNumber(out, p.table.at(i));
      }
      out += p.rank == 2 ? "]]" : "]";
      break;
    }
  }
}

}  // namespace

std::string JsonValue::dump(std::size_t maxBytes) const {
  std::string out;
  dumpInto(out, *this, maxBytes);
  if (out.size() > maxBytes) {
    out.resize(maxBytes);
    out += "...";
  }
  return out;
}

namespace {

// The first of the texts of numbers at element i or later.
std::vector<std::pair<std::size_t, std::string>>::const_iterator textFrom(
    const PackedNumbers& numbers, std::size_t i) {
  return std::lower_bound(
      numbers.texts.begin(), numbers.texts.end(), i,
      [](const std::pair<std::size_t, std::string>& t, std::size_t at) { return t.first < at; });
}

}  // namespace

JsonValue packedElement(const PackedNumbers& numbers, std::size_t i) {
  JsonValue e;
  const auto text = textFrom(numbers, i);
  if (text != numbers.texts.end() && text->first == i) {
    e.kind = JsonValue::Kind::String;
    e.text = text->second;
    return e;
  }
  e.number = numbers.table.at(i);
  if (numbers.allIntegers && e.number > -9.2e18 && e.number < 9.2e18) {
    e.kind = JsonValue::Kind::Integer;
    e.integer = static_cast<std::int64_t>(e.number);
  } else {
    e.kind = JsonValue::Kind::Float;
  }
  return e;
}

JsonValue packedRow(const PackedNumbers& rows, std::size_t r) {
  JsonValue row;
  row.kind = JsonValue::Kind::Numbers;
  row.numbers = std::make_shared<PackedNumbers>();
  PackedNumbers& p = *row.numbers;
  const std::size_t cols = rows.cols();
  const std::size_t begin = r * cols;
  p.allIntegers = rows.allIntegers;
  p.table.setWidth(cols);
  for (std::size_t c = 0; c < cols; ++c) p.table.append(rows.table.at(begin + c));
  for (auto text = textFrom(rows, begin); text != rows.texts.end() && text->first < begin + cols;
       ++text)
    p.texts.emplace_back(text->first - begin, text->second);
  return row;
}

bool packedRowHasText(const PackedNumbers& rows, std::size_t r) {
  const auto text = textFrom(rows, r * rows.cols());
  return text != rows.texts.end() && text->first < (r + 1) * rows.cols();
}

// ---------------------------------------------------------------- the reader

namespace {

using Kind = JsonValue::Kind;
using json = nlohmann::json;

// What a list holds so far, for keeping it packed.
enum class ListForm {
  Empty,   // nothing yet
  Flat,    // numbers: a packed rank-1 list
  Rows,    // packed rank-1 lists of one length: a packed rank-2 list
  General  // anything else: a tree
};

// A list or object being read.
struct Frame {
  JsonValue value;                        // Array or Object
  ListForm form = ListForm::Empty;        // lists
  std::unique_ptr<PackedNumbers> packed;  // lists in the Flat and Rows forms
  std::size_t elements = 0;               // lists: elements read so far
  std::string key;                        // objects: the key whose value comes next
  std::unordered_set<std::string> keys;   // objects: the keys so far
  bool streamed = false;                  // a root list whose elements go to the consumer
  std::string listKey;                    // its key in the root
  std::size_t heldAtElementStart = 0;     // streamed lists: the bytes held when an element began
  std::size_t numbersAtElementStart = 0;  // streamed lists: the same for packed numbers
};

class TreeBuilder : public nlohmann::json_sax<json> {
 public:
  TreeBuilder(JsonElementConsumer& consumer, MemoryBudget& budget)
      : m_consumer(consumer), m_budget(budget) {}

  JsonValue takeRoot() { return std::move(m_root); }
  const std::string& syntaxError() const { return m_syntaxError; }

  bool null() override {
    JsonValue v;
    return scalar(std::move(v));
  }
  bool boolean(bool b) override {
    JsonValue v;
    v.kind = Kind::Boolean;
    v.boolean = b;
    return scalar(std::move(v));
  }
  bool number_integer(number_integer_t n) override {
    if (packNumber(static_cast<double>(n), true)) return true;
    JsonValue v;
    v.kind = Kind::Integer;
    v.integer = n;
    v.number = static_cast<double>(n);
    return scalar(std::move(v));
  }
  bool number_unsigned(number_unsigned_t n) override {
    if (packNumber(static_cast<double>(n), true)) return true;
    JsonValue v;
    if (n <= static_cast<number_unsigned_t>(INT64_MAX)) {
      v.kind = Kind::Integer;
      v.integer = static_cast<std::int64_t>(n);
    } else {
      v.kind = Kind::Unsigned;
      v.unsignedValue = n;
    }
    v.number = static_cast<double>(n);
    return scalar(std::move(v));
  }
  bool number_float(number_float_t n, const string_t&) override {
    if (packNumber(n, false)) return true;
    JsonValue v;
    v.kind = Kind::Float;
    v.number = n;
    return scalar(std::move(v));
  }
  bool string(string_t& s) override {
    if (skipping()) return scalar(JsonValue());
    double n;
    if (packable() && readModelNumber(s, &n) == NumberText::Number) {
      packNumber(n, false);
      PackedNumbers& packed = *m_frames.back().packed;
      hold(sizeof(packed.texts[0]) + s.size());
      packed.texts.emplace_back(packed.table.size() - 1, std::move(s));
      return true;
    }
    JsonValue v;
    v.kind = Kind::String;
    hold(s.size());
    v.text = std::move(s);
    return scalar(std::move(v));
  }
  bool binary(binary_t&) override { return scalar(JsonValue()); }

  bool start_object(std::size_t) override {
    open(false);
    return true;
  }
  bool key(string_t& k) override {
    if (skipping()) return true;
    Frame& top = m_frames.back();
    if (!top.keys.insert(k).second)
      throw JsonTreeError(place(), "the key \"" + escapeForMessage(k) + "\" appears twice");
    hold(2 * k.size());
    top.key = std::move(k);
    // Comments of the root, of blocks and of lines are read and dropped.
    if (top.key == "comment" && (m_frames.size() == 1 || isStreamedElement())) m_skipNext = true;
    return true;
  }
  bool end_object() override {
    close();
    return true;
  }
  bool start_array(std::size_t) override {
    open(true);
    return true;
  }
  bool end_array() override {
    close();
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    m_syntaxError = e.what();
    return false;
  }

 private:
  bool skipping() const { return m_skipDepth > 0 || m_skipNext; }

  // Whether the innermost frame is an element (object) of a streamed list.
  bool isStreamedElement() const { return m_frames.size() == 3 && m_frames[1].streamed; }

  // The innermost list can take one more number as it is.
  bool packable() const {
    if (m_frames.empty() || skipping()) return false;
    const Frame& top = m_frames.back();
    return top.value.kind == Kind::Array && !top.streamed &&
           (top.form == ListForm::Empty || top.form == ListForm::Flat);
  }

  // Adds n to the innermost list when it is packed; false when it is not.
  bool packNumber(double n, bool integer) {
    if (!packable()) return false;
    if (!m_budget.charge(sizeof(double)))
      throw JsonTreeError(namedPlace(), "a list of numbers" + beyondBudget(m_budget.limit()));
    m_numberBytes += sizeof(double);
    Frame& top = m_frames.back();
    if (!top.packed) top.packed.reset(new PackedNumbers());
    top.form = ListForm::Flat;
    top.packed->table.append(n);
    top.packed->allIntegers = top.packed->allIntegers && integer;
    ++top.elements;
    return true;
  }

  // Counts bytes the tree holds beyond its packed numbers.
  void hold(std::size_t bytes) {
    m_held += bytes;
    if (m_held > kMaxJsonTreeBytes) {
      throw JsonTreeError(place(), "more lists, objects and texts than a model needs (over " +
                                       std::to_string(kMaxJsonTreeBytes / (1024 * 1024)) +
                                       " MB besides its numbers)");
    }
  }

  void open(bool isList) {
    if (m_depth >= kMaxJsonDepth)
      throw JsonTreeError(
          "", "lists and objects nested more than " + std::to_string(kMaxJsonDepth) + " deep");
    ++m_depth;
    if (m_skipNext) {
      m_skipNext = false;
      m_skipDepth = 1;
      return;
    }
    if (m_skipDepth > 0) {
      ++m_skipDepth;
      return;
    }
    Frame frame;
    frame.value.kind = isList ? Kind::Array : Kind::Object;
    if (isList && m_frames.size() == 1 && m_consumer.streamed(m_frames[0].key)) {
      frame.streamed = true;
      frame.listKey = m_frames[0].key;
      frame.heldAtElementStart = m_held;
      frame.numbersAtElementStart = m_numberBytes;
    }
    hold(sizeof(JsonValue));
    m_frames.push_back(std::move(frame));
  }

  void close() {
    --m_depth;
    if (m_skipDepth > 0) {
      --m_skipDepth;
      return;
    }
    Frame frame = std::move(m_frames.back());
    m_frames.pop_back();
    add(finish(frame));
  }

  // The value a finished list or object stands for.
  JsonValue finish(Frame& frame) {
    if (frame.form == ListForm::Flat || frame.form == ListForm::Rows) {
      JsonValue v;
      v.kind = Kind::Numbers;
      frame.packed->rank = frame.form == ListForm::Flat ? 1 : 2;
      // A flat list is one row: as wide as it is long.
      if (frame.form == ListForm::Flat) frame.packed->table.setWidth(frame.packed->table.size());
      v.numbers = std::shared_ptr<PackedNumbers>(frame.packed.release());
      return v;
    }
    return std::move(frame.value);
  }

  // A scalar value: into its list or object, or skipped.
  bool scalar(JsonValue&& v) {
    if (m_skipDepth > 0) return true;
    if (m_skipNext) {
      m_skipNext = false;
      return true;
    }
    hold(sizeof(JsonValue));
    add(std::move(v));
    return true;
  }

  // A whole value, to the frame that holds it.
  void add(JsonValue&& v) {
    if (m_frames.empty()) {
      m_root = std::move(v);
      return;
    }
    Frame& top = m_frames.back();
    if (top.value.kind == Kind::Object) {
      top.value.members.emplace_back(std::move(top.key), std::move(v));
      return;
    }
    if (top.streamed) {
      m_consumer.element(top.listKey, top.elements++, std::move(v));
      // What the element held is gone with it; the numbers that the
      // consumer kept it has counted again.
      m_held = top.heldAtElementStart;
      m_budget.release(m_numberBytes - top.numbersAtElementStart);
      m_numberBytes = top.numbersAtElementStart;
      return;
    }
    if (v.kind == Kind::Numbers && v.numbers->rank == 1 && v.numbers->cols() > 0 &&
        (top.form == ListForm::Empty ||
         (top.form == ListForm::Rows && top.packed->cols() == v.numbers->cols()))) {
      addRow(top, std::move(*v.numbers));
      return;
    }
    makeGeneral(top);
    top.value.items.push_back(std::move(v));
    ++top.elements;
  }

  // A packed list of numbers as the next row of a list of rows. The row
  // is kept as numbers only: what its list held as a value is given back.
  // The first row becomes the list of rows as it is, so that one long row
  // is never copied; later rows are copied and dropped, their numbers
  // counted once.
  void addRow(Frame& top, PackedNumbers&& row) {
    m_held -= sizeof(JsonValue);
    if (!top.packed) {
      top.packed.reset(new PackedNumbers(std::move(row)));
      top.form = ListForm::Rows;
      ++top.elements;
      return;
    }
    PackedNumbers& all = *top.packed;
    for (const auto& text : row.texts)
      all.texts.emplace_back(all.table.size() + text.first, text.second);
    all.allIntegers = all.allIntegers && row.allIntegers;
    for (std::size_t i = 0; i < row.table.size(); ++i) all.table.append(row.table.at(i));
    top.form = ListForm::Rows;
    ++top.elements;
  }

  // Turns what a list holds packed into elements of a tree.
  void makeGeneral(Frame& top) {
    if (top.form == ListForm::General) return;
    const ListForm form = top.form;
    top.form = ListForm::General;
    if (form == ListForm::Empty) return;
    const PackedNumbers& p = *top.packed;
    if (form == ListForm::Flat) {
      // The numbers become values of the tree, bounded as the tree is.
      m_budget.release(p.table.size() * sizeof(double));
      m_numberBytes -= p.table.size() * sizeof(double);
      for (std::size_t i = 0; i < p.table.size(); ++i) {
        hold(sizeof(JsonValue));
        top.value.items.push_back(packedElement(p, i));
      }
    } else {
      for (std::size_t r = 0; r < p.table.rows(); ++r) {
        hold(sizeof(JsonValue) + sizeof(PackedNumbers));
        top.value.items.push_back(packedRow(p, r));
      }
    }
    top.packed.reset();
  }

  // Where the innermost list or object is: "blocks[2]", "blocks[2].params[0]".
  std::string place() const { return placeOf(false); }
  // The same with the name of the block, as far as it has been read:
  // "blocks[2] 'u'.values".
  std::string namedPlace() const { return placeOf(true); }

  std::string placeOf(bool named) const {
    std::string at;
    for (std::size_t i = 0; i + 1 < m_frames.size(); ++i) {
      const Frame& f = m_frames[i];
      if (f.value.kind == Kind::Array)
        at += "[" + std::to_string(f.elements) + "]";
      else
        at += (at.empty() ? "" : ".") + f.key;
      const JsonValue* name = named && f.streamed && i + 1 < m_frames.size()
                                  ? m_frames[i + 1].value.find("name")
                                  : nullptr;
      if (name && name->isString()) at += " " + quoteForMessage(name->text, kMessageNameBytes);
    }
    return at;
  }

  JsonElementConsumer& m_consumer;
  MemoryBudget& m_budget;  // borrowed: counts the packed numbers
  std::vector<Frame> m_frames;
  JsonValue m_root;
  std::string m_syntaxError;
  int m_depth = 0;
  int m_skipDepth = 0;            // inside a dropped value: lists and objects open in it
  bool m_skipNext = false;        // the next value is dropped
  std::size_t m_held = 0;         // bytes of the tree beyond packed numbers
  std::size_t m_numberBytes = 0;  // bytes of the packed numbers held, counted in m_budget
};

}  // namespace

JsonValue readJsonTree(std::istream& in, JsonElementConsumer& consumer, MemoryBudget& budget) {
  TreeBuilder builder(consumer, budget);
  if (!json::sax_parse(in, &builder))
    throw JsonTreeError("", "malformed JSON: " + builder.syntaxError());
  return builder.takeRoot();
}

}  // namespace kyn::detail
