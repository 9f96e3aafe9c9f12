#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "runtime/gfx/canvas.h"
#include "runtime/gfx/font_manager.h"
#include "tests/gfx/gfx_test_util.h"

using namespace gfxtest;
using namespace tovra;

namespace {

// A small deterministic generator.
struct Lcg {
  uint32_t s;
  uint32_t next() {
    s = s * 1664525u + 1013904223u;
    return s ^ (s >> 13);
  }
};

const char* kImg2 = "(Lcom/nttdocomo/ui/Image;II)V";
const char* kImg6 = "(Lcom/nttdocomo/ui/Image;IIIIII)V";

struct Scene : TestRuntime {
  int32_t backdrop = 0, sprite = 0;
  std::vector<uint32_t> out = std::vector<uint32_t>(57600);
  Scene() {
    backdrop = call("com/nttdocomo/ui/Image", "createImage", {240, 240});
    gfx("setColor", {backdrop + 1, 0x204080});
    gfx("fillRect", {backdrop + 1, 0, 0, 240, 240});
    sprite = gif_image(small_gif(16, 8, 3));
    call("com/nttdocomo/ui/Image", "setTransparentEnabled", {sprite, 0});
  }
  void begin() { begin_frame_capture(rt); }
  bool end(float f = 0.25f) { return render_inbetween_for_test(rt, f, out.data()); }
  void draw_backdrop() { gfx("drawImage", {screen, backdrop, 0, 0}, kImg2); }
  void draw_sprite(int x, int y, int cell = 0) { gfx("drawImage", {screen, sprite, x, y, cell * 8, 0, 8, 8}, kImg6); }
  uint32_t o(int x, int y) const { return out[static_cast<size_t>(y) * 240 + static_cast<size_t>(x)]; }
  // Left column of the sprite's cell 0 (index x + 2y at x = 0) in the output.
  bool sprite_at(int x, int y) const { return o(x, y) == small_gif_colour(0) && o(x - 1, y) == 0xFF204080u; }
  const DrawCommand& cmd(size_t i) { return frame_compositor().current_list()[i]; }
};

}  // namespace

// A sprite moving 8 pixels right is drawn part of the way.
TEST(InBetween, MovingSpriteIsInterpolated) {
  Scene s;
  s.begin();
  s.draw_backdrop();
  s.draw_sprite(50, 60);
  EXPECT_FALSE(s.end());  // the first frame has nothing to match
  EXPECT_EQ(frame_compositor().snapshot_canvas(), s.rt.canvas);
  s.begin();
  s.draw_backdrop();
  s.draw_sprite(58, 60);
  ASSERT_TRUE(s.end(0.25f));
  FrameCompositor& fc = frame_compositor();
  EXPECT_TRUE(fc.ready());
  EXPECT_TRUE(fc.moving());
  EXPECT_EQ(fc.present_count(), 1);
  EXPECT_TRUE(s.sprite_at(52, 60));  // floor(8 * 0.25 + 0.5) = 2
  fc.render_inbetween(s.rt, 0.5f);
  std::copy(fc.output_canvas(), fc.output_canvas() + 57600, s.out.begin());
  EXPECT_TRUE(s.sprite_at(54, 60));
  fc.render_inbetween(s.rt, 0.0625f);  // floor(0.5 + 0.5): halves round up
  std::copy(fc.output_canvas(), fc.output_canvas() + 57600, s.out.begin());
  EXPECT_TRUE(s.sprite_at(51, 60));
  fc.render_inbetween(s.rt, 1.0f);
  std::copy(fc.output_canvas(), fc.output_canvas() + 57600, s.out.begin());
  EXPECT_EQ(s.out, s.rt.canvas);  // at 1.0 the in-between is the game's frame
}

// Matching outcomes per kind of change between two frames.
TEST(InBetween, MatchingRules) {
  struct Step {
    const char* name;
    std::function<void(Scene&)> first, second;
    bool ready, moving;
    std::function<void(Scene&)> check;
  };
  auto statics = [](Scene& s, uint32_t colour_of_last) {
    s.draw_backdrop();
    s.gfx("setColor", {s.screen, 0x112233});
    s.gfx("fillRect", {s.screen, 10, 200, 20, 10});
    s.gfx("drawString", {s.screen, s.string("HP"), 10, 190});
    s.gfx("setColor", {s.screen, static_cast<int32_t>(colour_of_last)});
    s.gfx("drawRect", {s.screen, 100, 200, 20, 10});
  };
  const Step steps[] = {
      {"too far: more than 16 across",
       [&](Scene& s) { statics(s, 1); s.draw_sprite(50, 60); },
       [&](Scene& s) { statics(s, 1); s.draw_sprite(67, 60); }, true, false,
       [](Scene& s) {
         EXPECT_FALSE(s.cmd(4).matched);
         EXPECT_TRUE(s.sprite_at(67, 60));
       }},
      {"too far: more than 15 down",
       [&](Scene& s) { statics(s, 1); s.draw_sprite(50, 60); },
       [&](Scene& s) { statics(s, 1); s.draw_sprite(50, 76); }, true, false,
       [](Scene& s) { EXPECT_FALSE(s.cmd(4).matched); }},
      {"16 across, 15 down still match",
       [&](Scene& s) { statics(s, 1); s.draw_sprite(50, 60); },
       [&](Scene& s) { statics(s, 1); s.draw_sprite(66, 75); }, true, true,
       [](Scene& s) {
         EXPECT_EQ(s.cmd(4).prev_x, 50);
         EXPECT_TRUE(s.sprite_at(54, 64));  // 50 + floor(4.5), 60 + floor(15*0.25+0.5)
       }},
      {"changed text and rectangle colour never match",
       [&](Scene& s) { statics(s, 1); },
       [&](Scene& s) {
         s.draw_backdrop();
         s.gfx("setColor", {s.screen, 0x112233});
         s.gfx("fillRect", {s.screen, 10, 200, 20, 10});
         s.gfx("drawString", {s.screen, s.string("MP"), 10, 190});
         s.gfx("setColor", {s.screen, 2});
         s.gfx("drawRect", {s.screen, 100, 200, 20, 10});
       },
       true, false,
       [](Scene& s) {
         EXPECT_TRUE(s.cmd(0).matched);
         EXPECT_TRUE(s.cmd(1).matched);
         EXPECT_FALSE(s.cmd(2).matched);
         EXPECT_FALSE(s.cmd(3).matched);
       }},
      {"all in place: ready, not moving",
       [&](Scene& s) { statics(s, 1); s.draw_sprite(50, 60); },
       [&](Scene& s) { statics(s, 1); s.draw_sprite(50, 60); }, true, false, nullptr},
      {"two parts of one sprite on a backdrop, one moving: neither moves",
       [&](Scene& s) { s.draw_backdrop(); s.draw_sprite(100, 100, 0); s.draw_sprite(104, 100, 1); },
       [&](Scene& s) { s.draw_backdrop(); s.draw_sprite(100, 100, 0); s.draw_sprite(108, 100, 1); }, true, false,
       [](Scene& s) {
         EXPECT_TRUE(s.cmd(2).matched);
         EXPECT_EQ(s.cmd(2).prev_x, 108);
         EXPECT_TRUE(s.sprite_at(100, 100));
       }},
      {"on a backdrop, a moving part next to a new part of the same image stays",
       [&](Scene& s) { s.draw_backdrop(); s.draw_sprite(100, 100, 0); },
       [&](Scene& s) { s.draw_backdrop(); s.draw_sprite(104, 100, 0); s.draw_sprite(112, 100, 1); }, true, false,
       [](Scene& s) {
         EXPECT_TRUE(s.cmd(1).matched);
         EXPECT_EQ(s.cmd(1).prev_x, 104);
         EXPECT_FALSE(s.cmd(2).matched);
       }},
      {"no backdrop: an animated sprite (other source cell) matches nearby",
       [&](Scene& s) {
         s.gfx("setColor", {s.screen, 0x204080});
         s.gfx("fillRect", {s.screen, 0, 0, 240, 240});
         s.draw_sprite(50, 50, 0);
       },
       [&](Scene& s) {
         s.gfx("setColor", {s.screen, 0x204080});
         s.gfx("fillRect", {s.screen, 0, 0, 240, 240});
         s.draw_sprite(53, 52, 1);
       },
       true, true,
       [](Scene& s) {
         EXPECT_EQ(s.cmd(1).prev_x, 50);
         EXPECT_EQ(s.cmd(1).prev_y, 50);
         // Cell 1 starts with index 8 % 8 = 0 as well.
         EXPECT_TRUE(s.sprite_at(51, 51));
       }},
      {"the sprite image was drawn into between the frames",
       [&](Scene& s) { statics(s, 1); s.draw_sprite(50, 60); },
       [&](Scene& s) {
         mark_image_drawn(s.sprite);
         statics(s, 1);
         s.draw_sprite(54, 60);
       },
       true, false, [](Scene& s) { EXPECT_FALSE(s.cmd(4).matched); }},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    Scene s;
    s.begin();
    st.first(s);
    s.end();
    s.begin();
    st.second(s);
    const bool got = s.end();
    EXPECT_EQ(got, st.ready);
    EXPECT_EQ(frame_compositor().ready(), st.ready);
    EXPECT_EQ(frame_compositor().moving(), st.moving);
    if (st.check) st.check(s);
  }
}

