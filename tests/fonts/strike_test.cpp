#include <gtest/gtest.h>

#include <functional>

#include "font_test_util.h"
#include "runtime/gfx/font_manager.h"
#include "runtime/gfx/font_tables.h"
#include "runtime/gfx/text.h"

using namespace tovra;
using namespace tovra::fonts_test;
namespace ft = tovra::font_tables;

namespace {

// The pictures make_test_fonts.py puts into the 12-ppem strike.
struct StrikeCase {
  uint32_t cp;
  std::vector<std::string> rows;
  int32_t x_offset, y_offset, advance;
};
const std::vector<StrikeCase>& strike_cases() {
  static const std::vector<StrikeCase> cases = {
      // index format 1, image format 1 (small metrics, rows padded to bytes)
      {'A', {"..#..", ".#.#.", "#...#", "#####", "#...#", "#...#", "#...#"}, 0, -7, 6},
      // index format 3, image format 2 (small metrics, bits run on); advance 0 -> cell
      {'B', {"####.", "#...#", "####."}, 1, -9, 6},
      // index format 2, image format 5 (metrics in the index)
      {'C', {"#.#", ".#.", "#.#"}, 1, -8, 6},
      {'D', {"###", "#..", "###"}, 1, -8, 6},
      // index format 4, image format 6 (big metrics, padded rows)
      {'E', {"#.....#.#", ".#######.", "#.......#"}, 1, -10, 12},
      // index format 4, image format 7 (big metrics, bits run on)
      {0x3042,
       {"...#.......", "##########.", "...#.......", "..######...", ".#.#...#.#.", "#..#..#...#", "#...##....#",
        ".#.#.....#.", "..#....##.."},
       0, -10, 12},
      // index format 5, image format 5 (sparse glyph ids, metrics in the index)
      {'F', {"##..", "..##"}, 0, -6, 7},
      {0x3044, {"#..#", ".##."}, 0, -6, 7},
  };
  return cases;
}

std::vector<std::string> picture(const GlyphBitmap& g) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < g.height; ++y) {
    std::string r;
    for (int32_t x = 0; x < g.width; ++x) r += g.coverage[size_t(y) * g.width + x] == 255 ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

// Where the parts of the test font's strike lie, for corrupting them.
struct StrikeFile {
  std::vector<uint8_t> b;
  size_t dir_eblc = 0, dir_ebdt = 0;  // table records
  size_t loc = 0, dat = 0;
  size_t size_record(int i) const { return loc + 8 + size_t(i) * 48; }
  size_t array() const { return loc + ft::u32(b, size_record(2)); }
  size_t subtable(int i) const { return array() + ft::u32(b, array() + size_t(i) * 8 + 4); }
  void put16(size_t at, uint32_t v) { b[at] = uint8_t(v >> 8), b[at + 1] = uint8_t(v); }
  void put32(size_t at, uint32_t v) { put16(at, v >> 16), put16(at + 2, v & 0xFFFF); }

  StrikeFile() : b(read_bytes(test_font("strike12.ttf"))) {
    uint32_t n = ft::u16(b, 4);
    for (uint32_t i = 0; i < n; ++i) {
      size_t r = 12 + size_t(i) * 16;
      if (ft::u32(b, r) == ft::tag("EBLC")) dir_eblc = r, loc = ft::u32(b, r + 8);
      if (ft::u32(b, r) == ft::tag("EBDT")) dir_ebdt = r, dat = ft::u32(b, r + 8);
    }
  }
};

FontEntry* load(FontManager& fm, TempDir& t, const std::vector<uint8_t>& bytes, const char* name = "s.ttf") {
  write_bytes(t / name, bytes);
  if (!fm.add_font(FontManager::kPixel, t / name, false, false, false, false, true)) return nullptr;
  return const_cast<FontEntry*>(&fm.entries(FontManager::kPixel).back());
}

}  // namespace

