#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "net/relay_lobby.h"
#include "net/tvrp_codec.h"
#include "runtime/url.h"
#include "peer.h"
#include "support.h"

namespace tovra::test {
namespace {

using Bytes = std::vector<uint8_t>;

std::string post(LoopServer& s, const std::string& target, const std::string& body = "") {
  return s.request("POST " + target + " HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                   body);
}

// The loop sends a leave notice's later copies once their time has come.
void later_copies(LoopServer& s) {
  for (int i = 1; i < kLeaveSends; ++i) {
    s.now += kLeaveCopyGapMs;
    s.passes(2);
  }
}

std::vector<uint8_t> kinds(const std::vector<std::pair<TvrpHeader, Bytes>>& got) {
  std::vector<uint8_t> k;
  for (auto& [h, b] : got) k.push_back(h.kind);
  return k;
}

// Runs `work` on a thread of its own and waits at most `limit` for it; a
// thread that hangs (a lost wake-up) is left behind, with what it holds.
bool ends_within(std::function<void()> work, std::chrono::milliseconds limit) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ended = done->get_future();
  std::thread([work = std::move(work), done] {
    work();
    done->set_value();
  }).detach();
  return ended.wait_for(limit) == std::future_status::ready;
}

// The registry's lock: one holder at a time whether a waiter spins or
// sleeps, and a sleeper woken by the unlock that frees it. Some holds last
// longer than the spin, so that both ways of waiting are taken.
TEST(ServerRelay, RegistryLockExcludesAndWakesItsSleepers) {
  struct Shared {
    ShortHoldMutex lock;
    uint64_t counter = 0;  // plain: only the lock keeps it whole
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
  };
  auto shared = std::make_shared<Shared>();  // outlives a thread left hanging
  constexpr int kThreads = 4, kRounds = 20000;
  ASSERT_TRUE(ends_within(
      [shared] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
          threads.emplace_back([shared, t] {
            for (int i = 0; i < kRounds; ++i) {
              std::lock_guard hold(shared->lock);
              if (shared->inside.fetch_add(1) != 0) shared->overlap = true;
              ++shared->counter;
              if ((i + t * 7) % 2000 == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
              shared->inside.fetch_sub(1);
            }
          });
        }
        for (std::thread& th : threads) th.join();
      },
      std::chrono::seconds(60)))
      << "a waiter was never woken";
  EXPECT_FALSE(shared->overlap);
  EXPECT_EQ(shared->counter, uint64_t{kThreads} * kRounds);

  // A waiter that has gone to sleep behind a long hold gets the lock once
  // it is let go, and a try while it is held fails.
  auto sleeper = std::make_shared<Shared>();
  sleeper->lock.lock();
  auto got = std::make_shared<std::promise<void>>();
  std::future<void> taken = got->get_future();
  std::thread([sleeper, got] {
    sleeper->lock.lock();
    got->set_value();
    sleeper->lock.unlock();
  }).detach();
  // Far past the spin: the waiter sleeps.
  EXPECT_EQ(taken.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
  EXPECT_FALSE(sleeper->lock.try_lock());
  sleeper->lock.unlock();
  EXPECT_EQ(taken.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the sleeper was not woken by the unlock";
}

TEST(ServerLobby, CreateJoinRoomsLeave) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  EXPECT_EQ(body_of(s.request("GET /pvp/status HTTP/1.1\r\n\r\n")),
            "{\"ok\":true,\"server\":\"tovra_server\",\"version\":1,\"open_rooms\":0,\"active_matches\":0,"
            "\"online_players\":0}");
  const std::string created = post(s, "/pvp/create?uid=HOST&name=Lan&game=qeb&format=triple");
  EXPECT_EQ(created.substr(0, 15), "HTTP/1.1 200 OK");
  EXPECT_EQ(json_field(body_of(created), "room_id"), "1001");
  EXPECT_EQ(json_field(body_of(created), "format"), "bo3");
  EXPECT_EQ(body_of(s.request("GET /pvp/rooms?game=all HTTP/1.1\r\n\r\n")),
            "{\"ok\":true,\"rooms\":[{\"room_id\":1001,\"game\":\"qeb\",\"host\":\"Lan\",\"format\":\"bo3\"}]}");
  EXPECT_EQ(s.request("get /pvp/create?uid=X HTTP/1.1\r\n\r\n").substr(0, 22), "HTTP/1.1 404 Not Found");
  const std::string same = post(s, "/pvp/join?uid=HOST&room=1001");
  EXPECT_EQ(same.substr(0, 21), "HTTP/1.1 409 Conflict");
  const std::string joined = post(s, "/pvp/join?uid=GUEST&name=Mayl&room=0");
  EXPECT_EQ(json_field(body_of(joined), "slot"), "2");
  EXPECT_EQ(json_field(body_of(joined), "host"), "Lan");
  // A quick match's room stays open, and listed, until its guest binds.
  EXPECT_EQ(json_field(body_of(s.request("GET /pvp/rooms HTTP/1.1\r\n\r\n")), "room_id"), "1001");
  EXPECT_NE(body_of(s.request("GET /pvp/status HTTP/1.1\r\n\r\n"))
                .find("\"open_rooms\":1,\"active_matches\":0,\"online_players\":1"),
            std::string::npos);
  Peer guest(s.server->port());
  guest.room = 1001;
  guest.token = static_cast<uint32_t>(std::stoul(json_field(body_of(joined), "token")));
  guest.slot = 2;
  guest.send(PKT_BIND);
  s.passes(3);
  EXPECT_EQ(body_of(s.request("GET /pvp/rooms HTTP/1.1\r\n\r\n")), "{\"ok\":true,\"rooms\":[]}");
  EXPECT_NE(body_of(s.request("GET /pvp/status HTTP/1.1\r\n\r\n")).find("\"active_matches\":1,\"online_players\":2"),
            std::string::npos);
  EXPECT_EQ(body_of(post(s, "/pvp/leave?room=1001&token=1")), "{\"ok\":true}");
  EXPECT_EQ(s.server->battle().room_count(), 1u);
  const std::string token = json_field(body_of(joined), "token");
  EXPECT_EQ(body_of(post(s, "/pvp/leave?room=1001&token=" + token)), "{\"ok\":true}");
  EXPECT_EQ(s.server->battle().room_count(), 0u);
  // An emptied lobby goes on counting: a stale join never reaches a new room.
  EXPECT_EQ(json_field(body_of(post(s, "/pvp/create?uid=NEXT")), "room_id"), "1002");
  EXPECT_EQ(json_field(body_of(post(s, "/pvp/join?room=1001&uid=LATE")), "error"), "no_open_room");
}

TEST(ServerLobby, NamesAndUidsAreCut) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  const std::string long_name = url_encode(std::string(30, 'N') + "\x01");
  const std::string long_uid(100, 'u');
  const std::string created = post(s, "/pvp/create?uid=" + long_uid + "&name=" + long_name);
  const uint32_t room = static_cast<uint32_t>(std::stoul(json_field(body_of(created), "room_id")));
  auto r = s.server->battle().lobby().find_room(room);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->slots[0].uid, std::string(64, 'u'));
  EXPECT_EQ(r->slots[0].name, std::string(24, 'N'));
  // The game key is kept with the name's bound too, however long it came.
  const std::string big_game = post(s, "/pvp/create?uid=G&game=" + std::string(250000, 'g'));
  auto g = s.server->battle().lobby().find_room(
      static_cast<uint32_t>(std::stoul(json_field(body_of(big_game), "room_id"))));
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->game, std::string(24, 'g'));
  // Control bytes are dropped, and a cut never splits a character.
  std::string a9;
  for (int i = 0; i < 9; ++i) a9 += "\xE3\x81\x82";
  std::string a8 = a9.substr(0, 24);
  EXPECT_EQ(server::limit_lobby_target("/pvp/join?room=3&name=" + url_encode("\x07" + a9) + "&uid=%20x"),
            "/pvp/join?room=3&name=" + url_encode(a8) + "&uid=+x");
  EXPECT_EQ(server::limit_lobby_target("/pvp/status"), "/pvp/status");
  EXPECT_EQ(server::limit_lobby_target("/pvp/create?name&uid"), "/pvp/create?name&uid");
}

// What the lobby holds and answers stays bounded whatever is asked of it.
TEST(ServerLobby, RoomCapAndListBound) {
  LoopServer s(true, [](server::ServerOptions& o) {
    o.max_rooms = 250;
    o.rooms_per_ip = 1000;  // every request here comes from one address
  });
  ASSERT_TRUE(s.started);
  for (int i = 0; i < 250; ++i) {
    const std::string r = post(s, "/pvp/create?uid=U" + std::to_string(i) + "&name=" + std::string(24, 'n'));
    ASSERT_EQ(json_field(body_of(r), "ok"), "true") << i;
  }
  // A full server says so, and keeps its rooms.
  const std::string full = post(s, "/pvp/create?uid=LATE");
  EXPECT_EQ(full.rfind("HTTP/1.1 503 ", 0), 0u) << full;
  EXPECT_EQ(body_of(full), "{\"ok\":false,\"error\":\"server_full\"}");
  EXPECT_EQ(s.server->battle().room_count(), 250u);
  // A host that re-creates replaces its own room, so it is never locked out.
  EXPECT_EQ(json_field(body_of(post(s, "/pvp/create?uid=U7")), "ok"), "true");
  // The list names at most its bound of rooms.
  const std::string list = body_of(s.request("GET /pvp/rooms HTTP/1.1\r\n\r\n"));
  size_t entries = 0;
  for (size_t at = list.find("\"room_id\""); at != std::string::npos; at = list.find("\"room_id\"", at + 1)) ++entries;
  EXPECT_EQ(entries, kRoomListMax);
  EXPECT_EQ(list.substr(list.size() - 2), "]}");
}

// A lobby filled from a few hundred addresses still takes a create from an
// address that holds fewer rooms than another: in place of the oldest open
// room of the address that holds the most, whose host is told. A joined
// room is never given up, and an address that holds as many as any other
// finds the lobby full.
TEST(ServerLobby, AFullLobbyKeepsARoomForAnAddressThatHoldsFewer) {
  struct Sink : DatagramSink {
    void send_datagram(const p::SocketAddress& to, const uint8_t* data, size_t size) override {
      TvrpHeader h;
      if (decode_packet_header(data, size, h, nullptr)) sent.emplace_back(to.port(), h);
    }
    std::vector<std::pair<uint16_t, TvrpHeader>> sent;
  } sink;
  int64_t now = 5000;
  RelayLobby lobby([&now] { return now; });
  lobby.set_sink(&sink);
  lobby.set_sweep_per_request(false);
  lobby.set_room_limit(4096);
  lobby.set_owner_rules(16, server::kRoomsPerUid);
  auto address = [](int n) { return std::string{'\x0a', '\x00', static_cast<char>(n >> 8), static_cast<char>(n)}; };
  int uids = 0;
  auto create = [&](int from) {
    HttpResponse r;
    lobby.handle_http(r, "POST", "/pvp/create?uid=U" + std::to_string(uids++), {}, address(from));
    const std::string body(r.body.begin(), r.body.end());
    return std::make_pair(r.status, r.status == 200 ? static_cast<uint32_t>(std::stoul(json_field(body, "room_id")))
                                                    : 0u);
  };
  // Address 0 makes the most, 16; addresses 1 to 299 fill the rest, 13 or 14 each.
  std::vector<uint32_t> most;
  for (int i = 0; i < 16; ++i) most.push_back(create(0).second);
  for (int i = 0; lobby.room_count() < 4096; ++i) ASSERT_EQ(create(1 + i % 299).first, 200) << i;
  // Its oldest room is joined; the host of the next one is bound.
  HttpResponse r;
  lobby.handle_http(r, "POST", "/pvp/join?uid=J&room=" + std::to_string(most[0]), {}, address(1000));
  ASSERT_EQ(r.status, 200);
  const uint32_t bound_token = lobby.find_room(most[1])->slots[0].token;
  p::SocketAddress at;
  p::ipv4_address("127.0.0.1", 7001, at);
  const Bytes bind = slot_datagram(PKT_BIND, 1, most[1], bound_token, 0, 0, {});
  lobby.handle_datagram(bind.data(), bind.size(), at);
  sink.sent.clear();

  // A new address takes the place of address 0's oldest open room at once.
  const uint32_t honest = create(400).second;
  EXPECT_NE(honest, 0u);
  EXPECT_EQ(lobby.room_count(), 4096u);
  EXPECT_TRUE(lobby.find_room(most[0]));
  EXPECT_FALSE(lobby.find_room(most[1]));
  now += kLeaveCopyGapMs * (kLeaveSends - 1);
  lobby.send_due_copies();
  ASSERT_EQ(sink.sent.size(), static_cast<size_t>(kLeaveSends));
  for (const auto& [port, h] : sink.sent) {
    EXPECT_EQ(port, 7001);
    EXPECT_EQ(h.kind, PKT_LEAVE);
    EXPECT_EQ(h.token, bound_token);
  }
  // Address 0 still holds the most; then it holds 14 as others do, and one
  // of those finds the lobby full.
  EXPECT_NE(create(400).second, 0u);
  EXPECT_FALSE(lobby.find_room(most[2]));
  for (size_t i = 3; i < most.size(); ++i) EXPECT_TRUE(lobby.find_room(most[i])) << i;
  EXPECT_EQ(create(1), std::make_pair(int32_t{503}, 0u));
  EXPECT_EQ(create(0), std::make_pair(int32_t{503}, 0u));
  // A request whose address is not known holds no room to be counted.
  lobby.handle_http(r, "POST", "/pvp/create?uid=NOWHERE", {});
  EXPECT_EQ(r.status, 503);
  // The flood goes on from its own addresses: those that hold fewer take
  // the places of those that hold more, never the new address's rooms nor
  // a joined one.
  size_t made = 0;
  for (int round = 0; round < 3000; ++round) made += create(round % 300).first == 200;
  EXPECT_GT(made, 0u);
  EXPECT_EQ(lobby.room_count(), 4096u);
  EXPECT_TRUE(lobby.find_room(honest));
  EXPECT_TRUE(lobby.find_room(most[0]));
  lobby.set_sink(nullptr);
}

