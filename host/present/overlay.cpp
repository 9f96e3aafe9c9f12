// The host overlay's layers: the game frame flattened with the text layer of
// the current font mode, the soft-key bar, the assist lines and the autosave
// badge, and the notice line; the drawing calls the settings menu draws
// with; plus the touch pad's drawing.
#include "host/present/overlay.h"

#include <SDL.h>

#include <algorithm>

#include "host/config/host_settings.h"
#include "host/links/wiring.h"
#include "net/pvp_session.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/font_manager.h"
#include "runtime/gfx/text.h"
#include "runtime/keypad.h"
#include "runtime/io/save_slots.h"
#include "runtime/text_encoding.h"

namespace tovra {

namespace {

// Drawing here goes to one of two surfaces. The overlay calls take 240x260 logical units and look
// up the current buffer through target() on each call, so the font mode and scale in HostSettings
// decide where they land. begin_overlay_frame has to run first, because it sets the scale and
// rewrites the game area; the HUD, bar and notice then paint over it in the order they are called.
// The touch pad skips those buffers and draws with the SDL renderer, in the coordinates of its own
// rectangles.
struct Target {
  uint32_t* px = nullptr;
  int32_t w = 0, h = 0, s = 1;
};

// The HD buffer is used when its size matches the current scale exactly; on a mismatch drawing
// falls back to the base buffer, so nothing is written past the end. The base buffer is created on
// demand, which lets drawing calls run before a frame has been composed.
Target target() {
  HostSettings& st = host_settings();
  const int32_t s = std::clamp(st.frames.overlay_scale, 2, 4);
  const size_t hd = static_cast<size_t>(240 * s) * static_cast<size_t>(260 * s);
  if (st.config.hd_font_mode && st.frames.hd_overlay.size() == hd)
    return {st.frames.hd_overlay.data(), 240 * s, 260 * s, s};
  if (st.frames.overlay.size() != 240u * 260u) st.frames.overlay.assign(240 * 260, 0);
  return {st.frames.overlay.data(), 240, 260, 1};
}

// Alpha 0 draws nothing, 255 overwrites, anything between blends.
void fill_pixels(const Target& t, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  const uint32_t a = colour >> 24;
  if (a == 0) return;
  // Rectangles may lie partly or wholly outside the buffer; the clipped range is then smaller or
  // empty.
  const int32_t x0 = std::max(0, x), y0 = std::max(0, y);
  const int32_t x1 = std::min(t.w, x + w), y1 = std::min(t.h, y + h);
  for (int32_t yy = y0; yy < y1; ++yy) {
    uint32_t* row = t.px + static_cast<size_t>(yy) * static_cast<size_t>(t.w);
    for (int32_t xx = x0; xx < x1; ++xx) {
      uint32_t& d = row[xx];
      if (a == 255) {
        d = colour;
        continue;
      }
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = (colour >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        // The colour is not premultiplied, so both sides are weighted. With c = 240, a = 51 and dc
        // = 40 the sum is 12240 + 8160, which gives 80.
        out |= ((c * a + dc * (255 - a)) / 255) << shift;
      }
      d = out;
    }
  }
}

bool in_room() { return battle_session_active(); }

std::string num(int64_t v) { return std::to_string(v); }

void text(const std::string& t, int32_t x, int32_t y, uint32_t colour) { overlay_draw_text(t, x, y, colour, true); }

void draw_warning_and_status(const AssistStatus& hud) {
  const bool warning = !hud.warning_text.empty();
  if (warning) {
    const std::string t = fit_text(hud.warning_text, 224);
    const int32_t w = text_width(t);
    const int32_t bw = std::min(w + 10, 234);
    // Centres the box with its 10 units of padding: a text 100 wide gets a box of 110 at x = 65
    // and starts at 70. The wide case pins the box at 3.
    const int32_t bx = w + 10 < 234 ? (230 - w) / 2 : 3;
    overlay_fill_rect(bx, 2, bw, 15, 0xDC480A14u);
    overlay_draw_rect(bx, 2, bw, 15, 0xFFFF5A5Au);
    text(t, bx + (bw - w) / 2, 13, 0xFFFFEA88u);
  }
  if (!hud.status_text.empty()) {
    const std::string t = fit_text(hud.status_text, 224);
    const int32_t w = text_width(t);
    // The warning box ends at y = 17, so the status moves down to 19 when both show and takes the
    // top when it is alone.
    const int32_t y = warning ? 19 : 2;
    overlay_fill_rect(3, y, std::min(w + 8, 234), 14, 0xB80A1224u);
    overlay_draw_rect(3, y, std::min(w + 8, 234), 14, hud.status_colour);
    text(t, 7, y + 11, hud.status_colour);
  }
}

// Returns the right end of the HUD box, 0 when none is drawn.
int32_t draw_assist_hud(const HostAssists& assists) {
  if (!assists.show_hud) return 0;
  std::string line = build_assist_hud_line(assists.options, assists.hotkey_down);
  // An empty line means the assists are not active, and the returned 0 tells the badge that the
  // bottom left is free.
  if (line.empty()) return 0;
  if (text_width(line) >= 225) line = fit_text_ellipsis(line, 224);
  const int32_t w = text_width(line);
  const int32_t bw = std::min(w + 8, 234);
  overlay_fill_rect(3, 224, bw, 14, 0xB00C162Au);
  overlay_draw_rect(3, 224, bw, 14, 0xFF4F88D8u);
  text(line, 7, 235, 0xFF88FFAAu);
  return 3 + bw;
}

void draw_autosave_badge(const OverlayText& overlay, int32_t hud_right) {
  int64_t until = overlay.autosave_badge_until_ms;
  // The host and the runtime each keep a deadline and the later one wins. Without a current
  // runtime the host's stands alone.
  if (DojaRuntime* rt = DojaRuntime::current()) until = std::max(until, rt->autosave_indicator_until_ms);
  const int64_t now = platform::steady_ms();
  if (now >= until) return;
  const int64_t rem = until - now;
  // Fades over the last 350 ms: 175 ms left give an alpha of 117. Very near the end it rounds down
  // to 0, hence the early return below.
  const uint32_t A = rem >= 350 ? 235u : static_cast<uint32_t>(rem * 235 / 350);
  if (A == 0) return;
  const std::string t = "● 自动存档";
  const int32_t w = text_width(t);
  // The box is 10 wider than the text, so its right edge stays at 237 whatever the width.
  const int32_t bx = 227 - w;
  // The badge moves up a row when the HUD box would come within 4 units of it. With a text 60 wide
  // bx is 167, so a HUD ending at 170 raises the badge to y = 208, where it ends at 222, just
  // above the HUD's 224.
  const bool raised = hud_right + 4 > bx;
  overlay_fill_rect(bx, raised ? 208 : 224, w + 10, 14, ((A * 210 / 255) << 24) | 0x0A1C2Cu);
  overlay_draw_rect(bx, raised ? 208 : 224, w + 10, 14, (A << 24) | 0x56D8FFu);
  text(t, 232 - w, raised ? 219 : 235, (A << 24) | 0xC8F8FFu);
}

}  // namespace

void draw_notice(OverlayText& overlay, bool count_notice) {
  if (overlay.notice_frames < 1 || overlay.notice_text.empty()) return;
  // Below 20 frames the alpha follows the count, so 10 left give 127; the fill, border and text
  // all derive theirs from it and fade together.
  const uint32_t A = overlay.notice_frames >= 20 ? 235u : static_cast<uint32_t>(overlay.notice_frames) * 255u / 20u;
  const int32_t w = text_width(overlay.notice_text);
  const int32_t bw = std::min(w + 14, 232);
  const int32_t bx = w + 14 < 232 ? (226 - w) / 2 : 4;
  overlay_fill_rect(bx, 4, bw, 17, ((A * 220 / 255) << 24) | 0x10182Cu);
  overlay_draw_rect(bx, 4, bw, 17, (A << 24) | 0x5898E8u);
  text(overlay.notice_text, bx + (bw - w) / 2, 16, (A << 24) | 0xFFFFFFu);
  // A caller that composes without counting leaves the remaining time untouched. An expired notice
  // keeps its text; the count alone hides it.
  if (count_notice) overlay.notice_frames -= 1;
}

namespace {

// Shows the first binding that is set, keyboard before pad. Keys use 0 for unbound, whereas pad
// button 0 is valid and a negative number means none.
std::string soft_key_text(const KeyAction& a) {
  if (a.key1 != 0) return key_short_name(a.key1);
  if (a.key2 != 0) return key_short_name(a.key2);
  if (a.pad >= 0) return pad_short_name(a.pad);
  return "-";
}

}  // namespace

uint32_t blend_text_over(uint32_t t, uint32_t b) {
  const uint32_t a = t >> 24;
  if (t == 0 || a == 0) return b | 0xFF000000u;
  if (a == 255) return t | 0xFF000000u;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t tc = (t >> shift) & 0xFF, bc = (b >> shift) & 0xFF;
    // Text pixels are taken as premultiplied, so tc is added unweighted. White text at a = 64 (tc
    // = 64) over white gives 64 + 191 = 255; the min keeps a larger sum from carrying into the
    // neighbouring channel.
    out |= std::min<uint32_t>(255, tc + ((255 - a) * bc + 127) / 255) << shift;
  }
  return out;
}

