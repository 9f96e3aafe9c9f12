#include <gtest/gtest.h>

#include <climits>

#include "runtime/gfx/canvas.h"
#include "runtime/gfx/text.h"
#include "tests/common/battle_stand_in.h"
#include "tests/gfx/gfx_test_util.h"

using namespace gfxtest;
using namespace tovra;

namespace {

constexpr uint32_t kBg = 0xFF102030u;

void clear_canvas(TestRuntime& t, uint32_t c = kBg) { std::fill(t.rt.canvas.begin(), t.rt.canvas.end(), c); }

// Cells of an HD layer under canvas pixel (x, y) at scale 3.
bool hd_cell_is(TestRuntime& t, int x, int y, uint32_t v) {
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l)
      if (t.hd(x * 3 + l, y * 3 + k) != v) return false;
  return true;
}

}  // namespace

TEST(PixelRules, BlendOverFlattenFade) {
  struct {
    uint32_t pixel, r, g, b, a, want;
  } blends[] = {
      {0x12345678u, 10, 20, 30, 0, 0x12345678u},  // a = 0: nothing
      {0x00000000u, 255, 128, 0, 128, 0x80804000u},
      {0xFF000000u, 255, 255, 255, 255, 0xFFFFFFFFu},
      {0x80404040u, 255, 0, 0, 128, 0xC0A02020u},
  };
  for (auto& c : blends) {
    uint32_t p = c.pixel;
    blend_coverage_premultiplied(p, c.r, c.g, c.b, c.a);
    EXPECT_EQ(p, c.want) << std::hex << c.pixel;
  }
  uint32_t p = 0x80404040u;
  over_premultiplied(p, 0x00FFFFFFu);
  EXPECT_EQ(p, 0x80404040u);
  over_premultiplied(p, 0x80400000u);
  EXPECT_EQ(p, 0xC0602020u);
  p = 0;
  over_premultiplied(p, 0x80400000u);
  EXPECT_EQ(p, 0x80400000u);
  EXPECT_EQ(flatten_pixel(0x00123456u, 0), 0xFF123456u);
  EXPECT_EQ(flatten_pixel(0xFF123456u, 0xFF010203u), 0xFF010203u);
  EXPECT_EQ(flatten_pixel(0xFFFFFFFFu, 0x80800000u), 0xFFFF7F7Fu);
  p = 0xFF804020u;
  fade_pixel(p, 0x80);
  EXPECT_EQ(p, 0x7F3F1F0Fu);  // b*127/255
}

