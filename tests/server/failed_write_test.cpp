// What a write that fails takes back: a save answered as not stored never
// takes the place of one answered as stored, nor is it loaded while it
// waits, a ranking score answered as not stored is in no ranking anyone is
// shown and never reaches the files, and a first save or score answered as
// not stored makes no account. Each case runs
// the whole server, its loop answering real connections, with the journal
// appends of its writer held at a gate that the test opens one by one.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sstream>

#include "net/account_shares.h"
#include "net/service_state.h"
#include "support.h"

namespace tovra::test {
namespace {

using Bytes = std::vector<uint8_t>;
const Bytes kStored{0x03, 0x03}, kRefused{0x01, 0x00}, kEmptySlot{0x8C, 0x00};

// The writer's journal appends: while the gate is shut, each waits at it
// until the test gives it its result (0, or the errno it fails with).
class AppendGate {
 public:
  int on_append() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    // Bounded, so that a writer the test forgot can never hold it up.
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return open_ || !results_.empty(); });
    if (results_.empty()) return 0;
    const int result = results_.front();
    results_.pop_front();
    return result;
  }
  void shut() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
  }
  void open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void release(int result) {
    std::lock_guard<std::mutex> lock(mutex_);
    results_.push_back(result);
    changed_.notify_all();
  }
  // Waits until `n` appends in all have come to the gate.
  bool arrived(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return arrived_ >= n; });
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrived_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  std::deque<int> results_;
  size_t arrived_ = 0;
};

// A server whose writer's appends go through `gate`.
struct GatedServer : LoopServer {
  explicit GatedServer(const std::function<void(server::ServerOptions&)>& adjust = {})
      : LoopServer(true, adjust, [this](server::Server& s) { gate_on(s); }) {}
  void gate_on(server::Server& s) {
    s.writer().set_fault_for_test([this](server::StateWriter::FileStep step) {
      return step == server::StateWriter::FileStep::Append ? gate.on_append() : 0;
    });
  }
  // Requests whose writes have not ended.
  size_t waiting() {
    std::lock_guard<std::mutex> lock(server->service().mutex);
    return server->service().waiting.size();
  }
  // Once every write has ended, nothing is kept for the changes that waited,
  // nor marked to be written for an account or a row that is not there.
  bool nothing_kept() {
    std::lock_guard<std::mutex> lock(server->service().mutex);
    const ServiceState& service = server->service();
    for (const std::string& uid : service.changed_accounts)
      if (!service.accounts.count(uid)) return false;
    for (const int32_t id : service.changed_rows)
      if (std::none_of(service.ranking.begin(), service.ranking.end(), [&](const RankRow& r) { return r.row_id == id; }))
        return false;
    return service.waiting.empty() && service.waiting_accounts.empty() && service.waiting_rows.empty();
  }
  // Passes until `done` holds (bounded); whether it came.
  bool pass_until(const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {
      if (done()) return true;
      server->pass();
    }
    return done();
  }
  // Connects from `source` and sends the request whole.
  std::unique_ptr<Client> send(const std::string& bytes, const std::string& source = "127.0.0.1") {
    auto c = std::make_unique<Client>(server->port(), 0, source);
    size_t sent = 0;
    pass_until([&] {
      sent = c->send_some(bytes, sent);
      return sent == bytes.size();
    });
    return c;
  }
  // Passes until the request is in and waits for its write.
  bool dispatched(size_t waiting_now) {
    return pass_until([&] { return waiting() >= waiting_now; });
  }
  // The body of the answer on `c`, once the server has closed it.
  Bytes answer(Client& c) {
    pass_until([&] {
      c.read_available();
      return c.closed();
    });
    const std::string body = c.body();
    return Bytes(body.begin(), body.end());
  }
  HttpResponse ask(const std::string& method, const std::string& target, const std::string& uid, Bytes body = {}) {
    server::HttpRequest r;
    r.method = method;
    r.target = target;
    r.headers["X-TOVRA-UID"] = uid;
    r.body = std::move(body);
    return server->dispatch(r);
  }
  // The ranking left with no spare room: the next row moves it.
  void ranking_without_room() {
    std::lock_guard<std::mutex> lock(server->service().mutex);
    server->service().ranking.shrink_to_fit();
  }
  size_t accounts() {
    std::lock_guard<std::mutex> lock(server->service().mutex);
    return server->service().accounts.size();
  }
  // What the state files hold, snapshot and journal together.
  std::string files() {
    std::string all, part;
    for (const char* name : {"/helvar_state.db", "/helvar_state.db.journal", "/helvar_state.db.journal.old"})
      if (p::read_file(o.data_dir + name, part)) all += part;
    return all;
  }

