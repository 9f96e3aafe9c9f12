#include "host/cli/command_line.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace tovra {

namespace {

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Leading blanks, an optional sign, then digits up to the first other
// character. The magnitude stops growing at `cap`, so a long run of digits
// saturates instead of overflowing.
void read_decimal(const char* s, bool& negative, uint64_t& magnitude, uint64_t cap) {
  negative = false;
  magnitude = 0;
  if (!s) return;
  while (is_blank(*s)) ++s;
  if (*s == '+' || *s == '-') {
    negative = *s == '-';
    ++s;
  }
  for (; *s >= '0' && *s <= '9'; ++s) {
    magnitude = magnitude * 10 + static_cast<uint64_t>(*s - '0');
    if (magnitude > cap) magnitude = cap;
  }
}

// An argument shown in a warning: control bytes would break the line.
std::string printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool read_command_line(int argc, char** argv, const std::vector<OptionSpec>& options, const OptionHandler& handle) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i] ? argv[i] : "";
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& o : options)
      if (a == o.name) spec = &o;
    if (!spec) {
      std::fprintf(stderr, "warning: unknown option '%s' ignored\n", printable(a).c_str());
      continue;
    }
    if (!spec->takes_value) {
      if (!handle(a, nullptr)) return false;
      continue;
    }
    if (i + 1 >= argc || !argv[i + 1]) {
      std::fprintf(stderr, "warning: option %s needs a value; ignored\n", spec->name);
      continue;
    }
    if (!handle(a, argv[++i])) return false;
  }
  return true;
}

int32_t parse_int_option(const char* text) {
  constexpr uint64_t kCap = static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + 1;
  bool negative;
  uint64_t m;
  read_decimal(text, negative, m, kCap);
  if (negative) return m >= kCap ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(m);
  return m >= kCap ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(m);
}

int32_t parse_bounded_option(const char* text, int32_t low, int32_t high) {
  return std::clamp(parse_int_option(text), low, high);
}

uint32_t parse_room_id_option(const char* text) {
  bool negative;
  uint64_t m;
  read_decimal(text, negative, m, std::numeric_limits<uint32_t>::max());
  // Room ids are never negative; a minus sign reads as the quick match.
  if (negative) return 0;
  return static_cast<uint32_t>(m);
}

std::string check_text_option(const std::string& option, const std::string& value, const TextRule& rule) {
  if (value.empty()) return "";
  bool ok = value.size() <= rule.max_length;
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    // controls.cfg holds one "key=value" per line: a line end or an "=" in a
    // value would change what the file says.
    if (u < 0x20 || u > 0x7E || c == '=' || (!rule.spaces && c == ' ')) ok = false;
  }
  if (ok) return "";
  return option + ": refused: the value must be 1 to " + std::to_string(rule.max_length) + " printable ASCII characters" +
         (rule.spaces ? "" : " without spaces") + ", without '='";
}

}  // namespace tovra
