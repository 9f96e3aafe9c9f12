// Helpers of the server tests: temporary folders, journal records, free
// ports, a plain TCP client, and a server driven pass by pass on a clock of
// the test's own.
#pragma once
#include <fcntl.h>
#include <netinet/in.h>
#include <stdio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apps/server/lib/server.h"
#include "platform/platform.h"
#include "platform/socket.h"

namespace tovra::test {

namespace p = tovra::platform;

class TempDir {
 public:
  TempDir() : path_(p::make_private_temp_dir("tovra-server-test")) {}
  ~TempDir() { p::remove_tree(path_); }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A journal record of `lines`, closed by its commit line.
inline std::string journal_record(const std::vector<std::string>& lines) {
  std::string out;
  uint32_t crc = 0;
  for (const std::string& l : lines) {
    out += l;
    crc = state_crc(crc, l);
  }
  return out + commit_line(lines.size(), crc);
}

// `folder` moved aside as `aside` and `other` put at its name, in one step
// where the system can (a look at the name never finds nothing).
inline void put_in_place_of(const std::string& folder, const std::string& other, const std::string& aside) {
  namespace fs = std::filesystem;
  if (::renameat2(AT_FDCWD, other.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0) {
    fs::rename(other, aside);
    return;
  }
  fs::rename(folder, aside);
  fs::rename(other, folder);
}

// The folder replaced by a copy of itself, as a restore or a sync tool does
// (cp -a data data.new && mv data data.old && mv data.new data).
inline void replace_folder_by_copy(const std::string& folder) {
  std::filesystem::copy(folder, folder + ".new", std::filesystem::copy_options::recursive);
  put_in_place_of(folder, folder + ".new", folder + ".old");
}

// A port free for both TCP and UDP on 127.0.0.1 at the time of the call.
// It is drawn below the system's ephemeral range: a port the system handed
// out once is handed out again to the next client socket of any test running
// beside this one, before the server here binds it.
inline uint16_t free_port() {
  int ephemeral_low = 32768;
  std::string range;
  if (p::read_file("/proc/sys/net/ipv4/ip_local_port_range", range)) {
    const int low = std::atoi(range.c_str());
    if (low > 2048) ephemeral_low = low;
  }
  const int first = std::max(1024, ephemeral_low / 2);
  std::mt19937 draw(std::random_device{}());
  std::uniform_int_distribution<int> pick(first, ephemeral_low - 1);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const uint16_t port = static_cast<uint16_t>(pick(draw));
    p::SocketAddress at;
    p::ipv4_address("127.0.0.1", port, at);
    p::socket_t t = p::open_socket(AF_INET, p::SocketKind::Stream);
    p::socket_t u = p::open_socket(AF_INET, p::SocketKind::Datagram);
    const bool ok = p::bind_socket(t, at) && p::bind_socket(u, at);
    p::close_socket(t);
    p::close_socket(u);
    if (ok) return port;
  }
  return 0;
}

// A non-blocking TCP client of the test.
class Client {
 public:
  // receive_buffer > 0 shrinks the socket's receive buffer before connecting;
  // `source` is the loopback address it connects from.
  explicit Client(uint16_t port, int receive_buffer = 0, const std::string& source = "127.0.0.1") {
    p::SocketAddress a;
    p::ipv4_address("127.0.0.1", port, a);
    s_ = p::open_socket(AF_INET, p::SocketKind::Stream);
    if (receive_buffer > 0) ::setsockopt(s_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    p::SocketAddress from;
    p::ipv4_address(source, 0, from);
    p::bind_socket(s_, from);
    connected_ = p::connect_with_timeout(s_, a, 2000);
  }
  ~Client() { p::close_socket(s_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }
  p::socket_t socket() const { return s_; }
  // Sends what the socket takes now; the bytes left over.
  size_t send_some(const std::string& bytes, size_t from = 0) {
    while (from < bytes.size()) {
      long n = p::send_bytes(s_, bytes.data() + from, bytes.size() - from);
      if (n <= 0) break;
      from += static_cast<size_t>(n);
    }
    return from;
  }
  // Reads what is waiting; sets closed() at the peer's close or reset.
  void read_available() {
    char buf[65536];
    for (;;) {
      long n = ::recv(s_, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        received_.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n == 0 || !p::is_would_block(p::last_socket_error())) closed_ = true;
      return;
    }
  }
  const std::string& received() const { return received_; }
  bool closed() const { return closed_; }
  // The body of a received response ("" when none).
  std::string body() const {
    size_t e = received_.find("\r\n\r\n");
    return e == std::string::npos ? std::string() : received_.substr(e + 4);
  }

 private:
  p::socket_t s_ = p::kInvalidSocket;
  bool connected_ = false;
  std::string received_;
  bool closed_ = false;
};

// One request from `source` to a server running on its own; the whole
// response text ("" when none came within `timeout_ms`).
inline std::string raw_request(uint16_t port, const std::string& source, const std::string& bytes,
                               int timeout_ms = 3000) {
  Client c(port, 0, source);
  if (!c.connected()) return "";
  size_t sent = 0;
  const int64_t give_up = platform::steady_ms() + timeout_ms;
  while (!c.closed() && platform::steady_ms() < give_up) {
    sent = c.send_some(bytes, sent);
    c.read_available();
    if (!c.closed()) platform::sleep_ms(1);
  }
  return c.received();
}

// The body of a response text ("" when it has none).
inline std::string body_of(const std::string& response) {
  size_t e = response.find("\r\n\r\n");
  return e == std::string::npos ? std::string() : response.substr(e + 4);
}

// A server on 127.0.0.1 with a clock the test moves.
struct LoopServer {
  // `adjust` changes the options before the start; `prepare` the server
  // (its state writer's fault seam, say).
  explicit LoopServer(bool quiet = false, const std::function<void(server::ServerOptions&)>& adjust = {},
                      const std::function<void(server::Server&)>& prepare = {}) {
    o.bind_address = "127.0.0.1";
    o.port = free_port();
    o.data_dir = dir.path() + "/data";
    o.quiet = quiet;
    if (adjust) adjust(o);
    start(prepare);
  }
  // The server shut down, and another started on its data folder (the
  // options as they are now), as after a restart of the program.
  void restart(const std::function<void(server::Server&)>& prepare = {}) {
    server->shutdown();
    server.reset();
    start(prepare);
  }
  void passes(int n) {
    for (int i = 0; i < n; ++i) server->pass();
  }
  // Passes until the client has seen its connection closed (bounded).
  void serve_until_closed(Client& c, int max_passes = 200) {
    for (int i = 0; i < max_passes && !c.closed(); ++i) {
      server->pass();
      c.read_available();
    }
  }
  // One request from a fresh client at `source`; the whole response text.
  std::string request(const std::string& bytes, const std::string& source = "127.0.0.1") {
    Client c(server->port(), 0, source);
    size_t sent = 0;
    for (int i = 0; i < 400 && !c.closed(); ++i) {
      sent = c.send_some(bytes, sent);
      server->pass();
      c.read_available();
    }
    return c.received();
  }

  TempDir dir;
  server::ServerOptions o;
  std::ostringstream out, err;
  uint64_t now = 100000;
  std::unique_ptr<server::Server> server;
  bool started = false;

 private:
  void start(const std::function<void(server::Server&)>& prepare) {
    // Another test may take the port between its draw and the bind here.
    for (int attempt = 0; attempt < 5; ++attempt) {
      out.str("");
      err.str("");
      server = std::make_unique<server::Server>(o, out, err, [this] { return now; });
      if (prepare) prepare(*server);
      started = server->start() == 0;
      if (started || err.str().find("Failed to bind") == std::string::npos) break;
      o.port = free_port();
    }
  }
};

}  // namespace tovra::test
