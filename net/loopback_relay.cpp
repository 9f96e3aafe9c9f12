/*
 * Carries a RelayLobby's traffic over real loopback sockets. One background thread sends due
 * copies, drains the UDP socket into the lobby and answers HTTP connections one at a time; the
 * lobby's outgoing datagrams come back through send_datagram. start opens the sockets and launches
 * the thread, and stop joins it before closing them.
 */
#include "net/loopback_relay.h"

#include <poll.h>

#include <cstring>

#include "net/tvrp_codec.h"
#include "runtime/seeded_faults.h"

namespace tovra {

namespace p = platform;

LoopbackRelay::LoopbackRelay() = default;
// A std::thread still joinable at destruction would terminate the program, so the thread is joined
// here.
LoopbackRelay::~LoopbackRelay() { stop(); }

bool LoopbackRelay::start() {
  if (thread_.joinable()) return true;
  if (seeded_fault("relay-start")) return false;
  p::ensure_winsock();
  if (!p::open_loopback_pair(listener_, udp_, port_, 16)) return false;
  stop_ = false;
  // The sink is set before the thread starts, since the loop may send on its first pass.
  lobby_.set_sink(this);
  thread_ = std::thread([this] { run(); });
  return true;
}

void LoopbackRelay::stop() {
  stop_ = true;
  // Join first: the thread uses the sink and both sockets until it returns. Its poll waits at most
  // 5 ms, so an idle loop soon sees stop_.
  if (thread_.joinable()) thread_.join();
  lobby_.set_sink(nullptr);
  if (udp_ != p::kInvalidSocket) p::close_socket(udp_);
  if (listener_ != p::kInvalidSocket) p::close_socket(listener_);
  udp_ = listener_ = p::kInvalidSocket;
}

void LoopbackRelay::set_drop_test(uint8_t slot, int32_t count) { lobby_.set_drop_test(slot, count); }

void LoopbackRelay::handle_http(RelayLobby& lobby, HttpResponse& response, const std::string& method,
                                const std::string& target, const std::vector<uint8_t>& body) {
  lobby.handle_http(response, method, target, body);
}

void LoopbackRelay::handle_udp(RelayLobby& lobby, const uint8_t* data, size_t length, const p::SocketAddress& from) {
  lobby.handle_datagram(data, length, from);
}

void LoopbackRelay::send_datagram(const p::SocketAddress& to, const uint8_t* data, size_t size) {
  if (udp_ != p::kInvalidSocket) p::send_datagram(udp_, data, size, to);
}

void LoopbackRelay::run() {
  uint8_t buf[kTvrpMaxDatagram];
  while (!stop_) {
    lobby_.send_due_copies();
    p::PollEntry e[2] = {{udp_, POLLIN, 0}, {listener_, POLLIN, 0}};
    // A timeout also comes back here, so due copies are looked at about every 5 ms without
    // traffic.
    if (p::poll_sockets(e, 2, 5) <= 0) continue;
    if (e[0].revents & POLLIN) {
      // Empties the queue before polling again. A zero-length datagram also ends the pass, and the
      // next poll picks up what remains.
      for (;;) {
        p::SocketAddress from;
        long n = p::recv_datagram(udp_, buf, sizeof buf, &from);
        if (n <= 0) break;
        handle_udp(lobby_, buf, static_cast<size_t>(n), from);
      }
    }
    if (e[1].revents & POLLIN) {
      for (;;) {
        p::socket_t c = p::accept_socket(listener_);
        if (c == p::kInvalidSocket) break;
        // Runs to its end on this thread, so datagrams wait meanwhile.
        serve_connection(c);
      }
    }
  }
}

void LoopbackRelay::serve_connection(p::socket_t c) {
  std::string req;
  char chunk[2048];
  // A silent client is dropped after 20 waits of 5 ms, about 100 ms. Reads use up the same 20
  // turns.
  for (int turn = 0; turn < 20; ++turn) {
    if (p::wait_readable(c, 5) != 1) continue;
    long n = p::recv_bytes(c, chunk, sizeof chunk);
    if (n <= 0) break;
    req.append(chunk, static_cast<size_t>(n));
    if (req.size() >= 4 && req.find("\r\n\r\n") != std::string::npos) break;
  }
  size_t a = req.find_first_not_of(" \t\r\n");
  // A failed search passes npos down to b, so an empty or one-word request closes unanswered. For
  // "GET /pvp/status HTTP/1.1", a is 0, a_end 3, b 4 and b_end 15.
  size_t a_end = a == std::string::npos ? a : req.find_first_of(" \t\r\n", a);
  size_t b = a_end == std::string::npos ? a_end : req.find_first_not_of(" \t\r\n", a_end);
  if (b == std::string::npos) {
    p::close_socket(c);
    return;
  }
  size_t b_end = req.find_first_of(" \t\r\n", b);
  std::string method = req.substr(a, a_end - a);
  std::string target = req.substr(b, b_end == std::string::npos ? std::string::npos : b_end - b);
  HttpResponse r;
  // The body is passed empty, so the lobby sees only what the target's query carries.
  handle_http(lobby_, r, method, target, {});
  const char* reason = r.status == 200 ? "OK" : r.status == 404 ? "Not Found" : r.status == 409 ? "Conflict" : "";
  std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason +
                    "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(r.body.size()) +
                    "\r\nConnection: close\r\n\r\n";
  out.append(r.body.begin(), r.body.end());
  p::set_nonblocking(c, false);
  size_t sent = 0;
  // One send may take only part of the reply, so it resumes at `sent`; a client that stays
  // unwritable for 500 ms is cut off.
  while (sent < out.size()) {
    if (p::wait_writable(c, 500) != 1) break;
    long n = p::send_bytes(c, out.data() + sent, out.size() - sent);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  p::close_socket(c);
}

}  // namespace tovra