TEST(Canvas, RectanglesAndOutlines) {
  TestRuntime t;
  clear_canvas(t);
  t.gfx("setColor", {t.screen, 0x00FF0000});  // alpha forced to opaque
  t.gfx("drawRect", {t.screen, 0, 0, 10, 10});
  // An 11x11 outline: columns 0 and 10, rows 0 and 10.
  for (int i = 0; i <= 10; ++i) {
    EXPECT_EQ(t.px(i, 0), 0xFFFF0000u);
    EXPECT_EQ(t.px(i, 10), 0xFFFF0000u);
    EXPECT_EQ(t.px(0, i), 0xFFFF0000u);
    EXPECT_EQ(t.px(10, i), 0xFFFF0000u);
  }
  EXPECT_EQ(t.px(5, 5), kBg);
  EXPECT_EQ(t.px(11, 0), kBg);
  // The native outline covers exactly w x h: columns 0 and 9.
  clear_canvas(t);
  canvas_draw_rect(t.rt, 0, 0, 10, 10, 0xFF00FF00u);
  EXPECT_EQ(t.px(9, 9), 0xFF00FF00u);
  EXPECT_EQ(t.px(9, 0), 0xFF00FF00u);
  EXPECT_EQ(t.px(10, 0), kBg);
  EXPECT_EQ(t.px(10, 10), kBg);
  // With a partial alpha its corners are blended twice.
  clear_canvas(t, 0xFF000000u);
  canvas_draw_rect(t.rt, 20, 20, 5, 5, 0x80FF0000u);
  EXPECT_EQ(t.px(22, 20), 0xFF800000u);
  EXPECT_EQ(t.px(20, 20), 0xFFBF0000u);  // 0x80, then (255*128 + 128*127)/255
  EXPECT_EQ(t.px(22, 22), 0xFF000000u);

  // fill_rect_argb: alpha 0 nothing, 255 exact, else the truncating blend.
  std::vector<uint32_t> buf(16, 0xFF204060u);
  fill_rect_argb(buf.data(), 4, 4, 0, 0, 4, 4, 0x00FFFFFFu);
  EXPECT_EQ(buf[0], 0xFF204060u);
  fill_rect_argb(buf.data(), 4, 4, 0, 0, 1, 1, 0xFF0A0B0Cu);
  EXPECT_EQ(buf[0], 0xFF0A0B0Cu);
  fill_rect_argb(buf.data(), 4, 4, 1, 0, 1, 1, 0x40FFFFFFu);
  EXPECT_EQ(buf[1], 0xFF576F87u);  // (255*64 + d*191)/255 per channel
  // Sizes that are not positive draw nothing; far outside is clipped.
  clear_canvas(t);
  t.gfx("fillRect", {t.screen, 5, 5, 0, 10});
  t.gfx("fillRect", {t.screen, 5, 5, 10, -1});
  t.gfx("drawRect", {t.screen, 5, 5, -3, 4});
  t.gfx("fillRect", {t.screen, INT_MIN + 5, -100000, INT_MAX, 200000});
  t.gfx("drawRect", {t.screen, INT_MAX - 2, INT_MAX - 2, INT_MAX, INT_MAX});
  t.gfx("drawRect", {t.screen, -1000, -1000, 1100, 1100});  // right and bottom edges at 100
  canvas_fill_rect(t.rt, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0xFFFFFFFFu);
  EXPECT_EQ(t.px(239, 239), kBg);
  EXPECT_EQ(t.px(0, 0), 0xFFFF0000u);
  EXPECT_EQ(t.px(100, 50), 0xFFFF0000u);
  EXPECT_EQ(t.px(50, 100), 0xFFFF0000u);
  EXPECT_EQ(t.px(101, 101), kBg);
}

TEST(Canvas, FillsClearOrFadeText) {
  TestRuntime t;
  t.fill_text_layers(0xFF804020u);
  t.gfx("setColor", {t.screen, 0x123456});
  t.gfx("fillRect", {t.screen, 10, 10, 5, 5});
  EXPECT_EQ(t.text(10, 10), 0u);
  EXPECT_TRUE(hd_cell_is(t, 14, 14, 0));
  EXPECT_EQ(t.text(15, 10), 0xFF804020u);
  EXPECT_TRUE(hd_cell_is(t, 15, 10, 0xFF804020u));
  t.gfx("drawRect", {t.screen, 30, 30, 4, 4});
  EXPECT_EQ(t.text(34, 32), 0u);
  EXPECT_EQ(t.text(32, 32), 0xFF804020u);
  // Native fills fade instead; every outline pixel once.
  canvas_fill_rect(t.rt, 50, 50, 4, 4, 0x80FFFFFFu);
  EXPECT_EQ(t.text(50, 50), 0x7F3F1F0Fu);
  EXPECT_TRUE(hd_cell_is(t, 53, 53, 0x7F3F1F0Fu));
  canvas_draw_rect(t.rt, 60, 60, 4, 4, 0x80FFFFFFu);
  EXPECT_EQ(t.text(60, 60), 0x7F3F1F0Fu);
  EXPECT_EQ(t.text(63, 61), 0x7F3F1F0Fu);
  EXPECT_EQ(t.text(61, 61), 0xFF804020u);
  canvas_fill_rect(t.rt, 70, 70, 2, 2, 0xFF000000u);
  EXPECT_EQ(t.text(70, 70), 0u);
  EXPECT_TRUE(hd_cell_is(t, 71, 71, 0));
  canvas_fill_rect(t.rt, 80, 80, 2, 2, 0x00FFFFFFu);
  EXPECT_EQ(t.text(80, 80), 0xFF804020u);
}

