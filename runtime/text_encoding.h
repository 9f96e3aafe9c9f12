// Java String semantics over UTF-8 text, and the Shift_JIS (code page 932)
// converters used where the games' byte text meets the runtime's Strings.
// Lengths and indices count code points; a code point above U+FFFF counts
// as one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovra {

class DojaRuntime;
struct TranslationTable;

// Code points of UTF-8 text. Malformed input is read leniently: a byte that
// does not start a complete sequence becomes a code point of its own value.
std::vector<uint32_t> utf8_decode(const std::string& text);
// The number of code points utf8_decode would give, without building them.
size_t code_point_count(const std::string& text);
// The bytes of the UTF-8 sequence that `lead` begins (1 to 4), or 0 for a
// byte that begins none (a continuation byte, 0xF8 and above).
constexpr size_t utf8_sequence_length(uint8_t lead) {
  return lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
}
// Appends cp's UTF-8 form (nothing above U+10FFFF).
void utf8_append(std::string& out, uint32_t cp);
// UTF-8 of v[begin..end-1], clipped to v's size.
std::string utf8_encode_range(const std::vector<uint32_t>& v, size_t begin, size_t end);

// Shift_JIS bytes (up to the first NUL or count) to UTF-8; unmapped bytes are
// dropped one at a time.
std::string sjis_to_utf8(const uint8_t* bytes, size_t count);
using SjisDecoder = std::string (*)(const uint8_t* bytes, size_t count);
// As sjis_to_utf8, but pairs led by 0x80, 0xA0 or 0xF0..0xFF are first looked
// up among the table's private codes; the rest goes through `fallback`.
std::string decode_with_private_codes(const TranslationTable& table, const uint8_t* bytes, size_t count,
                                      SjisDecoder fallback = sjis_to_utf8);
// The game's byte text as UTF-8: private codes count while the process-wide
// translation table is enabled.
std::string decode_game_text(DojaRuntime& rt, const uint8_t* bytes, size_t count);
// UTF-8 to Shift_JIS; characters the code page lacks are dropped.
std::vector<uint8_t> utf8_to_sjis(const std::string& text);

// The code page 932 tables (constant data, cp932_tables.cpp).
namespace cp932 {
inline constexpr int kRows = 60;
inline constexpr int kCols = 188;
inline constexpr size_t kEncodeCount = 9212;
struct Pair {
  uint16_t unicode;
  uint16_t code;
};
extern const uint16_t kDecode[kRows * kCols];
extern const Pair kEncode[kEncodeCount];
// Lookup aids over kEncode: entries kEncodeIndex[h] .. kEncodeIndex[h + 1] - 1
// have Unicode values h * 16 .. h * 16 + 15, and bit (u & 15) of
// kEncodeMask[u >> 4] tells whether u has an entry.
extern const uint16_t kEncodeIndex[4097];
extern const uint16_t kEncodeMask[4096];

// The character of a two-byte code, or 0.
inline uint32_t decode_pair(uint8_t lead, uint8_t trail) {
  int row;
  if (lead >= 0x81 && lead <= 0x9F)
    row = lead - 0x81;
  else if (lead >= 0xE0 && lead <= 0xFC)
    row = lead - 0xE0 + 31;
  else
    return 0;
  int col;
  if (trail >= 0x40 && trail <= 0x7E)
    col = trail - 0x40;
  else if (trail >= 0x80 && trail <= 0xFC)
    col = trail - 0x80 + 63;
  else
    return 0;
  return kDecode[row * kCols + col];
}
// The two-byte code of a character (lowest where several decode to it), or -1.
int32_t encode(uint32_t cp);
}  // namespace cp932

}  // namespace tovra
