#include <gtest/gtest.h>

#include <cmath>

#include "font_test_util.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/font_manager.h"
#include "runtime/gfx/text.h"

using namespace tovra;
using namespace tovra::fonts_test;

namespace {

// outline.ttf: 1000 units to the em, every glyph one rectangle.
//   H 50..550 x 0..700 (advance 600)   i 100..300 x 0..600 (400)
//   W 0..1000 x 0..700 (1000)          M 0..2000 x 0..700 (2000)
//   g 50..450 x -400..300 (500)        あ 50..950 x -50..800 (1000)
//   国 50..950 x -80..820 (1000)        space: no contour (250)

FontManager& with(FontManager& fm, int list, const char* font, bool force_pixel_outline) {
  EXPECT_TRUE(fm.add_font(list, test_font(font), false, false, force_pixel_outline, false, true));
  return fm;
}

// Columns [first, last] holding any non-zero pixel in rows y0..y1 of a layer.
std::pair<int32_t, int32_t> ink_columns(const std::vector<uint32_t>& px, int32_t w, int32_t x0, int32_t x1) {
  int32_t first = -1, last = -1;
  int32_t h = int32_t(px.size()) / w;
  for (int32_t x = x0; x < x1; ++x)
    for (int32_t y = 0; y < h; ++y)
      if (px[size_t(y) * w + x]) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

}  // namespace

TEST(PixelGlyphs, CrispOutlinesAdvanceByTheirCells) {
  FontManager fm;
  with(fm, FontManager::kPixel, "outline.ttf", true);
  ASSERT_TRUE(fm.entries(FontManager::kPixel)[0].pixel_outline);
  struct Case {
    uint32_t cp;
    int32_t advance;
  } cases[] = {
      {'i', 6},      // fits its cell
      {'H', 7},      // 7 columns: wider than 6, advances by its rounded width 7.2
      {'W', 12},     // 12 columns
      {'M', 24},     // 24 columns
      {0x3042, 12},  // wide: always its cell
      {' ', 6},      // mapped, no bitmap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << c.cp);
    const GlyphBitmap* g = fm.glyph(c.cp);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->present);
    EXPECT_TRUE(g->crisp);
    EXPECT_EQ(g->advance, c.advance);
    for (uint8_t d : g->coverage) EXPECT_TRUE(d == 0 || d == 255);
  }
  // Coverage is cut at 112: 'H' spans 0.6..6.6 by 0..8.4 pixels, so its
  // first column (0.4 covered) and its top row (0.4) stay empty.
  const GlyphBitmap* h = fm.glyph('H');
  ASSERT_EQ(h->width, 7);
  ASSERT_EQ(h->height, 9);
  for (int32_t y = 0; y < h->height; ++y)
    for (int32_t x = 0; x < h->width; ++x)
      EXPECT_EQ(h->coverage[size_t(y) * 7 + x], (x == 0 || y == 0) ? 0 : 255) << x << "," << y;
  // The deep descender of 'g' is lifted so that it ends 2 rows below the
  // baseline; the ideograph's bottom row ends in its place.
  const GlyphBitmap* g = fm.glyph('g');
  ASSERT_NE(g, nullptr);
  EXPECT_LE(g->height, 12);
  EXPECT_EQ(g->y_offset + g->height, 2);
  const GlyphBitmap* a = fm.glyph(0x3042);
  EXPECT_EQ(a->y_offset, -10);
  EXPECT_EQ(a->height, 11);
  // Not in the font: a wide code point is missing (and cached so); an ASCII
  // one draws the last font's glyph 0.
  EXPECT_EQ(fm.glyph(0x4E00), nullptr);
  size_t cached = fm.cached_glyphs(FontManager::kPixel);
  EXPECT_EQ(fm.glyph(0x4E00), nullptr);
  EXPECT_EQ(fm.cached_glyphs(FontManager::kPixel), cached);
  const GlyphBitmap* q = fm.glyph('Q');
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(q->crisp);
  EXPECT_EQ(q->advance, 6);  // .notdef: 500 units
}

TEST(PixelGlyphs, FallbackOutlinesAreGreyAtTheirOwnAdvance) {
  FontManager fm;
  with(fm, FontManager::kPixel, "outline.ttf", false);  // not a pixel font: no crisp outlines
  struct Case {
    uint32_t cp;
    int32_t advance;
  } cases[] = {{'i', 5}, {'H', 7}, {'W', 12}, {' ', 3}, {0x3042, 12}};
  for (const Case& c : cases) {
    const GlyphBitmap* g = fm.glyph(c.cp);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->crisp);
    EXPECT_EQ(g->advance, c.advance) << char(c.cp);
  }
  bool grey = false;
  for (uint8_t d : fm.glyph('H')->coverage) grey |= d > 0 && d < 255;
  EXPECT_TRUE(grey);  // 7.2 pixels wide: the last column is partly covered
}

