#include <gtest/gtest.h>

#include "net/service_state.h"
#include "platform/platform.h"

using namespace tovra;

namespace {

using Bytes = std::vector<uint8_t>;
using Headers = std::unordered_map<std::string, std::string>;

// A synthetic ScratchPad data area: every byte depends on its position, so a
// slice cut at the wrong place or from the wrong game shows.
Bytes image(size_t size, uint8_t seed) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i * 31 + (i >> 9) + seed);
  return b;
}

Bytes slice(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + from, b.begin() + to); }

void u32be(Bytes& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

Bytes rank_block(const RankData& d) {
  Bytes out;
  for (uint16_t v : d) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  return out;
}

Bytes date_reply(int32_t date) {
  Bytes b{0x01};
  u32be(b, static_cast<uint32_t>(date));
  return b;
}

// Every answer of the service has this frame.
void expect_frame(const HttpResponse& r, const std::string& what) {
  EXPECT_EQ(r.status, 200) << what;
  ASSERT_EQ(r.headers.count("Content-Type"), 1u) << what;
  EXPECT_EQ(r.headers.at("Content-Type"), "application/octet-stream") << what;
  EXPECT_EQ(r.headers.at("X-HELVAR-STATUS"), "OK") << what;
  EXPECT_EQ(r.headers.at("Content-Length"), std::to_string(r.body.size())) << what;
  EXPECT_EQ(r.headers.size(), 3u) << what;
}

constexpr size_t kQebImage = 440465;  // just long enough for every QeB slice
constexpr size_t kVyrImage = 443098;

// The second game's data file: 42 block sizes at 3496, then the blocks; the
// service measures the file by its sizes.
constexpr size_t kVyrData = 3496;
constexpr size_t kVyrDataEnd = 3664 + 42 * 7000;
void put_vyr_sizes(Bytes& image) {
  for (size_t i = 0; i < 42; ++i) {
    Bytes w;
    u32be(w, 7000);
    std::copy(w.begin(), w.end(), image.begin() + static_cast<std::ptrdiff_t>(kVyrData + 4 * i));
  }
}

class ServiceRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    state.fill_npc_ranking();
    qeb = image(kQebImage, 1);
    vyr = image(kVyrImage, 77);
    put_vyr_sizes(vyr);
    state.qeb_sp = qeb;
    state.vyr_sp = vyr;
  }
  HttpResponse ask(const std::string& url, const Headers& headers = {}, const Bytes& body = {},
                   const std::string& method = "GET") {
    HttpResponse r = state.handle_request(method, url, headers, body);
    expect_frame(r, url);
    return r;
  }
  ServiceState state;
  Bytes qeb, vyr;
};

}  // namespace

