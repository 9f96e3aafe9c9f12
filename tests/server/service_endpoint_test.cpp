#include <gtest/gtest.h>
#include <sys/stat.h>

#include "net/service_state.h"
#include "support.h"

namespace tovra::test {
namespace {

using Bytes = std::vector<uint8_t>;

server::HttpRequest req(const std::string& method, const std::string& target, const std::string& uid = "",
                        Bytes body = {}) {
  server::HttpRequest r;
  r.method = method;
  r.target = target;
  if (!uid.empty()) r.headers["X-TOVRA-UID"] = uid;
  r.body = std::move(body);
  return r;
}

Bytes u32be(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

Bytes rank_bytes(const RankData& d) {
  Bytes out;
  for (uint16_t v : d) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
  }
  return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ServiceEndpoint, EveryRequestKind) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  const Bytes record(1748, 0x42);
  const Bytes vyr_record(2192, 0x43);
  const Bytes date = u32be(static_cast<uint32_t>(today_yyyymmdd()));
  struct Row {
    const char* name;
    server::HttpRequest request;
    Bytes expected;
  };
  const std::vector<Row> rows = {
      {"date check", req("GET", "/isr.php", "A"), cat({{0x01}, date})},
      {"row data of an NPC", req("GET", "/isr.php?ty=fg&x0=1002", "A"), cat({{0x01}, rank_bytes(default_rank_data(1))})},
      {"row data, no such row", req("GET", "/isr.php?ty=qunfg&x0=77", "A"),
       cat({{0x01}, rank_bytes(default_rank_data(0))})},
      {"load of an empty slot", req("GET", "/isr.php?ty=load", "A"), {0x8C, 0x00}},
      {"save with an empty body stores nothing", req("POST", "/isr.php?ty=save", "A"), {0x01, 0x00}},
      {"unknown kind", req("GET", "/isr.php?ty=zzz", "A"), {0x01, 0x00}},
      {"save", req("POST", "/isr.php?ty=save&k=4420", "A", record), {0x03, 0x03}},
      {"load", req("GET", "/isr.php?ty=load&k=4420", "A"), cat({{0x03, 0x03}, record})},
      {"load, shorter window", req("GET", "/isr.php?ty=load&k=4420&b0=3", "A"), {0x03, 0x03, 0x42, 0x42, 0x42}},
      {"second game by record size", req("POST", "/isr.php?ty=save", "A", vyr_record), {0x03, 0x03}},
      {"load by b0 2192", req("GET", "/isr.php?ty=load&b0=2192", "A"), cat({{0x03, 0x03}, vyr_record})},
      {"big POST of another kind is a save", req("POST", "/isr.php?ty=other&k=4421", "B", Bytes(1700, 7)),
       {0x03, 0x03}},
      {"1,699 bytes are not", req("POST", "/isr.php?ty=other", "B", Bytes(1699, 7)), {0x01, 0x00}},
      {"uid with a blank is refused", req("POST", "/isr.php?ty=save", "A B", record), {0x01, 0x00}},
      {"uid over 64 bytes is refused", req("GET", "/isr.php?ty=load", std::string(65, 'u')), {0x01, 0x00}},
      {"a load cannot size a huge reply", req("GET", "/isr.php?ty=load&b0=99999999", "A"), {}},
  };
  for (const Row& r : rows) {
    HttpResponse res = s.server->dispatch(r.request);
    EXPECT_EQ(res.status, 200) << r.name;
    EXPECT_EQ(res.headers["X-HELVAR-STATUS"], "OK") << r.name;
    EXPECT_EQ(res.headers["Content-Type"], "application/octet-stream") << r.name;
    EXPECT_EQ(res.headers["Content-Length"], std::to_string(res.body.size())) << r.name;
    if (std::string(r.name) == "a load cannot size a huge reply")
      EXPECT_EQ(res.body.size(), 2u + 65536u);
    else
      EXPECT_EQ(res.body, r.expected) << r.name;
  }
  EXPECT_EQ(s.server->service().accounts["B"].vyr_save.size(), 1700u);
  EXPECT_EQ(s.server->service().accounts.count(std::string(65, 'u')), 0u);
}

TEST(ServiceEndpoint, RankingUploadAndStateFile) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  const std::string state = s.dir.path() + "/data/helvar_state.db";
  // A first start writes the fresh state as the snapshot, before any journal.
  std::string fresh;
  ASSERT_TRUE(p::read_file(state, fresh));
  {
    ServiceState empty;
    empty.server_file_form = true;
    empty.fill_npc_ranking();
    EXPECT_EQ(fresh, empty.serialize());
  }

