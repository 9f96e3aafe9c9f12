/*
 * Draws the overlays of an online battle, each as boxes first and text on top. The drawing
 * functions go through small helpers that use the canvas's callbacks where set and otherwise write
 * into its pixels, so one layout serves both ways. Positions are fixed for a 240-pixel-wide
 * screen, and player names pass through shown before they are drawn. Nothing is kept between
 * calls: the counters passed in drive the timed parts.
 */
#include "pvp/common/battle_overlays.h"

#include <algorithm>

#include "net/pvp_session.h"
#include "runtime/gfx/text.h"

namespace tovra {

namespace {

// Names come from the peer or the lobby.
std::string shown(const std::string& name) { return clean_display_name(name); }

// Decodes the UTF-8 character at i and moves i past it; i must be inside the string. The lead byte
// gives the length and the top bits, and each further byte adds six. For E4 B8 AD, E4 >> 4 is 14,
// so three bytes are read and give 0x4E2D.
uint32_t next_code_point(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  // A character cut off at the end of the string counts as a single byte, so nothing is read past
  // the end. The index still advances, which lets the loop in width_of finish.
  if (i + len > s.size()) len = 1;
  uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

int32_t width_of(OverlayCanvas& c, const std::string& text) {
  if (c.text_width) return c.text_width(text);
  int32_t w = 0;
  for (size_t i = 0; i < text.size();) w += cell_advance(next_code_point(text, i));
  return w;
}

void text_at(OverlayCanvas& c, const std::string& text, int32_t x, int32_t y, uint32_t argb) {
  if (c.text) {
    c.text(text, x, y, argb);
    return;
  }
  // The shadow takes the text's alpha, so both fade together: 0x80FFFFFF gets 0x80060810. A text
  // alpha of 0 gets an opaque shadow instead.
  uint32_t shadow = (argb >> 24) == 0 ? 0xFF060810u : ((argb & 0xFF000000u) | 0x060810u);
  // The shadow goes first, one pixel right and down, so the text covers it where they overlap.
  draw_text_argb(c.pixels, c.width, c.height, text, x + 1, y + 1, shadow, false, 1);
  draw_text_argb(c.pixels, c.width, c.height, text, x, y, argb, false, 1);
}

void centred(OverlayCanvas& c, const std::string& text, int32_t y, uint32_t argb) {
  // 120 is the middle of the 240-pixel screen: a text 100 wide starts at x = 70.
  text_at(c, text, 120 - width_of(c, text) / 2, y, argb);
}

void fill(OverlayCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) {
  if (c.fill_rect) c.fill_rect(x, y, w, h, argb);
  else overlay_fill_rect(c, x, y, w, h, argb);
}

// The outline is drawn after the fill, on the box's own edge pixels, so the fill cannot cover it.
void box(OverlayCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, uint32_t outline) {
  fill(c, x, y, w, h, colour);
  if (c.outline_rect) c.outline_rect(x, y, w, h, outline);
  else overlay_outline_rect(c, x, y, w, h, outline);
}

std::string num(int64_t v) { return std::to_string(v); }

}  // namespace

void overlay_fill_rect(OverlayCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 0 || !c.pixels) return;
  int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  // Clips to the canvas: x = -5 with w = 10 fills columns 0 to 4. A rectangle wholly outside
  // leaves an empty range, and the loops do nothing.
  int32_t x1 = std::min(x + w, c.width), y1 = std::min(y + h, c.height);
  for (int32_t py = y0; py < y1; ++py) {
    uint32_t* row = c.pixels + static_cast<size_t>(py) * static_cast<size_t>(c.width);
    for (int32_t px = x0; px < x1; ++px) {
      if (a == 255) {
        row[px] = argb;
        continue;
      }
      uint32_t d = row[px], out = 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t cc = (argb >> shift) & 0xFF, dd = (d >> shift) & 0xFF;
        // Mixes each channel by alpha, rounding down, and keeps the pixel opaque: white at alpha
        // 128 over black gives 0xFF808080.
        out |= ((cc * a + dd * (255 - a)) / 255) << shift;
      }
      row[px] = out;
    }
  }
}

