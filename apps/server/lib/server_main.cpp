// The server program's entry: the startup guard, its options, the signals
// that end it, and the serving loop.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "apps/server/lib/server.h"
#include "startup/startup_guard.h"

namespace tovra::server {

namespace {

volatile std::sig_atomic_t g_running = 1;

void on_signal(int) { g_running = 0; }

void install(int signal_number) {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: the wait returns at once and the loop sees the flag
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

int server_main(int argc, char** argv) {
  run_startup_guard();
  const ServerOptions options = parse_server_options(argc, argv);
  if (options.help) {
    std::cout << usage_text(argc > 0 ? argv[0] : "tovra_server") << std::flush;
    return 0;
  }
  if (!options.refusal.empty()) {
    std::cerr << options.refusal << "\n";
    return 1;
  }
  install(SIGINT);
  install(SIGTERM);
  // A closed terminal or a service manager's hang-up ends it as a stop
  // does, unless it was started to outlive one (nohup: the hang-up ignored).
  struct sigaction hangup {};
  if (sigaction(SIGHUP, nullptr, &hangup) != 0 || hangup.sa_handler != SIG_IGN) install(SIGHUP);
  // Every slot is a descriptor: the process may open as many as it serves
  // (and some for itself), or the slots shrink to what it may open.
  ServerOptions serving = options;
  serving.relay_threads = kProgramRelayThreads;
  constexpr rlim_t kSpareDescriptors = 64;
  struct rlimit files {};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    const rlim_t wanted = serving.max_clients + kSpareDescriptors;
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < wanted) {
      files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(files.rlim_max, wanted);
      ::setrlimit(RLIMIT_NOFILE, &files);
      ::getrlimit(RLIMIT_NOFILE, &files);
    }
    // Below twice the spare, half is kept for the process's own.
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < wanted)
      serving.max_clients = files.rlim_cur > 2 * kSpareDescriptors ? files.rlim_cur - kSpareDescriptors
                                                                    : std::max<rlim_t>(files.rlim_cur / 2, 1);
  }
  // A peer or a log reader that went away is a failed write, not the end.
  std::signal(SIGPIPE, SIG_IGN);
  // A file grown past the size limit is a failed write (EFBIG), not the end.
  std::signal(SIGXFSZ, SIG_IGN);

  std::cout << std::unitbuf;
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  Server server(serving, std::cout, std::cerr);
  if (int code = server.start(); code != 0) return code;
  if (serving.max_clients < options.max_clients)
    std::cout << "[tovra_server] Holding at most " << serving.max_clients
              << " connections at once: the process may open " << files.rlim_cur << " files\n";
  return server.run(g_running);
}

}  // namespace tovra::server
