// An in-process lobby and relay on 127.0.0.1: the lobby over HTTP and the
// relay over UDP on one port the system picks, served by one background
// thread. The rules themselves are RelayLobby's; this is only the transport.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "net/relay_lobby.h"
#include "platform/socket.h"

namespace tovra {

class LoopbackRelay : private DatagramSink {
 public:
  LoopbackRelay();
  ~LoopbackRelay();
  LoopbackRelay(const LoopbackRelay&) = delete;
  LoopbackRelay& operator=(const LoopbackRelay&) = delete;

  bool start();
  void stop();
  void set_drop_test(uint8_t slot, int32_t count);

  uint16_t port() const { return port_; }
  // "127.0.0.1:" and the port.
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  RelayLobby& lobby() { return lobby_; }

  // One lobby request (the HTTP transport's handler).
  static void handle_http(RelayLobby& lobby, HttpResponse& response, const std::string& method,
                          const std::string& target, const std::vector<uint8_t>& body);
  // One received datagram.
  static void handle_udp(RelayLobby& lobby, const uint8_t* data, size_t length, const platform::SocketAddress& from);

 private:
  void run();
  void serve_connection(platform::socket_t c);
  void send_datagram(const platform::SocketAddress& to, const uint8_t* data, size_t size) override;

  platform::socket_t listener_ = platform::kInvalidSocket;
  platform::socket_t udp_ = platform::kInvalidSocket;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  RelayLobby lobby_;
  std::thread thread_;
};

}  // namespace tovra