// A lobby with the server's rules (or, not shared, the in-process relay's)
// on a clock of the test's own, its datagrams recorded by the port they
// went to: hosts that made and bound their rooms, and quick-match guests
// that join and bind, each join from a socket of its own unless told
// otherwise.
struct QuickMatchLobby {
  struct Sink : DatagramSink {
    void send_datagram(const p::SocketAddress& to, const uint8_t* data, size_t size) override {
      TvrpHeader h;
      if (decode_packet_header(data, size, h, nullptr)) sent.push_back({to.port(), h, size});
    }
    struct Sent {
      uint16_t port;
      TvrpHeader h;
      size_t size;
    };
    std::vector<Sent> sent;
  } sink;
  int64_t now = 5000;
  RelayLobby lobby{[this] { return now; }};
  struct Host {
    uint32_t room;
    uint32_t token;
    uint16_t port;
  };
  std::vector<Host> hosts;
  struct Guest {
    std::string address;
    uint16_t port = 0;
    uint32_t room = 0;
    uint32_t token = 0;
  };
  std::map<std::string, Guest> guests;  // by name, their latest join
  uint16_t next_port = 7000;
  int uids = 0;

  explicit QuickMatchLobby(bool shared = true) {
    lobby.set_sink(&sink);
    lobby.set_sweep_per_request(false);
    lobby.set_room_limit(4096);
    if (shared) lobby.set_owner_rules(16, server::kRoomsPerUid);
  }
  ~QuickMatchLobby() { lobby.set_sink(nullptr); }

  static std::string address(int a, int b = 0) {
    return std::string{'\x0a', static_cast<char>(b), static_cast<char>(a >> 8), static_cast<char>(a)};
  }
  HttpResponse ask(const std::string& target, const std::string& client) {
    HttpResponse r;
    lobby.handle_http(r, "POST", target, {}, client);
    return r;
  }
  static std::string text(const HttpResponse& r) { return std::string(r.body.begin(), r.body.end()); }
  void datagram(uint8_t kind, uint8_t slot, uint32_t room, uint32_t token, uint16_t port) {
    p::SocketAddress at;
    p::ipv4_address("127.0.0.1", port, at);
    const Bytes d = slot_datagram(kind, slot, room, token, 0, 0, {});
    lobby.handle_datagram(d.data(), d.size(), at);
  }
  void create() {
    const int n = static_cast<int>(hosts.size());
    const HttpResponse r = ask("/pvp/create?uid=H" + std::to_string(n) + "&name=Host", address(9000 + n));
    ASSERT_EQ(r.status, 200);
    Host h{static_cast<uint32_t>(std::stoul(json_field(text(r), "room_id"))),
           static_cast<uint32_t>(std::stoul(json_field(text(r), "token"))), next_port++};
    datagram(PKT_BIND, 1, h.room, h.token, h.port);
    hosts.push_back(h);
  }
  // A quick match (or a join of `room`) of guest `name` from `from`: its status.
  int32_t join(const std::string& name, const std::string& from, uint32_t room = 0, bool same_port = false) {
    Guest& g = guests[name];
    const HttpResponse r = ask("/pvp/join?uid=G" + name + std::to_string(uids++) + "&name=" + name +
                                   (room ? "&room=" + std::to_string(room) : ""),
                               from);
    g.address = from;
    if (!same_port || g.port == 0) g.port = next_port++;
    if (r.status == 200) {
      g.room = static_cast<uint32_t>(std::stoul(json_field(text(r), "room_id")));
      g.token = static_cast<uint32_t>(std::stoul(json_field(text(r), "token")));
      // The guest is told whom it is to play.
      EXPECT_EQ(json_field(text(r), "host"), "Host");
    } else {
      EXPECT_EQ(text(r), "{\"ok\":false,\"error\":\"no_open_room\"}");
    }
    return r.status;
  }
  // The latest host of the room id (an id may come again).
  const Host* host_of(uint32_t room) const {
    for (auto h = hosts.rbegin(); h != hosts.rend(); ++h)
      if (h->room == room) return &*h;
    return nullptr;
  }
  size_t open_rooms() {
    const HttpResponse r = ask("/pvp/status", {});
    return std::stoul(json_field(text(r), "open_rooms"));
  }
};

