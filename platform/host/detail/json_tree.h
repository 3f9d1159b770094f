// The JSON of a model file as the model reader holds it.
//
// A model file may be hundreds of megabytes, most of it numbers: the values
// of sources and constants, matrices of dialog parameters. A general JSON
// tree spends tens of bytes on every number, so this one is read event by
// event (the JSON reader's SAX interface) and keeps
// - every list of numbers, and every list of such lists of one length, as
//   doubles one after another (PackedNumbers), eight bytes a number;
// - the elements of the root's "blocks" and "lines" lists not at all: each
//   is handed to a consumer as soon as it is read, and dropped;
// - "comment" values of the root, of blocks and of lines not at all;
// - everything else as a tree, up to a bound on what it may take: more is
//   an error, since no model needs it.
// The packed numbers are counted against the model's memory budget as they
// are read; those of a streamed element are released once the consumer has
// taken it (what the consumer keeps, it counts again).
// The nesting of lists and objects is bounded too, and an object that names
// a key twice is an error, as the JSON reader would keep the last silently.
#ifndef KYN_HOST_DETAIL_JSON_TREE_H
#define KYN_HOST_DETAIL_JSON_TREE_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "detail/memory_budget.h"
#include "signal_table.h"

namespace kyn::detail {

// A list of numbers (rank 1, one row) or a list of equal-length lists of
// numbers (rank 2), with what the checks of a dialog parameter need to know
// of how its elements were written. Texts that read as numbers ("nan",
// "inf", "2") are packed with the numbers and kept as written too, since a
// parameter list may mean them as texts.
struct PackedNumbers {
  kyn::sim::SignalTable table;  // the numbers row by row; width = length of a row
  int rank = 1;                 // 1: one row; 2: table.rows() rows
  bool allIntegers = true;      // every element was written as a JSON integer
  std::vector<std::pair<std::size_t, std::string>>
      texts;  // (index, text) of elements written as texts, in order

  std::size_t rows() const { return rank == 1 ? 1 : table.rows(); }
  std::size_t cols() const { return table.width(); }
};

class JsonValue {
 public:
  enum class Kind { Null, Boolean, Integer, Unsigned, Float, String, Array, Object, Numbers };

  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;         // Integer
  std::uint64_t unsignedValue = 0;  // Unsigned: a JSON integer above the signed 64-bit range
  double number = 0.0;              // every number kind, as a double
  std::string text;                 // String
  std::vector<JsonValue> items;     // Array
  std::vector<std::pair<std::string, JsonValue>> members;  // Object, in file order
  std::shared_ptr<PackedNumbers> numbers;                  // Numbers; never null there

  bool isNumber() const {
    return kind == Kind::Integer || kind == Kind::Unsigned || kind == Kind::Float;
  }
  bool isInteger() const { return kind == Kind::Integer || kind == Kind::Unsigned; }
  bool isString() const { return kind == Kind::String; }
  bool isBoolean() const { return kind == Kind::Boolean; }
  bool isObject() const { return kind == Kind::Object; }
  // A list, packed or not.
  bool isArray() const { return kind == Kind::Array || kind == Kind::Numbers; }
  // Elements of a list (rows of a rank-2 packed list), members of an object.
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  // The member named key, or null.
  const JsonValue* find(const std::string& key) const;
  // "null", "boolean", "number", "string", "array" or "object".
  const char* typeName() const;
  // The value as compact JSON, cut after about maxBytes (ending in "...").
  std::string dump(std::size_t maxBytes = 80) const;
};

// Element i of a packed list (counted row by row) as a value of its own: a
// string for an element written as a text, else a number (an integer when
// all elements were written as integers and the double holds it exactly).
JsonValue packedElement(const PackedNumbers& numbers, std::size_t i);

// Row r of a packed list of rows as a packed list of its own, its texts and
// how its elements were written included.
JsonValue packedRow(const PackedNumbers& rows, std::size_t r);

// Whether row r of a packed list of rows holds a text ("nan", "2.5").
bool packedRowHasText(const PackedNumbers& rows, std::size_t r);

// Receives the elements of the root's streamed lists.
class JsonElementConsumer {
 public:
  virtual ~JsonElementConsumer() = default;
  // Whether the root's list under key is handed over element by element.
  virtual bool streamed(const std::string& key) const = 0;
  // Element index of the root's list under key, as soon as it is read.
  virtual void element(const std::string& key, std::size_t index, JsonValue&& value) = 0;
};

// A fault of the JSON itself (syntax, nesting, a key named twice, too much
// to hold); place is "" or where it lies, such as "blocks[1]".
class JsonTreeError : public std::runtime_error {
 public:
  JsonTreeError(const std::string& place, const std::string& text)
      : std::runtime_error(text), m_place(place) {}
  const std::string& place() const { return m_place; }

 private:
  std::string m_place;
};

// The most lists and objects one value may be nested in.
const int kMaxJsonDepth = 32;
// The most a tree may take beyond its packed numbers.
const std::size_t kMaxJsonTreeBytes = std::size_t{64} * 1024 * 1024;

// Reads one JSON value from in, handing the elements of the root's streamed
// lists to consumer, and returns the rest; packed numbers are counted in
// budget (borrowed for the call). Throws JsonTreeError, also for numbers
// beyond the budget; what the consumer throws passes through.
JsonValue readJsonTree(std::istream& in, JsonElementConsumer& consumer, MemoryBudget& budget);

}  // namespace kyn::detail

#endif
