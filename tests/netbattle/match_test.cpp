// Two battle sessions in one process meet through the loopback relay: lobby
// over HTTP, bind, start, build exchange, commits and input streams; then the
// same through a proxy that drops and delays a seeded share of datagrams.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "net/lobby_client.h"
#include "net/loopback_relay.h"
#include "net/pvp_session.h"
#include "platform/platform.h"
#include "runtime/url.h"

using namespace tovra;
namespace p = tovra::platform;

namespace {

// Sits between the clients and the relay on its own port; every datagram in
// either direction is dropped with a seeded chance or held back a few turns.
class LossyProxy {
 public:
  LossyProxy(uint16_t relay_port, uint32_t seed, double drop) : rng_(seed), drop_(drop) {
    front_ = p::open_socket(AF_INET, p::SocketKind::Datagram);
    p::SocketAddress a;
    p::ipv4_address("127.0.0.1", 0, a);
    p::bind_socket(front_, a);
    p::set_nonblocking(front_, true);
    port_ = p::local_port(front_);
    p::ipv4_address("127.0.0.1", relay_port, relay_);
  }
  ~LossyProxy() {
    p::close_socket(front_);
    for (auto& c : clients_) p::close_socket(c.up);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int dropped() const { return dropped_; }

  void pump() {
    uint8_t buf[1500];
    p::SocketAddress from;
    long n;
    while ((n = p::recv_datagram(front_, buf, sizeof buf, &from)) > 0) queue(client_for(from), true, buf, n);
    for (size_t i = 0; i < clients_.size(); ++i)
      while ((n = p::recv_datagram(clients_[i].up, buf, sizeof buf, &from)) > 0) queue(i, false, buf, n);
    for (auto& h : held_) --h.turns;
    while (!held_.empty() && held_.front().turns <= 0) {
      auto& h = held_.front();
      const Client& c = clients_[h.client];
      if (h.upstream) p::send_datagram(c.up, h.data.data(), h.data.size(), relay_);
      else p::send_datagram(front_, h.data.data(), h.data.size(), c.addr);
      held_.pop_front();
    }
  }

 private:
  struct Client {
    p::SocketAddress addr;
    p::socket_t up;
  };
  struct Held {
    size_t client;
    bool upstream;
    int turns;
    std::vector<uint8_t> data;
  };
  size_t client_for(const p::SocketAddress& a) {
    for (size_t i = 0; i < clients_.size(); ++i)
      if (clients_[i].addr.same_endpoint(a)) return i;
    p::socket_t up = p::open_socket(AF_INET, p::SocketKind::Datagram);
    p::SocketAddress any;
    p::ipv4_address("127.0.0.1", 0, any);
    p::bind_socket(up, any);
    p::set_nonblocking(up, true);
    clients_.push_back({a, up});
    return clients_.size() - 1;
  }
  void queue(size_t client, bool upstream, const uint8_t* d, long n) {
    if (std::uniform_real_distribution<double>(0, 1)(rng_) < drop_) {
      ++dropped_;
      return;
    }
    int turns = std::uniform_int_distribution<int>(0, 3)(rng_);
    // Delays keep the order of the queue; a held datagram holds back the rest.
    held_.push_back({client, upstream, turns, std::vector<uint8_t>(d, d + n)});
  }
  p::socket_t front_;
  uint16_t port_ = 0;
  p::SocketAddress relay_;
  std::vector<Client> clients_;
  std::deque<Held> held_;
  std::mt19937 rng_;
  double drop_;
  int dropped_ = 0;
};

constexpr uint16_t kRound = 101;  // game 1, round 1
constexpr uint32_t kTurns = 60;

uint32_t input_word(int side, uint32_t turn) { return (uint32_t(side) << 24) | (turn * 7 + 3); }

// A minimal stand-in for a battle engine's match driver.
struct Driver {
  PvpSession& s;
  int side;
  FighterBuild build;
  CustomCommit commit;
  uint32_t sent_turn = 0;  // turns 0 .. sent_turn - 1 sent
  int64_t last_resend = 0;

