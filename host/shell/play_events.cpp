/*
 * Turns SDL events into the game's key state during play. handle_play_event is the entry: keyboard
 * events pass through handle_keyboard, which tries F6, then the host hotkeys, then the configured
 * actions and last the fixed keypad, while controller buttons and axes set held flags on the same
 * actions. Actions reach the game through apply_action_state and fixed keys through
 * deliver_key_event, and a bound key never takes both paths. A true result comes from
 * open_settings_menu and tells the pump to return at once.
 */
#include "host/shell/play_events.h"

#include <SDL.h>

#include <bit>
#include <string>

#include "host/config/host_settings.h"
#include "host/input/key_input.h"
#include "host/links/wiring.h"
#include "host/menus/menu_actions.h"
#include "host/present/display.h"
#include "host/present/present.h"
#include "host/shell/frame_picture.h"
#include "host/shell/modal_menu.h"
#include "host/shell/process_exit.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/compositor.h"
#include "runtime/keypad.h"
#include "runtime/sound/audio_mixer.h"

namespace tovra {

namespace {

void notice(const std::string& text, int32_t frames) { host_settings().overlay.set_notice(text, frames); }

// Decides whether m, = and - belong to the player's bindings or to the host.
bool key_bound_to_action(const HostSettings& s, int32_t key) {
  for (const KeyAction& a : s.config.actions)
    if (a.key1 == key || a.key2 == key) return true;
  return false;
}

void change_volume(int delta) {
  // The mixer returns the volume after the step, and that is the figure the notice shows.
  const int32_t volume = AudioMixer::instance().step_master_volume(delta);
  host_settings().note_set("master_volume");
  host_settings().save();
  notice("主音量: " + std::to_string(volume) + "%", 90);
}

void toggle_mute() {
  AudioMixer& mixer = AudioMixer::instance();
  const bool muted = mixer.toggle_muted();
  const int32_t volume = mixer.master_volume();
  host_settings().save();
  notice(muted ? "静音: 开启" : "主音量: " + std::to_string(volume) + "%", 90);
}

void pause_audio(bool pause) { AudioMixer::instance().pause(pause); }

// A row without a modifier matches whatever modifiers are held. KMOD_ALT covers both Alt keys, and
// the mask test accepts either one.
bool listed_hotkey(const SDL_KeyboardEvent& k) {
  for (const HostHotkey& h : host_hotkeys())
    if (h.key == k.keysym.sym && (h.modifier == 0 || (k.keysym.mod & h.modifier))) return true;
  return false;
}

}  // namespace

const std::vector<HostHotkey>& host_hotkeys() {
  // Rows here admit a key to the switch in host_hotkey, so a new hotkey needs both a row and a
  // case. F6 is the exception: handle_keyboard deals with it before the switch is reached.
  static const std::vector<HostHotkey> kKeys = {
      {SDLK_ESCAPE, 0, "open the settings menu"},
      {SDLK_F1, 0, "open the settings menu"},
      {SDLK_AC_BACK, 0, "open the settings menu"},
      {SDLK_F2, 0, "show or hide the soft-key bar"},
      {SDLK_F3, 0, "switch the frame rate: 60 FPS with in-between frames or the game's own 15"},
      {SDLK_F4, 0, "turn the Chinese translation on or off"},
      {SDLK_F5, 0, "switch the font: HD or pixel"},
      {SDLK_F6, 0, "the assists on or off (or, in hold mode, on while held)"},
      {SDLK_F7, 0, "the Buster boost on or off"},
      {SDLK_F8, 0, "the next encounter mode"},
      {SDLK_F9, 0, "mute or unmute"},
      {SDLK_m, 0, "mute or unmute (unless a phone key is bound to it)"},
      {SDLK_EQUALS, 0, "volume up 5 % (unless bound)"},
      {SDLK_MINUS, 0, "volume down 5 % (unless bound)"},
      {SDLK_F11, 0, "full screen on or off"},
      {SDLK_RETURN, KMOD_ALT, "full screen on or off"},
      {SDLK_F12, 0, "save a screenshot"},
  };
  return kKeys;
}

namespace {

// Returns true when a host hotkey acted on the key-down.
bool host_hotkey(DojaRuntime& rt, HostSettings& s, const SDL_KeyboardEvent& k, bool& menu_ran) {
  const int32_t key = k.keysym.sym;
  // False here and below hands the key on to the action bindings and the fixed keypad.
  if (!listed_hotkey(k)) return false;
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_F1:
    case SDLK_AC_BACK:
      // The hotkey has acted either way, but menu_ran stays false in a battle room, where the menu
      // opens without a loop and the pump can carry on.
      menu_ran = open_settings_menu(rt);
      return true;
    case SDLK_F2:
      s.config.show_softkey_bar = !s.config.show_softkey_bar;
      // Comes after the flag flips, since the display is fitted from these settings.
      fit_display(s, host_display().window, host_display().renderer, rt.window_scale);
      s.save();
      notice(s.config.show_softkey_bar ? "底部软键栏: 开启" : "底部软键栏: 关闭", 90);
      return true;
    case SDLK_F3:
      s.config.high_fps_mode = !s.config.high_fps_mode;
      // Drops the commands gathered so far, so that none carries over into the other frame rate
      // mode.
      frame_compositor().clear_commands();
      s.save();
      notice(s.config.high_fps_mode ? "帧率模式: 60 FPS (丝滑插值)" : "帧率模式: 15 FPS (原版帧率)", 90);
      return true;
    case SDLK_F4: s.toggle_translation(); return true;
    case SDLK_F5: toggle_font_mode(s); return true;
    case SDLK_F7: toggle_buster_boost(s); return true;
    case SDLK_F8: cycle_encounter_mode(s); return true;
    case SDLK_F9: toggle_mute(); return true;
    case SDLK_F11: toggle_fullscreen(s, host_display().window); return true;
    case SDLK_F12:
      save_screenshot(s, rt.canvas.data(), runtime_text_layer(rt), runtime_hd_text_layer(rt), rt.hd_scale);
      return true;
    case SDLK_m:
      // A binding wins over the hotkey: with m bound to an action, the press goes on to the action
      // loop in handle_keyboard.
      if (key_bound_to_action(s, key)) return false;
      toggle_mute();
      return true;
    case SDLK_EQUALS:
      if (key_bound_to_action(s, key)) return false;
      change_volume(5);
      return true;
    case SDLK_MINUS:
      if (key_bound_to_action(s, key)) return false;
      change_volume(-5);
      return true;
    case SDLK_RETURN:
      if (k.keysym.mod & KMOD_ALT) {
        toggle_fullscreen(s, host_display().window);
        return true;
      }
      return false;
    default: return false;
  }
}

// The DoJa key code of a keypad bit.
constexpr int key_code_of(int32_t bit) { return std::countr_zero(static_cast<uint32_t>(bit)); }

// Gives the bit index within key_bits, or -1 for a key with no fixed place. Digits are their own
// codes, so SDLK_5 gives 5, and keypad 7 gives 7 through the offset from SDLK_KP_1. Keypad 0 needs
// its own line because SDL numbers it after keypad 9.
int fixed_keypad_code(int32_t key) {
  if (key == SDLK_BACKSPACE) return key_code_of(keypad::kSoft2);
  if (key == SDLK_RETURN || key == SDLK_SPACE) return key_code_of(keypad::kSelect);
  if (key >= SDLK_0 && key <= SDLK_9) return key - SDLK_0;
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return key - SDLK_KP_1 + 1;
  if (key == SDLK_KP_0) return 0;
  return -1;
}

// Returns true when the pump must return at once (a modal menu ran).
bool handle_keyboard(DojaRuntime& rt, HostSettings& s, const SDL_KeyboardEvent& k) {
  if (k.repeat) return false;
  const bool down = k.type == SDL_KEYDOWN;
  const int32_t key = k.keysym.sym;
  // Taken before the hotkeys because hold mode needs the release as well as the press. In toggle
  // mode only the press acts, and in neither mode does F6 reach the bindings.
  if (key == SDLK_F6) {
    if (s.assists.options.hotkey_mode == AssistSettings::kHotkeyHold) s.assists.hotkey_down = down;
    else if (down) toggle_assist(s);
    return false;
  }
  // Hotkeys act on the press only. The release still runs through the code below, where it finds
  // nothing held: after Alt+Return the select bit is clear, so the key-up delivers no event.
  if (down) {
    bool menu_ran = false;
    if (host_hotkey(rt, s, k, menu_ran)) return menu_ran;
  }
  bool bound = false;
  for (int i = 0; i < kActionCount; ++i) {
    KeyAction& a = s.config.actions[static_cast<size_t>(i)];
    bool hit = false;
    // Each slot has its own held flag, so letting go of one key leaves the other's flag as it was.
    if (a.key1 == key) {
      a.key1_held = down;
      hit = true;
    }
    if (a.key2 == key) {
      a.key2_held = down;
      hit = true;
    }
    if (hit) {
      // The loop goes on after a hit, so one key may drive several actions.
      apply_action_state(rt, i);
      bound = true;
    }
  }
  // Keeps a rebound key from its fixed meaning too: Return bound to another action does not also
  // press select.
  if (bound) return false;
  const int code = fixed_keypad_code(key);
  if (code < 0) return false;
  const bool is_down = (rt.key_bits >> code) & 1;
  // Only a change is delivered. Return and Space share the select bit, so pressing one while the
  // other is down sends no second press.
  if (is_down == down) return false;
  // Changed before the delivery, so key_bits already agrees with the event when it arrives.
  if (down) rt.key_bits |= 1 << code;
  else rt.key_bits &= ~(1 << code);
  deliver_key_event(rt, down ? 0 : 1, code);
  return false;
}

// The stick has its own held flag, so centring it does not clear a hold made by a key or a button.
void set_axis(DojaRuntime& rt, HostSettings& s, int index, bool held) {
  s.config.actions[static_cast<size_t>(index)].axis_held = held;
  apply_action_state(rt, index);
}

}  // namespace

