/*
 * Answers the runtime's calls with the window, the clock and the network session. GameHost has no
 * fields of its own: state lives in host_settings(), host_display() and the DojaRuntime. Events
 * are pumped from the clock query, the keypad query, game_sleep and the frame's end, so a game
 * that only waits in a loop on one of these still handles input and quit requests. Turbo works
 * through clock_skew_ms, which the sleeping side raises and the clock query adds in. shutdown
 * releases the run's resources in a fixed order.
 */
#include "host/shell/game_host.h"

#include "net/lobby_client.h"
#include "net/pvp_session.h"
#include "runtime/gfx/compositor.h"
#include "runtime/online_battle.h"
#include "runtime/sound/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "host/config/host_settings.h"
#include "host/input/key_input.h"
#include "host/input/touch_overlay.h"
#include "host/links/wiring.h"
#include "host/present/display.h"
#include "host/shell/frame_picture.h"
#include "host/shell/modal_menu.h"
#include "host/shell/play_events.h"
#include "host/shell/scripted_keys.h"
#include "platform/platform.h"
#include "runtime/app_descriptor.h"
#include "runtime/doja_runtime.h"

namespace tovra {

namespace {

// Set by the first shutdown, so that the ScratchPad is flushed at most once even if shutdown is
// entered again.
std::atomic<bool> g_flushed{false};

}  // namespace

GameHost& game_host() {
  static GameHost host;
  return host;
}

void reset_shutdown_flush_for_tests() { g_flushed = false; }

void GameHost::pump_events(DojaRuntime& rt) {
  HostSettings& s = host_settings();
  if (quit_requested.load()) end_at_signal(rt, host_display().window != nullptr);
  net_apply_results();
  net_periodic_refresh();
  // A waiting room is polled here as well as in end_frame, so the peer's arrival is also noticed
  // while the game only waits. The poll stops once the session has started.
  if (!online_battle_owns_game() && !rt.suppress_side_effects && battle_session_active() &&
      !get_pvp_session().started) {
    std::string peer;
    bool gone = false;
    if (battle_poll_for_start(peer, gone)) s.overlay.set_notice("挑战者已连接! VS " + s.config.player_name + " <-> " + peer, 150);
  }
  if (!host_display().window) return;
  // Key bits are cleared before the loop and after each menu event; otherwise a key held when the
  // menu opened would still count as pressed in the game.
  if (s.menu.open) rt.key_bits = 0;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (s.menu.open) {
      bool quit = false;
      handle_host_key(s, ev, host_display().window, host_display().renderer, rt.window_scale, quit);
      rt.key_bits = 0;
      if (quit) tovra::exit_program(rt, true, 0);
      continue;
    }
    if (s.touch.enabled && host_display().renderer) {
      bool menu_pressed = false;
      const bool consumed = touch_play_event(rt, s, ev, menu_pressed);
      // Events still queued after the menu has been opened stay in SDL's queue for the next pump.
      if (menu_pressed && open_settings_menu(rt)) return;
      if (consumed) continue;
    }
    if (handle_play_event(rt, ev)) return;  // a modal menu ran; later events wait for the next pump
  }
}

int64_t GameHost::current_time_millis(DojaRuntime& rt) {
  pump_events(rt);
  // In fast-forward each query moves a virtual clock on by 20 ms, so a game that loops until a
  // time is reached gets there without real waiting.
  if (rt.fast_forward) {
    rt.virtual_clock_ms += 20;
    return rt.virtual_clock_ms;
  }
  HostSettings& s = host_settings();
  // Under turbo each query adds 12 ms to the skew for good. The skew is kept when turbo ends, so
  // the clock does not jump back at that moment.
  if (turbo_held(s.config)) s.clock_skew_ms += 12;
  return platform::steady_ms() + s.clock_skew_ms - s.menu.time_ms;
}

void GameHost::sleep_ms(DojaRuntime&, int64_t ms) { platform::sleep_ms(ms); }

bool GameHost::turbo_active(DojaRuntime&) { return turbo_held(host_settings().config); }

bool GameHost::battle_session_open(DojaRuntime&) { return battle_session_active(); }

void GameHost::add_clock_skew(DojaRuntime&, int64_t ms) { host_settings().clock_skew_ms += ms; }

// In-between presents need the frame compositor's schedule; until it is
// connected every yield rests instead.

void game_sleep(DojaRuntime& rt, int64_t ms) {
  rt.pump_events();
  if (rt.fast_forward) return;
  HostSettings& s = host_settings();
  if (turbo_held(s.config)) {
    // Turbo sleeps 12 ms at most and books the rest as skew: a sleep of 50 ms rests for 12 and
    // adds 38, so the game's clock still moves on by the full 50.
    if (ms >= 13) s.clock_skew_ms += ms - 12;
    rt.host().sleep_ms(rt, std::min<int64_t>(ms, 12));
    return;
  }
  if (ms > 0) rt.host().sleep_ms(rt, ms);
}

int32_t GameHost::keypad_state(DojaRuntime& rt) {
  // The override answers before the pump, so a query under it handles no events.
  if (rt.key_override) return rt.key_override_bits;
  pump_events(rt);
  if (host_settings().menu.open) return 0;
  int32_t bits = rt.key_bits;
  // Held from the frame its press event arrives in up to its release, as a
  // real key: a scripted tap is one frame held.
  const int32_t now = rt.frame_count;
  // A key 5 with press and release frame 10 sets bit 5 (value 32) during frame 10 only. The range
  // 0 to 30 keeps the shift clear of the sign bit.
  for (const ScriptedKey& k : rt.scripted_keys)
    if (k.key <= 30 && k.key >= 0 && k.press_frame <= now && now <= k.release_frame) bits |= 1 << k.key;
  return bits;
}

