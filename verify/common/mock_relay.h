// A stand-in for the battle lobby and relay, for suites that check how a
// client session treats what arrives: a TCP listener that answers every
// request with one fixed room, UDP socket A on the listener's port (where a
// client that takes the lobby's address as its relay sends), UDP socket B on
// another port (a stranger), and hand-made header-only datagrams. It reads
// no game's statics.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/socket.h"

namespace tovra::verify {

// The lobby's whole reply: a JSON body {"ok":true,"room_id":R,"slot":1,
// "token":T,"format":"single"} behind a 200 status line, Content-Type,
// Content-Length and "Connection: close".
std::string mock_lobby_reply(uint32_t room_id, uint32_t token);

// Until `stop` is set: waits up to 5 ms for a connection, takes it, reads
// what comes within 20 ms (at most 1,024 bytes, ignored), sends `reply`
// and closes it.
void run_mock_lobby_server(const std::atomic<bool>& stop, platform::socket_t listener, const std::string& reply);

// One header-only datagram (slot 2, flags 2, payload 0, extra 0) from
// `socket` to `to`; `corrupt` overwrites the magic's first byte with 'X'.
void send_mock_relay_packet(const platform::SocketAddress& to, platform::socket_t socket, bool corrupt, uint8_t version,
                            uint8_t kind, uint32_t room_id, uint32_t token, uint32_t seq, uint32_t ack);

// The listener and the two UDP sockets on 127.0.0.1, and the lobby thread
// answering on the listener. The thread is stopped and joined before the
// sockets close, on every way out.
class MockRelay {
 public:
  MockRelay() = default;
  ~MockRelay();
  MockRelay(const MockRelay&) = delete;
  MockRelay& operator=(const MockRelay&) = delete;

  // Opens and binds the three sockets; false (everything opened closed
  // again) when any step fails.
  bool open();
  // Starts the lobby thread with `reply`; throws std::system_error when no
  // thread can be made.
  void serve(const std::string& reply);
  // Stops and joins the thread, then closes B, A and the listener.
  void close();

  uint16_t port() const { return port_; }
  platform::socket_t relay_socket() const { return a_; }
  platform::socket_t stranger_socket() const { return b_; }

 private:
  platform::socket_t listener_ = platform::kInvalidSocket;
  platform::socket_t a_ = platform::kInvalidSocket;
  platform::socket_t b_ = platform::kInvalidSocket;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tovra::verify
