#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/loopback_relay.h"
#include "net/tvrp_codec.h"
#include "runtime/url.h"

using namespace tovra;
namespace p = tovra::platform;

namespace {

using Bytes = std::vector<uint8_t>;

struct Player {
  explicit Player(uint16_t relay_port) {
    s = p::open_socket(AF_INET, p::SocketKind::Datagram);
    p::SocketAddress any;
    p::ipv4_address("127.0.0.1", 0, any);
    p::bind_socket(s, any);
    p::set_nonblocking(s, true);
    p::ipv4_address("127.0.0.1", relay_port, relay);
  }
  ~Player() { p::close_socket(s); }
  void send(uint8_t kind, uint32_t seq = 0) {
    TvrpHeader h;
    h.kind = kind;
    h.slot = slot;
    h.room_id = room;
    h.token = token;
    h.seq = seq;
    const Bytes d = encode_packet(h, nullptr, 0);
    p::send_datagram(s, d.data(), d.size(), relay);
  }
  // The kinds and seqs of what arrives within `wait`.
  std::vector<std::pair<uint8_t, uint32_t>> take(std::chrono::milliseconds wait) {
    std::vector<std::pair<uint8_t, uint32_t>> got;
    const auto until = std::chrono::steady_clock::now() + wait;
    uint8_t buf[1500];
    while (std::chrono::steady_clock::now() < until) {
      const long n = p::recv_datagram(s, buf, sizeof buf);
      if (n <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      TvrpHeader h;
      if (decode_packet_header(buf, static_cast<size_t>(n), h, nullptr)) got.emplace_back(h.kind, h.seq);
    }
    return got;
  }
  p::socket_t s;
  p::SocketAddress relay;
  uint32_t room = 0, token = 0;
  uint8_t slot = 0;
};

void seat(LoopbackRelay& relay, Player& player, const std::string& target) {
  HttpResponse r;
  LoopbackRelay::handle_http(relay.lobby(), r, "POST", target, {});
  const std::string body(r.body.begin(), r.body.end());
  player.room = static_cast<uint32_t>(std::stoul(json_field(body, "room_id")));
  player.token = static_cast<uint32_t>(std::stoul(json_field(body, "token")));
  player.slot = static_cast<uint8_t>(std::stoul(json_field(body, "slot")));
}

}  // namespace

// The in-process relay keeps a slot at the address it bound from, as the
// server does: the guest's token from a third socket is dropped and
// counted, forwards nothing and ends nothing, while the two players go on.
TEST(LoopbackRelay, ASlotsTokenFromAThirdSocketIsDroppedAndCounted) {
  LoopbackRelay relay;
  ASSERT_TRUE(relay.start());
  Player host(relay.port()), guest(relay.port()), stranger(relay.port());
  seat(relay, host, "/pvp/create?uid=LH&name=H");
  seat(relay, guest, "/pvp/join?uid=LG&name=G&room=" + std::to_string(host.room));
  ASSERT_EQ(guest.slot, 2);
  host.send(PKT_BIND);
  guest.send(PKT_BIND);
  ASSERT_FALSE(guest.take(std::chrono::milliseconds(200)).empty());
  host.take(std::chrono::milliseconds(0));

  stranger.room = guest.room;
  stranger.slot = guest.slot;
  stranger.token = guest.token;
  stranger.send(PKT_DATA, 41);
  stranger.send(PKT_PING, 42);
  stranger.send(PKT_LEAVE, 43);
  host.send(PKT_DATA, 44);
  const auto at_guest = guest.take(std::chrono::milliseconds(300));
  EXPECT_TRUE(host.take(std::chrono::milliseconds(0)).empty());
  EXPECT_TRUE(stranger.take(std::chrono::milliseconds(0)).empty());
  ASSERT_EQ(at_guest.size(), 1u);
  EXPECT_EQ(at_guest[0], std::make_pair(uint8_t{PKT_DATA}, 44u));
  EXPECT_EQ(relay.lobby().foreign_address_drops(), 3u);
  EXPECT_EQ(relay.lobby().room_count(), 1u);
  relay.stop();
}
