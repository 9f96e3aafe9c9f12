// The picture the window shows: the game frame with its text layer, the
// soft-key bar and the notice line, uploaded and letterboxed.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "host/game_host.h"
#include "host/host_settings.h"
#include "runtime/gfx/text.h"

namespace tovra {

// Builds the picture in a CPU buffer and then shows it. compose_plain_overlay fills the base or
// the HD buffer, whichever the font mode selects, and then draws the bar and the notice on top
// through a Target in 240x260 logical units. present_frame uploads that same buffer, so composing
// has to come first; the two agree through overlay_scale and hd_font_mode in HostSettings.
// fit_display sizes the window for the same picture, and write_ppm_dump saves the buffer to a
// file.
uint32_t blend_text_over(uint32_t t, uint32_t b) {
  const uint32_t a = t >> 24;
  if (t == 0 || a == 0) return b | 0xFF000000u;
  if (a == 255) return t | 0xFF000000u;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t tc = (t >> shift) & 0xFF, bc = (b >> shift) & 0xFF;
    // The text colour counts as already multiplied by its alpha, so just the background is
    // weighted. With a = 128, tc = 100 and bc = 200 the background gives 100 and the sum is 200.
    // The min stops a channel that passes 255 from spilling into the next one.
    out |= std::min<uint32_t>(255, tc + ((255 - a) * bc + 127) / 255) << shift;
  }
  return out;
}