// 40 % of the commands must find a partner: 4 of 10 qualify, 3 do not.
TEST(InBetween, ShareOfMatchedCommands) {
  for (int keep : {3, 4}) {
    Scene s;
    for (int frame = 0; frame < 2; ++frame) {
      s.begin();
      for (int i = 0; i < 10; ++i) {
        const bool same = i < keep;
        s.gfx("setColor", {s.screen, same ? i : 1000 * (frame + 1) + i});
        s.gfx("fillRect", {s.screen, 0, i * 24, 240, 24});
      }
      const bool ready = s.end();
      if (frame == 1) {
        EXPECT_EQ(ready, keep == 4) << keep;
      }
    }
  }
}

TEST(Compositor, FrameConditions) {
  // Less than two thirds covered: no matching, the end canvas is the snapshot.
  {
    Scene s;
    for (int frame = 0; frame < 2; ++frame) {
      s.begin();
      s.gfx("setColor", {s.screen, 0x445566});
      s.gfx("fillRect", {s.screen, 0, 0, 240, 159});  // 38,160 pixels
      s.draw_sprite(20 + frame * 2, 20);
      EXPECT_FALSE(s.end());
      EXPECT_EQ(frame_compositor().snapshot_canvas(), s.rt.canvas);
    }
  }
  // Command counts too far apart: no matching.
  {
    Scene s;
    for (int frame = 0; frame < 2; ++frame) {
      s.begin();
      s.draw_backdrop();
      for (int i = 0; i < (frame == 0 ? 1 : 40); ++i) s.draw_sprite(10, 10);
      EXPECT_FALSE(s.end());
    }
  }
  // Not interpolating: finish_frame only rotates the lists.
  {
    Scene s;
    s.begin();
    s.draw_backdrop();
    FrameCompositor& fc = frame_compositor();
    fc.finish_frame(s.rt.canvas.data(), s.rt.text_layer.data(), nullptr, 3, false);
    s.begin();
    s.draw_backdrop();
    fc.finish_frame(s.rt.canvas.data(), s.rt.text_layer.data(), nullptr, 3, false);
    EXPECT_FALSE(fc.ready());
    EXPECT_EQ(fc.present_count(), 4);
    EXPECT_EQ(fc.previous_list().size(), 1u);
    EXPECT_EQ(fc.current_list().size(), 1u);
  }
}

TEST(Compositor, RecordingLimitsAndGates) {
  Scene s;
  FrameCompositor& fc = frame_compositor();
  // Without capture and without a renderer nothing is recorded.
  s.gfx("fillRect", {s.screen, 0, 0, 5, 5});
  EXPECT_TRUE(fc.recording_list().empty());
  s.begin();
  s.gfx("setColor", {s.screen, 0x00FF00});
  for (int i = 0; i < 2048; ++i) s.gfx("fillRect", {s.screen, 0, 0, 1, 1});
  s.gfx("fillRect", {s.screen, 5, 5, 1, 1});  // the 2,049th: drawn, not recorded
  EXPECT_EQ(fc.recording_list().size(), 2048u);
  EXPECT_EQ(s.px(5, 5), 0xFF00FF00u);
  // Image targets are not recorded; native commands need the recording flag.
  fc.clear_commands();
  fc.set_capture(true);
  s.gfx("fillRect", {s.backdrop + 1, 0, 0, 5, 5});
  canvas_fill_rect(s.rt, 0, 0, 4, 4, 0xFFFFFFFFu);
  s.gfx("drawRect", {s.screen, 0, 0, 4, 4});
  ASSERT_EQ(fc.recording_list().size(), 1u);
  EXPECT_EQ(fc.recording_list()[0].type, kCmdOutline);
  s.begin();
  canvas_fill_rect(s.rt, 1, 2, 3, 4, 0x80FFFFFFu);
  canvas_draw_rect(s.rt, 1, 2, 3, 4, 0x80FFFFFFu);
  canvas_draw_text(s.rt, "ok", 5, 6, 0xFFFFFFFFu, 1);
  ASSERT_EQ(fc.recording_list().size(), 3u);
  EXPECT_EQ(fc.recording_list()[0].type, kCmdNativeFill);
  EXPECT_EQ(fc.recording_list()[1].type, kCmdNativeOutline);
  EXPECT_EQ(fc.recording_list()[2].type, kCmdNativeText);
  EXPECT_EQ(fc.recording_list()[2].flag, 1);
  EXPECT_EQ(fc.covered_area(), 0);  // native fills cover nothing
  // Covered area is clipped to the screen.
  s.gfx("fillRect", {s.screen, -100, -100, 200, 150});
  EXPECT_EQ(fc.covered_area(), 100 * 50);
  // Recorded image commands hold the version at that moment; clearing keeps versions.
  const int32_t v = fc.image_version(s.backdrop);
  s.draw_backdrop();
  EXPECT_EQ(fc.recording_list().back().image_version, v);
  fc.clear_commands();
  EXPECT_EQ(fc.image_version(s.backdrop), v);
  EXPECT_FALSE(fc.capture());
  EXPECT_EQ(fc.present_count(), 4);
  // Native commands are matched in place only.
  s.begin();
  s.draw_backdrop();
  canvas_fill_rect(s.rt, 10, 10, 5, 5, 0xFF00FF00u);
  s.end();
  s.begin();
  s.draw_backdrop();
  canvas_fill_rect(s.rt, 12, 10, 5, 5, 0xFF00FF00u);
  s.end();
  EXPECT_FALSE(s.cmd(1).matched);
}