TEST(Canvas, PalettedImagesTransparencyAndFlips) {
  TestRuntime t;
  clear_canvas(t);
  t.fill_text_layers(0x80808080u);
  const int32_t img = t.gif_image(small_gif(6, 4, 3, /*transparent=*/2));
  const auto colour = [&](int x, int y) { return small_gif_colour((x + 2 * y) % 8); };
  t.gfx("drawImage", {t.screen, img, 10, 20}, "(Lcom/nttdocomo/ui/Image;II)V");
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool clear = (x + 2 * y) % 8 == 2;
      EXPECT_EQ(t.px(10 + x, 20 + y), clear ? kBg : colour(x, y)) << x << "," << y;
      // Opaque pixels clear the text beneath; transparent ones keep it.
      EXPECT_EQ(t.text(10 + x, 20 + y), clear ? 0x80808080u : 0u) << x << "," << y;
      EXPECT_TRUE(hd_cell_is(t, 10 + x, 20 + y, clear ? 0x80808080u : 0u)) << x << "," << y;
    }
  // With transparency off the index shows its palette colour.
  t.call("com/nttdocomo/ui/Image", "setTransparentEnabled", {img, 0});
  t.gfx("drawImage", {t.screen, img, 10, 20}, "(Lcom/nttdocomo/ui/Image;II)V");
  EXPECT_EQ(t.px(12, 20), colour(2, 0));
  // Source rectangle with origin.
  t.gfx("setOrigin", {t.screen, 100, 100});
  t.gfx("drawImage", {t.screen, img, 0, 0, 2, 1, 3, 2}, "(Lcom/nttdocomo/ui/Image;IIIIII)V");
  EXPECT_EQ(t.px(100, 100), colour(2, 1));
  EXPECT_EQ(t.px(102, 101), colour(4, 2));
  EXPECT_EQ(t.px(103, 100), kBg);
  // Flip mode 3 mirrors both axes: the first row shows source row sy+sh-1
  // read from column sx+sw-1 leftwards.
  t.gfx("setOrigin", {t.screen, 0, 0});
  t.gfx("setFlipMode", {t.screen, 3});
  t.gfx("drawScaledImage", {t.screen, img, 50, 50, 4, 3, 1, 0, 4, 3});
  EXPECT_EQ(t.px(50, 50), colour(4, 2));
  EXPECT_EQ(t.px(51, 50), colour(3, 2));
  EXPECT_EQ(t.px(53, 52), colour(1, 0));
  t.gfx("setFlipMode", {t.screen, 1});
  t.gfx("drawImage", {t.screen, img, 60, 60}, "(Lcom/nttdocomo/ui/Image;II)V");
  EXPECT_EQ(t.px(60, 60), colour(5, 0));
  EXPECT_EQ(t.px(60, 63), colour(5, 3));
  t.gfx("setFlipMode", {t.screen, 2});
  t.gfx("drawImage", {t.screen, img, 70, 60}, "(Lcom/nttdocomo/ui/Image;II)V");
  EXPECT_EQ(t.px(70, 60), colour(0, 3));
  t.gfx("setFlipMode", {t.screen, 0});
  // Scaled up 2x and down by half.
  t.gfx("drawScaledImage", {t.screen, img, 80, 80, 12, 8, 0, 0, 6, 4});
  EXPECT_EQ(t.px(81, 81), colour(0, 0));
  EXPECT_EQ(t.px(83, 85), colour(1, 2));
  t.gfx("drawScaledImage", {t.screen, img, 120, 80, 3, 2, 0, 0, 6, 4});
  EXPECT_EQ(t.px(121, 81), colour(2, 2));
  // No palette: magenta.
  t.call("com/nttdocomo/ui/PalettedImage", "setPalette", {img, 0});
  t.gfx("drawImage", {t.screen, img, 200, 200}, "(Lcom/nttdocomo/ui/Image;II)V");
  EXPECT_EQ(t.px(201, 201), 0xFFFF00FFu);
  // Source rectangles outside the image and far-off destinations draw nothing.
  const auto before = t.rt.canvas;
  t.gfx("drawImage", {t.screen, img, 0, 0, 6, 4, 3, 3}, "(Lcom/nttdocomo/ui/Image;IIIIII)V");
  t.gfx("drawImage", {t.screen, img, INT_MAX - 1, 5}, "(Lcom/nttdocomo/ui/Image;II)V");
  t.gfx("drawScaledImage", {t.screen, img, -5000, -5000, 4, 4, 0, 0, 6, 4});
  t.gfx("drawImage", {t.screen, 0, 5, 5}, "(Lcom/nttdocomo/ui/Image;II)V");
  EXPECT_EQ(t.rt.canvas, before);
  // Partly off-screen: the visible part only.
  t.gfx("drawImage", {t.screen, img, 237, -2}, "(Lcom/nttdocomo/ui/Image;II)V");
  EXPECT_EQ(t.px(239, 0), 0xFFFF00FFu);
}