TEST_F(ServiceRequests, DownloadSlicesOfBothGames) {
  const Bytes rank1 = build_rank_data(1);
  struct Case {
    std::string url;
    Bytes body;
  } cases[] = {
      // Data installs: the first game's whole slice in 128,000-byte units.
      {"http://h/i/sreg/dataget.php?path=http%3A%2F%2Fh%2Fdata%2Fdata%25s.dat&offset=0&length=128000&checkmodel=true",
       slice(qeb, 3396, 3396 + 128000)},
      {"http://h/i/sreg/dataget.php?path=http%3A%2F%2Fh%2Fdata%2Fdata%25s.dat&offset=256000&length=128000",
       slice(qeb, 3396 + 256000, 368677)},
      {"/i/sreg/dataget.php?path=/qunvyr/data/data%25s.dat&offset=128000&length=128000",
       slice(vyr, kVyrData + 128000, kVyrData + 256000)},
      {"/i/sreg/dataget.php?path=/qun2/data/data.dat&offset=256000", slice(vyr, kVyrData + 256000, kVyrDataEnd)},
      // Melody archives.
      {"/i/sreg/dataget.php?path=http%3A%2F%2Fh%2Fdata%2Fmld%2Fmld%25s.jar&offset=0&length=128000",
       slice(qeb, 420624, 440465)},
      {"/i/sreg/dataget.php?path=/qun2/data/mld/mld%25s.jar&offset=0&length=128000", slice(vyr, 420624, 443098)},
      // The second game's EN script path names it even when the data path does not.
      {"/wp-json/qunvyr/sreg/dataget.php?path=http%3A%2F%2Fh%2Fdata%2Fmld%2Fmld%25s.jar",
       slice(vyr, 420624, 443098)},
      // Windows of a blob.
      {"/i/sreg/dataget.php?path=data/mld/mld.jar&offset=19840&length=5", slice(qeb, 440464, 440465)},
      {"/i/sreg/dataget.php?path=data/mld/mld.jar&offset=19841", {}},
      {"/i/sreg/dataget.php?path=data/mld/mld.jar&offset=-50&length=3", slice(qeb, 420624, 420627)},
      {"/i/sreg/dataget.php?path=data/mld/mld.jar&offset=10&length=1", slice(qeb, 420634, 420635)},
      // Monthly ranking files (the first game asks with "length=0" for the whole file).
      {"/i/sreg/dataget.php?path=http%3A%2F%2Fh%2Fdata%2Frank%2F1.dat&offset=0&length=0&checkmodel=false", rank1},
      {"/i/sreg/dataget.php?path=data/rank/1.dat&offset=200&length=100", slice(rank1, 200, 240)},
      {"/i/sreg/dataget.php?path=data/rank/1.dat&offset=240", {}},
      {"/i/sreg/dataget.php?path=x/data/rank/9/data/rank/12.dat", build_rank_data(12)},
      // Unknown files, short paths and other scripts.
      {"/i/sreg/dataget.php?path=data/other.dat", {}},
      {"/i/sreg/dataget.php?path=data/data", slice(qeb, 3396, 3396 + 128000)},  // no length: 128,000
      {"/i/sreg/dataget.php?path=data/mld/ml", {}},
      {"/i/sreg/dataget.php", {}},
  };
  for (const Case& c : cases) {
    HttpResponse r = ask(c.url);
    EXPECT_EQ(r.body, c.body) << c.url;
  }
  // Downloads make no account.
  EXPECT_TRUE(state.accounts.empty());
}

TEST_F(ServiceRequests, RankingFileMonths) {
  const Bytes r1 = build_rank_data(1);
  ASSERT_EQ(r1.size(), 240u);
  // Month 1 picks rows 0..9 in order: first the A,B,C values, then D,E,F.
  Bytes head;
  u32be(head, 0x3200);
  u32be(head, 0x4100);
  u32be(head, 0x5000);
  u32be(head, 0x3100);
  EXPECT_EQ(slice(r1, 0, 16), head);
  Bytes tail;
  for (uint32_t v : {0x252252u, 0x223322u, 0x222222u, 0x223322u, 0x222A22u, 0x222222u, 0x229222u, 0x222222u,
                     0x222222u, 0x222222u})
    u32be(tail, v);
  EXPECT_EQ(slice(r1, 200, 240), tail);

  auto first_a = [](const Bytes& b, int row) {
    return uint32_t(b[row * 12] << 24 | b[row * 12 + 1] << 16 | b[row * 12 + 2] << 8 | b[row * 12 + 3]);
  };
  struct Case {
    int month;
    uint32_t row0, row8, row9;
  } cases[] = {{2, 0x3100, 0x5020, 0x3043}, {3, 0x310C, 0x401E, 0x401E}, {12, 0x3201, 0x5020, 0x401E},
               {-4, 0x3200, 0x401E, 0x3043}, {40, 0x3201, 0x5020, 0x401E}};
  for (const Case& c : cases) {
    Bytes b = build_rank_data(c.month);
    EXPECT_EQ(first_a(b, 0), c.row0) << c.month;
    EXPECT_EQ(first_a(b, 8), c.row8) << c.month;
    EXPECT_EQ(first_a(b, 9), c.row9) << c.month;
  }

  // Months outside 1..12 in a path serve the current month.
  int before = today_yyyymmdd();
  Bytes m0 = ask("/i/sreg/dataget.php?path=data/rank/0.dat").body;
  Bytes m13 = ask("/i/sreg/dataget.php?path=data/rank/13.dat").body;
  Bytes none = ask("/i/sreg/dataget.php?path=data/rank/.dat").body;
  int after = today_yyyymmdd();
  for (const Bytes* b : {&m0, &m13, &none})
    EXPECT_TRUE(*b == build_rank_data(before / 100 % 100) || *b == build_rank_data(after / 100 % 100));
}

