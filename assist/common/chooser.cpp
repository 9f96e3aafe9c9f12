// The modal chooser between the two save slots, drawn in overlay units over
// the frozen game picture with an event loop of its own.
#include <SDL.h>

#include <algorithm>

#include "assist/common/autosave.h"
#include "host/config/host_settings.h"
#include "host/input/touch_overlay.h"
#include "host/present/display.h"
#include "host/present/overlay.h"
#include "host/present/present.h"
#include "host/shell/frame_picture.h"
#include "host/shell/game_host.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/text_encoding.h"

namespace tovra::assist {

namespace {

constexpr int32_t kDojaUp = 17, kDojaDown = 19, kDojaSelect = 20, kDojaCancel = 10;

struct Chooser {
  int32_t selection = 0;  // 0 the autosave panel, 1 the manual panel
  bool decided = false;
  int32_t result = 0;
  int32_t touch_bits = 0;
  int32_t stick = 0;
  const SaveSlotSummary* autosave = nullptr;
  const SaveSlotSummary* manual = nullptr;

  void toggle() { selection ^= 1; }
  void choose() { decide(selection == 0 ? 2 : 1); }
  void decide(int32_t r) {
    decided = true;
    result = r;
  }
};

void centred(const std::string& text, int32_t y, uint32_t colour) {
  overlay_draw_text(text, 120 - text_width(text) / 2, y, colour, true);
}

void draw_panel(const Chooser& c, int32_t index, int32_t y, const SaveSlotSummary& s, bool is_auto) {
  const bool selected = index == c.selection;
  const uint32_t fill = !selected ? 0xFF0D162Au : is_auto ? 0xFF163256u : 0xFF282B4Eu;
  const uint32_t line = !selected ? 0xFF344A74u : is_auto ? 0xFF68D8FFu : 0xFFFFD866u;
  overlay_fill_rect(12, y, 216, 64, fill);
  overlay_draw_rect(12, y, 216, 64, line);
  if (selected) overlay_draw_rect(13, y + 1, 214, 62, line);
  overlay_draw_text(std::string(selected ? "▶ " : "  ") + (is_auto ? "自动存档 (AUTO)" : "手动存档 (MANUAL)"), 18,
                    y + 17, is_auto ? 0xFF74D8FFu : 0xFFFFD874u, true);
  // Exactly one panel is the newest; the autosave wins a tie.
  const bool newest = is_auto ? c.autosave->save_time >= c.manual->save_time
                              : c.manual->save_time > c.autosave->save_time;
  if (newest) overlay_draw_text("[最新]", 220 - text_width("[最新]"), y + 17, 0xFF88FFAAu, true);
  overlay_draw_text(fit_text_to_width("第" + std::to_string(s.chapter_no) + "章  " + s.location_name, 202), 20,
                    y + 37, 0xFFEBF2FFu, true);
  overlay_draw_text("HP " + std::to_string(s.now_hp) + "/" + std::to_string(s.max_hp) + "   " +
                        format_slot_time(s.save_time),
                    20, y + 55, 0xFFAEC4E4u, true);
}

void draw_chooser(DojaRuntime& rt, const Chooser& c) {
  compose_overlay(rt.canvas.data(), runtime_text_layer(rt), runtime_hd_text_layer(rt), rt.hd_scale, 0, false, false);
  overlay_fill_rect(0, 0, 240, 240, 0xCC060A16u);
  overlay_fill_rect(6, 18, 228, 204, 0xF4101A32u);
  overlay_draw_rect(6, 18, 228, 204, 0xFF5A8AE0u);
  overlay_fill_rect(8, 20, 224, 20, 0xFF1A2D54u);
  overlay_draw_rect(8, 20, 224, 20, 0xFF4F78C8u);
  centred("选择要读取的存档", 34, 0xFFFFFFFFu);
  draw_panel(c, 0, 48, *c.autosave, true);
  draw_panel(c, 1, 118, *c.manual, false);
  centred("↑↓:选择  确认:读档  取消:返回标题", 198, 0xFF88EEFFu);
  centred("自动档与手动档独立存储，互不覆盖", 214, 0xFF889CC0u);
}

bool bound(const HostSettings& s, int action, int32_t key) {
  const KeyAction& a = s.config.actions[static_cast<size_t>(action)];
  return (a.key1 != 0 && a.key1 == key) || (a.key2 != 0 && a.key2 == key);
}

int action_index(const HostSettings& s, const char* name) {
  for (int i = 0; i < kActionCount; ++i)
    if (std::string(s.config.actions[static_cast<size_t>(i)].name) == name) return i;
  return -1;
}

bool bound(const HostSettings& s, const char* name, int32_t key) {
  const int i = action_index(s, name);
  return i >= 0 && bound(s, i, key);
}

// The slot a point of the picture falls on: 2 the autosave panel, 1 the
// manual panel, 0 neither.
int32_t panel_at(int32_t x, int32_t y) {
  if (x < 12 || x > 227) return 0;
  if (y >= 48 && y <= 111) return 2;
  if (y >= 118 && y <= 181) return 1;
  return 0;
}

void reopen_controllers(HostSettings& s) {
  s.close_game_controllers();
  s.open_game_controllers();
}

[[noreturn]] void leave(DojaRuntime& rt) { exit_program(rt, true, 0); }

// One event; true when the chooser ends at once (a touch choice).
bool handle_event(DojaRuntime& rt, HostSettings& s, Chooser& c, const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING: leave(rt);
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_CLOSE) leave(rt);
      return false;
    case SDL_APP_WILLENTERBACKGROUND:
      s.save();
      if (rt.dirty) rt.flush_scratchpad();
      return false;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: reopen_controllers(s); return false;
    case SDL_KEYDOWN: {
      if (ev.key.repeat) return false;
      const int32_t k = ev.key.keysym.sym;
      if (k == SDLK_UP || k == SDLK_DOWN || bound(s, "up", k) || bound(s, "down", k)) c.toggle();
      else if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE || bound(s, "select", k)) c.choose();
      else if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK || bound(s, "cancel", k)) c.decide(0);
      return false;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
      const uint8_t b = ev.cbutton.button;
      if (b == SDL_CONTROLLER_BUTTON_DPAD_UP || b == SDL_CONTROLLER_BUTTON_DPAD_DOWN) c.toggle();
      else if (b == SDL_CONTROLLER_BUTTON_A || b == SDL_CONTROLLER_BUTTON_START) c.choose();
      else if (b == SDL_CONTROLLER_BUTTON_B || b == SDL_CONTROLLER_BUTTON_BACK) c.decide(0);
      return false;
    }
    case SDL_CONTROLLERAXISMOTION: {
      if (ev.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return false;
      const int32_t pos = ev.caxis.value < -16000 ? -1 : ev.caxis.value > 16000 ? 1 : 0;
      if (pos != 0 && pos != c.stick) c.toggle();
      c.stick = pos;
      return false;
    }
    default: break;
  }
  const bool pointer = ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP || ev.type == SDL_MOUSEMOTION ||
                       ev.type == SDL_FINGERDOWN || ev.type == SDL_FINGERUP || ev.type == SDL_FINGERMOTION;
  if (!pointer) return false;
  if (!s.touch.enabled) {
    if (ev.type != SDL_MOUSEBUTTONDOWN || ev.button.button != SDL_BUTTON_LEFT) return false;
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(host_display().renderer, ev.button.x, ev.button.y, &lx, &ly);
    const int32_t scale = s.config.hd_font_mode ? std::clamp(rt.hd_scale, 2, 4) : 1;
    if (const int32_t r = panel_at(static_cast<int32_t>(lx) / scale, static_cast<int32_t>(ly) / scale)) c.decide(r);
    return false;
  }
  bool menu_pressed = false;
  rt.tap_frames = 0;
  if (!touch_play_event(rt, s, ev, menu_pressed)) return false;
  const int32_t bits = s.touch.key_bits;
  const int32_t fresh = bits & ~c.touch_bits;
  c.touch_bits = bits;
  bool chosen = false;
  if (fresh & ((1 << kDojaUp) | (1 << kDojaDown))) c.toggle();
  else if (fresh & (1 << kDojaSelect)) chosen = (c.choose(), true);
  else if (fresh & (1 << kDojaCancel)) chosen = (c.decide(0), true);
  if (rt.tap_frames > 0) {
    rt.tap_frames = 0;
    if (const int32_t r = panel_at(rt.tap_x, rt.tap_y)) {
      c.decide(r);
      chosen = true;
    }
  }
  return chosen;
}

