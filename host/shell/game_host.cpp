#include "host/shell/game_host.h"

#include "net/lobby_client.h"
#include "net/pvp_session.h"
#include "runtime/gfx/compositor.h"
#include "runtime/sound/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "host/config/host_settings.h"
#include "host/input/key_input.h"
#include "host/input/touch_overlay.h"
#include "host/links/wiring.h"
#include "host/menus/settings_menu.h"
#include "host/present/display.h"
#include "host/present/present.h"
#include "host/shell/frame_picture.h"
#include "host/shell/modal_menu.h"
#include "platform/platform.h"
#include "runtime/app_descriptor.h"
#include "runtime/doja_runtime.h"
#include "runtime/self_test_run.h"

namespace tovra {

namespace {

std::atomic<bool> g_flushed{false};

void notice(const std::string& text, int32_t frames) { host_settings().set_notice(text, frames); }

bool key_bound_to_action(const HostSettings& s, int32_t key) {
  for (const KeyAction& a : s.actions)
    if (a.key1 == key || a.key2 == key) return true;
  return false;
}

void change_volume(int delta) {
  const int32_t volume = AudioMixer::instance().step_master_volume(delta);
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

bool listed_hotkey(const SDL_KeyboardEvent& k) {
  for (const HostHotkey& h : host_hotkeys())
    if (h.key == k.keysym.sym && (h.modifier == 0 || (k.keysym.mod & h.modifier))) return true;
  return false;
}

}  // namespace

const std::vector<HostHotkey>& host_hotkeys() {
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
  if (!listed_hotkey(k)) return false;
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_F1:
    case SDLK_AC_BACK:
      menu_ran = open_settings_menu(rt);
      return true;
    case SDLK_F2:
      s.show_softkey_bar = !s.show_softkey_bar;
      fit_display(s, host_display().window, host_display().renderer, rt.window_scale);
      s.save();
      notice(s.show_softkey_bar ? "底部软键栏: 开启" : "底部软键栏: 关闭", 90);
      return true;
    case SDLK_F3:
      s.high_fps_mode = !s.high_fps_mode;
      frame_compositor().clear_commands();
      s.save();
      notice(s.high_fps_mode ? "帧率模式: 60 FPS (丝滑插值)" : "帧率模式: 15 FPS (原版帧率)", 90);
      return true;
    case SDLK_F4: s.toggle_translation(); return true;
    case SDLK_F5: s.toggle_font_mode(); return true;
    case SDLK_F7: s.toggle_buster_boost(); return true;
    case SDLK_F8: s.cycle_encounter_mode(); return true;
    case SDLK_F9: toggle_mute(); return true;
    case SDLK_F11: s.toggle_fullscreen(host_display().window); return true;
    case SDLK_F12:
      save_screenshot(s, rt.canvas.data(), runtime_text_layer(rt), runtime_hd_text_layer(rt), rt.hd_scale);
      return true;
    case SDLK_m:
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
        s.toggle_fullscreen(host_display().window);
        return true;
      }
      return false;
    default: return false;
  }
}

int fixed_keypad_code(int32_t key) {
  if (key == SDLK_BACKSPACE) return 22;
  if (key == SDLK_RETURN || key == SDLK_SPACE) return 20;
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
  if (key == SDLK_F6) {
    if (s.assist.hotkey_mode == 1) s.assist_hotkey_down = down;
    else if (down) s.toggle_assist();
    return false;
  }
  if (down) {
    bool menu_ran = false;
    if (host_hotkey(rt, s, k, menu_ran)) return menu_ran;
  }
  bool bound = false;
  for (int i = 0; i < kActionCount; ++i) {
    KeyAction& a = s.actions[static_cast<size_t>(i)];
    bool hit = false;
    if (a.key1 == key) {
      a.key1_held = down;
      hit = true;
    }
    if (a.key2 == key) {
      a.key2_held = down;
      hit = true;
    }
    if (hit) {
      apply_action_state(rt, i);
      bound = true;
    }
  }
  if (bound) return false;
  const int code = fixed_keypad_code(key);
  if (code < 0) return false;
  const bool is_down = (rt.key_bits >> code) & 1;
  if (is_down == down) return false;
  if (down) rt.key_bits |= 1 << code;
  else rt.key_bits &= ~(1 << code);
  deliver_key_event(rt, down ? 0 : 1, code);
  return false;
}

