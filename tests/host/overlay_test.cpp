// The host overlay: the composed 240x260 picture and its HD forms, checked
// against hash goldens, plus the primitives, text fitting, the assist line,
// notice fading, the autosave badge and the touch pad's block letters.
//
// Goldens: tests/host/golden/overlay_hashes.txt. Regenerate them with
//   TOVRA_UPDATE_GOLDEN=1 build/tests/host/host_tests --gtest_filter='OverlayGolden*'
// A mismatch writes the picture as <build>/overlay_<case>.ppm for a look.
// The goldens are drawn with no font files loaded: text shows as the text
// renderer's placeholder cells, so they pin geometry, colours and where each
// text starts and ends; glyph shapes are the font tests' business.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "host/menus/menu_rows.h"
#include "host/menus/settings_menu.h"
#include "host/present/overlay.h"
#include "host/shell/frame_picture.h"
#include "menu_fixture.h"
#include "runtime/gfx/font_manager.h"
#include "runtime/translation.h"

using namespace tovra;
using namespace tovra::testing_menu;

namespace {

// The path points into the source tree, so an update run rewrites the golden file kept with the
// sources, not a copy in the build directory.
const std::string kGoldenPath = std::string(TOVRA_SOURCE_DIR) + "/tests/host/golden/overlay_hashes.txt";

// Each update writes this header afresh. Its lines must start with '#', or read_goldens would take
// their first two words for a case and its hash.
const char kGoldenHeader[] =
    "# Overlay picture hashes (FNV-1a-64 of the ARGB words). Regenerate with:\n"
    "#   TOVRA_UPDATE_GOLDEN=1 build/tests/host/host_tests --gtest_filter='OverlayGolden*'\n";

// Maps case name to hash text. A file that cannot be opened gives an empty map, a line with fewer
// than two words is ignored, and the last of two lines with the same name wins.
std::map<std::string, std::string> read_goldens() {
  std::map<std::string, std::string> out;
  std::ifstream in(kGoldenPath);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, hash;
    if (fields >> name >> hash) out[name] = hash;
  }
  return out;
}

// Splits each word into bytes low end first, so the hash does not depend on the host's byte order:
// 0xFF102030 goes in as 30 20 10 FF. px must hold at least count words.
std::string hash_of(const std::vector<uint32_t>& px, size_t count) {
  std::vector<uint8_t> bytes;
  bytes.reserve(count * 4);
  for (size_t i = 0; i < count; ++i)
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(px[i] >> (8 * k)));
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(fnv1a64(bytes.data(), bytes.size())));
  return buf;
}

// Binary PPM has three bytes per pixel, red first, so alpha is dropped: 0xFF102030 is written as
// 10 20 30.
void write_ppm(const std::string& path, const std::vector<uint32_t>& px, int w, int h) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << w << " " << h << "\n255\n";
  for (int i = 0; i < w * h; ++i) {
    const uint32_t p = px[static_cast<size_t>(i)];
    out.put(static_cast<char>(p >> 16)).put(static_cast<char>(p >> 8)).put(static_cast<char>(p));
  }
}

