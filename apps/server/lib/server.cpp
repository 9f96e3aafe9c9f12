#include "apps/server/lib/server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "net/relay_lobby.h"
#include "platform/platform.h"
#include "runtime/url.h"

namespace tovra::server {

namespace {

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

struct ImageCandidates {
  int game;
  const char* label;
  std::vector<std::string> paths;
};

}  // namespace

std::string mask_credential(const std::string& value) { return value.substr(0, 4) + "\xE2\x80\xA6"; }

std::string target_for_log(const std::string& target) {
  return rewrite_query_values(target, [](const std::string& name, const std::string& raw) -> std::optional<std::string> {
    if (name == "uid") return mask_credential(raw);
    if (name == "token") return std::string("\xE2\x80\xA6");
    return std::nullopt;
  });
}

namespace {

// Control bytes written as \xHH, so that no request can forge or break a
// line of the log.
std::string log_escape(const std::string& text) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F || c == '\\') {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace

std::string access_log_line(const HttpRequest& request, const HttpResponse& response) {
  std::string line = "[HTTP] " + log_escape(request.method) + " " + log_escape(target_for_log(request.target));
  const std::string uid = header_lookup_ci(request.headers, "X-TOVRA-UID");
  if (!uid.empty()) line += " [uid=" + log_escape(mask_credential(uid)) + "]";
  line += " -> " + std::to_string(response.status) + " (" + std::to_string(response.body.size()) + "B)\n";
  return line;
}

Server::Server(ServerOptions options, std::ostream& out, std::ostream& err, std::function<uint64_t()> clock)
    : options_(std::move(options)), out_(out), err_(err), clock_(clock), battle_(clock) {}

Server::~Server() { close_sockets(); }

// A log that can no longer be written (a closed pipe, a full disk) never
// ends serving: the line is lost and the next one is tried again.
void Server::say(const std::string& line) {
  out_ << line;
  out_.flush();
  out_.clear();
}

void Server::warn(const std::string& line) {
  err_ << line;
  err_.flush();
  err_.clear();
}

namespace {

// Empty when a file can be made in `dir`, else the reason. The file is a
// temporary of its own, made as every other is: whatever stands at its name
// (a link to the state file, say) is passed over, never written through.
std::string folder_write_failure(const std::string& dir) {
  const std::string check = dir + "/.tovra_write_check";
  // Left by a start that was killed: the folder is this server's alone.
  for (const platform::TemporaryCopy& copy : platform::temporary_copies_of(check)) ::unlink(copy.path.c_str());
  std::string probe;
  const int fd = platform::create_temporary(check, probe, 0600);
  if (fd < 0) return std::strerror(errno);
  std::string reason;
  if (!platform::write_all(fd, "x", 1)) reason = std::strerror(errno);
  if (::close(fd) != 0 && reason.empty()) reason = std::strerror(errno);
  ::unlink(probe.c_str());
  return reason;
}

// The accounts a start would serve from the journals beside a lost state
// file, were an empty one put in its place; -1 when it would refuse them.
long accounts_in_journals(const std::string& state_path) {
  ServiceState alone;
  alone.server_file_form = true;
  const StateFileRead read = alone.open_state_file(state_path);
  return read == StateFileRead::Loaded ? static_cast<long>(alone.accounts.size()) : -1;
}

// The journal (or the one a merge was taking in) that lies beside a state
// file that is not there; empty when there is none, or the state file is.
std::string journal_without_snapshot(const std::string& state_path) {
  std::error_code ec;
  if (std::filesystem::symlink_status(state_path, ec).type() != std::filesystem::file_type::not_found) return {};
  for (const std::string& journal : {journal_path(state_path), merging_journal_path(state_path)}) {
    std::error_code there;
    if (std::filesystem::symlink_status(journal, there).type() != std::filesystem::file_type::not_found)
      return journal;
  }
  return {};
}

// Why an image file did not load, in words.
std::string sp_image_problem(const std::string& path) {
  // A FIFO is never opened to be asked (that waits for a writer), nor is a
  // device read.
  if (platform::path_is_special_file(path)) return platform::kNotRegularFile;
  std::error_code ec;
  const auto kind = std::filesystem::status(path, ec).type();
  if (kind == std::filesystem::file_type::not_found) return std::strerror(ENOENT);
  if (ec) return ec.message();
  if (kind == std::filesystem::file_type::directory) return std::strerror(EISDIR);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  // What is left of an image after its optional 64-byte header.
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && (size == 0 || size == 64)) return "it holds no image (empty)";
  return "it cannot be read whole";
}

}  // namespace

int Server::start() {
  // Serving without a place for the state would refuse every save.
  std::error_code ec;
  std::filesystem::create_directories(options_.data_dir, ec);
  if (!ec && !std::filesystem::is_directory(options_.data_dir, ec) && !ec)
    ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) {
    warn("[tovra_server] Data folder " + options_.data_dir + " cannot be created: " + ec.message() +
         "; not starting\n");
    return 1;
  }
  // One server at a time on a folder: two would write over each other's
  // journal and snapshot. The system lets the lock go with the process,
  // however it ends, so a killed server never keeps the next one out.
  platform::HeldLock folder_lock;
  if (!platform::try_lock_folder(options_.data_dir, folder_lock)) {
    if (errno == EWOULDBLOCK)
      warn("[tovra_server] Data folder " + options_.data_dir +
           " is held by another server that is running; not starting\n");
    else
      warn("[tovra_server] Data folder " + options_.data_dir + " cannot be locked: " + std::strerror(errno) +
           "; not starting\n");
    return 1;
  }
  // From here on every file is reached through the folder locked, whatever
  // is put at its name.
  writer_.hold_folder(std::move(folder_lock), options_.data_dir);
  const std::string state_path = writer_.folder_path() + "/helvar_state.db";
  const std::string state_name = options_.data_dir + "/helvar_state.db";
  // Every journal follows a snapshot (a first start writes one before its
  // journal), so a journal alone means the snapshot was lost: serving the
  // journal's accounts alone would make the loss permanent at the next merge.
  if (const std::string journal = journal_without_snapshot(state_path); !journal.empty()) {
    warn("[tovra_server] Journal " + writer_.shown(journal) + " follows the state file " + state_name +
         ", which is not there; not starting, the journal is left as it is (put the state file back from a backup)\n");
    // An empty state file lets it start, as servers before the snapshot
    // came first left such a folder; but it serves only what the journals
    // hold, which is all only in such a folder.
    if (const long held = accounts_in_journals(state_path); held > 0)
      warn("[tovra_server] Without a backup, the helvar_state.db that a start in an empty data folder writes lets it "
           "start with only the " +
           std::to_string(held) + (held == 1 ? " account" : " accounts") +
           (platform::path_exists(merging_journal_path(state_path)) && platform::path_exists(journal_path(state_path))
                ? " the two journals hold"
                : " the journal holds") +
           ": every other account of the lost state file would be lost for good\n");
    return 1;
  }
  if (const std::string reason = folder_write_failure(writer_.folder_path()); !reason.empty()) {
    warn("[tovra_server] Data folder " + options_.data_dir + " cannot be written: " + reason + "; not starting\n");
    return 1;
  }

