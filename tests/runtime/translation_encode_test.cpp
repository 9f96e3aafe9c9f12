// encode_game_text: Shift_JIS where the games can carry it, private two-byte
// codes for the rest, and the byte limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text_encoding.h"
#include "runtime/translation.h"

using namespace tovra;

namespace {

std::string utf8(std::initializer_list<uint32_t> cps) {
  std::string s;
  for (uint32_t cp : cps) utf8_append(s, cp);
  return s;
}

std::vector<uint8_t> v(std::initializer_list<int> b) {
  std::vector<uint8_t> out;
  for (int x : b) out.push_back(static_cast<uint8_t>(x));
  return out;
}

// A CJK character outside Shift_JIS, the k-th of a run of them.
uint32_t han(uint32_t k) { return 0x20000 + k; }

}  // namespace

TEST(TranslationEncode, ByteFormsOfCharacters) {
  TranslationTable t;
  struct Case {
    std::string text;
    std::vector<uint8_t> want;
  } cases[] = {
      {"Ab1", v({0x41, 0x62, 0x31})},
      {utf8({0xFF80}), v({0xC0})},                                    // half-width katakana
      {utf8({0x3042, 0x65E5}), v({0x82, 0xA0, 0x93, 0xFA})},
      {utf8({0x301C}), v({0x81, 0x60})},                              // one-way entry
      {std::string("a\0b", 3), v({0x61, 0x62})},                      // NUL skipped
      {std::string("\xE3", 1), v({0x80, 0x40})},                      // a raw byte is a character too
  };
  for (const Case& c : cases) EXPECT_EQ(encode_game_text(t, c.text), c.want) << testing::PrintToString(c.text);
}

TEST(TranslationEncode, CodesOutsideTheGamesRangesArePrivate) {
  TranslationTable t;
  // U+30E1 is 0x8381 (trail 0x81); U+E000 the user-defined 0xF040; U+2170
  // lies at 0xEEEF; none is carried as such.
  EXPECT_EQ(encode_game_text(t, utf8({0x30E1})), v({0x80, 0x40}));
  EXPECT_EQ(encode_game_text(t, utf8({0xE000})), v({0x80, 0x41}));
  EXPECT_EQ(encode_game_text(t, utf8({0x6C49})), v({0x80, 0x42}));
  // 0xEE40..0xEEFC have leads the games can carry.
  EXPECT_EQ(encode_game_text(t, utf8({0x2170})), v({0xEE, 0xEF}));
  EXPECT_EQ(t.encode_cache.at(0x30E1), -1);
  EXPECT_EQ(t.encode_cache.at(0x2170), 0xEEEF);
  EXPECT_EQ(t.private_lookup(0x8040), 0x30E1u);
}

TEST(TranslationEncode, PrivateCodesAreStableAndRunOut) {
  TranslationTable t;
  EXPECT_EQ(encode_game_text(t, utf8({0x6C49})), v({0x80, 0x40}));
  EXPECT_EQ(encode_game_text(t, utf8({0x6C49, 0x6C49})), v({0x80, 0x40, 0x80, 0x40}));
  EXPECT_EQ(t.next_private_index, 1u);

  // Hand out the rest and watch the code sequence: trails skip 0x7F and 0x81,
  // leads run 0x80, 0xA0, 0xF0..0xFF.
  std::vector<uint16_t> codes = {0x8040};
  for (uint32_t k = 1; k < 3402; ++k) {
    std::vector<uint8_t> b = encode_game_text(t, utf8({han(k)}));
    ASSERT_EQ(b.size(), 2u);
    codes.push_back(static_cast<uint16_t>(b[0] << 8 | b[1]));
  }
  struct Pick {
    size_t k;
    uint16_t code;
  } picks[] = {{62, 0x807E}, {63, 0x8080}, {64, 0x8082}, {188, 0x80FE}, {189, 0xA040},
               {378, 0xF040}, {3401, 0xFFFE}};
  for (const Pick& p : picks) EXPECT_EQ(codes[p.k], p.code) << p.k;
  for (uint16_t c : codes) {
    uint8_t lead = c >> 8, trail = c & 0xFF;
    EXPECT_TRUE(lead == 0x80 || lead == 0xA0 || lead >= 0xF0);
    EXPECT_NE(trail, 0x7F);
    EXPECT_NE(trail, 0x81);
  }
  EXPECT_EQ(t.private_reverse.size(), 3402u);

  // Exhausted: a new character is "?", a known one keeps its code.
  EXPECT_EQ(encode_game_text(t, utf8({han(5000)})), v({'?'}));
  EXPECT_EQ(encode_game_text(t, utf8({han(7)})), v({codes[7] >> 8, codes[7] & 0xFF}));
  EXPECT_EQ(t.next_private_index, 3402u);
}

TEST(TranslationEncode, LimitNeverSplitsACharacter) {
  TranslationTable t;
  struct Case {
    std::string text;
    int64_t limit;
    std::vector<uint8_t> want;
    bool overflow;
  } cases[] = {
      {"abc", 3, v({'a', 'b', 'c'}), false},
      {"abcd", 3, v({'a', 'b', 'c'}), true},
      {"a" + utf8({0x3042}), 2, v({'a'}), true},        // the two-byte character does not fit
      {"a" + utf8({0x3042}), 3, v({'a', 0x82, 0xA0}), false},
      {utf8({0x3042}) + "b", 1, v({}), true},           // nothing further after the cut
      {"", 0, v({}), false},
      {"x", 0, v({}), true},
      {"abc", -1, v({'a', 'b', 'c'}), false},
  };
  for (const Case& c : cases) {
    bool overflow = !c.overflow;
    EXPECT_EQ(encode_game_text(t, c.text, c.limit, &overflow), c.want) << c.limit;
    EXPECT_EQ(overflow, c.overflow) << testing::PrintToString(c.text) << " limit " << c.limit;
  }
}

TEST(TranslationEncode, DecodingGivesTheTextBack) {
  TranslationTable t;
  std::string text = "HP " + utf8({0x6C49, 0x5B57, 0x3042, 0xFF71, 0x30E1, 0x20BB7}) + "!";
  std::vector<uint8_t> b = encode_game_text(t, text);
  EXPECT_EQ(decode_with_private_codes(t, b.data(), b.size()), text);
  // Without the table the private codes decode as plain Shift_JIS would.
  EXPECT_NE(sjis_to_utf8(b.data(), b.size()), text);
}