namespace {


}  // namespace


bool GameHost::present_between_frames(DojaRuntime& rt, int limit, double upper_ms) {
  const HostSettings& s = host_settings();
  const bool minimised = host_display().window && (SDL_GetWindowFlags(host_display().window) & SDL_WINDOW_MINIMIZED);
  // Returning false before next_present leaves the compositor's schedule untouched when nothing
  // could be shown.
  if (minimised || !s.config.high_fps_mode || !host_display().can_present()) return false;
  const PresentStep step = frame_compositor().next_present(limit, upper_ms);
  if (!step.present) return false;
  // Neither present counts the notice down: its length is measured in game frames, and these
  // pictures come in between them.
  if (step.inbetween)
    present_inbetween_frame(rt, step.factor, false);
  else
    present_runtime_frame(rt, false);
  return true;
}

bool GameHost::high_fps_mode(DojaRuntime&) { return host_settings().config.high_fps_mode; }
bool GameHost::hd_font_mode(DojaRuntime&) { return host_settings().config.hd_font_mode; }
bool GameHost::presents_frames(DojaRuntime&) { return host_display().renderer != nullptr; }

// A `which` of 0 sets the first label; any other value sets the second.
void GameHost::set_soft_label(DojaRuntime&, int which, const std::string& text) {
  HostSettings& s = host_settings();
  (which == 0 ? s.overlay.soft_label1 : s.overlay.soft_label2) = text;
}

void GameHost::show_notice(DojaRuntime& rt, const std::string& text, int32_t frames) {
  tovra::show_notice(rt, text, frames);
}

void GameHost::end_run(DojaRuntime& rt, int status) { tovra::exit_program(rt, false, status); }

// The order matters: the counter rises first, so the scripts and the limit check see the new
// number, and the picture is shown before the limit may end the run, so the last frame still
// reaches the screen.
void GameHost::end_frame(DojaRuntime& rt) {
  HostSettings& s = host_settings();
  rt.frame_count += 1;
  if (rt.tap_frames > 0) rt.tap_frames -= 1;

  run_scripted_host_keys(rt);

  // During a running online match the scripted game keys are left out, and so is the room polling
  // below.
  if (online_match_running()) {
    pump_events(rt);
  } else {
    if (!s.menu.open) run_scripted_game_keys(rt);
    pump_events(rt);
    // A room waiting for its peer: hear the arrival, and keep the relay
    // binding alive every 120 frames until the match starts.
    if (battle_session_active()) {
      std::string peer;
      bool gone = false;
      if (battle_poll_for_start(peer, gone))
        s.overlay.set_notice("挑战者已连接! VS " + s.config.player_name + " <-> " + peer, 150);
      if (!get_pvp_session().started && rt.frame_count % 120 == 0) battle_send_ping();
    }
  }

  show_frame_picture(rt);

  if (frame_limit_reached(rt)) end_at_frame_limit(rt, true);
}

// A max_frames of 0 or less means no limit; with 600 the answer turns true once the count reaches
// 600.
bool frame_limit_reached(const DojaRuntime& rt) { return rt.max_frames > 0 && rt.frame_count >= rt.max_frames; }

void GameHost::idle_frame(DojaRuntime& rt) {
  const int64_t start = steady_ns();
  // A frame-limited run counts its waiting frames like game frames, so that
  // the limit ends it even while the game waits for a key.
  if (!host_display().window || rt.max_frames > 0) {
    end_frame(rt);
    return;
  }
  // From here on the idle frame repeats the current picture without raising frame_count or
  // shortening the notice.
  pump_events(rt);
  if (host_display().can_present()) {
    const bool minimised = SDL_GetWindowFlags(host_display().window) & SDL_WINDOW_MINIMIZED;
    if (!(minimised && battle_session_active())) present_runtime_frame(rt, false);
  }
  if (!rt.fast_forward) {
    const int64_t elapsed = steady_ns() - start;
    // The elapsed time is cut to whole milliseconds: 5.7 ms counts as 5 and sleeps 11. Anything
    // under 16 ms therefore sleeps at least 1.
    if (elapsed < 16000000) platform::sleep_ms(16 - elapsed / 1000000);
  }
}

void GameHost::exit_program(DojaRuntime& rt, int code) {
  // The games end with a failure status only when their start-up could not
  // get or install their data (the error screen has been shown).
  if (code != 0) {
    std::fprintf(stderr, "[Start-up failed] the game could not download or install its data (exit code %d)\n", code);
    std::fflush(stderr);
  }
  tovra::exit_program(rt, false, code);
}

void GameHost::shutdown(DojaRuntime& rt) {
  // run_game_entries clears `dirty` after a failed run, so this flush then writes nothing over the
  // .sav.
  if (!g_flushed.exchange(true) && rt.dirty) rt.flush_scratchpad();
  leave_room(get_pvp_session());
  net_stop_worker();
  host_settings().close_game_controllers();
  AudioMixer::instance().close();
  HostDisplay& d = host_display();
  // Textures go before their renderer, the renderer before its window, and SDL itself last. Each
  // pointer is nulled, so a second call finds nothing left to destroy.
  if (d.hd_texture) SDL_DestroyTexture(d.hd_texture);
  d.hd_texture = nullptr;
  if (d.base_texture) SDL_DestroyTexture(d.base_texture);
  d.base_texture = nullptr;
  if (d.renderer) SDL_DestroyRenderer(d.renderer);
  d.renderer = nullptr;
  if (d.window) SDL_DestroyWindow(d.window);
  d.window = nullptr;
  if (SDL_WasInit(SDL_INIT_EVERYTHING)) SDL_Quit();
}

}  // namespace tovra