TEST(Canvas, ArgbImagesAndTheirTextLayers) {
  TestRuntime t;
  clear_canvas(t);
  t.fill_text_layers(0x40404040u);
  const int32_t img = t.call("com/nttdocomo/ui/Image", "createImage", {4, 4});
  const int32_t ig = img + 1;
  // Drawing into the image: counted as its version each call.
  EXPECT_EQ(image_draw_count(t.rt, img), 0);
  t.gfx("setColor", {ig, 0x00FF00});
  t.gfx("fillRect", {ig, 0, 0, 4, 4});
  t.gfx("setColor", {ig, 0x0000FF});
  t.gfx("fillRect", {ig, 1, 1, 2, 2});
  EXPECT_EQ(image_draw_count(t.rt, img), 2);
  EXPECT_TRUE(t.image(img).text.empty());  // fills never create text layers
  // drawString creates both layers (the HD one at the runtime's scale).
  t.gfx("drawString", {ig, t.string("A"), 0, 3});
  EXPECT_EQ(image_draw_count(t.rt, img), 3);
  EXPECT_EQ(t.image(img).text.size(), 16u);
  EXPECT_EQ(t.image(img).hd_text.size(), 16u * 9);
  // Put text into the image's layers by hand (the glyphs are the font system's).
  std::fill(t.image(img).text.begin(), t.image(img).text.end(), 0u);
  std::fill(t.image(img).hd_text.begin(), t.image(img).hd_text.end(), 0u);
  t.image(img).text[0] = 0xFF111111u;          // over an opaque pixel
  t.image(img).text[5] = 0x80222222u;          // over a transparent pixel (below)
  t.image(img).hd_text[0] = 0xFF333333u;
  t.image(img).pixels[5] = 0x00FFFFFFu;        // alpha 0: transparent
  t.call("com/nttdocomo/ui/Image", "setTransparentEnabled", {img, 1});
  t.call("com/nttdocomo/ui/Image", "setTransparentColor", {img, 0x7F0000FF});  // low 24 bits compared
  t.gfx("drawImage", {t.screen, img, 10, 10}, "(Lcom/nttdocomo/ui/Image;II)V");
  EXPECT_EQ(t.px(10, 10), 0xFF00FF00u);
  EXPECT_EQ(t.px(11, 11), kBg);  // transparent by the transparent colour
  EXPECT_EQ(t.text(10, 10), 0xFF111111u);
  EXPECT_EQ(t.text(13, 10), 0u);  // opaque pixel without text clears the screen's
  EXPECT_EQ(t.text(11, 11), 0xA0424242u);  // put over the old text
  EXPECT_EQ(t.hd(30, 30), 0xFF333333u);
  EXPECT_EQ(t.hd(31, 30), 0u);
  EXPECT_EQ(t.hd(33, 33), 0x40404040u);  // transparent pixel without HD text keeps it
  // The image as a target with a text-carrying source gets layers; a paletted source does not give any.
  const int32_t img2 = t.call("com/nttdocomo/ui/Image", "createImage", {4, 4});
  const int32_t gif = t.gif_image(small_gif(2, 2, 1));
  t.gfx("drawImage", {img2 + 1, gif, 0, 0}, "(Lcom/nttdocomo/ui/Image;II)V");
  EXPECT_TRUE(t.image(img2).text.empty());
  t.gfx("drawImage", {img2 + 1, img, 0, 0}, "(Lcom/nttdocomo/ui/Image;II)V");
  EXPECT_EQ(t.image(img2).text.size(), 16u);
  EXPECT_EQ(t.image(img2).text[0], 0xFF111111u);
  EXPECT_EQ(image_draw_count(t.rt, img2), 2);
  // A Graphics whose target image has no pixels draws on the screen, and still counts.
  HeapObject g;
  g.kind = ObjectKind::Graphics;
  g.target_image = gif;
  g.value = 0xFFFFFF;
  const int32_t odd = t.rt.append(std::move(g));
  const int32_t before = image_draw_count(t.rt, gif);
  t.gfx("fillRect", {odd, 200, 200, 3, 3});
  EXPECT_EQ(t.px(201, 201), 0xFFFFFFFFu);
  EXPECT_EQ(image_draw_count(t.rt, gif), before + 1);
}

