// How the process ends: the signal flag, and the one exit path that saves
// the settings when asked, releases the run and ends the process.
#pragma once
#include <atomic>

namespace tovra {

class DojaRuntime;

// Set by the SIGINT/SIGTERM/SIGHUP handler only, with the signal that came
// first.
extern std::atomic<bool> quit_requested;
extern std::atomic<int> quit_signal;
void on_signal(int signal);
void install_signal_handlers();

// Saves controls.cfg when asked, releases the run, and ends the process.
[[noreturn]] void exit_program(DojaRuntime& rt, bool save_config, int status);
// How the process ends (std::exit unless a test replaces it; the replacement
// must not return).
using ProcessExitFn = void (*)(int);
void set_process_exit(ProcessExitFn fn);

}  // namespace tovra