TEST(BitmapStrike, FindsTheTwelvePpemOneBitStrike) {
  StrikeFile f;
  ASSERT_NE(f.loc, 0u);
  FontManager fm;
  ASSERT_TRUE(fm.add_font(FontManager::kPixel, test_font("strike12.ttf"), false, true, false, false, true));
  const FontEntry& e = fm.entries(FontManager::kPixel)[0];
  EXPECT_TRUE(e.has_strike);
  EXPECT_FALSE(e.pixel_outline);
  EXPECT_EQ(e.strike.location_offset, f.loc);
  EXPECT_EQ(e.strike.data_offset, f.dat);
  // The third size record: the 8-ppem and the 2-bit strikes are passed over.
  EXPECT_EQ(e.strike.subtable_array_offset, f.array());
  EXPECT_EQ(e.strike.subtable_count, 6u);
}

TEST(BitmapStrike, ReadsEveryIndexAndImageFormat) {
  FontManager fm;
  ASSERT_TRUE(fm.add_font(FontManager::kPixel, test_font("strike12.ttf"), false, true, false, false, true));
  const FontEntry& e = fm.entries(FontManager::kPixel)[0];
  for (const StrikeCase& c : strike_cases()) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << c.cp);
    GlyphBitmap g;
    ASSERT_TRUE(e.strike_glyph(c.cp, g));
    EXPECT_TRUE(g.present);
    EXPECT_TRUE(g.crisp);
    EXPECT_EQ(picture(g), c.rows);
    EXPECT_EQ(g.x_offset, c.x_offset);
    EXPECT_EQ(g.y_offset, c.y_offset);
    EXPECT_EQ(g.advance, c.advance);
  }
  // A zero-sized bitmap is present without pixels and takes its cell.
  GlyphBitmap space;
  ASSERT_TRUE(e.strike_glyph(' ', space));
  EXPECT_EQ(space.width, 0);
  EXPECT_TRUE(space.coverage.empty());
  EXPECT_EQ(space.advance, 6);
  // Mapped but not in the strike; not mapped at all; beyond the BMP.
  GlyphBitmap none;
  EXPECT_FALSE(e.strike_glyph('G', none));
  EXPECT_FALSE(e.strike_glyph(0x4E2D, none));
  EXPECT_FALSE(e.strike_glyph('Z', none));
  EXPECT_FALSE(e.strike_glyph(0x10041, none));
}

TEST(BitmapStrike, DrawsEmbeddedBitmapsAtOneXUnchanged) {
  FontManager fm;
  ASSERT_TRUE(fm.add_font(FontManager::kPixel, test_font("strike12.ttf"), false, false, false, false, true));
  const int32_t W = 64, H = 24;
  std::vector<uint32_t> layer(W * H, 0);
  draw_text_argb(fm, layer.data(), W, H, "AB\xE3\x81\x82G", 3, 14, 0xFFFFFFFF, true, 1);
  // Expected: each set bit one full pixel at pen + offsets.
  std::vector<uint32_t> want(W * H, 0);
  int32_t pen = 3;
  for (uint32_t cp : {uint32_t('A'), uint32_t('B'), uint32_t(0x3042)}) {
    for (const StrikeCase& c : strike_cases()) {
      if (c.cp != cp) continue;
      for (size_t j = 0; j < c.rows.size(); ++j)
        for (size_t i = 0; i < c.rows[j].size(); ++i)
          if (c.rows[j][i] == '#') want[(14 + c.y_offset + int32_t(j)) * W + pen + c.x_offset + int32_t(i)] = 0xFFFFFFFF;
      pen += c.advance;
    }
  }
  ASSERT_EQ(pen, 3 + 6 + 6 + 12);
  // 'G' has no bitmap: its outline comes in grey from the same font.
  const GlyphBitmap* g = fm.glyph('G');
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->crisp);
  EXPECT_EQ(g->advance, 6);  // 500 units at 12/1000
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < pen; ++x) EXPECT_EQ(layer[y * W + x], want[y * W + x]) << x << "," << y;
  bool g_drawn = false;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = pen; x < W; ++x) g_drawn |= layer[y * W + x] != 0;
  EXPECT_TRUE(g_drawn);
}