bool handle_play_event(DojaRuntime& rt, const SDL_Event& ev) {
  HostSettings& s = host_settings();
  switch (ev.type) {
    case SDL_QUIT:
    // exit_program does not return, so no break follows.
    case SDL_APP_TERMINATING: tovra::exit_program(rt, true, 0);
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_CLOSE) tovra::exit_program(rt, true, 0);
      // Once focus is gone, the F6 release may never arrive here, and in hold mode the assists
      // would stay on.
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_MINIMIZED)
        s.assists.hotkey_down = false;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      // Written out now because a mobile system may end the app while it is in the background.
      rt.flush_scratchpad();
      s.save();
      pause_audio(true);
      s.assists.hotkey_down = false;
      break;
    case SDL_APP_DIDENTERFOREGROUND: pause_audio(false); break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: s.open_game_controllers(); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return handle_keyboard(rt, s, ev.key);
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
      // Using a controller button hides the touch pad. Its touches and mouse state are emptied
      // before update_key_bits runs, so that no on-screen key is left held.
      if (down && s.touch.enabled && !s.touch.hidden) {
        s.touch.hidden = true;
        s.touch.editing = false;
        s.touch.layout_dirty = true;
        s.touch.touches.clear();
        s.touch.mouse_down = false;
        s.touch.mouse_mask = 0;
        s.touch.update_key_bits();
      }
      // Returns ahead of the loop below, so an action bound to START does not see this press.
      if (down && ev.cbutton.button == SDL_CONTROLLER_BUTTON_START && !modal_menu_running) return open_settings_menu(rt);
      for (int i = 0; i < kActionCount; ++i)
        if (s.config.actions[static_cast<size_t>(i)].pad == ev.cbutton.button) {
          s.config.actions[static_cast<size_t>(i)].pad_held = down;
          apply_action_state(rt, i);
        }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const int v = ev.caxis.value;
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        // Both directions are set on each event, so a swing from one side to the other releases
        // the first. At -20000 left is held and right released; at 5000 neither is held.
        set_axis(rt, s, kActionLeft, v < -10000);
        set_axis(rt, s, kActionRight, v > 10000);
      } else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        set_axis(rt, s, kActionUp, v < -10000);
        set_axis(rt, s, kActionDown, v > 10000);
      } else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
                 ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        // SDL reports triggers as axes, so they are given button numbers of their own and can be
        // bound like buttons. One counts as held above 10000.
        const int pad = ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? kPadLeftTrigger : kPadRightTrigger;
        for (int i = 0; i < kActionCount; ++i)
          if (s.config.actions[static_cast<size_t>(i)].pad == pad) {
            s.config.actions[static_cast<size_t>(i)].pad_held = v > 10000;
            apply_action_state(rt, i);
          }
      }
      break;
    }
    default: break;
  }
  return false;
}

}  // namespace tovra