  server::HttpRequest up = req("POST", "/isr.php?ty=qunsr&s=8000", "RUNNER", rank_bytes(default_rank_data(1)));
  up.headers["X-TOVRA-NAME"] = "Lan%20Hikari";
  HttpResponse res = s.server->dispatch(up);
  ASSERT_EQ(res.body.size(), 269u);
  EXPECT_EQ(Bytes(res.body.begin() + 1, res.body.begin() + 9), cat({u32be(3), u32be(8000)}));
  EXPECT_EQ(Bytes(res.body.begin() + 169 + 8, res.body.begin() + 173 + 8), u32be(2001));  // third row's id
  EXPECT_EQ(std::string(res.body.begin() + 49 + 24, res.body.begin() + 49 + 36), std::string("Lan Hikari\0\0", 12));

  // The change is one journal record: the account, the row and the next id.
  std::string snapshot;
  ASSERT_TRUE(p::read_file(state, snapshot));
  EXPECT_EQ(snapshot, fresh);
  std::string text;
  ASSERT_TRUE(p::read_file(journal_path(state), text));
  // The server's form carries the reserved field after the uid.
  EXPECT_EQ(text.rfind("ACCOUNT RUNNER 0 " + hex_encode(std::string("Lan Hikari")) + " - -\nRANK 2001 8000 RUNNER ", 0),
            0u)
      << text;
  EXPECT_NE(text.find("\nNEXT_ID 2002\n# commit 3 "), std::string::npos) << text;
}

TEST(ServiceEndpoint, UnwritableStateIsNotAnsweredAsStored) {
  LoopServer s;
  ASSERT_TRUE(s.started);
  const Bytes first(1748, 1);
  ASSERT_EQ(s.server->dispatch(req("POST", "/isr.php?ty=save", "P", first)).body, (Bytes{0x03, 0x03}));
  // The state file can no longer be replaced: the folder is gone.
  p::remove_tree(s.dir.path() + "/data");
  EXPECT_EQ(s.server->dispatch(req("POST", "/isr.php?ty=save", "P", Bytes(1748, 2))).body, (Bytes{0x01, 0x00}));
  // The player's stored record is still the one on disk.
  EXPECT_EQ(s.server->dispatch(req("GET", "/isr.php?ty=load", "P")).body, cat({{0x03, 0x03}, first}));
}

TEST(ServiceEndpoint, ImagesFromTheCommandLineAndDefaults) {
  TempDir dir;
  const std::string with_header = dir.file("QeB.sp");
  std::string bytes(420764, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(p::write_file_atomic(with_header, bytes));
  const std::string tiny = dir.file("tiny.sp");
  ASSERT_TRUE(p::write_file_atomic(tiny, std::string(64, 'h')));

  server::ServerOptions o;
  o.bind_address = "127.0.0.1";
  o.port = free_port();
  o.data_dir = dir.file("data");
  o.qeb_sp = with_header;
  o.vyr_sp = tiny;  // exactly a header: not an image, and no default exists
  std::ostringstream out, err;
  server::Server s(o, out, err);
  ASSERT_EQ(s.start(), 0) << err.str();
  EXPECT_NE(out.str().find("[tovra_server] Loaded QeB ScratchPad assets from " + with_header + "\n"),
            std::string::npos);
  EXPECT_EQ(out.str().find("Loaded VyR"), std::string::npos);
  EXPECT_EQ(s.service().qeb_sp.size(), 420700u);
  EXPECT_TRUE(s.service().vyr_sp.empty());

  HttpResponse mld = s.dispatch(req("GET", "/q/dataget.php?path=data/mld/mld0&offset=10&length=5"));
  ASSERT_EQ(mld.body.size(), 0u);  // the image is shorter than the melody slice's end
  HttpResponse data = s.dispatch(req("GET", "/q/dataget.php?path=data/data1&offset=2&length=3"));
  ASSERT_EQ(data.body.size(), 3u);
  EXPECT_EQ(data.body[0], static_cast<uint8_t>(bytes[64 + 3396 + 2]));
  HttpResponse vyr = s.dispatch(req("GET", "/q/dataget.php?path=qun2/data/data1"));
  EXPECT_TRUE(vyr.body.empty());
  HttpResponse rank = s.dispatch(req("GET", "/q/dataget.php?path=data/rank/13.dat"));
  EXPECT_EQ(rank.body.size(), 240u);
}

}  // namespace
}  // namespace tovra::test