TEST(Canvas, TextRowsChooseLayers) {
  TestRuntime t;
  clear_canvas(t);
  begin_frame_capture(t.rt);
  t.gfx("setOrigin", {t.screen, 3, 4});
  t.gfx("setColor", {t.screen, 0x00AABBCC});
  t.gfx("drawString", {t.screen, t.string("Hi"), 10, 20});
  t.gfx("drawString", {t.screen, 0, 10, 20});  // null draws nothing
  const auto& list = frame_compositor().recording_list();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].type, kCmdString);
  EXPECT_EQ(list[0].x, 13);
  EXPECT_EQ(list[0].y, 24);
  EXPECT_EQ(list[0].colour, 0xFFAABBCCu);
  EXPECT_EQ(list[0].text, "Hi");
  // Only the self-test and headless runs without a dump put text into the canvas.
  TestRuntime u;
  EXPECT_FALSE(text_into_base(u.rt));
  u.rt.headless = 1;
  EXPECT_TRUE(text_into_base(u.rt));
  u.rt.dump_ppm_path = "x.ppm";
  EXPECT_FALSE(text_into_base(u.rt));
  {
    tovra::test::BattleStandIn battle;
    battle.suites = true;
    EXPECT_TRUE(text_into_base(u.rt));
  }
  EXPECT_FALSE(text_into_base(u.rt));
  // Text widths: cell widths in HD mode.
  EXPECT_EQ(canvas_text_width(u.rt, "A\xE3\x81\x82 "), 24);
  set_pixel_advance_source([](uint32_t c) { return c == 'A' ? 5 : -1; });
  struct PixelHost : HostInterface {
    bool hd_font_mode(DojaRuntime&) override { return false; }
  } host;
  u.rt.set_host(&host);
  EXPECT_EQ(canvas_text_width(u.rt, "A\xE3\x81\x82 "), 23);
  u.rt.set_host(nullptr);
  set_pixel_advance_source(nullptr);
}