  // The state files are the players' data: one that is no regular file is
  // never opened (a FIFO would hold the start) nor replaced.
  for (const std::string& path : {state_path, journal_path(state_path), merging_journal_path(state_path)}) {
    if (!platform::path_is_special_file(path)) continue;
    warn("[tovra_server] State file " + writer_.shown(path) + ": " + platform::kNotRegularFile +
         "; not starting, the file is left as it is\n");
    return 1;
  }
  service_.fill_npc_ranking();
  service_.server_file_form = true;
  service_.refuse_unstored_saves = true;
  service_.max_accounts = options_.max_accounts;
  service_.account_shares.set_limits(options_.accounts_per_ip, options_.account_rate_per_ip);
  service_.clock = [this] { return static_cast<int64_t>(clock_()); };
  remove_stale_state_temporaries(state_path);
  const StateFileRead read = service_.open_state_file(state_path);
  const bool first_start = read == StateFileRead::Missing;
  if (read == StateFileRead::Unreadable || read == StateFileRead::Unparsable) {
    // Starting without it would replace every account at the first save.
    const StateReadFault& fault = service_.read_fault;
    const std::string what = fault.line == 0 ? fault.file + " " + fault.reason : fault.text();
    warn("[tovra_server] State file " + writer_.shown(what) + "; not starting, the file is left as it is\n");
    return 1;
  }
  for (size_t from = 0; from < service_.read_notice.size();) {
    const size_t end = std::min(service_.read_notice.find('\n', from), service_.read_notice.size());
    warn("[tovra_server] State file " + writer_.shown(service_.read_notice.substr(from, end - from)) + "\n");
    from = end + 1;
  }
  battle_.lobby().set_room_limit(options_.max_rooms);
  battle_.lobby().set_room_seed(options_.room_seed);
  battle_.lobby().set_owner_rules(options_.rooms_per_ip, kRoomsPerUid);

