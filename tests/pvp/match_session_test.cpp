// The match session over a toy game and the loopback relay: the turn
// banner's length and the keys it holds over into combat, the custom
// screen's commit and its wait for the peer's, and a peer that leaves.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "net/lobby_client.h"
#include "net/loopback_relay.h"
#include "net/pvp_session.h"
#include "platform/platform.h"
#include "pvp/common/match_session.h"

using namespace tovra;
using namespace tovra::pvp;

namespace toy {

constexpr uint16_t kRound = 7;

struct Side {
  int32_t hp = 100;
};
struct Combat {
  int32_t winner = -2;
  Side sides[2];
  int32_t damage_dealt[2] = {0, 0};
};
struct Record : MatchCore {
  FighterBuild builds[3];
  int64_t last_send_ms = 0;
  CustomCommit local_commit;
  int32_t banner_ticks = 0;
  int32_t judge_ticks = 0;
  Combat combat;
};
uint16_t round_key(const Record&) { return kRound; }

// A rollback core with nothing to roll back.
struct Core final : GameAdapter {
  uint16_t state_hash() override { return 0; }
  void save_slot(uint32_t, uint32_t, uint32_t, uint8_t, uint16_t) override {}
  bool load_slot(uint32_t) override { return false; }
  uint16_t slot_hash(uint32_t) const override { return 0; }
  void tick(uint32_t, uint32_t) override {}
  bool round_over() const override { return false; }
  uint32_t present_turn() const override { return 0; }
};

// The game's side, recording what the session asked of it.
class Game final : public MatchGameOn<Core, Record> {
 public:
  Game(DojaRuntime& rt, Record& m) : MatchGameOn(rt, 0, m) {}
  BotDigestLog& digest_log() override { return log_; }
  int64_t& last_build_send_ms() override { return build_sent_; }
  uint32_t& held_keys() override { return held; }
  bool no_chip() const override { return chipless; }
  uint32_t turns() const override { return 0; }
  uint32_t rounds() const override { return 2; }
  bool judged() const override { return false; }
  bool arena_built() const override { return true; }
  int64_t& frame_clock() override { return clock_; }
  void capture_statics(StaticsSnapshot&) override {}
  void start() override {}
  FighterBuild sanitize_peer_build(const FighterBuild& peer) override { return peer; }
  void begin_first_game() override {}
  void award(MatchEnd why) override {
    awards.push_back(why);
    award_local_win(m_, get_pvp_session(), why, m_.combat.winner);
  }
  void finish_game() override {}
  void next_series_game() override {}
  void begin_custom_turn() override {}
  void cleanup(bool) override { ++cleanups; }
  CustomStep custom_step(uint32_t) override {
    const CustomStep step = committed ? CustomStep::WAITING : CustomStep::COMMITTING;
    if (!committed) m_.local_commit.word = 0xA;
    committed = true;
    return step;
  }
  CommitWait commit_wait() const override { return {45, 100, false}; }
  void render_commit_wait() override { ++waits_drawn; }
  bool start_round(const CustomCommit& remote) override {
    remote_words.push_back(remote.word);
    m_.phase = Phase::ROUND_BANNER;
    m_.banner_ticks = 0;
    return banner_follows;
  }
  void render() override {}
  void draw_banner(int32_t step) override { banner_steps.push_back(step); }
  uint32_t bot_input() override { return 0; }
  void report_exception(const JavaException&) override {}

  uint32_t held = 0;
  bool chipless = false;
  bool committed = false;
  bool banner_follows = true;
  int waits_drawn = 0;
  int cleanups = 0;
  std::vector<MatchEnd> awards;
  std::vector<uint32_t> remote_words;
  std::vector<int32_t> banner_steps;

 private:
  BotDigestLog log_;
  int64_t build_sent_ = 0;
  int64_t clock_ = 0;
};

}  // namespace toy

