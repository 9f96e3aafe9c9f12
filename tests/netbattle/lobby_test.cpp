// The lobby endpoints, the room sweep on an injected clock and the relay's
// per-datagram rules, driven directly on the shared core.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "net/input_store.h"
#include "net/relay_lobby.h"
#include "net/tvrp_codec.h"
#include "runtime/url.h"
#include "tests/common/tvrp_datagram.h"

using namespace tovra;
namespace p = tovra::platform;

namespace {

struct Sent {
  uint16_t port;
  std::vector<uint8_t> data;
  TvrpHeader h() const {
    TvrpHeader out;
    decode_packet_header(data.data(), data.size(), out, nullptr);
    return out;
  }
  std::string payload() const { return std::string(data.begin() + 28, data.end()); }
};

struct RecordingSink : DatagramSink {
  std::vector<Sent> sent;
  void send_datagram(const p::SocketAddress& to, const uint8_t* d, size_t n) override {
    sent.push_back({to.port(), std::vector<uint8_t>(d, d + n)});
  }
};

p::SocketAddress addr(uint16_t port) {
  p::SocketAddress a;
  p::ipv4_address("127.0.0.1", port, a);
  return a;
}

struct LobbyFixture : ::testing::Test {
  int64_t clock = 1'000'000;
  RelayLobby lobby{[this] { return clock; }};
  RecordingSink sink;
  void SetUp() override { lobby.set_sink(&sink); }

  std::pair<int32_t, std::string> http(const std::string& method, const std::string& target,
                                       const std::string& body = "") {
    HttpResponse r;
    lobby.handle_http(r, method, target, std::vector<uint8_t>(body.begin(), body.end()));
    EXPECT_EQ(r.headers["Content-Type"], "application/json");
    EXPECT_EQ(r.headers["Content-Length"], std::to_string(r.body.size()));
    return {r.status, std::string(r.body.begin(), r.body.end())};
  }
  uint32_t token_of(const std::string& body) { return static_cast<uint32_t>(std::stoul(json_field(body, "token"))); }

  void datagram(uint16_t port, uint8_t kind, uint32_t room, uint8_t slot, uint32_t token, uint32_t seq = 0,
                uint32_t ack = 0, const std::vector<uint8_t>& payload = {}) {
    const auto d = tovra::test::slot_datagram(kind, slot, room, token, seq, ack, payload);
    lobby.handle_datagram(d.data(), d.size(), addr(port));
  }
  // The later copies of the leave notices said so far: the clock moves on
  // by their spacing, a step at a time, and the loop's call sends them.
  void later_copies(RelayLobby& l) {
    for (int i = 1; i < kLeaveSends; ++i) {
      clock += kLeaveCopyGapMs - 1;
      l.send_due_copies();
      clock += 1;
      l.send_due_copies();
    }
  }
};

}  // namespace

TEST_F(LobbyFixture, StatusCreateJoinRoomsAndLeaveBodies) {
  EXPECT_EQ(http("GET", "/pvp/status"),
            std::make_pair(200, std::string("{\"ok\":true,\"server\":\"tovra_server\",\"version\":1,\"open_rooms\":0,"
                                            "\"active_matches\":0,\"online_players\":0}")));
  auto [s1, c1] = http("POST", "/pvp/create");
  EXPECT_EQ(s1, 200);
  uint32_t host_token = token_of(c1);
  EXPECT_EQ(c1, "{\"ok\":true,\"room_id\":1001,\"slot\":1,\"token\":" + std::to_string(host_token) +
                    ",\"format\":\"single\"}");
  auto room = lobby.find_room(1001);
  ASSERT_TRUE(room);
  EXPECT_EQ(room->slots[0].uid, "P1");
  EXPECT_EQ(room->slots[0].name, "P1_NAVI");
  EXPECT_EQ(room->game, "qeb");
  EXPECT_EQ(room->seed & 1, 1u);

  auto [s2, c2] = http("POST", "/pvp/create?uid=b&name=Bee&game=vyr&format=triple");
  EXPECT_EQ(json_field(c2, "room_id"), "1002");
  EXPECT_EQ(json_field(c2, "format"), "bo3");
  EXPECT_EQ(http("GET", "/pvp/rooms").second,
            "{\"ok\":true,\"rooms\":[{\"room_id\":1001,\"game\":\"qeb\",\"host\":\"P1_NAVI\",\"format\":\"single\"},"
            "{\"room_id\":1002,\"game\":\"vyr\",\"host\":\"Bee\",\"format\":\"bo3\"}]}");
  EXPECT_EQ(http("GET", "/pvp/rooms?game=vyr").second,
            "{\"ok\":true,\"rooms\":[{\"room_id\":1002,\"game\":\"vyr\",\"host\":\"Bee\",\"format\":\"bo3\"}]}");
  EXPECT_EQ(json_field(http("GET", "/pvp/rooms?game=all").second, "room_id"), "1001");

  auto [s3, j] = http("POST", "/pvp/join?uid=g&name=Gee&game=vyr");
  EXPECT_EQ(s3, 200);
  EXPECT_EQ(j, "{\"ok\":true,\"room_id\":1002,\"slot\":2,\"token\":" + std::to_string(token_of(j)) +
                   ",\"host\":\"Bee\",\"format\":\"bo3\"}");
  // The quick match's room stays open until its guest binds.
  EXPECT_EQ(http("GET", "/pvp/status").second,
            "{\"ok\":true,\"server\":\"tovra_server\",\"version\":1,\"open_rooms\":2,\"active_matches\":0,"
            "\"online_players\":2}");
  EXPECT_EQ(json_field(http("GET", "/pvp/rooms?game=vyr").second, "room_id"), "1002");
  datagram(5002, PKT_BIND, 1002, 2, token_of(j));
  EXPECT_EQ(http("GET", "/pvp/status").second,
            "{\"ok\":true,\"server\":\"tovra_server\",\"version\":1,\"open_rooms\":1,\"active_matches\":1,"
            "\"online_players\":3}");
  EXPECT_EQ(http("GET", "/pvp/rooms?game=vyr").second, "{\"ok\":true,\"rooms\":[]}");

  // Leave: wrong token keeps the room, the right one removes it.
  EXPECT_EQ(http("GET", "/pvp/leave?room=1001&token=1").second, "{\"ok\":true}");
  EXPECT_EQ(http("GET", "/pvp/leave?room=1001").second, "{\"ok\":true}");  // empty guest slot's 0 is no match
  EXPECT_TRUE(lobby.find_room(1001));
  http("GET", "/pvp/leave?room=1001&token=" + std::to_string(host_token));
  EXPECT_FALSE(lobby.find_room(1001));
  http("GET", "/pvp/leave?room=1002&token=" + std::to_string(token_of(j)));
  EXPECT_EQ(lobby.room_count(), 0u);
  EXPECT_EQ(json_field(http("POST", "/pvp/create?uid=z").second, "room_id"), "1001");  // ids restart
}

