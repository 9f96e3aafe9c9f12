// A player's UDP socket in the relay tests, talking TVRP to a relay (the
// server's or the in-process one).
#pragma once
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "net/tvrp_codec.h"
#include "tests/common/tvrp_datagram.h"
#include "platform/platform.h"
#include "platform/socket.h"

namespace tovra::test {

using Bytes = std::vector<uint8_t>;

// Each datagram that send() builds carries the public room, token and slot, all zero until a test
// sets them. The destructor closes the socket, so copying is deleted: two copies would close the
// same one twice.
struct Peer {
  explicit Peer(uint16_t relay_port) {
    namespace p = tovra::platform;
    s = p::open_socket(AF_INET, p::SocketKind::Datagram);
    p::SocketAddress any;
    // Port 0 lets the system choose a free port, so several peers can be open at once.
    p::ipv4_address("127.0.0.1", 0, any);
    p::bind_socket(s, any);
    // take_within() relies on this: a blocking receive on an empty queue would wait there and
    // never get to check the deadline.
    p::set_nonblocking(s, true);
    p::ipv4_address("127.0.0.1", relay_port, server);
  }
  ~Peer() { tovra::platform::close_socket(s); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  void send(uint8_t kind, uint32_t seq = 0, const Bytes& payload = {}, uint32_t ack = 0) {
    const Bytes d = slot_datagram(kind, slot, room, token, seq, ack, payload);
    tovra::platform::send_datagram(s, d.data(), d.size(), server);
  }
  void send_raw(const Bytes& d) { tovra::platform::send_datagram(s, d.data(), d.size(), server); }
  // Every datagram waiting now, decoded.
  std::vector<std::pair<TvrpHeader, Bytes>> take() { return take_within(std::chrono::milliseconds(0)); }
  // Every datagram that arrives within `wait` (those waiting now at least).
  std::vector<std::pair<TvrpHeader, Bytes>> take_within(std::chrono::milliseconds wait) {
    std::vector<std::pair<TvrpHeader, Bytes>> out;
    const auto until = std::chrono::steady_clock::now() + wait;
    uint8_t buf[1500];
    for (;;) {
      const long n = tovra::platform::recv_datagram(s, buf, sizeof buf);
      if (n <= 0) {
        // The deadline is checked only once a receive brings nothing, so even a wait of 0 first
        // drains what is queued.
        if (std::chrono::steady_clock::now() >= until) return out;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      TvrpHeader h;
      const uint8_t* payload = nullptr;
      // A datagram that does not decode is dropped, so the result can be shorter than the number
      // received.
      if (!decode_packet_header(buf, static_cast<size_t>(n), h, &payload)) continue;
      out.emplace_back(h, Bytes(payload, payload + h.payload_length));
    }
  }

  tovra::platform::socket_t s;
  tovra::platform::SocketAddress server;
  uint32_t room = 0, token = 0;
  uint8_t slot = 0;
};

}  // namespace tovra::test