// The far edges lie at x + w - 1 and y + h - 1, so the outline stays inside the rectangle.
void overlay_outline_rect(OverlayCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) {
  overlay_fill_rect(c, x, y, w, 1, argb);
  overlay_fill_rect(c, x, y + h - 1, w, 1, argb);
  overlay_fill_rect(c, x, y, 1, h, argb);
  overlay_fill_rect(c, x + w - 1, y, 1, h, argb);
}

void draw_pvp_overlay(OverlayCanvas& c, uint32_t room_id, const std::string& peer_name, bool bo3) {
  // An opaque fill over the full screen, so nothing drawn before shows around the box.
  fill(c, 0, 0, 240, 240, 0xFF0A1428u);
  box(c, 16, 68, 208, 104, 0xF0142448u, 0xFF5898FFu);
  centred(c, std::string("WIREBOUT 联机对战准备中") + (bo3 ? " [三回战]" : ""), 94, 0xFFFFE066u);
  centred(c, "房间 #" + num(room_id) + "  VS  " + shown(peer_name), 122, 0xFFFFFFFFu);
  centred(c, "正在同步双方存档牌组与领航员改造...", 148, 0xFF88CCFFu);
}

void draw_pvp_hud(OverlayCanvas& c, const std::string& left_name, int32_t left_hp, int32_t left_max_hp,
                  const std::string& right_name, int32_t right_hp, int32_t right_max_hp, bool bo3,
                  int32_t game_index, int32_t left_wins, int32_t right_wins, bool final_turn,
                  uint16_t final_ticks_left) {
  // The colour test multiplies in 64 bits, which avoids both rounding and overflow: with a maximum
  // of 100, 26 HP is white and 25 is red. Negative HP is shown as 0.
  auto hp_line = [&](int32_t hp, int32_t max_hp, int32_t x) {
    // Red at a quarter of the maximum or less.
    uint32_t colour = int64_t{max_hp} < 4 * int64_t{hp} ? 0xFFFFFFFFu : 0xFFFF6868u;
    text_at(c, "HP " + num(std::max(0, hp)) + "/" + num(max_hp), x, 31, colour);
  };
  box(c, 3, 4, 104, 32, 0xE014203Cu, 0xFF4C88FFu);
  text_at(c, shown(left_name), 7, 16, 0xFF88CCFFu);
  hp_line(left_hp, left_max_hp, 7);
  if (bo3) {
    // game_index counts from 0, and widening it first keeps the addition from overflowing.
    text_at(c, "G" + num(int64_t{game_index} + 1), 113, 15, 0xFFFFD84Cu);
    text_at(c, num(left_wins) + "-" + num(right_wins), 111, 31, 0xFFFFFFFFu);
  } else {
    text_at(c, "VS", 113, 24, 0xFFFFD84Cu);
  }
  box(c, 133, 4, 104, 32, 0xE0381420u, 0xFFFF5868u);
  text_at(c, shown(right_name), 137, 16, 0xFFFF98A8u);
  hp_line(right_hp, right_max_hp, 137);
  if (final_turn) {
    int32_t ticks = final_ticks_left;
    // Sixteen ticks make a second: 40 ticks give s = 2 and tenths = 25 - 20 = 5, shown as 2.5s.
    // The alarm colours start at 48 ticks, which is 3.0s.
    int32_t s = (ticks & 0xFFF) >> 4;
    int32_t tenths = ticks * 10 / 16 - 10 * s;
    bool alarm = ticks <= 48;
    box(c, 74, 37, 92, 13, 0xE81C0C14u, alarm ? 0xFFFF4858u : 0xFFFFC84Cu);
    centred(c, "FINAL " + num(s) + "." + num(tenths) + "s", 47, alarm ? 0xFFFF7888u : 0xFFFFF088u);
  }
}

void draw_sync_wait_overlay(OverlayCanvas& c) {
  box(c, 72, 108, 96, 22, 0xD8101830u, 0xFFFFB84Cu);
  centred(c, "网络同步中...", 123, 0xFFFFE088u);
}