// Position and size are both multiplied by the scale, so neighbouring logical rectangles still
// meet without a gap in HD.
void overlay_fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  const Target t = target();
  fill_pixels(t, x * t.s, y * t.s, w * t.s, h * t.s, colour);
}

void overlay_draw_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  const Target t = target();
  // Borders are one buffer pixel thick at scales 1 and 2 and two at 3 and 4, not one logical unit,
  // so they stay thin in HD.
  const int32_t th = t.s < 3 ? 1 : 2;
  const int32_t W = w * t.s, H = h * t.s, X = x * t.s, Y = y * t.s;
  if (W < 1 || H < 1) return;
  fill_pixels(t, X, Y, W, th, colour);
  fill_pixels(t, X, Y + H - th, W, th, colour);
  // The sides start below the top edge and stop above the bottom one; overlapping corners would be
  // blended twice with a translucent colour.
  if (H > 2 * th) {
    fill_pixels(t, X, Y + th, th, H - 2 * th, colour);
    fill_pixels(t, X + W - th, Y + th, th, H - 2 * th, colour);
  }
}

void overlay_draw_text(const std::string& str, int32_t x, int32_t y, uint32_t colour, bool shadow) {
  const Target t = target();
  // A colour without alpha, such as 0xFFFFFF, gets an opaque shadow; a translucent one passes its
  // alpha on, so the shadow fades with the text.
  const uint32_t a = colour < 0x1000000u ? 0xFFu : colour >> 24;
  if (t.s == 1) {
    if (shadow) draw_text_argb(t.px, t.w, t.h, str, x + 1, y + 1, (a << 24) | 0x060810u, false, 1);
    draw_text_argb(t.px, t.w, t.h, str, x, y, colour, false, 1);
    return;
  }
  if (shadow) {
    // Gives an offset of 1, 2 or 3 pixels at scale 2, 3 or 4. The HD shadow is also lighter, with
    // 190 for an opaque text.
    const int32_t o = std::max(1, (2 * t.s + 1) / 3);
    draw_text_argb(t.px, t.w, t.h, str, x * t.s + o, y * t.s + o, ((a * 190 / 255) << 24) | 0x060810u, false, t.s);
  }
  draw_text_argb(t.px, t.w, t.h, str, x * t.s, y * t.s, colour, false, t.s);
}

