/*
 * Runs a ModalChoice in a blocking loop over the frozen game picture. Each round run_modal_choice
 * drains the SDL queue through handle_event, which turns input into step and point calls, then
 * composes the picture, lets the choice draw over it and presents the result. Edges carries the
 * touch and stick state from one event to the next, while held keys live in the runtime and the
 * host settings and are cleared on both sides of the loop. The caller gets control back only once
 * decided() is true.
 */
#include "host/shell/modal_choice.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "host/config/host_settings.h"
#include "host/input/touch_overlay.h"
#include "host/present/display.h"
#include "host/present/present.h"
#include "host/shell/frame_picture.h"
#include "host/shell/process_exit.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/keypad.h"

namespace tovra {

namespace {

using Step = ModalChoice::Step;

// Finds the action by name and compares both of its key slots. A slot of 0 is empty and matches
// nothing; an unknown name gives false.
bool bound(const HostSettings& s, const char* name, int32_t key) {
  for (int i = 0; i < kActionCount; ++i) {
    const KeyAction& a = s.config.actions[static_cast<size_t>(i)];
    if (std::string(a.name) == name) return (a.key1 != 0 && a.key1 == key) || (a.key2 != 0 && a.key2 == key);
  }
  return false;
}

// What the loop keeps between events: the touch pad's keys already down and
// the stick's last position, so that each press counts once.
struct Edges {
  int32_t touch_bits = 0;
  // -1 is up, 0 centred, 1 down.
  int32_t stick = 0;
};

// Being noreturn, it lets the quit cases below stand without a break.
[[noreturn]] void leave(DojaRuntime& rt) { exit_program(rt, true, 0); }

// One event; true when the choice ends at once (a touch choice), so that the
// events queued behind it wait.
bool handle_event(DojaRuntime& rt, HostSettings& s, ModalChoice& c, Edges& e, const SDL_Event& ev) {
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
    case SDL_CONTROLLERDEVICEREMOVED:
      s.close_game_controllers();
      s.open_game_controllers();
      return false;
    case SDL_KEYDOWN: {
      // Auto-repeat is dropped, so a held arrow key moves one step only.
      if (ev.key.repeat) return false;
      const int32_t k = ev.key.keysym.sym;
      if (k == SDLK_UP || bound(s, "up", k)) c.step(Step::Up);
      else if (k == SDLK_DOWN || bound(s, "down", k)) c.step(Step::Down);
      else if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE || bound(s, "select", k))
        c.step(Step::Choose);
      else if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK || bound(s, "cancel", k))
        c.step(Step::Cancel);
      return false;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
      const uint8_t b = ev.cbutton.button;
      if (b == SDL_CONTROLLER_BUTTON_DPAD_UP) c.step(Step::Up);
      else if (b == SDL_CONTROLLER_BUTTON_DPAD_DOWN) c.step(Step::Down);
      else if (b == SDL_CONTROLLER_BUTTON_A || b == SDL_CONTROLLER_BUTTON_START) c.step(Step::Choose);
      else if (b == SDL_CONTROLLER_BUTTON_B || b == SDL_CONTROLLER_BUTTON_BACK) c.step(Step::Cancel);
      return false;
    }
    case SDL_CONTROLLERAXISMOTION: {
      if (ev.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return false;
      // Folds the axis into three positions with a wide dead zone. A value of -20000 gives -1 and
      // one Up; -24000 is still -1 and adds nothing; -3000 gives 0, after which the next push
      // counts again.
      const int32_t pos = ev.caxis.value < -16000 ? -1 : ev.caxis.value > 16000 ? 1 : 0;
      if (pos != 0 && pos != e.stick) c.step(pos < 0 ? Step::Up : Step::Down);
      e.stick = pos;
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
    // Logical coordinates are in HD pixels when the HD font is on, so they are divided back to
    // picture units: at scale 3, x 360 becomes 120.
    const int32_t scale = s.config.hd_font_mode ? std::clamp(rt.hd_scale, 2, 4) : 1;
    c.point(static_cast<int32_t>(lx) / scale, static_cast<int32_t>(ly) / scale);
    return false;
  }
  bool menu_pressed = false;
  // Zeroed before the call so that a positive count afterwards means this very event made a tap.
  rt.tap_frames = 0;
  if (!touch_play_event(rt, s, ev, menu_pressed)) return false;
  const int32_t bits = s.touch.key_bits;
  // Keeps only the bits that were up before: with 0b01 stored and 0b11 now, fresh is 0b10. Storing
  // the new bits also forgets released keys, so they can count again.
  const int32_t fresh = bits & ~e.touch_bits;
  e.touch_bits = bits;
  bool chosen = false;
  if (fresh & keypad::kUp) c.step(Step::Up);
  else if (fresh & keypad::kDown) c.step(Step::Down);
  else if (fresh & keypad::kSelect) chosen = (c.step(Step::Choose), true);
  else if (fresh & keypad::kAsterisk) chosen = (c.step(Step::Cancel), true);
  if (rt.tap_frames > 0) {
    rt.tap_frames = 0;
    if (c.point(rt.tap_x, rt.tap_y)) chosen = true;
  }
  return chosen;
}

void clear_keys(DojaRuntime& rt, HostSettings& s) {
  rt.key_bits = 0;
  s.release_all_keys();
}

}  // namespace

// run_modal_choice does not test this itself and uses the renderer straight away, so it has to be
// asked beforehand.
bool modal_choice_shown(DojaRuntime& rt) {
  const HostDisplay& d = host_display();
  return d.window && !rt.headless && d.can_present();
}

void run_modal_choice(DojaRuntime& rt, ModalChoice& c) {
  const HostDisplay& d = host_display();
  HostSettings& s = host_settings();
  const int64_t start = platform::steady_ms();
  // Clears both the bits the game reads and the host's held state; the same call after the loop
  // keeps the deciding key from reaching the game.
  clear_keys(rt, s);
  Edges e;
  // With max_frames 100 and frame_count 97, the third frame waited reaches the limit.
  int64_t waited = 0;
  if (quit_requested.load()) end_at_signal(rt, true);
  for (;;) {
    SDL_Event ev;
    bool at_once = false;
    while (!at_once && SDL_PollEvent(&ev)) at_once = handle_event(rt, s, c, e, ev);
    // Tested before drawing, so a decided choice is not shown for another frame.
    if (c.decided()) break;
    compose_overlay(rt.canvas.data(), runtime_text_layer(rt), runtime_hd_text_layer(rt), rt.hd_scale, 0, false, false);
    c.draw();
    present_frame(s, d.renderer, d.base_texture, d.hd_texture);
    // The frame limit ends a wait that nobody answers. The frames waited
    // count towards it but, like the time, are left out of the game's own
    // count, so that scripted keys and the frames after the choice stay
    // where they were.
    if (rt.max_frames > 0 && ++waited >= int64_t{rt.max_frames} - rt.frame_count) end_at_frame_limit(rt, false);
    platform::sleep_ms(16);
    if (quit_requested.load()) end_at_signal(rt, true);
  }
  clear_keys(rt, s);
  // Added rather than assigned, since the settings menu counts its time into the same total.
  s.menu.time_ms += platform::steady_ms() - start;
}

}  // namespace tovra