  AppendGate gate;
};

// A save of the first game's record, or of the second game's.
std::string save_bytes(const std::string& uid, const Bytes& record, bool second = false) {
  return std::string("POST /isr.php?ty=save&k=") + (second ? "4421" : "4420") + " HTTP/1.1\r\nX-TOVRA-UID: " + uid +
         "\r\nContent-Length: " + std::to_string(record.size()) + "\r\n\r\n" +
         std::string(record.begin(), record.end());
}

Bytes record_of(bool second, uint8_t tag) { return Bytes(second ? 2192 : 1748, tag); }

// An upload whose data block is 60 bytes of `tag`.
std::string upload_bytes(const std::string& uid, int32_t score, uint8_t tag) {
  return "GET /isr.php?ty=qunsr&s=" + std::to_string(score) + " HTTP/1.1\r\nX-TOVRA-UID: " + uid +
         "\r\nContent-Length: 60\r\n\r\n" + std::string(60, static_cast<char>(tag));
}

uint32_t u32_at(const Bytes& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The ranking a reply shows: its top ten scores.
std::vector<uint32_t> top_scores(const Bytes& reply) {
  std::vector<uint32_t> out;
  if (reply.size() != 269) return out;
  for (size_t i = 0; i < 10; ++i) out.push_back(u32_at(reply, 9 + 4 * i));
  return out;
}

Bytes load_of(GatedServer& s, const std::string& uid, bool second = false) {
  return s.ask("GET", std::string("/isr.php?ty=load&b0=4&k=") + (second ? "4421" : "4420"), uid).body;
}

Bytes loaded(uint8_t tag) { return {0x03, 0x03, tag, tag, tag, tag}; }

// Two saves of one account, S1 arriving before S2, whose writes fail or are
// stored, in one append or in two, answered in the order they came or the
// other way round, over an account that holds a stored save P (and the
// other game's save Q) or none yet, in either game's slot: each is
// answered as its write ended, and the account serves, and a restart
// loads, the newest save answered as stored (P when neither was), Q
// untouched; with no stored save and neither stored, there is no account.
TEST(FailedWrite, TwoSavesOfOneAccountInEveryOrder) {
  constexpr uint8_t kP = 0x50, kQ = 0x5A, kS1 = 0x51, kS2 = 0x52;
  struct Row {
    const char* what;
    bool together;      // both in one append
    int first, second;  // the appends' results (0: stored); `second` unused when together
  } rows[] = {
      {"apart: both stored", false, 0, 0},
      {"apart: S1 stored, S2 fails", false, 0, ENOSPC},
      {"apart: S1 fails, S2 stored", false, ENOSPC, 0},
      {"apart: both fail", false, ENOSPC, ENOSPC},
      {"together: stored", true, 0, 0},
      {"together: both fail", true, ENOSPC, 0},
  };
  for (const Row& row : rows) {
    // Each way of answering, of account and of game.
    for (int way = 0; way < 8; ++way) {
      const bool reverse = way & 1, fresh = way & 2, second = way & 4;
      SCOPED_TRACE(std::string(row.what) + (reverse ? ", answered S2 first" : ", answered S1 first") +
                   (fresh ? ", a new account" : ", over a stored save") + (second ? ", second game" : ", first game"));
      GatedServer s;
      ASSERT_TRUE(s.started) << s.err.str();
      if (!fresh) {
        for (const bool game : {second, !second})
          ASSERT_EQ(s.ask("POST", std::string("/isr.php?ty=save&k=") + (game ? "4421" : "4420"), "ACC",
                          record_of(game, game == second ? kP : kQ))
                        .body,
                    kStored);
      }
      s.gate.shut();
      // Another account's save holds the writer while S1 and S2 come in.
      const size_t gate_start = s.gate.count();
      auto blocker = s.send(save_bytes("OTHER", Bytes(1748, 0x4F)));
      ASSERT_TRUE(s.dispatched(1));
      ASSERT_TRUE(s.gate.arrived(gate_start + 1));
      // The one connected first is answered first when both are due.
      std::unique_ptr<Client> c1, c2;
      if (reverse) {
        c2 = std::make_unique<Client>(s.server->port());
        c1 = std::make_unique<Client>(s.server->port());
      } else {
        c1 = std::make_unique<Client>(s.server->port());
        c2 = std::make_unique<Client>(s.server->port());
      }
      auto send_on = [&](Client& c, uint8_t tag) {
        const std::string bytes = save_bytes("ACC", record_of(second, tag), second);
        size_t sent = 0;
        ASSERT_TRUE(s.pass_until([&] { return (sent = c.send_some(bytes, sent)) == bytes.size(); }));
      };
      // A load from another connection (another device, or the same one
      // again) is served the save last stored, never one still waiting.
      const Bytes before = fresh ? kEmptySlot : loaded(kP), other_game = fresh ? kEmptySlot : loaded(kQ);
      auto expect_loads = [&](const Bytes& expected, const char* when) {
        EXPECT_EQ(load_of(s, "ACC", second), expected) << when;
        EXPECT_EQ(load_of(s, "ACC", !second), other_game) << when;
      };
      const size_t gate_before = s.gate.count();
      send_on(*c1, kS1);
      ASSERT_TRUE(s.dispatched(2));
      expect_loads(before, "S1 waiting");
      if (row.together) {
        send_on(*c2, kS2);
        ASSERT_TRUE(s.dispatched(3));
        expect_loads(before, "S1 and S2 waiting");
        s.gate.release(0);  // the blocker
        ASSERT_TRUE(s.gate.arrived(gate_before + 1));
        expect_loads(before, "S1 and S2 being written");
        s.gate.release(row.first);
      } else {
        s.gate.release(0);
        ASSERT_TRUE(s.gate.arrived(gate_before + 1));
        ASSERT_TRUE(s.pass_until([&] { return s.waiting() == 1; }));
        expect_loads(before, "S1 being written");
        send_on(*c2, kS2);
        ASSERT_TRUE(s.dispatched(2));
        expect_loads(before, "S1 being written, S2 waiting");
        s.gate.release(row.first);
        ASSERT_TRUE(s.gate.arrived(gate_before + 2));
        expect_loads(row.first == 0 ? loaded(kS1) : before, "S1 ended, S2 being written");
        s.gate.release(row.second);
      }
      // Both writes end before either answer goes out.
      for (int i = 0; i < 20000 && s.waiting() > 0; ++i) p::sleep_ms(1);
      ASSERT_EQ(s.waiting(), 0u);
      s.gate.open();
      const bool s1 = row.first == 0, s2 = row.together ? s1 : row.second == 0;
      const Bytes a1 = s.answer(*c1), a2 = s.answer(*c2);
      EXPECT_EQ(a1, s1 ? kStored : kRefused);
      EXPECT_EQ(a2, s2 ? kStored : kRefused);
      EXPECT_EQ(s.answer(*blocker), kStored);
      EXPECT_TRUE(s.nothing_kept());

      const bool none = fresh && !s1 && !s2;
      const Bytes expected = s2 ? loaded(kS2) : s1 ? loaded(kS1) : fresh ? kEmptySlot : loaded(kP);
      const size_t accounts = none ? 1 : 2;  // OTHER's, and ACC's
      EXPECT_EQ(load_of(s, "ACC", second), expected);
      EXPECT_EQ(load_of(s, "ACC", !second), other_game);
      EXPECT_EQ(s.accounts(), accounts);
      s.restart();
      ASSERT_TRUE(s.started) << s.err.str();
      EXPECT_EQ(load_of(s, "ACC", second), expected) << "after the restart";
      EXPECT_EQ(load_of(s, "ACC", !second), other_game) << "after the restart";
      EXPECT_EQ(s.accounts(), accounts) << "after the restart";
      if (none) {
        EXPECT_EQ(s.files().find("ACCOUNT ACC "), std::string::npos);
      }
    }
  }
}

// A score whose write fails is answered as not stored and is in no ranking
// that anyone is shown: not to another player while it waits (the row's
// data), nor after (the top ten of another player's upload made behind
// it), nor after a restart, and never in the files; a score stored is
// shown to all. A new player's row and a better score on a row there.
TEST(FailedWrite, AScoreNotStoredIsShownToNoOne) {
  constexpr int32_t kBetter = 9500;  // above every computer row
  for (const bool there : {false, true}) {
    for (const bool fails : {true, false}) {
      SCOPED_TRACE(std::string(there ? "a better score on a row there" : "a new player's score") +
                   (fails ? ", its write fails" : ", stored"));
      GatedServer s;
      ASSERT_TRUE(s.started) << s.err.str();
      auto upload = [&](const std::string& uid, int32_t score, uint8_t tag) {
        return s.ask("GET", "/isr.php?ty=qunsr&s=" + std::to_string(score), uid, Bytes(60, tag)).body;
      };
      ASSERT_EQ(upload("OTHER", 6000, 0x0E).size(), 269u);  // row 2001
      if (there) {
        ASSERT_EQ(upload("RUNNER", 3000, 0x11).size(), 269u);  // row 2002
      }
      const int32_t row = 2002;
      const Bytes stored_data = there ? Bytes(60, 0x11) : Bytes();
      auto data_of_row = [&] {
        const Bytes b = s.ask("GET", "/isr.php?ty=fg&x0=" + std::to_string(row), "OTHER").body;
        return Bytes(b.begin() + 1, b.end());
      };
      const Bytes no_row = data_of_row();  // the default block, when there is no such row
      auto shown = [&](const Bytes& reply) {
        const std::vector<uint32_t> top = top_scores(reply);
        return std::count(top.begin(), top.end(), static_cast<uint32_t>(kBetter)) > 0;
      };

      s.gate.shut();
      const size_t gate_start = s.gate.count();
      auto runner = s.send(upload_bytes("RUNNER", kBetter, 0x22));
      ASSERT_TRUE(s.dispatched(1));
      ASSERT_TRUE(s.gate.arrived(gate_start + 1));
      // While it waits, another player is shown the row as stored.
      EXPECT_EQ(data_of_row(), there ? stored_data : no_row);
      auto other = s.send(upload_bytes("OTHER", 10, 0x0F));
      ASSERT_TRUE(s.dispatched(2));
      s.gate.release(fails ? ENOSPC : 0);
      ASSERT_TRUE(s.gate.arrived(gate_start + 2));
      s.gate.release(0);  // the other player's upload
      s.gate.open();
      const Bytes answer = s.answer(*runner);
      if (fails) {
        EXPECT_EQ(answer, kRefused);
      } else {
        ASSERT_EQ(answer.size(), 269u);
        EXPECT_EQ(u32_at(answer, 1), 1u) << "its place";
        EXPECT_EQ(u32_at(answer, 5), static_cast<uint32_t>(kBetter));
      }
      const Bytes other_answer = s.answer(*other);
      ASSERT_EQ(other_answer.size(), 269u);
      EXPECT_EQ(shown(other_answer), !fails) << "to the other player";
      EXPECT_EQ(data_of_row(), fails ? (there ? stored_data : no_row) : Bytes(60, 0x22));

      s.restart();
      ASSERT_TRUE(s.started) << s.err.str();
      EXPECT_EQ(shown(upload("OTHER", 20, 0x0F)), !fails) << "after the restart";
      EXPECT_EQ(data_of_row(), fails ? (there ? stored_data : no_row) : Bytes(60, 0x22)) << "after the restart";
      EXPECT_EQ(s.files().find(" " + std::to_string(kBetter) + " RUNNER ") == std::string::npos, fails);
    }
  }
}

// Two uploads of a new player, the higher one first, stored or failing, in
// one append or two: the row holds the best score answered as stored (none
// when neither was), to every player and after a restart. The ranking has
// no spare room when the row is made, so that making it moves the rows.
TEST(FailedWrite, TwoUploadsOfANewPlayer) {
  constexpr int32_t kHigh = 9500, kLow = 4000;
  struct Row {
    const char* what;
    bool together;
    int first, second;  // the appends' results; `second` unused when together
    int32_t shown;      // the row's score (0: no row)
  } rows[] = {
      {"apart: both stored", false, 0, 0, kHigh},
      {"apart: the high one fails", false, ENOSPC, 0, kLow},
      {"apart: the low one fails", false, 0, ENOSPC, kHigh},
      {"apart: both fail", false, ENOSPC, ENOSPC, 0},
      {"together: stored", true, 0, 0, kHigh},
      {"together: both fail", true, ENOSPC, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    GatedServer s;
    ASSERT_TRUE(s.started) << s.err.str();
    s.gate.shut();
    const size_t gate_start = s.gate.count();
    auto blocker = s.send(save_bytes("OTHER", Bytes(1748, 0x4F)));
    ASSERT_TRUE(s.dispatched(1));
    ASSERT_TRUE(s.gate.arrived(gate_start + 1));
    auto high = s.send(upload_bytes("NEWBIE", kHigh, 0x31));
    ASSERT_TRUE(s.dispatched(2));
    std::unique_ptr<Client> low;
    if (row.together) {
      low = s.send(upload_bytes("NEWBIE", kLow, 0x32));
      ASSERT_TRUE(s.dispatched(3));
      s.gate.release(0);
      ASSERT_TRUE(s.gate.arrived(gate_start + 2));
      s.ranking_without_room();
      s.gate.release(row.first);
    } else {
      s.gate.release(0);
      ASSERT_TRUE(s.gate.arrived(gate_start + 2));
      ASSERT_TRUE(s.pass_until([&] { return s.waiting() == 1; }));
      low = s.send(upload_bytes("NEWBIE", kLow, 0x32));
      ASSERT_TRUE(s.dispatched(2));
      s.ranking_without_room();
      s.gate.release(row.first);
      ASSERT_TRUE(s.gate.arrived(gate_start + 3));
      s.gate.release(row.second);
    }
    s.gate.open();
    const bool high_stored = row.first == 0, low_stored = row.together ? high_stored : row.second == 0;
    const Bytes a_high = s.answer(*high), a_low = s.answer(*low);
    EXPECT_EQ(a_high == kRefused, !high_stored);
    EXPECT_EQ(a_low == kRefused, !low_stored);
    if (low_stored) {
      ASSERT_EQ(a_low.size(), 269u);
      EXPECT_EQ(u32_at(a_low, 5), static_cast<uint32_t>(row.shown)) << "the low one's reply tells the best stored";
    }
    EXPECT_EQ(s.answer(*blocker), kStored);
    EXPECT_TRUE(s.nothing_kept());
    auto shown = [&] {
      const Bytes reply = s.ask("GET", "/isr.php?ty=qunsr&s=1", "VIEWER").body;
      const std::vector<uint32_t> top = top_scores(reply);
      for (uint32_t v : {uint32_t(kHigh), uint32_t(kLow)})
        if (std::count(top.begin(), top.end(), v) > 0) return static_cast<int32_t>(v);
      return 0;
    };
    EXPECT_EQ(shown(), row.shown);
    s.restart();
    ASSERT_TRUE(s.started) << s.err.str();
    EXPECT_EQ(shown(), row.shown) << "after the restart";
  }
}

// Whether the files hold a ranking row of `uid`.
bool has_row(const std::string& files, const std::string& uid) {
  std::istringstream lines(files);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string kind, id, score, row_uid;
    if (fields >> kind >> id >> score >> row_uid && kind == "RANK" && row_uid == uid) return true;
  }
  return false;
}

// A first save or a first ranking score whose write fails makes no account
// and takes no place: not in the account cap, not in its address's share
// or its rate; another first save is then taken, as it is after a restart,
// and the cap still counts what was made. A score leaves no row and no
// row id taken in the files. Also when the client goes away before its
// answer, and when the address made an account before B in the same
// minute.
TEST(FailedWrite, AFirstSaveOrScoreNotStoredMakesNoAccount) {
  // F (when made), B, then C and E, come from `a`; A and D from addresses
  // of their own.
  const std::string a = "127.0.0.2", others[] = {"127.0.0.3", "127.0.0.4"};
  struct Row {
    const char* what;
    std::function<void(server::ServerOptions&)> limits;
    bool hang_up;  // B's client goes before its answer
    bool capped;   // the refusal after C is the cap's, which a restart keeps
    bool earlier;  // F is made before B
  } rows[] = {
      {"the account cap", [](server::ServerOptions& o) { o.max_accounts = 3; }, false, true, false},
      {"the account cap, the client gone", [](server::ServerOptions& o) { o.max_accounts = 3; }, true, true, false},
      {"the address's share", [](server::ServerOptions& o) { o.accounts_per_ip = 1; }, false, false, false},
      {"the address's rate", [](server::ServerOptions& o) { o.account_rate_per_ip = 1; }, false, false, false},
      {"the address's share, one made before", [](server::ServerOptions& o) { o.accounts_per_ip = 2; }, false, false,
       true},
      {"the address's rate, one made before", [](server::ServerOptions& o) { o.account_rate_per_ip = 2; }, false,
       false, true},
  };
  for (const Row& row : rows) {
    for (const bool score : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (score ? ", B's first score" : ", B's first save"));
      GatedServer s(row.limits);
      ASSERT_TRUE(s.started) << s.err.str();
      auto save = [&](const std::string& uid, const std::string& from, uint8_t tag) {
        auto c = s.send(save_bytes(uid, Bytes(1748, tag)), from);
        return s.answer(*c);
      };
      EXPECT_EQ(save("A", others[0], 0x0A), kStored);
      EXPECT_EQ(save("D", others[1], 0x0D), kStored);
      if (row.earlier) {
        EXPECT_EQ(save("F", a, 0x0F), kStored);
      }
      const size_t before = row.earlier ? 3 : 2;
      s.gate.shut();
      const size_t gate_start = s.gate.count();
      auto c = s.send(score ? upload_bytes("B", 9500, 0x0B) : save_bytes("B", Bytes(1748, 0x0B)), a);
      ASSERT_TRUE(s.dispatched(1));
      ASSERT_TRUE(s.gate.arrived(gate_start + 1));
      if (row.hang_up) {
        c.reset();
        s.passes(3);
      }
      s.gate.release(ENOSPC);
      ASSERT_TRUE(s.pass_until([&] { return s.waiting() == 0; }));
      s.gate.open();
      if (!row.hang_up) {
        EXPECT_EQ(s.answer(*c), kRefused);
      }
      EXPECT_TRUE(s.nothing_kept());
      EXPECT_EQ(s.accounts(), before);
      EXPECT_EQ(load_of(s, "B"), kEmptySlot);
      // The place B did not take is C's, from the same address.
      EXPECT_EQ(save("C", a, 0x0C), kStored);
      EXPECT_EQ(save("E", a, 0x0E), kRefused) << "the limit still counts what was made";
      s.restart();
      ASSERT_TRUE(s.started) << s.err.str();
      EXPECT_EQ(s.accounts(), before + 1);
      for (const auto& [uid, tag] : {std::pair<const char*, uint8_t>{"A", 0x0A}, {"D", 0x0D}, {"C", 0x0C}})
        EXPECT_EQ(load_of(s, uid), loaded(tag)) << uid;
      if (row.earlier) {
        EXPECT_EQ(load_of(s, "F"), loaded(0x0F));
      }
      EXPECT_EQ(load_of(s, "B"), kEmptySlot);
      const std::string files = s.files();
      EXPECT_EQ(files.find("ACCOUNT B "), std::string::npos);
      EXPECT_FALSE(has_row(files, "B"));
      // The row id B's score took is the next new row's again.
      EXPECT_EQ(files.find("NEXT_ID 2002"), std::string::npos);
      if (row.capped) {
        EXPECT_EQ(save("E", a, 0x0E), kRefused) << "after the restart";
      }
    }
  }
}