TEST_F(ServiceRequests, ShortImagesServeNothing) {
  state.qeb_sp.resize(440464);  // one byte short of the melody slice
  state.vyr_sp.resize(kVyrDataEnd - 1);  // one byte short of the data file
  EXPECT_TRUE(ask("/i/sreg/dataget.php?path=data/mld/mld.jar").body.empty());
  EXPECT_EQ(ask("/i/sreg/dataget.php?path=data/data.dat&length=4").body, slice(qeb, 3396, 3400));
  EXPECT_TRUE(ask("/i/sreg/dataget.php?path=qunvyr/data/data.dat").body.empty());
  EXPECT_TRUE(ask("/i/sreg/dataget.php?path=qunvyr/data/mld/mld.jar").body.empty());
}

TEST_F(ServiceRequests, GameProgramServesItsOwnImage) {
  // A second-game program holds only its own image; its download paths
  // carry no game name.
  ServiceState own;
  Bytes v = image(kVyrImage, 5);
  put_vyr_sizes(v);
  own.hand_over_image(ServiceGame::Vyr, v.data(), v.size());
  EXPECT_TRUE(own.qeb_sp.empty());
  HttpResponse r = own.handle_request("GET", "http://127.0.0.1/i/sreg/dataget.php?path=http%3A%2F%2F127.0.0.1%2Fdata%2Fdata%25s.dat&offset=0&length=16", {}, {});
  EXPECT_EQ(r.body, slice(v, kVyrData, kVyrData + 16));
  // A size table that runs past the image serves nothing rather than bytes
  // that are not the data file.
  v[kVyrData] = 0x7F;
  ServiceState bad;
  bad.hand_over_image(ServiceGame::Vyr, v.data(), v.size());
  EXPECT_TRUE(bad.handle_request("GET", "/i/sreg/dataget.php?path=data/data%25s.dat&offset=0&length=16", {}, {}).body.empty());
}

TEST_F(ServiceRequests, SimpleKindsTable) {
  const RankData v0 = default_rank_data(0);
  const RankData v1 = default_rank_data(1);
  Bytes fg_1002{0x01};
  Bytes b = rank_block(v1);
  fg_1002.insert(fg_1002.end(), b.begin(), b.end());
  Bytes fg_default{0x01};
  b = rank_block(v0);
  fg_default.insert(fg_default.end(), b.begin(), b.end());
  ASSERT_EQ(fg_default.size(), 61u);

  struct Case {
    std::string method;
    std::string url;
    size_t body_size;
    Bytes reply;
  } cases[] = {
      {"GET", "/salon/sreg/isr.php?ty=qunfg&x0=1002", 0, fg_1002},
      {"GET", "/salon/sreg/isr.php?ty=fg&x0=1003", 0, fg_default},
      {"GET", "/salon/sreg/isr.php?ty=qunfg&x0=999", 0, fg_default},
      {"GET", "/salon/sreg/isr.php?ty=qunfg", 0, fg_default},
      {"GET", "/salon/sreg/isr.php?ty=unknown", 0, {0x01, 0x00}},
      {"POST", "/salon/sreg/isr.php?ty=unknown", 1699, {0x01, 0x00}},
      {"GET", "/salon/sreg/isr.php?ty=load", 0, {0x8C, 0x00}},
      {"GET", "/zuviz/sreg/isr.php?ty=load&b0=2192", 0, {0x8C, 0x00}},
      // A large POST is a save even with fg's neighbours, but fg itself wins.
      {"POST", "/salon/sreg/isr.php?ty=fg&x0=1002", 1800, fg_1002},
  };
  for (const Case& c : cases) {
    HttpResponse r = ask(c.url, {}, Bytes(c.body_size, 0x5A), c.method);
    EXPECT_EQ(r.body, c.reply) << c.method << " " << c.url;
  }
  for (auto& [uid, a] : state.accounts) {
    EXPECT_TRUE(a.qeb_save.empty()) << uid;
    EXPECT_TRUE(a.vyr_save.empty()) << uid;
  }
}

