// UTF-8 operations and the Shift_JIS converters' edge rules, including the
// private two-byte codes of a translation table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/doja_runtime.h"
#include "runtime/text_encoding.h"
#include "runtime/translation.h"

using namespace tovra;

namespace {

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

std::string from_sjis(const std::string& b) {
  return sjis_to_utf8(reinterpret_cast<const uint8_t*>(b.data()), b.size());
}

std::string to_sjis(const std::string& text) {
  std::vector<uint8_t> v = utf8_to_sjis(text);
  return std::string(v.begin(), v.end());
}

std::string utf8(std::initializer_list<uint32_t> cps) {
  std::string s;
  for (uint32_t cp : cps) utf8_append(s, cp);
  return s;
}

}  // namespace

TEST(StringsUtf8, DecodeIsLenient) {
  struct Case {
    std::string in;
    std::vector<uint32_t> want;
  } cases[] = {
      {"", {}},
      {"Ab", {0x41, 0x62}},
      {bytes({0xC3, 0xA9}), {0xE9}},
      {bytes({0xE3, 0x81, 0x82}), {0x3042}},
      {bytes({0xF0, 0x9F, 0x98, 0x80}), {0x1F600}},
      {bytes({0xE3}), {0xE3}},                    // lead without its bytes
      {bytes({0xE3, 0x81}), {0xE3, 0x81}},        // truncated: each byte alone
      {bytes({0x80, 0x41}), {0x80, 0x41}},        // stray continuation
      {bytes({0xFF, 0xF8}), {0xFF, 0xF8}},        // never a lead
      {bytes({0xC0, 0x80}), {0x00}},              // overlong accepted as it decodes
      {bytes({0xC3, 0x41}), {0xC1}},              // continuation bits unchecked
      {bytes({0xF7, 0xBF, 0xBF, 0xBF}), {0x1FFFFF}},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_decode(c.in), c.want) << testing::PrintToString(c.in);
}

TEST(StringsUtf8, AppendAndEncodeRange) {
  struct Case {
    uint32_t cp;
    std::string want;
  } cases[] = {
      {0x41, "A"},
      {0x7F, bytes({0x7F})},
      {0x80, bytes({0xC2, 0x80})},
      {0x7FF, bytes({0xDF, 0xBF})},
      {0x800, bytes({0xE0, 0xA0, 0x80})},
      {0xD800, bytes({0xED, 0xA0, 0x80})},  // a lone surrogate keeps its 3-byte form
      {0xFFFF, bytes({0xEF, 0xBF, 0xBF})},
      {0x10000, bytes({0xF0, 0x90, 0x80, 0x80})},
      {0x10FFFF, bytes({0xF4, 0x8F, 0xBF, 0xBF})},
      {0x110000, ""},
  };
  for (const Case& c : cases) {
    std::string s = "x";
    utf8_append(s, c.cp);
    EXPECT_EQ(s, "x" + c.want) << std::hex << c.cp;
  }

  std::vector<uint32_t> v = {0x41, 0x3042, 0x1F600, 0x1FFFFF};
  EXPECT_EQ(utf8_encode_range(v, 0, 2), utf8({0x41, 0x3042}));
  EXPECT_EQ(utf8_encode_range(v, 2, 3), utf8({0x1F600}));
  EXPECT_EQ(utf8_encode_range(v, 1, 99), utf8({0x3042, 0x1F600}) + bytes({0xF7, 0xBF, 0xBF, 0xBF}));
  EXPECT_EQ(utf8_encode_range(v, 3, 1), "");
  // Decoding and re-encoding gives back text made of whole characters.
  std::string text = utf8({0x65E5, 0x672C, 0x1F600, 0x41});
  std::vector<uint32_t> cps = utf8_decode(text);
  EXPECT_EQ(utf8_encode_range(cps, 0, cps.size()), text);
}

