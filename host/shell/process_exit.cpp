#include "host/shell/process_exit.h"

#include <csignal>
#include <cstdlib>

#include "host/config/host_settings.h"
#include "host/present/present.h"
#include "host/shell/frame_picture.h"
#include "runtime/doja_runtime.h"
#include "runtime/online_battle.h"
#include "runtime/self_test_run.h"

namespace tovra {

std::atomic<bool> quit_requested{false};
std::atomic<int> quit_signal{0};

namespace {

ProcessExitFn g_process_exit = nullptr;

[[noreturn]] void end_process(int status) {
  if (g_process_exit) g_process_exit(status);
  std::exit(status);
}

}  // namespace

void set_process_exit(ProcessExitFn fn) { g_process_exit = fn; }

void on_signal(int signal) {
  int none = 0;
  quit_signal.compare_exchange_strong(none, signal);
  quit_requested.store(true);
  // A second Ctrl+C or SIGTERM is the user insisting: it ends at once. A
  // hangup comes more than once by itself (a closing terminal's shell sends
  // its jobs one, then the system sends the foreground group another), so
  // the handler stays: the end the first one began is never cut short.
  if (signal != SIGHUP) std::signal(signal, SIG_DFL);
}

// Without SA_RESTART: a call the signal finds blocked (an open or a read
// that waits for a writer) returns, so the run reaches its next event pump
// and ends there instead of sleeping through the request. A SIGHUP (the
// terminal closed) ends the run as a SIGTERM does: its default action would
// end the process without the save. A pipe's reader that went (a closing
// terminal's `| tee`) must not end the run either: a line the end writes
// then fails, and the save is still written.
void install_signal_handlers() {
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction act {};
  act.sa_handler = on_signal;
  sigemptyset(&act.sa_mask);
  act.sa_flags = 0;
  sigaction(SIGINT, &act, nullptr);
  sigaction(SIGTERM, &act, nullptr);
  sigaction(SIGHUP, &act, nullptr);
}

void exit_program(DojaRuntime& rt, bool save_config, int status) {
  status = self_test_exit_status(status);
  if (save_config) host_settings().save();
  rt.shutdown();
  end_process(status);
}

void end_at_frame_limit(DojaRuntime& rt, bool compose) {
  HostSettings& s = host_settings();
  if (!rt.dump_ppm_path.empty()) {
    if (compose)
      compose_overlay(rt.canvas.data(), runtime_text_layer(rt), runtime_hd_text_layer(rt), rt.hd_scale, rt.key_bits,
                      false, online_battle_owns_game());
    write_ppm_dump(s.config, s.frames, rt.dump_ppm_path, rt.window_scale, rt.hd_scale);
  }
  int status = rt.frame_limit_exit_code;
  // An unattended battle run says how its match stood and ends with that.
  if (online_battle_hooks.frame_limit_status) status = online_battle_hooks.frame_limit_status(rt, status);
  exit_program(rt, false, status);
}

void end_at_signal(DojaRuntime& rt, bool save_config) {
  int status = 0;
  // An unattended battle run says how its match stood and ends with that.
  if (online_battle_hooks.signal_status) status = online_battle_hooks.signal_status(rt, status, quit_signal.load());
  exit_program(rt, save_config, status);
}

}  // namespace tovra