// A quick match holds no seat: the first of its guests to bind takes it,
// and every bind that finds the seat taken, the room gone, the wait over or
// its token no longer kept (given up, or past its time) is answered at once
// with the room-closed notice; a token the lobby never gave is unheard and
// counted against its source. No join pushes another out, and players
// behind one address are never refused for it while a room is open.
TEST(ServerLobby, AQuickMatchSeatGoesToItsFirstBind) {
  enum Op {
    kCreate, kJoin, kJoinSamePort, kJoinFirstRoom, kBind, kGuess, kHostLeaves, kGuestLeaves, kGuestSendsLeave, kWait
  };
  enum Expect { kAny, kSeated, kRefused, kUnheard };
  struct Step {
    Op op;
    const char* guest;  // by name; its address is the name's first letter (none: not known)
    int expect;         // a status for joins and leaves, an Expect for binds, ms for waits, binds for guesses
    int room = 0;       // joins and a host's leave: the room, by its host (1 the first); 0 any;
                        // a create: the host whose room id it is given again
  };
  const struct Case {
    const char* name;
    int rooms;
    std::vector<Step> steps;
    size_t open_after;  // rooms still open at the end
    bool shared = true;  // the server's rules; not shared, room ids come again once the lobby is empty
  } cases[] = {
      {"two guests a moment apart: the first to bind plays", 1,
       {{kJoin, "A", 200}, {kJoin, "B", 200}, {kBind, "A", kSeated}, {kBind, "B", kRefused}, {kJoin, "B", 404}}, 0},
      {"the later joiner binding first plays", 1,
       {{kJoin, "A", 200}, {kJoin, "B", 200}, {kBind, "B", kSeated}, {kBind, "A", kRefused}}, 0},
      {"guests joining in turn push no one out", 1,
       {{kJoin, "A", 200}, {kJoin, "B", 200}, {kJoin, "A", 200}, {kJoin, "B", 200}, {kJoin, "A", 200},
        {kJoin, "B", 200}, {kBind, "A", kSeated}, {kBind, "B", kRefused}, {kJoin, "B", 404}}, 0},
      {"guests joining together spread over the open rooms", 3,
       {{kJoin, "A", 200}, {kJoin, "B", 200}, {kJoin, "C", 200}, {kBind, "C", kSeated}, {kBind, "A", kSeated},
        {kBind, "B", kSeated}}, 0},
      {"a refused guest joins again from its port and binds at once", 1,
       {{kJoin, "A", 200}, {kJoin, "B", 200}, {kBind, "A", kSeated}, {kBind, "B", kRefused}, {kBind, "B", kRefused},
        {kCreate, "", 0}, {kJoinSamePort, "B", 200}, {kBind, "B", kSeated}}, 0},
      {"a late bind after a join by room id took the seat", 1,
       {{kJoin, "A", 200}, {kJoinFirstRoom, "C", 200}, {kBind, "A", kRefused}}, 0},
      {"a bind after its room went", 1, {{kJoin, "A", 200}, {kHostLeaves, "", 0}, {kBind, "A", kRefused}}, 0},
      {"a token not bound within its wait is given up, the room stays open", 1,
       {{kJoin, "A", 200}, {kWait, "", int{kWaitingSeatMs} + 1}, {kBind, "A", kRefused}, {kJoin, "B", 200},
        {kBind, "B", kSeated}}, 0},
      {"a token bound just within its wait takes the seat", 1,
       {{kJoin, "A", 200}, {kWait, "", int{kWaitingSeatMs}}, {kBind, "A", kSeated}}, 0},
      {"a guest that gives its token up keeps no one out", 1,
       {{kJoin, "A", 200}, {kGuestLeaves, "A", 200}, {kBind, "A", kRefused}, {kJoin, "B", 200},
        {kBind, "B", kSeated}}, 0},
      {"a guest that sends its leave before binding keeps no one out", 1,
       {{kJoin, "A", 200}, {kGuestSendsLeave, "A", 0}, {kBind, "A", kRefused}, {kJoin, "B", 200},
        {kBind, "B", kSeated}}, 0},
      {"a refused guest's leave gives its token up", 1,
       {{kJoin, "A", 200}, {kJoin, "B", 200}, {kBind, "A", kSeated}, {kBind, "B", kRefused},
        {kGuestSendsLeave, "B", 0}, {kBind, "B", kRefused}}, 0},
      {"a leave with a waiting token from elsewhere is refused", 1,
       {{kJoin, "A", 200}, {kGuestLeaves, "B", 403}, {kBind, "A", kSeated}}, 0},
      {"a leave with a waiting token from an address not known is refused", 1,
       {{kJoin, "A", 200}, {kGuestLeaves, "", 403}, {kBind, "A", kSeated}}, 0},
      {"a lobby no stranger shares takes a leave from an address not known", 1,
       {{kJoin, "A", 200}, {kGuestLeaves, "", 200}, {kBind, "A", kRefused}, {kJoin, "B", 200},
        {kBind, "B", kSeated}}, 0, false},
      {"players behind one router while rooms are open", 3,
       {{kJoin, "R1", 200}, {kJoin, "R2", 200}, {kJoin, "R3", 200}, {kJoin, "R4", 200}, {kBind, "R1", kSeated},
        {kBind, "R2", kSeated}, {kBind, "R3", kSeated}, {kBind, "R4", kRefused}, {kJoin, "R4", 404}}, 0},
      {"a refused seat's bind is answered after its time too", 1,
       {{kJoin, "A", 200}, {kJoin, "B", 200}, {kBind, "A", kSeated}, {kWait, "", int{kSeatTokenMs} + 1},
        {kBind, "B", kRefused}, {kWait, "", 3600000}, {kBind, "B", kRefused}}, 0},
      {"a guest held past the time its token is kept hears at once and joins again", 1,
       {{kJoin, "A", 200}, {kWait, "", int{kSeatTokenMs} + 1}, {kBind, "A", kRefused}, {kJoin, "A", 200},
        {kBind, "A", kSeated}}, 0},
      {"a token never given is unheard, and so are a source's binds once its tries are spent", 1,
       {{kJoin, "A", 200}, {kJoin, "B", 200}, {kGuess, "A", 1}, {kBind, "A", kSeated},
        {kGuess, "B", int{kWrongTokenLimit} - 1}, {kBind, "B", kRefused}, {kGuess, "B", 1}, {kBind, "B", kUnheard}},
       0},
      {"tries at a waiting token are held back per source", 1,
       {{kJoin, "A", 200}, {kGuess, "A", int{kWrongTokenLimit}}, {kBind, "A", kUnheard},
        {kWait, "", int{kWrongTokenWindowMs}}, {kBind, "A", kSeated}}, 0},
      {"a token given up from a source whose tries are spent is unheard", 1,
       {{kJoin, "A", 200}, {kGuestSendsLeave, "A", 0}, {kGuess, "A", int{kWrongTokenLimit}},
        {kBind, "A", kUnheard}}, 1},
      {"a token given up leaves its room's place in the spread", 2,
       {{kJoin, "A", 200, 1}, {kGuestLeaves, "A", 200}, {kJoin, "B", 200, 1}, {kJoin, "C", 200, 2},
        {kBind, "C", kSeated}}, 1},
      {"a token whose wait is over leaves its room's place in the spread", 2,
       {{kJoin, "A", 200, 1}, {kWait, "", int{kWaitingSeatMs} + 1}, {kJoin, "B", 200, 1}, {kJoin, "C", 200, 2},
        {kBind, "C", kSeated}}, 1},
      {"a room that goes refuses its own guests only", 2,
       {{kJoin, "A", 200, 1}, {kJoin, "B", 200, 2}, {kHostLeaves, "", 0, 1}, {kBind, "A", kRefused},
        {kJoin, "C", 200, 2}, {kBind, "B", kSeated}, {kBind, "C", kRefused}}, 0},
      {"a bind for a room gone whose id came again", 2,
       {{kJoin, "A", 200, 1}, {kJoin, "B", 200, 2}, {kHostLeaves, "", 0, 2}, {kHostLeaves, "", 0, 1},
        {kCreate, "", 0, 1}, {kCreate, "", 0, 2}, {kBind, "B", kRefused}, {kBind, "A", kRefused}, {kJoin, "C", 200, 3},
        {kBind, "C", kSeated}}, 1, false},
      {"joins never binding leave the room to the guest that binds", 2,
       {{kJoin, "X1", 200}, {kJoin, "X2", 200}, {kJoin, "X3", 200}, {kJoin, "A", 200}, {kBind, "A", kSeated},
        {kJoin, "B", 200}, {kBind, "B", kSeated}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuickMatchLobby l(c.shared);
    for (int i = 0; i < c.rooms; ++i) ASSERT_NO_FATAL_FAILURE(l.create());
    // Which guest holds which room's seat.
    std::map<uint32_t, std::string> seated;
    for (size_t n = 0; n < c.steps.size(); ++n) {
      const Step& step = c.steps[n];
      const std::string name = step.guest;
      SCOPED_TRACE("step " + std::to_string(n) + " (" + name + ")");
      const std::string from = name.empty() ? std::string() : QuickMatchLobby::address(name[0]);
      l.sink.sent.clear();
      // No host is told its room is gone but by its own leave: a quick
      // match holds nothing that could end a room.
      struct NoHostLeave {
        const QuickMatchLobby& l;
        ~NoHostLeave() {
          for (const auto& s : l.sink.sent)
            for (const QuickMatchLobby::Host& h : l.hosts)
              EXPECT_FALSE(s.port == h.port && s.h.kind == PKT_LEAVE) << "the host of room " << h.room << " was told";
        }
      } no_host_leave{l};
      switch (step.op) {
        case kCreate:
          ASSERT_NO_FATAL_FAILURE(l.create());
          if (step.room) {
            EXPECT_EQ(l.hosts.back().room, l.hosts[step.room - 1].room);
          }
          break;
        case kJoin:
        case kJoinSamePort:
          EXPECT_EQ(l.join(name, from, 0, step.op == kJoinSamePort), step.expect);
          if (step.room) {
            EXPECT_EQ(l.guests.at(name).room, l.hosts[step.room - 1].room);
          }
          // A join tells no one anything, and takes no room from the list.
          EXPECT_TRUE(l.sink.sent.empty());
          break;
        case kJoinFirstRoom:
          EXPECT_EQ(l.join(name, from, l.hosts[0].room), step.expect);
          seated[l.hosts[0].room] = name;
          break;
        case kBind: {
          const auto& g = l.guests.at(name);
          l.datagram(PKT_BIND, 2, g.room, g.token, g.port);
          const QuickMatchLobby::Host* host = l.host_of(g.room);
          ASSERT_NE(host, nullptr);
          if (step.expect == kSeated) {
            EXPECT_FALSE(seated.count(g.room)) << "two guests took one seat";
            seated[g.room] = name;
            std::vector<std::pair<uint16_t, uint8_t>> heard;
            for (const auto& s : l.sink.sent) heard.emplace_back(s.port, s.h.kind);
            EXPECT_EQ(heard, (std::vector<std::pair<uint16_t, uint8_t>>{
                                 {g.port, PKT_BIND_ACK}, {host->port, PKT_START}, {g.port, PKT_START}}));
            const auto room = l.lobby.find_room(g.room);
            ASSERT_TRUE(room);
            EXPECT_EQ(room->slots[1].token, g.token);
            EXPECT_EQ(room->slots[1].name, name);
            EXPECT_TRUE(room->slots[1].connected);
          } else if (step.expect == kRefused) {
            // At once, to the bind's own port, and as a room-closed notice.
            ASSERT_EQ(l.sink.sent.size(), 1u);
            const auto& s = l.sink.sent[0];
            EXPECT_EQ(s.port, g.port);
            EXPECT_EQ(s.size, kTvrpHeaderSize);
            EXPECT_EQ(s.h.version, 1);
            EXPECT_EQ(s.h.kind, PKT_LEAVE);
            EXPECT_EQ(s.h.slot, 1);
            EXPECT_EQ(s.h.flags, 0);
            EXPECT_EQ(s.h.room_id, g.room);
            EXPECT_EQ(s.h.token, g.token);
            EXPECT_EQ(s.h.seq, 0u);
            EXPECT_EQ(s.h.ack, 0u);
            EXPECT_EQ(s.h.extra, 0);
            // The seat stays with the one that took it.
            if (const auto room = l.lobby.find_room(g.room)) {
              EXPECT_NE(room->slots[1].token, g.token);
            }
          } else if (step.expect == kUnheard) {
            EXPECT_TRUE(l.sink.sent.empty());
          }
          break;
        }
        case kGuess: {
          // Binds from the guest's port with tokens the lobby never gave.
          const auto& g = l.guests.at(name);
          for (int i = 1; i <= step.expect; ++i)
            l.datagram(PKT_BIND, 2, g.room, g.token ^ (static_cast<uint32_t>(i) << 18), g.port);
          EXPECT_TRUE(l.sink.sent.empty());
          break;
        }
        case kHostLeaves: {
          const QuickMatchLobby::Host& h = l.hosts[step.room ? step.room - 1 : 0];
          l.datagram(PKT_LEAVE, 1, h.room, h.token, h.port);
          EXPECT_FALSE(l.lobby.find_room(h.room));
          break;
        }
        case kGuestLeaves: {
          // A's token, from the step's guest's address.
          const auto& a = l.guests.at("A");
          const uint64_t refusals = l.lobby.foreign_request_refusals();
          const HttpResponse r =
              l.ask("/pvp/leave?room=" + std::to_string(a.room) + "&token=" + std::to_string(a.token), from);
          EXPECT_EQ(r.status, step.expect) << l.text(r);
          // A refusal is counted once.
          EXPECT_EQ(l.lobby.foreign_request_refusals(), refusals + (r.status == 403));
          break;
        }
        case kGuestSendsLeave: {
          const auto& g = l.guests.at(name);
          l.datagram(PKT_LEAVE, 2, g.room, g.token, g.port);
          EXPECT_TRUE(l.sink.sent.empty());
          break;
        }
        case kWait:
          l.now += step.expect;
          l.lobby.sweep();
          break;
      }
    }
    EXPECT_EQ(l.open_rooms(), c.open_after);
  }
}

// A room whose quick-match guest bound is a match, never the open room that
// a full lobby gives up for an address that holds fewer.
TEST(ServerLobby, AFullLobbyNeverGivesUpARoomAQuickMatchTook) {
  QuickMatchLobby l;
  l.lobby.set_room_limit(2);
  const std::string maker = QuickMatchLobby::address(9000);
  std::vector<uint32_t> rooms;
  for (const char* uid : {"H0", "H1"}) {
    const HttpResponse r = l.ask(std::string("/pvp/create?name=Host&uid=") + uid, maker);
    ASSERT_EQ(r.status, 200);
    rooms.push_back(static_cast<uint32_t>(std::stoul(json_field(l.text(r), "room_id"))));
  }
  ASSERT_EQ(l.join("A", QuickMatchLobby::address('A')), 200);
  const auto& a = l.guests.at("A");
  ASSERT_EQ(a.room, rooms[0]);
  l.datagram(PKT_BIND, 2, a.room, a.token, a.port);
  ASSERT_TRUE(l.lobby.find_room(rooms[0])->slots[1].connected);
  const HttpResponse r = l.ask("/pvp/create?uid=NEW", QuickMatchLobby::address(9001));
  EXPECT_EQ(r.status, 200) << l.text(r);
  EXPECT_TRUE(l.lobby.find_room(rooms[0])) << "the match was given up";
  EXPECT_FALSE(l.lobby.find_room(rooms[1]));
}

// Quick-match tokens are bounded: a flood of joins that never bind puts
// out its own address's oldest tokens, never those of an address that
// holds fewer, and once every address holds one, the oldest of all. Each
// token put out is answered at its bind with the room-closed notice, and
// its guest's next join binds at once; the sweep forgets the rest in time,
// and the tokens no longer kept are bounded too.
TEST(ServerLobby, QuickMatchTokensStayBoundedUnderAJoinFlood) {
  const int max = static_cast<int>(kSeatTokensMax);
  const struct Case {
    const char* name;
    int addresses;  // the flood's
    int joins;      // each
    bool behind;    // the honest guest joins from the flood's first address
    bool kept;      // the honest guest's token is still kept after the flood
    bool put_out;   // and the flood's first one is not
  } cases[] = {
      {"one address", 1, max + 7232, false, true, true},
      {"many addresses", 2000, 20, false, true, true},
      {"every address holding one", max + 7232, 1, false, false, true},
      {"behind the flood's address, the bound just reached", 1, max - 1, true, true, false},
      {"behind the flood's address, past the bound", 1, max, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuickMatchLobby l;
    for (int i = 0; i < 4; ++i) ASSERT_NO_FATAL_FAILURE(l.create());
    const std::string flood_at = QuickMatchLobby::address(1000, 1);
    ASSERT_EQ(l.join("honest", c.behind ? flood_at : QuickMatchLobby::address('H')), 200);
    const QuickMatchLobby::Guest honest = l.guests.at("honest");
    std::vector<QuickMatchLobby::Guest> flood;  // its first three joins
    for (int n = 0; n < c.joins; ++n)
      for (int a = 0; a < c.addresses; ++a) {
        ASSERT_EQ(l.join("flood", QuickMatchLobby::address(1000 + a, 1)), 200);
        if (flood.size() < 3) flood.push_back(l.guests.at("flood"));
      }
    EXPECT_EQ(l.lobby.waiting_seats() + l.lobby.refused_seats(), std::min<size_t>(c.joins * c.addresses + 1, max));
    auto bind = [&l](const QuickMatchLobby::Guest& g) {
      l.sink.sent.clear();
      l.datagram(PKT_BIND, 2, g.room, g.token, g.port);
      // What the guest heard; no one else hears of a bind but the host of
      // the match it starts.
      std::vector<uint8_t> heard;
      for (const auto& s : l.sink.sent)
        if (s.port == g.port) heard.push_back(s.h.kind);
      EXPECT_EQ(l.sink.sent.size(), heard.size() + (!heard.empty() && heard[0] == PKT_BIND_ACK));
      return heard;
    };
    const Bytes refused{PKT_LEAVE};
    EXPECT_EQ(static_cast<bool>(l.lobby.find_seat(flood[0].room, flood[0].token)), !c.put_out);
    if (c.put_out) {
      EXPECT_EQ(bind(flood[0]), refused) << "the flood's first token, put out";
    }
    if (c.kept) {
      const auto seat = l.lobby.find_seat(honest.room, honest.token);
      ASSERT_TRUE(seat);
      EXPECT_FALSE(seat->refused);
      EXPECT_EQ(bind(honest).at(0), PKT_BIND_ACK);
    } else {
      EXPECT_FALSE(l.lobby.find_seat(honest.room, honest.token));
      // Told at once, again at each bind: its guest joins again and plays.
      EXPECT_EQ(bind(honest), refused);
      EXPECT_EQ(bind(honest), refused);
      ASSERT_EQ(l.join("honest", c.behind ? flood_at : QuickMatchLobby::address('H')), 200);
      EXPECT_EQ(bind(l.guests.at("honest")).at(0), PKT_BIND_ACK);
    }
    // A guest joining amid the flood, behind its address or not, binds at
    // once and plays.
    ASSERT_EQ(l.join("late", c.behind ? flood_at : QuickMatchLobby::address('L')), 200);
    EXPECT_EQ(bind(l.guests.at("late")).at(0), PKT_BIND_ACK);
    EXPECT_EQ(l.lobby.room_count(), 4u);
    // Given up once their wait is over, forgotten after their time; their
    // binds are still answered.
    l.now += kWaitingSeatMs + 1;
    l.lobby.sweep();
    EXPECT_EQ(l.lobby.waiting_seats(), 0u);
    EXPECT_GT(l.lobby.refused_seats(), 0u);
    l.now += kSeatTokenMs - kWaitingSeatMs;
    l.lobby.sweep();
    EXPECT_EQ(l.lobby.refused_seats(), 0u);
    EXPECT_EQ(bind(flood[1]), refused);
    if (&c != &cases[0]) continue;
    // The latest tokens no longer kept are remembered, up to their bound:
    // past it each one more puts out the first of them, whose bind is
    // then unheard.
    const size_t gone = l.lobby.gone_seats();
    ASSERT_LT(gone, kGoneSeatsMax);
    const int more = max + static_cast<int>(kGoneSeatsMax - gone);
    for (int n = 0; n < more; ++n) ASSERT_EQ(l.join("flood", flood_at), 200);
    EXPECT_EQ(l.lobby.gone_seats(), kGoneSeatsMax);
    EXPECT_EQ(bind(flood[0]), refused);
    for (size_t n = 0; n < 2; ++n) {
      ASSERT_EQ(l.join("flood", flood_at), 200);
      EXPECT_EQ(l.lobby.gone_seats(), kGoneSeatsMax);
      EXPECT_EQ(bind(flood[n]), Bytes{});
    }
    EXPECT_EQ(bind(flood[2]), refused);
  }
}

// Which address holds the most changes as tokens go: once a flood's tokens
// are past their time, the bound puts out the next flood's own, never a
// guest's that joined between the two, and an address that holds none is
// no longer kept.
TEST(ServerLobby, TheBoundFollowsTheAddressThatHoldsTheMostNow) {
  const int max = static_cast<int>(kSeatTokensMax);
  QuickMatchLobby l;
  for (int i = 0; i < 4; ++i) ASSERT_NO_FATAL_FAILURE(l.create());
  for (int n = 0; n < max - 1; ++n) ASSERT_EQ(l.join("first", QuickMatchLobby::address(1000, 1)), 200);
  l.now += kSeatTokenMs - 1000;
  ASSERT_EQ(l.join("honest", QuickMatchLobby::address('H')), 200);
  const QuickMatchLobby::Guest honest = l.guests.at("honest");
  l.now += 1001;
  l.lobby.sweep();
  ASSERT_EQ(l.lobby.waiting_seats() + l.lobby.refused_seats(), 1u);
  EXPECT_EQ(l.lobby.seat_addresses(), 1u);
  std::optional<QuickMatchLobby::Guest> second;
  for (int n = 0; n < max; ++n) {
    ASSERT_EQ(l.join("second", QuickMatchLobby::address(1001, 1)), 200);
    if (!second) second = l.guests.at("second");
  }
  EXPECT_EQ(l.lobby.waiting_seats() + l.lobby.refused_seats(), kSeatTokensMax);
  EXPECT_EQ(l.lobby.seat_addresses(), 2u);
  EXPECT_FALSE(l.lobby.find_seat(second->room, second->token)) << "the second flood's first token is kept";
  const auto seat = l.lobby.find_seat(honest.room, honest.token);
  ASSERT_TRUE(seat) << "the guest between the floods was put out";
  EXPECT_FALSE(seat->refused);
  l.sink.sent.clear();
  l.datagram(PKT_BIND, 2, honest.room, honest.token, honest.port);
  ASSERT_FALSE(l.sink.sent.empty());
  EXPECT_EQ(l.sink.sent[0].h.kind, PKT_BIND_ACK);
  l.now += kSeatTokenMs + 1;
  l.lobby.sweep();
  EXPECT_EQ(l.lobby.waiting_seats() + l.lobby.refused_seats(), 0u);
  EXPECT_EQ(l.lobby.seat_addresses(), 0u);
}

// Side by side, on the lobby's own clock: 20 hosts wait, 5 honest guests
// join, bind 50 ms later, play a second and join again (250 ms after a 404
// or a refusal, as the programs do), while a flood of quick-match joins
// that never bind comes from 2, 8, 32 or 253 addresses, or from the one
// address all the honest guests are behind, fast enough to fill the bound
// of tokens three times over. The honest guests start at least 80 % of the
// matches they start without the flood.
TEST(ServerLobby, HonestGuestsStartTheirMatchesBesideAJoinFlood) {
  constexpr int kHosts = 20, kGuests = 5;
  constexpr int64_t kRunMs = 10000, kBindAfterMs = 50, kMatchMs = 1000, kRetryMs = 250;
  auto matches = [&](int flood_addresses, int flood_per_ms, bool behind) {
    QuickMatchLobby l;
    for (int i = 0; i < kHosts; ++i) l.create();
    struct Honest {
      enum { kIdle, kJoined, kPlaying } state = kIdle;
      int64_t due = 0;
    } guests[kGuests];
    int started = 0;
    size_t flood_next = 0;
    const int64_t start = l.now;
    for (; l.now < start + kRunMs; ++l.now) {
      for (int n = 0; n < flood_per_ms; ++n)
        l.join("flood", QuickMatchLobby::address(2000 + static_cast<int>(flood_next++ % flood_addresses), 2));
      for (int i = 0; i < kGuests; ++i) {
        Honest& h = guests[i];
        if (l.now < h.due) continue;
        const std::string name = "g" + std::to_string(i);
        if (h.state == Honest::kIdle) {
          const bool joined =
              l.join(name, behind ? QuickMatchLobby::address(2000, 2) : QuickMatchLobby::address(100 + i, 3)) == 200;
          h.state = joined ? Honest::kJoined : Honest::kIdle;
          h.due = l.now + (joined ? kBindAfterMs : kRetryMs);
        } else if (h.state == Honest::kJoined) {
          const auto& g = l.guests.at(name);
          l.sink.sent.clear();
          l.datagram(PKT_BIND, 2, g.room, g.token, g.port);
          const bool seated = !l.sink.sent.empty() && l.sink.sent[0].h.kind == PKT_BIND_ACK;
          started += seated;
          h.state = seated ? Honest::kPlaying : Honest::kIdle;
          h.due = l.now + (seated ? kMatchMs : kRetryMs);
        } else {
          // The match is over: the guest leaves, its host makes its room again.
          const auto& g = l.guests.at(name);
          l.datagram(PKT_LEAVE, 2, g.room, g.token, g.port);
          for (auto& host : l.hosts)
            if (host.room == g.room) {
              const std::string n = std::to_string(&host - l.hosts.data());
              const HttpResponse r =
                  l.ask("/pvp/create?uid=H" + n + "&name=Host", QuickMatchLobby::address(9000 + std::stoi(n)));
              host.room = static_cast<uint32_t>(std::stoul(json_field(l.text(r), "room_id")));
              host.token = static_cast<uint32_t>(std::stoul(json_field(l.text(r), "token")));
              l.datagram(PKT_BIND, 1, host.room, host.token, host.port);
            }
          h.state = Honest::kIdle;
          h.due = l.now;
        }
      }
      if ((l.now - start) % 1000 == 0) l.lobby.sweep();
    }
    return started;
  };
  const int alone = matches(1, 0, false);
  ASSERT_GT(alone, kGuests * 5);
  const struct {
    int addresses, per_ms;
    bool behind;
  } floods[] = {{2, 3, false}, {8, 3, false}, {32, 3, false}, {253, 3, false}, {1, 10, true}};
  for (const auto& f : floods) {
    const int beside = matches(f.addresses, f.per_ms, f.behind);
    std::printf("[ flood ] %d addresses%s, %d joins a second: %d matches started, %d without the flood\n",
                f.addresses, f.behind ? " (the guests' own)" : "", f.per_ms * 1000, beside, alone);
    EXPECT_GE(beside * 10, alone * 8) << f.addresses << " flood addresses" << (f.behind ? ", the guests' own" : "");
  }
}

// Creates a room with `target` and gives `peer` its host slot.
void take_host_slot(LoopServer& s, Peer& peer, const std::string& target) {
  const std::string c = body_of(post(s, target));
  peer.room = static_cast<uint32_t>(std::stoul(json_field(c, "room_id")));
  peer.token = static_cast<uint32_t>(std::stoul(json_field(c, "token")));
  peer.slot = 1;
}

// Seats `host` in a new second-game room and `guest` in its guest slot.
void seat_pair(LoopServer& s, Peer& host, Peer& guest) {
  take_host_slot(s, host, "/pvp/create?uid=H&name=Hosty&game=vyr");
  guest.room = host.room;
  const std::string j = body_of(post(s, "/pvp/join?uid=G&name=Guesty&room=" + std::to_string(host.room)));
  guest.token = static_cast<uint32_t>(std::stoul(json_field(j, "token")));
  guest.slot = 2;
}

// Seats the pair and binds both at their addresses, taking what the binds
// sent back.
void seat_and_bind_pair(LoopServer& s, Peer& host, Peer& guest) {
  seat_pair(s, host, guest);
  for (int i = 0; i < 2; ++i) {
    host.send(PKT_BIND);
    guest.send(PKT_BIND);
    s.passes(3);
  }
  host.take();
  guest.take();
}

// Through the server: an address that joins every room as it opens and
// never binds keeps no honest guest from a quick match. Two guests joining
// a moment apart both get the room's token; the first to bind plays, and
// the other's bind is answered at once with the room-closed notice, again
// at each bind, while its port stays free: its next join binds from there
// at once. No host is told its room or its guest went.
TEST(ServerLobby, ThroughTheServerAQuickMatchSeatGoesToTheFirstBind) {
  LoopServer s(true);
  ASSERT_TRUE(s.started);
  auto from = [&](const std::string& source, const std::string& target) {
    return s.request("POST " + target + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n", source);
  };
  auto join = [&](const std::string& source, Peer& guest, const std::string& uid) {
    const std::string joined = from(source, "/pvp/join?uid=" + uid + "&name=Guesty");
    EXPECT_EQ(joined.rfind("HTTP/1.1 200 ", 0), 0u) << joined;
    guest.room = static_cast<uint32_t>(std::stoul(json_field(body_of(joined), "room_id")));
    guest.token = static_cast<uint32_t>(std::stoul(json_field(body_of(joined), "token")));
    guest.slot = 2;
  };
  const std::string greedy = "127.0.0.2";
  std::vector<std::unique_ptr<Peer>> hosts;
  auto open_room = [&] {
    hosts.push_back(std::make_unique<Peer>(s.server->port()));
    take_host_slot(s, *hosts.back(), "/pvp/create?uid=H" + std::to_string(hosts.size()) + "&name=Host");
    hosts.back()->send(PKT_BIND);
    s.passes(3);
    // The greedy address joins it again and again.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(json_field(body_of(from(greedy, "/pvp/join?uid=GREEDY")), "ok"), "true");
  };
  // Twice: until its address has been seen twice, nothing larger than its
  // bind goes back to it, so its start comes at the second.
  auto plays = [&](Peer& guest, Peer& host) {
    for (int bind = 0; bind < 2; ++bind) {
      guest.send(PKT_BIND);
      s.passes(3);
    }
    const Bytes to_guest = kinds(guest.take()), to_host = kinds(host.take());
    EXPECT_GE(std::count(to_guest.begin(), to_guest.end(), PKT_START), 1) << "the guest heard no start";
    EXPECT_GE(std::count(to_host.begin(), to_host.end(), PKT_START), 1) << "the host heard no start";
  };
  open_room();
  Peer first(s.server->port()), second(s.server->port());
  join("127.0.0.3", first, "FIRST");
  join("127.0.0.4", second, "SECOND");
  EXPECT_EQ(second.room, first.room);
  // The room is still open, and listed, until a guest binds.
  EXPECT_EQ(json_field(body_of(s.request("GET /pvp/status HTTP/1.1\r\n\r\n")), "open_rooms"), "1");
  EXPECT_EQ(json_field(body_of(s.request("GET /pvp/rooms HTTP/1.1\r\n\r\n")), "room_id"),
            std::to_string(first.room));
  plays(first, *hosts[0]);
  for (int bind = 0; bind < 3; ++bind) {
    SCOPED_TRACE("the late bind " + std::to_string(bind));
    second.send(PKT_BIND);
    s.passes(3);
    const auto told = second.take();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first.kind, PKT_LEAVE);
    EXPECT_EQ(told[0].first.slot, 1);
    EXPECT_EQ(told[0].first.room_id, second.room);
    EXPECT_EQ(told[0].first.token, second.token);
    EXPECT_TRUE(told[0].second.empty());
  }
  const std::string none = from("127.0.0.4", "/pvp/join?uid=SECOND");
  EXPECT_EQ(none.rfind("HTTP/1.1 404 ", 0), 0u) << none;
  // Another room opens: the refused guest joins again and binds from the
  // same port at once; and so does every honest guest after it.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("room " + std::to_string(i + 2));
    open_room();
    if (i == 0) {
      join("127.0.0.4", second, "SECOND");
      EXPECT_EQ(second.room, hosts.back()->room);
      plays(second, *hosts.back());
    } else {
      Peer guest(s.server->port());
      join("127.0.0.5", guest, "G" + std::to_string(i));
      EXPECT_EQ(guest.room, hosts.back()->room);
      plays(guest, *hosts.back());
    }
  }
  EXPECT_EQ(json_field(body_of(s.request("GET /pvp/status HTTP/1.1\r\n\r\n")), "open_rooms"), "0");
  s.passes(3);
  later_copies(s);
  for (auto& host : hosts) {
    const Bytes heard = kinds(host->take());
    EXPECT_EQ(std::count(heard.begin(), heard.end(), PKT_LEAVE), 0) << "a host was told its room was gone";
  }
  EXPECT_EQ(s.server->battle().room_count(), hosts.size());
}

// Once a slot is bound, its token ends the room only from the host it bound
// from: a leave or a create with it from anywhere else is refused, counted
// and told in the log, and the match plays on. The uid alone from the
// address that made the room never ends a match, and ends the room once the
// match has ended; a leave from the slot's own host ends it at once.
TEST(ServerLobby, AStrangersRequestWithASlotsTokenEndsNoMatch) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  Peer host(s.server->port()), guest(s.server->port());
  seat_and_bind_pair(s, host, guest);
  const std::string stranger = "127.0.0.2";
  auto from = [&](const std::string& source, const std::string& target) {
    return s.request("POST " + target + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n", source);
  };
  const std::string room = std::to_string(host.room);
  const std::string tokens[2] = {std::to_string(host.token), std::to_string(guest.token)};
  for (const std::string& token : tokens) {
    const std::string leave = from(stranger, "/pvp/leave?room=" + room + "&token=" + token);
    EXPECT_EQ(leave.rfind("HTTP/1.1 403 ", 0), 0u) << leave;
    EXPECT_EQ(body_of(leave), "{\"ok\":false,\"error\":\"wrong_address\"}");
  }
  const std::string create = from(stranger, "/pvp/create?uid=H&name=Thief&game=vyr&token=" + tokens[0]);
  EXPECT_EQ(create.rfind("HTTP/1.1 409 ", 0), 0u) << create;
  EXPECT_EQ(body_of(create), "{\"ok\":false,\"error\":\"uid_busy\"}");
  // The guest's uid with the guest's token is its slot's credential too.
  EXPECT_EQ(json_field(body_of(from(stranger, "/pvp/create?uid=G&token=" + tokens[1])), "error"), "uid_busy");
  // The uid alone from the address that made the room: a room of its own,
  // the match left alone.
  const std::string beside = body_of(from("127.0.0.1", "/pvp/create?uid=H&name=Again&game=vyr"));
  EXPECT_EQ(json_field(beside, "ok"), "true") << beside;
  EXPECT_NE(json_field(beside, "room_id"), room);
  s.passes(3);
  EXPECT_TRUE(host.take().empty());
  EXPECT_TRUE(guest.take().empty());
  const auto kept = s.server->battle().lobby().find_room(host.room);
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(kept->started);
  EXPECT_TRUE(kept->slots[0].in_use && kept->slots[1].in_use);
  EXPECT_EQ(s.server->battle().lobby().foreign_request_refusals(), 4u);
  host.send(PKT_DATA, 3);
  s.passes(3);
  auto g = guest.take();
  ASSERT_EQ(kinds(g), (Bytes{PKT_DATA}));
  EXPECT_EQ(g[0].first.seq, 3u);
  s.now += server::kSweepPeriodMs;
  s.passes(2);
  EXPECT_NE(s.out.str().find("[tovra_server] Lobby refused 4 requests that bore a slot's token from another "
                             "address than the slot's\n"),
            std::string::npos)
      << s.out.str();

  // Once the match has ended, the uid alone from the maker's address makes
  // a new room in place of both of its rooms.
  host.send(PKT_MATCH_END);
  s.passes(3);
  guest.take();
  const std::string after = body_of(from("127.0.0.1", "/pvp/create?uid=H&name=Next&game=vyr"));
  EXPECT_EQ(json_field(after, "ok"), "true") << after;
  s.passes(3);
  EXPECT_FALSE(s.server->battle().lobby().find_room(host.room));
  later_copies(s);
  EXPECT_EQ(kinds(host.take()), (Bytes(kLeaveSends, PKT_LEAVE)));
  EXPECT_EQ(kinds(guest.take()), (Bytes(kLeaveSends, PKT_LEAVE)));
  EXPECT_EQ(s.server->battle().room_count(), 1u);

  // The slot's own host leaves as it always did: the other is told.
  Peer host2(s.server->port()), guest2(s.server->port());
  seat_and_bind_pair(s, host2, guest2);
  EXPECT_EQ(body_of(from("127.0.0.1", "/pvp/leave?room=" + std::to_string(host2.room) + "&token=" +
                                          std::to_string(guest2.token))),
            "{\"ok\":true}");
  s.passes(3);
  EXPECT_FALSE(s.server->battle().lobby().find_room(host2.room));
  later_copies(s);
  EXPECT_EQ(kinds(host2.take()), (Bytes(kLeaveSends, PKT_LEAVE)));
  EXPECT_TRUE(guest2.take().empty());
  // And so does the host's token from its own host, in a match.
  Peer host3(s.server->port()), guest3(s.server->port());
  seat_and_bind_pair(s, host3, guest3);
  const std::string replaced =
      body_of(from("127.0.0.1", "/pvp/create?uid=H&game=vyr&token=" + std::to_string(host3.token)));
  EXPECT_EQ(json_field(replaced, "ok"), "true") << replaced;
  s.passes(3);
  EXPECT_FALSE(s.server->battle().lobby().find_room(host3.room));
  later_copies(s);
  EXPECT_EQ(kinds(guest3.take()), (Bytes(kLeaveSends, PKT_LEAVE)));
  EXPECT_EQ(s.server->battle().lobby().foreign_request_refusals(), 4u);
}

// A slot's token counts in a leave or a create only from the host whose it
// is: before the slot's first datagram the address its token was given to
// over HTTP, after it the address it bound from. Here the two differ for
// both slots, so that each moment refuses the other moment's address and a
// stranger's, counting each refusal, and takes the right one's.
TEST(ServerLobby, ASlotsTokenCountsOnlyFromItsHostBeforeAndAfterBinding) {
  enum class Ask { Leave, Create };
  const struct {
    Ask ask;
    int slot;  // 0 the host's token, 1 the guest's
    bool bound;
  } cases[] = {
      {Ask::Leave, 0, false}, {Ask::Leave, 1, false}, {Ask::Leave, 0, true}, {Ask::Leave, 1, true},
      {Ask::Create, 0, false}, {Ask::Create, 1, false}, {Ask::Create, 0, true}, {Ask::Create, 1, true},
  };
  // Where each slot's token was given, and where each slot binds from.
  const std::string given[2] = {"127.0.0.3", "127.0.0.4"}, binds[2] = {"127.0.0.5", "127.0.0.6"};
  const std::string stranger = "127.0.0.2";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ask == Ask::Leave ? "leave" : "create") + " with the " +
                 (c.slot == 0 ? "host's" : "guest's") + " token, " + (c.bound ? "bound" : "not yet bound"));
    LoopServer s(true);
    ASSERT_TRUE(s.started);
    auto from = [&](const std::string& source, const std::string& target) {
      return s.request("POST " + target + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n", source);
    };
    const std::string made = body_of(from(given[0], "/pvp/create?uid=H&name=Hosty"));
    const uint32_t room = static_cast<uint32_t>(std::stoul(json_field(made, "room_id")));
    const std::string joined = body_of(from(given[1], "/pvp/join?uid=G&name=Guesty&room=" + std::to_string(room)));
    Peer peers[2] = {Peer(s.server->port()), Peer(s.server->port())};
    const uint32_t tokens[2] = {static_cast<uint32_t>(std::stoul(json_field(made, "token"))),
                                static_cast<uint32_t>(std::stoul(json_field(joined, "token")))};
    for (int i = 0; i < 2; ++i) {
      p::close_socket(peers[i].s);
      peers[i].s = p::open_socket(AF_INET, p::SocketKind::Datagram);
      p::SocketAddress at;
      p::ipv4_address(binds[i], 0, at);
      ASSERT_TRUE(p::bind_socket(peers[i].s, at));
      p::set_nonblocking(peers[i].s, true);
      peers[i].room = room;
      peers[i].slot = static_cast<uint8_t>(i + 1);
      peers[i].token = tokens[i];
    }
    if (c.bound) {
      for (int round = 0; round < 2; ++round) {
        peers[0].send(PKT_BIND);
        peers[1].send(PKT_BIND);
        s.passes(3);
      }
      ASSERT_TRUE(s.server->battle().lobby().find_room(room)->started);
      peers[0].take();
      peers[1].take();
    }
    const std::string uid = c.slot == 0 ? "H" : "G";
    const std::string target = c.ask == Ask::Leave
                                   ? "/pvp/leave?room=" + std::to_string(room) + "&token=" + std::to_string(tokens[c.slot])
                                   : "/pvp/create?uid=" + uid + "&token=" + std::to_string(tokens[c.slot]);
    const std::string home = c.bound ? binds[c.slot] : given[c.slot];
    const std::string elsewhere[] = {stranger, c.bound ? given[c.slot] : binds[c.slot], given[1 - c.slot]};
    uint64_t refusals = 0;
    for (const std::string& source : elsewhere) {
      SCOPED_TRACE("from " + source);
      const std::string answer = from(source, target);
      // A refused create is a busy uid's; a refused leave says why.
      EXPECT_EQ(answer.rfind(c.ask == Ask::Create ? "HTTP/1.1 409 " : "HTTP/1.1 403 ", 0), 0u) << answer;
      EXPECT_EQ(body_of(answer), c.ask == Ask::Create ? "{\"ok\":false,\"error\":\"uid_busy\"}"
                                                      : "{\"ok\":false,\"error\":\"wrong_address\"}");
      const auto kept = s.server->battle().lobby().find_room(room);
      ASSERT_TRUE(kept.has_value()) << "the room was ended";
      EXPECT_TRUE(kept->slots[0].in_use && kept->slots[1].in_use);
      EXPECT_EQ(s.server->battle().lobby().foreign_request_refusals(), ++refusals);
      EXPECT_EQ(s.server->battle().room_count(), 1u) << "no room was made";
    }
    s.passes(3);
    later_copies(s);
    EXPECT_TRUE(peers[0].take().empty()) << "nobody was told of a leave";
    EXPECT_TRUE(peers[1].take().empty()) << "nobody was told of a leave";
    // From the token's own host the request is taken.
    const std::string taken = from(home, target);
    EXPECT_EQ(taken.rfind("HTTP/1.1 200 ", 0), 0u) << taken;
    const std::string answer = body_of(taken);
    if (c.ask == Ask::Leave) {
      EXPECT_EQ(answer, "{\"ok\":true}");
    }
    EXPECT_EQ(json_field(answer, "ok"), "true") << answer;
    EXPECT_FALSE(s.server->battle().lobby().find_room(room)) << "the room is still there";
    EXPECT_EQ(s.server->battle().room_count(), c.ask == Ask::Create ? 1u : 0u);
    EXPECT_EQ(s.server->battle().lobby().foreign_request_refusals(), refusals);
    if (c.bound) {
      // The one left behind is told (a create tells both: it closes the room).
      s.passes(3);
      later_copies(s);
      const int other = 1 - c.slot;
      EXPECT_EQ(kinds(peers[other].take()), (Bytes(kLeaveSends, PKT_LEAVE)));
    }
  }
}

