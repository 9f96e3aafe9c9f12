/*
 * Turns the state of keyboard, pad and touch inputs into the game's key bits and key events, and
 * keeps the bindings behind them. Each action holds one flag per input source; apply_action_state
 * merges them and reports only changes to the game. Binding a key or button takes it away from
 * whichever action had it. Closing the settings menu drops all held inputs, and the name functions
 * give short labels for bindings.
 */
#include <SDL.h>

#include "host/config/host_settings.h"
#include "host/input/key_input.h"
#include "host/links/wiring.h"
#include "runtime/app_descriptor.h"
#include "runtime/doja_runtime.h"
#include "runtime/online_battle.h"

namespace tovra {

bool turbo_held(const HostConfig& config) { return config.actions[kActionTurbo].active && !battle_session_active(); }

void deliver_key_event(DojaRuntime& rt, int32_t type, int32_t key) {
  // No event is sent before the first frame exists or during an online match; the caller has
  // already updated key_bits by then.
  if (rt.current_frame < 1 || online_match_running()) return;
  if (rt.app_descriptor && rt.app_descriptor->process_event)
    rt.app_descriptor->process_event(rt, rt.current_frame, type, key);
}

void apply_action_state(DojaRuntime& rt, int index) {
  KeyAction& a = host_settings().config.actions[static_cast<size_t>(index)];
  // Any one source keeps the action active, so letting go of the pad while the key is still held
  // changes nothing.
  const uint8_t active = (a.key1_held || a.key2_held || a.pad_held || a.axis_held || a.touch_held) ? 1 : 0;
  if (active == a.active) return;
  a.active = active;
  if (a.doja_key < 0) return;  // turbo only records its state
  // The DoJa key number is the bit position: key 5 sets or clears the value 32.
  if (active) rt.key_bits |= 1 << a.doja_key;
  else rt.key_bits &= ~(1 << a.doja_key);
  // Event type 0 is a press and 1 a release. The bits are updated first, so a handler that reads
  // them sees the new state.
  deliver_key_event(rt, active ? 0 : 1, a.doja_key);
}

void bind_action_key(HostSettings& s, int index, int slot, int32_t key) {
  // Key 0 means unbound and may be shared by many actions. A real key is first cleared everywhere,
  // and only then assigned; the other order would erase the new binding.
  if (key != 0)
    for (KeyAction& a : s.config.actions) {
      if (a.key1 == key) a.key1 = 0;
      if (a.key2 == key) a.key2 = 0;
    }
  KeyAction& a = s.config.actions[static_cast<size_t>(index)];
  (slot == 0 ? a.key1 : a.key2) = key;
}

void bind_action_pad(HostSettings& s, int index, int32_t button) {
  // Button 0 is a real button, so unbound is -1 here, not 0.
  if (button >= 0)
    for (KeyAction& a : s.config.actions)
      if (a.pad == button) a.pad = -1;
  s.config.actions[static_cast<size_t>(index)].pad = button;
}

void HostSettings::release_all_keys() {
  assists.hotkey_down = false;
  for (KeyAction& a : config.actions) a.key1_held = a.key2_held = a.pad_held = a.axis_held = a.touch_held = a.active = 0;
  touch.touches.clear();
  touch.mouse_down = false;
  touch.mouse_mask = 0;
  // Comes after the touches are emptied, so that the pad's key bits are worked out from no fingers
  // and no mouse.
  touch.update_key_bits();
}

void HostSettings::close_settings_menu() {
  menu.open = false;
  menu.key_capture_active = false;
  menu.text_edit_mode = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
  release_all_keys();
}

void HostSettings::close_game_controllers() {
  for (SDL_GameController* c : input.controllers)
    if (c) SDL_GameControllerClose(c);
  input.controllers.clear();
}

void HostSettings::open_game_controllers() {
  // Closing first keeps a repeated call from listing a controller twice.
  close_game_controllers();
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) {
    if (!SDL_IsGameController(i)) continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) input.controllers.push_back(c);
  }
}

std::string key_short_name(int32_t key) {
  switch (key) {
    case 0: return "---";
    case SDLK_BACKSPACE: return "Bksp";
    case SDLK_TAB: return "Tab";
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "Enter";
    case SDLK_SPACE: return "Space";
    case SDLK_BACKQUOTE: return "`";
    case SDLK_HOME: return "Home";
    case SDLK_PAGEUP: return "PgUp";
    case SDLK_END: return "End";
    case SDLK_PAGEDOWN: return "PgDn";
    case SDLK_RIGHT: return "Right";
    case SDLK_LEFT: return "Left";
    case SDLK_DOWN: return "Down";
    case SDLK_UP: return "Up";
    case SDLK_LCTRL: return "LCtl";
    case SDLK_LSHIFT: return "LShf";
    case SDLK_LALT: return "LAlt";
    case SDLK_RCTRL: return "RCtl";
    case SDLK_RSHIFT: return "RShf";
    case SDLK_RALT: return "RAlt";
    default: break;
  }
  const char* raw = SDL_GetKeyName(key);
  std::string name = raw && *raw ? raw : "?";
  // "Keypad 5" becomes "KP5"; whatever is still longer than six bytes is cut, so "CapsLock"
  // becomes "CapsLo".
  if (name.size() > 6 && name.compare(0, 7, "Keypad ") == 0) name = "KP" + name.substr(7);
  if (name.size() > 6) name.resize(6);
  return name;
}

std::string pad_short_name(int32_t button) {
  switch (button) {
    case 0: return "PadA";
    case 1: return "PadB";
    case 2: return "PadX";
    case 3: return "PadY";
    case 4: return "Back";
    case 6: return "Start";
    case 7: return "L3";
    case 8: return "R3";
    case 9: return "LB";
    case 10: return "RB";
    case 11: return "DpUp";
    case 12: return "DpDn";
    case 13: return "DpLt";
    case 14: return "DpRt";
    case kPadLeftTrigger: return "LT";
    case kPadRightTrigger: return "RT";
    default: return "---";
  }
}

}  // namespace tovra