TEST(StringsSjis, DecodeEdgeRules) {
  struct Case {
    std::string in;
    std::string want;
  } cases[] = {
      {bytes({0x82, 0xA0}), utf8({0x3042})},
      {bytes({0xF8, 0x9F}), utf8({0xE63E})},                 // user-defined area
      {bytes({0x85, 0x40}), "@"},                            // empty cell: the trail is read alone
      {bytes({0x41, 0x00, 0x42}), "A"},                      // stops at NUL
      {bytes({0xB1, 0xDF}), utf8({0xFF71, 0xFF9F})},         // half-width katakana
      {bytes({0x80, 0xA0, 0xFD, 0xFE, 0xFF, 0x41}), "A"},    // dropped bytes
      {bytes({0x41, 0x82}), "A"},                            // lead at the end
      {bytes({0x82, 0x7F}), bytes({0x7F})},                  // invalid trail read alone
      {bytes({0x5C, 0x7E}), "\\~"},                          // ASCII both ways
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(from_sjis(c.in), c.want) << testing::PrintToString(c.in);
  EXPECT_EQ(sjis_to_utf8(nullptr, 5), "");
  // The count bounds the input even without a NUL.
  std::string b = bytes({0x82, 0xA0, 0x82, 0xA2});
  EXPECT_EQ(sjis_to_utf8(reinterpret_cast<const uint8_t*>(b.data()), 3), utf8({0x3042}));
}

TEST(StringsSjis, EncodeEdgeRules) {
  struct Case {
    std::string in;
    std::string want;
  } cases[] = {
      {utf8({0x301C}), bytes({0x81, 0x60})},             // one-way entry
      {utf8({0xFF5E}), bytes({0x81, 0x60})},
      {utf8({0xE9}), ""},                                // not in the code page
      {utf8({0x1F600}), ""},                             // above the BMP
      {utf8({0xFF61, 0xFF9F}), bytes({0xA1, 0xDF})},
      {"a" + bytes({0xE3}) + "b", "ab"},                 // raw bytes skipped
      {bytes({0x80}) + utf8({0x3042}), bytes({0x82, 0xA0})},
      {utf8({0xE000}), bytes({0xF0, 0x40})},             // private use to the user-defined area
      {utf8({0x65E5, 0x672C}), bytes({0x93, 0xFA, 0x96, 0x7B})},
  };
  for (const Case& c : cases) EXPECT_EQ(to_sjis(c.in), c.want) << testing::PrintToString(c.in);
  EXPECT_EQ(from_sjis(to_sjis(utf8({0x301C}))), utf8({0xFF5E}));
}

TEST(StringsSjis, PrivateCodesDecodeThroughTheTable) {
  TranslationTable table;
  table.private_reverse[0x8041] = 0x6C49;
  table.private_reverse[0xF040] = 0x4E2D;  // shadows the user-defined area
  table.private_reverse[0xFF7E] = 0x1F600;
  auto dec = [&](const std::string& b) {
    return decode_with_private_codes(table, reinterpret_cast<const uint8_t*>(b.data()), b.size());
  };
  struct Case {
    std::string in;
    std::string want;
  } cases[] = {
      {bytes({0x80, 0x41}), utf8({0x6C49})},
      {bytes({0x80, 0x42}), "B"},                               // miss: fallback of the pair
      {bytes({0xF0, 0x40}), utf8({0x4E2D})},
      {bytes({0xF0, 0x41}), utf8({0xE001})},                    // miss in the user-defined area
      {bytes({0xFF, 0x7E, 0x41}), utf8({0x1F600}) + "A"},
      {bytes({0x41, 0x82, 0xA0, 0x80, 0x41, 0xB1}), "A" + utf8({0x3042, 0x6C49, 0xFF71})},
      {bytes({0x41, 0x80}), "A"},                               // private lead last: stop
      {bytes({0x41, 0x82}), "A"},                               // two-byte lead last: dropped, stop
      {bytes({0x41, 0x00, 0x80, 0x41}), "A"},                   // stops at NUL
      {bytes({0x82, 0x80, 0x41}), "A"},                         // 0x80 taken as a trail; empty cell
      {bytes({0xE0, 0x40}), utf8({0x6F3E})},                    // leads up to 0xEF take two bytes
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dec(c.in), c.want) << testing::PrintToString(c.in);
}

TEST(StringsSjis, DecodeGameTextFollowsTheEnabledFlag) {
  DojaRuntime rt;
  TranslationTable& table = translation_table();
  TranslationTable saved = table;
  std::string b = bytes({0x80, 0x41, 0x82, 0xA0});
  auto dec = [&] { return decode_game_text(rt, reinterpret_cast<const uint8_t*>(b.data()), b.size()); };

  table.private_reverse[0x8041] = 0x6C49;
  table.enabled = false;
  EXPECT_EQ(dec(), "A" + utf8({0x3042}));
  table.enabled = true;  // enabled alone counts, even without entries
  table.entry_count = 0;
  EXPECT_EQ(dec(), utf8({0x6C49, 0x3042}));
  EXPECT_EQ(decode_game_text(rt, reinterpret_cast<const uint8_t*>(b.data()), 0), "");
  EXPECT_EQ(decode_game_text(rt, nullptr, 4), "");
  table = saved;
}
