// A one-connection HTTP server on 127.0.0.1 for the client tests: it records
// the request it receives and then answers, stays silent, hangs up, streams
// without end, or trickles one byte at a time.
#pragma once
#include <atomic>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/socket.h"

namespace tovra::test {

class OneShotHttpServer {
 public:
  enum class Behaviour { Answer, Silent, HangUp, Stream, Trickle };

  explicit OneShotHttpServer(std::string reply, Behaviour behaviour = Behaviour::Answer)
      : reply_(std::move(reply)), behaviour_(behaviour) {
    namespace p = tovra::platform;
    listener_ = p::open_socket(AF_INET, p::SocketKind::Stream);
    p::SocketAddress any;
    p::ipv4_address("127.0.0.1", 0, any);
    p::set_reuse_address(listener_);
    ok_ = p::bind_socket(listener_, any) && p::listen_socket(listener_, 4);
    port_ = p::local_port(listener_);
    if (ok_) thread_ = std::thread([this] { run(); });
  }
  ~OneShotHttpServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    tovra::platform::close_socket(listener_);
  }

  bool ok() const { return ok_; }
  uint16_t port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // The request bytes as received; waits for the connection to end.
  std::string request() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return request_;
  }

 private:
  void run() {
    namespace p = tovra::platform;
    int64_t give_up = p::steady_ms() + 10000;
    p::socket_t c = p::kInvalidSocket;
    while (c == p::kInvalidSocket && p::steady_ms() < give_up && !stop_) {
      if (p::wait_readable(listener_, 50) == 1) c = p::accept_socket(listener_);
    }
    if (c == p::kInvalidSocket) return;
    read_request(c);
    if (behaviour_ == Behaviour::Answer) {
      size_t done = 0;
      while (done < reply_.size()) {
        long n = p::send_bytes(c, reply_.data() + done, reply_.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
    } else if (behaviour_ == Behaviour::Stream || behaviour_ == Behaviour::Trickle) {
      // The reply's head, then body bytes until the client goes away (or
      // the give-up time): all at once, or one byte every 20 ms.
      const bool trickle = behaviour_ == Behaviour::Trickle;
      std::string chunk = trickle ? std::string(1, 'x') : std::string(65536, 'x');
      p::send_bytes(c, reply_.data(), reply_.size());
      while (!stop_ && p::steady_ms() < give_up) {
        if (p::wait_writable(c, 50) != 1) continue;
        if (p::send_bytes(c, chunk.data(), chunk.size()) < 0 && !p::is_would_block(p::last_socket_error())) break;
        if (trickle) p::sleep_ms(20);
      }
    } else if (behaviour_ == Behaviour::Silent) {
      // Hold the connection open without a word until the client gives up.
      char b[256];
      while (!stop_ && p::steady_ms() < give_up) {
        if (p::wait_readable(c, 20) == 1 && p::recv_bytes(c, b, sizeof b) <= 0) break;
      }
    }
    p::close_socket(c);
  }

  // Reads the head and as much body as its Content-Length announces.
  void read_request(tovra::platform::socket_t c) {
    namespace p = tovra::platform;
    char b[4096];
    int64_t give_up = p::steady_ms() + 5000;
    while (p::steady_ms() < give_up) {
      size_t head_end = request_.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        size_t want = 0;
        size_t cl = request_.find("Content-Length: ");
        if (cl != std::string::npos && cl < head_end) want = std::stoul(request_.substr(cl + 16));
        if (request_.size() >= head_end + 4 + want) return;
      }
      if (p::wait_readable(c, 50) != 1) continue;
      long n = p::recv_bytes(c, b, sizeof b);
      if (n <= 0) return;
      request_.append(b, static_cast<size_t>(n));
    }
  }

  std::string reply_;
  Behaviour behaviour_;
  tovra::platform::socket_t listener_ = tovra::platform::kInvalidSocket;
  bool ok_ = false;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::string request_;
};

// A port on 127.0.0.1 that nothing listens on (bound once, then released).
inline uint16_t closed_local_port() {
  namespace p = tovra::platform;
  p::socket_t s = p::open_socket(AF_INET, p::SocketKind::Stream);
  p::SocketAddress a;
  p::ipv4_address("127.0.0.1", 0, a);
  p::bind_socket(s, a);
  uint16_t port = p::local_port(s);
  p::close_socket(s);
  return port;
}

}  // namespace tovra::test
