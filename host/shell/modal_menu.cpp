// Opening the settings overlay: a loop of its own in single player (the game
// frozen inside the call that opened it, audio paused, its time hidden from
// the game clock), or drawn over the running match in a battle room; and the
// events while it is open.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "host/config/host_settings.h"
#include "host/links/wiring.h"
#include "host/menus/settings_menu.h"
#include "host/present/display.h"
#include "host/present/present.h"
#include "host/shell/frame_picture.h"
#include "host/input/touch_overlay.h"
#include "host/shell/modal_menu.h"
#include "host/shell/process_exit.h"
#include "net/lobby_client.h"
#include "net/pvp_session.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/sound/audio_mixer.h"

namespace tovra {

// Set and cleared by open_settings_menu; run_settings_menu does not touch it.
bool modal_menu_running = false;

namespace {

void pause_audio_device(bool pause) { AudioMixer::instance().pause(pause); }

}  // namespace

// Closing the menu along with setting quit matters: the loop in run_settings_menu tests
// s.menu.open, not the quit flag. Touches come back into this function as made-up key presses.
void handle_host_key(HostSettings& s, const SDL_Event& ev, SDL_Window* window, SDL_Renderer* renderer,
                     int32_t window_scale, bool& quit) {
  switch (ev.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      quit = true;
      s.close_settings_menu();
      break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
        quit = true;
        s.close_settings_menu();
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      s.save();
      // There may be no current runtime, in which case only the settings are saved.
      if (DojaRuntime* rt = DojaRuntime::current()) rt->flush_scratchpad();
      pause_audio_device(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      // In single player the audio stays paused on return to the foreground, because the modal
      // loop resumes it when it ends. A battle goes on under the menu, so its sound comes back at
      // once.
      if (battle_session_active()) pause_audio_device(false);
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: s.open_game_controllers(); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      if (s.touch.enabled && renderer) {
        std::vector<int32_t> keys;
        touch_menu_event(s, ev, renderer, keys);
        for (int32_t key : keys) {
          // An earlier key of the same touch may have closed the menu; the remaining ones are then
          // dropped.
          if (!s.menu.open) break;
          // Zero-filled, so the press carries no repeat and no modifiers, and it lands in the
          // default case like a real key.
          SDL_Event k{};
          k.type = SDL_KEYDOWN;
          k.key.type = SDL_KEYDOWN;
          k.key.state = SDL_PRESSED;
          k.key.keysym.sym = key;
          k.key.keysym.scancode = SDL_GetScancodeFromKey(key);
          handle_host_key(s, k, window, renderer, window_scale, quit);
        }
      }
      break;
    default: menu_input_event(s, ev, window, quit); break;
  }
}

bool open_settings_menu(DojaRuntime& rt) {
  HostSettings& s = host_settings();
  // The release of the key that opened the menu is read by the menu loop, not by the game's key
  // handling, so the game would otherwise keep seeing it held.
  rt.key_bits = 0;
  s.release_all_keys();
  if (battle_session_active()) {
    reset_menu_state(s, false);
    return false;
  }
  // A second request while the loop runs reports true without nesting another loop.
  if (modal_menu_running) return true;
  modal_menu_running = true;
  const HostDisplay& d = host_display();
  // The frame limit ends a menu that nobody closes. Its frames count towards
  // the limit but, like its time, are left out of the game's own count.
  const int64_t frames_left = rt.max_frames > 0 ? std::max<int64_t>(1, int64_t{rt.max_frames} - rt.frame_count) : 0;
  bool at_limit = false;
  const bool quit =
      run_settings_menu(s, d.window, d.renderer, d.base_texture, d.hd_texture, rt.canvas.data(), runtime_text_layer(rt),
                        runtime_hd_text_layer(rt), rt.hd_scale, rt.window_scale, frames_left, &at_limit);
  modal_menu_running = false;
  // Order matters: the frame limit and a signal both come back as quit, so each is tested before
  // the plain exit.
  if (at_limit) end_at_frame_limit(rt, false);
  if (quit && quit_requested.load()) end_at_signal(rt, true);
  if (quit) tovra::exit_program(rt, true, 0);
  return true;
}

bool run_settings_menu(HostSettings& s, SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* base_texture,
                       SDL_Texture* hd_texture, const uint32_t* canvas, const uint32_t* text_layer,
                       const uint32_t* hd_text_layer, int32_t hd_scale, int32_t window_scale, int64_t frames_left,
                       bool* at_limit) {
  // Leaves before the audio is paused or the menu state reset, so there is nothing to undo.
  if (!window || !renderer || (!base_texture && !hd_texture)) return false;
  const int64_t start = platform::steady_ms();
  pause_audio_device(true);
  reset_menu_state(s, true);
  bool result = false;
  int64_t shown = 0;
  while (s.menu.open) {
    if (quit_requested.load()) {
      result = true;
      s.close_settings_menu();
      break;
    }
    // The game stands still inside the call that opened the menu, so this loop has to keep the
    // network work going itself.
    net_apply_results();
    net_periodic_refresh();
    std::string peer;
    bool peer_gone = false;
    // A match that is ready closes the menu, which lets the frozen game run again.
    if (battle_poll_for_start(peer, peer_gone)) {
      s.overlay.set_notice("对战配对成功! VS " + peer, 150);
      s.close_settings_menu();
      break;
    }
    // Applies only to a room whose match has not started; a started one is not left here.
    if (battle_session_active() && !get_pvp_session().started && peer_gone) {
      leave_room(get_pvp_session());
      s.overlay.set_notice("房间已超时或对手已离开", 150);
    }
    SDL_Event ev;
    while (s.menu.open && SDL_PollEvent(&ev)) handle_host_key(s, ev, window, renderer, window_scale, result);
    // An event may just have closed the menu, so no further frame is shown.
    if (!s.menu.open) break;
    compose_overlay(canvas, text_layer, hd_text_layer, hd_scale, 0, true, false);
    present_frame(s, renderer, base_texture, hd_texture);
    // A frames_left of 0 switches the limit off, which is why open_settings_menu raises an
    // exhausted remainder to 1. With 1, the first frame presented makes shown 1 and ends the loop.
    if (frames_left > 0 && ++shown >= frames_left) {
      if (at_limit) *at_limit = true;
      result = true;
      break;
    }
    platform::sleep_ms(16);
  }
  // Shared by every way out of the loop; the frame limit, for one, breaks out with the menu still
  // open.
  s.menu.open = false;
  s.menu.key_capture_active = false;
  s.menu.text_edit_mode = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
  s.release_all_keys();
  pause_audio_device(false);
  s.menu.time_ms += platform::steady_ms() - start;
  return result;
}

}  // namespace tovra