// The schedule of presents between two game frames.
TEST(InBetween, PresentSchedule) {
  const int64_t t0 = 1'000'000'000;
  auto at = [&](double ms) { return t0 + static_cast<int64_t>(ms * 1e6); };
  struct Want {
    double ms;
    bool present, inbetween;
    float factor;
  };
  auto run = [&](int start_count, bool moving, int limit, double upper, std::vector<Want> wants) {
    // A matched, moving frame: present count 1 after its frame end.
    Scene s;
    s.begin();
    s.draw_backdrop();
    s.draw_sprite(10, 10);
    s.end();
    s.begin();
    s.draw_backdrop();
    s.draw_sprite(moving ? 14 : 10, 10);
    s.end();
    FrameCompositor& g = frame_compositor();
    g.set_present_count(start_count);
    g.mark_presented(t0);
    for (const Want& w : wants) {
      PresentStep st = g.next_present(limit, upper, at(w.ms));
      EXPECT_EQ(st.present, w.present) << w.ms;
      EXPECT_EQ(st.inbetween, w.inbetween) << w.ms;
      if (st.inbetween) {
        EXPECT_FLOAT_EQ(st.factor, w.factor) << w.ms;
        EXPECT_GE(st.factor, 0.25f);
        EXPECT_LE(st.factor, 1.0f);
      }
    }
  };
  // Without a battle session: 14, 28.5 and 43 ms; the last shows the real frame.
  run(1, true, 4, 52,
      {{10, false, false, 0}, {14, true, true, 29.5f / 62}, {20, false, false, 0}, {30, true, true, 45.5f / 62},
       {45, true, false, 0}, {50, false, false, 0}});
  // With a session: one in-between frame, then the real frame; nothing at 35 ms.
  run(1, true, 3, 35, {{14, true, true, 29.5f / 62}, {34, true, false, 0}, {40, false, false, 0}});
  run(1, true, 3, 35, {{35, false, false, 0}});
  // The factor never leaves 0.25..1.
  run(0, true, 4, 52, {{0, true, true, 0.25f}});
  run(1, true, 4, 52, {{51, true, true, 1.0f}});
  // Matched but not moving: presents show the game's frame.
  run(1, false, 4, 52, {{14, true, false, 0}});
  // A frame that did not qualify is presented once (count 4).
  run(4, true, 4, 52, {{20, false, false, 0}});
}

// The HD snapshot: taken at lock, restored under every in-between frame; an
// HD layer whose scale is outside 2..4 is read as missing.
TEST(Compositor, HdSnapshot) {
  Scene s;
  s.fill_text_layers(0x80102030u);
  s.begin();
  s.draw_backdrop();  // clears the text under it
  s.draw_sprite(20, 20);
  s.end();
  s.fill_text_layers(0x40404040u);
  s.begin();  // the snapshot holds 0x40404040 everywhere
  s.draw_backdrop();
  s.draw_sprite(24, 20);
  ASSERT_TRUE(s.end());
  FrameCompositor& fc = frame_compositor();
  fc.render_inbetween(s.rt, 0.5f);
  EXPECT_EQ(fc.output_hd()[0], 0u);  // the replayed backdrop cleared it
  EXPECT_EQ(fc.scale(), 3);
  std::vector<uint32_t> small_hd(57600, 0x11111111u);
  fc.lock_snapshot(s.rt.canvas.data(), s.rt.text_layer.data(), small_hd.data(), 1);
  EXPECT_EQ(fc.scale(), 2);
  fc.finish_frame(s.rt.canvas.data(), s.rt.text_layer.data(), small_hd.data(), 1, false);
  fc.render_inbetween(s.rt, 0.5f);
  EXPECT_EQ(fc.output_hd()[480 * 480 - 1], 0u);
}

// An in-between frame over a snapshot without HD text: text drawn in the
// frame reaches the HD output and an opaque sprite drawn after it clears
// its cells, exactly as drawing the frame at the in-between positions does.
TEST(InBetween, HdOutputOverAnEmptySnapshot) {
  Scene s;
  const int32_t label = s.string("AB");
  s.begin();
  s.draw_backdrop();
  s.draw_sprite(60, 72);
  s.end();
  s.begin();  // the snapshot's HD layer is empty
  s.draw_backdrop();
  s.gfx("drawString", {s.screen, label, 58, 80});
  s.draw_sprite(64, 72);
  ASSERT_TRUE(s.end(0.5f));
  FrameCompositor& fc = frame_compositor();
  const size_t hd_size = s.rt.hd_text_layer.size();
  for (int round = 0; round < 2; ++round) {  // the second starts from a used HD output
    fc.render_inbetween(s.rt, 0.5f);
    std::vector<uint32_t> hd(fc.output_hd(), fc.output_hd() + hd_size);
    std::vector<uint32_t> text(fc.output_text(), fc.output_text() + 57600);
    std::vector<uint32_t> base(fc.output_canvas(), fc.output_canvas() + 57600);
    // The same frame drawn directly with the sprite half-way.
    s.draw_backdrop();
    s.gfx("drawString", {s.screen, label, 58, 80});
    s.draw_sprite(62, 72);
    EXPECT_EQ(hd, s.rt.hd_text_layer) << "round " << round;
    EXPECT_EQ(text, s.rt.text_layer) << "round " << round;
    EXPECT_EQ(base, s.rt.canvas) << "round " << round;
    EXPECT_TRUE(std::any_of(hd.begin(), hd.end(), [](uint32_t v) { return v != 0; })) << "no text in the HD output";
  }
}