void set_axis(DojaRuntime& rt, HostSettings& s, int index, bool held) {
  s.actions[static_cast<size_t>(index)].axis_held = held;
  apply_action_state(rt, index);
}

}  // namespace

GameHost& game_host() {
  static GameHost host;
  return host;
}

void reset_shutdown_flush_for_tests() { g_flushed = false; }

bool turbo_held(const HostSettings& s) { return s.actions[kActionTurbo].active && !battle_session_active(); }

bool handle_play_event(DojaRuntime& rt, const SDL_Event& ev) {
  HostSettings& s = host_settings();
  switch (ev.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING: tovra::exit_program(rt, true, 0);
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_CLOSE) tovra::exit_program(rt, true, 0);
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_MINIMIZED)
        s.assist_hotkey_down = false;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      rt.flush_scratchpad();
      s.save();
      pause_audio(true);
      s.assist_hotkey_down = false;
      break;
    case SDL_APP_DIDENTERFOREGROUND: pause_audio(false); break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: s.open_game_controllers(); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return handle_keyboard(rt, s, ev.key);
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
      if (down && s.touch.enabled && !s.touch.hidden) {
        s.touch.hidden = true;
        s.touch.editing = false;
        s.touch.layout_dirty = true;
        s.touch.touches.clear();
        s.touch.mouse_down = false;
        s.touch.mouse_mask = 0;
        s.touch.update_key_bits();
      }
      if (down && ev.cbutton.button == SDL_CONTROLLER_BUTTON_START && !modal_menu_running) return open_settings_menu(rt);
      for (int i = 0; i < kActionCount; ++i)
        if (s.actions[static_cast<size_t>(i)].pad == ev.cbutton.button) {
          s.actions[static_cast<size_t>(i)].pad_held = down;
          apply_action_state(rt, i);
        }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const int v = ev.caxis.value;
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        set_axis(rt, s, kActionLeft, v < -10000);
        set_axis(rt, s, kActionRight, v > 10000);
      } else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        set_axis(rt, s, kActionUp, v < -10000);
        set_axis(rt, s, kActionDown, v > 10000);
      } else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
                 ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        const int pad = ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? kPadLeftTrigger : kPadRightTrigger;
        for (int i = 0; i < kActionCount; ++i)
          if (s.actions[static_cast<size_t>(i)].pad == pad) {
            s.actions[static_cast<size_t>(i)].pad_held = v > 10000;
            apply_action_state(rt, i);
          }
      }
      break;
    }
    default: break;
  }
  return false;
}

void GameHost::pump_events(DojaRuntime& rt) {
  HostSettings& s = host_settings();
  if (quit_requested.load()) tovra::exit_program(rt, host_display().window != nullptr, 0);
  net_apply_results();
  net_periodic_refresh();
  if (!rt.pvp_self_test && !rt.suppress_side_effects && !rt.pvp_active && battle_session_active() &&
      !get_pvp_session().started) {
    std::string peer;
    bool gone = false;
    if (battle_poll_for_start(peer, gone)) s.set_notice("挑战者已连接! VS " + s.player_name + " <-> " + peer, 150);
  }
  if (!host_display().window) return;
  if (s.settings_menu_open) rt.key_bits = 0;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (s.settings_menu_open) {
      bool quit = false;
      handle_host_key(s, ev, host_display().window, host_display().renderer, rt.window_scale, quit);
      rt.key_bits = 0;
      if (quit) tovra::exit_program(rt, true, 0);
      continue;
    }
    if (s.touch.enabled && host_display().renderer) {
      bool menu_pressed = false;
      const bool consumed = touch_play_event(rt, s, ev, menu_pressed);
      if (menu_pressed && open_settings_menu(rt)) return;
      if (consumed) continue;
    }
    if (handle_play_event(rt, ev)) return;  // a modal menu ran; later events wait for the next pump
  }
}

int64_t GameHost::current_time_millis(DojaRuntime& rt) {
  pump_events(rt);
  if (rt.fast_forward) {
    rt.virtual_clock_ms += 20;
    return rt.virtual_clock_ms;
  }
  HostSettings& s = host_settings();
  if (turbo_held(s)) s.clock_skew_ms += 12;
  return platform::steady_ms() + s.clock_skew_ms - s.menu_time_ms;
}

