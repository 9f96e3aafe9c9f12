// What the runtime needs of the program around it (events, clock, frame end,
// the exit path). The program's entry installs its own implementation; the
// default one here has no window and suits tests and headless tools.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tovra {

class DojaRuntime;

// Thrown by the default exit path so that a test can watch a program end.
struct ProgramExit : std::runtime_error {
  explicit ProgramExit(int c) : std::runtime_error("program exit"), code(c) {}
  int code;
};

class HostInterface {
 public:
  virtual ~HostInterface() = default;
  // Handles pending window, input and signal events.
  virtual void pump_events(DojaRuntime&) {}
  // The game clock in milliseconds (virtual in fast-forward).
  virtual int64_t current_time_millis(DojaRuntime& rt);
  // Sleeps the game thread; the runtime has already applied fast-forward.
  virtual void sleep_ms(DojaRuntime& rt, int64_t ms);
  // Whether the turbo action is held and no online battle session is open.
  virtual bool turbo_active(DojaRuntime&) { return false; }
  // Whether an online battle session is open (it changes frame pacing).
  virtual bool battle_session_open(DojaRuntime&) { return false; }
  // Adds to the skew that the game clock runs ahead by.
  virtual void add_clock_skew(DojaRuntime&, int64_t) {}
  // Presents one frame between game frames when the pacing rules allow;
  // returns whether it presented (otherwise the caller rests 1 ms).
  virtual bool present_between_frames(DojaRuntime&, int /*limit*/, double /*upper_ms*/) { return false; }
  // The game finished drawing a frame (Graphics.unlock on the screen).
  virtual void end_frame(DojaRuntime& rt);
  // A waiting screen wants one host frame.
  virtual void idle_frame(DojaRuntime&) {}
  // Ends the program with the code; does not return.
  [[noreturn]] virtual void exit_program(DojaRuntime&, int code) { throw ProgramExit(code); }
  // Ends the program with the status and no word of its own, the settings
  // file left as it is (an unattended battle's result, a self-test verdict).
  [[noreturn]] virtual void end_run(DojaRuntime&, int status) { throw ProgramExit(status); }
  // Releases the window, audio and battle room; safe to call more than once.
  virtual void shutdown(DojaRuntime&) {}
  // The current DoJa keypad bits.
  virtual int32_t keypad_state(DojaRuntime& rt);
  // Display settings the drawing code follows: in-between frames wanted
  // (commands are recorded) and HD text shown instead of the 1x pixel font.
  virtual bool high_fps_mode(DojaRuntime&) { return true; }
  virtual bool hd_font_mode(DojaRuntime&) { return true; }
  // The game set soft-key label 0 (left) or 1 (right).
  virtual void set_soft_label(DojaRuntime&, int /*which*/, const std::string& /*text*/) {}
  // Shows a notice line over the picture for `frames` frames (an empty text
  // clears it).
  virtual void show_notice(DojaRuntime&, const std::string& /*text*/, int32_t /*frames*/) {}
  // Whether the frames are shown on a window (in-between frames can be).
  virtual bool presents_frames(DojaRuntime&) { return false; }
};

// The default implementation, used when no program entry installed one.
HostInterface& default_host();

}  // namespace tovra