// Unscaled blits write whole rows through a transparency mask: keyed and
// opaque paletted rows, ARGB rows with a key colour and with transparent
// pixels, ARGB rows whose key colour is set but not enabled, over text
// layers, agree pixel for pixel with the same blits made
// one column at a time through the per-pixel path (a mirrored column of one
// pixel is the column itself).
TEST(Canvas, RowBlitsMatchColumnBlits) {
  TestRuntime t;
  for (size_t i = 0; i < t.rt.text_layer.size(); ++i) t.rt.text_layer[i] = (i % 5 == 0) ? 0x80402010u : 0;
  for (size_t i = 0; i < t.rt.hd_text_layer.size(); ++i) t.rt.hd_text_layer[i] = (i % 3 == 0) ? 0x40201008u : 0;
  mark_hd_rows_written(t.rt, 0, 240);
  const int32_t keyed = t.gif_image(small_gif(16, 12, 4, 5));
  const int32_t argb = t.call("com/nttdocomo/ui/Image", "createImage", {12, 10});
  for (size_t i = 0; i < t.image(argb).pixels.size(); ++i)
    t.image(argb).pixels[i] = i % 7 == 0 ? 0x00FFFFFFu : (i % 4 == 0 ? 0xFF123456u : 0xFF000000u + i * 77);
  t.call("com/nttdocomo/ui/Image", "setTransparentEnabled", {argb, 1});
  t.call("com/nttdocomo/ui/Image", "setTransparentColor", {argb, 0x123456});
  // The same pixels with the key colour set but not enabled: only the
  // transparent pixels stay out.
  const int32_t unkeyed = t.call("com/nttdocomo/ui/Image", "createImage", {12, 10});
  t.image(unkeyed).pixels = t.image(argb).pixels;
  t.call("com/nttdocomo/ui/Image", "setTransparentColor", {unkeyed, 0x123456});
  TestRuntime u;
  u.rt.text_layer = t.rt.text_layer;
  u.rt.hd_text_layer = t.rt.hd_text_layer;
  mark_hd_rows_written(u.rt, 0, 240);
  const int32_t keyed_u = u.gif_image(small_gif(16, 12, 4, 5));
  const int32_t argb_u = u.call("com/nttdocomo/ui/Image", "createImage", {12, 10});
  u.image(argb_u).pixels = t.image(argb).pixels;
  u.call("com/nttdocomo/ui/Image", "setTransparentEnabled", {argb_u, 1});
  u.call("com/nttdocomo/ui/Image", "setTransparentColor", {argb_u, 0x123456});
  const int32_t unkeyed_u = u.call("com/nttdocomo/ui/Image", "createImage", {12, 10});
  u.image(unkeyed_u).pixels = t.image(argb).pixels;
  u.call("com/nttdocomo/ui/Image", "setTransparentColor", {unkeyed_u, 0x123456});
  u.gfx("setFlipMode", {u.screen, 1});
  enum Source { kKeyed, kArgb, kUnkeyed };
  struct Blit {
    Source source;
    int x, y, sx, sy, w, h;
  };
  const Blit blits[] = {{kKeyed, 10, 10, 0, 0, 16, 12},  {kKeyed, -5, 30, 2, 1, 12, 9},    {kArgb, 100, 40, 0, 0, 12, 10},
                        {kArgb, 232, 50, 1, 0, 11, 10},  {kKeyed, 50, 235, 0, 0, 16, 12},  {kArgb, 70, 70, -3, 2, 14, 6},
                        {kUnkeyed, 130, 90, 0, 0, 12, 10}};
  const int32_t t_src[] = {keyed, argb, unkeyed}, u_src[] = {keyed_u, argb_u, unkeyed_u};
  for (const Blit& b : blits) {
    t.gfx("drawImage", {t.screen, t_src[b.source], b.x, b.y, b.sx, b.sy, b.w, b.h}, kImg6);
    for (int c = 0; c < b.w; ++c)
      u.gfx("drawImage", {u.screen, u_src[b.source], b.x + c, b.y, b.sx + c, b.sy, 1, b.h}, kImg6);
  }
  EXPECT_EQ(t.rt.canvas, u.rt.canvas);
  EXPECT_EQ(t.rt.text_layer, u.rt.text_layer);
  EXPECT_EQ(t.rt.hd_text_layer, u.rt.hd_text_layer);
}

// Scaled and mirrored blits of a paletted image write whole rows from the
// indices picked by column; an ARGB image of the same colours (alpha 0 where
// the index is keyed) goes pixel by pixel. Both give the same layers: for
// enlarged, shrunk and mirrored blits, source rectangles reaching past the
// image and destinations past the screen's edges, over text in both layers,
// with the palette's own alpha ignored and without a palette (magenta).
TEST(Canvas, PalettedRowsMatchArgbPixels) {
  struct Blit {
    int flip, x, y, w, h, sx, sy, sw, sh;
  };
  const Blit blits[] = {
      {0, 10, 10, 24, 18, 0, 0, 12, 9},   {0, 50, 10, 5, 4, 0, 0, 12, 9},     {1, 80, 20, 12, 9, 0, 0, 12, 9},
      {1, 100, 40, 30, 7, 2, 1, 7, 5},     {2, 140, 40, 12, 9, 0, 0, 12, 9},   {3, 150, 70, 17, 13, 1, 2, 9, 6},
      {0, -7, 100, 20, 20, -3, -2, 10, 10}, {1, 228, 120, 25, 11, 4, 0, 12, 9}, {3, 30, 231, 40, 30, 0, 0, 12, 9},
      {1, 60, 150, 36, 9, 9, 0, 8, 9},     {0, 0, 180, 240, 9, 0, 0, 12, 9},   {1, 0, 200, 240, 20, 0, 0, 13, 9},
  };
  for (bool with_palette : {true, false}) {
    SCOPED_TRACE(with_palette ? "palette" : "no palette");
    TestRuntime t, u;
    for (TestRuntime* r : {&t, &u}) {
      for (size_t i = 0; i < r->rt.text_layer.size(); ++i) r->rt.text_layer[i] = (i % 5 == 0) ? 0x80402010u : 0;
      for (size_t i = 0; i < r->rt.hd_text_layer.size(); ++i)
        r->rt.hd_text_layer[i] = (i % 3 == 0) ? 0x40201008u : 0;
      mark_hd_rows_written(r->rt, 0, 240);
    }
    const int32_t pal = t.gif_image(small_gif(12, 9, 4, 5));
    const ImageData& pi = t.image(pal);
    // Palette entries with alpha 0 and other alphas still draw opaque.
    HeapObject& po = t.rt.get(pi.palette_ref);
    ASSERT_NE(po.palette, nullptr);
    for (int i = 0; i < 16; ++i) po.palette->entries[static_cast<size_t>(i)] &= (i % 2 == 0) ? 0x00FFFFFF : 0x7FFFFFFF;
    if (!with_palette) t.call("com/nttdocomo/ui/PalettedImage", "setPalette", {pal, 0});
    const int32_t argb = u.call("com/nttdocomo/ui/Image", "createImage", {12, 9});
    std::vector<uint32_t>& px = u.image(argb).pixels;
    for (size_t k = 0; k < px.size(); ++k) {
      const uint8_t idx = pi.indices[k];
      const uint32_t c = with_palette ? static_cast<uint32_t>(po.palette->entries[idx]) : 0xFFFF00FFu;
      px[k] = idx == 5 ? 0x00000000u : c | 0xFF000000u;
    }
    for (const Blit& b : blits) {
      t.gfx("setFlipMode", {t.screen, b.flip});
      u.gfx("setFlipMode", {u.screen, b.flip});
      t.gfx("drawScaledImage", {t.screen, pal, b.x, b.y, b.w, b.h, b.sx, b.sy, b.sw, b.sh});
      u.gfx("drawScaledImage", {u.screen, argb, b.x, b.y, b.w, b.h, b.sx, b.sy, b.sw, b.sh});
    }
    EXPECT_EQ(t.rt.canvas, u.rt.canvas);
    EXPECT_EQ(t.rt.text_layer, u.rt.text_layer);
    EXPECT_EQ(t.rt.hd_text_layer, u.rt.hd_text_layer);
  }
}