TEST_F(ServiceRequests, DateCheck) {
  int before = today_yyyymmdd();
  Bytes body = ask("http://h/salon/sreg/isr.php").body;
  int after = today_yyyymmdd();
  EXPECT_TRUE(body == date_reply(before) || body == date_reply(after));
  EXPECT_GT(before, 20000101);
  EXPECT_EQ(ask("/salon/sreg/isr.php?ty=").body.size(), 5u);  // an empty ty is no ty
}

TEST_F(ServiceRequests, IdentityFromHeaderOrQuery) {
  const Bytes record(1748, 5);
  // Only a request that stores something makes an account.
  ask("/salon/sreg/isr.php?ty=zz&uid=Q1");
  ask("/salon/sreg/isr.php?ty=load&uid=Q1");
  ask("/salon/sreg/isr.php?ty=save&uid=Q1", {}, {}, "POST");  // an empty save stores nothing
  EXPECT_TRUE(state.accounts.empty());
  ask("/salon/sreg/isr.php?ty=save&uid=NULLGWDOCOMO", {}, record, "POST");
  ASSERT_EQ(state.accounts.count("LOCAL_PLAYER"), 1u);
  EXPECT_EQ(state.accounts["LOCAL_PLAYER"].name, "DELVARO");
  ask("/salon/sreg/isr.php?ty=save&uid=Q1", {}, record, "POST");
  EXPECT_EQ(state.accounts.count("Q1"), 1u);
  // The header wins over the query; the name is decoded and cut to 12 bytes.
  ask("/salon/sreg/isr.php?ty=save&uid=Q1", {{"x-tovra-uid", "H1"}, {"X-TOVRA-NAME", "Long+Name%26More+Text"}},
      record, "POST");
  ASSERT_EQ(state.accounts.count("H1"), 1u);
  EXPECT_EQ(state.accounts["H1"].name, "Long Name&Mo");

  // A later request without a name keeps it; one with a name renames.
  ask("/salon/sreg/isr.php", {{"X-TOVRA-UID", "H1"}});
  EXPECT_EQ(state.accounts["H1"].name, "Long Name&Mo");
  ask("/salon/sreg/isr.php", {{"X-TOVRA-UID", "H1"}, {"X-TOVRA-NAME", "Neo"}});
  EXPECT_EQ(state.accounts["H1"].name, "Neo");
  // Control bytes are dropped from names, as in the lobby.
  ask("/salon/sreg/isr.php", {{"X-TOVRA-UID", "H1"}, {"X-TOVRA-NAME", "A%1B%5B2JB%0A"}});
  EXPECT_EQ(state.accounts["H1"].name, "A[2JB");
  EXPECT_EQ(state.accounts.size(), 3u);
}

