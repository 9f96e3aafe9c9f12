// Battle overlays: texts, places and colours through a recording text hook,
// and the boxes by pixel hashes over a patterned canvas (text never lands in
// the pixels here, so the hashes do not depend on a font).
//
// Regenerate the hash goldens after an intended change of the pictures:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/pvp/tovra_pvp_tests --gtest_filter='BattleOverlays.Goldens'
// and paste the printed table over kGoldens below.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "pvp/common/battle_overlays.h"

using namespace tovra;

namespace {

// One call of the text hook. The defaulted equality compares string, place and colour together, so
// a test can check a whole list of calls in one go.
struct Text {
  std::string text;
  int32_t x, y;
  uint32_t argb;
  bool operator==(const Text&) const = default;
};

// Lets gtest print a failed comparison readably. Eight hex digits and the terminator fit in the
// 16-byte buffer.
std::ostream& operator<<(std::ostream& os, const Text& t) {
  char colour[16];
  std::snprintf(colour, sizeof colour, "%08X", t.argb);
  return os << "\"" << t.text << "\" @" << t.x << "," << t.y << " " << colour;
}

// Pixel width of a UTF-8 string under a fixed rule instead of a real font: 6 for ASCII and
// half-width katakana (U+FF61 to U+FF9F), 12 for other characters. "HP" gives 12 and "对手" gives
// 24. The string must hold whole, valid sequences, since the continuation bytes are read by the
// length the lead byte announces.
int32_t cells(const std::string& s) {
  int32_t w = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Strips the length marker from the lead byte; the loop below then appends six bits per
    // continuation byte. For 对 (E5 AF B9) the value goes 5, 0x16F, 0x5BF9.
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 7);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    w += (cp >= 128 && cp <= 0xFF60) || cp > 0xFF9F ? 12 : 6;
    i += len;
  }
  return w;
}

// The canvas points into this object's own pixel vector, and the hook captures `this`, so a
// Recorder has to stay where it was built: a copy's canvas would still draw into the first one.
struct Recorder {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(240 * 240);
  std::vector<Text> texts;
  OverlayCanvas canvas;
  Recorder() {
    // The colour varies with position, so a blend or a shifted box changes the hash. Pixel (10,10)
    // starts as 0xFF463200. Large products spill into the next channel up, but alpha is already
    // 0xFF and stays opaque.
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 240; ++x) pixels[y * 240 + x] = 0xFF000000u | ((x * 7) << 16) | ((y * 5) << 8) | ((x ^ y) & 0xFF);
    canvas.pixels = pixels.data();
    canvas.text = [this](const std::string& t, int32_t x, int32_t y, uint32_t c) { texts.push_back({t, x, y, c}); };
    canvas.text_width = cells;
  }
  uint32_t at(int x, int y) const { return pixels[y * 240 + x]; }
  // 64-bit FNV-1a over the four bytes of each pixel. Taking the bytes by shifts, lowest first,
  // gives the same hash on any byte order.
  uint64_t hash() const {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint32_t p : pixels)
      for (int k = 0; k < 4; ++k) h = (h ^ ((p >> (8 * k)) & 0xFF)) * 0x100000001b3ull;
    return h;
  }
};

// Left edge that centres a string on the 240-pixel canvas. "FINAL 3.0s" is 60 wide, so it starts
// at 90.
int32_t centre(const std::string& s) { return 120 - cells(s) / 2; }

}  // namespace