void overlay_draw_centred_text(const std::string& text, int32_t y, uint32_t colour) {
  // 120 is the middle of the 240-unit width; a text 50 wide starts at 95.
  overlay_draw_text(text, 120 - text_width(text) / 2, y, colour, true);
}

// Widths depend on the font mode: the pixel font uses the glyph's own advance, or the cell advance
// if it has no glyph, and HD mode uses the cell advance throughout. A width measured in one mode
// should not be kept for the other.
int32_t text_width(const std::string& str) {
  const bool pixel = !host_settings().config.hd_font_mode;
  int32_t w = 0;
  for (uint32_t cp : utf8_decode(str)) {
    const GlyphBitmap* g = pixel ? font_manager().glyph(cp) : nullptr;
    w += g ? g->advance : cell_advance(cp);
  }
  return w;
}

namespace {
void remove_last_character(std::string& s) {
  while (!s.empty() && (static_cast<uint8_t>(s.back()) & 0xC0) == 0x80) s.pop_back();
  // The loop above has removed the UTF-8 continuation bytes, so this takes the lead byte and the
  // character goes as a whole. An empty string is left alone.
  if (!s.empty()) s.pop_back();
}
}  // namespace

// Cuts whole characters off the end without marking the cut. It stops below 5 bytes, and if even
// that is too wide the text is replaced by three dots.
std::string fit_text(const std::string& str, int32_t max_width) {
  std::string t = str;
  while (text_width(t) > max_width && t.size() >= 5) remove_last_character(t);
  return text_width(t) > max_width ? "..." : t;
}