TEST_F(ServiceRequests, UidsThatCannotBeStoredAreRefused) {
  const std::string uids[] = {"two words", "line\nbreak", "tab\tx", std::string(65, 'u'), "del\x7f",
                              "high\xc3\xa9", std::string("nul\0x", 5)};
  for (const std::string& uid : uids) {
    for (const char* url : {"/salon/sreg/isr.php?ty=save", "/salon/sreg/isr.php?ty=qunsr&s=99999",
                            "/salon/sreg/isr.php?ty=load", "/salon/sreg/isr.php"}) {
      HttpResponse r = ask(url, {{"X-TOVRA-UID", uid}}, Bytes(1748, 1), "POST");
      EXPECT_EQ(r.body, (Bytes{0x01, 0x00})) << url;
    }
  }
  // Through the query as well.
  EXPECT_EQ(ask("/salon/sreg/isr.php?ty=load&uid=a%20b").body, (Bytes{0x01, 0x00}));
  EXPECT_TRUE(state.accounts.empty());
  EXPECT_EQ(state.ranking.size(), 10u);
  // The longest accepted uid and the printable edges.
  std::string edge = std::string(62, 'x') + "!~";
  EXPECT_EQ(ask("/salon/sreg/isr.php?ty=load", {{"X-TOVRA-UID", edge}}).body, (Bytes{0x8C, 0x00}));
  EXPECT_EQ(ask("/salon/sreg/isr.php?ty=save", {{"X-TOVRA-UID", edge}}, Bytes(1748, 1), "POST").body,
            (Bytes{0x03, 0x03}));
  EXPECT_EQ(state.accounts.count(edge), 1u);
  // The computer players' uids are reserved: no request may take their rows.
  for (const char* npc : {"NPC_1001", "NPC_"}) {
    EXPECT_EQ(ask("/salon/sreg/isr.php?ty=qunsr&s=99999", {{"X-TOVRA-UID", npc}}).body, (Bytes{0x01, 0x00}));
    EXPECT_EQ(ask("/salon/sreg/isr.php?ty=save", {{"X-TOVRA-UID", npc}}, Bytes(1748, 1), "POST").body,
              (Bytes{0x01, 0x00}));
  }
  EXPECT_EQ(state.ranking.size(), 10u);
  EXPECT_EQ(state.ranking[0].score, 9200);
}