namespace {

// w and h are buffer pixels; s is how many of them one logical unit covers. px is borrowed from a
// HostSettings vector, so resizing that vector invalidates it.
struct Target {
  uint32_t* px;
  int32_t w, h, s;
};

// The HD dimensions come from overlay_scale, not from the vector, so the scale must be the one the
// buffer was sized with.
Target overlay_target(HostSettings& st) {
  if (st.hd_font_mode && !st.hd_overlay_frame.empty())
    return {st.hd_overlay_frame.data(), 240 * st.overlay_scale, 260 * st.overlay_scale, st.overlay_scale};
  return {st.overlay_frame.data(), 240, 260, 1};
}

void fill_px(const Target& t, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  const uint32_t a = colour >> 24;
  if (a == 0) return;
  // Clipping to the buffer here lets callers pass rectangles that are partly or wholly outside; an
  // empty range simply runs no loop.
  const int32_t x0 = std::max(0, x), y0 = std::max(0, y);
  const int32_t x1 = std::min(t.w, x + w), y1 = std::min(t.h, y + h);
  for (int32_t yy = y0; yy < y1; ++yy)
    for (int32_t xx = x0; xx < x1; ++xx) {
      uint32_t& d = t.px[static_cast<size_t>(yy) * static_cast<size_t>(t.w) + static_cast<size_t>(xx)];
      if (a == 255) {
        d = colour;
        continue;
      }
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = (colour >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        // Unlike blend_text_over, the colour here is not premultiplied. With c = 200, a = 128 and
        // dc = 100 the result is 150.
        out |= ((c * a + dc * (255 - a) + 127) / 255) << shift;
      }
      d = out;
    }
}

void fill_rect(const Target& t, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  fill_px(t, x * t.s, y * t.s, w * t.s, h * t.s, colour);
}

void draw_rect(const Target& t, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  const int32_t th = t.s < 3 ? 1 : 2;
  const int32_t W = w * t.s, H = h * t.s, X = x * t.s, Y = y * t.s;
  if (W < 1 || H < 1) return;
  fill_px(t, X, Y, W, th, colour);
  fill_px(t, X, Y + H - th, W, th, colour);
  // The side edges leave out the rows already covered by the top and bottom ones, so a translucent
  // colour is not blended twice in the corners.
  if (H > 2 * th) {
    fill_px(t, X, Y + th, th, H - 2 * th, colour);
    fill_px(t, X + W - th, Y + th, th, H - 2 * th, colour);
  }
}

// Decodes UTF-8 by hand and counts 6 units for ASCII and half-width katakana (U+FF61 to U+FF9F),
// 12 for the rest: one ASCII letter and one Chinese character make 18. A sequence cut off at the
// end of the string advances one byte at a time, so the loop still ends.
int32_t text_width(const std::string& text) {
  int32_t w = 0;
  for (size_t i = 0; i < text.size();) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    uint32_t cp = c;
    size_t n = 1;
    if (c >= 0xF0 && i + 3 < text.size()) {
      cp = ((c & 7u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) | (text[i + 3] & 0x3Fu);
      n = 4;
    } else if (c >= 0xE0 && i + 2 < text.size()) {
      cp = ((c & 15u) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
      n = 3;
    } else if (c >= 0xC0 && i + 1 < text.size()) {
      cp = ((c & 31u) << 6) | (text[i + 1] & 0x3Fu);
      n = 2;
    }
    w += ((cp >= 128 && cp <= 0xFF60) || cp > 0xFF9F) ? 12 : 6;
    i += n;
  }
  return w;
}

void draw_text(const Target& t, const std::string& text, int32_t x, int32_t y, uint32_t colour) {
  // A colour with zero alpha is taken as opaque for the shadow, so plain 0xRRGGBB values work.
  const uint32_t a = colour < 0x1000000u ? 0xFFu : colour >> 24;
  if (t.s == 1) {
    draw_text_argb(t.px, t.w, t.h, text, x + 1, y + 1, (a << 24) | 0x060810u, false, 1);
    draw_text_argb(t.px, t.w, t.h, text, x, y, colour, false, 1);
  } else {
    // The shadow offset grows with the scale: 1 pixel at 2, 2 at 3 and 3 at 4.
    const int32_t o = std::max(1, (2 * t.s + 1) / 3);
    draw_text_argb(t.px, t.w, t.h, text, x * t.s + o, y * t.s + o, ((a * 190 / 255) << 24) | 0x060810u, false,
                   t.s);
    draw_text_argb(t.px, t.w, t.h, text, x * t.s, y * t.s, colour, false, t.s);
  }
}

// The first binding that is set wins. Key code 0 means unbound, but pad button 0 is valid, so an
// unbound pad is negative.
std::string soft_key_text(const KeyAction& a) {
  if (a.key1 != 0) return key_short_name(a.key1);
  if (a.key2 != 0) return key_short_name(a.key2);
  if (a.pad >= 0) return pad_short_name(a.pad);
  return "-";
}

void draw_softkey_bar(HostSettings& st, const Target& t, int32_t key_bits) {
  fill_rect(t, 0, 240, 240, 1, 0xFF445684u);
  for (int r = 241; r <= 259; ++r) {
    const int k = r - 241;
    // k runs from 0 to 18, so the gradient goes from (26, 32, 50) down to (17, 21, 33).
    const uint32_t R = 26 - 10 * k / 19, G = 32 - 12 * k / 19, B = 50 - 18 * k / 19;
    fill_rect(t, 0, r, 240, 1, 0xFF000000u | R << 16 | G << 8 | B);
  }
  const std::string left_key = soft_key_text(st.actions[6]);
  const std::string right_key = soft_key_text(st.actions[7]);
  const bool left_lit = key_bits & 0x200000, right_lit = key_bits & 0x400000;
  fill_rect(t, 2, 242, 80, 16, left_lit ? 0xFF2B5EA8u : 0xFF202942u);
  draw_rect(t, 2, 242, 80, 16, left_lit ? 0xFF74B2FFu : 0xFF394970u);
  fill_rect(t, 158, 242, 80, 16, right_lit ? 0xFF2B5EA8u : 0xFF202942u);
  draw_rect(t, 158, 242, 80, 16, right_lit ? 0xFF74B2FFu : 0xFF394970u);
  const std::string left = "[" + left_key + "] " + (st.soft_label1.empty() ? "---" : st.soft_label1);
  draw_text(t, left, 5, 254, st.soft_label1.empty() ? 0xFF7080A0u : 0xFFF0F6FFu);
  const std::string right = (st.soft_label2.empty() ? "---" : st.soft_label2) + " [" + right_key + "]";
  // Right-aligned to end at 235, but never starting left of 161, inside the box: a width of 60
  // starts at 175, a width of 80 at 161.
  draw_text(t, right, std::max(161, 235 - text_width(right)), 254, st.soft_label2.empty() ? 0xFF7080A0u : 0xFFF0F6FFu);
  std::string centre;
  uint32_t colour;
  if (st.actions[kActionTurbo].active) {
    centre = ">> 倍速";
    colour = 0xFFFFD448u;
  } else if (st.online_mode) {
    centre = st.touch.enabled ? "在线:MENU" : "在线:F1";
    colour = 0xFF74D8FFu;
  } else {
    centre = st.touch.enabled ? "MENU:设置" : "F1:设置";
    colour = 0xFF8A9CC2u;
  }
  draw_text(t, centre, 120 - text_width(centre) / 2, 254, colour);
}

void draw_notice(HostSettings& st, const Target& t, bool count_notice) {
  if (st.notice_frames < 1 || st.notice_text.empty()) return;
  // The last frames fade out in proportion to the count; 10 frames left give an alpha of 127.
  const uint32_t A = st.notice_frames >= 20 ? 235u : static_cast<uint32_t>(st.notice_frames) * 255u / 20u;
  const int32_t w = text_width(st.notice_text);
  const int32_t bw = std::min(w + 14, 232);
  // Centres the box including its 14 units of padding. A text 100 wide gets a box of 114 at x = 63
  // and starts at 70.
  const int32_t bx = w + 14 < 232 ? (226 - w) / 2 : 4;
  fill_rect(t, bx, 4, bw, 17, ((A * 220 / 255) << 24) | 0x10182Cu);
  draw_rect(t, bx, 4, bw, 17, (A << 24) | 0x5898E8u);
  draw_text(t, st.notice_text, bx + (bw - w) / 2, 16, (A << 24) | 0xFFFFFFu);
  // Passing false composes the picture again without using up the notice's time.
  if (count_notice) st.notice_frames -= 1;
}

}  // namespace

// The host's picture without the settings overlay and the assist lines: the
// game frame, the soft-key bar and the notice.
void compose_plain_overlay(const uint32_t* frame, const uint32_t* text_layer, const uint32_t* hd_text_layer,
                           int32_t hd_scale, int32_t key_bits, bool count_notice) {
  HostSettings& st = host_settings();
  const int32_t s = std::clamp(hd_scale, 2, 4);
  // Stored because overlay_target, present_frame and fit_display read it later; it must match the
  // buffer sized below.
  st.overlay_scale = s;
  if (st.overlay_frame.size() != 240u * 260u) st.overlay_frame.assign(240 * 260, 0);
  if (st.hd_font_mode) {
    const size_t W = static_cast<size_t>(240 * s);
    if (st.hd_overlay_frame.size() != W * static_cast<size_t>(260 * s))
      st.hd_overlay_frame.assign(W * static_cast<size_t>(260 * s), 0xFF000000u);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 240; ++x) {
        const uint32_t base = frame[y * 240 + x] | 0xFF000000u;
        for (int i = 0; i < s; ++i)
          for (int j = 0; j < s; ++j) {
            // The HD text layer has the same layout as the output, so one index serves both, while
            // each game pixel is repeated s by s times.
            const size_t at = static_cast<size_t>(y * s + i) * W + static_cast<size_t>(x * s + j);
            st.hd_overlay_frame[at] = hd_text_layer ? blend_text_over(hd_text_layer[at], base) : base;
          }
      }
  } else {
    for (int i = 0; i < 240 * 240; ++i)
      st.overlay_frame[static_cast<size_t>(i)] =
          text_layer ? blend_text_over(text_layer[i], frame[i] | 0xFF000000u) : frame[i] | 0xFF000000u;
  }
  const Target t = overlay_target(st);
  if (st.show_softkey_bar) draw_softkey_bar(st, t, key_bits);
  draw_notice(st, t, count_notice);
}

