#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "support.h"

namespace tovra::test {
namespace {

TEST(ServerLoop, HealthRouteAndAccessLog) {
  LoopServer s;
  ASSERT_TRUE(s.started) << s.err.str();
  for (const char* request : {"GET /health HTTP/1.1\r\n\r\n", "POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi",
                              "GET * HTTP/1.1\r\n\r\n"}) {
    const std::string r = s.request(request);
    EXPECT_EQ(r.substr(0, 17), "HTTP/1.1 200 OK\r\n") << request;
    EXPECT_NE(r.find("Content-Type: application/json\r\n"), std::string::npos);
    EXPECT_NE(r.find("Connection: close\r\n"), std::string::npos);
    EXPECT_EQ(r.substr(r.find("\r\n\r\n") + 4), "{\"ok\":true,\"service\":\"tovra_server\",\"accounts\":0}");
  }
  EXPECT_NE(s.out.str().find("[HTTP] GET /health -> 200 (49B)\n"), std::string::npos) << s.out.str();
  EXPECT_NE(s.out.str().find("[HTTP] POST / -> 200 (49B)\n"), std::string::npos);
  EXPECT_EQ(s.server->client_count(), 0u);
}

TEST(ServerLoop, PathsGoToTheirEndpoints) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  // Only a path that begins with "/pvp/" reaches the lobby; everything else
  // that is not the health route is the i-mode service.
  for (const char* path : {"/healthz", "/pvp", "/PVP/status", "/x/isr.php"}) {
    const std::string r = s.request(std::string("GET ") + path + " HTTP/1.1\r\n\r\n");
    EXPECT_NE(r.find("X-HELVAR-STATUS: OK"), std::string::npos) << path;
    EXPECT_NE(r.find("application/octet-stream"), std::string::npos) << path;
  }
  const std::string lobby = s.request("GET /pvp/nothing HTTP/1.1\r\n\r\n");
  EXPECT_EQ(lobby.find("X-HELVAR-STATUS"), std::string::npos);
  EXPECT_NE(lobby.find("application/json"), std::string::npos);
  EXPECT_NE(lobby.find("\"unknown_endpoint\""), std::string::npos);
}

TEST(ServerLoop, AccessLogMasksCredentials) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  s.request("GET /s/isr.php?ty=load&uid=PLAYER1234 HTTP/1.1\r\nx-tovra-uid: SECRETUID99\r\n\r\n");
  s.request("POST /pvp/leave?room=1001&token=123456789 HTTP/1.1\r\n\r\n");
  s.request("GET /s/isr.php?ty=fg HTTP/1.1\r\nX-TOVRA-UID: \r\n\r\n");
  const std::string log = s.out.str();
  EXPECT_NE(log.find("[HTTP] GET /s/isr.php?ty=load&uid=PLAY\xE2\x80\xA6 [uid=SECR\xE2\x80\xA6] -> 200 (2B)\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[HTTP] POST /pvp/leave?room=1001&token=\xE2\x80\xA6 -> 200 (11B)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[HTTP] GET /s/isr.php?ty=fg -> 200 (61B)\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("SECRETUID99"), std::string::npos);
  EXPECT_EQ(log.find("PLAYER1234"), std::string::npos);
  EXPECT_EQ(log.find("123456789"), std::string::npos);

  LoopServer quiet(true);
  ASSERT_TRUE(quiet.started);
  quiet.request("GET /health HTTP/1.1\r\n\r\n");
  EXPECT_EQ(quiet.out.str().find("[HTTP]"), std::string::npos);
  EXPECT_NE(quiet.out.str().find("listening on 127.0.0.1:"), std::string::npos);
}

TEST(ServerLoop, RequestSizeLimit) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  // Exactly 262,144 bytes buffered is served.
  const std::string head = "POST /health HTTP/1.1\r\nContent-Length: 262100\r\n\r\n";
  std::string exact = head + std::string(262144 - head.size(), 'a');
  ASSERT_EQ(exact.size(), 262144u);
  // Content-Length says a little less than what follows, so the parse is
  // complete only with the last receive.
  exact.replace(head.find("262100"), 6, std::to_string(262144 - head.size()));
  EXPECT_EQ(s.request(exact).substr(0, 15), "HTTP/1.1 200 OK");

  // One byte more, without a complete head, is dropped without a reply.
  const std::string over = "GET /health HTTP/1.1\r\nX: " + std::string(262145, 'b');
  EXPECT_EQ(s.request(over), "");
  EXPECT_EQ(s.server->client_count(), 0u);
}

TEST(ServerLoop, ConnectionLifetime) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  Client line_only(s.server->port());
  Client short_body(s.server->port());
  line_only.send_some("GET /health HTTP/1.1\r\n");
  short_body.send_some("POST /health HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
  Client malformed(s.server->port());
  malformed.send_some("JUSTONEWORD\r\n\r\n");
  s.passes(3);
  EXPECT_EQ(s.server->client_count(), 3u);
  s.now += 5000;  // exactly the lifetime: still open
  s.passes(2);
  EXPECT_EQ(s.server->client_count(), 3u);
  s.now += 1;
  s.passes(1);
  EXPECT_EQ(s.server->client_count(), 0u);
  for (Client* c : {&line_only, &short_body, &malformed}) {
    c->read_available();
    EXPECT_TRUE(c->closed());
    EXPECT_EQ(c->received(), "");
  }
}

// Full slots: the oldest request still coming in gives way to a newcomer;
// a complete request, even the oldest, keeps its slot and is answered.
TEST(ServerLoop, FullSlotsDropTheOldestIncompleteRequest) {
  LoopServer s(true, [](server::ServerOptions& o) { o.max_clients = 64; });
  ASSERT_TRUE(s.started);
  std::vector<std::unique_ptr<Client>> clients;
  const std::string save_head =
      "POST /isr.php?ty=save&k=4420 HTTP/1.1\r\nX-TOVRA-UID: OLDEST\r\nContent-Length: 1748\r\n\r\n";
  // From 4 addresses, each below its own share.
  for (int i = 0; i < 64; ++i) {
    clients.push_back(std::make_unique<Client>(s.server->port(), 0, "127.0.0." + std::to_string(1 + i % 4)));
    ASSERT_TRUE(clients.back()->connected());
    clients.back()->send_some(i == 0 ? save_head : "GET /health HTTP/1.1\r\n");
    s.passes(1);
    s.now += 1;  // accept times in order
  }
  s.passes(2);
  ASSERT_EQ(s.server->client_count(), 64u);
  // The oldest completes its save; its answer waits for the state file.
  clients[0]->send_some(std::string(1748, 's'));
  s.passes(1);
  // Two newcomers: the two oldest half-sent requests are closed unanswered.
  Client late1(s.server->port(), 0, "127.0.0.5"), late2(s.server->port(), 0, "127.0.0.5");
  s.passes(1);
  EXPECT_EQ(s.server->client_count(), 64u);
  for (size_t i = 1; i < clients.size(); ++i) {
    clients[i]->read_available();
    EXPECT_EQ(clients[i]->closed(), i < 3) << i;
    EXPECT_EQ(clients[i]->received(), "") << i;
  }
  s.serve_until_closed(*clients[0]);
  EXPECT_EQ(clients[0]->body(), std::string("\x03\x03", 2));
  late1.send_some("GET /health HTTP/1.1\r\n\r\n");
  late2.send_some("GET /health HTTP/1.1\r\n\r\n");
  s.serve_until_closed(late1);
  s.serve_until_closed(late2);
  EXPECT_NE(late1.received().find("\"accounts\":1"), std::string::npos);
  EXPECT_NE(late2.received().find("\"accounts\":1"), std::string::npos);
  // The others finish their requests and are all answered.
  for (size_t i = 3; i < clients.size(); ++i) clients[i]->send_some("\r\n");
  for (int i = 0; i < 40 && s.server->client_count() > 0; ++i) s.passes(1);
  int answered = 0;
  for (size_t i = 3; i < clients.size(); ++i) {
    clients[i]->read_available();
    answered += clients[i]->received().find("\"accounts\":1") != std::string::npos;
  }
  EXPECT_EQ(answered, 61);
}

// An incomplete request has the whole lifetime while half the slots are
// free, then less with each slot taken.
TEST(ServerLoop, HeadDeadlineTightensAsSlotsFill) {
  struct Case {
    int held;
    uint64_t deadline;
  };
  for (const Case& c : {Case{32, 5000}, Case{48, 2500}, Case{60, 625}, Case{64, 500}}) {
    LoopServer s(true, [](server::ServerOptions& o) { o.max_clients = 64; });
    ASSERT_TRUE(s.started);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < c.held; ++i) {
      clients.push_back(std::make_unique<Client>(s.server->port(), 0, "127.0.0." + std::to_string(1 + i % 4)));
      clients.back()->send_some("GET /health HTTP/1.1\r\n");
      if (i % 8 == 7) s.passes(1);
    }
    s.passes(3);
    ASSERT_EQ(s.server->client_count(), static_cast<size_t>(c.held));
    s.now += c.deadline;
    s.passes(2);
    EXPECT_EQ(s.server->client_count(), static_cast<size_t>(c.held)) << c.held;
    s.now += 1;
    s.passes(2);
    EXPECT_EQ(s.server->client_count(), 0u) << c.held;
  }
}

