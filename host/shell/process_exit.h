// How the process ends: the signal flag, the one exit path that saves the
// settings when asked, releases the run and ends the process, and the ends
// of a run (its frame limit, a signal) that every loop of the run takes.
#pragma once
#include <atomic>

namespace tovra {

class DojaRuntime;

// Set by the SIGINT/SIGTERM/SIGHUP handler only, with the signal that came
// first. A second SIGINT or SIGTERM ends the process at once; any number of
// SIGHUPs only ask for the end again.
extern std::atomic<bool> quit_requested;
extern std::atomic<int> quit_signal;
void on_signal(int signal);
void install_signal_handlers();

// Saves controls.cfg when asked, releases the run, and ends the process.
[[noreturn]] void exit_program(DojaRuntime& rt, bool save_config, int status);
// The end of a run at its frame limit, from whichever loop reached it: the
// last frame dumped when asked (composed first unless `compose` is false,
// for a picture already composed), then the common exit path.
[[noreturn]] void end_at_frame_limit(DojaRuntime& rt, bool compose);
// The end of a run that a signal asked to quit, from whichever loop saw it:
// the common exit path, controls.cfg saved when `save_config`.
[[noreturn]] void end_at_signal(DojaRuntime& rt, bool save_config);
// How the process ends (std::exit unless a test replaces it; the replacement
// must not return).
using ProcessExitFn = void (*)(int);
void set_process_exit(ProcessExitFn fn);

}  // namespace tovra