void GameHost::sleep_ms(DojaRuntime&, int64_t ms) { platform::sleep_ms(ms); }

bool GameHost::turbo_active(DojaRuntime&) { return turbo_held(host_settings()); }

bool GameHost::battle_session_open(DojaRuntime&) { return battle_session_active(); }

void GameHost::add_clock_skew(DojaRuntime&, int64_t ms) { host_settings().clock_skew_ms += ms; }

// In-between presents need the frame compositor's schedule; until it is
// connected every yield rests instead.

void game_sleep(DojaRuntime& rt, int64_t ms) {
  rt.pump_events();
  if (rt.fast_forward) return;
  HostSettings& s = host_settings();
  if (turbo_held(s)) {
    if (ms >= 13) s.clock_skew_ms += ms - 12;
    rt.host().sleep_ms(rt, std::min<int64_t>(ms, 12));
    return;
  }
  if (ms > 0) rt.host().sleep_ms(rt, ms);
}

int32_t GameHost::keypad_state(DojaRuntime& rt) {
  if (rt.key_override) return rt.key_override_bits;
  pump_events(rt);
  if (host_settings().settings_menu_open) return 0;
  int32_t bits = rt.key_bits;
  // Held from the frame its press event arrives in up to its release, as a
  // real key: a scripted tap is one frame held.
  const int32_t now = rt.frame_count;
  for (const ScriptedKey& k : rt.scripted_keys)
    if (k.key <= 30 && k.key >= 0 && k.press_frame <= now && now <= k.release_frame) bits |= 1 << k.key;
  return bits;
}

