#include "startup/command_line.h"

#include <cstdio>
#include <cstdint>
#include <filesystem>

#include "platform/platform.h"

namespace tovra {

namespace {
// An argument shown in a line: control bytes would break it.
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

bool looks_like_option(const char* arg) {
  return arg[0] == '-' && (arg[1] == '-' || (arg[1] == 'h' && arg[2] == 0));
}

// A value as it is quoted in a refusal: printable, and cut when very long.
std::string quoted(const char* text) {
  std::string t = text ? text : "";
  if (t.size() > 64) t = t.substr(0, 64) + "...";
  return "'" + printable(t) + "'";
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

LineResult read_command_line(int argc, char** argv, const std::vector<OptionSpec>& options,
                             const OptionHandler& handle) {
  LineResult r;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i] ? argv[i] : "";
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& o : options)
      if (a == o.name) spec = &o;
    if (!spec) {
      // Skipped, not refused; the line shows a misspelt option for what it is.
      std::fprintf(stderr, "warning: unknown option '%s' ignored\n", printable(a).c_str());
      continue;
    }
    const char* value = nullptr;
    if (spec->takes_value) {
      if (i + 1 >= argc || !argv[i + 1]) {
        r.outcome = LineOutcome::Refused;
        r.refusal = a + ": refused: it needs a value";
        return r;
      }
      value = argv[++i];
      // "--max-frames --max-frames 100" would otherwise run without a limit.
      if (looks_like_option(value)) {
        r.outcome = LineOutcome::Refused;
        r.refusal = a + ": refused: it needs a value, not the option " + quoted(value);
        return r;
      }
    }
    std::string refusal;
    const bool go_on = handle(a, value, refusal);
    if (!refusal.empty()) {
      r.outcome = LineOutcome::Refused;
      r.refusal = std::move(refusal);
      return r;
    }
    if (!go_on) {
      r.outcome = LineOutcome::Stopped;
      return r;
    }
  }
  return r;
}

std::string check_int_option(const std::string& option, const char* text, int64_t low, int64_t high, int64_t& out) {
  const char* s = text ? text : "";
  const char* p = s;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // 19 digits hold any int64 range this reader is asked for; more is out of range.
  uint64_t m = 0;
  int digits = 0;
  bool huge = false;
  for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
    if (m > (UINT64_MAX - 9) / 10) huge = true;
    else m = m * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (digits == 0 || *p != 0) return option + ": refused: " + quoted(s) + " is not a whole number";
  const std::string range = std::to_string(low) + ".." + std::to_string(high);
  const uint64_t limit = negative ? static_cast<uint64_t>(INT64_MAX) + 1 : static_cast<uint64_t>(INT64_MAX);
  if (huge || m > limit) return option + ": refused: " + quoted(s) + " is outside " + range;
  const int64_t v = negative ? (m == limit ? INT64_MIN : -static_cast<int64_t>(m)) : static_cast<int64_t>(m);
  if (v < low || v > high) return option + ": refused: " + quoted(s) + " is outside " + range;
  out = v;
  return "";
}

std::string check_int_option(const std::string& option, const char* text, int32_t low, int32_t high, int32_t& out) {
  int64_t v = 0;
  std::string line = check_int_option(option, text, int64_t{low}, int64_t{high}, v);
  if (line.empty()) out = static_cast<int32_t>(v);
  return line;
}

std::string held_range_warning(const std::string& option, int64_t value, int64_t low, int64_t high) {
  if (value >= low && value <= high) return "";
  return "warning: " + option + " " + std::to_string(value) + " is outside " + std::to_string(low) + ".." +
         std::to_string(high) + " and is held to " + std::to_string(value < low ? low : high);
}

std::string check_word_option(const std::string& option, const std::string& value,
                              const std::vector<std::string>& words) {
  const std::string w = lower(value);
  std::string list;
  for (const std::string& word : words) {
    if (w == word) return "";
    list += (list.empty() ? "" : ", ") + word;
  }
  return option + ": refused: " + quoted(value.c_str()) + " is none of " + list;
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

std::string check_folder_option(const std::string& option, const std::string& value) {
  // An empty value would be the working folder, taken without a word.
  if (value.empty()) return option + ": refused: the value is empty: it names no folder";
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(value, ec);
  if (std::filesystem::is_directory(st)) {
    // The files under a folder that cannot be read would each be missing,
    // said far from the option that named it.
    const std::string problem = platform::folder_read_problem(value);
    if (problem.empty()) return "";
    return option + ": refused: the folder " + quoted(value.c_str()) + " cannot be read: " + problem;
  }
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
    return option + ": refused: " + quoted(value.c_str()) + " cannot be looked at: " + ec.message();
  if (!std::filesystem::exists(st)) return option + ": refused: there is no folder " + quoted(value.c_str());
  return option + ": refused: " + quoted(value.c_str()) + " is not a folder";
}

}  // namespace tovra
