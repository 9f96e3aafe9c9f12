#include "runtime/translation.h"

namespace tovra {

uint64_t fnv1a64(const uint8_t* data, size_t n) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < n; ++i) {
    h ^= data[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

uint32_t fnv1a32(const uint8_t* data, size_t n) {
  uint32_t h = 0x811C9DC5u;
  for (size_t i = 0; i < n; ++i) {
    h ^= data[i];
    h *= 0x01000193u;
  }
  return h;
}

const std::vector<uint8_t>* TranslationTable::find(uint64_t key) const {
  auto it = streams.find(key);
  return it == streams.end() ? nullptr : &it->second;
}

const std::string* TranslationTable::find_literal(const std::string& text) const {
  auto it = literals.find(text);
  return it == literals.end() ? nullptr : &it->second;
}

std::optional<uint32_t> TranslationTable::private_lookup(uint16_t code) const {
  auto it = private_reverse.find(code);
  if (it == private_reverse.end()) return std::nullopt;
  return it->second;
}

void TranslationTable::disable() {
  enabled = false;
  entry_count = 0;
  literals.clear();
  streams.clear();
  loaded_path.clear();
}

TranslationTable& translation_table() {
  static TranslationTable table;
  return table;
}

}  // namespace tovra