TEST_F(LobbyFixture, AFixedRoomSeedGoesToEveryRoomAndZeroDrawsOne) {
  lobby.set_room_seed(0x2468ACE0u);
  http("POST", "/pvp/create?uid=a");
  http("POST", "/pvp/create?uid=b");
  EXPECT_EQ(lobby.find_room(1001)->seed, 0x2468ACE0u) << "taken as given";
  EXPECT_EQ(lobby.find_room(1002)->seed, 0x2468ACE0u);
  lobby.set_room_seed(0);
  http("POST", "/pvp/create?uid=c");
  http("POST", "/pvp/create?uid=d");
  EXPECT_NE(lobby.find_room(1003)->seed, lobby.find_room(1004)->seed);
}

TEST_F(LobbyFixture, TokensHaveTheirShapeAndDiffer) {
  std::set<uint32_t> seen;
  for (int i = 0; i < 20; ++i) {
    uint32_t h = token_of(http("POST", "/pvp/create?uid=h" + std::to_string(i)).second);
    uint32_t g = token_of(http("POST", "/pvp/join?uid=g" + std::to_string(i)).second);
    EXPECT_EQ(h & 0x80010000u, 0x10000u);
    EXPECT_EQ(g & 0x80020000u, 0x20000u);
    seen.insert(h);
    seen.insert(g);
  }
  EXPECT_GT(seen.size(), 35u);
}

TEST_F(LobbyFixture, ErrorsAndEdgeRules) {
  struct Case {
    const char* method;
    const char* target;
    int32_t status;
    const char* error;
  } cases[] = {
      {"GET", "/pvp/create", 404, "unknown_endpoint"},
      {"post", "/pvp/create", 404, "unknown_endpoint"},  // exact method in the loopback lobby
      {"POST", "/pvp/nothing", 404, "unknown_endpoint"},
      {"GET", "/pvp/join", 404, "unknown_endpoint"},
      {"POST", "/pvp/join?room=4242", 404, "no_open_room"},
      {"POST", "/pvp/join?room=1001&uid=host", 409, "same_uid"},
      {"POST", "/pvp/join?room=1001&game=vyr", 404, "no_open_room"},
      {"POST", "/pvp/join?uid=host", 404, "no_open_room"},  // quick match skips one's own room
      {"POST", "/pvp/join?game=all", 404, "no_open_room"},  // "all" is no wildcard here
  };
  http("POST", "/pvp/create?uid=host&format=BO3");
  EXPECT_FALSE(lobby.find_room(1001)->bo3);
  for (auto& c : cases) {
    auto [status, body] = http(c.method, c.target);
    EXPECT_EQ(status, c.status) << c.target;
    EXPECT_EQ(body, std::string("{\"ok\":false,\"error\":\"") + c.error + "\"}") << c.target;
  }
  http("POST", "/pvp/create?uid=other&format=", "{\"format\":\"bo3\"}");  // format from the body
  EXPECT_TRUE(lobby.find_room(1002)->bo3);
  http("POST", "/pvp/join?room=1002&uid=x");
  EXPECT_EQ(http("POST", "/pvp/join?room=1002&uid=y").first, 404);  // full

  // A name with a quote and a tab: quote escaped, tab removed.
  http("POST", "/pvp/create?uid=q&name=a%22b%09c");
  EXPECT_NE(http("GET", "/pvp/rooms").second.find("\"host\":\"a\\\"bc\""), std::string::npos);

  lobby.set_legacy_mode(true);
  EXPECT_EQ(http("GET", "/pvp/rooms").second.find("format"), std::string::npos);
  EXPECT_EQ(http("POST", "/pvp/create?uid=l").second.find("format"), std::string::npos);
}

TEST_F(LobbyFixture, CreateBySameUidClosesItsRoomWithNotices) {
  uint32_t t1 = token_of(http("POST", "/pvp/create?uid=a").second);
  uint32_t t2 = token_of(http("POST", "/pvp/join?uid=b").second);
  datagram(5001, PKT_PING, 1001, 1, t1);
  datagram(5002, PKT_BIND, 1001, 2, t2);
  sink.sent.clear();
  EXPECT_EQ(json_field(http("POST", "/pvp/create?uid=b").second, "room_id"), "1001");
  // Each notice is said more than once, the host's first, and its copies
  // apart in time: none waits before the spacing has passed.
  ASSERT_EQ(sink.sent.size(), 2u);
  clock += kLeaveCopyGapMs - 1;
  lobby.send_due_copies();
  ASSERT_EQ(sink.sent.size(), 2u);
  clock += 1;
  lobby.send_due_copies();
  for (int i = 2; i < kLeaveSends; ++i) later_copies(lobby);
  ASSERT_EQ(sink.sent.size(), 2u * kLeaveSends);
  lobby.send_due_copies();
  EXPECT_EQ(sink.sent.size(), 2u * kLeaveSends) << "a copy is sent once";
  for (size_t i = 0; i < sink.sent.size(); ++i) {
    const bool host = i % 2 == 0;
    EXPECT_EQ(sink.sent[i].port, host ? 5001 : 5002) << i;
    EXPECT_EQ(sink.sent[i].h().kind, PKT_LEAVE) << i;
    EXPECT_EQ(sink.sent[i].h().slot, host ? 2 : 1) << i;
    EXPECT_EQ(sink.sent[i].h().token, host ? t1 : t2) << i;
  }
}