TEST(BitmapStrike, DamagedTablesAreRejectedOrSkipped) {
  struct Case {
    const char* name;
    std::function<void(StrikeFile&)> damage;
    bool has_strike;
    bool a_from_strike, b_from_strike;
  };
  const std::vector<Case> cases = {
      {"intact", [](StrikeFile&) {}, true, true, true},
      {"no sizes", [](StrikeFile& f) { f.put32(f.loc + 4, 0); }, false, false, false},
      {"too many sizes", [](StrikeFile& f) { f.put32(f.loc + 4, 2000); }, false, false, false},
      {"sizes past the table", [](StrikeFile& f) { f.put32(f.loc + 4, 1000); }, false, false, false},
      {"ppem 13", [](StrikeFile& f) { f.b[f.size_record(2) + 45] = 13; }, false, false, false},
      {"array outside the table", [](StrikeFile& f) { f.put32(f.size_record(2), 0x7FFFFFF0); }, false, false, false},
      {"no subtables", [](StrikeFile& f) { f.put32(f.size_record(2) + 8, 0); }, false, false, false},
      {"array past the file", [](StrikeFile& f) { f.put32(f.size_record(2) + 8, 65536); }, false, false, false},
      {"location table past the file", [](StrikeFile& f) { f.put32(f.dir_eblc + 12, 0x100000); }, false, false, false},
      {"Apple tags", [](StrikeFile& f) {
         f.put32(f.dir_eblc, ft::tag("bloc"));
         f.put32(f.dir_ebdt, ft::tag("bdat"));
       }, true, true, true},
      {"mixed tags", [](StrikeFile& f) { f.put32(f.dir_eblc, ft::tag("bloc")); }, false, false, false},
      {"unknown image format", [](StrikeFile& f) { f.put16(f.subtable(0) + 2, 3); }, true, false, true},
      {"unknown index format", [](StrikeFile& f) { f.put16(f.subtable(0), 9); }, true, false, true},
      {"subtable outside the table", [](StrikeFile& f) { f.put32(f.array() + 4, 0x00FFFFFF); }, true, false, true},
      {"offsets out of order", [](StrikeFile& f) { f.put32(f.subtable(0) + 8 + 4, 0xFFFFFFF0); }, true, false, true},
      {"image past the data table", [](StrikeFile& f) { f.put32(f.subtable(0) + 4, 0x00FFFFFF); }, true, false, true},
      {"bitmap wider than 32", [](StrikeFile& f) {
         size_t img = f.dat + ft::u32(f.b, f.subtable(0) + 4) + ft::u32(f.b, f.subtable(0) + 12);
         f.b[img + 1] = 40;
       }, true, false, true},
      {"image too small for its bits", [](StrikeFile& f) {
         size_t img = f.dat + ft::u32(f.b, f.subtable(0) + 4) + ft::u32(f.b, f.subtable(0) + 12);
         f.b[img] = 30;  // 30 rows of one byte do not fit in A's 12 bytes
       }, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StrikeFile f;
    c.damage(f);
    TempDir t;
    FontManager fm;
    FontEntry* e = load(fm, t, f.b);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(bool(e->has_strike), c.has_strike);
    GlyphBitmap a, b;
    EXPECT_EQ(e->strike_glyph('A', a), c.a_from_strike);
    EXPECT_EQ(e->strike_glyph('B', b), c.b_from_strike);
    // Whatever the damage, the 1x lookup still yields a glyph (the outline).
    const GlyphBitmap* g = fm.glyph('A');
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(bool(g->crisp), c.a_from_strike);
  }
}

TEST(BitmapStrike, FontsWhoseTablesLeaveTheFileAreSkipped) {
  StrikeFile f;
  TempDir t;
  FontManager fm;
  std::vector<uint8_t> cut(f.b.begin(), f.b.begin() + f.b.size() / 2);
  EXPECT_EQ(load(fm, t, cut, "cut.ttf"), nullptr);
  std::vector<uint8_t> many = f.b;
  f.put16(4, 0);  // no tables
  EXPECT_EQ(load(fm, t, f.b, "none.ttf"), nullptr);
  many[4] = 0xFF;  // far more table records than the file holds
  EXPECT_EQ(load(fm, t, many, "many.ttf"), nullptr);
  EXPECT_TRUE(fm.entries(FontManager::kPixel).empty());
}
