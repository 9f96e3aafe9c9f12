// The host side of a running game: the event pump, the game clock, the frame
// end and presentation, the idle frame, and the one exit path. The runtime
// reaches all of it through its HostInterface.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/host_interface.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace tovra {

class DojaRuntime;
struct HostSettings;

class GameHost : public HostInterface {
 public:
  void pump_events(DojaRuntime& rt) override;
  int64_t current_time_millis(DojaRuntime& rt) override;
  void sleep_ms(DojaRuntime& rt, int64_t ms) override;
  bool turbo_active(DojaRuntime& rt) override;
  bool battle_session_open(DojaRuntime& rt) override;
  void add_clock_skew(DojaRuntime& rt, int64_t ms) override;
  bool present_between_frames(DojaRuntime& rt, int limit, double upper_ms) override;
  void end_frame(DojaRuntime& rt) override;
  void idle_frame(DojaRuntime& rt) override;
  // IApplication.terminate: ends without saving the settings.
  [[noreturn]] void exit_program(DojaRuntime& rt, int code) override;
  void shutdown(DojaRuntime& rt) override;
  int32_t keypad_state(DojaRuntime& rt) override;
  bool high_fps_mode(DojaRuntime& rt) override;
  bool hd_font_mode(DojaRuntime& rt) override;
  bool presents_frames(DojaRuntime& rt) override;
  void set_soft_label(DojaRuntime& rt, int which, const std::string& text) override;
  void show_notice(DojaRuntime& rt, const std::string& text, int32_t frames) override;
  [[noreturn]] void end_run(DojaRuntime& rt, int status) override;
};

// The host of this process (installed into the runtime by the program entry).
GameHost& game_host();

// Set by the SIGINT/SIGTERM handler only.
extern std::atomic<bool> quit_requested;
void on_signal(int signal);
void install_signal_handlers();

// Saves controls.cfg when asked, releases the run, and ends the process.
[[noreturn]] void exit_program(DojaRuntime& rt, bool save_config, int status);
// How the process ends (std::exit unless a test replaces it; the replacement
// must not return).
using ProcessExitFn = void (*)(int);
void set_process_exit(ProcessExitFn fn);
// Lets a test run shutdown's one-time flush again.
void reset_shutdown_flush_for_tests();

// Thread.sleep with the host's rules (fast-forward, turbo).
void game_sleep(DojaRuntime& rt, int64_t ms);
// The turbo action held while no battle session is active.
bool turbo_held(const HostSettings& s);

// A DoJa key bit changed: tells the game through its key-event entry.
void deliver_key_event(DojaRuntime& rt, int32_t type, int32_t key);
// One SDL event while the game is playing (settings menu closed); true when
// a modal menu ran and the pump must return.
bool handle_play_event(DojaRuntime& rt, const SDL_Event& ev);
// The host's own keys while a game plays (the settings menu closed): the key
// code, the modifier it needs (0: none), what it does. A key-down is a host
// key only when it is listed here; the player's bindings come after.
struct HostHotkey {
  int32_t key;
  uint16_t modifier;
  const char* action;
};
const std::vector<HostHotkey>& host_hotkeys();
// One SDL event while the settings menu is open; sets quit when the program
// is to end.
void handle_host_key(HostSettings& s, const SDL_Event& ev, SDL_Window* window, SDL_Renderer* renderer,
                     int32_t window_scale, bool& quit);

// Presentation (the picture itself is composed by compose_overlay, host/overlay.h).
void present_frame(HostSettings& s, SDL_Renderer* renderer, SDL_Texture* base_texture, SDL_Texture* hd_texture);
void fit_display(HostSettings& s, SDL_Window* window, SDL_Renderer* renderer, int32_t window_scale);
// Writes the last composed picture as a binary PPM; false when it cannot.
bool write_ppm_dump(const HostSettings& s, const std::string& path, int32_t window_scale, int32_t hd_scale);
// Text pixel (premultiplied) over an opaque pixel.
uint32_t blend_text_over(uint32_t text, uint32_t base);

// F12: the canvas with its text layer as "screenshot_<unix seconds>.bmp".
void save_screenshot(HostSettings& s, const uint32_t* canvas, const uint32_t* text_layer,
                     const uint32_t* hd_text_layer, int32_t hd_scale);

// Asset path lookup used by runtime initialisation.
std::string resolve_asset_path(const std::string& path, const std::string& base);

}  // namespace tovra