TEST(ServerRelay, StoredInputsAreBounded) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  Peer host(s.server->port());
  take_host_slot(s, host, "/pvp/create?uid=H");
  const uint32_t words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (uint32_t turn = 7; turn < 3000; turn += 8) {
    host.send(PKT_INPUTS, turn, encode_input_batch(1, words, 8));
    if (turn % 256 == 7) s.passes(1);
  }
  s.passes(3);
  auto room = s.server->battle().lobby().find_room(host.room);
  ASSERT_TRUE(room.has_value());
  EXPECT_EQ(room->slots[0].inputs.size(), server::kServerInputLimit);
  EXPECT_EQ(room->slots[0].inputs.newest_key() & 0xFFFFFFFFu, 2999u);  // the newest are kept
  for (uint32_t turn = 0; turn < 3000; ++turn)
    EXPECT_EQ(room->slots[0].inputs.find(input_key(1, turn)) != nullptr, turn >= 3000 - server::kServerInputLimit)
        << turn;
}

// Guessing a slot's token: after the limit of wrong tokens in a window, the
// source's datagrams are not even looked at, the right token included,
// until the window has passed; other sources are not held back.
TEST(ServerRelay, WrongTokensAreLimitedPerSource) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  Peer host(s.server->port());
  take_host_slot(s, host, "/pvp/create?uid=H");
  Peer second(s.server->port());
  take_host_slot(s, second, "/pvp/create?uid=H2");
  Peer thief(s.server->port());
  thief.room = host.room;
  thief.slot = 1;
  for (uint32_t i = 1; i <= kWrongTokenLimit; ++i) {
    thief.token = host.token ^ (i << 20);
    thief.send(PKT_PING, i);
  }
  s.passes(3);
  thief.token = host.token;
  thief.send(PKT_PING, 1);
  thief.room = second.room;  // held for every room
  thief.token = second.token;
  thief.send(PKT_PING, 1);
  s.passes(3);
  EXPECT_TRUE(thief.take().empty());
  // Another address (the same host, another loopback address) is served.
  Peer other(s.server->port());
  p::close_socket(other.s);
  other.s = p::open_socket(AF_INET, p::SocketKind::Datagram);
  p::SocketAddress from;
  p::ipv4_address("127.0.0.2", 0, from);
  ASSERT_TRUE(p::bind_socket(other.s, from));
  p::set_nonblocking(other.s, true);
  other.room = host.room;
  other.slot = 1;
  other.token = host.token;
  other.send(PKT_PING, 5);
  s.passes(3);
  EXPECT_EQ(kinds(other.take()), (Bytes{PKT_PONG}));
  // After the window the first source is heard again (by the second room:
  // the first one's slot is the other address's now).
  s.now += kWrongTokenWindowMs;
  thief.send(PKT_PING, 2);
  s.passes(3);
  EXPECT_EQ(kinds(thief.take()), (Bytes{PKT_PONG}));
}