// A place given back by an account that was not made after all: it leaves
// the address's share at once, and its rate only in the window it was
// made in; an address that made nothing, or another address, is left as
// it was.
TEST(FailedWrite, APlaceGivenBackLeavesTheShareAndItsOwnMinute) {
  const std::string a = "a", b = "b";
  const int64_t w = kAccountRateWindowMs;
  struct Row {
    const char* what;
    size_t per_address, per_minute;
    std::vector<int64_t> made;  // a's accounts admitted at these times
    std::string back_from;      // the address given back to
    int64_t back;               // its made_at
    int64_t next;               // when a asks for one more
    bool admitted;              // that one is admitted
    size_t made_by;             // a's count after it
  } rows[] = {
      {"the share", 2, 0, {0, 10}, a, 10, 20, true, 2},
      {"the share, given back to another address", 2, 0, {0, 10}, b, 10, 20, false, 2},
      {"the rate, this minute", 0, 2, {0, 10}, a, 10, 20, true, 2},
      {"the rate, this minute begun anew", 0, 1, {0, w + 5}, a, w + 5, w + 10, true, 2},
      {"the rate, made in an earlier minute", 0, 1, {0, w + 5}, a, 0, w + 10, false, 1},
      {"the last one", 1, 1, {7}, a, 7, 8, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    AccountShares shares;
    shares.set_limits(row.per_address, row.per_minute);
    size_t accounts = 0;
    for (const int64_t t : row.made) ASSERT_TRUE(shares.admit(a, accounts++, 0, t));
    ASSERT_TRUE(shares.admit(b, accounts++, 0, row.made.back()));
    shares.give_back(row.back_from, row.back);
    const bool gave_back = row.back_from == a;
    EXPECT_EQ(shares.made_by(a), row.made.size() - (gave_back ? 1 : 0));
    EXPECT_EQ(shares.made_by(b), gave_back ? 1u : 0u);
    EXPECT_EQ(shares.admit(a, accounts, 0, row.next), row.admitted);
    EXPECT_EQ(shares.made_by(a), row.made_by);
  }
  // Given back to an address that made none: nothing is counted anew.
  AccountShares shares;
  shares.set_limits(1, 1);
  shares.give_back(a, 0);
  EXPECT_EQ(shares.made_by(a), 0u);
  EXPECT_TRUE(shares.admit(a, 0, 0, 0));
  EXPECT_FALSE(shares.admit(a, 1, 0, 1));
  // Its only account given back, an address is as one that made none: its
  // minute begins with its next account, not with the one given back.
  AccountShares emptied;
  emptied.set_limits(0, 1);
  const int64_t t = 10 * w;
  ASSERT_TRUE(emptied.admit(a, 0, 0, t));
  emptied.give_back(a, t);
  EXPECT_TRUE(emptied.admit(a, 0, 0, t + w - 5));
  EXPECT_FALSE(emptied.admit(a, 1, 0, t + w + 1)) << "within a minute of the account before";
  EXPECT_TRUE(emptied.admit(a, 1, 0, t + 2 * w - 5)) << "a minute after it";
}

}  // namespace
}  // namespace tovra::test
