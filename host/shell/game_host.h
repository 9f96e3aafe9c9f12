// The host side of a running game: the event pump, the game clock, a
// frame's end, the idle frame and the release of the run. The runtime
// reaches all of it through its HostInterface.
#pragma once
#include <cstdint>
#include <string>

#include "host/shell/process_exit.h"
#include "runtime/host_interface.h"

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

// Lets a test run shutdown's one-time flush again.
void reset_shutdown_flush_for_tests();

// Thread.sleep with the host's rules (fast-forward, turbo).
void game_sleep(DojaRuntime& rt, int64_t ms);

// Whether the run has played the frames --max-frames gives it.
bool frame_limit_reached(const DojaRuntime& rt);

}  // namespace tovra
