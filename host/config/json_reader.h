// A small strict JSON reader for translation packs: a malformed document fails
// as a whole, while string content (raw control bytes, broken UTF-8) passes
// through as it is.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tovra {

struct JsonValue {
  enum Type : int32_t { kNull = 0, kBool = 1, kNumber = 2, kString = 3, kArray = 4, kObject = 5 };
  int32_t type = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> elements;
  std::vector<std::pair<std::string, JsonValue>> members;  // document order, duplicates kept

  // Declared here, defined after the class: `members` holds pairs of this
  // very type, which clang's library checks must be complete first.
  JsonValue();
  JsonValue(const JsonValue&);
  JsonValue(JsonValue&&) noexcept;
  JsonValue& operator=(const JsonValue&);
  JsonValue& operator=(JsonValue&&) noexcept;
  ~JsonValue();

  // The first member with that key, or null (also when this is no object).
  const JsonValue* member(const std::string& key) const;
  bool is_string() const { return type == kString; }
  bool is_array() const { return type == kArray; }
  bool is_object() const { return type == kObject; }
};

inline JsonValue::JsonValue() = default;
inline JsonValue::JsonValue(const JsonValue&) = default;
inline JsonValue::JsonValue(JsonValue&&) noexcept = default;
inline JsonValue& JsonValue::operator=(const JsonValue&) = default;
inline JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
inline JsonValue::~JsonValue() = default;

class JsonReader {
 public:
  explicit JsonReader(std::string text, size_t pos = 0) : text_(std::move(text)), pos_(pos) {}

  // One value after optional whitespace; the position ends right after it.
  bool parse_value(JsonValue& out);
  bool parse_string(std::string& out);
  bool parse_number(JsonValue& out);
  bool read_hex4(uint32_t& out);
  void skip_whitespace();

  size_t position() const { return pos_; }
  bool at_end() const { return pos_ >= text_.size(); }

  // Documents nested deeper than this are refused.
  static constexpr int kMaxDepth = 64;
  // Documents of more values than this are refused: a value takes about a
  // hundred bytes in memory, so a small hostile text must not make gigabytes.
  static constexpr size_t kMaxValues = size_t{1} << 20;

 private:
  bool parse_value_at(JsonValue& out, int depth);
  bool consume_word(const char* word);
  // Where the next byte c lies at or after the position (the text's size
  // when there is none). Each answer is kept: no c lies in [from, at), so a
  // text of many strings or escapes is still scanned once.
  struct NextByte {
    size_t from = 1, at = 0;  // nothing known yet
  };
  size_t next_byte(NextByte& n, char c);

  std::string text_;
  size_t pos_;
  size_t values_ = 0;
  NextByte next_quote_, next_backslash_;
};

}  // namespace tovra