std::string fit_text_ellipsis(const std::string& str, int32_t max_width) {
  if (text_width(str) <= max_width) return str;
  std::string t = str;
  while (text_width(t + "..") > max_width && t.size() > 3) remove_last_character(t);
  return t + "..";
}

std::string build_assist_hud_line(const AssistSettings& a, bool hotkey_down) {
  // In hold mode the line shows while the hotkey is down, in tap mode while the master switch is
  // on. Anything else gives an empty string, which draw_assist_hud takes as no box.
  const bool active = (a.hotkey_mode == AssistSettings::kHotkeyHold && hotkey_down) ||
                      (a.hotkey_mode == AssistSettings::kHotkeyTap && a.master);
  if (!active) return "";
  std::string line;
  auto add = [&](const std::string& item) {
    if (!line.empty()) line += ' ';
    line += item;
  };
  // From here on a setting is listed when it departs from its neutral value, which is 100 for the
  // percentages. A multiplier of 3 and a run speed of 150 give "炮x3 速150%".
  if (a.buster_mult >= 2) add("炮x" + num(a.buster_mult));
  if (a.damage_taken_pct != 100) add(a.damage_taken_pct == 0 ? "无伤" : "伤" + num(a.damage_taken_pct) + "%");
  // The boss-only setting hides the encounter rate. Otherwise 0 and values from 10000 up get words
  // of their own instead of a percentage.
  if (a.wild_boss_only) add("Boss潜行");
  else if (a.encounter_rate_pct != 100)
    add(a.encounter_rate_pct == 0       ? std::string("不遇敌")
        : a.encounter_rate_pct >= 10000 ? std::string("步步遇敌")
                                        : "遇" + num(a.encounter_rate_pct) + "%");
  if (a.show_ex_boss == 2) add("EX解锁");
  // Tiers count from 0 and are shown from 1, so tier 0 reads V1; a negative tier means none is
  // chosen.
  if (a.ex_boss_tier >= 0) add("V" + num(a.ex_boss_tier + 1));
  if (a.zenny_rate_pct != 100) add("钱" + num(a.zenny_rate_pct) + "%");
  if (a.run_speed_pct != 100) add("速" + num(a.run_speed_pct) + "%");
  if (a.auto_full_hp) add("战后满血");
  if (a.always_escape) add("必逃");
  if (a.custom_gauge_pct != 100) add("槽" + num(a.custom_gauge_pct) + "%");
  if (a.drop_rank_mode == 1) add("必掉");
  else if (a.drop_rank_mode == 2) add("S必掉");
  return line;
}