namespace tovra::test {
namespace {

// Only writing requests make accounts, and no more than the cap: a date
// check or a load of a new uid leaves nothing behind.
TEST(ServiceEndpoint, AccountsOnlyFromWritesAndCapped) {
  LoopServer s(true, [](server::ServerOptions& o) { o.max_accounts = 2; });
  ASSERT_TRUE(s.started);
  const Bytes record(1748, 3);
  for (int i = 0; i < 50; ++i) {
    s.server->dispatch(req("GET", "/isr.php", "READER" + std::to_string(i)));
    s.server->dispatch(req("GET", "/isr.php?ty=load", "LOADER" + std::to_string(i)));
  }
  EXPECT_EQ(s.server->dispatch(req("POST", "/isr.php?ty=save", "A", record)).body, (Bytes{0x03, 0x03}));
  EXPECT_EQ(s.server->dispatch(req("GET", "/isr.php?ty=qunsr&s=5", "B")).body.size(), 269u);
  EXPECT_EQ(s.server->dispatch(req("POST", "/isr.php?ty=save", "C", record)).body, (Bytes{0x01, 0x00}));
  EXPECT_EQ(s.server->dispatch(req("GET", "/isr.php?ty=qunsr&s=5", "D")).body, (Bytes{0x01, 0x00}));
  // Accounts already there go on saving.
  EXPECT_EQ(s.server->dispatch(req("POST", "/isr.php?ty=save", "B", record)).body, (Bytes{0x03, 0x03}));
  std::lock_guard<std::mutex> lock(s.server->service().mutex);
  EXPECT_EQ(s.server->service().accounts.size(), 2u);
  EXPECT_EQ(s.server->service().ranking.size(), 11u);
}

}  // namespace
}  // namespace tovra::test

