// The server under hostile loopback clients: slow senders, forged
// datagrams, one client filling the lobby, a uid used from elsewhere and
// ambiguous framing must not lock a player out or store anything wrongly.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "net/http_client.h"
#include "peer.h"
#include "process.h"
#include "runtime/url.h"

namespace tovra::test {
namespace {

std::vector<std::string> serve_args(uint16_t port, const std::string& data_dir) {
  return {"--quiet", "--bind", "127.0.0.1", "--port", std::to_string(port), "--data-dir", data_dir};
}

std::string post_from(uint16_t port, const std::string& source, const std::string& target) {
  return raw_request(port, source, "POST " + target + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
}

int status_of(const std::string& response) {
  return response.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(response.c_str() + 9) : -1;
}

// Legitimate requests keep being answered quickly while 300 half-sent
// requests from 30 addresses are held open.
TEST(ServerAttacks, HalfSentRequestsDoNotLockOutOthers) {
  TempDir dir;
  const uint16_t port = free_port();
  ServerProcess s(serve_args(port, "d"), dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  std::vector<std::unique_ptr<Client>> slow;
  for (int a = 0; a < 30; ++a) {
    for (int i = 0; i < 10; ++i) {
      slow.push_back(std::make_unique<Client>(port, 0, "127.0.1." + std::to_string(10 + a)));
      ASSERT_TRUE(slow.back()->connected());
      slow.back()->send_some("POST /isr.php?ty=save HTTP/1.1\r\nContent-Length: 100\r\n\r\nab");
    }
  }
  platform::sleep_ms(100);  // every one accepted
  const int64_t began = platform::steady_ms();
  std::vector<int64_t> times;
  int answered = 0;
  // Bounded in count and in time (well inside the slow ones' lifetime).
  for (int i = 0; i < 200 && platform::steady_ms() - began < 3500; ++i) {
    const int64_t t0 = platform::steady_ms();
    const std::string r = raw_request(port, "127.0.0.1", "GET /health HTTP/1.1\r\n\r\n", 2000);
    times.push_back(platform::steady_ms() - t0);
    answered += r.find("\"service\":\"tovra_server\"") != std::string::npos;
  }
  ASSERT_GE(times.size(), 50u);
  EXPECT_EQ(answered, static_cast<int>(times.size()));
  // The slow ones were held all along, not dropped to make room.
  int dropped = 0;
  for (auto& c : slow) {
    c->read_available();
    dropped += c->closed();
  }
  EXPECT_EQ(dropped, 0);
  std::sort(times.begin(), times.end());
  const int64_t p99 = times[times.size() * 99 / 100];
  std::printf("health under 300 half-sent requests: %d of %zu answered, p50 %lld ms, p99 %lld ms\n", answered,
              times.size(),
              static_cast<long long>(times[times.size() / 2]), static_cast<long long>(p99));
  // The goal is 100 ms; the bound leaves room for a loaded, instrumented run.
  EXPECT_LT(p99, 400);
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

// Forged datagrams with wrong tokens from the player's address (other
// ports) at about 1,000 a second do not hold back the player's own.
TEST(ServerAttacks, ForgedTokensDoNotSilenceAPlayer) {
  TempDir dir;
  const uint16_t port = free_port();
  ServerProcess s(serve_args(port, "d"), dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  const std::string created = body_of(post_from(port, "127.0.0.1", "/pvp/create?uid=PLAYER&name=P"));
  ASSERT_EQ(json_field(created, "ok"), "true") << created;
  Peer player(port);
  player.room = static_cast<uint32_t>(std::stoul(json_field(created, "room_id")));
  player.token = static_cast<uint32_t>(std::stoul(json_field(created, "token")));
  player.slot = 1;
  player.send(PKT_BIND);
  bool bound = false;
  for (int i = 0; i < 200 && !bound; ++i) {
    for (auto& [h, b] : player.take()) bound = bound || h.kind == PKT_BIND_ACK;
    if (!bound) platform::sleep_ms(5);
  }
  ASSERT_TRUE(bound);

  std::atomic<bool> stop{false};
  std::atomic<int> forged{0};
  std::thread forger([&] {
    std::vector<std::unique_ptr<Peer>> sockets;
    for (int i = 0; i < 16; ++i) {
      sockets.push_back(std::make_unique<Peer>(port));
      sockets.back()->room = player.room;
      sockets.back()->slot = 1;
    }
    const int64_t began = platform::steady_ms();
    // About one a millisecond, for at most 6 s.
    for (int n = 0; n < 6000 && !stop && platform::steady_ms() - began < 6000; ++n) {
      Peer& f = *sockets[n % sockets.size()];
      f.token = player.token ^ (static_cast<uint32_t>(n + 1) << 4);
      f.send(PKT_PING, static_cast<uint32_t>(n));
      forged = n + 1;
      platform::sleep_ms(1);
    }
  });
  platform::sleep_ms(300);  // the forger is well past any limit
  std::vector<uint32_t> pongs;
  for (uint32_t i = 0; i < 20; ++i) {
    player.send(PKT_PING, 1000 + i);
    for (int w = 0; w < 10; ++w) {
      platform::sleep_ms(5);
      for (auto& [h, b] : player.take())
        if (h.kind == PKT_PONG) pongs.push_back(h.seq);
    }
  }
  for (int w = 0; w < 40 && pongs.size() < 20; ++w) {
    platform::sleep_ms(10);
    for (auto& [h, b] : player.take())
      if (h.kind == PKT_PONG) pongs.push_back(h.seq);
  }
  stop = true;
  forger.join();
  EXPECT_GE(forged.load(), 200);
  std::sort(pongs.begin(), pongs.end());
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < 20; ++i) expected.push_back(1000 + i);
  EXPECT_EQ(pongs, expected);
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

// One address holds at most its share of rooms; other players still make
// theirs, and ids are never given twice.
TEST(ServerAttacks, OneAddressCannotFillTheLobby) {
  TempDir dir;
  const uint16_t port = free_port();
  std::vector<std::string> args = serve_args(port, "d");
  args.insert(args.end(), {"--ip-rooms", "5", "--max-rooms", "50"});
  ServerProcess s(args, dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  int made = 0, refused = 0;
  struct Held {
    std::string id, token, from;  // the token counts only from where it was given
  };
  std::vector<Held> held;
  auto keep = [&](const std::string& r, const std::string& from) {
    held.push_back({json_field(body_of(r), "room_id"), json_field(body_of(r), "token"), from});
  };
  for (int i = 0; i < 40; ++i) {
    const std::string r = post_from(port, "127.0.2.1", "/pvp/create?uid=FLOOD" + std::to_string(i));
    if (status_of(r) == 200) ++made, keep(r, "127.0.2.1");
    if (status_of(r) == 429 && json_field(body_of(r), "error") == "too_many_rooms") ++refused;
  }
  EXPECT_EQ(made, 5);
  EXPECT_EQ(refused, 35);
  for (int a = 0; a < 8; ++a) {
    const std::string from = "127.0.2." + std::to_string(10 + a);
    const std::string r = post_from(port, from, "/pvp/create?uid=PLAYER" + std::to_string(a));
    EXPECT_EQ(status_of(r), 200) << a << ": " << r;
    keep(r, from);
  }
  EXPECT_NE(body_of(raw_request(port, "127.0.0.1", "GET /pvp/status HTTP/1.1\r\n\r\n")).find("\"open_rooms\":13"),
            std::string::npos);
  // Once every room has left, the next one still gets an id never given.
  for (const Held& h : held)
    raw_request(port, h.from, "POST /pvp/leave?room=" + h.id + "&token=" + h.token + " HTTP/1.1\r\n\r\n");
  EXPECT_NE(body_of(raw_request(port, "127.0.0.1", "GET /pvp/status HTTP/1.1\r\n\r\n")).find("\"open_rooms\":0"),
            std::string::npos);
  EXPECT_EQ(json_field(body_of(post_from(port, "127.0.2.1", "/pvp/create?uid=B")), "room_id"), "1014");
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

// One address saving under ever new uids fills no more than its share of
// the account table: a new player from another address still makes an
// account, and so does a third one once the second has saved; the
// refusals are counted in the log once a sweep.
TEST(ServerAttacks, OneAddressCannotFillTheAccountTable) {
  TempDir dir;
  const uint16_t port = free_port();
  std::vector<std::string> args = serve_args(port, "d");
  args.erase(args.begin());  // the refusals' line is not per request
  args.insert(args.end(), {"--max-accounts", "300"});
  ServerProcess s(args, dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  const std::string record(1748, 'r');
  auto save = [&](const std::string& source, const std::string& uid) {
    return body_of(raw_request(port, source,
                               "POST /isr.php?ty=save&k=4420 HTTP/1.1\r\nX-TOVRA-UID: " + uid +
                                   "\r\nContent-Length: " + std::to_string(record.size()) + "\r\n\r\n" + record));
  };
  const std::string stored("\x03\x03", 2), refused("\x01\x00", 2);
  int made = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string answer = save("127.0.3.1", "FLOOD" + std::to_string(i));
    if (answer != stored) {
      EXPECT_EQ(answer, refused) << i;
      break;
    }
    ++made;
  }
  // Half of the table at most, the rest held back for the others; and at
  // most its rate a minute.
  EXPECT_LE(made, 150);
  EXPECT_EQ(save("127.0.3.1", "FLOOD_AGAIN"), refused);
  EXPECT_EQ(save("127.0.3.2", "NEWCOMER"), stored);
  EXPECT_EQ(save("127.0.3.3", "ANOTHER"), stored);
  // What an address made goes on saving.
  EXPECT_EQ(save("127.0.3.1", "FLOOD0"), stored);
  EXPECT_TRUE(s.wait_for_output("[tovra_server] Service refused ", 5000)) << s.out();
  EXPECT_NE(s.out().find(" new accounts from addresses that had made their share\n"), std::string::npos) << s.out();
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

// 300 addresses fill every room of the lobby; a player at an address that
// holds fewer still makes a room at its first try, while a flood address
// that holds as many as any other finds the lobby full.
TEST(ServerAttacks, AFloodFromManyAddressesLocksNoOneOut) {
  TempDir dir;
  const uint16_t port = free_port();
  ServerProcess s(serve_args(port, "d"), dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  constexpr int kAddresses = 300, kRooms = 4096, kThreads = 4;
  auto address = [](int n) { return "127.0." + std::to_string(10 + n / 200) + "." + std::to_string(1 + n % 200); };
  std::atomic<int> made{0}, failed{0};
  std::vector<std::thread> flood;
  for (int t = 0; t < kThreads; ++t) {
    flood.emplace_back([&, t] {
      for (int i = t; i < kRooms; i += kThreads) {
        const std::string r = post_from(port, address(i % kAddresses), "/pvp/create?uid=F" + std::to_string(i));
        (status_of(r) == 200 ? made : failed)++;
      }
    });
  }
  for (std::thread& th : flood) th.join();
  ASSERT_EQ(made.load(), kRooms);
  ASSERT_EQ(failed.load(), 0);
  // Address 0 holds 14 rooms, as many as any.
  const std::string full = post_from(port, address(0), "/pvp/create?uid=LATE");
  EXPECT_EQ(status_of(full), 503) << full;
  EXPECT_EQ(json_field(body_of(full), "error"), "server_full");
  const std::string mine = post_from(port, "127.0.20.1", "/pvp/create?uid=PLAYER&name=Honest");
  EXPECT_EQ(status_of(mine), 200) << mine;
  const std::string status = body_of(raw_request(port, "127.0.0.1", "GET /pvp/status HTTP/1.1\r\n\r\n"));
  EXPECT_NE(status.find("\"open_rooms\":4096,"), std::string::npos) << status;
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

// A create with a player's uid from another address, without the room's
// token, leaves that player's room as it was; its owner may replace it.
TEST(ServerAttacks, AUidFromElsewhereDoesNotTakeTheRoom) {
  TempDir dir;
  const uint16_t port = free_port();
  ServerProcess s(serve_args(port, "d"), dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  const std::string mine = body_of(post_from(port, "127.0.3.1", "/pvp/create?uid=VICTIM&name=Vic&game=qeb"));
  const std::string room = json_field(mine, "room_id");
  const std::string token = json_field(mine, "token");
  ASSERT_FALSE(room.empty());
  Peer victim(port);
  victim.room = static_cast<uint32_t>(std::stoul(room));
  victim.token = static_cast<uint32_t>(std::stoul(token));
  victim.slot = 1;
  victim.send(PKT_BIND);
  platform::sleep_ms(50);
  victim.take();

  // From elsewhere, with and without a wrong token.
  post_from(port, "127.0.3.2", "/pvp/create?uid=VICTIM&name=Thief&game=qeb");
  post_from(port, "127.0.3.3", "/pvp/create?uid=VICTIM&name=Thief&token=12345");
  platform::sleep_ms(50);
  for (auto& [h, b] : victim.take()) EXPECT_NE(h.kind, PKT_LEAVE);  // no notice: the room stays
  const std::string list = body_of(raw_request(port, "127.0.0.1", "GET /pvp/rooms?game=all HTTP/1.1\r\n\r\n"));
  EXPECT_NE(list.find("{\"room_id\":" + room + ",\"game\":\"qeb\",\"host\":\"Vic\""), std::string::npos) << list;
  // The victim's own slot still works with its token.
  victim.send(PKT_PING, 77);
  bool pong = false;
  for (int i = 0; i < 100 && !pong; ++i) {
    for (auto& [h, b] : victim.take()) pong = pong || (h.kind == PKT_PONG && h.seq == 77);
    if (!pong) platform::sleep_ms(5);
  }
  EXPECT_TRUE(pong);
  // A third create with that uid from elsewhere is past the uid's cap.
  const std::string third = post_from(port, "127.0.3.4", "/pvp/create?uid=VICTIM");
  EXPECT_EQ(status_of(third), 409) << third;
  EXPECT_EQ(json_field(body_of(third), "error"), "uid_busy");

  // The room's token, once its slot is bound, replaces it only from the
  // host the slot bound from; then its own address replaces that room.
  const std::string stolen = post_from(port, "127.0.3.9", "/pvp/create?uid=VICTIM&name=Vic2&token=" + token);
  EXPECT_EQ(status_of(stolen), 409) << stolen;
  const std::string by_token =
      body_of(post_from(port, "127.0.0.1", "/pvp/create?uid=VICTIM&name=Vic2&token=" + token));
  EXPECT_EQ(json_field(by_token, "ok"), "true") << by_token;
  platform::sleep_ms(50);
  bool left = false;
  for (auto& [h, b] : victim.take()) left = left || h.kind == PKT_LEAVE;
  EXPECT_TRUE(left);
  const std::string again = body_of(post_from(port, "127.0.0.1", "/pvp/create?uid=VICTIM&name=Vic3"));
  EXPECT_EQ(json_field(again, "ok"), "true") << again;
  const std::string rooms = body_of(raw_request(port, "127.0.0.1", "GET /pvp/rooms?game=all HTTP/1.1\r\n\r\n"));
  EXPECT_EQ(rooms.find("Vic2"), std::string::npos) << rooms;
  EXPECT_NE(rooms.find("Vic3"), std::string::npos) << rooms;
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

// Framing that leaves the body's end in doubt is refused at once, and
// nothing is stored for it; an empty save is answered as not stored.
TEST(ServerAttacks, AmbiguousFramingIsRefused) {
  TempDir dir;
  const uint16_t port = free_port();
  ServerProcess s(serve_args(port, "d"), dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  const std::string save = "POST /isr.php?ty=save&k=4420 HTTP/1.1\r\nX-TOVRA-UID: FRAMER\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    std::string body;  // of a 200 answer
  };
  const std::vector<Case> cases = {
      {"two lengths", save + "Content-Length: 1748\r\nContent-Length: 4\r\n\r\nabcd", 400, ""},
      {"negative", save + "Content-Length: -1\r\n\r\nabcd", 400, ""},
      {"not a number", save + "Content-Length: 4x\r\n\r\nabcd", 400, ""},
      {"past the cap", save + "Content-Length: 99999999999\r\n\r\n", 400, ""},
      {"empty save", save + "Content-Length: 0\r\n\r\n", 200, std::string("\x01\x00", 2)},
      {"no length", save + "\r\n", 200, std::string("\x01\x00", 2)},
  };
  for (const Case& c : cases) {
    const int64_t t0 = platform::steady_ms();
    const std::string r = raw_request(port, "127.0.0.1", c.bytes, 4000);
    EXPECT_EQ(status_of(r), c.status) << c.name << ": " << r;
    EXPECT_LT(platform::steady_ms() - t0, 2000) << c.name;  // at once, not at the lifetime's end
    if (c.status == 200) {
      EXPECT_EQ(body_of(r), c.body) << c.name;
    }
  }
  const std::string load =
      raw_request(port, "127.0.0.1", "GET /isr.php?ty=load&k=4420 HTTP/1.1\r\nX-TOVRA-UID: FRAMER\r\n\r\n");
  EXPECT_EQ(body_of(load), std::string("\x8C\x00", 2));
  EXPECT_EQ(body_of(raw_request(port, "127.0.0.1", "GET /health HTTP/1.1\r\n\r\n")),
            "{\"ok\":true,\"service\":\"tovra_server\",\"accounts\":0}");
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

// Every bad value and unusable data folder gives its line and its exit
// code; an unknown option is warned about and skipped.
TEST(ServerAttacks, OptionsAndDataFolderAreChecked) {
  TempDir dir;
  platform::write_file_atomic(dir.file("plain"), std::string("x"), false);
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string line;
  };
  const std::vector<Case> refused = {
      {{"--port", "abc"}, 1, "--port: refused: 'abc' is not a whole number\n"},
      {{"--port", "0"}, 1, "--port: refused: '0' is outside 1..65535\n"},
      {{"--bind", "127.0.0.1", "--port"}, 1, "--port: refused: it needs a value\n"},
      {{"--port", "--quiet"}, 1, "--port: refused: it needs a value, not the option '--quiet'\n"},
      {{"--max-rooms", "0"}, 1, "--max-rooms: refused: '0' is outside 1..1000000\n"},
      {{"--ip-conns", "-3"}, 1, "--ip-conns: refused: '-3' is outside 1..4096\n"},
      {{"--data-dir", "a\nb"}, 1,
       "--data-dir: refused: the value must be at most 4096 bytes without control characters\n"},
      {{"--bind", "127.0.0.1\r"}, 1,
       "--bind: refused: the value must be at most 4096 bytes without control characters\n"},
      {{"--bind", "127.0.0.1", "--port", std::to_string(free_port()), "--data-dir", dir.file("plain") + "/sub"}, 1,
       "[tovra_server] Data folder " + dir.file("plain") + "/sub cannot be created: Not a directory; not starting\n"},
      {{"--bind", "127.0.0.1", "--port", std::to_string(free_port()), "--data-dir", dir.file("plain")}, 1,
       "[tovra_server] Data folder " + dir.file("plain") + " cannot be created: Not a directory; not starting\n"},
  };
  for (const Case& c : refused) {
    ServerProcess s(c.args, dir.path());
    EXPECT_EQ(s.wait_exit(), c.code) << c.line;
    EXPECT_EQ(s.err(), c.line);
    EXPECT_EQ(s.out(), "") << c.line;
  }
  // A folder that exists but takes no file (root passes permission bits,
  // not a file system that refuses new files).
  if (std::filesystem::is_directory("/sys")) {
    ServerProcess s({"--bind", "127.0.0.1", "--port", std::to_string(free_port()), "--data-dir", "/sys"}, dir.path());
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_EQ(s.err().rfind("[tovra_server] Data folder /sys cannot be written: ", 0), 0u) << s.err();
  }
  // Arguments that name no option are warned about and skipped, and the
  // server starts.
  const uint16_t port = free_port();
  ServerProcess s({"--bogus", "--bind", "127.0.0.1", "--port", std::to_string(port), "--data-dir", "d", "stray"},
                  dir.path());
  ASSERT_TRUE(s.wait_for_output("listening on 127.0.0.1:" + std::to_string(port))) << s.err();
  EXPECT_EQ(s.stop(SIGTERM), 0);
  EXPECT_EQ(s.err(), "warning: unknown option '--bogus' ignored\nwarning: unknown option 'stray' ignored\n");
}

// A state file that can no longer be written is said on standard error,
// with its path and the reason, at every failed write; the saves are
// answered as not stored.
TEST(ServerAttacks, FailedStateWritesAreSaid) {
  TempDir dir;
  const uint16_t port = free_port();
  ServerProcess s(serve_args(port, "d"), dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  // The folder is swapped for a file: no folder stands where a restart
  // reads the state.
  std::filesystem::rename(dir.file("d"), dir.file("d-moved"));
  platform::write_file_atomic(dir.file("d"), std::string("x"), false);
  const std::string record(1748, 'r');
  for (int i = 0; i < 2; ++i) {
    const std::string r = raw_request(port, "127.0.0.1",
                                      "POST /isr.php?ty=save&k=4420 HTTP/1.1\r\nX-TOVRA-UID: WRITER\r\nContent-Length: "
                                      "1748\r\n\r\n" + record);
    EXPECT_EQ(body_of(r), std::string("\x01\x00", 2)) << i;
  }
  // Said once with its reason; the failures after it (the second save, and
  // the writes of the records put back) are only counted.
  const std::string line =
      "[tovra_server] Data folder d is no longer there: Not a directory; nothing is stored until it is\n";
  const std::string counted = "[tovra_server] \xE2\x80\xA6 ";
  const std::string per_second = " more failed writes in the last second\n";
  const int64_t give_up = platform::steady_ms() + 5000;
  while (s.err().find(per_second) == std::string::npos && platform::steady_ms() < give_up) platform::sleep_ms(10);
  platform::sleep_ms(1500);  // whatever else the next sweep says
  const std::string err = s.err();
  ASSERT_EQ(err.substr(0, line.size()), line) << err;
  int total = 0;
  for (size_t at = line.size(); at < err.size();) {
    const size_t end = err.find('\n', at);
    ASSERT_NE(end, std::string::npos) << err;
    const std::string next = err.substr(at, end + 1 - at);
    ASSERT_EQ(next.substr(0, counted.size()), counted) << err;
    const int n = std::atoi(next.c_str() + counted.size());
    EXPECT_EQ(next, counted + std::to_string(n) + per_second);
    total += n;
    at = end + 1;
  }
  EXPECT_GE(total, 1) << err;
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace tovra::test