TEST_F(LobbyFixture, SweepLimitsOnTheInjectedClock) {
  struct Case {
    const char* what;
    int64_t limit;
    int notice_port;  // port of the noticed slot, 0 = none
  } cases[] = {{"ended", 6000, 0}, {"guest silent", 12000, 5001}, {"host silent", 12000, 5002},
               {"lonely host", 30000, 5001}, {"both silent", 12000, 0}};
  for (auto& c : cases) {
    RelayLobby l([this] { return clock; });
    RecordingSink s;
    l.set_sink(&s);
    auto req = [&](const std::string& t) {
      HttpResponse r;
      l.handle_http(r, "POST", t, {});
      return std::string(r.body.begin(), r.body.end());
    };
    auto send = [&](uint16_t port, uint8_t kind, uint8_t slot, uint32_t token) {
      TvrpHeader h;
      h.kind = kind;
      h.slot = slot;
      h.room_id = 1001;
      h.token = token;
      auto d = encode_packet(h, nullptr, 0);
      l.handle_datagram(d.data(), d.size(), addr(port));
    };
    clock = 1'000'000;
    uint32_t t1 = token_of(req("/pvp/create?uid=a"));
    send(5001, PKT_BIND, 1, t1);
    std::string what = c.what;
    if (what != "lonely host") {
      uint32_t t2 = token_of(req("/pvp/join?uid=b"));
      send(5002, PKT_BIND, 2, t2);
      if (what == "ended") send(5002, PKT_MATCH_END, 2, t2);
      int64_t start = clock;
      // Keep the side that should stay alive fresh.
      if (what == "guest silent") clock = start + c.limit, send(5001, PKT_PING, 1, t1), clock = start;
      if (what == "host silent") clock = start + c.limit, send(5002, PKT_PING, 2, t2), clock = start;
    }
    int64_t base = clock;
    s.sent.clear();
    clock = base + c.limit;
    l.sweep();
    EXPECT_EQ(l.room_count(), 1u) << c.what << " at the limit";
    clock = base + c.limit + 1;
    l.sweep();
    EXPECT_EQ(l.room_count(), 0u) << c.what << " past the limit";
    EXPECT_EQ(l.next_room_id(), 1001u);
    later_copies(l);
    size_t leaves = 0;
    for (auto& d : s.sent)
      if (d.h().kind == PKT_LEAVE) {
        ++leaves;
        EXPECT_EQ(d.port, c.notice_port) << c.what;
      }
    EXPECT_EQ(leaves, c.notice_port ? size_t{kLeaveSends} : 0u) << c.what;
  }
  // A time stamp in the future never counts as old.
  clock = 1'000'000;
  http("POST", "/pvp/create?uid=f");
  clock = 900'000;
  lobby.sweep();
  EXPECT_EQ(lobby.room_count(), 1u);
}

TEST_F(LobbyFixture, RelayAdmissionBindStartAndForwarding) {
  uint32_t t1 = token_of(http("POST", "/pvp/create?uid=a&name=Alpha&format=bo3").second);
  uint32_t seed = lobby.find_room(1001)->seed;
  datagram(5001, PKT_BIND, 1001, 1, t1);
  ASSERT_EQ(sink.sent.size(), 1u);
  EXPECT_EQ(sink.sent[0].h().kind, PKT_BIND_ACK);
  EXPECT_EQ(sink.sent[0].h().seq, seed);
  EXPECT_EQ(sink.sent[0].h().flags, 3);
  EXPECT_EQ(sink.sent[0].h().token, t1);

  uint32_t t2 = token_of(http("POST", "/pvp/join?uid=b&name=Beta").second);
  sink.sent.clear();
  datagram(5009, PKT_BIND, 1001, 2, t1);  // the other slot's token: dropped
  datagram(5002, PKT_BIND, 1001, 1, t2);
  datagram(5002, PKT_BIND, 4242, 2, t2);
  datagram(5002, PKT_BIND, 1001, 3, t2);
  EXPECT_TRUE(sink.sent.empty());
  EXPECT_FALSE(lobby.find_room(1001)->slots[1].connected);

  // A build stored before the guest is connected reaches it at its bind.
  std::vector<uint8_t> build = encode_fighter_build(FighterBuild{});
  datagram(5001, PKT_BUILD_SYNC, 1001, 1, t1, 0, 0, build);
  ASSERT_EQ(sink.sent.size(), 1u);
  EXPECT_EQ(sink.sent[0].h().kind, PKT_BUILD_ACK);
  sink.sent.clear();
  datagram(5002, PKT_BIND, 1001, 2, t2);
  ASSERT_EQ(sink.sent.size(), 4u);
  EXPECT_EQ(sink.sent[0].h().kind, PKT_BIND_ACK);
  EXPECT_EQ(sink.sent[1].port, 5001);
  EXPECT_EQ(sink.sent[1].h().kind, PKT_START);
  EXPECT_EQ(sink.sent[1].h().slot, 1);
  EXPECT_EQ(sink.sent[1].h().token, t1);
  EXPECT_EQ(sink.sent[1].payload(), "Beta");
  EXPECT_EQ(sink.sent[2].port, 5002);
  EXPECT_EQ(sink.sent[2].h().slot, 2);
  EXPECT_EQ(sink.sent[2].payload(), "Alpha");
  EXPECT_EQ(sink.sent[3].h().kind, PKT_BUILD_SYNC);
  EXPECT_EQ(sink.sent[3].h().token, t2);  // rewritten for the receiver
  EXPECT_EQ(sink.sent[3].h().slot, 1);    // the sender's slot stays
  EXPECT_TRUE(lobby.find_room(1001)->started);

  // A bare ping from anywhere is echoed as a pong.
  sink.sent.clear();
  TvrpHeader ping;
  ping.kind = PKT_PING;
  ping.slot = 7;
  ping.flags = 9;
  ping.token = 55;
  ping.seq = 66;
  ping.ack = 77;
  ping.extra = 88;
  auto d = encode_packet(ping, nullptr, 0);
  lobby.handle_datagram(d.data(), d.size(), addr(7000));
  ASSERT_EQ(sink.sent.size(), 1u);
  auto pong = sink.sent[0].h();
  EXPECT_EQ(pong.kind, PKT_PONG);
  EXPECT_EQ(pong.slot, 7);
  EXPECT_EQ(pong.flags, 9);
  EXPECT_EQ(pong.token, 55u);
  EXPECT_EQ(pong.seq, 66u);
  EXPECT_EQ(pong.ack, 77u);
  EXPECT_EQ(pong.extra, 88);

  // A build out of range is neither stored, acknowledged nor forwarded.
  sink.sent.clear();
  datagram(5001, PKT_BUILD_SYNC, 1001, 1, t1, 0, 0, std::vector<uint8_t>(260, 0));
  datagram(5001, PKT_BUILD_SYNC, 1001, 1, t1, 0, 0, std::vector<uint8_t>(333, 0));
  EXPECT_TRUE(sink.sent.empty());

  // Match end sets the ended time once; leave closes the room.
  datagram(5001, PKT_MATCH_END, 1001, 1, t1, 0, 1);
  int64_t ended = lobby.find_room(1001)->ended;
  clock += 50;
  datagram(5002, PKT_MATCH_END, 1001, 2, t2, 0, 2);
  EXPECT_EQ(lobby.find_room(1001)->ended, ended);
  sink.sent.clear();
  datagram(5002, PKT_LEAVE, 1001, 2, t2);
  ASSERT_EQ(sink.sent.size(), 1u);
  later_copies(lobby);
  ASSERT_EQ(sink.sent.size(), size_t{kLeaveSends});
  for (const Sent& d : sink.sent) EXPECT_EQ(d.h().token, t1);
  EXPECT_EQ(lobby.room_count(), 0u);
}

