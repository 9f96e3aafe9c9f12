// Text drawn through the Graphics row with the real fonts of this machine.
#include <gtest/gtest.h>

#include "runtime/doja_runtime.h"
#include "runtime/gfx/canvas.h"
#include "runtime/gfx/font_manager.h"

using namespace tovra;

namespace {

// Number of non-empty pixels of a square layer inside [x0, x1) x [y0, y1).
int inked(const std::vector<uint32_t>& layer, int side, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, side); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, side); ++x) n += layer[static_cast<size_t>(y * side + x)] != 0;
  return n;
}

}  // namespace

TEST(TextRows, DrawStringReachesBothTextLayersInItsCells) {
  font_manager().load_fonts("", "");
  if (font_manager().entries(FontManager::kHd).empty()) GTEST_SKIP() << "no system font";
  DojaRuntime rt;
  create_standard_objects(rt);
  const std::string text = "A\xE6\xBC\xA2";  // "A漢": one narrow and one wide cell
  graphics_draw_string(rt, rt.screen_graphics, text, 20, 100);

  // 1x layer: both glyphs sit above the baseline, left to right. Without a
  // pixel font the fallback glyphs keep their own advances, so allow a few
  // pixels beyond the two cells.
  EXPECT_GT(inked(rt.text_layer, 240, 20, 86, 26, 101), 0) << "narrow glyph";
  EXPECT_GT(inked(rt.text_layer, 240, 28, 86, 38, 101), 0) << "wide glyph";
  EXPECT_EQ(inked(rt.text_layer, 240, 44, 80, 240, 110), 0) << "nothing further right";
  EXPECT_EQ(inked(rt.text_layer, 240, 0, 0, 240, 80), 0);
  EXPECT_EQ(inked(rt.text_layer, 240, 0, 0, 20, 240), 0) << "nothing left of the pen";

  // HD layer at scale 3: the same cells, three times larger.
  const int s = rt.hd_scale, side = 240 * s;
  EXPECT_GT(inked(rt.hd_text_layer, side, 20 * s, 86 * s, 26 * s, 101 * s), 0);
  EXPECT_GT(inked(rt.hd_text_layer, side, 26 * s, 86 * s, 38 * s, 101 * s), 0);
  EXPECT_EQ(inked(rt.hd_text_layer, side, 38 * s, 80 * s, side, 110 * s), 0);
}
