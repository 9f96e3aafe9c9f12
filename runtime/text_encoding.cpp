/*
 * Converts text between UTF-8, code points and the code page 932 bytes the games use. decode_at is
 * the lenient reader beneath utf8_decode and utf8_to_sjis, and code_point_count repeats its length
 * tests without building anything. Game bytes come in through decode_game_text, which goes
 * straight to sjis_to_utf8 or, while the translation table is enabled, first cuts out the private
 * pairs. The other direction looks characters up in a flat table that is built once and then only
 * read.
 */
#include "runtime/text_encoding.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "runtime/doja_runtime.h"
#include "runtime/translation.h"

namespace tovra {

namespace {

// One code point at s[p]; sets `raw` when the byte does not start a complete
// sequence (the code point is then the byte itself).
inline uint32_t decode_at(const uint8_t* s, size_t n, size_t& p, bool& raw) {
  // The caller must ensure p < n. Each path moves p by at least one, so loops over the text end.
  uint32_t a = s[p];
  raw = false;
  if (a < 0x80) {
    p += 1;
    return a;
  }
  // Only the lead byte and the room left are tested; the top bits of the following bytes are
  // masked off unchecked. E3 81 82 gives 0x3000 | 0x40 | 0x02 = U+3042.
  if ((a & 0xE0) == 0xC0 && p + 1 < n) {
    uint32_t cp = ((a & 0x1F) << 6) | (s[p + 1] & 0x3Fu);
    p += 2;
    return cp;
  }
  if ((a & 0xF0) == 0xE0 && p + 2 < n) {
    uint32_t cp = ((a & 0x0F) << 12) | ((s[p + 1] & 0x3Fu) << 6) | (s[p + 2] & 0x3Fu);
    p += 3;
    return cp;
  }
  // Three payload bits in the lead allow values up to 0x1FFFFF, beyond Unicode's last code point,
  // so callers must not index tables with the result unchecked.
  if ((a & 0xF8) == 0xF0 && p + 3 < n) {
    uint32_t cp = ((a & 0x07) << 18) | ((s[p + 1] & 0x3Fu) << 12) | ((s[p + 2] & 0x3Fu) << 6) | (s[p + 3] & 0x3Fu);
    p += 4;
    return cp;
  }
  // `raw` lets utf8_to_sjis drop such a byte, while utf8_decode keeps it as a character.
  raw = true;
  p += 1;
  return a;
}

inline const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Has no range check, unlike utf8_append: values up to 0x1FFFFF fit, with a lead byte of at most
// 0xF7, and decode_at reads them back unchanged.
inline void append_four(std::string& out, uint32_t cp) {
  out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
  out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

// Leads 0xF0..0xFC satisfy this test and is_sjis_lead alike, so the order in which a caller asks
// decides how a pair is read.
inline bool is_private_lead(uint8_t c) { return c == 0x80 || c == 0xA0 || c >= 0xF0; }
inline bool is_sjis_lead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

std::vector<uint32_t> utf8_decode(const std::string& text) {
  std::vector<uint32_t> out;
  // A code point uses up at least one byte, so this is enough room for any text.
  out.reserve(text.size());
  const uint8_t* s = bytes_of(text);
  size_t n = text.size(), p = 0;
  bool raw;
  while (p < n) out.push_back(decode_at(s, n, p, raw));
  return out;
}

void utf8_append(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp <= 0xFFFF) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp <= 0x10FFFF) {
    append_four(out, cp);
  }
}

std::string utf8_encode_range(const std::vector<uint32_t>& v, size_t begin, size_t end) {
  std::string out;
  // Clipping only the end suffices: a begin past it leaves the loop unentered and the result
  // empty.
  end = std::min(end, v.size());
  for (size_t i = begin; i < end; ++i) {
    if (v[i] > 0xFFFF)
      append_four(out, v[i]);  // code points decoded from malformed text keep a form of their own
    else
      utf8_append(out, v[i]);
  }
  return out;
}

std::string sjis_to_utf8(const uint8_t* bytes, size_t count) {
  std::string out;
  if (!bytes || count == 0) return out;
  // Cutting at the first NUL cannot split a valid pair, because trail bytes start at 0x40.
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(bytes, 0, count));
  size_t n = nul ? static_cast<size_t>(nul - bytes) : count;
  // Every input byte gives at most three output bytes.
  out.resize(n * 3);
  // Written through a raw pointer into the oversized buffer; the resize at the end trims it to
  // what was used.
  char* o = out.data();
  size_t p = 0;
  while (p < n) {
    uint8_t c = bytes[p];
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
      ++p;
      continue;
    }
    uint32_t cp;
    // Half-width katakana are single bytes in a row: 0xB1 gives 0xFF61 + 0x10 = U+FF71. They are
    // the case that needs three output bytes for one input byte.
    if (c >= 0xA1 && c <= 0xDF) {
      cp = 0xFF61u + (c - 0xA1u);
      ++p;
    } else {
      // Zero covers a lead with nothing after it, a byte that is no lead, and a pair without a
      // character. For 81 20 the 81 is dropped and the 20 still comes out as a space.
      cp = p + 1 < n ? cp932::decode_pair(c, bytes[p + 1]) : 0;
      if (cp == 0) {
        ++p;  // the would-be trail byte is read on its own next
        continue;
      }
      p += 2;
    }
    // Table characters all lie in U+0080..U+FFFF.
    if (cp < 0x800) {
      *o++ = static_cast<char>(0xC0 | (cp >> 6));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *o++ = static_cast<char>(0xE0 | (cp >> 12));
      *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::string decode_with_private_codes(const TranslationTable& table, const uint8_t* bytes, size_t count,
                                      SjisDecoder fallback) {
  std::string out;
  if (!bytes) return out;
  if (!fallback) fallback = sjis_to_utf8;
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(bytes, 0, count));
  size_t n = nul ? static_cast<size_t>(nul - bytes) : count;
  size_t r = 0;
  while (r < n) {
    uint8_t a = bytes[r];
    if (is_private_lead(a)) {
      // A private lead without its second byte ends the text and is dropped.
      if (r + 1 >= n) break;
      uint16_t code = static_cast<uint16_t>((a << 8) | bytes[r + 1]);
      // A pair with no assigned private code still goes to the fallback whole, since leads up to
      // 0xFC also belong to the ordinary table's range.
      if (auto cp = table.private_lookup(code))
        utf8_append(out, *cp);
      else
        out += fallback(bytes + r, 2);
      r += 2;
      continue;
    }
    size_t end = r;
    bool lead_at_end = false;
    // Gathers the longest run free of private leads for one fallback call. Ordinary pairs are
    // stepped over whole because a trail byte may look like a private lead: in 83 F0 the F0
    // belongs to the 83.
    while (end < n && !is_private_lead(bytes[end])) {
      if (is_sjis_lead(bytes[end]) && bytes[end] <= 0xEF) {
        if (end + 1 >= n) {
          lead_at_end = true;
          break;
        }
        end += 2;
      } else {
        end += 1;
      }
    }
    out += fallback(bytes + r, end - r);
    // The run went out without the lone lead. Going round again would start at that same byte and
    // never advance.
    if (lead_at_end) break;
    r = end;
  }
  return out;
}

std::string decode_game_text(DojaRuntime&, const uint8_t* bytes, size_t count) {
  if (!bytes || count == 0) return {};
  const TranslationTable& table = translation_table();
  // Tests `enabled` rather than active(), so mode and entry_count have no say in whether private
  // codes are decoded.
  if (table.enabled) return decode_with_private_codes(table, bytes, count, sjis_to_utf8);
  return sjis_to_utf8(bytes, count);
}

std::vector<uint8_t> utf8_to_sjis(const std::string& text) {
  // No character takes more bytes in Shift_JIS than in UTF-8.
  std::vector<uint8_t> out(text.size());
  uint8_t* o = out.data();
  const uint8_t* s = bytes_of(text);
  size_t n = text.size(), p = 0;
  bool raw;
  while (p < n) {
    if (s[p] < 0x80) {
      *o++ = s[p++];
      continue;
    }
    uint32_t cp = decode_at(s, n, p, raw);
    if (raw) continue;
    // From here a character takes one byte, two or none. Half-width katakana reverse the decoder's
    // step: 0xFF71 - 0xFEC0 = 0xB1.
    if (cp < 0x80) {
      *o++ = static_cast<uint8_t>(cp);  // an overlong form of an ASCII character
    } else if (cp >= 0xFF61 && cp <= 0xFF9F) {
      *o++ = static_cast<uint8_t>(cp - 0xFEC0);
    } else {
      int32_t code = cp932::encode(cp);
      if (code >= 0) {
        *o++ = static_cast<uint8_t>(code >> 8);
        *o++ = static_cast<uint8_t>(code & 0xFF);
      }
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

namespace cp932 {

namespace {
// Every character of the Basic Multilingual Plane to its code (0: none),
// made from kEncode on first use: one load a character, where the sorted
// table's index takes three and a bit count.
const uint16_t* code_of_character() {
  // The trailing () zeroes all 65,536 entries, which is what makes 0 mean "no code".
  // Initialisation of a function's static runs once even when several threads arrive together.
  static const std::unique_ptr<uint16_t[]> table = [] {
    std::unique_ptr<uint16_t[]> t(new uint16_t[0x10000]());
    for (const Pair& p : kEncode) t[p.unicode] = p.code;
    return t;
  }();
  return table.get();
}
}  // namespace

int32_t encode(uint32_t cp) {
  // Keeps the index inside the table, as decoded text can hold values above U+FFFF.
  if (cp > 0xFFFF) return -1;
  const uint16_t code = code_of_character()[cp];
  return code != 0 ? code : -1;
}

}  // namespace cp932

// The length tests must stay in step with decode_at, or indices would disagree with utf8_decode. A
// text ending in E3 81 counts two there, as the sequence is incomplete.
size_t code_point_count(const std::string& text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  size_t n = text.size(), p = 0, count = 0;
  while (p < n) {
    uint8_t a = s[p];
    size_t step = 1;
    if (a >= 0x80) {
      if ((a & 0xE0) == 0xC0 && p + 1 < n)
        step = 2;
      else if ((a & 0xF0) == 0xE0 && p + 2 < n)
        step = 3;
      else if ((a & 0xF8) == 0xF0 && p + 3 < n)
        step = 4;
    }
    p += step;
    ++count;
  }
  return count;
}

}  // namespace tovra