// Tokens travel in the clear: a stranger who copies a silent player's
// datagrams, or makes a leave or a match end of them, is neither answered
// nor forwarded and moves, refreshes or ends nothing, however long the
// player has been silent; the player is served again the moment it speaks
// from where it bound.
TEST_F(LobbyFixture, ASilentSlotStaysWhereItBound) {
  const uint32_t t1 = token_of(http("POST", "/pvp/create?uid=a").second);
  const uint32_t t2 = token_of(http("POST", "/pvp/join?uid=b").second);
  datagram(5001, PKT_BIND, 1001, 1, t1);
  datagram(5002, PKT_BIND, 1001, 2, t2);
  ASSERT_TRUE(lobby.find_room(1001)->started);
  const int64_t guest_heard = clock;
  const uint32_t words[1] = {7};
  const struct {
    const char* what;
    uint8_t kind;
    std::vector<uint8_t> payload;
  } forged[] = {
      {"bind", PKT_BIND, {}},
      {"ping", PKT_PING, {}},
      {"data", PKT_DATA, {1, 2}},
      {"inputs", PKT_INPUTS, encode_input_batch(1, words, 1)},
      {"input ack", PKT_INPUT_ACK, {}},
      {"commit", PKT_COMMIT, std::vector<uint8_t>(kCommitBaseSize, 0)},
      {"build", PKT_BUILD_SYNC, encode_fighter_build(FighterBuild{})},
      {"match end", PKT_MATCH_END, {}},
      {"leave", PKT_LEAVE, {}},
  };
  // Another port of the guest's host, and the guest's port on another host.
  p::SocketAddress strangers[2];
  p::ipv4_address("127.0.0.1", 6002, strangers[0]);
  p::ipv4_address("127.0.0.2", 5002, strangers[1]);
  const int64_t silences[] = {0, 4000, 8000, kSilentSlotMs};
  uint64_t drops = 0;
  for (const int64_t silence : silences) {
    for (const auto& f : forged) {
      for (const p::SocketAddress& from : strangers) {
        const std::string what = std::string(f.what) + " after " + std::to_string(silence) + " ms from port " +
                                 std::to_string(from.port());
        clock = guest_heard + silence;
        datagram(5001, PKT_PING, 1001, 1, t1);  // the host is heard all along
        sink.sent.clear();
        const auto d = tovra::test::slot_datagram(f.kind, 2, 1001, t2, 1, 1, f.payload);
        lobby.handle_datagram(d.data(), d.size(), from);
        ++drops;
        EXPECT_TRUE(sink.sent.empty()) << what;
        const auto room = lobby.find_room(1001);
        ASSERT_TRUE(room) << what;
        const RoomSlot& guest = room->slots[1];
        EXPECT_TRUE(guest.address.same_endpoint(addr(5002))) << what;
        EXPECT_EQ(guest.last_seen, guest_heard) << what;
        EXPECT_EQ(room->ended, 0) << what;
        EXPECT_FALSE(guest.has_commit || guest.has_build || guest.inputs.size() != 0) << what;
        // The host's traffic still goes to the guest where it bound.
        datagram(5001, PKT_DATA, 1001, 1, t1, 0, 0, {4});
        ASSERT_EQ(sink.sent.size(), 1u) << what;
        EXPECT_EQ(sink.sent[0].port, 5002) << what;
      }
    }
  }
  EXPECT_EQ(lobby.foreign_address_drops(), drops);
  sink.sent.clear();
  datagram(5002, PKT_DATA, 1001, 2, t2, 0, 0, {5});
  ASSERT_EQ(sink.sent.size(), 1u);
  EXPECT_EQ(sink.sent[0].port, 5001);
  EXPECT_EQ(sink.sent[0].payload(), "\x05");
  EXPECT_EQ(lobby.find_room(1001)->slots[1].last_seen, clock);
}

