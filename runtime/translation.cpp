/*
 * Encodes text into the games' bytes and answers lookups in the translation table.
 * encode_game_text tries the code page first, then gives a character a private code, recording it
 * in both directions so that private_lookup can turn the bytes back into the character. Those
 * assignments outlive disable(), so bytes handed out earlier keep their meaning when another pack
 * is loaded.
 */
#include "runtime/translation.h"

#include "runtime/text_encoding.h"

namespace tovra {

// The 64-bit FNV-1a hash: XOR comes before the multiplication, which wraps modulo 2^64. Empty
// input returns the starting value.
uint64_t fnv1a64(const uint8_t* data, size_t n) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < n; ++i) {
    h ^= data[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

// The pointer leads into the map and holds until the entry is removed, as disable() does; adding
// other entries does not move it.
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

// encode_cache may stay because it depends on the code page alone, not on the pack. Mode and
// last_path are kept too.
void TranslationTable::disable() {
  enabled = false;
  entry_count = 0;
  literals.clear();
  streams.clear();
  stream_bytes = 0;
  loaded_path.clear();
}

namespace {

constexpr uint32_t kPrivateCodeCount = 18 * 189;

// The k-th private code: 18 lead bytes (0x80, 0xA0, 0xF0..0xFF) times 189
// trail bytes (0x40..0x7E, 0x80, 0x82..0xFE).
uint16_t private_code(uint32_t k) {
  static constexpr uint8_t kLeads[18] = {0x80, 0xA0, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6,
                                         0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
  // Trail bytes skip 0x7F and 0x81. For k = 252 the lead index is 1 and r is 63, giving 0xA080;
  // the next k has r = 64 and gives 0xA082.
  uint32_t r = k % 189;
  uint32_t trail = r <= 62 ? 0x40 + r : (r == 63 ? 0x80 : 0x42 + r);
  return static_cast<uint16_t>((kLeads[k / 189] << 8) | trail);
}

// The Shift_JIS code the games can carry for cp, or -1. Codes outside the
// ordinary lead and trail ranges would be taken for private codes (or, with
// trail 0x81, are kept out like them), so they do not count.
int32_t game_code(uint32_t cp) {
  // ASCII and half-width katakana are left out because encode_game_text writes them as single
  // bytes.
  if (!((cp >= 0x80 && cp <= 0xFF60) || (cp >= 0xFFA0 && cp <= 0xFFFF))) return -1;
  int32_t code = cp932::encode(cp);
  if (code < 0) return -1;
  uint32_t lead = static_cast<uint32_t>(code) >> 8, trail = static_cast<uint32_t>(code) & 0xFF;
  bool lead_ok = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF);
  bool trail_ok = (trail >= 0x40 && trail <= 0x7E) || trail == 0x80 || (trail >= 0x82 && trail <= 0xFC);
  return lead_ok && trail_ok ? code : -1;
}

}  // namespace

std::vector<uint8_t> encode_game_text(TranslationTable& table, const std::string& text, int64_t limit,
                                      bool* overflow) {
  if (overflow) *overflow = false;
  std::vector<uint8_t> out;
  out.reserve(text.size());
  for (uint32_t p : utf8_decode(text)) {
    // A NUL would end the text early for the decoders, which stop at the first one.
    if (p == 0) continue;
    uint8_t buf[2];
    size_t len;
    if (p < 0x80) {
      buf[0] = static_cast<uint8_t>(p);
      len = 1;
    } else if (p >= 0xFF61 && p <= 0xFF9F) {
      buf[0] = static_cast<uint8_t>(p - 0xFF61 + 0xA1);
      len = 1;
    } else {
      int32_t code;
      // Refusals are cached as well: a stored -1 leads straight to the private codes.
      auto cached = table.encode_cache.find(p);
      if (cached != table.encode_cache.end()) {
        code = cached->second;
      } else {
        code = game_code(p);
        table.encode_cache.emplace(p, code);
      }
      // A character keeps the first code it was given. Both maps must gain the entry together, or
      // the code could not be decoded.
      if (code < 0) {
        auto known = table.private_codes.find(p);
        if (known != table.private_codes.end()) {
          code = known->second;
        } else if (table.next_private_index < kPrivateCodeCount) {
          uint16_t fresh = private_code(table.next_private_index++);
          table.private_codes.emplace(p, fresh);
          table.private_reverse.emplace(fresh, p);
          code = fresh;
        }
      }
      // Still negative only once all 3,402 private codes are taken.
      if (code < 0) {
        buf[0] = '?';
        len = 1;
      } else {
        buf[0] = static_cast<uint8_t>(code >> 8);
        buf[1] = static_cast<uint8_t>(code & 0xFF);
        len = 2;
      }
    }
    // Checked before anything is added, so a two-byte code is never cut in half: with a limit of
    // 3, two such characters yield 2 bytes and an overflow.
    if (limit >= 0 && static_cast<int64_t>(out.size() + len) > limit) {
      if (overflow) *overflow = true;
      break;
    }
    out.insert(out.end(), buf, buf + len);
  }
  return out;
}

TranslationTable& translation_table() {
  static TranslationTable table;
  return table;
}

}  // namespace tovra
