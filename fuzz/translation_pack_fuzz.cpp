// A translation pack's text loaded into the table, then a text through the
// table's encoder and back through the private-code decoder.
#include <string>

#include "runtime/text_encoding.h"
#include "runtime/translation.h"

#include <SDL.h>

// The loaders say what they make of a file in the log; quiet it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovra::TranslationTable table;
  if (!table.load_json_text(std::string(reinterpret_cast<const char*>(data), size), "qeb_zh.json")) return 0;
  for (const auto& [jp, zh] : table.literals) {
    const std::vector<uint8_t> bytes = tovra::encode_game_text(table, zh, 64);
    (void)tovra::decode_with_private_codes(table, bytes.data(), bytes.size(), tovra::sjis_to_utf8);
    (void)jp;
  }
  return 0;
}