TEST_F(ServiceRequests, SaveAndLoad) {
  const Headers me = {{"X-TOVRA-UID", "NV00AA11"}};
  Bytes qrec = image(1748, 9);
  Bytes vrec = image(2192, 3);

  EXPECT_EQ(ask("/salon/sreg/isr.php?ty=save&k=4420", me, qrec, "POST").body, (Bytes{0x03, 0x03}));
  EXPECT_EQ(state.accounts["NV00AA11"].qeb_save, qrec);

  auto load = [&](const std::string& q) { return ask("/salon/sreg/isr.php?ty=load" + q, me).body; };
  Bytes full{0x03, 0x03};
  full.insert(full.end(), qrec.begin(), qrec.end());
  EXPECT_EQ(load(""), full);
  EXPECT_EQ(load("&b0=0"), full);
  EXPECT_EQ(load("&b0=-7"), full);
  Bytes padded = full;
  padded.resize(2 + 1800, 0);
  EXPECT_EQ(load("&b0=1800"), padded);
  EXPECT_EQ(load("&b0=100"), Bytes(full.begin(), full.begin() + 102));
  EXPECT_EQ(load("&b0=2192"), (Bytes{0x8C, 0x00}));  // the size picks the empty second-game slot
  // A huge count is held to 65,536 record bytes.
  Bytes capped = load("&b0=99999999");
  ASSERT_EQ(capped.size(), 2u + 65536u);
  EXPECT_EQ(Bytes(capped.begin(), capped.begin() + 1750), full);

  // A 2,192-byte body goes to the second game's slot whatever ty or k say.
  EXPECT_EQ(ask("/salon/sreg/isr.php?ty=qunsr&s=5", me, vrec, "POST").body, (Bytes{0x03, 0x03}));
  EXPECT_EQ(state.accounts["NV00AA11"].vyr_save, vrec);
  EXPECT_EQ(state.ranking.size(), 10u);  // not taken as a ranking upload
  Bytes vrec2 = image(2192, 4);
  EXPECT_EQ(ask("/salon/sreg/isr.php?ty=save&k=4420", me, vrec2, "post").body, (Bytes{0x03, 0x03}));
  EXPECT_EQ(state.accounts["NV00AA11"].vyr_save, vrec2);
  EXPECT_EQ(state.accounts["NV00AA11"].qeb_save, qrec);

  // A second-game request stores any size in its slot and loads 2,192 bytes.
  Bytes small = {1, 2, 3};
  ask("/zuviz/sreg/isr.php?ty=save&k=4421", me, small, "POST");
  Bytes vload = ask("/qunvyr/isr.php?ty=load", me).body;
  ASSERT_EQ(vload.size(), 2u + 2192u);
  EXPECT_EQ(Bytes(vload.begin(), vload.begin() + 5), (Bytes{3, 3, 1, 2, 3}));
  EXPECT_EQ(vload.back(), 0);
  EXPECT_EQ(ask("/salon/sreg/isr.php?ty=load&b0=2192", me).body.size(), 2u + 2192u);

  // An empty save stores nothing.
  EXPECT_EQ(ask("/salon/sreg/isr.php?ty=save", me, {}, "POST").body, (Bytes{0x03, 0x03}));
  EXPECT_EQ(state.accounts["NV00AA11"].qeb_save, qrec);
  // A body longer than any game's record is refused and changes nothing.
  EXPECT_EQ(ask("/salon/sreg/isr.php?ty=save", me, Bytes(2193, 1), "POST").body, (Bytes{0x01, 0x00}));
  EXPECT_EQ(ask("/salon/sreg/isr.php?ty=save", {{"X-TOVRA-UID", "NEW"}}, Bytes(250000, 1), "POST").body,
            (Bytes{0x01, 0x00}));
  EXPECT_EQ(state.accounts["NV00AA11"].qeb_save, qrec);
  EXPECT_EQ(state.accounts.count("NEW"), 0u);
  // Any POST of 1,700 bytes or more is a save, ty=load included.
  Bytes q2 = image(1700, 8);
  EXPECT_EQ(ask("/salon/sreg/isr.php?ty=load", me, q2, "POST").body, (Bytes{0x03, 0x03}));
  EXPECT_EQ(state.accounts["NV00AA11"].qeb_save, q2);
}

namespace {

// The 269-byte answer to a ranking upload, built from the rows it shows.
Bytes ranking_reply(int32_t place, int32_t own, const std::vector<RankRow>& top, const RankData& data) {
  Bytes b{0x01};
  u32be(b, static_cast<uint32_t>(place));
  u32be(b, static_cast<uint32_t>(own));
  for (size_t i = 0; i < 10; ++i) u32be(b, i < top.size() ? static_cast<uint32_t>(top[i].score) : 0);
  for (size_t i = 0; i < 10; ++i) {
    std::string n = i < top.size() ? top[i].name : "---";
    n.resize(12, '\0');
    b.insert(b.end(), n.begin(), n.end());
  }
  for (size_t i = 0; i < 10; ++i) u32be(b, i < top.size() ? static_cast<uint32_t>(top[i].row_id) : 0);
  Bytes d = rank_block(data);
  b.insert(b.end(), d.begin(), d.end());
  return b;
}

RankRow row(int32_t id, int32_t score, const char* name, const RankData& data) {
  RankRow r;
  r.row_id = id;
  r.score = score;
  r.name = name;
  r.data = data;
  return r;
}

}  // namespace

