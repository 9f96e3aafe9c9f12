// The touch pad's pointer events: fingers and the mouse decoded and tracked
// on its buttons, and what they give the game or the settings menu.
#include "host/input/touch_overlay.h"
#include "host/present/display.h"

#include <SDL.h>

#include <utility>

#include <algorithm>
#include <cmath>

#include "host/config/host_settings.h"
#include "host/input/key_input.h"
#include "runtime/doja_runtime.h"

namespace tovra {

namespace {

// Rounds to the nearest integer, with halves away from zero: 2.5 gives 3.
int32_t iround(double v) { return static_cast<int32_t>(std::lround(v)); }

// One mouse or finger event in a common form. At most one of press, move and release is set; id
// has meaning only for a finger.
struct Pointer {
  bool press = false, move = false, release = false;
  bool finger = false;
  int64_t id = 0;
  int32_t x = 0, y = 0;
};

bool decode_pointer(const SDL_Event& ev, int32_t W, int32_t H, const TouchOverlay& t, Pointer& p) {
  switch (ev.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      p.finger = true;
      p.id = static_cast<int64_t>(ev.tfinger.fingerId);
      p.press = ev.type == SDL_FINGERDOWN;
      p.release = ev.type == SDL_FINGERUP;
      p.move = ev.type == SDL_FINGERMOTION;
      // SDL gives finger positions as fractions of the window, so they are scaled to the output:
      // 0.25 at a width of 960 is 240. Mouse positions are taken over as they come.
      p.x = iround(W * static_cast<double>(ev.tfinger.x));
      p.y = iround(H * static_cast<double>(ev.tfinger.y));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button != SDL_BUTTON_LEFT) return false;
      p.press = ev.type == SDL_MOUSEBUTTONDOWN;
      p.release = !p.press;
      p.x = ev.button.x;
      p.y = ev.button.y;
      return true;
    case SDL_MOUSEMOTION:
      // Mouse motion matters only while a button press or a drag is under way; plain hovering is
      // left to the caller.
      if (!t.mouse_down && !t.dragging) return false;
      p.move = true;
      p.x = ev.motion.x;
      p.y = ev.motion.y;
      return true;
    default: return false;
  }
}

// Step shared by play and menu modes: fingers and the mouse on the buttons.
// Returns whether consumed; `tap_allowed` lets a press beside every button
// on the picture count as a tap.
bool track_pointer(TouchOverlay& t, const Pointer& p, bool tap_allowed, TouchPointerResult& out) {
  if (p.finger) {
    // A lifted finger is always consumed, even one that was not tracked; erasing an unknown id
    // does nothing.
    if (p.release) {
      t.touches.erase(p.id);
      return true;
    }
    const int32_t m = t.hit_test(p.x, p.y);
    if (p.press && m == 0) {
      if (tap_allowed && t.map_to_screen(p.x, p.y, out.tap_x, out.tap_y)) {
        out.tap = true;
        return true;
      }
      return false;
    }
    // A finger that went down beside the buttons is not picked up when it slides onto one. A
    // tracked finger that slides off stays in the map with mask 0, so sliding back presses again.
    if (p.move && !t.touches.count(p.id)) return false;
    t.touches[p.id] = m;
    return true;
  }
  if (p.press) {
    const int32_t m = t.hit_test(p.x, p.y);
    if (m == 0) {
      if (tap_allowed && t.map_to_screen(p.x, p.y, out.tap_x, out.tap_y)) {
        out.tap = true;
        return true;
      }
      return false;
    }
    t.mouse_down = true;
    t.mouse_mask = m;
    return true;
  }
  // The mouse follows the same rule: only a press that began on a button is tracked until its
  // release.
  if (p.move && t.mouse_down) {
    t.mouse_mask = t.hit_test(p.x, p.y);
    return true;
  }
  if (p.release && t.mouse_down) {
    t.mouse_down = false;
    t.mouse_mask = 0;
    return true;
  }
  return false;
}

void layout_saved(HostSettings& s) {
  s.save();
  s.overlay.set_notice("触控布局已保存", 90);
}

// Lays the overlay out for the renderer's output and reads the event's
// pointer; false when there is no output or the event is no pointer.
bool overlay_pointer(HostSettings& s, SDL_Renderer* renderer, const SDL_Event& ev, int& W, int& H, Pointer& p) {
  W = 0;
  H = 0;
  if (renderer) SDL_GetRendererOutputSize(renderer, &W, &H);
  if (W < 1 || H < 1) return false;
  // The layout is renewed for each event before any hit test, so the buttons match the current
  // output size and soft key bar.
  s.touch.layout(W, H, s.config.show_softkey_bar ? 260 : 240);
  return decode_pointer(ev, W, H, s.touch, p);
}

}  // namespace

