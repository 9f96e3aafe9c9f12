// The Chinese overlay: String-literal replacements, whole-resource
// replacements and private two-byte codes for characters outside Shift_JIS.
// One table per process; the host loads it, the runtime consults it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tovra {

struct JsonValue;

uint64_t fnv1a64(const uint8_t* data, size_t n);

struct TranslationTable {
  int32_t mode = 0;  // 0 auto, 1 Chinese, 2 untranslated
  bool enabled = false;
  std::string last_path;
  std::string loaded_path;
  uint64_t entry_count = 0;
  std::unordered_map<std::string, std::string> literals;
  std::unordered_map<uint64_t, std::vector<uint8_t>> streams;
  uint64_t stream_bytes = 0;  // of all streams together, bounded by the pack loader
  std::unordered_map<uint32_t, int32_t> encode_cache;
  std::unordered_map<uint32_t, uint16_t> private_codes;
  std::unordered_map<uint16_t, uint32_t> private_reverse;
  uint32_t next_private_index = 0;

  bool active() const { return mode != 2 && enabled && entry_count > 0; }
  const std::vector<uint8_t>* find(uint64_t key) const;
  const std::string* find_literal(const std::string& text) const;
  std::optional<uint32_t> private_lookup(uint16_t code) const;
  // Empties the loaded content (literals, streams, count, loaded path) and
  // disables the table; the private codes stay.
  void disable();

  // Loading a pack (the host's translation loader): false, and the table
  // disabled, for a file that cannot be read or is not one JSON object.
  bool load_json(const std::string& path);
  // The same over the pack's text already in memory (`path` names it in the
  // log and in last_path / loaded_path).
  bool load_json_text(std::string text, const std::string& path);
  // One element of the pack's "streams" array.
  void add_stream(const JsonValue& element);
};

// The process-wide table.
TranslationTable& translation_table();

// Encodes UTF-8 text to the games' bytes, handing out private codes for
// characters outside Shift_JIS. `limit` < 0 means no limit; `overflow` (may be
// null) is set when the limit cut the text.
std::vector<uint8_t> encode_game_text(TranslationTable& table, const std::string& text, int64_t limit = -1,
                                      bool* overflow = nullptr);

}  // namespace tovra