// Datagrams forged with the player's own address and port and wrong tokens
// never hold back the player's right ones; a source that has failed too
// often is not let in by the right token either.
TEST(ServerRelay, ForgedSourceOfThePlayerItself) {
  struct Sink : DatagramSink {
    void send_datagram(const p::SocketAddress& to, const uint8_t* data, size_t size) override {
      TvrpHeader h;
      if (decode_packet_header(data, size, h, nullptr)) sent.emplace_back(to, h);
    }
    std::vector<std::pair<p::SocketAddress, TvrpHeader>> sent;
  } sink;
  int64_t now = 5000;
  RelayLobby lobby([&now] { return now; });
  lobby.set_sink(&sink);
  lobby.set_owner_rules(16, 2);
  HttpResponse r;
  lobby.handle_http(r, "POST", "/pvp/create?uid=P", {}, "\x7f\x00\x00\x01");
  const std::string body(r.body.begin(), r.body.end());
  const uint32_t room = static_cast<uint32_t>(std::stoul(json_field(body, "room_id")));
  const uint32_t token = static_cast<uint32_t>(std::stoul(json_field(body, "token")));
  auto datagram = [&](uint8_t kind, uint32_t with_token, uint32_t seq, const p::SocketAddress& from) {
    TvrpHeader h;
    h.kind = kind;
    h.slot = 1;
    h.room_id = room;
    h.token = with_token;
    h.seq = seq;
    const Bytes d = encode_packet(h, nullptr, 0);
    sink.sent.clear();
    lobby.handle_datagram(d.data(), d.size(), from);
    return sink.sent.size() == 1 && sink.sent[0].first.same_endpoint(from) ? sink.sent[0].second.kind : 0;
  };
  p::SocketAddress player, other;
  p::ipv4_address("127.0.0.1", 5000, player);
  p::ipv4_address("127.0.0.1", 5001, other);
  EXPECT_EQ(datagram(PKT_BIND, token, 0, player), PKT_BIND_ACK);
  for (uint32_t i = 1; i <= 3 * kWrongTokenLimit; ++i) EXPECT_EQ(datagram(PKT_PING, token ^ (i << 8), i, player), 0);
  EXPECT_EQ(datagram(PKT_PING, token, 1, player), PKT_PONG);
  // Another port that has tried too many tokens is not let in by the right one.
  for (uint32_t i = 1; i <= kWrongTokenLimit; ++i) EXPECT_EQ(datagram(PKT_PING, token ^ (i << 8), i, other), 0);
  EXPECT_EQ(datagram(PKT_PING, token, 2, other), 0);
  EXPECT_EQ(datagram(PKT_PING, token, 3, player), PKT_PONG);  // the slot still answers where it was
  EXPECT_EQ(lobby.foreign_address_drops(), 0u) << "a held source is not read";
  // Past the window the other port is read again, and is a stranger to the slot.
  now += kWrongTokenWindowMs;
  EXPECT_EQ(datagram(PKT_PING, token, 4, other), 0);
  EXPECT_EQ(lobby.foreign_address_drops(), 1u);
  lobby.set_sink(nullptr);
}

