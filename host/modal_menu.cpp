// Opening the settings overlay: a loop of its own in single player (the game
// frozen inside the call that opened it, audio paused, its time hidden from
// the game clock), or drawn over the running match in a battle room.
#include <SDL.h>

#include "host/display.h"
#include "host/game_host.h"
#include "host/host_settings.h"
#include "host/overlay.h"
#include "host/settings_menu.h"
#include "host/wiring.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/sound/audio_mixer.h"

namespace tovra {

// Opening clears held keys, then takes one of two ways. During a battle session it resets the menu
// state and returns false; otherwise it blocks in run_settings_menu and returns true. That loop
// applies network results, feeds SDL events to handle_host_key, composes and presents a picture,
// and ends when settings_menu_open drops or a quit is requested. This flag makes a nested call
// return at once instead of starting a second loop.
bool modal_menu_running = false;

const uint32_t* runtime_text_layer(DojaRuntime& rt);
const uint32_t* runtime_hd_text_layer(DojaRuntime& rt);

namespace {

void pause_audio_device(bool pause) { AudioMixer::instance().pause(pause); }

}  // namespace

bool open_settings_menu(DojaRuntime& rt) {
  HostSettings& s = host_settings();
  // A key held now may be released while the menu takes the input, so both key states are cleared
  // before either way of opening; otherwise the game could see it stuck down.
  rt.key_bits = 0;
  s.release_all_keys();
  if (battle_session_active()) {
    reset_menu_state(s, false);
    return false;
  }
  if (modal_menu_running) return true;
  modal_menu_running = true;
  const HostDisplay& d = host_display();
  const bool quit = s.run_settings_menu(d.window, d.renderer, d.base_texture, d.hd_texture, rt.canvas.data(),
                                        runtime_text_layer(rt), runtime_hd_text_layer(rt), rt.hd_scale,
                                        rt.window_scale);
  modal_menu_running = false;
  // The loop merely reports a quit; acting on it here means text input is stopped and audio
  // resumed first.
  if (quit) tovra::exit_program(rt, true, 0);
  return true;
}

bool HostSettings::run_settings_menu(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* base_texture,
                                     SDL_Texture* hd_texture, const uint32_t* canvas, const uint32_t* text_layer,
                                     const uint32_t* hd_text_layer, int32_t hd_scale, int32_t window_scale) {
  if (!window || !renderer || (!base_texture && !hd_texture)) return false;
  const int64_t start = platform::steady_ms();
  pause_audio_device(true);
  reset_menu_state(*this, true);
  bool result = false;
  while (settings_menu_open) {
    if (quit_requested.load()) {
      result = true;
      close_settings_menu();
      break;
    }
    net_apply_results();
    net_periodic_refresh();
    std::string peer;
    bool peer_gone = false;
    if (battle_poll_for_start(peer, peer_gone)) {
      set_notice("对战配对成功! VS " + peer, 150);
      close_settings_menu();
      break;
    }
    if (battle_session_active() && !battle_match_started() && peer_gone) {
      battle_leave_room();
      set_notice("房间已超时或对手已离开", 150);
    }
    // The open flag is tested before each poll, so events behind the one that closes the menu stay
    // queued.
    SDL_Event ev;
    while (settings_menu_open && SDL_PollEvent(&ev)) handle_host_key(*this, ev, window, renderer, window_scale, result);
    if (!settings_menu_open) break;
    compose_overlay(canvas, text_layer, hd_text_layer, hd_scale, 0, true, false);
    present_frame(*this, renderer, base_texture, hd_texture);
    platform::sleep_ms(16);
  }
  settings_menu_open = false;
  key_capture_active = false;
  text_edit_mode = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
  release_all_keys();
  pause_audio_device(false);
  // Added up over openings, so each one extends the total.
  menu_time_ms += platform::steady_ms() - start;
  return result;
}

}  // namespace tovra