TEST_F(LobbyFixture, RelayCommitsInputsAndDropTest) {
  uint32_t t1 = token_of(http("POST", "/pvp/create?uid=a").second);
  uint32_t t2 = token_of(http("POST", "/pvp/join?uid=b").second);
  datagram(5001, PKT_BIND, 1001, 1, t1);
  datagram(5002, PKT_BIND, 1001, 2, t2);
  auto commit = [](uint16_t round) {
    CustomCommit c;
    c.round = round;
    return encode_custom_commit(c);
  };
  auto kinds_to = [&](uint16_t port, uint8_t kind) {
    int n = 0;
    for (auto& s : sink.sent) n += s.port == port && s.h().kind == kind;
    return n;
  };
  sink.sent.clear();
  datagram(5001, PKT_COMMIT, 1001, 1, t1, 3, 0, commit(3));
  datagram(5001, PKT_COMMIT, 1001, 1, t1, 4, 0, commit(4));
  EXPECT_EQ(lobby.find_room(1001)->slots[0].commit_round, 4);  // one commit per slot
  EXPECT_EQ(kinds_to(5001, PKT_COMMIT_ACK), 2);
  EXPECT_EQ(kinds_to(5002, PKT_COMMIT), 2);
  sink.sent.clear();
  datagram(5002, PKT_COMMIT, 1001, 2, t2, 3, 0, commit(3));  // round differs: host's not sent back
  EXPECT_EQ(kinds_to(5002, PKT_COMMIT), 0);
  datagram(5002, PKT_COMMIT, 1001, 2, t2, 4, 0, commit(4));
  EXPECT_EQ(kinds_to(5002, PKT_COMMIT), 1);
  datagram(5002, PKT_COMMIT, 1001, 2, t2, 4, 0, std::vector<uint8_t>(29, 0));  // ignored
  EXPECT_EQ(kinds_to(5002, PKT_COMMIT_ACK), 2);

  // Drop slot 2, count 1: the first commit to slot 2 is lost, the next passes.
  lobby.set_drop_test(2, 1);
  sink.sent.clear();
  datagram(5001, PKT_COMMIT, 1001, 1, t1, 5, 0, commit(5));
  EXPECT_EQ(kinds_to(5002, PKT_COMMIT), 0);
  datagram(5001, PKT_COMMIT, 1001, 1, t1, 5, 0, commit(5));
  EXPECT_EQ(kinds_to(5002, PKT_COMMIT), 1);

  // Inputs are stored as for the client and always forwarded.
  sink.sent.clear();
  std::vector<uint32_t> w(8);
  for (uint32_t i = 0; i < 8; ++i) w[i] = 100 - i;
  datagram(5001, PKT_INPUTS, 1001, 1, t1, 2, 0, encode_input_batch(5, w.data(), 8));
  EXPECT_EQ(lobby.find_room(1001)->slots[0].inputs.size(), 3u);
  auto bad = encode_input_batch(5, w.data(), 8);
  bad[2] = 40;
  datagram(5001, PKT_INPUTS, 1001, 1, t1, 50, 0, bad);
  EXPECT_EQ(lobby.find_room(1001)->slots[0].inputs.size(), 3u);
  EXPECT_EQ(kinds_to(5002, PKT_INPUTS), 2);

  // An input ack is answered from the other's store, from the relay.
  sink.sent.clear();
  datagram(5002, PKT_INPUT_ACK, 1001, 2, t2, 0, 5);
  ASSERT_EQ(kinds_to(5002, PKT_INPUTS), 1);
  auto answer = sink.sent[0];
  EXPECT_EQ(answer.h().slot, 1);
  EXPECT_EQ(answer.h().token, t2);
  EXPECT_EQ(answer.h().seq, 2u);
  EXPECT_EQ(std::vector<uint8_t>(answer.data.begin() + 28, answer.data.end()),
            encode_input_batch(5, std::vector<uint32_t>{100, 99, 98}.data(), 3));
  EXPECT_EQ(kinds_to(5001, PKT_INPUT_ACK), 1);

  // Nothing stored for the asked turns: the asker's own commit of that round
  // goes to the other, with no drop test.
  lobby.set_drop_test(1, 5);
  sink.sent.clear();
  datagram(5002, PKT_INPUT_ACK, 1001, 2, t2, 0, 4);
  EXPECT_EQ(kinds_to(5002, PKT_INPUTS), 0);
  EXPECT_EQ(kinds_to(5001, PKT_COMMIT), 1);
  EXPECT_EQ(kinds_to(5001, PKT_INPUT_ACK), 1);
}

// Swept in slices, every lonely host past its limit goes, each slice looks
// at no more rooms than it is given, and a lobby request of a lobby swept on
// a timer leaves the rooms to the timer.
TEST_F(LobbyFixture, SweepInSlicesAndOffTheRequestPath) {
  lobby.set_sweep_per_request(false);
  for (int i = 0; i < 7; ++i) http("POST", "/pvp/create?uid=u" + std::to_string(i));
  ASSERT_EQ(lobby.room_count(), 7u);
  clock += 3'600'000;  // every host long silent
  http("GET", "/pvp/status");
  EXPECT_EQ(lobby.room_count(), 7u);
  struct Step {
    size_t most;
    bool reached_end;
    size_t left;
  } steps[] = {{3, false, 4}, {3, false, 1}, {3, true, 0}};
  for (const Step& s : steps) {
    EXPECT_EQ(lobby.sweep_slice(s.most), s.reached_end) << s.most;
    EXPECT_EQ(lobby.room_count(), s.left);
  }
  // A fresh room survives a whole cycle; the next cycle starts at the first.
  http("POST", "/pvp/create?uid=fresh");
  EXPECT_TRUE(lobby.sweep_slice(5));
  EXPECT_EQ(lobby.room_count(), 1u);
  lobby.set_sweep_per_request(true);
  clock += 3'600'000;
  http("GET", "/pvp/status");
  EXPECT_EQ(lobby.room_count(), 0u);
}