  const ImageCandidates games[2] = {
      {0, "QeB", {options_.qeb_sp, "assets/QeB_jp/sp/QeB.sp", "assets/QeB/sp/QeB.sp"}},
      {1, "VyR", {options_.vyr_sp, "assets/VyR_jp/sp/VyR.sp", "assets/VyR/sp/VyR.sp"}},
  };
  for (const ImageCandidates& g : games) {
    bool loaded = false;
    std::string loaded_from;
    for (size_t i = 0; i < g.paths.size() && !loaded; ++i) {
      const std::string& path = g.paths[i];
      if (path.empty()) continue;
      std::error_code size_error;
      const auto size = std::filesystem::file_size(path, size_error);
      if (!size_error && size > kMaxSpImageFileBytes) {
        warn("[tovra_server] " + path + " is larger than " + std::to_string(kMaxSpImageFileBytes >> 20) +
             " MiB; not loaded\n");
        continue;
      }
      loaded = service_.load_sp_image(g.game, path);
      if (loaded) loaded_from = path;
      // Only the file the user named is worth a line; the usual places are
      // only looked at.
      if (!loaded && i == 0)
        warn(std::string("[tovra_server] ") + g.label + " ScratchPad assets " + path + " not loaded: " +
             sp_image_problem(path) + "\n");
    }
    if (loaded) {
      if (!options_.quiet)
        say(std::string("[tovra_server] Loaded ") + g.label + " ScratchPad assets from " + loaded_from + "\n");
    } else {
      // What the server cannot serve is said however quiet its log is.
      std::string looked;
      for (const std::string& path : g.paths)
        if (!path.empty()) looked += (looked.empty() ? "" : ", ") + path;
      say(std::string("[tovra_server] No ") + g.label + " ScratchPad assets (looked at " + looked +
          "); its data downloads are off\n");
    }
  }

  platform::ensure_winsock();
  const std::string where = options_.bind_address + ":" + std::to_string(options_.port);
  platform::SocketAddress address;
  if (!platform::ipv4_address(options_.bind_address, options_.port, address)) {
    // Binding the any-address instead would open the server wider than asked.
    warn("[tovra_server] Invalid bind address: " + options_.bind_address + " (expected an IPv4 address such as 127.0.0.1)\n");
    return 1;
  }

  listener_ = platform::open_socket(AF_INET, platform::SocketKind::Stream);
  if (listener_ == platform::kInvalidSocket) {
    warn("[tovra_server] Failed to create TCP socket\n");
    return 1;
  }
  platform::set_reuse_address(listener_);
  platform::set_nonblocking(listener_, true);
  if (!platform::bind_socket(listener_, address) || !platform::listen_socket(listener_, kListenBacklog)) {
    warn("[tovra_server] Failed to bind/listen TCP on " + where + ": " + std::strerror(errno) + "\n");
    close_sockets();
    return 1;
  }

  udp_ = platform::open_socket(AF_INET, platform::SocketKind::Datagram);
  if (udp_ == platform::kInvalidSocket) {
    warn("[tovra_server] Failed to create UDP socket\n");
    close_sockets();
    return 1;
  }
  if (!bind_relay_socket(udp_, address)) {
    warn("[tovra_server] Failed to bind UDP on " + where + ": " + std::strerror(errno) + "\n");
    close_sockets();
    return 1;
  }
  battle_.set_relay_socket(udp_);
  if (options_.relay_threads > 0) {
    // The first socket is the loop's; the others join it on the same port.
    std::vector<platform::socket_t> sockets{udp_};
    for (size_t i = 1; i < options_.relay_threads; ++i) {
      platform::socket_t more = platform::open_socket(AF_INET, platform::SocketKind::Datagram);
      if (more == platform::kInvalidSocket || !bind_relay_socket(more, address)) {
        if (more != platform::kInvalidSocket) platform::close_socket(more);
        break;  // fewer threads; the relay still runs
      }
      relay_sockets_.push_back(more);
      sockets.push_back(more);
    }
    // A room's players on one thread; where the system refuses, its own
    // hash of the sender keeps each sender on one thread all the same.
    steer_relay_by_room(udp_, sockets.size());
    battle_.start_relay_threads(sockets);
  }
  if (first_start) {
    // The snapshot comes first: a journal is then never alone but when its
    // snapshot was lost.
    std::lock_guard<std::mutex> lock(service_.mutex);
    if (!service_.save()) {
      warn("[tovra_server] Failed to write state file " + state_name + ": " + std::strerror(errno) +
           "; not starting\n");
      close_sockets();
      return 1;
    }
  }
  if (!writer_.start()) {
    // Every save would be refused: better not to serve at all.
    report_write_failures();
    close_sockets();
    return 1;
  }