TEST(BattleOverlays, FillBlendsAndOutlineCoversExactlyTheRectangle) {
  Recorder r;
  // Has to be read before the fill, as the expected blend is computed from it.
  uint32_t under = r.at(10, 10);
  overlay_fill_rect(r.canvas, 10, 10, 4, 3, 0x80FF0000u);
  uint32_t got = r.at(10, 10);
  EXPECT_EQ(got >> 24, 0xFFu);
  // The weights 0x80 and 0x7F add up to 255 and the division truncates: red 70 under full red
  // gives (32640 + 8890) / 255 = 162.
  EXPECT_EQ((got >> 16) & 0xFF, (0xFFu * 0x80 + ((under >> 16) & 0xFF) * 0x7F) / 255);
  EXPECT_EQ(got & 0xFF, ((under & 0xFF) * 0x7F) / 255);
  // The fill covers x 10 to 13, so x 14 is the first column that must keep the pattern.
  uint32_t outside = r.at(14, 10);
  Recorder fresh;
  EXPECT_EQ(outside, fresh.at(14, 10));
  overlay_outline_rect(r.canvas, 50, 50, 5, 4, 0xFF00FF00u);
  EXPECT_EQ(r.at(50, 50), 0xFF00FF00u);
  EXPECT_EQ(r.at(54, 53), 0xFF00FF00u);
  EXPECT_EQ(r.at(55, 50), fresh.at(55, 50));  // w x h, not (w+1) x (h+1)
  EXPECT_EQ(r.at(52, 51), fresh.at(52, 51));  // hollow
  overlay_fill_rect(r.canvas, -5, 235, 20, 20, 0xFF123456u);  // clipped, no overrun
  EXPECT_EQ(r.at(0, 239), 0xFF123456u);
  overlay_fill_rect(r.canvas, 0, 0, 240, 240, 0x00FFFFFFu);  // alpha 0 draws nothing
  EXPECT_EQ(r.at(0, 0), fresh.at(0, 0));
}

TEST(BattleOverlays, HandshakeScreenTexts) {
  Recorder r;
  // The control character at the end of the name must not reach the screen: the expected line ends
  // in plain "Rival".
  draw_pvp_overlay(r.canvas, 1001, "Rival\x01", true);
  std::string a = "WIREBOUT 联机对战准备中 [三回战]", b = "房间 #1001  VS  Rival",
              c = "正在同步双方存档牌组与领航员改造...";
  EXPECT_EQ(r.texts, (std::vector<Text>{{a, centre(a), 94, 0xFFFFE066u},
                                        {b, centre(b), 122, 0xFFFFFFFFu},
                                        {c, centre(c), 148, 0xFF88CCFFu}}));
  EXPECT_EQ(r.at(0, 0), 0xFF0A1428u);
  EXPECT_EQ(r.at(16, 68), 0xFF5898FFu);
  // A peer name with Chinese characters is centred by its width.
  Recorder z;
  draw_pvp_overlay(z.canvas, 7, "对手", false);
  // The prefix is 78 wide and the two characters add 24, so the line starts at 120 - 51 = 69.
  EXPECT_EQ(z.texts[1].x, 120 - (cells("房间 #7  VS  ") + 24) / 2);
  EXPECT_EQ(z.texts[0].text, "WIREBOUT 联机对战准备中");
}

TEST(BattleOverlays, HudColoursAndFinalCountdown) {
  struct Case {
    int32_t hp, max_hp;
    std::string line;
    uint32_t colour;
  } hp_cases[] = {{25, 100, "HP 25/100", 0xFFFF6868u}, {26, 100, "HP 26/100", 0xFFFFFFFFu},
                  {-5, 100, "HP 0/100", 0xFFFF6868u}};
  // A quarter of the maximum still counts as low: 25 of 100 is red, 26 is white. Negative HP is
  // shown as 0.
  for (auto& c : hp_cases) {
    Recorder r;
    draw_pvp_hud(r.canvas, "L", c.hp, c.max_hp, "R", 100, 100, false, 0, 0, 0, false, 0);
    ASSERT_EQ(r.texts.size(), 5u);
    EXPECT_EQ(r.texts[1], (Text{c.line, 7, 31, c.colour}));
    EXPECT_EQ(r.texts[2], (Text{"VS", 113, 24, 0xFFFFD84Cu}));
    EXPECT_EQ(r.texts[4], (Text{"HP 100/100", 137, 31, 0xFFFFFFFFu}));
  }
  struct Final {
    uint16_t ticks;
    std::string text;
    uint32_t colour, outline;
  } finals[] = {{160, "FINAL 10.0s", 0xFFFFF088u, 0xFFFFC84Cu},
                {49, "FINAL 3.0s", 0xFFFFF088u, 0xFFFFC84Cu},
                {48, "FINAL 3.0s", 0xFFFF7888u, 0xFFFF4858u},
                {7, "FINAL 0.4s", 0xFFFF7888u, 0xFFFF4858u}};
  // Sixteen ticks make a second, and the tenths are cut, not rounded: 7 / 16 = 0.4375 shows as
  // 0.4. The alarm colours go by ticks, so 49 and 48 both read 3.0s but differ in colour.
  for (auto& f : finals) {
    Recorder r;
    draw_pvp_hud(r.canvas, "L", 1, 1, "R", 1, 1, true, 1, 1, 0, true, f.ticks);
    // In a series the game number and the score replace "VS", making six texts, and the countdown
    // is the seventh.
    ASSERT_EQ(r.texts.size(), 7u);
    EXPECT_EQ(r.texts[2], (Text{"G2", 113, 15, 0xFFFFD84Cu}));
    EXPECT_EQ(r.texts[3], (Text{"1-0", 111, 31, 0xFFFFFFFFu}));
    EXPECT_EQ(r.texts[6], (Text{f.text, centre(f.text), 47, f.colour}));
    EXPECT_EQ(r.at(74, 37), f.outline);
  }
}