// Status and listing come from an index kept as rooms change; after every
// step of a random run they must say what a walk over all rooms says.
TEST_F(LobbyFixture, StatusAndListingAgreeWithAllRoomsAfterRandomChanges) {
  lobby.set_sweep_per_request(false);
  std::mt19937 rng(50);
  auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  std::map<uint32_t, uint32_t> tokens[2];  // by room, for the host and the guest
  const char* games[] = {"qeb", "qeb", "vyr", "x"};
  size_t most_open = 0;
  bool cap_hit_by_game = false;
  for (int step = 0; step < 1500; ++step) {
    std::vector<Room> live;
    for (uint32_t id = kFirstRoomId; id < lobby.next_room_id(); ++id)
      if (auto r = lobby.find_room(id)) live.push_back(*r);
    const Room* some = live.empty() ? nullptr : &live[pick(live.size())];
    // First the lobby fills past one reply's cap, then it changes every way.
    const bool filling = step < 800;
    switch (filling && pick(20) < 17 ? 0 : pick(10)) {
      case 0: case 1: case 2: case 3: {  // a create, closing the uid's rooms
        const std::string game = games[pick(4)];
        auto [st, b] = http("POST", "/pvp/create?uid=u" + std::to_string(pick(2000)) + "&game=" + game +
                                        "&name=n" + std::to_string(step) + (pick(2) ? "&format=bo3" : ""));
        if (st == 200) tokens[0][static_cast<uint32_t>(std::stoul(json_field(b, "room_id")))] = token_of(b);
        break;
      }
      case 4: case 5: {  // a join by id or the first open room of a game
        std::string target = "/pvp/join?uid=g" + std::to_string(step);
        const bool quick = !(some && pick(2));
        if (!quick) target += "&room=" + std::to_string(some->id);
        else target += "&game=" + std::string(games[pick(4)]);
        auto [st, b] = http("POST", target);
        if (st != 200) break;
        const uint32_t room = static_cast<uint32_t>(std::stoul(json_field(b, "room_id")));
        tokens[1][room] = token_of(b);
        // A quick match's guest takes its seat with its bind, mostly at once.
        if (quick && pick(3) != 0) datagram(static_cast<uint16_t>(30000 + step), PKT_BIND, room, 2, token_of(b));
        break;
      }
      case 6:  // a leave by either player's token
        if (some) {
          const int slot = some->slots[1].in_use ? static_cast<int>(pick(2)) : 0;
          http("GET", "/pvp/leave?room=" + std::to_string(some->id) +
                          "&token=" + std::to_string(tokens[slot][some->id]));
        }
        break;
      case 7:  // a leave by datagram
        if (some) {
          const int slot = some->slots[1].in_use ? static_cast<int>(pick(2)) : 0;
          datagram(static_cast<uint16_t>(20000 + step), PKT_LEAVE, some->id, static_cast<uint8_t>(slot + 1),
                   tokens[slot][some->id]);
        }
        break;
      default:  // time passes and a slice of the sweep runs
        clock += !filling && pick(10) == 0 ? 31'000 : static_cast<int64_t>(pick(300));
        lobby.sweep_slice(1 + pick(50));
        break;
    }

    size_t open = 0, active = 0, players = 0;
    std::map<std::string, std::vector<const Room*>> listing;  // by filter
    live.clear();
    for (uint32_t id = kFirstRoomId; id < lobby.next_room_id(); ++id)
      if (auto r = lobby.find_room(id)) live.push_back(*r);
    for (const Room& r : live) {
      const bool is_open = r.slots[0].in_use && !r.slots[1].in_use;
      open += is_open;
      active += r.slots[0].in_use && r.slots[1].in_use;
      players += r.slots[0].in_use + r.slots[1].in_use;
      if (!is_open) continue;
      for (const std::string f : {"all", r.game.c_str()})
        if (listing[f].size() < kRoomListMax) listing[f].push_back(&r);
    }
    ASSERT_EQ(http("GET", "/pvp/status").second,
              "{\"ok\":true,\"server\":\"tovra_server\",\"version\":1,\"open_rooms\":" + std::to_string(open) +
                  ",\"active_matches\":" + std::to_string(active) + ",\"online_players\":" + std::to_string(players) +
                  "}")
        << "step " << step;
    most_open = std::max(most_open, open);
    for (const std::string f : {"all", "qeb", "vyr", "x", "none"}) {
      std::string want = "{\"ok\":true,\"rooms\":[";
      for (const Room* r : listing[f]) {
        if (r != listing[f].front()) want += ",";
        want += "{\"room_id\":" + std::to_string(r->id) + ",\"game\":\"" + r->game + "\",\"host\":\"" +
                r->slots[0].name + "\",\"format\":\"" + (r->bo3 ? "bo3" : "single") + "\"}";
      }
      ASSERT_EQ(http("GET", "/pvp/rooms?game=" + f).second, want + "]}") << "step " << step << " game " << f;
      cap_hit_by_game |= f != "all" && listing[f].size() == kRoomListMax;
    }
  }
  // The run went past one reply's cap, in all and in a single game.
  EXPECT_GT(most_open, kRoomListMax);
  EXPECT_TRUE(cap_hit_by_game);
}