// Out of descriptors with slots still free (the limit counts every
// descriptor of the process): the oldest request still coming in gives way
// as it does to a full table, and a whole request queued behind idle
// senders is answered; without the rule the queue would wait for good on a
// clock that does not move.
TEST(ServerLoop, OutOfDescriptorsTheOldestIncompleteRequestGivesWay) {
  LoopServer s(true);
  ASSERT_TRUE(s.started);
  ASSERT_NE(s.request("GET /health HTTP/1.1\r\n\r\n").find("200 OK"), std::string::npos);
  // Every client is connected before the descriptors run out: they are
  // this process's descriptors too.
  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 6; ++i) {
    idle.push_back(std::make_unique<Client>(s.server->port()));
    idle.back()->send_some("POST /isr.php?ty=save HTTP/1.1\r\nContent-Length: 100\r\n\r\nabc");
  }
  Client late(s.server->port(), 0, "127.0.0.2");
  late.send_some("GET /health HTTP/1.1\r\n\r\n");
  // A limit that leaves two numbers free: two connections can be accepted.
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  rlim_t limit = 0;
  for (int fd = 0, free = 0; free < 2 && static_cast<rlim_t>(fd) < before.rlim_cur; ++fd)
    if (::fcntl(fd, F_GETFD) == -1 && ++free == 2) limit = static_cast<rlim_t>(fd) + 1;
  ASSERT_GT(limit, 0u);
  struct rlimit few = before;
  few.rlim_cur = limit;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  for (int i = 0; i < 50 && !late.closed(); ++i) {
    s.server->pass();
    late.read_available();
  }
  const size_t held = s.server->client_count();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_NE(late.received().find("200 OK"), std::string::npos) << late.received();
  EXPECT_LE(held, 2u);
  int closed = 0;
  for (auto& c : idle) {
    c->read_available();
    closed += c->closed();
    EXPECT_EQ(c->received(), "");
  }
  EXPECT_GE(closed, 5);
}