// Feeds the overlay a made-up game picture and text layer, so an expected pixel can be worked out
// from its coordinates. A test sets state through s(), calls compose() and reads the result with
// at().
class OverlayTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    // Red is x, green is y and blue is their XOR, so no two pixels are alike and one taken from
    // the wrong place shows up.
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 240; ++x)
        rt_->canvas[static_cast<size_t>(y * 240 + x)] =
            0xFF000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 | ((x ^ y) & 0xFF);
    text1x_.assign(240 * 240, 0);
    // Every seventh pixel is marked: odd indexes opaque red, even ones half-transparent grey.
    // Index 7 is red, index 14 grey, and those between stay at alpha 0.
    for (int i = 0; i < 240 * 240; i += 7) text1x_[static_cast<size_t>(i)] = (i % 2) ? 0xFFFF0000u : 0x80404040u;
  }
  // A text layer for HD scale s with the same marks at every sub-pixel.
  std::vector<uint32_t> hd_text(int s) {
    std::vector<uint32_t> t(static_cast<size_t>(240 * s) * static_cast<size_t>(240 * s), 0);
    for (int y = 0; y < 240 * s; ++y)
      for (int x = 0; x < 240 * s; ++x) t[static_cast<size_t>(y * 240 * s + x)] = text1x_[static_cast<size_t>((y / s) * 240 + x / s)];
    return t;
  }
  // Passes exactly one text layer, the other pointer being null. The HD layer is built at the
  // scale clamped to 2..4, the range HdScaleIsClamped expects of the overlay, so that its size
  // matches the scale really used: a given 6 needs a 960x960 layer.
  void compose(int hd_scale, bool hd, int32_t keys = 0, bool count = true, bool hide = false) {
    s().config.hd_font_mode = hd;
    std::vector<uint32_t> hdt;
    if (hd) hdt = hd_text(std::clamp(hd_scale, 2, 4));
    compose_overlay(rt_->canvas.data(), hd ? nullptr : text1x_.data(), hd ? hdt.data() : nullptr, hd_scale, keys,
                    count, hide);
  }
  // Picks the buffer by the current font mode, so changing hd_font_mode after compose() makes this
  // and at() read the other picture.
  const std::vector<uint32_t>& picture() { return s().config.hd_font_mode ? s().frames.hd_overlay : s().frames.overlay; }
  // Coordinates are output pixels, not overlay units: at scale 3, unit (10, 10) starts at (30,
  // 30). Nothing checks the bounds.
  uint32_t at(int x, int y) {
    const int w = s().config.hd_font_mode ? 240 * s().frames.overlay_scale : 240;
    return picture()[static_cast<size_t>(y * w + x)];
  }
  std::vector<uint32_t> text1x_;
};

TEST_F(OverlayTest, FrameAndTextLayerFlatten) {
  s().config.show_softkey_bar = false;
  compose(3, false);
  EXPECT_EQ(at(1, 0), rt_->canvas[1]) << "alpha 0 leaves the game pixel";
  EXPECT_EQ(at(7, 0), 0xFFFF0000u) << "alpha 255 replaces it";
  // Alpha 128 over (0, 0, 0) + grey: per channel min(255, t + (b * 127 + 127) / 255).
  const uint32_t b = rt_->canvas[14];
  // Canvas pixel 14 has red 14, green 0, blue 14. Red and blue give 64 + 1905 / 255 = 71, green 64
  // + 127 / 255 = 64, so want is 0xFF474047. The mark's colour is added as it stands, already
  // scaled by its alpha.
  uint32_t want = 0xFF000000u;
  for (int sh = 0; sh <= 16; sh += 8) want |= std::min<uint32_t>(255, 0x40 + (((b >> sh) & 0xFF) * 127 + 127) / 255) << sh;
  EXPECT_EQ(at(14, 0), want);
  EXPECT_EQ(s().frames.overlay_scale, 3);
}

TEST_F(OverlayTest, HdScaleIsClamped) {
  struct Case {
    int given, used;
  };
  for (const Case c : {Case{1, 2}, Case{3, 3}, Case{6, 4}}) {
    compose(c.given, true);
    EXPECT_EQ(s().frames.overlay_scale, c.used);
    // The picture has 20 unit rows more than the 240 of the canvas, so scale 4 gives 960 x 1040
    // words.
    EXPECT_EQ(s().frames.hd_overlay.size(), static_cast<size_t>(240 * c.used) * static_cast<size_t>(260 * c.used));
    EXPECT_EQ(at(7 * c.used + c.used - 1, c.used - 1), 0xFFFF0000u) << "every sub-pixel of a text mark";
  }
}