TEST(PixelGlyphs, SelectedFontIsAskedFirstThenTheOthers) {
  TempDir t;
  t.copy(test_font("outline.ttf"), "zpix.ttf");
  FontManager fm;
  ASSERT_TRUE(fm.add_font(FontManager::kPixel, test_font("strike12.ttf"), false, false, false, false, true));
  ASSERT_TRUE(fm.add_font(FontManager::kPixel, t / "zpix.ttf", false, false, false, false, true));
  // Strike font first: its bitmaps win; 'H' only the outline font has.
  EXPECT_EQ(fm.glyph('A')->advance, 6);
  EXPECT_EQ(fm.glyph('A')->height, 7);
  EXPECT_TRUE(fm.glyph('H')->crisp);
  EXPECT_EQ(fm.glyph('H')->advance, 7);
  // 'G' is in neither the strike nor zpix: the fallback pass takes
  // strike12's outline, in grey.
  EXPECT_EQ(fm.glyph('G')->crisp, 0);
}

TEST(HdGlyphs, CellsAtEveryScaleWhateverTheMetrics) {
  FontManager fm;
  with(fm, FontManager::kHd, "outline.ttf", false);
  for (int32_t s : {2, 3, 4}) {
    for (uint32_t cp : {uint32_t('i'), uint32_t('H'), uint32_t('W'), uint32_t('M'), uint32_t(0x3042), uint32_t(0x56FD)}) {
      const GlyphBitmap* g = fm.scaled_glyph(cp, s);
      ASSERT_NE(g, nullptr);
      EXPECT_FALSE(g->crisp);
      EXPECT_EQ(g->advance, s * cell_advance(cp)) << cp << " at " << s;
      // Nothing spills out of its cell sideways.
      EXPECT_GE(g->x_offset, 0) << cp << " at " << s;
      EXPECT_LE(g->x_offset + g->width, g->advance + 1) << cp << " at " << s;
    }
  }
  // Scales outside 2..4 are clamped, and share the clamped scale's entry.
  EXPECT_EQ(fm.scaled_glyph('W', 9), fm.scaled_glyph('W', 4));
  EXPECT_EQ(fm.scaled_glyph('W', 0), fm.scaled_glyph('W', 2));

  // At s = 3 the em is 33 pixels. 'M' (66 pixels wide) is squeezed into its
  // 18-pixel cell; 'i' (13 pixels of advance) is centred in it.
  const GlyphBitmap* m = fm.scaled_glyph('M', 3);
  EXPECT_EQ(m->x_offset, 0);
  EXPECT_EQ(m->width, 18);
  EXPECT_EQ(m->height, 24);  // 700 units, not squeezed vertically
  const GlyphBitmap* i = fm.scaled_glyph('i', 3);
  EXPECT_EQ(i->x_offset, 2 + 3);  // (18 - 13) / 2 and the glyph's own bearing
}

TEST(HdGlyphs, SelectedFontIsAskedFirst) {
  FontManager fm;
  with(fm, FontManager::kHd, "outline.ttf", false);
  with(fm, FontManager::kHd, "strike12.ttf", false);
  // Both map あ: 900 units wide in outline.ttf, 1000 in strike12.ttf.
  EXPECT_EQ(fm.scaled_glyph(0x3042, 3)->width, 31);  // 1.65..31.35
  ASSERT_TRUE(fm.select_font(FontManager::kHd, "strike12.ttf"));
  EXPECT_EQ(fm.scaled_glyph(0x3042, 3)->width, 33);
  // What the selection lacks still comes from the others.
  ASSERT_NE(fm.scaled_glyph('W', 3), nullptr);
  EXPECT_EQ(fm.scaled_glyph('W', 3)->width, 18);  // outline.ttf's, squeezed from 33
}

TEST(HdGlyphs, IdeographsSitCentredOnTheBaselineOffset) {
  FontManager fm;
  with(fm, FontManager::kHd, "outline.ttf", false);
  FontEntry& e = const_cast<FontEntry&>(fm.entries(FontManager::kHd)[0]);
  // 国 spans -80..820 units: at s = 3 (0.033 px a unit) rows -28..3 around
  // the font's baseline, so the offset that centres it 13.5 rows up is -1.
  EXPECT_EQ(e.baseline_offset(3), -1);
  for (int32_t s : {2, 3, 4}) {
    const GlyphBitmap* g = fm.scaled_glyph(0x56FD, s);
    ASSERT_NE(g, nullptr);
    float middle = g->y_offset + g->height / 2.0f;
    EXPECT_NEAR(middle, -4.5f * s, 1.0f) << s;
    EXPECT_EQ(e.baseline_offsets.count(s), 1u);
  }
  // Other glyphs move by the same offset.
  const GlyphBitmap* h = fm.scaled_glyph('H', 3);
  EXPECT_EQ(h->y_offset + h->height, -1);  // its bottom sits on the baseline, one row up
}