void draw_softkey_bar(int32_t key_bits) {
  HostSettings& st = host_settings();
  overlay_fill_rect(0, 240, 240, 1, 0xFF445684u);
  for (int r = 241; r <= 259; ++r) {
    const int k = r - 241;
    // k ends at 18, not 19, so the last row is (17, 21, 33) and the divisor is never reached.
    const uint32_t R = static_cast<uint32_t>(26 - 10 * k / 19), G = static_cast<uint32_t>(32 - 12 * k / 19),
                   B = static_cast<uint32_t>(50 - 18 * k / 19);
    overlay_fill_rect(0, r, 240, 1, 0xFF000000u | R << 16 | G << 8 | B);
  }
  const std::string left_key = soft_key_text(st.config.actions[6]);
  const std::string right_key = soft_key_text(st.config.actions[7]);
  const bool left_lit = key_bits & keypad::kSoft1, right_lit = key_bits & keypad::kSoft2;
  overlay_fill_rect(2, 242, 80, 16, left_lit ? 0xFF2B5EA8u : 0xFF202942u);
  overlay_draw_rect(2, 242, 80, 16, left_lit ? 0xFF74B2FFu : 0xFF394970u);
  overlay_fill_rect(158, 242, 80, 16, right_lit ? 0xFF2B5EA8u : 0xFF202942u);
  overlay_draw_rect(158, 242, 80, 16, right_lit ? 0xFF74B2FFu : 0xFF394970u);
  const std::string left =
      st.overlay.soft_label1.empty() ? "[" + left_key + "] ---" : "[" + left_key + "] " + st.overlay.soft_label1;
  text(left, 5, 254, st.overlay.soft_label1.empty() ? 0xFF7080A0u : 0xFFF0F6FFu);
  const std::string right =
      st.overlay.soft_label2.empty() ? "--- [" + right_key + "]" : st.overlay.soft_label2 + " [" + right_key + "]";
  // The label ends at 235 and grows to the left; the max stops it at 161, inside its box, so a
  // longer one runs over on the right instead.
  text(right, std::max(161, 235 - text_width(right)), 254, st.overlay.soft_label2.empty() ? 0xFF7080A0u : 0xFFF0F6FFu);
  std::string centre;
  uint32_t colour;
  // The centre shows one state, picked in this order: room, turbo, online, plain. A room therefore
  // hides the turbo mark even while turbo is active.
  if (in_room()) {
    centre = '#';
    centre += num(get_pvp_session().room_id);
    // The round trip is added once the match has started and a positive value exists, so room 12
    // reads "#12" first and later "#12 45ms".
    if (get_pvp_session().started && get_pvp_session().rtt > 0) {
      centre += ' ';
      centre += num(get_pvp_session().rtt);
      centre += "ms";
    }
    colour = get_pvp_session().started ? 0xFF68FF9Au : 0xFF74C4FFu;
  } else if (st.config.actions[kActionTurbo].active) {
    centre = ">> 倍速";
    colour = 0xFFFFD448u;
  } else if (st.config.online_mode) {
    centre = st.touch.enabled ? "在线:MENU" : "在线:F1";
    colour = 0xFF74D8FFu;
  } else {
    centre = st.touch.enabled ? "MENU:设置" : "F1:设置";
    colour = 0xFF8A9CC2u;
  }
  text(centre, 120 - text_width(centre) / 2, 254, colour);
}