TEST_F(OverlayTest, RectanglesPerScale) {
  s().config.hd_font_mode = true;
  // This compose is here to size the HD buffer and set its scale; the fill then wipes the picture
  // so the rectangle lands on plain black.
  compose(3, true);
  std::fill(s().frames.hd_overlay.begin(), s().frames.hd_overlay.end(), 0xFF000000u);
  // Units 10 to 19 become pixels 30 to 59. The left band is 30 and 31, the right band 58 and 59,
  // so 32 and 57 are already inside and stay black.
  overlay_draw_rect(10, 10, 10, 10, 0xFFFFFFFFu);
  EXPECT_EQ(at(30, 30), 0xFFFFFFFFu);
  EXPECT_EQ(at(31, 31), 0xFFFFFFFFu) << "2-pixel lines at scale 3";
  EXPECT_EQ(at(32, 32), 0xFF000000u);
  EXPECT_EQ(at(59, 45), 0xFFFFFFFFu);
  EXPECT_EQ(at(57, 45), 0xFF000000u);

  compose(2, true);
  std::fill(s().frames.hd_overlay.begin(), s().frames.hd_overlay.end(), 0xFF000000u);
  overlay_draw_rect(10, 10, 5, 1, 0xFFFFFFFFu);  // H = 2 = 2t: only top and bottom bands
  EXPECT_EQ(at(20, 20), 0xFFFFFFFFu);
  EXPECT_EQ(at(20, 21), 0xFFFFFFFFu);
  overlay_fill_rect(0, 0, 1, 1, 0x80FFFFFFu);
  EXPECT_EQ(at(0, 0), 0xFF808080u) << "partial alpha blends: (255 * 128 + 0 * 127) / 255";
  // These fills stack on one pixel, so their order matters: this one must leave the 128 that the
  // next blends over. Unlike the text layer's marks, a fill colour is multiplied by its alpha.
  overlay_fill_rect(0, 0, 1, 1, 0x00FFFFFFu);
  EXPECT_EQ(at(0, 0), 0xFF808080u) << "alpha 0 draws nothing";
  overlay_fill_rect(0, 0, 1, 1, 0x40FFFFFFu);
  EXPECT_EQ(at(0, 0), 0xFF9F9F9Fu) << "(255 * 64 + 128 * 191) / 255 truncates to 159";
}

TEST_F(OverlayTest, TextWidthsAndFitting) {
  // The widths below are those of the placeholder cells, 6 units for a narrow character and 12 for
  // a wide one; a real font would measure differently.
  if (font_manager().any_font()) GTEST_SKIP() << "fonts are loaded in this process";
  s().config.hd_font_mode = true;
  EXPECT_EQ(text_width("ab"), 12);
  EXPECT_EQ(text_width("汉字"), 24);
  EXPECT_EQ(text_width("\xEF\xBD\xB1"), 6) << "half-width katakana";
  // The limit is inclusive: five characters of 6 units fill the 30 exactly.
  EXPECT_EQ(fit_text("abcdefgh", 30), "abcde");
  EXPECT_EQ(fit_text("汉字汉字", 11), "...") << "cannot fit even at 5 bytes";
  EXPECT_EQ(fit_text("ok", 100), "ok");
  EXPECT_EQ(fit_text_ellipsis("abcdefgh", 48), "abcdefgh") << "a text that fits gets no dots";
  // The dots count towards the limit: four letters and two dots take 36 units, while a fifth
  // letter would make 42.
  EXPECT_EQ(fit_text_ellipsis("abcdefgh", 40), "abcd..");
  EXPECT_EQ(fit_text_ellipsis("汉字汉字", 30), "汉..");
}

// Needs no fixture, as the line is built from the settings passed in alone. Default settings add
// no item.
TEST(AssistHudLineTest, ItemsInOrder) {
  AssistSettings a;
  EXPECT_EQ(build_assist_hud_line(a, false), "");
  a.buster_mult = 100;
  a.damage_taken_pct = 0;
  a.encounter_rate_pct = 10000;
  a.show_ex_boss = 2;
  // The tier counts from 0, so 1 is shown as V2.
  a.ex_boss_tier = 1;
  a.zenny_rate_pct = 300;
  a.run_speed_pct = 150;
  a.auto_full_hp = true;
  a.always_escape = true;
  a.custom_gauge_pct = 200;
  a.drop_rank_mode = 2;
  EXPECT_EQ(build_assist_hud_line(a, false), "炮x100 无伤 步步遇敌 EX解锁 V2 钱300% 速150% 战后满血 必逃 槽200% S必掉");
  // Starting again from defaults keeps the first line's items out of this one. A damage of 50
  // shows as a percentage, where 0 had its own word.
  a = AssistSettings();
  a.damage_taken_pct = 50;
  a.wild_boss_only = true;
  a.encounter_rate_pct = 0;
  a.drop_rank_mode = 1;
  EXPECT_EQ(build_assist_hud_line(a, false), "伤50% Boss潜行 必掉");
  // The master switch stays off for the rest of the test, so the last line appears only through
  // hotkey mode 1 together with the held key.
  a.master = false;
  EXPECT_EQ(build_assist_hud_line(a, false), "");
  a.hotkey_mode = 1;
  EXPECT_EQ(build_assist_hud_line(a, false), "");
  EXPECT_EQ(build_assist_hud_line(a, true), "伤50% Boss潜行 必掉") << "hold mode while F6 is held";
}