TEST(TextDrawing, ReachesBothTextLayersWithCellAdvances) {
  DojaRuntime rt;
  rt.text_layer.assign(240 * 240, 0);
  rt.hd_text_layer.assign(size_t(240 * rt.hd_scale) * (240 * rt.hd_scale), 0);
  const int32_t s = rt.hd_scale;
  FontManager fm;
  with(fm, FontManager::kPixel, "strike12.ttf", false);
  with(fm, FontManager::kHd, "outline.ttf", false);
  // "A あ A" and "i あ i" both advance 6, 12 then 6 (times s on the HD layer).
  draw_text_argb(fm, rt.text_layer.data(), 240, 240, "A\xE3\x81\x82" "A", 100, 50, 0xFFFFFFFF, true, 1);
  draw_text_argb(fm, rt.hd_text_layer.data(), 240 * s, 240 * s, "i\xE3\x81\x82i", 100 * s, 50 * s, 0xFF00FF00, true, s);

  // The strike's 'A' starts at its pen; so does the second one, 18 later.
  EXPECT_EQ(ink_columns(rt.text_layer, 240, 100, 106), std::make_pair(100, 104));
  EXPECT_EQ(ink_columns(rt.text_layer, 240, 118, 124), std::make_pair(118, 122));
  // HD: 'i' is centred in its 18-pixel cell at 300 and again at 300 + 54.
  auto first = ink_columns(rt.hd_text_layer, 240 * s, 300, 318);
  auto second = ink_columns(rt.hd_text_layer, 240 * s, 354, 372);
  ASSERT_GE(first.first, 0);
  EXPECT_EQ(second.first - first.first, (6 + 12) * s);
  EXPECT_EQ(second.second - first.second, (6 + 12) * s);
  // The ideograph fills the wide cell between them.
  auto wide = ink_columns(rt.hd_text_layer, 240 * s, 318, 354);
  EXPECT_GE(wide.first, 318);
  EXPECT_LE(wide.second, 353);
  EXPECT_GT(wide.second - wide.first, 24);
  // Text is premultiplied green; the canvas itself is never touched here.
  EXPECT_EQ(rt.hd_text_layer[size_t(50 * s - 5) * 240 * s + first.first + 1] & 0xFFFF00FFu, 0xFF000000u);
}

TEST(TextDrawing, PremultipliedAndStraightBlending) {
  FontManager fm;
  with(fm, FontManager::kPixel, "strike12.ttf", false);
  // One set pixel of 'A' (row 3 is full): (x + 0, y - 4).
  struct Case {
    bool premultiplied;
    uint32_t before, colour, after;
  } cases[] = {
      {true, 0, 0xFFFF8000, 0xFFFF8000},
      {true, 0, 0x00FF8000, 0xFFFF8000},           // alpha 0 means opaque
      {true, 0, 0x80FF0000, 0x80800000},           // (128*255+127)/255
      {true, 0xFF0000FF, 0x80FF0000, 0xFF80007F},  // over: S + (d*127+127)/255
      {false, 0xFF0000FF, 0x80FF0000, 0xFF80007F}, // straight: (c*128 + d*127)/255
      {false, 0xFF123456, 0xFFABCDEF, 0xFFABCDEF},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> px(16 * 16, c.before);
    draw_text_argb(fm, px.data(), 16, 16, "A", 2, 10, c.colour, c.premultiplied, 1);
    EXPECT_EQ(px[(10 - 4) * 16 + 2], c.after) << std::hex << c.colour << " over " << c.before;
    EXPECT_EQ(px[0], c.before);  // untouched outside the glyph
  }
}

TEST(TextDrawing, StraightModeAtOneXSkipsFaintCoverage) {
  FontManager fm;
  with(fm, FontManager::kPixel, "outline.ttf", false);  // grey fallback glyphs
  with(fm, FontManager::kHd, "outline.ttf", false);
  for (int32_t scale : {1, 2}) {
    std::vector<uint32_t> straight(64 * 64, 0xFF000000), premul(64 * 64, 0);
    // Alpha 24: no coverage can exceed 24 after scaling.
    draw_text_argb(fm, straight.data(), 64, 64, "HW", 4, 40, 0x18FFFFFF, false, scale);
    draw_text_argb(fm, premul.data(), 64, 64, "HW", 4, 40, 0x18FFFFFF, true, scale);
    size_t changed = 0, drawn = 0;
    for (uint32_t p : straight) changed += p != 0xFF000000;
    for (uint32_t p : premul) drawn += p != 0;
    EXPECT_GT(drawn, 0u) << scale;
    if (scale == 1) {
      EXPECT_EQ(changed, 0u);
    }
    else EXPECT_GT(changed, 0u);
  }
}

