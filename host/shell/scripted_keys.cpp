/*
 * Replays a run's scripted keys by frame number. Codes from 100 turn into SDL key codes for the
 * host, and codes 0 to 30 turn into bits of rt.key_bits plus key events for the game. Both
 * functions scan rt.scripted_keys and test rt.frame_count for equality, so a frame for which they
 * are not called loses its keys.
 */
#include "host/shell/scripted_keys.h"

#include <SDL.h>

#include "host/config/host_settings.h"
#include "host/input/key_input.h"
#include "host/menus/settings_menu.h"
#include "host/present/display.h"
#include "host/shell/modal_menu.h"
#include "host/shell/process_exit.h"
#include "runtime/doja_runtime.h"

namespace tovra {

namespace {

// Code 102, like any code without a case here, becomes the down arrow.
int32_t host_key_for(int32_t code) {
  switch (code) {
    case 100: return SDLK_F1;
    case 101: return SDLK_RETURN;
    case 103: return SDLK_LEFT;
    case 104: return SDLK_RIGHT;
    case 105: return SDLK_UP;
    case 106: return SDLK_F5;
    default: return SDLK_DOWN;
  }
}

}  // namespace

void run_scripted_host_keys(DojaRuntime& rt) {
  HostSettings& s = host_settings();
  for (const ScriptedKey& k : rt.scripted_keys) {
    if (k.press_frame != rt.frame_count || k.key < 100) continue;
    const int32_t key = host_key_for(k.key);
    if (host_display().window) {
      SDL_Event ev{};
      ev.type = SDL_KEYDOWN;
      ev.key.type = SDL_KEYDOWN;
      ev.key.state = SDL_PRESSED;
      ev.key.repeat = 0;
      ev.key.keysym.sym = key;
      ev.key.keysym.scancode = SDL_GetScancodeFromKey(key);
      SDL_PushEvent(&ev);
    } else if (key == SDLK_F1) {
      if (!s.menu.open) {
        // Clears the held phone keys, so none stays down behind the opened menu.
        rt.key_bits = 0;
        reset_menu_state(s, false);
      } else {
        s.close_settings_menu();
      }
    } else if (s.menu.open) {
      SDL_Event ev{};
      ev.type = SDL_KEYDOWN;
      ev.key.type = SDL_KEYDOWN;
      ev.key.state = SDL_PRESSED;
      ev.key.keysym.sym = key;
      bool quit = false;
      handle_host_key(s, ev, nullptr, nullptr, rt.window_scale, quit);
      if (quit) tovra::exit_program(rt, false, 0);
    }
  }
}

void run_scripted_game_keys(DojaRuntime& rt) {
  for (const ScriptedKey& k : rt.scripted_keys) {
    // Keeps the shift below an int's sign bit and leaves the host codes alone.
    if (k.key < 0 || k.key > 30) continue;
    if (rt.frame_count == k.press_frame) {
      rt.key_bits |= 1 << k.key;
      deliver_key_event(rt, 0, k.key);
    } else if (rt.frame_count == k.release_frame + 1) {
      rt.key_bits &= ~(1 << k.key);
      deliver_key_event(rt, 1, k.key);
    }
  }
}

}  // namespace tovra