// Rewrites the 240 game rows on each call, which wipes what was drawn over them before. The 20
// rows beneath are not touched, so they keep their old content until the soft-key bar is drawn
// again. Either text layer may be null; the frame is then used alone.
void begin_overlay_frame(const uint32_t* frame, const uint32_t* text_layer, const uint32_t* hd_text_layer,
                         int32_t hd_scale) {
  HostSettings& st = host_settings();
  const int32_t s = std::clamp(hd_scale, 2, 4);
  // target() picks its buffer by this value, so it is stored before anything is drawn, and clamped
  // just as there.
  st.frames.overlay_scale = s;
  if (st.frames.overlay.size() != 240u * 260u) st.frames.overlay.assign(240 * 260, 0);
  if (st.config.hd_font_mode) {
    const size_t W = static_cast<size_t>(240 * s);
    if (st.frames.hd_overlay.size() != W * static_cast<size_t>(260 * s))
      st.frames.hd_overlay.assign(W * static_cast<size_t>(260 * s), 0xFF000000u);
    uint32_t* out = st.frames.hd_overlay.data();
    for (int y = 0; y < 240; ++y)
      for (int i = 0; i < s; ++i) {
        const size_t row = static_cast<size_t>(y * s + i) * W;
        for (int x = 0; x < 240; ++x) {
          const uint32_t base = frame[y * 240 + x] | 0xFF000000u;
          for (int j = 0; j < s; ++j) {
            // The output and the HD text layer share this index. With s = 2, x = 10, y = 5, i = 1
            // and j = 0 it is 11 * 480 + 20 = 5300.
            const size_t at = row + static_cast<size_t>(x * s + j);
            out[at] = hd_text_layer ? blend_text_over(hd_text_layer[at], base) : base;
          }
        }
      }
  } else {
    uint32_t* out = st.frames.overlay.data();
    for (int i = 0; i < 240 * 240; ++i)
      out[i] = text_layer ? blend_text_over(text_layer[i], frame[i] | 0xFF000000u) : frame[i] | 0xFF000000u;
  }
}

void draw_play_hud(const HostAssists& assists, const OverlayText& overlay) {
  draw_warning_and_status(assists.hud);
  // The HUD is drawn while the argument is evaluated, so its right edge is known before the badge
  // chooses its row.
  draw_autosave_badge(overlay, draw_assist_hud(assists));
}

// ---- the touch pad on the window ----

namespace {

// 3x5 glyphs, bit 14 = row 0 column 0 ... bit 0 = row 4 column 2.
constexpr uint16_t glyph_bits(const char* rows) {
  // Each digit shifts the earlier ones up and other characters are skipped, so the spaces merely
  // separate rows. A glyph needs exactly 15 digits for the first to land in bit 14; "000 000 111
  // 000 000" gives 0x1C0.
  uint16_t v = 0;
  for (int i = 0; rows[i]; ++i)
    if (rows[i] == '0' || rows[i] == '1') v = static_cast<uint16_t>(v << 1 | (rows[i] == '1'));
  return v;
}

struct BlockGlyph {
  char c;
  uint16_t bits;
};

constexpr BlockGlyph kBlockGlyphs[] = {
    {'A', glyph_bits("010 101 111 101 101")}, {'B', glyph_bits("110 101 110 101 110")},
    {'C', glyph_bits("011 100 100 100 011")}, {'D', glyph_bits("110 101 101 101 110")},
    {'E', glyph_bits("111 100 110 100 111")}, {'F', glyph_bits("111 100 110 100 100")},
    {'I', glyph_bits("111 010 010 010 111")}, {'K', glyph_bits("101 101 110 101 101")},
    {'L', glyph_bits("100 100 100 100 111")}, {'M', glyph_bits("101 111 101 101 101")},
    {'N', glyph_bits("110 101 101 101 101")}, {'O', glyph_bits("010 101 101 101 010")},
    {'P', glyph_bits("110 101 110 100 100")}, {'R', glyph_bits("110 101 110 101 101")},
    {'S', glyph_bits("011 100 010 001 110")}, {'T', glyph_bits("111 010 010 010 010")},
    {'U', glyph_bits("101 101 101 101 111")}, {'V', glyph_bits("101 101 101 101 010")}, {'-', glyph_bits("000 000 111 000 000")},
    {'1', glyph_bits("010 110 010 010 111")}, {'4', glyph_bits("101 101 111 001 001")},
    {'/', glyph_bits("001 001 010 100 100")}, {'#', glyph_bits("101 111 101 111 101")},
    {'^', glyph_bits("010 101 000 000 000")}, {'v', glyph_bits("000 000 000 101 010")},
    {'<', glyph_bits("001 010 100 010 001")}, {'>', glyph_bits("100 010 001 010 100")},
    {'+', glyph_bits("000 010 111 010 000")},
};

// Characters asked for without a glyph (a space draws nothing on purpose).
uint64_t g_block_glyph_misses = 0;
// Keeps the whole text that held the missing character, so the label at fault can be found.
std::string g_block_last_missed;

// Scales a base alpha by the pad's opacity: 0.5 of 200 is 100. The clamp comes before the
// narrowing, which would otherwise wrap.
uint8_t op_alpha(float op, int value) { return static_cast<uint8_t>(std::clamp(static_cast<int>(op * value), 0, 255)); }

void fill(SDL_Renderer* r, const TouchRect& rc, uint8_t cr, uint8_t cg, uint8_t cb, uint8_t ca) {
  SDL_SetRenderDrawColor(r, cr, cg, cb, ca);
  const SDL_Rect q{rc.x, rc.y, rc.w, rc.h};
  SDL_RenderFillRect(r, &q);
}

void outline(SDL_Renderer* r, const TouchRect& rc, uint8_t cr, uint8_t cg, uint8_t cb, uint8_t ca) {
  SDL_SetRenderDrawColor(r, cr, cg, cb, ca);
  const SDL_Rect q{rc.x, rc.y, rc.w, rc.h};
  SDL_RenderDrawRect(r, &q);
}

}  // namespace

