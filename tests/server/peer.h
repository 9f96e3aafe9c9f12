// A player's UDP socket in the relay tests, talking TVRP to the server.
#pragma once
#include <utility>
#include <vector>

#include "net/tvrp_codec.h"
#include "support.h"

namespace tovra::test {

// A player's UDP socket, talking to the server under test.
using Bytes = std::vector<uint8_t>;

struct Peer {
  explicit Peer(uint16_t server_port) {
    s = p::open_socket(AF_INET, p::SocketKind::Datagram);
    p::SocketAddress any;
    p::ipv4_address("127.0.0.1", 0, any);
    p::bind_socket(s, any);
    p::set_nonblocking(s, true);
    p::ipv4_address("127.0.0.1", server_port, server);
  }
  ~Peer() { p::close_socket(s); }
  void send(uint8_t kind, uint32_t seq = 0, const Bytes& payload = {}, uint32_t ack = 0) {
    TvrpHeader h;
    h.kind = kind;
    h.slot = slot;
    h.room_id = room;
    h.token = token;
    h.seq = seq;
    h.ack = ack;
    Bytes d = encode_packet(h, payload.data(), payload.size());
    p::send_datagram(s, d.data(), d.size(), server);
  }
  void send_raw(const Bytes& d) { p::send_datagram(s, d.data(), d.size(), server); }
  // Every datagram waiting now, decoded.
  std::vector<std::pair<TvrpHeader, Bytes>> take() {
    std::vector<std::pair<TvrpHeader, Bytes>> out;
    uint8_t buf[1500];
    for (;;) {
      long n = p::recv_datagram(s, buf, sizeof buf);
      if (n <= 0) return out;
      TvrpHeader h;
      const uint8_t* payload = nullptr;
      if (!decode_packet_header(buf, static_cast<size_t>(n), h, &payload)) continue;
      out.emplace_back(h, Bytes(payload, payload + h.payload_length));
    }
  }

  p::socket_t s;
  p::SocketAddress server;
  uint32_t room = 0, token = 0;
  uint8_t slot = 0;
};

}  // namespace tovra::test