void clear_keys(DojaRuntime& rt, HostSettings& s) {
  rt.key_bits = 0;
  s.release_all_keys();
}

}  // namespace

std::string fit_text_to_width(const std::string& text, int32_t max_pixels) {
  if (text_width(text) <= max_pixels) return text;
  std::string t = text;
  while (text_width(t + "..") > max_pixels && t.size() > 3) {
    // Drop the last whole character: its continuation bytes, then its lead.
    size_t n = t.size() - 1;
    while (n > 0 && (static_cast<uint8_t>(t[n]) & 0xC0) == 0x80) --n;
    t.resize(n);
  }
  return t + "..";
}

int32_t choose_save_slot(DojaRuntime& rt, const SaveSlotSummary& autosave, const SaveSlotSummary& manual) {
  const HostDisplay& d = host_display();
  if (!d.window || rt.headless || !d.can_present()) return 1;
  HostSettings& s = host_settings();
  const int64_t start = platform::steady_ms();
  clear_keys(rt, s);
  Chooser c;
  c.autosave = &autosave;
  c.manual = &manual;
  c.selection = autosave.save_time < manual.save_time ? 1 : 0;
  if (quit_requested.load()) leave(rt);
  for (;;) {
    SDL_Event ev;
    bool at_once = false;
    while (!at_once && SDL_PollEvent(&ev)) at_once = handle_event(rt, s, c, ev);
    if (c.decided) break;
    draw_chooser(rt, c);
    present_frame(s, d.renderer, d.base_texture, d.hd_texture);
    platform::sleep_ms(16);
    if (quit_requested.load()) leave(rt);
  }
  clear_keys(rt, s);
  // The time spent choosing is left out of the game clock.
  s.menu.time_ms += platform::steady_ms() - start;
  return c.result;
}

}  // namespace tovra::assist