// A create closes the rooms of its uid that it may (by the uid's slot token
// from the host the slot bound from, or from the address that made a room
// no match is on in) and counts what the uid and the maker's address still
// hold, and a quick match gives the open room it may with the fewest
// guests waiting, whose first bind takes its seat, all from indexes kept as
// rooms change: after every step of a random run they must decide what a
// walk over every room decides.
TEST_F(LobbyFixture, CreateAndQuickMatchDecideAsAWalkOverEveryRoom) {
  constexpr size_t kPerAddress = 3, kPerUid = 2;
  lobby.set_sweep_per_request(false);
  lobby.set_owner_rules(kPerAddress, kPerUid);
  std::mt19937 rng(11);
  auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  auto request = [&](const std::string& target, const std::string& client) {
    HttpResponse r;
    lobby.handle_http(r, "POST", target, {}, client);
    return std::make_pair(r.status, std::string(r.body.begin(), r.body.end()));
  };
  // A uid, sometimes empty or left out; host and guest uids are one pool.
  auto uid_param = [&]() -> std::string {
    const size_t n = pick(12);
    return n == 10 ? "uid=&" : n == 11 ? "" : "uid=u" + std::to_string(n) + "&";
  };
  const char* games[] = {"qeb", "vyr"};
  std::set<uint32_t> ids;  // every room made and not yet seen gone
  size_t closed = 0, refused[2] = {0, 0}, quick = 0, seated = 0, refusals = 0;
  std::vector<std::pair<uint32_t, uint32_t>> seats;  // quick matches' rooms and tokens
  for (int step = 0; step < 4000; ++step) {
    std::vector<Room> live;
    for (auto it = ids.begin(); it != ids.end();) {
      if (auto r = lobby.find_room(*it)) {
        live.push_back(*r);
        ++it;
      } else {
        it = ids.erase(it);
      }
    }
    const Room* some = live.empty() ? nullptr : &live[pick(live.size())];
    // The last client is the host the slots bind from.
    const std::string clients[] = {"c0", "c1", "c2", std::string("\x7f\x00\x00\x01", 4)};
    const std::string any_client = clients[pick(4)];
    const std::string& client = any_client;
    switch (pick(11)) {
      case 0: case 1: case 2: {  // a create, maybe with some room's host token
        const std::string up = uid_param();
        const std::string uid = up.empty() ? "P1" : up == "uid=&" ? "" : up.substr(4, up.size() - 5);
        std::optional<uint32_t> token;
        // Most creates with a slot's token come from the slot's own
        // host: the one it bound from, or the one its token was given to.
        std::string client = any_client;
        if (some && pick(3) == 0) {
          const RoomSlot& slot = some->slots[pick(2)];
          token = slot.token;
          if (pick(3) != 0 && slot.in_use) client = slot.connected ? clients[3] : slot.given_to;
        } else if (pick(6) == 0) {
          token = static_cast<uint32_t>(rng());
        }
        std::set<uint32_t> closes;
        size_t notices = 0;
        bool stolen = false;
        for (const Room& r : live) {
          const bool holds = !uid.empty() && ((r.slots[0].in_use && r.slots[0].uid == uid) ||
                                              (r.slots[1].in_use && r.slots[1].uid == uid));
          if (!holds) continue;
          const RoomSlot* mine = nullptr;
          for (const RoomSlot& slot : r.slots)
            if (token && slot.in_use && slot.uid == uid && slot.token == *token) mine = &slot;
          // A bound slot's token counts from the host it bound from, an
          // unbound one's from the address it was given to.
          if (mine && client != (mine->connected ? clients[3] : mine->given_to)) {
            stolen = true;
          } else if (mine || (r.creator == client && (!r.slots[1].in_use || r.ended != 0))) {
            closes.insert(r.id);
            for (const RoomSlot& slot : r.slots) notices += slot.in_use && slot.connected;
          }
        }
        if (stolen) {
          closes.clear();
          notices = 0;
        }
        size_t by_uid = 0, by_address = 0;
        for (const Room& r : live) {
          if (closes.count(r.id)) continue;
          by_uid += !up.empty() && !uid.empty() &&
                    ((r.slots[0].in_use && r.slots[0].uid == uid) || (r.slots[1].in_use && r.slots[1].uid == uid));
          by_address += r.creator == client;
        }
        const int32_t want = stolen || by_uid >= kPerUid ? 409 : by_address >= kPerAddress ? 429 : 200;
        // What earlier steps still have to send goes first.
        const int64_t before = clock;
        later_copies(lobby);
        clock = before;
        sink.sent.clear();
        auto [status, body] = request("/pvp/create?" + up + "game=" + games[pick(2)] +
                                          (token ? "&token=" + std::to_string(*token) : ""),
                                      client);
        ASSERT_EQ(status, want) << "step " << step << ": " << body;
        EXPECT_EQ(sink.sent.size(), notices) << "step " << step;
        // The notices' later copies, with the clock put back.
        const int64_t at = clock;
        later_copies(lobby);
        clock = at;
        EXPECT_EQ(sink.sent.size(), notices * kLeaveSends) << "step " << step;
        for (const Room& r : live) ASSERT_EQ(!lobby.find_room(r.id), closes.count(r.id) == 1) << "step " << step;
        closed += closes.size();
        if (status != 200) {
          ++refused[status == 409 ? 0 : 1];
          break;
        }
        const uint32_t id = static_cast<uint32_t>(std::stoul(json_field(body, "room_id")));
        ids.insert(id);
        const auto made = lobby.find_room(id);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->slots[0].uid, uid);
        EXPECT_EQ(made->creator, client);
        break;
      }
      case 3: case 4: {  // a quick match, of one game or any
        const std::string up = uid_param();
        const std::string uid = up.empty() || up == "uid=&" ? "" : up.substr(4, up.size() - 5);
        const std::string game = pick(3) == 0 ? "" : games[pick(2)];
        // The open room with the fewest quick-match guests waiting, then
        // the first by id; it takes no slot.
        const Room* given = nullptr;
        for (const Room& r : live) {  // in id order
          if (!r.slots[0].in_use || r.slots[1].in_use || (!game.empty() && r.game != game)) continue;
          if (!uid.empty() && r.slots[0].uid == uid) continue;
          if (!given || r.waiting < given->waiting) given = &r;
        }
        auto [status, body] = request("/pvp/join?" + up + "game=" + game, client);
        ASSERT_EQ(status, given ? 200 : 404) << "step " << step << ": " << body;
        if (given) {
          EXPECT_EQ(json_field(body, "room_id"), std::to_string(given->id)) << "step " << step;
          ++quick;
          const uint32_t token = token_of(body);
          const auto now_there = lobby.find_room(given->id);
          ASSERT_TRUE(now_there);
          EXPECT_FALSE(now_there->slots[1].in_use) << "step " << step;
          EXPECT_EQ(now_there->waiting, given->waiting + 1) << "step " << step;
          const auto seat = lobby.find_seat(given->id, token);
          ASSERT_TRUE(seat) << "step " << step;
          EXPECT_EQ(seat->given_to, client) << "step " << step;
          EXPECT_FALSE(seat->refused) << "step " << step;
          seats.emplace_back(given->id, token);
        }
        break;
      }
      case 8:  // a quick-match guest binds, each from a port of its own
        if (!seats.empty()) {
          // Mostly one of the latest, as a guest binds at once.
          const size_t back = pick(3) != 0 ? pick(std::min<size_t>(3, seats.size())) : pick(seats.size());
          const auto [room_id, token] = seats[seats.size() - 1 - back];
          const auto seat = lobby.find_seat(room_id, token);
          const auto room = lobby.find_room(room_id);
          const uint16_t port = static_cast<uint16_t>(30000 + step);
          sink.sent.clear();
          datagram(port, PKT_BIND, room_id, 2, token);
          if (!seat) break;  // forgotten, or seated: nothing to foresee
          const bool takes = !seat->refused && room && !room->slots[1].in_use && room->ended == 0;
          ASSERT_FALSE(sink.sent.empty()) << "step " << step << ": a seat's bind went unanswered";
          EXPECT_EQ(sink.sent[0].port, port) << "step " << step;
          EXPECT_EQ(sink.sent[0].h().kind, takes ? PKT_BIND_ACK : PKT_LEAVE) << "step " << step;
          if (takes) {
            ++seated;
            EXPECT_EQ(lobby.find_room(room_id)->slots[1].token, token) << "step " << step;
            EXPECT_FALSE(lobby.find_seat(room_id, token)) << "step " << step;
          } else {
            ++refusals;
          }
        }
        break;
      case 5:  // a join by id
        if (some) request("/pvp/join?" + uid_param() + "room=" + std::to_string(some->id), client);
        break;
      case 6:  // a slot binds, or its match ends
        if (some) {
          const int slot = some->slots[1].in_use ? static_cast<int>(pick(2)) : 0;
          datagram(static_cast<uint16_t>(20000 + slot), pick(4) == 0 ? PKT_MATCH_END : PKT_BIND, some->id,
                   static_cast<uint8_t>(slot + 1), some->slots[slot].token);
        }
        break;
      case 7:  // a leave, by request or by datagram
        if (some) {
          const int slot = some->slots[1].in_use ? static_cast<int>(pick(2)) : 0;
          // Mostly from the slot's own host, else from anywhere.
          const RoomSlot& leaver = some->slots[slot];
          const std::string home = leaver.connected ? clients[3] : leaver.given_to;
          if (pick(2))
            request("/pvp/leave?room=" + std::to_string(some->id) + "&token=" + std::to_string(leaver.token),
                    pick(3) != 0 ? home : client);
          else
            datagram(static_cast<uint16_t>(20000 + slot), PKT_LEAVE, some->id, static_cast<uint8_t>(slot + 1),
                     some->slots[slot].token);
        }
        break;
      default:  // time passes and a slice of the sweep runs
        clock += pick(10) == 0 ? 31'000 : static_cast<int64_t>(pick(3000));
        lobby.sweep_slice(1 + pick(8));
        break;
    }
  }
  // Every way a create ends was taken.
  EXPECT_GT(closed, 50u);
  EXPECT_GT(lobby.foreign_request_refusals(), 10u);
  EXPECT_GT(refused[0], 20u);
  EXPECT_GT(refused[1], 20u);
  EXPECT_GT(quick, 50u);
  EXPECT_GT(seated, 20u);
  EXPECT_GT(refusals, 20u);
}

