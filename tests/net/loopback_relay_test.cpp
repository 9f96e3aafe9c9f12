#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/loopback_relay.h"
#include "net/tvrp_codec.h"
#include "runtime/url.h"
#include "tests/common/udp_peer.h"

using namespace tovra;

namespace {

using test::Peer;

// The kinds and seqs of what arrives within `wait`.
std::vector<std::pair<uint8_t, uint32_t>> kinds_within(Peer& peer, int ms) {
  std::vector<std::pair<uint8_t, uint32_t>> got;
  for (const auto& [h, payload] : peer.take_within(std::chrono::milliseconds(ms))) got.emplace_back(h.kind, h.seq);
  return got;
}

void seat(LoopbackRelay& relay, Peer& player, const std::string& target) {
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
  Peer host(relay.port()), guest(relay.port()), stranger(relay.port());
  seat(relay, host, "/pvp/create?uid=LH&name=H");
  seat(relay, guest, "/pvp/join?uid=LG&name=G&room=" + std::to_string(host.room));
  ASSERT_EQ(guest.slot, 2);
  host.send(PKT_BIND);
  guest.send(PKT_BIND);
  ASSERT_FALSE(kinds_within(guest, 200).empty());
  kinds_within(host, 0);

  stranger.room = guest.room;
  stranger.slot = guest.slot;
  stranger.token = guest.token;
  stranger.send(PKT_DATA, 41);
  stranger.send(PKT_PING, 42);
  stranger.send(PKT_LEAVE, 43);
  host.send(PKT_DATA, 44);
  const auto at_guest = kinds_within(guest, 300);
  EXPECT_TRUE(kinds_within(host, 0).empty());
  EXPECT_TRUE(kinds_within(stranger, 0).empty());
  ASSERT_EQ(at_guest.size(), 1u);
  EXPECT_EQ(at_guest[0], std::make_pair(uint8_t{PKT_DATA}, 44u));
  EXPECT_EQ(relay.lobby().foreign_address_drops(), 3u);
  EXPECT_EQ(relay.lobby().room_count(), 1u);
  relay.stop();
}