namespace {

// The frame drawn in a lock into a and outside one into b gives the same layers.
template <typename Frame>
void expect_lock_changes_nothing(TestRuntime& a, TestRuntime& b, Frame frame) {
  frame(a, true);
  frame(b, false);
  EXPECT_EQ(a.rt.hd_text_layer, b.rt.hd_text_layer);
  EXPECT_EQ(a.rt.text_layer, b.rt.text_layer);
  EXPECT_EQ(a.rt.canvas, b.rt.canvas);
}

}  // namespace

// Drawing between Graphics.lock and unlock, where rows without HD text are
// noted and their clears skipped, gives the layers that the same drawing
// gives outside a lock: HD text from before the lock and from text drawn
// in the frame is cleared wherever opaque drawing covers it.
TEST(Canvas, DrawingInALockClearsHdTextAsOutside) {
  TestRuntime a, b;
  for (TestRuntime* t : {&a, &b}) {
    for (size_t i = 0; i < 720 * 300; ++i) t->rt.hd_text_layer[i] = (i % 13 == 0) ? 0x80808080u : 0;
    mark_hd_rows_written(t->rt, 0, 100);
  }
  auto frame = [](TestRuntime& t, bool locked) {
    const int32_t sprite = t.gif_image(small_gif(16, 8, 3));
    t.call("com/nttdocomo/ui/Image", "setTransparentEnabled", {sprite, 0});
    const int32_t label = t.string("HD text");
    if (locked) t.gfx("lock", {t.screen});
    t.gfx("setColor", {t.screen, 0x336699});
    t.gfx("fillRect", {t.screen, 0, 40, 240, 20});  // over HD text from before the lock
    t.gfx("drawImage", {t.screen, sprite, 30, 90, 0, 0, 8, 8}, kImg6);
    t.gfx("drawString", {t.screen, label, 20, 180});
    t.gfx("drawImage", {t.screen, sprite, 24, 168, 0, 0, 16, 8}, kImg6);  // over the new text
    t.gfx("fillRect", {t.screen, 60, 170, 30, 6});
    t.gfx("drawRect", {t.screen, 100, 160, 40, 30});
    if (locked) t.gfx("unlock", {t.screen}, "(Z)V");
  };
  expect_lock_changes_nothing(a, b, frame);
  EXPECT_EQ(a.hd(0, 45 * 3), 0u);
  EXPECT_TRUE(std::any_of(a.rt.hd_text_layer.begin() + 720 * 3 * 170, a.rt.hd_text_layer.begin() + 720 * 3 * 190,
                          [](uint32_t v) { return v != 0; }));
}

// Text drawn in a lock takes exactly the rows it reaches off the lock's note
// of empty rows, in both text layers, and an opaque span over a whole row
// puts that row back: for text at the screen's edges, glyphs the font lacks,
// shadowed native text and an image with text (scaled, and unscaled through
// the row path), narrow opaque drawing over the text clears the same cells as
// outside a lock.
TEST(Canvas, HdTextRowsInALockAreClearedAsOutside) {
  font_manager().load_fonts("", "");
  struct Case {
    const char* name;
    // 0 drawString, 1 shadowed native text, 2 scaled image with text, 3 the
    // image unscaled with its 1x text only (the row path's source text)
    int kind;
    int x, y;
    const char* text;
    int bar_y;  // top of eight opaque whole rows drawn over part of the text
  };
  const Case cases[] = {
      {"string", 0, 30, 120, "Ag\xE6\xBC\xA2", 114}, {"top edge", 0, 10, 3, "Agj", 3},
      {"bottom edge", 0, 10, 239, "gyj", 233},         {"no glyph", 0, 60, 80, "\xEE\x80\x80\xEE\x80\x81", 74},
      {"shadowed", 1, 40, 150, "Agj", 144},            {"image", 2, 50, 60, "gj", 54},
      {"unscaled image", 3, 70, 200, "gj", 196},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestRuntime a, b;
    auto frame = [&c](TestRuntime& t, bool locked) {
      for (size_t i = 720 * 3 * 200; i < 720 * 3 * 210; ++i) t.rt.hd_text_layer[i] = i % 7 == 0 ? 0x80808080u : 0;
      mark_hd_rows_written(t.rt, 200, 210);
      const int32_t sprite = t.gif_image(small_gif(16, 8, 3));
      t.call("com/nttdocomo/ui/Image", "setTransparentEnabled", {sprite, 0});
      const int32_t bar = t.call("com/nttdocomo/ui/Image", "createImage", {240, 8});
      const int32_t label = t.string(c.text);
      const int32_t off = t.call("com/nttdocomo/ui/Image", "createImage", {40, 20});
      if (c.kind >= 2) {
        const int32_t og = t.call("com/nttdocomo/ui/Image", "getGraphics", {off});
        t.gfx("drawString", {og, label, 2, 19});  // reaches the image's last row
        if (c.kind == 3) t.image(off).hd_text.clear();
      }
      auto draw = [&] {
        if (c.kind == 0) t.gfx("drawString", {t.screen, label, c.x, c.y});
        if (c.kind == 1) canvas_draw_text(t.rt, c.text, c.x, c.y, 0xFFFFFFFFu, 1);
        if (c.kind == 2) t.gfx("drawScaledImage", {t.screen, off, c.x, c.y - 30, 80, 40, 0, 0, 40, 20});
        if (c.kind == 3) t.gfx("drawImage", {t.screen, off, c.x, c.y - 15}, kImg2);
      };
      if (locked) t.gfx("lock", {t.screen});
      t.gfx("setColor", {t.screen, 0x336699});
      t.gfx("fillRect", {t.screen, 0, 0, 240, 240});  // every row empty again
      draw();
      t.gfx("fillRect", {t.screen, c.x + 1, 0, 5, 240});
      for (int y = c.y - 40; y < c.y + 16; y += 8)
        t.gfx("drawImage", {t.screen, sprite, c.x + 9, y, 0, 0, 4, 8}, kImg6);
      draw();
      t.gfx("drawImage", {t.screen, bar, 0, c.bar_y}, kImg2);  // whole rows: back on the note
      t.gfx("fillRect", {t.screen, c.x + 14, 0, 3, 240});
      if (locked) t.gfx("unlock", {t.screen}, "(Z)V");
    };
    expect_lock_changes_nothing(a, b, frame);
    auto inked = [](const std::vector<uint32_t>& layer) {
      return std::any_of(layer.begin(), layer.end(), [](uint32_t v) { return v != 0; });
    };
    EXPECT_TRUE(inked(a.rt.text_layer)) << "no text left to compare";
    if (c.kind != 3) {
      EXPECT_TRUE(inked(a.rt.hd_text_layer)) << "no HD text left to compare";
    }
  }
}