// Out of descriptors with no incomplete request to give way, the queued
// connection is let be for a while: the loop waits instead of turning on
// a listener it cannot accept from, and serves it once a number is free.
TEST(ServerLoop, OutOfDescriptorsWithNoneToGiveWayTheLoopWaits) {
  LoopServer s(true);
  ASSERT_TRUE(s.started);
  Client queued(s.server->port());
  queued.send_some("GET /health HTTP/1.1\r\n\r\n");
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  // A limit at the lowest free number: no descriptor can be made.
  rlim_t limit = 0;
  while (limit < before.rlim_cur && ::fcntl(static_cast<int>(limit), F_GETFD) != -1) ++limit;
  struct rlimit none = before;
  none.rlim_cur = limit;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  const int64_t began = platform::steady_ms();
  for (int i = 0; i < 6; ++i) s.server->pass();
  const int64_t took = platform::steady_ms() - began;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_EQ(s.server->client_count(), 0u);
  // Each pass after the first waits out its poll (the test's clock stands
  // still): a loop that turned would take none.
  EXPECT_GE(took, 2 * server::kPollTimeoutMs) << "ms for six passes";
  s.now += server::kAcceptRetryMs;
  s.serve_until_closed(queued);
  EXPECT_NE(queued.received().find("200 OK"), std::string::npos) << queued.received();
}