TEST_F(OverlayTest, NoticeFadesAndCountsDown) {
  s().config.hd_font_mode = false;
  s().config.show_softkey_bar = false;
  // The box is the text plus 14 units, centred: (240 - 38) / 2 = 101.
  s().overlay.set_notice("abcd", 90);  // 24 units wide: box (101, 4, 38, 17)
  int full = 0, fading = 0;
  for (int frame = 0; frame < 95; ++frame) {
    // Read before compose(), which counts the notice down, so this is the value the frame is drawn
    // with. It runs 90 to 20 for 71 frames, 19 to 1 for 19, and stays at 0 for the last five.
    const int left = s().overlay.notice_frames;
    compose(3, false);
    const uint32_t edge = at(101, 4);  // the box outline: alpha A over the game
    if (left >= 20) ++full;
    else if (left >= 1) ++fading;
    if (left == 90) {
      EXPECT_NE(edge, rt_->canvas[4 * 240 + 101]);
    }
    if (left <= 0) {
      EXPECT_EQ(edge, rt_->canvas[4 * 240 + 101] | 0xFF000000u);
    }
  }
  EXPECT_EQ(full, 71);
  EXPECT_EQ(fading, 19);
  EXPECT_EQ(s().overlay.notice_frames, 0);
  s().overlay.set_notice("x", 5);
  compose(3, false, 0, false);
  EXPECT_EQ(s().overlay.notice_frames, 5) << "in-between and idle frames do not count";
}

TEST_F(OverlayTest, AutosaveBadgeShowsFadesAndMovesUp) {
  s().config.hd_font_mode = false;
  s().assists.show_hud = false;
  const int64_t now = platform::steady_ms();
  // Measured rather than fixed, so the sampled column follows the text width whether or not fonts
  // are loaded.
  const int bx = 227 - text_width("● 自动存档");
  // An expired deadline gives the reference pixels without a badge, at both heights it can take.
  s().overlay.autosave_badge_until_ms = now - 1;
  compose(3, false);
  const uint32_t low = at(bx, 224), high = at(bx, 208);
  s().overlay.autosave_badge_until_ms = now + 1800;
  compose(3, false);
  EXPECT_NE(at(bx, 224), low);
  EXPECT_EQ(at(bx, 208), high);
  // A long assist line reaches the badge: it moves up to y 208.
  s().assists.show_hud = true;
  AssistSettings& a = s().assists.options;
  a.buster_mult = 100;
  a.damage_taken_pct = 0;
  a.zenny_rate_pct = 300;
  a.run_speed_pct = 150;
  a.auto_full_hp = a.always_escape = true;
  a.custom_gauge_pct = 200;
  a.drop_rank_mode = 2;
  // A distant deadline keeps the badge from running out while the test composes.
  s().overlay.autosave_badge_until_ms = now + 100000;
  compose(3, false);
  EXPECT_NE(at(bx, 208), high);
  // Hide-HUD (an online battle) drops the assist lines and the badge.
  compose(3, false, 0, true, true);
  // The assist line is still on and the badge still has time left, so only the hide flag can have
  // brought the reference pixels back.
  EXPECT_EQ(at(bx, 208), high);
  EXPECT_EQ(at(bx, 224), low);
}

TEST_F(OverlayTest, BlockLettersOnTheWindow) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 60, 30, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(r, nullptr);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  draw_block_text(r, TouchRect{0, 0, 60, 30}, "A", 255, 255, 255, 255);
  // SDL may queue draw calls; presenting carries them out on the surface before its pixels are
  // read.
  SDL_RenderPresent(r);
  // u = clamp(min(60 / 7, 30 / 10), 2, 6) = 3; x0 = (60 - 9) / 2 = 25, y0 = (30 - 15) / 2 = 7.
  auto lit = [&](int x, int y) {
    const uint32_t* px = static_cast<const uint32_t*>(surface->pixels);
    return (px[y * (surface->pitch / 4) + x] & 0xFFFFFF) != 0;
  };
  const char* rows[5] = {"010", "101", "111", "101", "101"};
  // Samples the middle of each 3x3 block: the bottom right one, c = 2 and k = 4, at (32, 20).
  for (int k = 0; k < 5; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(lit(25 + 3 * c + 1, 7 + 3 * k + 1), rows[k][c] == '1') << k << "," << c;
  // The renderer draws into the surface, so it goes first.
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
}

// ---- goldens ----