namespace tovra::test {
namespace {

// Accounts are never deleted, so no one address may fill the table: it
// makes at most its cap in a run, at most its rate in a minute, and never
// so many that less room than it made is left; an address that made none
// is refused by a full table alone. Accounts once made go on saving, and a
// request whose address is not known is held to no share.
TEST(ServiceEndpoint, EachAddressMakesItsShareOfTheAccounts) {
  const std::string a("\x0a\x00\x00\x01", 4), b("\x0a\x00\x00\x02", 4), c("\x0a\x00\x00\x03", 4);
  const Bytes record(1748, 7), stored{0x03, 0x03}, refused{0x01, 0x00};
  struct Case {
    const char* what;
    size_t table, per_address, per_minute;
    size_t made_by_a;  // new uids from `a` stored before the first refusal
  } cases[] = {
      {"the cap", 1000, 4, 1000, 4},
      {"the rate", 1000, 1000, 3, 3},
      {"half of what is left", 10, 1000, 1000, 5},
      {"half of what is left, odd", 11, 1000, 1000, 6},
      {"no cap or rate: half of what is left", 1000, 0, 0, 500},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LoopServer s(true, [&](server::ServerOptions& o) {
      o.max_accounts = k.table;
      o.accounts_per_ip = k.per_address;
      o.account_rate_per_ip = k.per_minute;
    });
    ASSERT_TRUE(s.started);
    auto save = [&](const std::string& from, const std::string& uid) {
      server::HttpRequest r = req("POST", "/isr.php?ty=save&k=4420", uid, record);
      r.peer = from;
      return s.server->dispatch(r).body;
    };
    size_t made = 0;
    while (made < k.table && save(a, "A" + std::to_string(made)) == stored) ++made;
    EXPECT_EQ(made, k.made_by_a);
    EXPECT_EQ(save(a, "A_AGAIN"), refused);
    EXPECT_EQ(s.server->service().account_shares.refusals(), 2u);
    // Its ranking upload of a new uid is held to the same share.
    server::HttpRequest rank = req("GET", "/isr.php?ty=qunsr&s=5", "A_RANK");
    rank.peer = a;
    EXPECT_EQ(s.server->dispatch(rank).body, refused);
    EXPECT_EQ(save(a, "A0"), stored) << "an account made goes on saving";
    EXPECT_EQ(save(b, "B0"), stored) << "another address makes its account";
    EXPECT_EQ(save(c, "C0"), stored);
    EXPECT_EQ(save("", "UNKNOWN"), stored) << "an address not known is held to no share";
    std::lock_guard<std::mutex> lock(s.server->service().mutex);
    EXPECT_EQ(s.server->service().accounts.size(), k.made_by_a + 3);
  }
}

// The rate is counted in a minute's window: at its end the address makes
// accounts again, up to its rate; the cap holds across windows.
TEST(ServiceEndpoint, AnAddressesRateStartsAgainEachMinute) {
  LoopServer s(true, [](server::ServerOptions& o) {
    o.accounts_per_ip = 5;
    o.account_rate_per_ip = 2;
  });
  ASSERT_TRUE(s.started);
  const std::string a("\x0a\x00\x00\x01", 4);
  int uid = 0;
  auto save = [&] {
    server::HttpRequest r = req("POST", "/isr.php?ty=save", "U" + std::to_string(uid++), Bytes(1748, 1));
    r.peer = a;
    return s.server->dispatch(r).body == Bytes{0x03, 0x03};
  };
  const int64_t start = static_cast<int64_t>(s.now);
  EXPECT_TRUE(save());
  s.now = static_cast<uint64_t>(start + kAccountRateWindowMs - 1);
  EXPECT_TRUE(save());
  EXPECT_FALSE(save());
  s.now = static_cast<uint64_t>(start + kAccountRateWindowMs);
  EXPECT_TRUE(save());
  EXPECT_TRUE(save());
  EXPECT_FALSE(save());
  s.now += kAccountRateWindowMs;
  EXPECT_TRUE(save()) << "the fifth of the cap";
  EXPECT_FALSE(save()) << "the cap holds in a new window";
  EXPECT_EQ(s.server->service().account_shares.made_by(a), 5u);
}

// The refusals are told once a sweep, as many as came since the last line,
// and not at all under --quiet.
TEST(ServiceEndpoint, RefusedAccountsAreCountedInTheLogOnceASweep) {
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "not quiet");
    LoopServer s(quiet, [](server::ServerOptions& o) { o.account_rate_per_ip = 1; });
    ASSERT_TRUE(s.started);
    auto save_from = [&](const std::string& source, const std::string& uid) {
      return s.request("POST /isr.php?ty=save HTTP/1.1\r\nX-TOVRA-UID: " + uid +
                           "\r\nContent-Length: 1748\r\n\r\n" + std::string(1748, 'x'),
                       source);
    };
    const std::string line = "[tovra_server] Service refused 3 new accounts from addresses that had made their share\n";
    EXPECT_NE(save_from("127.0.0.1", "ONE").find("\x03\x03"), std::string::npos);
    for (const char* uid : {"TWO", "THREE", "FOUR"})
      EXPECT_NE(save_from("127.0.0.1", uid).find("\x01\x00"), std::string::npos) << uid;
    // Another loopback address is another player's.
    EXPECT_NE(save_from("127.0.0.2", "OTHER").find("\x03\x03"), std::string::npos);
    EXPECT_EQ(s.out.str().find("Service refused"), std::string::npos) << "told at the sweep";
    s.now += server::kSweepPeriodMs;
    s.passes(2);
    EXPECT_EQ(s.out.str().find(line) != std::string::npos, !quiet) << s.out.str();
    s.now += server::kSweepPeriodMs;
    s.passes(2);
    std::string log = s.out.str();
    EXPECT_EQ(log.find("Service refused"), log.rfind("Service refused")) << "said once: " << log;
    // The next line counts only what came after the last one.
    for (const char* uid : {"FIVE", "SIX"})
      EXPECT_NE(save_from("127.0.0.2", uid).find("\x01\x00"), std::string::npos) << uid;
    s.now += server::kSweepPeriodMs;
    s.passes(2);
    log = s.out.str();
    const std::string next = "[tovra_server] Service refused 2 new accounts from addresses that had made their share\n";
    EXPECT_EQ(log.find(next) != std::string::npos, !quiet) << log;
  }
}

}  // namespace
}  // namespace tovra::test