TEST(TextDrawing, PlaceholdersWhenNoFontHasTheCharacter) {
  FontManager empty;
  const int32_t W = 48, H = 32;
  for (int32_t scale : {1, 2}) {
    SCOPED_TRACE(scale);
    std::vector<uint32_t> px(W * H, 0);
    // U+3042 has bits 1 and 6 set: block (k, i) is lit when (k + i) % 7 is 1 or 6.
    draw_text_argb(empty, px.data(), W, H, " \xE3\x81\x82" "A", 1, 10 * scale, 0xFF0000FF, true, scale);
    const int32_t pen = 1 + 6 * scale;  // the space draws nothing
    for (int32_t i = 0; i < 10; ++i)
      for (int32_t k = 0; k < 11; ++k) {
        int32_t bit = (k + i) % 7;
        bool lit = bit == 1 || bit == 6;
        for (int32_t dy = 0; dy < scale; ++dy)
          for (int32_t dx = 0; dx < scale; ++dx) {
            int32_t x = pen + k * scale + dx, y = 10 * scale + scale * (i - 9) + dy;
            EXPECT_EQ(px[y * W + x], lit ? 0xFF0000FFu : 0u) << k << "," << i;
          }
      }
    for (int32_t y = 0; y < H; ++y) EXPECT_EQ(px[y * W], 0u);  // column 0 and the space cell stay empty
    // 'A' (0x41: bits 0 and 6) follows one wide cell later, 5 columns.
    const int32_t a = pen + 12 * scale;
    EXPECT_EQ(px[(10 * scale - 9 * scale) * W + a], 0xFF0000FFu);  // k 0, i 0: bit 0
    EXPECT_EQ(px[(10 * scale - 9 * scale) * W + a + 5 * scale], 0u);  // no sixth column
  }
  // Straight mode fills with the opaque colour.
  std::vector<uint32_t> px(W * H, 0xFF101010);
  draw_text_argb(empty, px.data(), W, H, "A", 0, 9, 0x400000FF, false, 1);
  EXPECT_EQ(px[0], 0xFF0000FFu);
}

TEST(TextDrawing, ClipsAtEveryEdgeAndIgnoresBadBuffers) {
  FontManager fm;
  with(fm, FontManager::kPixel, "strike12.ttf", false);
  with(fm, FontManager::kHd, "outline.ttf", false);
  FontManager empty;
  std::vector<uint32_t> px(20 * 20, 0);
  const std::string text = "AB\xE3\x81\x82\xE4\xB8\x80Gg\xFF\xC3";  // includes a missing ideograph and bad UTF-8
  for (FontManager* f : {&fm, &empty})
    for (int32_t scale : {1, 3})
      for (int32_t x : {-1000, -30, -3, 5, 17, 1000})
        for (int32_t y : {-1000, -3, 2, 10, 22, 1000}) draw_text_argb(*f, px.data(), 20, 20, text, x, y, 0xFFFFFFFF, true, scale);
  draw_text_argb(fm, nullptr, 20, 20, text, 0, 10, 0xFFFFFFFF, true, 1);
  draw_text_argb(fm, px.data(), 0, 20, text, 0, 10, 0xFFFFFFFF, true, 1);
  draw_text_argb(fm, px.data(), 20, -1, text, 0, 10, 0xFFFFFFFF, true, 1);
  SUCCEED();
}

TEST(TextDrawing, ProcessFontManagerServesTheDeclaredEntry) {
  EnvGuard windir("WINDIR", nullptr);
  TempDir t;
  t.copy(test_font("strike12.ttf"), "assets/fonts/pixel12.ttf");
  t.copy(test_font("outline.ttf"), "assets/fonts/hd_zh.ttf");
  fs::create_directories(t / "cwd");
  CwdGuard cwd(t / "cwd");
  FontManager& fm = font_manager();
  EXPECT_EQ(&fm, &font_manager());
  fm.load_fonts("", t / "assets");
  ASSERT_EQ(fm.selected_file_name(FontManager::kPixel), "pixel12.ttf");
  std::vector<uint32_t> px(32 * 32, 0);
  draw_text_argb(px.data(), 32, 32, "A", 0, 10, 0xFFFFFFFF, true, 1);
  EXPECT_EQ(px[(10 - 7) * 32 + 2], 0xFFFFFFFFu);  // the strike's 'A' apex
  EXPECT_EQ(px[(10 - 7) * 32 + 1], 0u);
}