// Room ids start again once the lobby is empty: a quick-match token of a
// room that went is refused in the room made later under its id, whose
// seat stays for a guest of its own.
TEST_F(LobbyFixture, AQuickMatchTokenOfAGoneRoomTakesNoSeatInALaterRoomOfItsId) {
  const struct {
    const char* name;
    bool lobby_leave;  // the host leaves by the lobby, else by its datagram
  } cases[] = {{"the host's leave datagram", false}, {"the host's lobby leave", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RelayLobby l{[this] { return clock; }};
    l.set_sink(&sink);
    auto ask = [&l](const std::string& target) {
      HttpResponse r;
      l.handle_http(r, "POST", target, {});
      return std::pair<int32_t, std::string>{r.status, std::string(r.body.begin(), r.body.end())};
    };
    auto send = [&l](uint16_t port, uint8_t kind, uint32_t room, uint8_t slot, uint32_t token) {
      const auto d = tovra::test::slot_datagram(kind, slot, room, token, 0, 0, {});
      l.handle_datagram(d.data(), d.size(), addr(port));
    };
    const uint32_t host = token_of(ask("/pvp/create?uid=h&name=Host").second);
    send(6001, PKT_BIND, kFirstRoomId, 1, host);
    const auto given = ask("/pvp/join?uid=a&name=Alpha");
    ASSERT_EQ(given.first, 200);
    ASSERT_EQ(json_field(given.second, "room_id"), std::to_string(kFirstRoomId));
    const uint32_t old_token = token_of(given.second);
    if (c.lobby_leave) {
      EXPECT_EQ(ask("/pvp/leave?room=" + std::to_string(kFirstRoomId) + "&token=" + std::to_string(host)).first, 200);
    } else {
      send(6001, PKT_LEAVE, kFirstRoomId, 1, host);
    }
    ASSERT_EQ(l.room_count(), 0u);
    // The next room has the gone room's id.
    const uint32_t next_host = token_of(ask("/pvp/create?uid=h2&name=Next").second);
    send(6003, PKT_BIND, kFirstRoomId, 1, next_host);
    ASSERT_TRUE(l.find_room(kFirstRoomId));
    sink.sent.clear();
    send(6002, PKT_BIND, kFirstRoomId, 2, old_token);
    ASSERT_EQ(sink.sent.size(), 1u) << "the old token was heard as the new room's guest";
    EXPECT_EQ(sink.sent[0].port, 6002);
    EXPECT_EQ(sink.sent[0].h().kind, PKT_LEAVE);
    EXPECT_FALSE(l.find_room(kFirstRoomId)->slots[1].in_use);
    // The seat waits for a guest of the new room.
    const auto joined = ask("/pvp/join?uid=b&name=Beta");
    ASSERT_EQ(joined.first, 200);
    EXPECT_EQ(json_field(joined.second, "room_id"), std::to_string(kFirstRoomId));
    sink.sent.clear();
    send(6004, PKT_BIND, kFirstRoomId, 2, token_of(joined.second));
    ASSERT_FALSE(sink.sent.empty());
    EXPECT_EQ(sink.sent[0].h().kind, PKT_BIND_ACK);
    EXPECT_TRUE(l.find_room(kFirstRoomId)->started);
    l.set_sink(nullptr);
    sink.sent.clear();
  }
}