// A scene through every drawing row and primitive, compared with golden hashes
// of the canvas and both text layers.
TEST(Canvas, GoldenScenes) {
  TestRuntime t;
  clear_canvas(t, 0xFF000000u);
  for (size_t i = 0; i < t.rt.text_layer.size(); ++i) t.rt.text_layer[i] = (i % 7 == 0) ? 0xC0604020u : 0;
  for (size_t i = 0; i < t.rt.hd_text_layer.size(); ++i) t.rt.hd_text_layer[i] = (i % 11 == 0) ? 0x80402010u : 0;
  mark_hd_rows_written(t.rt, 0, 240);
  const int32_t s = t.screen;
  // Backdrop bands.
  for (int i = 0; i < 12; ++i) {
    t.gfx("setColor", {s, t.gfx("getColorOfRGB", {i * 20, 255 - i * 20, (i * 53) & 255})});
    t.gfx("fillRect", {s, 0, i * 20, 240, 20});
  }
  const int32_t sprite = t.gif_image(small_gif(16, 12, 4, 5));
  const int32_t tile = t.gif_image(small_gif(9, 7, 8));
  t.gfx("setOrigin", {s, -4, 3});
  for (int f = 0; f < 4; ++f) {
    t.gfx("setFlipMode", {s, f});
    t.gfx("drawImage", {s, sprite, 10 + f * 20, 10}, "(Lcom/nttdocomo/ui/Image;II)V");
    t.gfx("drawImage", {s, sprite, 10 + f * 20, 30, 3, 2, 10, 8}, "(Lcom/nttdocomo/ui/Image;IIIIII)V");
    t.gfx("drawScaledImage", {s, tile, 10 + f * 50, 50, 40, 21, 1, 1, 7, 5});
    t.gfx("drawScaledImage", {s, sprite, 100 + f * 12, 10, 8, 6, 0, 0, 16, 12});
  }
  t.gfx("setFlipMode", {s, 0});
  t.gfx("setOrigin", {s, 0, 0});
  t.gfx("setColor", {s, 0xFFFFFF});
  t.gfx("drawRect", {s, 5, 80, 100, 40});
  t.gfx("drawRect", {s, 230, 230, 30, 30});  // clipped at the edges
  t.gfx("fillRect", {s, -10, 130, 30, 15});
  // Palette changes recolour the image.
  const int32_t pal = t.call("com/nttdocomo/ui/PalettedImage", "getPalette", {sprite});
  t.call("com/nttdocomo/ui/Palette", "setEntry", {pal, 0, 0x00FF8000});
  t.call("com/nttdocomo/ui/PalettedImage", "setPalette", {sprite, pal});
  t.gfx("drawScaledImage", {s, sprite, 120, 120, 64, 48, 0, 0, 16, 12});
  t.call("com/nttdocomo/ui/Image", "setTransparentEnabled", {sprite, 0});
  t.gfx("drawImage", {s, sprite, 200, 120}, "(Lcom/nttdocomo/ui/Image;II)V");
  // Off-screen image with text layers drawn flipped and scaled.
  const int32_t off = t.call("com/nttdocomo/ui/Image", "createImage", {20, 10});
  t.gfx("setColor", {off + 1, 0x3366CC});
  t.gfx("fillRect", {off + 1, 2, 2, 16, 6});
  t.gfx("drawString", {off + 1, t.string("x"), 0, 9});  // gives the image its text layers
  std::fill(t.image(off).text.begin(), t.image(off).text.end(), 0u);  // glyphs are not this test's
  std::fill(t.image(off).hd_text.begin(), t.image(off).hd_text.end(), 0u);
  for (size_t i = 0; i < t.image(off).text.size(); i += 3) t.image(off).text[i] = 0xFF10E010u;
  for (size_t i = 0; i < t.image(off).hd_text.size(); i += 5) t.image(off).hd_text[i] = 0xC0C00000u;
  t.call("com/nttdocomo/ui/Image", "setTransparentEnabled", {off, 1});
  t.call("com/nttdocomo/ui/Image", "setTransparentColor", {off, 0x000000});
  t.gfx("setFlipMode", {s, 1});
  t.gfx("drawScaledImage", {s, off, 20, 160, 45, 25, 0, 0, 20, 10});
  t.gfx("setFlipMode", {s, 0});
  t.gfx("drawImage", {s, off, 150, 200}, "(Lcom/nttdocomo/ui/Image;II)V");
  // Native paths with alpha.
  canvas_fill_rect(t.rt, 30, 100, 90, 50, 0x80FFFFFFu);
  canvas_draw_rect(t.rt, 28, 98, 94, 54, 0xC0FF0000u);
  canvas_fill_rect(t.rt, 180, 20, 40, 40, 0xFF000080u);

  check_golden("canvas.txt", "scene_canvas", fnv64(t.rt.canvas), &t.rt.canvas, 240, 240);
  check_golden("canvas.txt", "scene_text", fnv64(t.rt.text_layer));
  check_golden("canvas.txt", "scene_hd_text", fnv64(t.rt.hd_text_layer));
  std::vector<uint32_t> flat(57600);
  for (size_t i = 0; i < flat.size(); ++i) flat[i] = flatten_pixel(t.rt.canvas[i], t.rt.text_layer[i]);
  check_golden("canvas.txt", "scene_flat", fnv64(flat), &flat, 240, 240);
}

// Text layers made at one HD scale are never written at another.
TEST(Canvas, ImageTextLayersKeepTheirScale) {
  TestRuntime t;
  const int32_t img = t.call("com/nttdocomo/ui/Image", "createImage", {5, 4});
  t.gfx("drawString", {img + 1, t.string("a"), 0, 3});
  ASSERT_EQ(t.image(img).hd_text.size(), 5u * 4 * 9);
  std::fill(t.image(img).hd_text.begin(), t.image(img).hd_text.end(), 0x11111111u);
  t.rt.hd_scale = 4;
  t.rt.hd_text_layer.assign(960 * 960, 0);
  t.gfx("setColor", {img + 1, 0xFFFFFF});
  t.gfx("fillRect", {img + 1, 0, 0, 5, 4});  // base and 1x layer only
  EXPECT_EQ(t.image(img).hd_text[0], 0x11111111u);
  t.gfx("drawImage", {t.screen, img, 0, 0}, "(Lcom/nttdocomo/ui/Image;II)V");
  EXPECT_EQ(t.rt.hd_text_layer[0], 0u);  // the 3x layer is not taken as 4x
  EXPECT_EQ(t.px(0, 0), 0xFFFFFFFFu);
}