// A leave is said in more than one datagram, however it comes about, and
// its datagrams apart in time: with any one of the datagrams to the player
// left behind lost, or every one of a burst of loss as long as the issue's
// from the first on, the player still hears that its room is gone.
TEST(ServerRelay, ALeaveIsHeardWithOneOfItsDatagramsLost) {
  // Drops the `drop`-th datagram sent to `watched`, and every one sent to
  // it while the clock is inside [burst_from, burst_until).
  struct LossySink : DatagramSink {
    void send_datagram(const p::SocketAddress& to, const uint8_t* data, size_t size) override {
      if (!to.same_endpoint(watched) || seen++ == drop) return;
      if (*clock >= burst_from && *clock < burst_until) return;
      TvrpHeader h;
      if (decode_packet_header(data, size, h, nullptr)) got.push_back(h);
    }
    const int64_t* clock = nullptr;
    p::SocketAddress watched;
    int drop = -1, seen = 0;
    int64_t burst_from = -1, burst_until = -1;
    std::vector<TvrpHeader> got;
  };
  // The burst that took both copies when they went together.
  constexpr int64_t kBurstMs = 500;
  enum class Way { Request, Datagram, SilentPeer, ClosingCreate };
  const struct {
    Way way;
    const char* name;
  } ways[] = {{Way::Request, "leave request"},
              {Way::Datagram, "leave datagrams"},
              {Way::SilentPeer, "silent peer"},
              {Way::ClosingCreate, "create that closes the room"}};
  const std::string local("\x7f\x00\x00\x01", 4);
  for (const auto& way : ways) {
    // Each datagram lost in turn, then a burst from the first on.
    for (int drop = 0; drop <= kLeaveSends; ++drop) {
      const bool burst = drop == kLeaveSends;
      SCOPED_TRACE(std::string(way.name) + (burst ? ", a burst lost" : ", datagram " + std::to_string(drop) + " lost"));
      int64_t now = 5000;
      RelayLobby lobby([&now] { return now; });
      LossySink sink;
      sink.clock = &now;
      lobby.set_sink(&sink);
      lobby.set_owner_rules(16, 2);
      HttpResponse r;
      auto ask = [&](const std::string& target) {
        lobby.handle_http(r, "POST", target, {}, local);
        return std::string(r.body.begin(), r.body.end());
      };
      const std::string created = ask("/pvp/create?uid=H");
      const uint32_t room = static_cast<uint32_t>(std::stoul(json_field(created, "room_id")));
      const uint32_t tokens[2] = {static_cast<uint32_t>(std::stoul(json_field(created, "token"))),
                                  static_cast<uint32_t>(std::stoul(json_field(
                                      ask("/pvp/join?uid=G&room=" + std::to_string(room)), "token")))};
      p::SocketAddress at[2];
      p::ipv4_address("127.0.0.1", 5001, at[0]);
      p::ipv4_address("127.0.0.1", 5002, at[1]);
      auto send = [&](int slot, uint8_t kind) {
        const Bytes d = slot_datagram(kind, static_cast<uint8_t>(slot + 1), room, tokens[slot], 0, 0, {});
        lobby.handle_datagram(d.data(), d.size(), at[slot]);
      };
      for (int i = 0; i < 2; ++i) send(0, PKT_BIND), send(1, PKT_BIND);
      ASSERT_TRUE(lobby.find_room(room)->started);
      // The host is the one left behind, except where the host's own create
      // ends the room: then the guest is.
      const int told = way.way == Way::ClosingCreate ? 1 : 0;
      sink.watched = at[told];
      // The silent peer's room ends a millisecond after the clock is read.
      const int64_t ends_at = now + (way.way == Way::SilentPeer ? kSilentSlotMs + 1 : 0);
      if (burst) {
        sink.burst_from = ends_at;
        sink.burst_until = ends_at + kBurstMs;
      } else {
        sink.drop = drop;
      }
      switch (way.way) {
        case Way::Request:
          ask("/pvp/leave?room=" + std::to_string(room) + "&token=" + std::to_string(tokens[1]));
          break;
        case Way::Datagram:
          // As a leaving client says it; its later copies find no room.
          for (int i = 0; i < kLeaveSends; ++i) send(1, PKT_LEAVE);
          break;
        case Way::SilentPeer:
          now += kSilentSlotMs;
          send(0, PKT_PING);
          sink.got.clear();
          sink.seen = 0;
          now += 1;
          lobby.sweep();
          break;
        case Way::ClosingCreate:
          ask("/pvp/create?uid=H&token=" + std::to_string(tokens[0]));
          break;
      }
      EXPECT_FALSE(lobby.find_room(room)) << "the room is still there";
      // The loop's turns for two seconds.
      for (int turn = 0; turn < 200; ++turn) {
        now += 10;
        lobby.send_due_copies();
      }
      EXPECT_EQ(sink.seen, kLeaveSends) << "every copy was sent";
      ASSERT_FALSE(sink.got.empty()) << "no leave reached the player left behind";
      for (const TvrpHeader& h : sink.got) {
        EXPECT_EQ(h.kind, PKT_LEAVE);
        EXPECT_EQ(h.room_id, room);
        EXPECT_EQ(h.token, tokens[told]);
        EXPECT_EQ(h.slot, 2 - told);  // the slot that went
      }
      lobby.set_sink(nullptr);
    }
  }
}