  say("[tovra_server] Unified Helvar i-mode + PvP Wirebout Server listening on " + where +
      " (TCP HTTP/1.1 + UDP Relay)\n");
  say("[tovra_server] Persistent database: " + options_.data_dir + "/helvar_state.db\n");
  last_sweep_ = clock_();
  return 0;
}

void Server::drain_udp(size_t most) {
  // With relay threads the relay's sockets are theirs alone.
  if (!battle_.relay_threads_running()) battle_.drain_relay_socket(most);
}

bool Server::bind_relay_socket(platform::socket_t udp, const platform::SocketAddress& address) {
  platform::set_reuse_address(udp);
  if (options_.relay_threads > 1) {
    int one = 1;
    ::setsockopt(udp, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
  }
  platform::set_nonblocking(udp, true);
  platform::disable_udp_connreset(udp);
  // The privileged form passes the system's ceiling; else the ceiling holds.
  int wanted = kUdpReceiveBuffer;
  if (::setsockopt(udp, SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted) != 0)
    ::setsockopt(udp, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
  return platform::bind_socket(udp, address);
}

void Server::accept_clients() {
  for (;;) {
    platform::SocketAddress from;
    platform::socket_t s = platform::accept_socket(listener_, &from);
    if (s == platform::kInvalidSocket) {
      const int why = errno;
      // Out of descriptors the oldest request still coming in gives way,
      // as it does to a full table: a slow sender keeps no descriptor
      // against everyone else.
      if (why == EMFILE && drop_oldest_incomplete()) continue;
      // With none to give, the connection stays queued and the listener
      // readable: polled on, it would turn the loop without a wait. It is
      // let be until a connection closes, or tried again a while later
      // (the descriptors may be the state writer's).
      if (why == EMFILE || why == ENFILE || why == ENOBUFS || why == ENOMEM)
        accept_paused_until_ = clock_() + kAcceptRetryMs;
      return;
    }
    int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    platform::set_nonblocking(s, true);
    std::string peer;
    if (from.family() == AF_INET)
      peer.assign(reinterpret_cast<const char*>(&reinterpret_cast<const sockaddr_in*>(from.addr())->sin_addr), 4);
    else if (from.family() == AF_INET6)
      peer.assign(reinterpret_cast<const char*>(&reinterpret_cast<const sockaddr_in6*>(from.addr())->sin6_addr), 16);
    // One address gets its share of the slots; beyond that its newest
    // connection is refused. When the slots are full, the oldest request
    // still coming in gives way: a slow sender cannot keep its slot against
    // everyone else.
    auto same_peer = per_peer_.find(peer);
    if ((same_peer != per_peer_.end() && same_peer->second >= options_.connections_per_ip) ||
        (clients_.size() >= options_.max_clients && !drop_oldest_incomplete())) {
      platform::close_socket(s);
      continue;
    }
    ++per_peer_[peer];
    ClientConnection c;
    c.socket = s;
    c.peer = std::move(peer);
    c.accepted_at = clock_();
    clients_.push_back(std::move(c));
  }
}

void Server::close_client(ClientConnection& c) {
  platform::close_socket(c.socket);
  accept_paused_until_ = 0;  // a descriptor is free again
  c.socket = platform::kInvalidSocket;
  auto it = per_peer_.find(c.peer);
  if (it != per_peer_.end() && --it->second == 0) per_peer_.erase(it);
}

bool Server::drop_oldest_incomplete() {
  // The list is in accept order, so the first incomplete one is the oldest.
  for (auto it = clients_.begin(); it != clients_.end(); ++it) {
    if (it->complete()) continue;
    close_client(*it);
    clients_.erase(it);
    return true;
  }
  return false;
}

uint64_t Server::head_deadline() const {
  const uint64_t max = options_.max_clients, n = clients_.size();
  if (max == 0 || n * 2 <= max) return kConnectionLifetimeMs;
  const uint64_t free = n < max ? max - n : 0;
  return std::max<uint64_t>(kFullHeadDeadlineMs, kConnectionLifetimeMs * free * 2 / max);
}

void Server::report_write_failures() {
  for (const std::string& line : writer_.take_failures()) warn(line);
}

void Server::report_repeated_write_failures() {
  if (const uint64_t count = writer_.take_repeated_failures(); count > 0) warn(repeated_failures_line(count));
}

namespace {

// A request that waited for its write gets the answer the service gave it
// as the write ended (ServiceState::settle_writes), which also took back
// what a failed write changed.
void settle(HttpResponse& response, const PendingWrite& pending) {
  if (!pending.change) return;
  response.body = pending.change->answer;
  response.headers["Content-Length"] = std::to_string(response.body.size());
}

}  // namespace

HttpResponse Server::dispatch(const HttpRequest& request, PendingWrite* pending) {
  PendingWrite own;
  HttpResponse response = route(request, pending ? pending : &own);
  if (!pending && own.write != 0) {
    // No loop to go on with: wait here for the write.
    while (!own.settled()) platform::sleep_ms(1);
    report_write_failures();
    settle(response, own);
  }
  return response;
}

HttpResponse Server::route(const HttpRequest& request, PendingWrite* pending) {
  HttpResponse response;
  response.status = 200;
  const std::string path = target_path(request.target);
  if (request.bad_framing) {
    response.status = 400;
  } else if (path == "/" || path == "/health") {
    response.headers["Content-Type"] = "application/json";
    size_t accounts = 0;
    {
      std::lock_guard<std::mutex> lock(service_.mutex);
      accounts = service_.accounts.size();
    }
    const std::string body =
        "{\"ok\":true,\"service\":\"tovra_server\",\"accounts\":" + std::to_string(accounts) + "}";
    response.body.assign(body.begin(), body.end());
  } else if (starts_with(path, "/pvp/")) {
    battle_.handle_lobby_request(response, request.method, request.target, request.body, request.peer);
  } else {
    response =
        service_.handle_request(request.method, request.target, request.headers, request.body, pending, request.peer);
  }
  return response;
}

void Server::finish_request(ClientConnection& c, const HttpRequest& request, const HttpResponse& response) {
  if (!options_.quiet) say(access_log_line(request, response));
  c.response = serialize_http_response(response);
  c.response_ready = true;
}

bool Server::serve_client(ClientConnection& c, uint64_t now) {
  if (c.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
  if (c.pending.write != 0) {
    // The answer goes out only once the state file holds what it reports.
    if (c.pending.settled()) {
      settle(c.waiting_response, c.pending);
      c.pending = PendingWrite{};
      finish_request(c, c.waiting_request, c.waiting_response);
      c.waiting_request = HttpRequest{};
      c.waiting_response = HttpResponse{};
    }
  } else if (c.response_ready) {
    if (c.revents & POLLOUT) {
      long n = platform::send_bytes(c.socket, c.response.data() + c.sent, c.response.size() - c.sent);
      if (n <= 0) return false;
      c.sent += static_cast<uint64_t>(n);
      if (c.sent >= c.response.size()) return false;
    }
  } else if (c.revents & POLLIN) {
    char buffer[kReceiveChunk];
    long n = platform::recv_bytes(c.socket, buffer, sizeof buffer);
    if (n <= 0) return false;
    c.request.append(buffer, static_cast<size_t>(n));
    if (c.request.size() > kMaxRequestBytes) return false;
    HttpRequest request;
    if (parse_http_request(c.request, request)) {
      request.peer = c.peer;
      c.request.clear();
      c.request.shrink_to_fit();
      PendingWrite pending;
      HttpResponse response = dispatch(request, &pending);
      if (pending.write != 0) {
        request.body.clear();
        c.pending = pending;
        c.waiting_request = std::move(request);
        c.waiting_response = std::move(response);
      } else {
        finish_request(c, request, response);
      }
      drain_udp(kUdpDrainPerRequest);
    }
  }
  const uint64_t limit = c.complete() ? kConnectionLifetimeMs : head_deadline();
  return now <= c.accepted_at || now - c.accepted_at <= limit;
}

bool Server::pass() {
  constexpr size_t kFirstClient = 3;
  std::vector<platform::PollEntry> set(kFirstClient + clients_.size());
  const bool accepting = clock_() >= accept_paused_until_;
  set[0] = {listener_, static_cast<short>(accepting ? POLLIN : 0), 0};
  set[1] = {battle_.relay_threads_running() ? platform::kInvalidSocket : udp_, POLLIN, 0};
  set[2] = {writer_.ready_fd(), POLLIN, 0};  // a write of the state file ended
  for (size_t i = 0; i < clients_.size(); ++i) {
    const ClientConnection& c = clients_[i];
    const short events = c.pending.write != 0 ? 0 : c.response_ready ? POLLOUT : POLLIN;
    set[kFirstClient + i] = {c.socket, events, 0};
  }
  if (platform::poll_sockets(set.data(), set.size(), kPollTimeoutMs) < 0) return false;
  for (size_t i = 0; i < clients_.size(); ++i) clients_[i].revents = set[kFirstClient + i].revents;

  if (set[2].revents & POLLIN) {
    writer_.acknowledge();
    report_write_failures();
  }
  if (set[1].revents & POLLIN) drain_udp(kUdpDrainPerPass);
  if (accepting && (set[0].revents & POLLIN)) accept_clients();

  battle_.lobby().send_due_copies();
  const uint64_t now = clock_();
  size_t kept = 0;
  for (size_t i = 0; i < clients_.size(); ++i) {
    if (serve_client(clients_[i], now)) {
      if (kept != i) clients_[kept] = std::move(clients_[i]);
      ++kept;
    } else {
      close_client(clients_[i]);
    }
  }
  clients_.resize(kept);
  for (ClientConnection& c : clients_) c.revents = 0;

  if (now >= last_sweep_ + kSweepPeriodMs) {
    last_sweep_ = now;
    battle_.sweep_rooms();
    // Refusals worth one line a sweep, not one a datagram or request.
    auto say_new = [&](uint64_t count, uint64_t& logged, const char* did, const char* what) {
      if (count == logged) return;
      if (!options_.quiet) say(std::string("[tovra_server] ") + did + std::to_string(count - logged) + what + "\n");
      logged = count;
    };
    const char* foreign = " that bore a slot's token from another address than the slot's";
    say_new(battle_.lobby().foreign_address_drops(), logged_foreign_drops_, "Relay dropped ",
            (std::string(" datagrams") + foreign).c_str());
    say_new(battle_.lobby().foreign_request_refusals(), logged_foreign_refusals_, "Lobby refused ",
            (std::string(" requests") + foreign).c_str());
    say_new(service_.account_shares.refusals(), logged_account_refusals_, "Service refused ",
            " new accounts from addresses that had made their share");
    // A failing write is said once; the same failure again is counted here.
    report_write_failures();
    report_repeated_write_failures();
  }
  return true;
}

int Server::run(const volatile std::sig_atomic_t& running) {
  while (running == 1)
    if (!pass()) break;
  return shutdown();
}

void Server::close_sockets() {
  battle_.stop_relay_threads();  // before their sockets go
  for (platform::socket_t udp : relay_sockets_) platform::close_socket(udp);
  relay_sockets_.clear();
  for (ClientConnection& c : clients_) platform::close_socket(c.socket);
  clients_.clear();
  per_peer_.clear();
  if (udp_ != platform::kInvalidSocket) platform::close_socket(udp_);
  if (listener_ != platform::kInvalidSocket) platform::close_socket(listener_);
  udp_ = listener_ = platform::kInvalidSocket;
  battle_.set_relay_socket(platform::kInvalidSocket);
}

int Server::shutdown() {
  close_sockets();
  writer_.stop();  // what was asked for is written before the closing line
  report_write_failures();
  report_repeated_write_failures();
  // A stop is clean only when a restart serves what was answered stored.
  if (const StateWriter::Unstored& lost = writer_.unstored(); lost.accounts > 0) {
    warn("[tovra_server] Shut down, but the state of " + std::to_string(lost.accounts) + " of " +
         std::to_string(lost.of) + " accounts is not on disk: " +
         (lost.why.empty() ? std::string("its writes failed") : "a start would refuse " + lost.why) + "\n");
    return kExitUnstored;
  }
  say("[tovra_server] Shut down cleanly.\n");
  return 0;
}

}  // namespace tovra::server
