/*
 * Parses JSON by recursive descent over one owned string and a single cursor, pos_. parse_value_at
 * picks a branch from the first character after whitespace and calls itself one level deeper for
 * the contents of arrays and objects. Failure is a plain false passed up through the callers; the
 * cursor then stays where parsing stopped and the output may be half filled, so a result counts
 * only after true. String scanning keeps two cached lookups that rely on the text staying
 * unchanged.
 */
#include "host/config/json_reader.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <algorithm>

#include "runtime/text_encoding.h"

namespace tovra {

const JsonValue* JsonValue::member(const std::string& key) const {
  if (type != kObject) return nullptr;
  // The result points into members, so it is good only until that vector or its owner changes.
  for (const auto& [k, v] : members)
    if (k == key) return &v;
  return nullptr;
}

void JsonReader::skip_whitespace() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    ++pos_;
  }
}

// Needs pos_ no larger than the text's size, as compare throws beyond it; parse_value_at tests
// at_end first. Word boundaries are not checked: "truex" consumes four characters, and inside a
// container the leftover x then fails the comma test.
bool JsonReader::consume_word(const char* word) {
  const size_t n = std::strlen(word);
  if (text_.compare(pos_, n, word) != 0) return false;
  pos_ += n;
  return true;
}

bool JsonReader::parse_value(JsonValue& out) { return parse_value_at(out, 0); }

bool JsonReader::parse_value_at(JsonValue& out, int depth) {
  skip_whitespace();
  // values_ is not reset between parse_value calls, so the cap covers the reader's whole life.
  if (at_end() || ++values_ > kMaxValues) return false;
  const char c = text_[pos_];
  if (c == '"') {
    out = JsonValue();
    out.type = JsonValue::kString;
    return parse_string(out.text);
  }
  if (c == '{' || c == '[') {
    // The outermost container has depth 0, so 64 nested containers parse and the 65th fails.
    if (depth >= kMaxDepth) return false;
    const bool object = c == '{';
    const char close = object ? '}' : ']';
    out = JsonValue();
    out.type = object ? JsonValue::kObject : JsonValue::kArray;
    ++pos_;
    skip_whitespace();
    // Empty containers are settled here because the loop below demands a value on each pass, which
    // is also why "[1,]" fails.
    if (!at_end() && text_[pos_] == close) {
      ++pos_;
      return true;
    }
    for (;;) {
      skip_whitespace();
      std::string key;
      if (object) {
        if (at_end() || text_[pos_] != '"' || !parse_string(key)) return false;
        skip_whitespace();
        if (at_end() || text_[pos_] != ':') return false;
        ++pos_;
      }
      JsonValue v;
      if (!parse_value_at(v, depth + 1)) return false;
      if (object) out.members.emplace_back(std::move(key), std::move(v));
      else out.elements.push_back(std::move(v));
      skip_whitespace();
      if (at_end()) return false;
      if (text_[pos_] == close) {
        ++pos_;
        return true;
      }
      if (text_[pos_] != ',') return false;
      ++pos_;
    }
  }
  const bool is_true = consume_word("true");
  if (is_true || consume_word("false")) {
    out = JsonValue();
    out.type = JsonValue::kBool;
    out.boolean = is_true;
    return true;
  }
  if (consume_word("null")) {
    out = JsonValue();
    return true;
  }
  if (c == '-' || (c >= '0' && c <= '9')) return parse_number(out);
  return false;
}

bool JsonReader::parse_number(JsonValue& out) {
  const size_t start = pos_;
  auto digit = [&] { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; };
  if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
  if (!digit()) return false;
  // A leading zero ends the integer part: "01" yields 0 and leaves the 1, which a surrounding
  // container refuses.
  if (text_[pos_] == '0') {
    ++pos_;
  } else {
    while (digit()) ++pos_;
  }
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    if (!digit()) return false;
    while (digit()) ++pos_;
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (!digit()) return false;
    while (digit()) ++pos_;
  }
  // from_chars reads "." as the decimal point whatever the process's locale
  // says, and needs no stream per number.
  double v = 0;
  const char* first = text_.data() + start;
  if (std::from_chars(first, text_.data() + pos_, v).ec != std::errc()) {
    // Out of a double's range: strtod's answer (an infinity or zero) in the C locale.
    v = std::strtod(text_.substr(start, pos_ - start).c_str(), nullptr);
  }
  out = JsonValue();
  out.type = JsonValue::kNumber;
  out.number = v;
  return true;
}

bool JsonReader::read_hex4(uint32_t& out) {
  // The first test keeps the unsigned subtraction from wrapping. The cursor and out change only on
  // success.
  if (pos_ > text_.size() || text_.size() - pos_ < 4) return false;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = text_[pos_ + static_cast<size_t>(i)];
    uint32_t d;
    if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
    else return false;
    v = v << 4 | d;
  }
  pos_ += 4;
  out = v;
  return true;
}

size_t JsonReader::next_byte(NextByte& n, char c) {
  // A kept answer holds while pos_ lies in [from, at]. The initial from = 1, at = 0 is an empty
  // range, so the first call always searches.
  if (n.from <= pos_ && pos_ <= n.at) return n.at;
  const void* p = std::memchr(text_.data() + pos_, c, text_.size() - pos_);
  n.from = pos_;
  n.at = p ? static_cast<size_t>(static_cast<const char*>(p) - text_.data()) : text_.size();
  return n.at;
}

bool JsonReader::parse_string(std::string& out) {
  if (at_end() || text_[pos_] != '"') return false;
  ++pos_;
  out.clear();
  // Plain bytes are copied in runs up to the next quote or backslash.
  const char* const base = text_.data();
  const size_t size = text_.size();
  while (pos_ < size) {
    const size_t stop = std::min(next_byte(next_quote_, '"'), next_byte(next_backslash_, '\\'));
    out.append(base + pos_, stop - pos_);
    pos_ = stop;
    if (pos_ >= size) break;
    const char c = text_[pos_++];
    if (c == '"') return true;
    if (at_end()) return false;
    const char e = text_[pos_++];
    switch (e) {
      case '"': out += '"'; break;
      case '/': out += '/'; break;
      case '\\': out += '\\'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        uint32_t cp;
        if (!read_hex4(cp)) return false;
        // A high half joins a low half escaped right after it: D83D and DE00 give 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && text_.compare(pos_, 2, "\\u") == 0) {
          const size_t after_high = pos_;
          pos_ += 2;
          uint32_t low;
          if (read_hex4(low) && low >= 0xDC00 && low <= 0xDFFF) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          else pos_ = after_high;  // the high half stands alone; the next escape is read on its own
        }
        utf8_append(out, cp);
        break;
      }
      default: return false;
    }
  }
  return false;
}

}  // namespace tovra