// An answer given as its write ends carries its own length, whether the
// write stored it (a ranking place) or not (the short refusal).
TEST(ServerLoop, AnAnswerSettledByItsWriteCarriesItsLength) {
  std::atomic<bool> full{false};
  LoopServer s(true, {}, [&](server::Server& srv) {
    srv.writer().set_fault_for_test([&](server::StateWriter::FileStep step) {
      return step == server::StateWriter::FileStep::Append && full ? ENOSPC : 0;
    });
  });
  ASSERT_TRUE(s.started);
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "not stored" : "stored");
    full = fails;
    const std::string response = s.request("GET /salon/sreg/isr.php?ty=qunsr&s=777 HTTP/1.1\r\nX-TOVRA-UID: B" +
                                           std::to_string(fails) + "\r\nContent-Length: 60\r\n\r\n" +
                                           std::string(60, '\x02'));
    const size_t head = response.find("\r\n\r\n");
    ASSERT_NE(head, std::string::npos) << response;
    const std::string body = response.substr(head + 4);
    const size_t at = response.find("Content-Length: ");
    ASSERT_LT(at, head) << response;
    EXPECT_EQ(std::stoul(response.substr(at + 16)), body.size()) << response;
    if (fails)
      EXPECT_EQ(body, std::string("\x01\x00", 2));
    else
      EXPECT_GT(body.size(), 2u);
  }
}

TEST(ServerLoop, ConnectionsPerAddressAreCapped) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  std::vector<std::unique_ptr<Client>> crowd;
  for (int i = 0; i < 33; ++i) {
    crowd.push_back(std::make_unique<Client>(s.server->port(), 0, "127.0.0.9"));
    s.passes(1);
  }
  Client other(s.server->port(), 0, "127.0.0.10");
  s.passes(3);
  EXPECT_EQ(s.server->client_count(), 33u);  // 32 from the one address, and the other
  int closed = 0;
  for (auto& c : crowd) {
    c->read_available();
    closed += c->closed();
  }
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(crowd.back()->closed());
  other.send_some("GET /health HTTP/1.1\r\n\r\n");
  s.serve_until_closed(other);
  EXPECT_NE(other.received().find("200 OK"), std::string::npos);
}

TEST(ServerLoop, ClientsAreJudgedByTheirOwnSockets) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  auto first = std::make_unique<Client>(s.server->port());
  Client second(s.server->port());
  s.passes(2);
  ASSERT_EQ(s.server->client_count(), 2u);
  first.reset();  // peer closes
  second.send_some("GET /health HTTP/1.1\r\n\r\n");
  s.serve_until_closed(second);
  EXPECT_NE(second.body().find("\"ok\":true"), std::string::npos);
  EXPECT_EQ(s.server->client_count(), 0u);
}

TEST(ServerLoop, BadDatagramsAreDropped) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  p::socket_t u = p::open_socket(AF_INET, p::SocketKind::Datagram);
  p::SocketAddress to;
  p::ipv4_address("127.0.0.1", s.server->port(), to);
  const std::vector<std::string> junk = {"", "x", std::string(27, 'T'), "TVRP" + std::string(24, '\0'),
                                         std::string(1500, '\xff'), std::string(1400, 'A')};
  for (int round = 0; round < 20; ++round)
    for (const std::string& d : junk) p::send_datagram(u, d.data(), d.size(), to);
  s.passes(5);
  EXPECT_EQ(s.server->battle().room_count(), 0u);
  EXPECT_NE(s.request("GET /health HTTP/1.1\r\n\r\n").find("200 OK"), std::string::npos);
  p::close_socket(u);
}

}  // namespace
}  // namespace tovra::test