void draw_block_text(SDL_Renderer* renderer, const TouchRect& rect, const char* str, uint8_t r, uint8_t g, uint8_t b,
                     uint8_t a) {
  const int32_t n = static_cast<int32_t>(std::char_traits<char>::length(str));
  if (n == 0 || !renderer) return;
  // Each glyph takes 4 units including its gap, so n glyphs span 4n - 1; the divisor 5n + 2 leaves
  // a margin. Four letters in a 60x40 box get u = 2, are 30 pixels wide and start 15 in from the
  // left. The minimum of 2 can make text larger than a tiny box.
  const int32_t u = std::clamp(std::min(rect.w / (5 * n + 2), rect.h / 10), 2, 6);
  SDL_SetRenderDrawColor(renderer, r, g, b, a);
  const int32_t x0 = rect.x + (rect.w - u * (4 * n - 1)) / 2, y0 = rect.y + (rect.h - 5 * u) / 2;
  for (int32_t i = 0; i < n; ++i) {
    uint16_t bits = 0;
    bool known = false;
    for (const BlockGlyph& gl : kBlockGlyphs)
      if (gl.c == str[i]) {
        bits = gl.bits;
        known = true;
      }
    if (!known && str[i] != ' ') {
      // Counts every missed character on every draw, so a label shown for many frames adds up.
      ++g_block_glyph_misses;
      g_block_last_missed = str;
    }
    for (int k = 0; k < 5; ++k)
      for (int c = 0; c < 3; ++c) {
        // Row k, column c sits at bit 14 - (3k + c), so row 1 column 0 is bit 11. An unknown
        // character has no bits set and leaves a gap.
        if (!((bits >> (14 - (k * 3 + c))) & 1)) continue;
        const SDL_Rect q{x0 + u * (4 * i + c), y0 + u * k, u, u};
        SDL_RenderFillRect(renderer, &q);
      }
  }
}

// The count is a running total that reading does not reset, and last_text may be null.
uint64_t block_text_glyph_misses(std::string* last_text) {
  if (last_text) *last_text = g_block_last_missed;
  return g_block_glyph_misses;
}