class OverlayGoldenTest : public OverlayTest {
 protected:
  // Records the hash before anything else, since TearDown needs it in an update run. The ASSERT
  // leaves only this method, so the test goes on to its later pictures after a missing golden.
  void check(const std::string& name) {
    const std::vector<uint32_t>& px = picture();
    const int w = s().config.hd_font_mode ? 240 * s().frames.overlay_scale : 240;
    const int h = s().config.hd_font_mode ? 260 * s().frames.overlay_scale : 260;
    const std::string got = hash_of(px, static_cast<size_t>(w) * static_cast<size_t>(h));
    results_[name] = got;
    // Any value of the variable counts, even 0: only its presence is tested.
    if (std::getenv("TOVRA_UPDATE_GOLDEN")) return;
    const auto goldens = read_goldens();
    const auto it = goldens.find(name);
    ASSERT_NE(it, goldens.end()) << name << " has no golden; regenerate them";
    if (it->second != got) {
      write_ppm(std::string(TOVRA_BINARY_DIR) + "/overlay_" + name + ".ppm", px, w, h);
      ADD_FAILURE() << name << ": picture differs from its golden";
    }
  }
  void TearDown() override {
    if (std::getenv("TOVRA_UPDATE_GOLDEN")) {
      // The old entries are read before the ofstream empties the file, so cases left out by a
      // filter keep their hashes. A case that was renamed leaves its old line behind, to be
      // removed by hand.
      auto all = read_goldens();
      for (const auto& [k, v] : results_) all[k] = v;
      std::ofstream out(kGoldenPath);
      out << kGoldenHeader;
      for (const auto& [k, v] : all) out << k << " " << v << "\n";
    }
    OverlayTest::TearDown();
  }
  void SetUp() override {
    OverlayTest::SetUp();
    if (font_manager().any_font()) GTEST_SKIP() << "goldens are drawn without fonts";
    s().overlay.soft_label1 = "MENU";
    s().overlay.soft_label2 = "";
  }
  // Filled by check() and written out by TearDown. GoogleTest makes a new fixture for each test,
  // so it holds one test's pictures only.
  std::map<std::string, std::string> results_;
};

TEST_F(OverlayGoldenTest, GamePictureWithSoftKeysAndNotice) {
  s().overlay.set_notice("notice", 90);
  compose(3, false, 0x200000);
  check("plain_1x");
  for (int sc = 2; sc <= 4; ++sc) {
    // Set again for each scale because compose() counts it down; otherwise every picture would
    // show a different step of the fade.
    s().overlay.set_notice("notice", 10);  // fading
    compose(sc, true, 0x400000);
    check("plain_hd" + std::to_string(sc));
  }
}

TEST_F(OverlayGoldenTest, AssistLinesAndBadge) {
  s().assists.hud.warning_text = "warning";
  s().assists.hud.status_text = "status";
  s().assists.hud.status_colour = 0xFF74D8FFu;
  s().assists.options.buster_mult = 5;
  // Far enough ahead that the time the test takes cannot start the badge's fade and change the
  // hashes.
  s().overlay.autosave_badge_until_ms = platform::steady_ms() + 1000000;
  compose(3, false);
  check("hud_1x");
  compose(2, true);
  check("hud_hd2");
}

TEST_F(OverlayGoldenTest, SettingsPages) {
  reset_menu_state(s(), false);
  // Five counted frames follow, so starting at 90 keeps them all clear of the fade. The pictures
  // share one menu state: adding, dropping or moving a step can change the later hashes.
  s().overlay.set_notice("menu notice", 90);
  compose(3, false);
  check("menu_main_1x");
  s().menu.row = 15;
  s().menu.scroll = 7;
  s().menu.column = 1;
  s().menu.key_capture_active = true;
  compose(3, true);
  check("menu_capture_hd3");
  s().menu.key_capture_active = false;
  open_menu_page(s(), 1);
  s().menu.row = 12;
  s().menu.scroll = 4;
  compose(3, false);
  check("menu_assist_1x");
  back_to_main_page(s());
  open_menu_page(s(), 2);
  s().menu.row = 1;
  compose(3, false);
  check("menu_save_1x");
  back_to_main_page(s());
  // The box is opened directly, without the key press that would do it on this row, so the row is
  // set by hand.
  s().menu.row = 3;
  open_text_entry(s(), 2, "DELVARO");
  compose(2, true);
  check("menu_text_entry_hd2");
}

}  // namespace
