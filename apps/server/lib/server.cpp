#include "apps/server/lib/server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <filesystem>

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
  const size_t q = target.find('?');
  if (q == std::string::npos) return target;
  std::string out = target.substr(0, q + 1);
  size_t pos = q + 1;
  while (pos <= target.size()) {
    size_t amp = target.find('&', pos);
    if (amp == std::string::npos) amp = target.size();
    const std::string piece = target.substr(pos, amp - pos);
    const size_t eq = piece.find('=');
    const std::string name = url_decode(piece.substr(0, eq));
    if (eq != std::string::npos && name == "uid")
      out += piece.substr(0, eq + 1) + mask_credential(piece.substr(eq + 1));
    else if (eq != std::string::npos && name == "token")
      out += piece.substr(0, eq + 1) + "\xE2\x80\xA6";
    else
      out += piece;
    if (amp < target.size()) out += '&';
    pos = amp + 1;
  }
  return out;
}

std::string access_log_line(const HttpRequest& request, const HttpResponse& response) {
  std::string line = "[HTTP] " + request.method + " " + target_for_log(request.target);
  const std::string uid = header_lookup_ci(request.headers, "X-TOVRA-UID");
  if (!uid.empty()) line += " [uid=" + mask_credential(uid) + "]";
  line += " -> " + std::to_string(response.status) + " (" + std::to_string(response.body.size()) + "B)\n";
  return line;
}

Server::Server(ServerOptions options, std::ostream& out, std::ostream& err, std::function<uint64_t()> clock)
    : options_(std::move(options)), out_(out), err_(err), clock_(clock), battle_(clock), datagram_(kDatagramBuffer) {}

Server::~Server() { close_sockets(); }

void Server::say(const std::string& line) {
  out_ << line;
  out_.flush();
}

void Server::warn(const std::string& line) {
  err_ << line;
  err_.flush();
}

int Server::start() {
  std::error_code ec;
  std::filesystem::create_directories(options_.data_dir, ec);  // a failure shows when the state is written

  service_.fill_npc_ranking();
  service_.server_file_form = true;
  service_.refuse_unstored_saves = true;
  service_.open_state_file(options_.data_dir + "/helvar_state.db");

  const ImageCandidates games[2] = {
      {0, "QeB", {options_.qeb_sp, "assets/QeB_jp/sp/QeB.sp", "assets/QeB/sp/QeB.sp"}},
      {1, "VyR", {options_.vyr_sp, "assets/VyR_jp/sp/VyR.sp", "assets/VyR/sp/VyR.sp"}},
  };
  for (const ImageCandidates& g : games) {
    for (const std::string& path : g.paths) {
      if (path.empty() || !service_.load_sp_image(g.game, path)) continue;
      if (!options_.quiet) say(std::string("[tovra_server] Loaded ") + g.label + " ScratchPad assets from " + path + "\n");
      break;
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
    warn("[tovra_server] Failed to bind/listen TCP on " + where + "\n");
    close_sockets();
    return 1;
  }

  udp_ = platform::open_socket(AF_INET, platform::SocketKind::Datagram);
  if (udp_ == platform::kInvalidSocket) {
    warn("[tovra_server] Failed to create UDP socket\n");
    close_sockets();
    return 1;
  }
  platform::set_reuse_address(udp_);
  platform::set_nonblocking(udp_, true);
  platform::disable_udp_connreset(udp_);
  if (!platform::bind_socket(udp_, address)) {
    warn("[tovra_server] Failed to bind UDP on " + where + "\n");
    close_sockets();
    return 1;
  }
  battle_.set_relay_socket(udp_);

  say("[tovra_server] Unified Helvar i-mode + PvP Wirebout Server listening on " + where +
      " (TCP HTTP/1.1 + UDP Relay)\n");
  say("[tovra_server] Persistent database: " + options_.data_dir + "/helvar_state.db\n");
  last_sweep_ = clock_();
  return 0;
}

void Server::drain_udp() {
  for (;;) {
    platform::SocketAddress from;
    long n = platform::recv_datagram(udp_, datagram_.data(), datagram_.size(), &from);
    if (n <= 0) return;
    battle_.handle_relay_datagram(udp_, datagram_.data(), static_cast<size_t>(n), from);
  }
}

void Server::accept_clients() {
  for (;;) {
    platform::socket_t s = platform::accept_socket(listener_);
    if (s == platform::kInvalidSocket) return;
    int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    platform::set_nonblocking(s, true);
    if (clients_.size() >= kMaxClients) {
      platform::close_socket(s);
      continue;
    }
    ClientConnection c;
    c.socket = s;
    c.accepted_at = clock_();
    clients_.push_back(std::move(c));
  }
}

HttpResponse Server::dispatch(const HttpRequest& request) {
  HttpResponse response;
  response.status = 200;
  const std::string path = target_path(request.target);
  if (path == "/" || path == "/health") {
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
    battle_.handle_lobby_request(response, request.method, request.target, request.body);
  } else {
    response = service_.handle_request(request.method, request.target, request.headers, request.body);
  }
  return response;
}

bool Server::serve_client(ClientConnection& c, uint64_t now) {
  if (c.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
  if (c.response_ready) {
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
      HttpResponse response = dispatch(request);
      if (!options_.quiet) say(access_log_line(request, response));
      c.response = serialize_http_response(response);
      c.response_ready = true;
      c.request.clear();
      c.request.shrink_to_fit();
      drain_udp();
    }
  }
  return now <= c.accepted_at || now - c.accepted_at <= kConnectionLifetimeMs;
}

bool Server::pass() {
  std::vector<platform::PollEntry> set(2 + clients_.size());
  set[0] = {listener_, POLLIN, 0};
  set[1] = {udp_, POLLIN, 0};
  for (size_t i = 0; i < clients_.size(); ++i)
    set[2 + i] = {clients_[i].socket, static_cast<short>(clients_[i].response_ready ? POLLOUT : POLLIN), 0};
  if (platform::poll_sockets(set.data(), set.size(), kPollTimeoutMs) < 0) return false;
  for (size_t i = 0; i < clients_.size(); ++i) clients_[i].revents = set[2 + i].revents;

  if (set[1].revents & POLLIN) drain_udp();
  if (set[0].revents & POLLIN) accept_clients();

  const uint64_t now = clock_();
  size_t kept = 0;
  for (size_t i = 0; i < clients_.size(); ++i) {
    if (serve_client(clients_[i], now)) {
      if (kept != i) clients_[kept] = std::move(clients_[i]);
      ++kept;
    } else {
      platform::close_socket(clients_[i].socket);
    }
  }
  clients_.resize(kept);
  for (ClientConnection& c : clients_) c.revents = 0;

  if (now >= last_sweep_ + kSweepPeriodMs) {
    last_sweep_ = now;
    battle_.sweep_rooms();
  }
  return true;
}

int Server::run(const volatile std::sig_atomic_t& running) {
  while (running == 1)
    if (!pass()) break;
  shutdown();
  return 0;
}

void Server::close_sockets() {
  for (ClientConnection& c : clients_) platform::close_socket(c.socket);
  clients_.clear();
  if (udp_ != platform::kInvalidSocket) platform::close_socket(udp_);
  if (listener_ != platform::kInvalidSocket) platform::close_socket(listener_);
  udp_ = listener_ = platform::kInvalidSocket;
  battle_.set_relay_socket(platform::kInvalidSocket);
}

void Server::shutdown() {
  close_sockets();
  say("[tovra_server] Shut down cleanly.\n");
}

}  // namespace tovra::server