TEST(ServerRelay, TwoPlayersBindStartAndExchange) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  Peer host(s.server->port()), guest(s.server->port());
  seat_pair(s, host, guest);

  // A bare connectivity check needs no room.
  Peer probe(s.server->port());
  probe.send(PKT_PING, 77, {}, 5);
  host.send(PKT_BIND);
  s.passes(3);
  auto got = probe.take();
  ASSERT_EQ(kinds(got), (Bytes{PKT_PONG}));
  EXPECT_EQ(got[0].first.seq, 77u);
  EXPECT_EQ(got[0].first.ack, 5u);
  got = host.take();
  ASSERT_EQ(kinds(got), (Bytes{PKT_BIND_ACK}));
  EXPECT_EQ(got[0].first.flags, 2);
  EXPECT_EQ(got[0].first.seq & 1, 1u);  // the room seed is odd

  // An address seen once gets back no more bytes than it sent: the guest's
  // first bind is answered by the 28-byte acknowledgement alone, its START
  // (which carries a name) waits for the next bind, as the game sends them.
  guest.send(PKT_BIND);
  s.passes(3);
  auto h = host.take(), g = guest.take();
  ASSERT_EQ(kinds(h), (Bytes{PKT_START}));
  ASSERT_EQ(kinds(g), (Bytes{PKT_BIND_ACK}));
  EXPECT_EQ(g[0].second.size(), 0u);
  host.send(PKT_BIND);  // the host's address is seen twice now
  guest.send(PKT_BIND);
  s.passes(3);
  h = host.take();
  g = guest.take();
  // Each bind while both are bound starts both again.
  ASSERT_EQ(kinds(h), (Bytes{PKT_BIND_ACK, PKT_START, PKT_START}));
  ASSERT_EQ(kinds(g), (Bytes{PKT_START, PKT_BIND_ACK, PKT_START}));
  h.erase(h.begin());
  g.erase(g.begin());
  EXPECT_EQ(std::string(h[0].second.begin(), h[0].second.end()), "Guesty");
  EXPECT_EQ(std::string(g[1].second.begin(), g[1].second.end()), "Hosty");
  EXPECT_EQ(h[0].first.token, host.token);
  EXPECT_EQ(g[1].first.token, guest.token);

  // Inputs pass to the peer with the peer's own token in them.
  const uint32_t words[3] = {0x30, 0x20, 0x10};
  host.send(PKT_INPUTS, 2, encode_input_batch(1, words, 3));
  s.passes(3);
  g = guest.take();
  ASSERT_EQ(kinds(g), (Bytes{PKT_INPUTS}));
  EXPECT_EQ(g[0].first.token, guest.token);
  EXPECT_EQ(g[0].first.slot, 1);
  EXPECT_EQ(g[0].first.seq, 2u);

  // The guest missed turn 0 to 2 of round 1: the relay hands them again.
  guest.send(PKT_INPUT_ACK, 0, {}, 1);
  s.passes(3);
  g = guest.take();
  ASSERT_EQ(kinds(g), (Bytes{PKT_INPUTS}));
  EXPECT_EQ(g[0].first.seq, 2u);
  EXPECT_EQ(kinds(host.take()), (Bytes{PKT_INPUT_ACK}));

  // A wrong token or a bad datagram changes nothing.
  Peer thief(s.server->port());
  thief.room = host.room;
  thief.slot = 1;
  thief.token = host.token ^ 0x100;
  thief.send(PKT_DATA);
  thief.send_raw(Bytes(27, 'T'));
  s.passes(3);
  EXPECT_TRUE(thief.take().empty());
  EXPECT_TRUE(guest.take().empty());

  // Leaving reaches the other player, said more than once, and the room is gone.
  guest.send(PKT_LEAVE);
  s.passes(3);
  later_copies(s);
  h = host.take();
  ASSERT_EQ(kinds(h), (Bytes(kLeaveSends, PKT_LEAVE)));
  for (auto& [leave, b] : h) EXPECT_EQ(leave.token, host.token);
  EXPECT_EQ(s.server->battle().room_count(), 0u);
}

// A burst of several receive batches reaches the peer whole and in order.
TEST(ServerRelay, BurstsPassWholeAndInOrder) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  Peer host(s.server->port()), guest(s.server->port());
  seat_and_bind_pair(s, host, guest);
  constexpr uint32_t kBurst = 3 * server::kUdpReceiveBatch + 5;
  for (uint32_t i = 0; i < kBurst; ++i) host.send(PKT_DATA, i);
  s.passes(1);  // one pass reads them all
  const auto got = guest.take();
  ASSERT_EQ(got.size(), kBurst);
  for (uint32_t i = 0; i < kBurst; ++i) {
    EXPECT_EQ(got[i].first.kind, PKT_DATA);
    EXPECT_EQ(got[i].first.seq, i);
    EXPECT_EQ(got[i].first.token, guest.token);
  }
}

// A slot stays at the address it bound from: its token from a stranger's
// address is dropped and counted, and changes nothing of the room, whatever
// its kind and however long the slot has been silent.
TEST(ServerRelay, ASlotsTokenFromAStrangersAddressChangesNothing) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  Peer host(s.server->port()), guest(s.server->port());
  seat_and_bind_pair(s, host, guest);
  const uint64_t guest_bound_at = s.now;
  const auto before = s.server->battle().lobby().find_room(host.room);
  ASSERT_TRUE(before.has_value());
  ASSERT_TRUE(before->started);

  Peer stranger(s.server->port());
  stranger.room = guest.room;
  stranger.slot = guest.slot;
  stranger.token = guest.token;
  const uint32_t words[2] = {7, 9};
  const struct {
    uint8_t kind;
    Bytes payload;
  } forged[] = {
      {PKT_BIND, {}},
      {PKT_PING, {}},
      {PKT_DATA, {1, 2, 3}},
      {PKT_TURN_ACK, {}},
      {PKT_INPUTS, encode_input_batch(1, words, 2)},
      {PKT_INPUT_ACK, {}},
      {PKT_COMMIT, Bytes(kCommitBaseSize, 0)},
      {PKT_BUILD_SYNC, encode_fighter_build(FighterBuild{})},
      {PKT_MATCH_END, {}},
      {PKT_LEAVE, {}},
  };
  uint64_t sent = 0;
  for (const auto& f : forged) {
    s.now += 100;  // the host is heard all along; the guest's address not since its bind
    host.send(PKT_PING);
    stranger.send(f.kind, 1, f.payload, 1);
    ++sent;
    s.passes(3);
    EXPECT_TRUE(stranger.take().empty()) << int(f.kind);
    EXPECT_EQ(kinds(host.take()), (Bytes{PKT_PONG})) << int(f.kind);
    EXPECT_TRUE(guest.take().empty()) << int(f.kind);
    const auto room = s.server->battle().lobby().find_room(host.room);
    ASSERT_TRUE(room.has_value()) << "a forged leave removed the room";
    const RoomSlot& g = room->slots[1];
    EXPECT_TRUE(g.address.same_endpoint(before->slots[1].address)) << int(f.kind);
    EXPECT_EQ(g.last_seen, static_cast<int64_t>(guest_bound_at)) << int(f.kind);
    EXPECT_FALSE(g.has_commit);
    EXPECT_FALSE(g.has_build);
    EXPECT_EQ(g.inputs.size(), 0u);
    EXPECT_EQ(room->ended, 0);
  }
  EXPECT_EQ(s.server->battle().lobby().foreign_address_drops(), sent);

  // The host's traffic still reaches the guest where it bound.
  host.send(PKT_DATA, 5);
  s.passes(3);
  EXPECT_TRUE(stranger.take().empty());
  auto g = guest.take();
  ASSERT_EQ(kinds(g), (Bytes{PKT_DATA}));
  EXPECT_EQ(g[0].first.seq, 5u);

  // The log tells the drops once, at the next sweep.
  s.now += server::kSweepPeriodMs;
  s.passes(2);
  const std::string line = "Relay dropped " + std::to_string(sent) + " datagrams that bore a slot's token";
  EXPECT_NE(s.out.str().find(line), std::string::npos) << s.out.str();

  // Silent up to the sweep's limit, the guest still holds its slot: the
  // stranger's copies and a leave made of them take nothing, the host's
  // traffic goes where the guest bound, and the guest goes on from there.
  s.now = guest_bound_at + kSilentSlotMs;
  host.send(PKT_PING);
  stranger.send(PKT_DATA, 1);
  stranger.send(PKT_LEAVE);
  s.passes(3);
  EXPECT_EQ(kinds(host.take()), (Bytes{PKT_PONG}));
  EXPECT_TRUE(stranger.take().empty());
  EXPECT_EQ(s.server->battle().lobby().foreign_address_drops(), sent + 2);
  host.send(PKT_DATA, 6);
  s.passes(3);
  EXPECT_TRUE(stranger.take().empty());
  g = guest.take();
  ASSERT_EQ(kinds(g), (Bytes{PKT_DATA}));
  EXPECT_EQ(g[0].first.seq, 6u);
  guest.send(PKT_DATA, 7);
  s.passes(3);
  auto h = host.take();
  ASSERT_EQ(kinds(h), (Bytes{PKT_DATA}));
  EXPECT_EQ(h[0].first.seq, 7u);
}

TEST(ServerRelay, LoopSweepsOnItsOwnPeriod) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  Peer host(s.server->port());
  take_host_slot(s, host, "/pvp/create?uid=ALONE");
  host.send(PKT_BIND);
  s.passes(3);
  host.take();
  // A host alone stays 30,000 ms after its last datagram, not one more.
  s.now += 30000;
  s.passes(2);
  EXPECT_EQ(s.server->battle().room_count(), 1u);
  s.now += 1001;  // past the host's limit and a sweep period
  s.passes(2);
  EXPECT_EQ(s.server->battle().room_count(), 0u);
  later_copies(s);
  EXPECT_EQ(kinds(host.take()), (Bytes(kLeaveSends, PKT_LEAVE)));
}


// The relay on threads of its own, each on a socket of the one port: every
// pair's datagrams arrive whole and in the order they were sent, while the
// loop that serves the lobby does not run at all.
TEST(ServerRelay, ThreadsKeepEachPairsDatagramsInOrder) {
  LoopServer s(true, [](server::ServerOptions& o) { o.relay_threads = 3; });
  ASSERT_TRUE(s.started);
  constexpr int kRooms = 12;
  constexpr uint32_t kSends = 200;
  std::vector<std::unique_ptr<Peer>> players;
  for (int r = 0; r < kRooms; ++r) {
    const std::string n = std::to_string(r);
    const std::string c = body_of(post(s, "/pvp/create?uid=H" + n + "&game=vyr"));
    const std::string j = body_of(post(s, "/pvp/join?uid=G" + n + "&room=" + json_field(c, "room_id")));
    for (const std::string* answer : {&c, &j}) {
      players.push_back(std::make_unique<Peer>(s.server->port()));
      players.back()->room = static_cast<uint32_t>(std::stoul(json_field(c, "room_id")));
      players.back()->token = static_cast<uint32_t>(std::stoul(json_field(*answer, "token")));
      players.back()->slot = answer == &c ? 1 : 2;
    }
  }
  // Bound and started with no pass of the loop.
  std::vector<bool> started(players.size(), false);
  for (int round = 0; round < 200 && std::count(started.begin(), started.end(), true) < int(players.size()); ++round) {
    for (size_t i = 0; i < players.size(); ++i) {
      if (!started[i]) players[i]->send(PKT_BIND);
    }
    p::sleep_ms(10);
    for (size_t i = 0; i < players.size(); ++i)
      for (const auto& [h, b] : players[i]->take()) started[i] = started[i] || h.kind == PKT_START;
  }
  ASSERT_EQ(std::count(started.begin(), started.end(), true), int(players.size()));

  std::vector<std::vector<uint32_t>> got(players.size());
  auto collect = [&] {
    for (size_t i = 0; i < players.size(); ++i)
      for (const auto& [h, b] : players[i]->take())
        if (h.kind == PKT_INPUTS) got[i].push_back(h.seq);
  };
  for (uint32_t seq = 0; seq < kSends; seq += 10) {
    for (uint32_t k = seq; k < seq + 10; ++k) {
      for (auto& pl : players) {
        const uint32_t word = k;
        pl->send(PKT_INPUTS, k, encode_input_batch(1, &word, 1));
      }
    }
    p::sleep_ms(2);
    collect();
  }
  for (int wait = 0; wait < 200; ++wait) {
    bool all = true;
    for (const auto& g : got) all = all && g.size() == kSends;
    if (all) break;
    p::sleep_ms(10);
    collect();
  }
  std::vector<uint32_t> every(kSends);
  for (uint32_t k = 0; k < kSends; ++k) every[k] = k;
  for (size_t i = 0; i < players.size(); ++i) EXPECT_EQ(got[i], every) << "player " << i;
  s.server->shutdown();
}