void draw_commit_wait_overlay(OverlayCanvas& c, bool final_turn) {
  if (final_turn) {
    box(c, 44, 78, 152, 20, 0xEE2C0C18u, 0xFFFF5868u);
    centred(c, "FINAL TURN · 最终回合", 92, 0xFFFFE866u);
  }
  box(c, 28, 102, 184, 36, 0xE6101C38u, 0xFF68A8FFu);
  centred(c, "等待对手选牌确认...", 125, 0xFFFFE878u);
}

void draw_judge_overlay(OverlayCanvas& c, const std::string& local_name, int32_t local_damage,
                        const std::string& other_name, int32_t other_damage, bool draw, bool local_won,
                        int32_t judge_frames) {
  box(c, 16, 68, 208, 92, 0xF00E1830u, 0xFFFFD84Cu);
  centred(c, "TIME UP! 伤害判定 (JUDGE)", 88, 0xFFFFE866u);
  text_at(c, shown(local_name) + " 有效伤害: " + num(local_damage), 26, 110, 0xFF88CCFFu);
  text_at(c, shown(other_name) + " 有效伤害: " + num(other_damage), 26, 128, 0xFFFF98A8u);
  // The damage totals stand alone at first; the verdict joins them from judge_frames 12 on.
  if (judge_frames > 11) {
    if (draw) centred(c, "判定结果: 平局 (DRAW)", 150, 0xFFFFD866u);
    else if (local_won) centred(c, "判定结果: 己方胜利!", 150, 0xFF58FF98u);
    else centred(c, "判定结果: 对手胜利...", 150, 0xFFFF6070u);
  }
}

void draw_round_result_overlay(OverlayCanvas& c, int32_t game_index, int32_t winner_side, int32_t local_side,
                               int32_t local_wins, int32_t other_wins) {
  box(c, 18, 74, 204, 76, 0xEE0E1830u, 0xFF58B8FFu);
  std::string head = "GAME " + num(int64_t{game_index} + 1);
  // -1 marks a draw. Any other value is compared with the local side, so each player sees the
  // result from their own view.
  if (winner_side == -1) centred(c, head + " - DRAW!", 96, 0xFFFFD866u);
  else if (winner_side == local_side) centred(c, head + " - WIN!", 96, 0xFF58FF98u);
  else centred(c, head + " - LOSE", 96, 0xFFFF6070u);
  centred(c, "当前比分: " + num(local_wins) + " - " + num(other_wins), 118, 0xFFFFFFFFu);
  // game_index is still the game just finished: index 0 is headed GAME 1 and announces game 2.
  centred(c, "即将进入第 " + num(int64_t{game_index} + 2) + " 局...", 140, 0xFF88CCFFu);
}

void draw_match_result_overlay(OverlayCanvas& c, bool draw, bool local_won, int32_t result_frames, bool bo3,
                               int32_t local_wins, int32_t other_wins) {
  std::string head;
  uint32_t colour;
  if (draw) head = "DRAW GAME - 平局!", colour = 0xFFFFD866u;
  else if (local_won) head = "YOU WIN!! 对战胜利!", colour = 0xFF58FF98u;
  else head = "YOU LOSE... 对战落败", colour = 0xFFFF6070u;
  // Counts down from 96 frames at 16 per shown second: frame 0 shows 6s, frame 1 shows 5s, and
  // from frame 81 on it stays at 0s. This is only the displayed number; nothing here ends the
  // screen.
  std::string prompt = "按 决定键 返回游戏 (" + num(std::max(0, (96 - result_frames) / 16)) + "s)";
  // A best-of-three match needs a taller box for the extra line with the total score.
  if (bo3) {
    box(c, 20, 82, 200, 66, 0xEE0C162Cu, colour);
    centred(c, head, 104, colour);
    centred(c, "三回战总比分 " + num(local_wins) + " - " + num(other_wins), 122, 0xFFFFE866u);
    centred(c, prompt, 140, 0xFFD8E6FFu);
  } else {
    box(c, 20, 86, 200, 56, 0xEE0C162Cu, colour);
    centred(c, head, 110, colour);
    centred(c, prompt, 132, 0xFFD8E6FFu);
  }
}

}  // namespace tovra
