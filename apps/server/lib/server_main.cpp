// The server program's entry: the startup guard, its options, the signals
// that end it, and the serving loop.
#include <fcntl.h>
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

// Descriptors asked for beyond the slots, so that the process's own fit.
constexpr rlim_t kSpareDescriptors = 64;
// Below this many files the relay reads one socket.
constexpr rlim_t kFewDescriptors = 128;
// Descriptors no connection may take: what the state writer opens while it
// runs, and the one an accept needs to make room in a full table.
constexpr size_t kHeldBack = kWriterDescriptors + 1;
// What the start keeps open beside the relay's sockets: the data folder's
// lock, the listener and the journal.
constexpr size_t kStartKeeps = 3;

// Descriptors open below `limit`, the numbers a new one may take.
size_t open_descriptors_below(size_t limit) {
  size_t open = 0;
  for (size_t fd = 0; fd < limit; ++fd)
    if (::fcntl(static_cast<int>(fd), F_GETFD) != -1) ++open;
  return open;
}

int too_few_files(size_t limit, size_t least) {
  std::cerr << "[tovra_server] The process may open only " << limit << " files, too few to serve: it needs at least "
            << least << "; not starting\n";
  return 1;
}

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
  // and its own, or the slots shrink to the descriptors left.
  ServerOptions serving = options;
  serving.relay_threads = kProgramRelayThreads;
  struct rlimit files {};
  bool limited = false;
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    const rlim_t wanted = serving.max_clients + kSpareDescriptors;
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < wanted) {
      files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(files.rlim_max, wanted);
      ::setrlimit(RLIMIT_NOFILE, &files);
      ::getrlimit(RLIMIT_NOFILE, &files);
    }
    limited = files.rlim_cur != RLIM_INFINITY && files.rlim_cur < wanted;
    // The relay's further sockets would each take a connection's place.
    if (limited && files.rlim_cur < kFewDescriptors) serving.relay_threads = 1;
  }
  // A peer or a log reader that went away is a failed write, not the end.
  std::signal(SIGPIPE, SIG_IGN);
  // A file grown past the size limit is a failed write (EFBIG), not the end.
  std::signal(SIGXFSZ, SIG_IGN);

  std::cout << std::unitbuf;
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  Server server(serving, std::cout, std::cerr);
  const size_t limit = limited ? static_cast<size_t>(files.rlim_cur) : 0;
  // Beside what is open now (the standard streams, whatever the process
  // was handed or its sanitizer holds, the writer's event) the start keeps
  // its own; one connection at least must fit beside them.
  if (limited) {
    const size_t least = open_descriptors_below(limit) + kStartKeeps + serving.relay_threads + kHeldBack + 1;
    if (limit < least) return too_few_files(limit, least);
  }
  if (int code = server.start(); code != 0) return code;
  // The slots are what is left once the start has opened its own.
  if (limited) {
    const size_t own = open_descriptors_below(limit);
    if (limit < own + kHeldBack + 1) return too_few_files(limit, own + kHeldBack + 1);
    server.hold_at_most(std::min(serving.max_clients, limit - own - kHeldBack));
  }
  if (server.max_clients() < options.max_clients)
    std::cout << "[tovra_server] Holding at most " << server.max_clients()
              << " connections at once: the process may open " << limit << " files\n";
  return server.run(g_running);
}

}  // namespace tovra::server