// The listing kept between requests follows every change of the open rooms:
// a create, a join, a leave, a replacing create and the sweep, for every
// game's listing and the one of all games.
TEST(ServerLobby, KeptListingFollowsEveryChange) {
  int64_t now = 1000;
  RelayLobby lobby([&now] { return now; });
  HttpResponse r;
  auto ask = [&](const std::string& method, const std::string& target) {
    lobby.handle_http(r, method, target, {});
    return std::string(r.body.begin(), r.body.end());
  };
  auto ids = [&](const std::string& game) {
    const std::string body = ask("GET", "/pvp/rooms?game=" + game);
    std::vector<std::string> out;
    for (size_t at = body.find("\"room_id\":"); at != std::string::npos; at = body.find("\"room_id\":", at + 1))
      out.push_back(body.substr(at + 10, body.find(',', at) - at - 10));
    return out;
  };
  using Ids = std::vector<std::string>;
  auto expect = [&](const char* step, const Ids& all, const Ids& qeb, const Ids& vyr) {
    // Each asked twice: the second answer is the kept one.
    for (int twice = 0; twice < 2; ++twice) {
      EXPECT_EQ(ids("all"), all) << step;
      EXPECT_EQ(ids("qeb"), qeb) << step;
      EXPECT_EQ(ids("vyr"), vyr) << step;
    }
  };
  expect("empty", {}, {}, {});
  ask("POST", "/pvp/create?uid=A&game=qeb");
  ask("POST", "/pvp/create?uid=B&game=vyr");
  const std::string c = ask("POST", "/pvp/create?uid=C&game=qeb");
  expect("three created", {"1001", "1002", "1003"}, {"1001", "1003"}, {"1002"});
  ask("POST", "/pvp/join?uid=D&room=1001");
  expect("one joined", {"1002", "1003"}, {"1003"}, {"1002"});
  ask("POST", "/pvp/leave?room=1003&token=" + json_field(c, "token"));
  expect("one left", {"1002"}, {}, {"1002"});
  ask("POST", "/pvp/create?uid=B&game=qeb");  // replaces B's room
  expect("one replaced", {"1004"}, {"1004"}, {});
  now += kLonelyHostMs + 1;
  lobby.sweep();
  expect("all swept", {}, {}, {});
}

// A sink that records what it is given and, while `hold` is set, stops the
// first send inside it until let go, with the room's lock held as a relay
// thread holds it while it forwards.
struct HoldingSink : DatagramSink {
  void send_datagram(const p::SocketAddress& to, const uint8_t* data, size_t size) override {
    TvrpHeader h;
    if (decode_packet_header(data, size, h, nullptr)) {
      std::lock_guard lock(mutex);
      sent.emplace_back(to, h);
    }
    if (hold.exchange(false)) {
      inside.set_value();
      released.wait();
    }
  }
  std::vector<TvrpHeader> headers() {
    std::lock_guard lock(mutex);
    std::vector<TvrpHeader> out;
    for (auto& [to, h] : sent) out.push_back(h);
    return out;
  }
  std::mutex mutex;
  std::vector<std::pair<p::SocketAddress, TvrpHeader>> sent;
  std::atomic<bool> hold{false};
  std::promise<void> inside;
  std::shared_future<void> released;
};

// Relay threads on one lobby: while one is stopped inside a room (in the
// middle of a forward), another's datagrams for another room pass and the
// lobby answers, and a leave of the busy room waits until the thread is out
// of it, so that the room is never removed under it.
TEST(ServerRelay, ABusyRoomHoldsUpNeitherOtherRoomsNorTheLobby) {
  struct Shared {
    RelayLobby lobby;
    HoldingSink first, second;
    std::promise<void> release;
    struct Player {
      uint32_t room = 0, token = 0;
      uint8_t slot = 0;
      p::SocketAddress at;
    };
    std::vector<Player> players;
    Bytes datagram(size_t player, uint8_t kind, uint32_t seq) const {
      TvrpHeader h;
      h.kind = kind;
      h.slot = players[player].slot;
      h.room_id = players[player].room;
      h.token = players[player].token;
      h.seq = seq;
      const uint32_t word = seq;
      const Bytes inputs = encode_input_batch(1, &word, 1);
      return kind == PKT_INPUTS ? encode_packet(h, inputs.data(), inputs.size()) : encode_packet(h, nullptr, 0);
    }
    void relay(size_t player, uint8_t kind, uint32_t seq, DatagramSink* sink) {
      const Bytes d = datagram(player, kind, seq);
      DatagramView view{d.data(), d.size(), &players[player].at};
      lobby.handle_datagrams(&view, 1, sink);
    }
  };
  auto s = std::make_shared<Shared>();  // outlives a thread left hanging
  s->first.released = s->release.get_future().share();
  s->second.released = s->first.released;
  HttpResponse r;
  auto text = [&r] { return std::string(r.body.begin(), r.body.end()); };
  for (int room = 0; room < 2; ++room) {
    const std::string n = std::to_string(room);
    s->lobby.handle_http(r, "POST", "/pvp/create?uid=H" + n, {});
    const std::string created = text();
    const uint32_t id = static_cast<uint32_t>(std::stoul(json_field(created, "room_id")));
    s->lobby.handle_http(r, "POST", "/pvp/join?uid=G" + n + "&room=" + std::to_string(id), {});
    for (const std::string& answer : {created, text()}) {
      Shared::Player pl;
      pl.room = id;
      pl.token = static_cast<uint32_t>(std::stoul(json_field(answer, "token")));
      pl.slot = static_cast<uint8_t>(s->players.size() % 2 + 1);
      p::ipv4_address("127.0.0.1", static_cast<uint16_t>(6000 + s->players.size()), pl.at);
      s->players.push_back(pl);
    }
  }
  for (size_t i = 0; i < s->players.size(); ++i) s->relay(i, PKT_BIND, 0, &s->second);
  ASSERT_EQ(s->lobby.room_count(), 2u);
  const std::string leave_first = "/pvp/leave?room=" + std::to_string(s->players[0].room) +
                                  "&token=" + std::to_string(s->players[0].token);

  // The first room's host's inputs, stopped in the forward to its guest.
  s->first.hold = true;
  std::future<void> inside = s->first.inside.get_future();
  std::thread busy([s] { s->relay(0, PKT_INPUTS, 7, &s->first); });
  ASSERT_EQ(inside.wait_for(std::chrono::seconds(10)), std::future_status::ready);

  // The second room's datagrams and the lobby go on meanwhile.
  const size_t before = s->second.headers().size();
  EXPECT_TRUE(ends_within([s] { s->relay(2, PKT_INPUTS, 9, &s->second); }, std::chrono::seconds(10)))
      << "another room's datagram waited for the busy room";
  const auto passed = s->second.headers();
  ASSERT_EQ(passed.size(), before + 1);
  EXPECT_EQ(passed.back().kind, PKT_INPUTS);
  EXPECT_EQ(passed.back().room_id, s->players[3].room);
  EXPECT_EQ(passed.back().token, s->players[3].token);
  EXPECT_TRUE(ends_within([s] {
    HttpResponse status;
    s->lobby.handle_http(status, "GET", "/pvp/status", {});
  }, std::chrono::seconds(10))) << "the lobby waited for the busy room";

  // A leave of the busy room is not done while the relay thread is inside.
  auto left = std::make_shared<std::promise<void>>();
  std::future<void> leave_done = left->get_future();
  std::thread leaver([s, left, leave_first] {
    HttpResponse answer;
    s->lobby.handle_http(answer, "GET", leave_first, {});
    left->set_value();
  });
  EXPECT_EQ(leave_done.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
      << "the room was removed while a relay thread was inside it";
  s->release.set_value();
  busy.join();
  leaver.join();
  EXPECT_EQ(s->lobby.room_count(), 1u);
  EXPECT_FALSE(s->lobby.find_room(s->players[0].room));
  const auto forwarded = s->first.headers();
  ASSERT_FALSE(forwarded.empty());
  EXPECT_EQ(forwarded.front().kind, PKT_INPUTS);
  EXPECT_EQ(forwarded.front().seq, 7u);

  // A PKT_LEAVE on a relay thread's path: the peer is told and the room goes.
  s->relay(3, PKT_LEAVE, 0, &s->second);
  EXPECT_EQ(s->lobby.room_count(), 0u);
  const auto told = s->second.headers();
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().kind, PKT_LEAVE);
  EXPECT_EQ(told.back().token, s->players[2].token);
  const size_t after_leave = told.size();
  s->relay(2, PKT_INPUTS, 10, &s->second);
  EXPECT_EQ(s->second.headers().size(), after_leave) << "a left room still relayed";
}

// The relay's sockets of one port, steered by room: each room's datagrams,
// whoever sends them, reach the one socket of its id, and a datagram too
// short to hold an id reaches the first.
TEST(ServerRelay, SteeringSendsEachRoomToOneSocket) {
  constexpr size_t kSockets = 4;
  std::vector<p::socket_t> group;
  uint16_t port = 0;
  for (size_t i = 0; i < kSockets; ++i) {
    p::socket_t u = p::open_socket(AF_INET, p::SocketKind::Datagram);
    int one = 1;
    ASSERT_EQ(::setsockopt(u, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one), 0);
    p::SocketAddress at;
    p::ipv4_address("127.0.0.1", port, at);
    ASSERT_TRUE(p::bind_socket(u, at));
    p::set_nonblocking(u, true);
    port = p::local_port(u);
    group.push_back(u);
  }
  if (!server::steer_relay_by_room(group[1], kSockets)) {
    for (p::socket_t u : group) p::close_socket(u);
    GTEST_SKIP() << "the system refuses a steering program; the relay keeps the system's hash";
  }
  std::vector<std::unique_ptr<Peer>> senders;
  for (int i = 0; i < 3; ++i) senders.push_back(std::make_unique<Peer>(port));
  // Ids of every remainder, with bytes above the lowest set.
  const std::vector<uint32_t> rooms = {1001, 1002, 1003, 1004, 0x12345678, 0xFFFFFFFF, 4, 0x01000002};
  std::map<uint32_t, size_t> sent;
  for (uint32_t room : rooms) {
    for (auto& sender : senders) {
      sender->room = room;
      sender->slot = 1;
      sender->send(PKT_INPUTS, room);
      ++sent[room];
    }
  }
  senders[0]->send_raw(Bytes{'T', 'V', 'R', 'P', 1});
  std::map<uint32_t, size_t> got;
  size_t short_ones = 0;
  for (int wait = 0; wait < 200; ++wait) {
    for (size_t i = 0; i < kSockets; ++i) {
      uint8_t buf[1500];
      for (long n; (n = p::recv_datagram(group[i], buf, sizeof buf)) > 0;) {
        if (n < 12) {
          EXPECT_EQ(i, 0u) << "a short datagram";
          ++short_ones;
          continue;
        }
        const uint32_t room = uint32_t(buf[8]) << 24 | uint32_t(buf[9]) << 16 | uint32_t(buf[10]) << 8 | buf[11];
        EXPECT_EQ(i, room % kSockets) << "room " << room;
        ++got[room];
      }
    }
    if (got == sent && short_ones == 1) break;
    p::sleep_ms(5);
  }
  EXPECT_EQ(got, sent);
  EXPECT_EQ(short_ones, 1u);
  for (p::socket_t u : group) p::close_socket(u);
}

}  // namespace
}  // namespace tovra::test