void present_frame(HostSettings& s, SDL_Renderer* renderer, SDL_Texture* base_texture, SDL_Texture* hd_texture) {
  if (!renderer) return;
  const int32_t H = s.show_softkey_bar ? 260 : 240;
  int32_t width, height, pitch;
  const uint32_t* pixels;
  SDL_Texture* texture;
  // Without an HD texture or a composed HD buffer this falls back to the base picture.
  if (s.hd_font_mode && hd_texture && !s.hd_overlay_frame.empty()) {
    const int32_t sc = std::clamp(s.overlay_scale, 2, 4);
    width = 240 * sc;
    height = H * sc;
    pitch = 960 * sc;
    pixels = s.hd_overlay_frame.data();
    texture = hd_texture;
  } else {
    if (!base_texture) return;
    width = 240;
    height = H;
    pitch = 960;
    pixels = s.overlay_frame.data();
    texture = base_texture;
  }
  // The texture always holds the full 260-row picture; only `height` rows show.
  SDL_UpdateTexture(texture, nullptr, pixels, pitch);
  const SDL_Rect src{0, 0, width, height};
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(renderer, &lw, &lh);
  // Setting the logical size makes SDL letterbox the picture, and is skipped while the size is
  // unchanged.
  if (lw != width || lh != height) SDL_RenderSetLogicalSize(renderer, width, height);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, &src, nullptr);
  SDL_RenderPresent(renderer);
}