namespace {

// Calls `done` every few milliseconds until it holds or 5 s have passed.
bool wait_until(const std::function<bool()>& done) {
  const int64_t deadline = platform::steady_ms() + 5000;
  while (platform::steady_ms() < deadline) {
    if (done()) return true;
    platform::sleep_ms(2);
  }
  return done();
}

// The process's battle session and a peer seated in one room of the relay,
// the toy game's record in the room.
class SessionOverRelay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(relay.start());
    PvpSession& s = get_pvp_session();
    ASSERT_TRUE(create_room(s, relay.address(), "uid-a", "Alpha", "qeb"));
    ASSERT_TRUE(join_room(peer, relay.address(), s.room_id, "uid-b", "Beta", "qeb"));
    ASSERT_TRUE(wait_until([&] {
      poll_session(s);
      poll_session(peer);
      return s.started && peer.started;
    }));
    m.room_id = static_cast<int32_t>(s.room_id);
    m.local_idx = s.slot == 1 ? 0 : 1;
    m.peer_timer.restart(s);
    m.local_commit.round = toy::kRound;
  }
  void TearDown() override {
    leave_room(peer);
    leave_room(get_pvp_session());
    relay.stop();
  }
  bool frame() { return session.frame(rt, 0, game); }

  DojaRuntime rt;
  LoopbackRelay relay;
  PvpSession peer;
  MatchSession session;
  toy::Record m;
  toy::Game game{rt, m};
};

}  // namespace

TEST_F(SessionOverRelay, TheBannerRunsFifteenFramesThenCombatKeepsTheHeldKeys) {
  // The chip key is held over only while there is a chip to use.
  for (const bool chipless : {false, true}) {
    SCOPED_TRACE(chipless ? "no chip" : "a chip");
    game.chipless = chipless;
    game.banner_steps.clear();
    m.phase = Phase::ROUND_BANNER;
    m.banner_ticks = 0;
    m.stall_frames = 5;
    rt.key_bits = 0x7F0000 | 0x10;
    for (int i = 0; i < 14; ++i) {
      ASSERT_TRUE(frame());
      ASSERT_EQ(m.phase, Phase::ROUND_BANNER) << "after frame " << i + 1;
    }
    ASSERT_TRUE(frame());
    EXPECT_EQ(m.phase, Phase::COMBAT);
    EXPECT_EQ(m.stall_frames, 0);
    EXPECT_EQ(game.held, chipless ? 0x6F0000u : 0x7F0000u);
    std::vector<int32_t> steps;
    for (int32_t i = 0; i < 15; ++i) steps.push_back(i);
    EXPECT_EQ(game.banner_steps, steps);
  }
  // The peer has sent no input of the round: the banner sent the commit on,
  // since it may still wait for it.
  EXPECT_TRUE(wait_until([&] {
    poll_session(peer);
    return get_remote_commit(peer, toy::kRound).has_value();
  }));
}

TEST_F(SessionOverRelay, TheCommitGoesOutAndTheRoundWaitsForThePeers) {
  // A game whose banner follows in the same frame, and one whose does not.
  for (const bool banner_follows : {true, false}) {
    SCOPED_TRACE(banner_follows ? "banner follows" : "banner next frame");
    game.banner_follows = banner_follows;
    game.committed = false;
    game.remote_words.clear();
    game.waits_drawn = 0;
    m.phase = Phase::CUSTOM_SCREEN;
    m.last_send_ms = 0;
    ASSERT_TRUE(frame());
    ASSERT_TRUE(wait_until([&] {
      poll_session(peer);
      return get_remote_commit(peer, toy::kRound).has_value();
    }));
    EXPECT_EQ(get_remote_commit(peer, toy::kRound)->word, 0xAu);
    if (!get_remote_commit(get_pvp_session(), toy::kRound)) {
      for (int i = 0; i < 5; ++i) ASSERT_TRUE(frame());
      EXPECT_EQ(m.phase, Phase::CUSTOM_SCREEN);
      EXPECT_TRUE(game.remote_words.empty());
      EXPECT_GE(game.waits_drawn, 5);
      CustomCommit theirs;
      theirs.round = toy::kRound;
      theirs.word = 0xB;
      send_commit(peer, theirs);
    }
    if (game.remote_words.empty()) {
      ASSERT_TRUE(wait_until([&] { return frame() && !game.remote_words.empty(); }));
    }
    EXPECT_EQ(game.remote_words, std::vector<uint32_t>{0xB});
    EXPECT_EQ(m.phase, Phase::ROUND_BANNER);
    EXPECT_EQ(m.banner_ticks, banner_follows ? 1 : 0);
  }
}