TEST(BattleOverlays, JudgeVerdictAndResultPrompts) {
  Recorder early;
  draw_judge_overlay(early.canvas, "Me", 120, "You", 80, false, true, 11);
  ASSERT_EQ(early.texts.size(), 3u);  // no verdict in the first 12 frames
  EXPECT_EQ(early.texts[1], (Text{"Me 有效伤害: 120", 26, 110, 0xFF88CCFFu}));
  struct Verdict {
    bool draw, won;
    std::string text;
    uint32_t colour;
  } verdicts[] = {{true, false, "判定结果: 平局 (DRAW)", 0xFFFFD866u},
                  {false, true, "判定结果: 己方胜利!", 0xFF58FF98u},
                  {false, false, "判定结果: 对手胜利...", 0xFFFF6070u}};
  for (auto& v : verdicts) {
    Recorder r;
    // Frame 12 is the first with a verdict. The damage stays 1 to 2 in all three cases, so the
    // verdict must follow the flags and not the numbers.
    draw_judge_overlay(r.canvas, "Me", 1, "You", 2, v.draw, v.won, 12);
    ASSERT_EQ(r.texts.size(), 4u);
    EXPECT_EQ(r.texts[3], (Text{v.text, centre(v.text), 150, v.colour}));
  }
  // The prompt counts 6 .. 0 over 96 frames, then stays at 0.
  struct Prompt {
    int32_t frames;
    int32_t seconds;
  } prompts[] = {{0, 6}, {15, 5}, {16, 5}, {17, 4}, {95, 0}, {96, 0}, {500, 0}};
  for (auto& p : prompts) {
    Recorder r;
    // The expected seconds fit (96 - frames) / 16, rounded down: 80 / 16 = 5 at frame 16, 79 / 16
    // = 4 at frame 17. Frame 500 checks that the count does not go below 0.
    draw_match_result_overlay(r.canvas, false, false, p.frames, false, 0, 0);
    ASSERT_EQ(r.texts.size(), 2u);
    std::string want = "按 决定键 返回游戏 (" + std::to_string(p.seconds) + "s)";
    EXPECT_EQ(r.texts[1], (Text{want, centre(want), 132, 0xFFD8E6FFu})) << p.frames;
    EXPECT_EQ(r.texts[0].text, "YOU LOSE... 对战落败");
  }
  Recorder bo3;
  draw_match_result_overlay(bo3.canvas, false, true, 0, true, 2, 1);
  EXPECT_EQ(bo3.texts[0].y, 104);
  EXPECT_EQ(bo3.texts[1].text, "三回战总比分 2 - 1");
  EXPECT_EQ(bo3.at(20, 82), 0xFF58FF98u);  // outline in the headline colour
  Recorder round;
  // Winner -1 is a draw. The game index counts from 0, so index 0 reads "GAME 1" and announces
  // game 2.
  draw_round_result_overlay(round.canvas, 0, -1, 1, 0, 0);
  EXPECT_EQ(round.texts[0].text, "GAME 1 - DRAW!");
  EXPECT_EQ(round.texts[2].text, "即将进入第 2 局...");
  Recorder lose;
  // Winner 0 seen from side 1 is a loss.
  draw_round_result_overlay(lose.canvas, 1, 0, 1, 1, 1);
  EXPECT_EQ(lose.texts[0], (Text{"GAME 2 - LOSE", centre("GAME 2 - LOSE"), 96, 0xFFFF6070u}));
}