void draw_touch_pad(const TouchOverlay& t, SDL_Renderer* renderer, bool menu_open) {
  // A hidden pad still shows while its layout is being edited, otherwise there would be nothing to
  // move.
  if (!t.enabled || !renderer || (t.hidden && !t.editing)) return;
  // SDL ignores alpha for fills and lines unless blending is on, so the opacity below depends on
  // this.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  const float op = t.opacity;
  const TouchRect& dpad = t.dpad;
  // Marks the centre third of the pad, measured by width both ways: 90 wide gives a 30-pixel
  // square 30 in from the corner.
  if (dpad.w > 0) fill(renderer, {dpad.x + dpad.w / 3, dpad.y + dpad.w / 3, dpad.w / 3, dpad.w / 3}, 22, 34, 58,
                       op_alpha(op, 110));
  for (const TouchButton& bt : t.buttons) {
    // Buttons without a bit have a negative one, which must not reach the shift. While editing no
    // button shows as pressed, and the selected one is highlighted instead.
    const bool pressed = !t.editing && bt.bit >= 0 && ((t.pressed_mask >> bt.bit) & 1);
    const bool sel = t.editing && bt.layout_index == t.selected;
    uint8_t fr, fg, fb, fa, orr, og, ob, oa;
    if (sel) {
      fr = 220, fg = 150, fb = 40, fa = op_alpha(op, 200);
      orr = 255, og = 215, ob = 64, oa = op_alpha(op, 255);
    } else if (pressed) {
      fr = bt.r, fg = bt.g, fb = bt.b, fa = op_alpha(op, 200);
      orr = bt.r, og = bt.g, ob = bt.b, oa = op_alpha(op, 255);
    } else {
      // At rest the button's colour is dimmed over a dark blue base. A channel of 255 adds 36, so
      // blue ends at 80 at most and cannot overflow the byte.
      fr = static_cast<uint8_t>(bt.r / 7 + 18), fg = static_cast<uint8_t>(bt.g / 7 + 26),
      fb = static_cast<uint8_t>(bt.b / 7 + 44), fa = op_alpha(op, 115);
      orr = bt.r, og = bt.g, ob = bt.b, oa = op_alpha(op, 200);
    }
    fill(renderer, bt.rect, fr, fg, fb, fa);
    outline(renderer, bt.rect, orr, og, ob, oa);
    // A second outline one pixel further in makes the border two pixels thick; small buttons keep
    // a single one to leave room inside.
    if (bt.rect.w > 8 && bt.rect.h > 8)
      outline(renderer, {bt.rect.x + 1, bt.rect.y + 1, bt.rect.w - 2, bt.rect.h - 2}, orr, og, ob, oa);
    if (bt.label && *bt.label)
      draw_block_text(renderer, bt.rect, bt.label, 240, 248, 255, op_alpha(op, pressed || sel ? 255 : 230));
  }
  if (t.editing) {
    // Selection 0 stands for the direction pad, which is not drawn by the button loop and so gets
    // its highlight here.
    if (t.selected == 0 && dpad.w > 0) outline(renderer, dpad, 255, 215, 64, 240);
    static const char* kLabels[5] = {"-", "+", "OP", "RST", "OK"};
    static const uint8_t kColours[5][3] = {{88, 168, 255}, {88, 168, 255}, {176, 140, 240}, {240, 110, 96}, {72, 220, 140}};
    for (int i = 0; i < 5; ++i) {
      // Labels, colours and rectangles are matched by index, so a change of order has to be made
      // in all three.
      const TouchRect& rc = t.edit_buttons[static_cast<size_t>(i)];
      fill(renderer, rc, 14, 22, 42, 235);
      outline(renderer, rc, kColours[i][0], kColours[i][1], kColours[i][2], 255);
      draw_block_text(renderer, rc, kLabels[i], 245, 250, 255, 255);
    }
  } else if (menu_open) {
    // The button that leads to editing shows while the menu is open and disappears once editing
    // has begun.
    fill(renderer, t.edit_toggle, 24, 40, 74, 230);
    outline(renderer, t.edit_toggle, 255, 196, 64, 255);
    draw_block_text(renderer, t.edit_toggle, "EDIT", 255, 244, 200, 255);
  }
}

}  // namespace tovra