  void step(int64_t now) {
    poll_session(s);
    if (!s.started) return;
    bool resend = now - last_resend >= 40;
    if (!s.build_acked || !s.peer_build_received) {
      if (resend) send_build_sync(s, build), last_resend = now;
      return;
    }
    if (!commit_acked(s, kRound) || !get_remote_commit(s, kRound)) {
      if (resend) send_commit(s, commit), last_resend = now;
      return;
    }
    if (sent_turn < kTurns) ++sent_turn;
    if (sent_turn > 0 && (sent_turn < kTurns || resend)) {
      uint32_t newest = sent_turn - 1;
      uint32_t words[8];
      size_t n = 0;
      for (; n < 8 && n <= newest; ++n) words[n] = input_word(side, newest - uint32_t(n));
      send_inputs(s, kRound, newest, words, n, static_cast<uint16_t>(newest + 1), kNoLagValue);
      if (resend) last_resend = now;
    }
    uint32_t missing = first_missing();
    if (missing < kTurns) send_input_ack(s, kRound, missing);
  }
  uint32_t first_missing() const {
    uint32_t t = 0;
    while (t < kTurns && get_remote_input(s, kRound, t)) ++t;
    return t;
  }
  bool done() const { return first_missing() == kTurns && get_remote_commit(s, kRound) && commit_acked(s, kRound); }
};

// Takes a slot as the lobby client does, but with the session's datagrams
// aimed at `relay_for_udp` from the first one on: the relay keeps a slot at
// the address it first heard it from.
void seat(PvpSession& s, LoopbackRelay& relay, const std::string& lobby, const std::string& target,
          const std::string& relay_for_udp) {
  HttpResponse r;
  LoopbackRelay::handle_http(relay.lobby(), r, "POST", target, {});
  const std::string body(r.body.begin(), r.body.end());
  ASSERT_EQ(json_field(body, "ok"), "true") << body;
  reset_session(s);
  s.room_id = static_cast<uint32_t>(std::stoul(json_field(body, "room_id")));
  s.token = static_cast<uint32_t>(std::stoul(json_field(body, "token")));
  s.slot = static_cast<uint8_t>(std::stoul(json_field(body, "slot")));
  s.bo3 = json_field(body, "format") == "bo3";
  s.lobby_server = lobby;
  ASSERT_TRUE(open_relay_socket(s, relay_for_udp));
}

void run_match(const std::string& lobby, LoopbackRelay& relay, LossyProxy* proxy, const std::string& relay_for_udp) {
  PvpSession host, guest;
  host.bo3_asked = true;
  if (proxy) {
    seat(host, relay, lobby, "/pvp/create?uid=uid-h&name=Hoster&game=qeb&format=bo3", relay_for_udp);
    seat(guest, relay, lobby, "/pvp/join?uid=uid-g&name=Guesty&game=qeb", relay_for_udp);
    if (::testing::Test::HasFatalFailure()) return;
  } else {
    ASSERT_TRUE(create_room(host, lobby, "uid-h", "Hoster", "qeb"));
    EXPECT_EQ(host.room_id, 1001u);
    EXPECT_EQ(host.slot, 1);
    EXPECT_TRUE(host.bo3);
    ASSERT_TRUE(join_room(guest, lobby, 0, "uid-g", "Guesty", "qeb"));
    EXPECT_EQ(guest.room_id, 1001u);
    EXPECT_EQ(guest.slot, 2);
    EXPECT_EQ(guest.peer_name, "Hoster");
    EXPECT_TRUE(guest.bo3);
  }

  Driver a{host, 1, {}, {}}, b{guest, 2, {}, {}};
  a.build.name = "HostNavi";
  a.build.hp = 900;
  b.build.name = "GuestNavi";
  b.build.hp = 700;
  a.commit.round = b.commit.round = kRound;
  a.commit.word = 0xA;
  b.commit.word = 0xB;
  bool started_a = false, started_b = false;
  int64_t deadline = p::steady_ms() + 20000;
  while (!(a.done() && b.done()) && p::steady_ms() < deadline) {
    int64_t now = p::steady_ms();
    if (proxy) proxy->pump();
    bool was_a = host.started, was_b = guest.started;
    a.step(now);
    b.step(now);
    started_a |= !was_a && host.started;
    started_b |= !was_b && guest.started;
    p::sleep_ms(2);
  }
  ASSERT_TRUE(a.done() && b.done()) << "host missing " << a.first_missing() << ", guest missing " << b.first_missing();
  EXPECT_TRUE(started_a && started_b);
  if (!proxy) {
    // With losses a side may start without ever seeing a bind answer, and a
    // late PKT_START may rename the peer after its build arrived.
    EXPECT_TRUE(host.bound && guest.bound);
    EXPECT_EQ(host.peer_name, "GuestNavi");
    EXPECT_EQ(guest.peer_name, "HostNavi");
  }
  EXPECT_EQ(host.peer_build.name, "GuestNavi");
  EXPECT_EQ(guest.peer_build.name, "HostNavi");
  EXPECT_EQ(host.peer_build.hp, 700);
  EXPECT_EQ(guest.peer_build.hp, 900);
  EXPECT_TRUE(host.bo3 && guest.bo3 && host.bo3_settled && guest.bo3_settled);
  EXPECT_EQ(host.room_seed, guest.room_seed);
  EXPECT_EQ(get_remote_commit(host, kRound)->word, 0xBu);
  EXPECT_EQ(get_remote_commit(guest, kRound)->word, 0xAu);
  // Every input arrived exactly once, with the right word.
  EXPECT_EQ(host.remote_inputs.size(), kTurns);
  EXPECT_EQ(guest.remote_inputs.size(), kTurns);
  for (uint32_t t = 0; t < kTurns; ++t) {
    EXPECT_EQ(get_remote_input(host, kRound, t).value(), input_word(2, t)) << t;
    EXPECT_EQ(get_remote_input(guest, kRound, t).value(), input_word(1, t)) << t;
  }

  // The guest leaves: the lobby forgets the room and, without losses, the
  // host hears of it (the notices are best effort by design).
  leave_room(guest);
  EXPECT_FALSE(guest.socket_open());
  EXPECT_EQ(guest.room_id, 0u);
  EXPECT_EQ(relay.lobby().room_count(), 0u);
  deadline = p::steady_ms() + (proxy ? 300 : 5000);
  while (!host.peer_gone && p::steady_ms() < deadline) {
    if (proxy) proxy->pump();
    poll_session(host);
    p::sleep_ms(2);
  }
  if (!proxy) {
    EXPECT_TRUE(host.peer_gone);
  }
  leave_room(host);
  EXPECT_EQ(relay.lobby().room_count(), 0u);
}

}  // namespace

TEST(LoopbackMatch, TwoSessionsPlayThroughTheRelay) {
  LoopbackRelay relay;
  ASSERT_TRUE(relay.start());
  run_match(relay.address(), relay, nullptr, "");
}

TEST(LoopbackMatch, DroppedAndDelayedDatagramsStillDeliverEveryInputOnce) {
  LoopbackRelay relay;
  ASSERT_TRUE(relay.start());
  LossyProxy proxy(relay.port(), 20261218, 0.2);
  run_match(relay.address(), relay, &proxy, proxy.address());
  EXPECT_GT(proxy.dropped(), 10);
}

TEST(LoopbackMatch, LobbyClientQueriesAndErrors) {
  LoopbackRelay relay;
  ASSERT_TRUE(relay.start());
  std::string status;
  ASSERT_TRUE(fetch_lobby_status(relay.address(), 1500, status));
  EXPECT_EQ(status, "房间:0 对战中:0");
  PvpSession host, guest;
  ASSERT_TRUE(create_room(host, relay.address(), "me", "Na\"me", "vyr"));
  EXPECT_FALSE(host.bo3);
  std::vector<RoomInfo> rooms;
  ASSERT_TRUE(fetch_room_list(relay.address(), "vyr", 1500, rooms));
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_EQ(rooms[0], (RoomInfo{1001, "vyr", "Na\"me", false}));
  ASSERT_TRUE(fetch_room_list(relay.address(), "qeb", 1500, rooms));
  EXPECT_TRUE(rooms.empty());

  EXPECT_FALSE(join_room(guest, relay.address(), 1001, "me", "x", "vyr"));
  EXPECT_EQ(guest.last_lobby_error, "same_uid");
  EXPECT_FALSE(join_room(guest, relay.address(), 0, "you", "x", "qeb"));
  EXPECT_EQ(guest.last_lobby_error, "no_open_room");
  ASSERT_TRUE(join_room(guest, relay.address(), 1001, "you", "x", "vyr"));
  EXPECT_FALSE(guest.quick_match);
  ASSERT_TRUE(fetch_lobby_status(relay.address(), 1500, status));
  EXPECT_EQ(status, "房间:0 对战中:1");
  leave_room(host);  // the lobby leave closes the room at once
  EXPECT_EQ(relay.lobby().room_count(), 0u);
  // A quick match's session says so (its seat, refused, is asked for
  // again); its leave, and a join by room id, forget it.
  PvpSession other;
  for (const uint32_t by_id : {0u, 1u}) {
    ASSERT_TRUE(create_room(other, relay.address(), "other", "Two", "qeb"));
    ASSERT_TRUE(join_room(guest, relay.address(), by_id ? other.room_id : 0, "you", "x", "qeb"));
    EXPECT_EQ(guest.room_id, other.room_id);
    EXPECT_EQ(guest.quick_match, by_id == 0);
    leave_room(guest);
    EXPECT_FALSE(guest.quick_match);
  }
  leave_room(other);

  // Nothing listening: a network error.
  uint16_t dead_port = relay.port();
  relay.stop();
  EXPECT_FALSE(join_room(guest, "127.0.0.1:" + std::to_string(dead_port), 0, "you", "x", "qeb"));
  EXPECT_EQ(guest.last_lobby_error, "network_error");
  EXPECT_FALSE(fetch_lobby_status("127.0.0.1:" + std::to_string(dead_port), 200, status));
}

TEST(LobbyClient, RoomListParsing) {
  struct Case {
    std::string body;
    std::vector<RoomInfo> rooms;
  } cases[] = {
      {"{\"ok\":true,\"rooms\":[]}", {}},
      {"{\"rooms\":[{\"room_id\":0,\"game\":\"qeb\"},{\"room_id\":7,\"game\":\"vyr\",\"host\":\"a}b\","
       "\"format\":\"triple\"}]}",
       {{7, "vyr", "a}b", true}}},
      {"{\"ok\":true}", {}},
      {"{\"rooms\":[{\"room_id\":5,\"host\":\"x\"", {}},  // no closing brace
      {"{\"rooms\":[{\"room_id\":3,\"sub\":{\"a\":1},\"format\":\"bo3\"},{\"room_id\":4}]}",
       {{3, "", "", true}, {4, "", "", false}}},
  };
  for (auto& c : cases) EXPECT_EQ(parse_room_list(c.body), c.rooms) << c.body;
}