TEST_F(SessionOverRelay, APeerThatLeavesDuringTheBannerGivesTheLocalSideTheWin) {
  m.phase = Phase::ROUND_BANNER;
  ASSERT_TRUE(frame());
  leave_room(peer);
  ASSERT_TRUE(wait_until([&] {
    frame();
    return !game.awards.empty();
  }));
  EXPECT_EQ(game.awards, std::vector<MatchEnd>{MatchEnd::DISCONNECT});
  EXPECT_EQ(m.phase, Phase::RESULT);
  EXPECT_EQ(m.match_winner, m.local_idx);
  EXPECT_EQ(game.cleanups, 0);
}

// A leave gives the local side the win only when the peer did not end the
// match as no contest first: a side that timed out tells the one that still
// hears it, and both then show nobody winning.
TEST_F(SessionOverRelay, APeerThatEndedTheMatchAsNoContestLeavesItWithNobodyWinning) {
  m.phase = Phase::ROUND_BANNER;
  ASSERT_TRUE(frame());
  send_match_end(peer, kMatchEndNobodyWon);
  leave_room(peer);
  ASSERT_TRUE(wait_until([&] {
    frame();
    return !game.awards.empty();
  }));
  EXPECT_EQ(game.awards, std::vector<MatchEnd>{MatchEnd::TIMEOUT});
  EXPECT_EQ(m.phase, Phase::RESULT);
  EXPECT_EQ(m.match_winner, -1);
  EXPECT_EQ(m.end_reason, MatchEnd::TIMEOUT);
}

TEST_F(SessionOverRelay, ATimedOutSideTellsThePeerNobodyWon) {
  m.phase = Phase::CUSTOM_SCREEN;
  game.award(MatchEnd::TIMEOUT);
  EXPECT_EQ(m.match_winner, -1);
  ASSERT_TRUE(wait_until([&] {
    poll_session(peer);
    return peer.match_end_received;
  }));
  EXPECT_EQ(peer.peer_match_end(), std::optional<uint32_t>(kMatchEndNobodyWon));
}

namespace {
bool throwing_frame(DojaRuntime&, int32_t) { throw JavaException(1, "get", 0, 7); }
}  // namespace

// Game code that throws ends the match on this side: it leaves a running
// match, and says so first, so the peer books the win as a leave.
TEST_F(SessionOverRelay, AnEngineFailureInAMatchTellsThePeerThisSideLeft) {
  for (const Phase phase : {Phase::LOBBY_WAIT, Phase::COMBAT}) {
    SCOPED_TRACE(static_cast<int>(phase));
    m.phase = phase;
    peer.match_end_received = false;
    EXPECT_FALSE(session.guarded(rt, 0, game, &throwing_frame));
    // A commit sent after it marks how far the peer has read.
    CustomCommit marker;
    marker.round = static_cast<uint16_t>(toy::kRound + 1 + static_cast<int>(phase));
    send_commit(get_pvp_session(), marker);
    ASSERT_TRUE(wait_until([&] {
      poll_session(peer);
      return get_remote_commit(peer, marker.round).has_value();
    }));
    EXPECT_EQ(peer.match_end_received, phase == Phase::COMBAT);
    if (phase == Phase::COMBAT) {
      EXPECT_EQ(peer.peer_match_end(), std::optional<uint32_t>(kMatchEndLeft));
    }
  }
}