TEST(BattleOverlays, Goldens) {
  struct Golden {
    const char* name;
    uint64_t hash;
  };
  // Matched to the scenes by position, so both tables must keep the same order.
  static const Golden kGoldens[] = {
      {"handshake", 0x3EF2BF055B96E2DDull},
      {"hud_single", 0x936A9C100CF53E87ull},
      {"hud_bo3_final_alarm", 0x719252E4524D52E6ull},
      {"sync_wait", 0x72B5F4CA83B7341Dull},
      {"commit_wait", 0x2906A23661E00451ull},
      {"commit_wait_final", 0x9EFDC69CFA1CC969ull},
      {"judge", 0x12EA805497C1AE85ull},
      {"round_result", 0xEC4150A9D11CC371ull},
      {"match_single", 0x336E09098C0BD212ull},
      {"match_bo3", 0x692D97C603134F49ull},
  };
  struct Scene {
    const char* name;
    std::function<void(OverlayCanvas&)> draw;
  } scenes[] = {
      {"handshake", [](OverlayCanvas& c) { draw_pvp_overlay(c, 1001, "Rival", true); }},
      {"hud_single", [](OverlayCanvas& c) { draw_pvp_hud(c, "A", 50, 100, "B", 10, 100, false, 0, 0, 0, false, 0); }},
      {"hud_bo3_final_alarm",
       [](OverlayCanvas& c) { draw_pvp_hud(c, "A", 50, 100, "B", 10, 100, true, 2, 1, 1, true, 40); }},
      {"sync_wait", [](OverlayCanvas& c) { draw_sync_wait_overlay(c); }},
      {"commit_wait", [](OverlayCanvas& c) { draw_commit_wait_overlay(c, false); }},
      {"commit_wait_final", [](OverlayCanvas& c) { draw_commit_wait_overlay(c, true); }},
      {"judge", [](OverlayCanvas& c) { draw_judge_overlay(c, "A", 1, "B", 2, false, true, 20); }},
      {"round_result", [](OverlayCanvas& c) { draw_round_result_overlay(c, 0, 1, 1, 1, 0); }},
      {"match_single", [](OverlayCanvas& c) { draw_match_result_overlay(c, true, false, 30, false, 0, 0); }},
      {"match_bo3", [](OverlayCanvas& c) { draw_match_result_overlay(c, false, true, 30, true, 2, 0); }},
  };
  // Setting the variable is enough; its value is not looked at.
  bool update = std::getenv("TOVRA_UPDATE_GOLDENS") != nullptr;
  // Must stop the test on a mismatch, since the loop uses one index for both tables.
  ASSERT_EQ(std::size(scenes), std::size(kGoldens));
  for (size_t i = 0; i < std::size(scenes); ++i) {
    // A fresh canvas per scene keeps one scene's pixels out of the next one's hash.
    Recorder r;
    scenes[i].draw(r.canvas);
    if (update) {
      // Prints a row in the form the table takes. Nothing is compared in this mode, so a passing
      // update run says nothing about the pictures.
      std::printf("      {\"%s\", 0x%016llXull},\n", scenes[i].name, static_cast<unsigned long long>(r.hash()));
      continue;
    }
    // Catches a reordered or renamed scene by name, which a bare hash mismatch would not explain.
    EXPECT_STREQ(kGoldens[i].name, scenes[i].name);
    EXPECT_EQ(kGoldens[i].hash, r.hash()) << scenes[i].name;
  }
}