void fit_display(HostSettings& s, SDL_Window* window, SDL_Renderer* renderer, int32_t window_scale) {
  if (!renderer) return;
  const int32_t H = s.show_softkey_bar ? 260 : 240;
  if (s.touch.enabled) {
    s.touch.layout_dirty = true;  // the touch layout follows at the next present
    return;
  }
  const int32_t sc = s.hd_font_mode ? std::clamp(s.overlay_scale, 2, 4) : 1;
  SDL_RenderSetLogicalSize(renderer, 240 * sc, H * sc);
  // A fullscreen window keeps its size, as does one whose scale is not positive.
  if (window && !s.fullscreen && window_scale > 0) SDL_SetWindowSize(window, 240 * window_scale, H * window_scale);
}

bool write_ppm_dump(const HostSettings& s, const std::string& path, int32_t window_scale, int32_t hd_scale) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const int32_t H = s.show_softkey_bar ? 260 : 240;
  std::string data;
  // Binary PPM wants red, green, blue; the alpha byte is dropped.
  auto put = [&](uint32_t p) {
    data += static_cast<char>((p >> 16) & 0xFF);
    data += static_cast<char>((p >> 8) & 0xFF);
    data += static_cast<char>(p & 0xFF);
  };
  int32_t g;
  if (!s.hd_font_mode || s.hd_overlay_frame.empty()) {
    // The base picture is enlarged by repeating pixels, while the HD buffer below is written as it
    // is, so hd_scale must be the scale it was composed at.
    g = std::max(1, window_scale);
    for (int y = 0; y < H; ++y)
      for (int r = 0; r < g; ++r)
        for (int x = 0; x < 240; ++x)
          for (int c = 0; c < g; ++c) put(s.overlay_frame[static_cast<size_t>(y * 240 + x)]);
  } else {
    g = std::clamp(hd_scale, 2, 4);
    const size_t n = std::min(s.hd_overlay_frame.size(), static_cast<size_t>(240 * g) * static_cast<size_t>(H * g));
    for (size_t i = 0; i < n; ++i) put(s.hd_overlay_frame[i]);
  }
  const std::string header = "P6\n" + std::to_string(240 * g) + " " + std::to_string(H * g) + "\n255\n";
  bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
            std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose stands first so that the file is closed even after a short write, and a failed final
  // flush also counts as failure.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace tovra