namespace {

thread_local int64_t t_pacing_point_ns = -1;

int64_t steady_ns() {
  return static_cast<int64_t>(platform::steady_ms_precise() * 1e6);
}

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

namespace {

void present_runtime_frame(DojaRuntime& rt, bool count_notice) {
  compose_overlay(rt.canvas.data(), runtime_text_layer(rt), runtime_hd_text_layer(rt), rt.hd_scale, rt.key_bits,
                  count_notice, rt.pvp_active || rt.pvp_self_test);
  const HostDisplay& d = host_display();
  present_frame(host_settings(), d.renderer, d.base_texture, d.hd_texture);
}

// An in-between frame replayed by the compositor at factor f.
void present_inbetween_frame(DojaRuntime& rt, float f, bool count_notice) {
  FrameCompositor& fc = frame_compositor();
  fc.render_inbetween(rt, f);
  compose_overlay(fc.output_canvas(), fc.output_text(), runtime_hd_text_layer(rt) ? fc.output_hd() : nullptr,
                  rt.hd_scale, rt.key_bits, count_notice, rt.pvp_active || rt.pvp_self_test);
  const HostDisplay& d = host_display();
  present_frame(host_settings(), d.renderer, d.base_texture, d.hd_texture);
}

}  // namespace

bool GameHost::present_between_frames(DojaRuntime& rt, int limit, double upper_ms) {
  const HostSettings& s = host_settings();
  const bool minimised = host_display().window && (SDL_GetWindowFlags(host_display().window) & SDL_WINDOW_MINIMIZED);
  if (minimised || !s.high_fps_mode || !host_display().can_present()) return false;
  const PresentStep step = frame_compositor().next_present(limit, upper_ms);
  if (!step.present) return false;
  if (step.inbetween)
    present_inbetween_frame(rt, step.factor, false);
  else
    present_runtime_frame(rt, false);
  return true;
}

bool GameHost::high_fps_mode(DojaRuntime&) { return host_settings().high_fps_mode; }
bool GameHost::hd_font_mode(DojaRuntime&) { return host_settings().hd_font_mode; }
bool GameHost::presents_frames(DojaRuntime&) { return host_display().renderer != nullptr; }

void GameHost::set_soft_label(DojaRuntime&, int which, const std::string& text) {
  HostSettings& s = host_settings();
  (which == 0 ? s.soft_label1 : s.soft_label2) = text;
}

void GameHost::show_notice(DojaRuntime& rt, const std::string& text, int32_t frames) {
  tovra::show_notice(rt, text, frames);
}

void GameHost::end_run(DojaRuntime& rt, int status) { tovra::exit_program(rt, false, status); }

void GameHost::end_frame(DojaRuntime& rt) {
  HostSettings& s = host_settings();
  rt.frame_count += 1;
  if (rt.tap_frames > 0) rt.tap_frames -= 1;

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
      if (!s.settings_menu_open) {
        rt.key_bits = 0;
        reset_menu_state(s, false);
      } else {
        s.close_settings_menu();
      }
    } else if (s.settings_menu_open) {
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

  if (rt.pvp_active) {
    pump_events(rt);
  } else {
    if (!s.settings_menu_open)
      for (const ScriptedKey& k : rt.scripted_keys) {
        if (k.key < 0 || k.key > 30) continue;
        if (rt.frame_count == k.press_frame) {
          rt.key_bits |= 1 << k.key;
          deliver_key_event(rt, 0, k.key);
        } else if (rt.frame_count == k.release_frame + 1) {
          rt.key_bits &= ~(1 << k.key);
          deliver_key_event(rt, 1, k.key);
        }
      }
    pump_events(rt);
    // A room waiting for its peer: hear the arrival, and keep the relay
    // binding alive every 120 frames until the match starts.
    if (battle_session_active()) {
      std::string peer;
      bool gone = false;
      if (battle_poll_for_start(peer, gone))
        s.set_notice("挑战者已连接! VS " + s.player_name + " <-> " + peer, 150);
      if (!get_pvp_session().started && rt.frame_count % 120 == 0) battle_send_ping();
    }
  }

  if (!host_display().can_present()) {
    frame_compositor().clear_commands();
    if (s.notice_frames > 0) s.notice_frames -= 1;
    if (!rt.fast_forward) {
      const int64_t now = steady_ns();
      if (t_pacing_point_ns >= 0) {
        const int64_t elapsed_ms = (now - t_pacing_point_ns) / 1000000;
        if (elapsed_ms < 15) platform::sleep_ms(15 - elapsed_ms);
      }
      t_pacing_point_ns = steady_ns();
    }
  } else {
    const bool minimised = host_display().window && (SDL_GetWindowFlags(host_display().window) & SDL_WINDOW_MINIMIZED);
    const bool interpolate = !minimised && s.high_fps_mode && !rt.fast_forward && !turbo_held(s);
    const bool inbetween = compositor_finish_frame(rt, interpolate);
    if (minimised && battle_session_active()) {
      if (s.notice_frames > 0) s.notice_frames -= 1;
    } else if (inbetween) {
      present_inbetween_frame(rt, 0.25f, true);
    } else {
      present_runtime_frame(rt, true);
    }
    frame_compositor().mark_presented();
  }

  if (rt.max_frames > 0 && rt.frame_count >= rt.max_frames) {
    if (!rt.dump_ppm_path.empty()) {
      compose_overlay(rt.canvas.data(), runtime_text_layer(rt), runtime_hd_text_layer(rt), rt.hd_scale, rt.key_bits,
                      false, rt.pvp_active || rt.pvp_self_test);
      write_ppm_dump(s, rt.dump_ppm_path, rt.window_scale, rt.hd_scale);
    }
    tovra::exit_program(rt, false, rt.frame_limit_exit_code);
  }
}

void GameHost::idle_frame(DojaRuntime& rt) {
  const int64_t start = steady_ns();
  // A frame-limited run counts its waiting frames like game frames, so that
  // the limit ends it even while the game waits for a key.
  if (!host_display().window || rt.max_frames > 0) {
    end_frame(rt);
    return;
  }
  pump_events(rt);
  if (host_display().can_present()) {
    const bool minimised = SDL_GetWindowFlags(host_display().window) & SDL_WINDOW_MINIMIZED;
    if (!(minimised && battle_session_active())) present_runtime_frame(rt, false);
  }
  if (!rt.fast_forward) {
    const int64_t elapsed = steady_ns() - start;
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
  if (!g_flushed.exchange(true) && rt.dirty) rt.flush_scratchpad();
  leave_room(get_pvp_session());
  net_stop_worker();
  host_settings().close_game_controllers();
  AudioMixer::instance().close();
  HostDisplay& d = host_display();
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