// The note of rows without HD text outlives the lock that read it: text
// drawn between two frames (through a Graphics row, native text, an image
// with HD text, or written straight into the layer and marked) takes its
// rows off the note, so opaque drawing in the next lock clears it as
// drawing outside any lock does.
TEST(Canvas, HdTextDrawnBetweenFramesIsClearedInTheNextLock) {
  font_manager().load_fonts("", "");
  struct Case {
    const char* name;
    int kind;  // 0 drawString, 1 native text, 2 image with HD text, 3 written and marked
    int x, y;
  };
  const Case cases[] = {{"string", 0, 30, 120}, {"native text", 1, 40, 150}, {"image", 2, 50, 60},
                        {"written", 3, 70, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestRuntime a, b;
    auto frame = [&c](TestRuntime& t, bool locked) {
      const int32_t sprite = t.gif_image(small_gif(16, 8, 3));
      t.call("com/nttdocomo/ui/Image", "setTransparentEnabled", {sprite, 0});
      const int32_t label = t.string("Agj");
      const int32_t off = t.call("com/nttdocomo/ui/Image", "createImage", {40, 20});
      const int32_t og = t.call("com/nttdocomo/ui/Image", "getGraphics", {off});
      t.gfx("drawString", {og, label, 2, 15});
      // A frame that leaves every row without HD text.
      if (locked) t.gfx("lock", {t.screen});
      t.gfx("setColor", {t.screen, 0x336699});
      t.gfx("fillRect", {t.screen, 0, 0, 240, 240});
      if (locked) t.gfx("unlock", {t.screen}, "(Z)V");
      // Between the frames.
      if (c.kind == 0) t.gfx("drawString", {t.screen, label, c.x, c.y});
      if (c.kind == 1) canvas_draw_text(t.rt, "Agj", c.x, c.y, 0xFFFFFFFFu, 1);
      if (c.kind == 2) t.gfx("drawScaledImage", {t.screen, off, c.x, c.y - 30, 80, 40, 0, 0, 40, 20});
      if (c.kind == 3) {
        for (int r = (c.y - 10) * 3; r < c.y * 3; ++r)
          for (int k = c.x * 3; k < (c.x + 30) * 3; ++k) t.rt.hd_text_layer[static_cast<size_t>(r) * 720 + k] = 0x80808080u;
        mark_hd_rows_written(t.rt, c.y - 10, c.y);
      }
      if (locked) t.gfx("lock", {t.screen});
      t.gfx("fillRect", {t.screen, c.x + 1, 0, 5, 240});
      for (int y = c.y - 40; y < c.y + 16; y += 8)
        t.gfx("drawImage", {t.screen, sprite, c.x + 9, y, 0, 0, 4, 8}, kImg6);
      if (locked) t.gfx("unlock", {t.screen}, "(Z)V");
    };
    expect_lock_changes_nothing(a, b, frame);
    EXPECT_TRUE(std::any_of(a.rt.hd_text_layer.begin(), a.rt.hd_text_layer.end(), [](uint32_t v) { return v != 0; }))
        << "no HD text left to compare";
  }
}

// At f = 1.0 every command is replayed where the game drew it, so the
// in-between's three layers are the game's: over 1x and HD text left from
// the frame before, with sprites, fills and whole rows of opaque drawing
// over text from before the lock and from this frame (the replay notes its
// own text layer's empty rows and must take written ones off).
TEST(InBetween, ReplayAtOneGivesTheGamesLayers) {
  font_manager().load_fonts("", "");
  Scene s;
  const int32_t a = s.string("Agj old"), b = s.string("new text");
  const int32_t wide = s.call("com/nttdocomo/ui/Image", "createImage", {240, 6});
  auto frame = [&](int shift) {
    s.begin();
    s.gfx("setColor", {s.screen, 0x102030});
    s.gfx("fillRect", {s.screen, 0, 0, 240, 160});  // most of the screen, so that it matches
    s.gfx("drawString", {s.screen, b, 20 + shift, 100});
    for (int y = 80; y < 130; y += 8) s.draw_sprite(30 + shift, y);
    s.gfx("fillRect", {s.screen, 24 + shift, 90, 5, 40});
    s.gfx("drawImage", {s.screen, wide, 0, 95}, kImg2);  // whole rows over this frame's text
    s.gfx("drawImage", {s.screen, wide, 0, 196}, kImg2);  // and over the last frame's
    s.draw_sprite(60 + shift, 190);
    s.gfx("drawString", {s.screen, a, 40, 205 - shift});
    return s.end(1.0f);
  };
  s.gfx("drawString", {s.screen, a, 10, 200});  // text from before the first lock
  frame(0);
  ASSERT_TRUE(frame(4));
  ASSERT_TRUE(frame_compositor().moving());
  FrameCompositor& fc = frame_compositor();
  EXPECT_TRUE(std::equal(s.rt.canvas.begin(), s.rt.canvas.end(), fc.output_canvas()));
  EXPECT_TRUE(std::equal(s.rt.text_layer.begin(), s.rt.text_layer.end(), fc.output_text()));
  EXPECT_TRUE(std::equal(s.rt.hd_text_layer.begin(), s.rt.hd_text_layer.end(), fc.output_hd()));
  EXPECT_TRUE(std::any_of(s.rt.text_layer.begin(), s.rt.text_layer.end(), [](uint32_t v) { return v != 0; }));
}

// Over rows where the text layers hold nothing (a lock after a whole-screen
// fill), blits write only the base pixels, several rows a call; the layers
// (with HD text in some of those rows) come out as the same blits give
// outside a lock, where every row goes
// through the transparency mask: paletted images of up to 8, 16, 32, 64 and
// 256 colours (the wide lookup changes with the highest index), keyed and
// not, every flip mode, vertically scaled, clipped at the screen's edges and
// with source rectangles reaching past the image, ARGB images with a key.
TEST(Canvas, BlitsOverEmptyTextRowsMatchMaskedBlits) {
  struct Blit {
    int colours, transparent, flip, x, y, w, h, sx, sy, sw, sh;
  };
  const Blit blits[] = {
      {8, -1, 0, 10, 10, 20, 12, 0, 0, 20, 12},    {9, 0, 0, 40, 10, 20, 12, 0, 0, 20, 12},
      {16, 3, 2, 70, 10, 20, 12, 0, 0, 20, 12},    {17, 16, 0, 100, 10, 20, 12, 0, 0, 20, 12},
      {32, 0, 1, 130, 10, 20, 12, 0, 0, 20, 12},   {33, -1, 3, 160, 10, 20, 12, 0, 0, 20, 12},
      {64, 63, 0, 190, 10, 20, 12, 0, 0, 20, 12},  {65, 64, 2, 10, 40, 20, 12, 0, 0, 20, 12},
      {256, 255, 0, 40, 40, 20, 12, 0, 0, 20, 12}, {256, -1, 2, 70, 40, 20, 25, 0, 0, 20, 12},
      {16, 0, 0, 100, 40, 20, 5, 0, 0, 20, 12},    {16, 5, 0, -6, 80, 20, 12, 0, 0, 20, 12},
      {32, 1, 2, 230, 80, 20, 12, 0, 0, 20, 12},   {8, 2, 0, 30, 232, 20, 12, 0, 0, 20, 12},
      {16, 0, 2, 60, -5, 20, 12, 0, 0, 20, 12},    {16, 0, 0, 90, 80, 20, 12, -3, -4, 20, 12},
      {16, 0, 2, 120, 80, 20, 12, 2, 3, 20, 12},   {64, -1, 0, 150, 80, 40, 12, 0, 0, 20, 12},
      {0, 0, 0, 10, 120, 20, 12, 0, 0, 20, 12},    {0, 0, 2, 40, 120, 20, 12, 0, 0, 20, 12},
      {0, 1, 0, 70, 120, 20, 12, -2, 5, 20, 12},   {0, -1, 0, 0, 150, 240, 12, 0, 0, 240, 12},
      {256, 7, 0, 0, 170, 240, 12, 0, 0, 240, 12}, {0, 0, 2, 100, 120, 20, 30, 0, 0, 20, 12},
  };
  auto frame = [&](TestRuntime& t, bool locked) {
    std::vector<int32_t> images;
    for (const Blit& b : blits) {
      int32_t ref;
      if (b.colours == 0) {  // ARGB, keyed by colour when transparent >= 0
        ref = t.call("com/nttdocomo/ui/Image", "createImage", {240, 12});
        std::vector<uint32_t>& px = t.image(ref).pixels;
        for (size_t k = 0; k < px.size(); ++k)
          px[k] = k % 9 == 0 ? 0x00FFFFFFu : k % 4 == 0 ? 0xFF123456u : 0xFF000000u + static_cast<uint32_t>(k) * 977;
        if (b.transparent >= 0) {
          t.call("com/nttdocomo/ui/Image", "setTransparentEnabled", {ref, 1});
          t.call("com/nttdocomo/ui/Image", "setTransparentColor", {ref, 0x123456});
        }
      } else {
        ref = t.gif_image(small_gif(240, 12, 8, b.transparent));
        std::vector<uint8_t>& idx = t.image(ref).indices;
        for (size_t k = 0; k < idx.size(); ++k) idx[k] = static_cast<uint8_t>((k * 7 + k / 240) % b.colours);
        if (b.transparent < 0) t.call("com/nttdocomo/ui/Image", "setTransparentEnabled", {ref, 0});
      }
      images.push_back(ref);
    }
    if (locked) t.gfx("lock", {t.screen});
    t.gfx("setColor", {t.screen, 0x336699});
    t.gfx("fillRect", {t.screen, 0, 0, 240, 240});
    // HD text written straight into rows whose 1x text is empty: blits
    // there clear the HD cells under their opaque pixels.
    for (int r = 14 * 3; r < 50 * 3; ++r)
      for (int k = 0; k < 720; k += 2) t.rt.hd_text_layer[static_cast<size_t>(r) * 720 + static_cast<size_t>(k)] = 0x80808080u;
    mark_hd_rows_written(t.rt, 14, 50);
    for (size_t k = 0; k < std::size(blits); ++k) {
      const Blit& b = blits[k];
      t.gfx("setFlipMode", {t.screen, b.flip});
      t.gfx("drawScaledImage", {t.screen, images[k], b.x, b.y, b.w, b.h, b.sx, b.sy, b.sw, b.sh});
    }
    if (locked) t.gfx("unlock", {t.screen}, "(Z)V");
  };
  TestRuntime a, b;
  expect_lock_changes_nothing(a, b, frame);
  // Every blit left its mark.
  for (const Blit& bl : blits) {
    bool drawn = false;
    for (int y = std::max(bl.y, 0); y < std::min(bl.y + bl.h, 240); ++y)
      for (int x = std::max(bl.x, 0); x < std::min(bl.x + bl.w, 240); ++x) drawn = drawn || a.px(x, y) != 0xFF336699u;
    EXPECT_TRUE(drawn) << bl.x << "," << bl.y;
  }
}

namespace {

// The matching rules read plainly: every pass scans the previous list in
// order for each command.
struct PlainMatch {
  std::vector<int32_t> prev_x, prev_y;
  std::vector<uint8_t> matched;
  bool ready = false, moving = false;
};

PlainMatch plain_match(const std::vector<DrawCommand>& C, const std::vector<DrawCommand>& P) {
  const int32_t nc = static_cast<int32_t>(C.size()), np = static_cast<int32_t>(P.size());
  PlainMatch r;
  r.prev_x.assign(C.size(), 0);
  r.prev_y.assign(C.size(), 0);
  r.matched.assign(C.size(), 0);
  std::vector<uint8_t> taken(P.size(), 0);
  int32_t count = 0;
  auto take = [&](int32_t i, int32_t j) {
    taken[static_cast<size_t>(j)] = 1;
    r.prev_x[static_cast<size_t>(i)] = P[static_cast<size_t>(j)].x;
    r.prev_y[static_cast<size_t>(i)] = P[static_cast<size_t>(j)].y;
    r.matched[static_cast<size_t>(i)] = 1;
    ++count;
  };
  for (int32_t i = 0; i < nc; ++i) {
    int32_t best = -1;
    for (int32_t j = 0; j < np; ++j) {
      const DrawCommand &a = C[static_cast<size_t>(i)], &b = P[static_cast<size_t>(j)];
      if (taken[static_cast<size_t>(j)] || a.x != b.x || a.y != b.y || !draw_commands_equal(a, b)) continue;
      if (best < 0 || std::abs(i - j) < std::abs(i - best)) best = j;
    }
    if (best >= 0) take(i, best);
  }
  auto nearest = [&](int32_t i, int32_t mx, int32_t my, auto fits) {
    int32_t best = -1, best_score = 0;
    for (int32_t j = 0; j < np; ++j) {
      const DrawCommand &a = C[static_cast<size_t>(i)], &b = P[static_cast<size_t>(j)];
      const int32_t dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
      if (taken[static_cast<size_t>(j)] || dx > mx || dy > my || !fits(a, b)) continue;
      const int32_t score = (dx + dy) * 16 + std::min(std::abs(i - j), 15);
      if (best < 0 || score < best_score) {
        best = j;
        best_score = score;
      }
    }
    return best;
  };
  for (int32_t i = 0; i < nc; ++i) {
    if (r.matched[static_cast<size_t>(i)] || C[static_cast<size_t>(i)].type > kCmdString) continue;
    const int32_t j = nearest(i, 16, 15, [](const DrawCommand& a, const DrawCommand& b) { return draw_commands_equal(a, b); });
    if (j >= 0) take(i, j);
  }
  const bool backdrop = C[0].type == kCmdImage && P[0].type == kCmdImage && C[0].image_ref == P[0].image_ref &&
                        C[0].image_version == P[0].image_version && C[0].x == 0 && C[0].y == 0 && P[0].x == 0 &&
                        P[0].y == 0 && C[0].w >= 240 && C[0].h >= 240;
  auto small = [](const DrawCommand& c) { return c.w <= 64 && c.h <= 64; };
  for (int32_t i = 0; i < nc; ++i) {
    const DrawCommand& ci = C[static_cast<size_t>(i)];
    const size_t si = static_cast<size_t>(i);
    if (ci.type != kCmdImage || !small(ci)) continue;
    if (backdrop) {
      const int32_t mx = ci.x - r.prev_x[si], my = ci.y - r.prev_y[si];
      if (!r.matched[si] || (mx == 0 && my == 0)) continue;
      for (int32_t n : {i - 1, i + 1}) {
        if (n < 0 || n >= nc) continue;
        const DrawCommand& cn = C[static_cast<size_t>(n)];
        const size_t sn = static_cast<size_t>(n);
        if (cn.type != kCmdImage || cn.image_ref != ci.image_ref || !small(cn)) continue;
        if (std::abs(cn.x - ci.x) > 32 || std::abs(cn.y - ci.y) > 32) continue;
        if (r.matched[sn] && cn.x - r.prev_x[sn] == mx && cn.y - r.prev_y[sn] == my) continue;
        r.prev_x[si] = ci.x;
        r.prev_y[si] = ci.y;
        break;
      }
    } else if (!r.matched[si]) {
      const int32_t j = nearest(i, 10, 6, [&](const DrawCommand& a, const DrawCommand& b) {
        return b.type == kCmdImage && b.image_ref == a.image_ref && b.image_version == a.image_version &&
               b.sw == a.sw && b.sh == a.sh && b.w == a.w && b.h == a.h && small(a);
      });
      if (j >= 0) take(i, j);
    }
  }
  for (size_t i = 0; i < C.size(); ++i)
    if (r.matched[i] && (C[i].x != r.prev_x[i] || C[i].y != r.prev_y[i])) r.moving = true;
  r.ready = count * 5 >= nc * 2;
  return r;
}

}  // namespace

// The compositor's matching gives what the plain reading of its rules gives,
// over a run of frames in which commands stay, move by up to 20 pixels,
// change what they draw, come and go, repeat one another at one place and
// cross the screen's edges; frames that are not matched (too little
// covered, a frame count too far off, the lists dropped) come between.
TEST(InBetween, MatchingAgreesWithAPlainReading) {
  Lcg rng{2026};
  std::vector<uint32_t> canvas(57600, 0), text(57600, 0);
  FrameCompositor fc;
  std::vector<DrawCommand> last;
  auto pick = [&](uint32_t n) { return static_cast<int32_t>(rng.next() % n); };
  auto fresh = [&] {
    DrawCommand c;
    c.type = static_cast<uint8_t>(pick(10) < 6 ? kCmdImage : pick(7));
    c.x = pick(280) - 20;
    c.y = pick(280) - 20;
    if (c.type == kCmdImage) {
      c.image_ref = 5 + pick(2);
      c.image_version = pick(4) == 0;
      c.sx = 16 * pick(3);
      c.sw = c.sh = pick(5) == 0 ? 8 : 16;
      c.w = c.h = pick(8) == 0 ? 70 : c.sw;
    } else if (c.type == kCmdString || c.type == kCmdNativeText) {
      c.text = pick(2) ? "HP" : "MP";
      c.colour = 0xFF000000u | static_cast<uint32_t>(pick(2));
      c.flag = static_cast<uint8_t>(c.type == kCmdNativeText ? pick(2) : 1);
    } else {
      c.w = 10 + 10 * pick(2);
      c.h = 10;
      c.colour = 0xFF000000u | static_cast<uint32_t>(pick(2));
    }
    return c;
  };
  int runs = 0, moved = 0;
  for (int frame = 0; frame < 240; ++frame) {
    std::vector<DrawCommand> cmds;
    const bool with_backdrop = frame % 5 != 0;
    if (with_backdrop) {
      DrawCommand b;
      b.type = kCmdImage;
      b.image_ref = 9;
      b.w = b.h = b.sw = b.sh = 240;
      cmds.push_back(b);
    }
    for (const DrawCommand& p : last) {
      if (p.image_ref == 9) continue;
      const int32_t fate = pick(10);
      if (fate == 0) continue;  // gone
      DrawCommand c = p;
      c.prev_x = c.prev_y = 0;
      c.matched = 0;
      if (fate <= 3) {
        c.x += pick(41) - 20;
        c.y += pick(41) - 20;
      } else if (fate == 4) {
        c.x += pick(3) - 1;
      } else if (fate == 5) {
        c = fresh();
      } else if (fate == 6 && c.type == kCmdImage) {
        c.sx = 16 * pick(3);  // another cell of the sheet
      }
      cmds.push_back(c);
      // Drawn twice in one place, next to each other or one apart, so that
      // two candidates can be as near in place and in the list.
      if (pick(12) == 0) cmds.push_back(c);
      if (pick(12) == 0) {
        cmds.push_back(fresh());
        cmds.push_back(c);
      }
    }
    const int32_t add = last.empty() ? 60 : pick(12);
    for (int32_t k = 0; k < add; ++k) cmds.push_back(fresh());
    if (pick(9) == 0) std::shuffle(cmds.begin() + (with_backdrop ? 1 : 0), cmds.end(), std::minstd_rand(rng.next()));
    if (cmds.size() > 300) cmds.resize(300);

    fc.lock_snapshot(canvas.data(), text.data(), nullptr, 3);
    const bool covered = pick(8) != 0;
    for (const DrawCommand& c : cmds) fc.record(DrawCommand(c));
    if (covered) fc.add_covered(0, 0, 240, 240);
    fc.finish_frame(canvas.data(), text.data(), nullptr, 3, true);
    const std::vector<DrawCommand>& C = fc.current_list();
    const std::vector<DrawCommand>& P = fc.previous_list();
    const int32_t nc = static_cast<int32_t>(C.size()), np = static_cast<int32_t>(P.size());
    const bool runs_now = covered && nc > 0 && np > 0 && std::abs(nc - np) <= std::max(16, nc * 3 / 5);
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    if (runs_now) {
      ++runs;
      const PlainMatch want = plain_match(C, P);
      for (size_t i = 0; i < C.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "command " << i);
        ASSERT_EQ(C[i].matched, want.matched[i]);
        if (want.matched[i]) {
          ASSERT_EQ(C[i].prev_x, want.prev_x[i]);
          ASSERT_EQ(C[i].prev_y, want.prev_y[i]);
          if (C[i].prev_x != C[i].x || C[i].prev_y != C[i].y) ++moved;
        }
      }
      EXPECT_EQ(fc.ready(), want.ready);
      EXPECT_EQ(fc.moving(), want.moving);
    } else {
      for (const DrawCommand& c : C) ASSERT_FALSE(c.matched);
    }
    last = C;
    if (pick(25) == 0) fc.clear_commands();
  }
  EXPECT_GT(runs, 150);
  EXPECT_GT(moved, 1000);
}
