// Translation packs: one JSON file per game with String-literal replacements
// and whole-resource replacements, loaded into the process's TranslationTable.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "host/config/host_settings.h"
#include "host/config/json_reader.h"
#include "platform/platform.h"
#include "runtime/io/jar.h"
#include "runtime/translation.h"

namespace fs = std::filesystem;

namespace tovra {

namespace {

// Shared empty string that outlives every call, so the lookups below can return a const reference
// even when there is nothing to refer to.
const std::string kEmpty;

// A member's string, or empty when it is absent or not a string.
const std::string& string_member(const JsonValue& v, const char* key) {
  // The result points into the parsed tree or at kEmpty, so it is valid only while that JsonValue
  // lives.
  const JsonValue* m = v.member(key);
  return m && m->is_string() ? m->text : kEmpty;
}

// A number member truncated to an integer; `fallback` when absent or not a number.
int64_t int_member(const JsonValue& v, const char* key, int64_t fallback) {
  const JsonValue* m = v.member(key);
  // NaN and infinity also take the fallback, because neither can be converted to an integer.
  if (!m || m->type != JsonValue::kNumber || !std::isfinite(m->number)) return fallback;
  // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2. The clamp to ±1e15 comes before
  // the cast because converting a double outside the int64_t range is undefined.
  const double d = std::trunc(m->number);
  if (d > 1e15) return static_cast<int64_t>(1e15);
  if (d < -1e15) return static_cast<int64_t>(-1e15);
  return static_cast<int64_t>(d);
}

// Whether an entry has a translation: a non-empty "zh" string, or a "zh" array with at least one
// non-empty string. ["", "x"] counts, while ["", ""] does not.
bool usable_entry(const JsonValue& e) {
  const JsonValue* zh = e.member("zh");
  if (!zh) return false;
  if (zh->is_string()) return !zh->text.empty();
  if (zh->is_array())
    for (const JsonValue& line : zh->elements)
      if (line.is_string() && !line.text.empty()) return true;
  return false;
}

// Element i of an array member as a line, empty when missing or not a string.
const std::string& array_line(const JsonValue* arr, size_t i) {
  if (!arr || !arr->is_array() || i >= arr->elements.size() || !arr->elements[i].is_string()) return kEmpty;
  return arr->elements[i].text;
}

// Reads hex digits of either case up to the first other character: "1f" gives 1 * 16 + 15 = 31,
// and "0x1f" gives 0 because reading stops at the x. With more than 16 digits the leading ones are
// shifted out. add_stream takes 0 to mean that there is no key.
uint64_t parse_hex_key(const std::string& text) {
  uint64_t v = 0;
  for (char c : text) {
    uint64_t d;
    if (c >= '0' && c <= '9') d = static_cast<uint64_t>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<uint64_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<uint64_t>(c - 'A' + 10);
    else break;
    v = v << 4 | d;
  }
  return v;
}

bool regular_file(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a symbolic link is refused even when its target is a
  // regular file. A missing path or an error also gives false instead of an exception.
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

std::string pack_name(const HostConfig& config) { return config.is_second_game ? "vyr_zh.json" : "qeb_zh.json"; }

constexpr std::uintmax_t kMaxPackBytes = kMaxTranslationPackBytes;
// A stream replaces one resource, which is never larger than a JAR entry; all
// of a pack's streams together stay under this.
constexpr uint64_t kMaxPackStreamBytes = 64u << 20;

}  // namespace

// Builds the replacement bytes of one resource and stores them under its hash key. "fixed" lays
// lines out in slots of equal width, "crlf" joins lines of varying length. Each early return drops
// the whole stream and leaves entry_count, stream_bytes and streams as they were.
void TranslationTable::add_stream(const JsonValue& element) {
  const JsonValue* entries = element.member("entries");
  if (!entries || !entries->is_array()) return;
  uint64_t usable = 0;
  for (const JsonValue& e : entries->elements)
    if (e.is_object() && usable_entry(e)) ++usable;
  // With no translated entry the stream is not replaced at all, so the game keeps its own
  // resource.
  if (usable == 0) return;
  const uint64_t key = parse_hex_key(string_member(element, "jp_fnv1a"));
  const int64_t orig_len = std::max<int64_t>(0, int_member(element, "orig_len", 0));
  const JsonValue* format_member = element.member("format");
  // A missing or non-string format means "fixed"; a string other than "fixed" or "crlf" makes the
  // stream be ignored.
  const std::string format = format_member && format_member->is_string() ? format_member->text : "fixed";
  std::vector<uint8_t> bytes;
  if (format == "fixed") {
    // L is the slot width in bytes, R the default number of lines in a record. Both are raised to
    // at least 1, so a zero or negative value in the pack cannot give an empty or backward slot.
    const int64_t L = std::max<int64_t>(1, int_member(element, "line_bytes", 30));
    const int64_t R = std::max<int64_t>(1, int_member(element, "lines_per_record", 1));
    // With R above 1, the length of the "jp" array decides how many slots a record takes, and R
    // serves only when that array is missing or empty. The count must match what the writing loop
    // below uses, or later records would land in the wrong slots.
    auto lines_of = [&](const JsonValue& e) -> int64_t {
      if (R == 1) return 1;
      const JsonValue* jp = e.member("jp");
      if (jp && jp->is_array() && !jp->elements.empty()) return static_cast<int64_t>(jp->elements.size());
      return R;
    };
    // The buffer gets the larger of the original length and the space for all lines. With orig_len
    // 100 and L 30, three lines need 90 bytes and the size stays 100; four lines raise it to 120.
    int64_t total = 0;
    for (const JsonValue& e : entries->elements)
      if (e.is_object()) total += lines_of(e);
    // A pack that asks for more than a resource could ever be is not taken.
    const int64_t size = std::max<int64_t>(orig_len, total * L);
    if (L > (1 << 20) || size > static_cast<int64_t>(kMaxJarEntryBytes)) return;
    // Checked before the buffer is allocated, so an oversized request costs no memory.
    if (stream_bytes + static_cast<uint64_t>(size) > kMaxPackStreamBytes) return;
    // Zero-filled first: bytes that no line writes, such as the tail up to orig_len, stay 0.
    bytes.assign(static_cast<size_t>(size), 0);
    int64_t n = 0;
    auto put_line = [&](const std::string& text) {
      const std::vector<uint8_t> line = encode_game_text(*this, text, L);
      // Lines are placed by index, not appended: with L 30 the third line (n = 2) starts at byte
      // 60.
      const int64_t at = n * L;
      // A line that would run past the end of the buffer is dropped whole, but n still advances so
      // that the numbering of slots holds.
      if (at + static_cast<int64_t>(line.size()) <= size)
        std::copy(line.begin(), line.end(), bytes.begin() + at);
      ++n;
    };
    for (const JsonValue& e : entries->elements) {
      // Non-objects take no slot, just as they were left out of the total above.
      if (!e.is_object()) continue;
      const bool use_zh = usable_entry(e);
      const JsonValue* zh = e.member("zh");
      const JsonValue* jp = e.member("jp");
      if (R == 1) {
        if (use_zh) put_line(zh->is_string() ? zh->text : kEmpty);
        else put_line(jp && jp->is_string() ? jp->text : kEmpty);
        continue;
      }
      // The language is chosen for the whole record. If "jp" has three lines and a usable "zh"
      // only two, the third slot gets an empty line, not the Japanese one; "zh" lines beyond the
      // count are not written.
      const int64_t m = lines_of(e);
      for (int64_t i = 0; i < m; ++i) {
        const size_t k = static_cast<size_t>(i);
        put_line(use_zh ? array_line(zh, k) : array_line(jp, k));
      }
    }
  } else if (format == "crlf") {
    const JsonValue* trailing = element.member("trailing_crlf");
    // Only a JSON true counts; a number or a string leaves the last line without a line end.
    const bool trailing_crlf = trailing && trailing->type == JsonValue::kBool && trailing->boolean;
    const size_t count = entries->elements.size();
    for (size_t i = 0; i < count; ++i) {
      const JsonValue& e = entries->elements[i];
      if (!e.is_object()) continue;
      const std::string& zh = string_member(e, "zh");
      // A line without a translated string falls back to the Japanese text, so the number of lines
      // stays the same.
      const std::vector<uint8_t> line = encode_game_text(*this, zh.empty() ? string_member(e, "jp") : zh);
      bytes.insert(bytes.end(), line.begin(), line.end());
      // Three entries get CR LF after the first and second, and after the third only when
      // trailing_crlf is set.
      if (i + 1 < count || trailing_crlf) {
        bytes.push_back(0x0D);
        bytes.push_back(0x0A);
      }
    }
  } else {
    return;
  }
  // The size of a "crlf" stream is known only once it is built, so the limits are tested here.
  if (bytes.size() > kMaxJarEntryBytes || stream_bytes + bytes.size() > kMaxPackStreamBytes) return;
  entry_count += usable;
  if (key != 0) {
    stream_bytes += bytes.size();
    // A later stream with the same key replaces the earlier one.
    streams[key] = std::move(bytes);
  }
}

bool TranslationTable::load_json(const std::string& path) {
  // Set before anything can fail, so last_path names the pack that was tried even when loading
  // stops early.
  last_path = path;
  std::string text;
  {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    // If the size cannot be determined, the open stream alone decides; a known size above the
    // limit is refused before the text is read.
    if (!in || (!ec && size > kMaxPackBytes)) {
      SDL_Log("TOVRA translation pack %s cannot be read; text stays untranslated", path.c_str());
      disable();
      return false;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    text = buf.str();
  }
  return load_json_text(std::move(text), path);
}

bool TranslationTable::load_json_text(std::string text, const std::string& path) {
  last_path = path;
  // Skips a UTF-8 byte order mark, which is not part of the JSON. The offset is worked out before
  // the text is moved into the reader.
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  JsonReader reader(std::move(text), start);
  JsonValue root;
  bool ok = reader.parse_value(root);
  if (ok) {
    reader.skip_whitespace();
    // Anything but whitespace after the root value makes the pack invalid, as does a root that is
    // not an object.
    ok = reader.at_end() && root.is_object();
  }
  if (!ok) {
    SDL_Log("TOVRA translation pack %s is not a valid JSON object; text stays untranslated", path.c_str());
    disable();
    return false;
  }
  // The old entries are cleared only once the new text has parsed completely. Both counters must
  // restart at 0, or a reload would count the entries twice and use up the stream limit with bytes
  // already released.
  literals.clear();
  streams.clear();
  stream_bytes = 0;
  entry_count = 0;
  loaded_path = path;
  if (const JsonValue* strings = root.member("class_strings"); strings && strings->is_array()) {
    for (const JsonValue& e : strings->elements) {
      if (!e.is_object()) continue;
      const std::string& jp = string_member(e, "jp");
      const std::string& zh = string_member(e, "zh");
      // An untranslated literal is not stored, so no empty string can replace the game's text.
      if (zh.empty()) continue;
      ++entry_count;
      // When the same "jp" appears twice, the later translation wins.
      if (!jp.empty()) literals[jp] = zh;
    }
  }
  if (const JsonValue* list = root.member("streams"); list && list->is_array())
    for (const JsonValue& e : list->elements)
      if (e.is_object()) add_stream(e);
  enabled = true;
  SDL_Log("TOVRA translation pack %s: %llu entries", path.c_str(), static_cast<unsigned long long>(entry_count));
  return true;
}

namespace {

// Lists the places to look, in order of preference. A path given by the player is the only
// candidate; otherwise the asset directory comes first, then the base path, then the working
// directory. The list is never empty, which load_translation relies on when it calls back().
std::vector<std::string> pack_candidates(const HostConfig& config, const std::string& translation_path) {
  std::vector<std::string> candidates;
  if (!translation_path.empty()) {
    candidates.push_back(resolve_asset_path(translation_path, config.base_path));
  } else {
    const std::string name = pack_name(config);
    const fs::path rel = fs::path("assets") / "translations" / name;
    if (!config.asset_dir.empty()) {
      candidates.push_back((fs::path(config.asset_dir) / "translations" / name).string());
      candidates.push_back((fs::path(config.asset_dir) / rel).string());
    }
    if (!config.base_path.empty()) candidates.push_back((fs::path(config.base_path) / rel).string());
    candidates.push_back(rel.string());
  }
  return candidates;
}

}  // namespace

std::string HostSettings::translation_pack_path() const {
  if (config.is_en_build) return "";
  // Uses the same list and the same file test as load_translation, so both settle on the same
  // file; an empty result means there is none.
  for (const std::string& c : pack_candidates(config, overrides.translation_path))
    if (regular_file(c)) return c;
  return "";
}

void HostSettings::load_translation() {
  TranslationTable& table = translation_table();
  if (config.is_en_build) {
    table.disable();
    table.mode = 2;
    return;
  }
  const std::vector<std::string> candidates = pack_candidates(config, overrides.translation_path);
  bool found = false, passed_over = false;
  for (const std::string& c : candidates) {
    if (regular_file(c)) {
      // The first regular file ends the search even if it fails to load; later candidates are not
      // tried as a replacement.
      table.load_json(c);
      found = true;
      break;
    }
    // A FIFO or a device is never opened: it would hold the game until a
    // writer came. Said once a run, however often the pack is loaded.
    if (platform::path_is_special_file(c)) {
      passed_over = true;
      static std::set<std::string> said;
      if (said.insert(c).second) {
        std::fprintf(stderr, "The translation pack %s is passed over: %s\n", c.c_str(), platform::kNotRegularFile);
        std::fflush(stderr);
      }
    }
  }
  if (!found) {
    table.last_path = candidates.back();
    // Playing without a pack is normal; one asked for by name is worth a line.
    if (!overrides.translation_path.empty() && !passed_over)
      SDL_Log("TOVRA translation pack %s not found; text stays untranslated", table.last_path.c_str());
  }
  // The mode follows the setting whether or not a pack was found.
  table.mode = config.language_mode;
}

void HostSettings::toggle_translation() {
  TranslationTable& table = translation_table();
  if (config.is_en_build) {
    overlay.set_notice("当前为粉丝英化版 ROM (仅支持英文，中/日请使用日版 ROM)", 130);
    return;
  }
  // Mode 1 is on and mode 2 is off; mode 0 counts as on only while the table is active. So 1 goes
  // to 2, 2 goes to 1, and 0 goes to whichever is the opposite of what the player sees.
  if (config.language_mode == 1 || (config.language_mode == 0 && table.active())) {
    config.language_mode = 2;
    table.mode = 2;
    save();
    overlay.set_notice("语言模式: 日文原版 (JP) (静态菜单重启生效)", 120);
    return;
  }
  config.language_mode = 1;
  // language_mode must be set before this call, which copies it into the table. The pack is read
  // from disk again, so edits to it take effect without a restart.
  load_translation();
  table.mode = 1;
  save();
  if (table.entry_count > 0)
    overlay.set_notice("汉化补丁: 开启 (已热重载 " + std::to_string(table.entry_count) + " 条, 静态菜单重启生效)", 140);
  else
    overlay.set_notice("汉化补丁: 未找到有效译文 (assets/translations/" + pack_name(config) + ")", 140);
}

}  // namespace tovra