TEST_F(ServiceRequests, RankingUploadAndTopTen) {
  const RankData v0 = default_rank_data(0), v1 = default_rank_data(1);
  std::vector<RankRow> npc = {row(1001, 9200, "VELDRAKE", v0), row(1002, 8500, "BRASKET", v1),
                              row(1003, 7800, "TALVIRNE", v0), row(1004, 7100, "OSKEL", v1),
                              row(1005, 6400, "VENA", v0),     row(1006, 5600, "DROMBLE", v1),
                              row(1007, 4800, "KESTRIN", v0),  row(1008, 3900, "QUILLAND", v1),
                              row(1009, 3100, "ULMAR", v0),    row(1010, 2200, "ZELA", v1)};

  // A new player without a name header: row 2001 named DELVARO, placed by score.
  const Headers p1 = {{"X-TOVRA-UID", "P1"}};
  HttpResponse r = ask("/salon/sreg/isr.php?ty=qunsr&s=5000&ym=202401", p1, Bytes(10, 7));
  std::vector<RankRow> top(npc.begin(), npc.begin() + 6);
  top.push_back(row(2001, 5000, "DELVARO", v0));
  top.insert(top.end(), npc.begin() + 6, npc.begin() + 9);
  EXPECT_EQ(r.body, ranking_reply(7, 5000, top, v0));
  EXPECT_EQ(state.next_id, 2002);
  EXPECT_EQ(state.ranking.size(), 11u);

  // Top place with its own data block: the answer carries the second row's.
  RankData mine{};
  for (int i = 0; i < 30; ++i) mine[i] = static_cast<uint16_t>(0x0101 * i + 0x8000);
  Bytes upload = rank_block(mine);
  upload.push_back(0xEE);  // bytes after the 60th are ignored
  r = ask("/salon/sreg/isr.php?ty=qunsr&s=10000", {{"X-TOVRA-UID", "P1"}, {"X-TOVRA-NAME", "Neo+One"}}, upload);
  top.assign({row(2001, 10000, "Neo One", mine)});
  top.insert(top.end(), npc.begin(), npc.begin() + 9);
  EXPECT_EQ(r.body, ranking_reply(1, 10000, top, v0));

  // A lower score keeps the stored score and data, but the name follows.
  r = ask("/salon/sreg/isr.php?ty=qunsr&s=-3", {{"X-TOVRA-UID", "P1"}, {"X-TOVRA-NAME", "Renamed"}}, Bytes(60, 1));
  top[0].name = "Renamed";
  EXPECT_EQ(r.body, ranking_reply(1, 10000, top, v0));
  EXPECT_EQ(state.ranking[0].data, mine);
  EXPECT_EQ(state.next_id, 2002);

  // A name of twelve bytes, the most a name header keeps, is shown whole.
  r = ask("/salon/sreg/isr.php?ty=qunsr&s=1", {{"X-TOVRA-UID", "P1"}, {"X-TOVRA-NAME", "Twelve+Bytes+More"}},
          Bytes(60, 1));
  top[0].name = "Twelve Bytes";
  EXPECT_EQ(r.body, ranking_reply(1, 10000, top, v0));

  // Equal scores keep the order in which the rows came.
  ask("/salon/sreg/isr.php?ty=qunsr&s=9200", {{"X-TOVRA-UID", "A"}});
  ask("/salon/sreg/isr.php?ty=qunsr&s=9200", {{"X-TOVRA-UID", "B"}});
  ASSERT_GE(state.ranking.size(), 4u);
  EXPECT_EQ(state.ranking[1].uid, "NPC_1001");
  EXPECT_EQ(state.ranking[2].uid, "A");
  EXPECT_EQ(state.ranking[3].uid, "B");
  EXPECT_EQ(state.ranking[3].row_id, 2003);

  // The entry data of a player's row.
  Bytes fg{0x01};
  Bytes m = rank_block(mine);
  fg.insert(fg.end(), m.begin(), m.end());
  EXPECT_EQ(ask("/salon/sreg/isr.php?ty=qunfg&x0=2001").body, fg);
}

TEST(ServiceRanking, FewRowsPadTheTopTen) {
  ServiceState s;  // no computer entries
  HttpResponse r = s.handle_request("GET", "/salon/sreg/isr.php?ty=qunsr&s=12", {{"X-TOVRA-UID", "Solo"}}, {});
  ASSERT_EQ(r.body.size(), 269u);
  EXPECT_EQ(r.body, ranking_reply(1, 12, {row(2001, 12, "DELVARO", default_rank_data(0))}, default_rank_data(0)));
}