bool touch_play_event(DojaRuntime& rt, HostSettings& s, const SDL_Event& ev, bool& menu_pressed) {
  menu_pressed = false;
  TouchOverlay& t = s.touch;
  int W, H;
  Pointer p;
  if (!overlay_pointer(s, host_display().renderer, ev, W, H, p)) return false;
  TouchPointerResult out;
  if (t.editing) {
    t.handle_pointer(p.press, p.move, p.release, p.x, p.y, W, H, out);
  } else if (t.hidden) {
    // While the pad is hidden only presses count. One on the picture is a tap for the game; one
    // outside it brings the pad back.
    if (!p.press) return false;
    if (t.map_to_screen(p.x, p.y, out.tap_x, out.tap_y)) {
      out.tap = true;
    } else {
      t.hidden = false;
      t.layout_dirty = true;
    }
  } else {
    // The mask from before the event is kept, since menu_keys needs it to tell a new press from a
    // button still held.
    const int32_t previous = t.pressed_mask;
    if (!track_pointer(t, p, true, out)) return false;
    t.update_key_bits();
    t.menu_keys(previous, false, out);
  }
  if (out.layout_saved) layout_saved(s);
  if (out.tap) {
    rt.tap_x = out.tap_x;
    rt.tap_y = out.tap_y;
    rt.tap_frames = 2;
  }
  // Every action is refreshed on each consumed event, in edit mode too; apply_action_state ignores
  // those that did not change.
  for (int i = 0; i < kActionCount; ++i) {
    KeyAction& a = s.config.actions[static_cast<size_t>(i)];
    // Turbo has no DoJa key, so its state comes from its own bit in pressed_mask; the others read
    // the bit of their key number in key_bits.
    a.touch_held = i == kActionTurbo ? (t.pressed_mask >> kTouchBitFf) & 1
                                     : (a.doja_key >= 0 ? (t.key_bits >> a.doja_key) & 1 : 0);
    apply_action_state(rt, i);
  }
  menu_pressed = out.menu_pressed;
  return true;
}

// The menu counterpart of touch_play_event: taps on the picture are not passed on, and any press
// brings a hidden pad back.
bool touch_menu_event(HostSettings& s, const SDL_Event& ev, SDL_Renderer* renderer, std::vector<int32_t>& menu_keys) {
  TouchOverlay& t = s.touch;
  int W, H;
  Pointer p;
  if (!overlay_pointer(s, renderer, ev, W, H, p)) return false;
  TouchPointerResult out;
  if (t.editing) {
    t.handle_pointer(p.press, p.move, p.release, p.x, p.y, W, H, out);
  } else if (t.hidden) {
    if (!p.press) return false;
    t.hidden = false;
    t.layout_dirty = true;
  } else if (p.press && t.edit_toggle.contains(p.x, p.y, 6)) {
    t.editing = true;
    // Edit mode starts with no drag under way and with a valid selection, falling back to the
    // first item when nothing was selected.
    t.drag_index = -1;
    t.dragging = false;
    t.forget_presses();
    if (t.selected < 0) t.selected = 0;
    t.layout_dirty = true;
  } else {
    const int32_t previous = t.pressed_mask;
    if (!track_pointer(t, p, false, out)) return false;
    t.update_key_bits();
    t.menu_keys(previous, true, out);
  }
  if (out.layout_saved) layout_saved(s);
  // Replaces what the caller's list held; on a false return the list is left untouched.
  menu_keys = std::move(out.keys);
  return true;
}

}  // namespace tovra