namespace tovra::test {
namespace {

// A body framed by Transfer-Encoding is never read, so such a save must not
// be answered as stored: the whole request is refused as bad.
TEST(ServerLoop, ChunkedRequestsAreRefused) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  const std::string record(1748, 'r');
  char size[16];
  std::snprintf(size, sizeof size, "%zx", record.size());
  for (const char* te : {"chunked", "gzip, chunked", "identity"}) {
    const std::string r = s.request(std::string("POST /isr.php?ty=save HTTP/1.1\r\nX-TOVRA-UID: CH\r\n") +
                                    "Transfer-Encoding: " + te + "\r\n\r\n" + size + "\r\n" + record + "\r\n0\r\n\r\n");
    EXPECT_EQ(r.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << te << ": " << r;
    EXPECT_EQ(r.find("X-HELVAR-STATUS"), std::string::npos);
  }
  std::lock_guard<std::mutex> lock(s.server->service().mutex);
  EXPECT_EQ(s.server->service().accounts.count("CH"), 0u);
  // Nothing was stored: the journal is as the start left it.
  std::string journal;
  ASSERT_TRUE(p::read_file(journal_path(s.dir.path() + "/data/helvar_state.db"), journal));
  EXPECT_EQ(journal, "");
}

// Control bytes in the method, the target or the uid would let a request
// forge or garble log lines.
TEST(ServerLoop, AccessLogEscapesControlBytes) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  s.request("G\x01T /x\x1b[2J\rforged\x7f HTTP/1.1\r\nX-TOVRA-UID: a\x1b\x02" "cdef\r\n\r\n");
  const std::string log = s.out.str();
  EXPECT_NE(log.find("[HTTP] G\\x01T /x\\x1b[2J\\x0dforged\\x7f [uid=a\\x1b\\x02c\xE2\x80\xA6] -> 200"), std::string::npos)
      << log;
  for (char c : log) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
}

// A save is answered as stored only when the state file on disk holds it.
TEST(ServerLoop, SaveIsAnsweredOnceDurable) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  const std::string state = s.dir.path() + "/data/helvar_state.db";
  std::vector<std::unique_ptr<Client>> players;
  for (int i = 0; i < 6; ++i) {
    players.push_back(std::make_unique<Client>(s.server->port()));
    const std::string record(1748, static_cast<char>('a' + i));
    players.back()->send_some("POST /isr.php?ty=save HTTP/1.1\r\nX-TOVRA-UID: D" + std::to_string(i) +
                              "\r\nContent-Length: 1748\r\n\r\n" + record);
  }
  for (int pass = 0; pass < 400; ++pass) {
    s.server->pass();
    bool all = true;
    for (size_t i = 0; i < players.size(); ++i) {
      Client& c = *players[i];
      const bool had = c.closed();
      c.read_available();
      if (c.closed() && !had) {
        // At the moment of the answer, the file already holds the record.
        EXPECT_EQ(c.body(), std::string("\x03\x03", 2));
        ServiceState back;
        back.server_file_form = true;
        ASSERT_EQ(back.open_state_file(state), StateFileRead::Loaded);
        ASSERT_EQ(back.accounts.count("D" + std::to_string(i)), 1u);
        EXPECT_EQ(back.accounts["D" + std::to_string(i)].qeb_save, std::vector<uint8_t>(1748, uint8_t('a' + i)));
      }
      all = all && c.closed();
    }
    if (all) break;
  }
  for (auto& c : players) EXPECT_TRUE(c->closed());
  EXPECT_GE(s.server->writer().writes_done(), 1u);
  EXPECT_LE(s.server->writer().writes_done(), 6u);
}

// The start's check that the data folder takes files writes through
// nothing that stands at the check's name, with or without a temporary's
// mark (a link to the state file, say, which would be cut to one byte), and
// leaves no check file behind, a killed start's included.
TEST(ServerLoop, TheStartsWriteCheckWritesThroughNoLink) {
  namespace fs = std::filesystem;
  std::string snapshot, state;
  const std::string pid = std::to_string(::getpid());
  // In name order.
  const std::vector<std::string> links = {".tovra_write_check.tmp" + pid, ".tovra_write_check" + pid};
  LoopServer s(false, [&](server::ServerOptions& o) {
    ServiceState seed;
    seed.server_file_form = true;
    seed.fill_npc_ranking();
    seed.find_or_create_account("KEEPER", "N").qeb_save.assign(1748, 7);
    snapshot = seed.serialize();
    state = o.data_dir + "/helvar_state.db";
    fs::create_directories(o.data_dir);
    ASSERT_TRUE(p::write_file_atomic(state, snapshot));
    for (const std::string& name : links) fs::create_symlink("helvar_state.db", o.data_dir + "/" + name);
    ASSERT_TRUE(p::write_file_atomic(o.data_dir + "/.tovra_write_check.tmp4194999", "x"));
  });
  ASSERT_TRUE(s.started) << s.err.str();
  std::string bytes;
  ASSERT_TRUE(p::read_file(state, bytes));
  EXPECT_EQ(bytes, snapshot);
  std::vector<std::string> checks;
  for (const auto& e : fs::directory_iterator(s.o.data_dir))
    if (e.path().filename().string().rfind(".tovra_write_check", 0) == 0) checks.push_back(e.path().filename());
  std::sort(checks.begin(), checks.end());
  EXPECT_EQ(checks, links);
  for (const std::string& name : links) EXPECT_TRUE(fs::is_symlink(s.o.data_dir + "/" + name)) << name;
  EXPECT_EQ(s.server->service().accounts.count("KEEPER"), 1u);
}

}  // namespace
}  // namespace tovra::test
