// The match driver over a toy game and the loopback relay: the turn
// banner's length and the keys it holds over into combat, the custom
// screen's commit and its wait for the peer's, a peer that leaves or stops
// answering, and game code that throws.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "net/http_client.h"
#include "net/lobby_client.h"
#include "net/loopback_relay.h"
#include "net/pending_lobby.h"
#include "net/pvp_session.h"
#include "platform/platform.h"
#include "pvp/common/run_mode.h"
#include "pvp/common/match_driver.h"
#include "runtime/online_battle.h"
#include "tests/netbattle/fake_host.h"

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
  uint32_t combat_turn = 0;
  uint16_t custom_round = 2;
  uint8_t ended_by_judge = 0;
};
struct Record : MatchCore {
  FighterBuild builds[3];
  int64_t last_send_ms = 0;
  int64_t last_build_resend_ms = 0;
  CustomCommit local_commit;
  int32_t banner_ticks = 0;
  int32_t judge_ticks = 0;
  uint32_t held_keys = 0;
  Combat combat;
};
uint16_t round_key(const Record&) { return kRound; }

// A rollback core with nothing to roll back but its turn.
struct Core final : GameAdapter {
  uint16_t state_hash() override { return 0; }
  void save_slot(uint32_t, uint32_t, uint32_t, uint8_t, uint16_t) override {}
  bool load_slot(uint32_t) override { return false; }
  uint16_t slot_hash(uint32_t) const override { return 0; }
  void tick(uint32_t, uint32_t) override { ++turn; }
  bool round_over() const override { return false; }
  uint32_t present_turn() const override { return turn; }
  uint32_t turn = 0;
};

// The game's side, recording what the driver asked of it.
class Game final : public MatchGameOn<Core, Record> {
 public:
  Game(DojaRuntime& rt, Record& m) : MatchGameOn(rt, 0, m) {}
  BotDigestLog& digest_log() override { return log_; }
  bool no_chip() const override { return chipless; }
  bool arena_built() const override { return built; }
  int64_t& frame_clock() override { return clock_; }
  void capture_statics(StaticsSnapshot&) override {}
  void restore_statics(const StaticsSnapshot& snapshot) override { restored_statics = snapshot; }
  void start() override {}
  FighterBuild sanitize_peer_build(const FighterBuild& peer) override { return peer; }
  void begin_first_game() override { ++first_games; }
  void award(MatchEnd why) override {
    awards.push_back(why);
    award_local_win(m_, get_pvp_session(), why, m_.combat.winner);
  }
  void finish_game() override {}
  void next_series_game() override {}
  void begin_custom_turn() override {}
  void cleanup(bool) override {
    ++cleanups;
    if (cleanup_runs_out_of_memory) throw std::bad_alloc();
  }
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

  bool chipless = false;
  bool built = true;
  bool committed = false;
  bool banner_follows = true;
  bool cleanup_runs_out_of_memory = false;
  StaticsSnapshot restored_statics;
  int waits_drawn = 0;
  int cleanups = 0;
  int first_games = 0;
  std::vector<MatchEnd> awards;
  std::vector<uint32_t> remote_words;
  std::vector<int32_t> banner_steps;

 private:
  BotDigestLog log_;
  int64_t clock_ = 0;
};

}  // namespace toy

namespace {

// The notices the match shows the player, the last one last.
struct NoticeHost final : HostInterface {
  void show_notice(DojaRuntime&, const std::string& text, int32_t frames) override {
    if (!text.empty()) notices.push_back({text, frames});
  }
  std::vector<std::pair<std::string, int32_t>> notices;
};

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
class DriverOverRelay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(relay.start());
    rt.set_host(&host);
    seat();
  }
  // Both sides into a fresh room of the relay, the match record in it.
  // With `guest` the peer makes the room and this side joins it.
  void seat(bool guest = false) {
    PvpSession& s = get_pvp_session();
    if (guest) {
      ASSERT_TRUE(create_room(peer, relay.address(), "uid-b", "Beta", "qeb"));
      ASSERT_TRUE(join_room(s, relay.address(), peer.room_id, "uid-a", "Alpha", "qeb"));
    } else {
      ASSERT_TRUE(create_room(s, relay.address(), "uid-a", "Alpha", "qeb"));
      ASSERT_TRUE(join_room(peer, relay.address(), s.room_id, "uid-b", "Beta", "qeb"));
    }
    ASSERT_TRUE(wait_until([&] {
      poll_session(s);
      poll_session(peer);
      return s.started && peer.started;
    }));
    m.room_id = static_cast<int32_t>(s.room_id);
    m.local_idx = s.slot == 1 ? 0 : 1;
    m.peer_timer.restart(s);
    m.local_commit.round = toy::kRound;
    m.match_winner = -2;
    m.combat.winner = -2;
    m.end_reason = MatchEnd::NONE;
    m.handshake_frames = 0;
    game.awards.clear();
    game.committed = false;
    host.notices.clear();
  }
  // The room left by both, for the next seat().
  void unseat() {
    leave_room(peer);
    leave_room(get_pvp_session());
  }
  void TearDown() override {
    leave_room(peer);
    leave_room(get_pvp_session());
    relay.stop();
  }
  bool frame() { return driver.frame(rt, 0, game); }

  NoticeHost host;
  DojaRuntime rt;
  LoopbackRelay relay;
  PvpSession peer;
  MatchDriver driver;
  toy::Record m;
  toy::Game game{rt, m};
};

}  // namespace

TEST_F(DriverOverRelay, TheBannerRunsFifteenFramesThenCombatKeepsTheHeldKeys) {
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
    EXPECT_EQ(m.held_keys, chipless ? 0x6F0000u : 0x7F0000u);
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

TEST_F(DriverOverRelay, TheCommitGoesOutAndTheRoundWaitsForThePeers) {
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

// A leave gives the local side the win whatever match end came before it:
// a peer that waited this side out says it won, then leaves.
TEST_F(DriverOverRelay, APeerThatLeavesGivesTheLocalSideTheWinWhateverItSaidBefore) {
  const std::optional<uint32_t> said[] = {std::nullopt, kMatchEndWon, kMatchEndDraw, kMatchEndLost};
  bool first = true;
  for (const auto& before : said) {
    SCOPED_TRACE(before ? static_cast<int>(*before) : -1);
    if (!first) seat();
    first = false;
    m.phase = Phase::ROUND_BANNER;
    ASSERT_TRUE(frame());
    if (before) send_match_end(peer, *before);
    leave_room(peer);
    ASSERT_TRUE(wait_until([&] {
      frame();
      return !game.awards.empty();
    }));
    EXPECT_EQ(game.awards, std::vector<MatchEnd>{MatchEnd::DISCONNECT});
    EXPECT_EQ(m.phase, Phase::RESULT);
    EXPECT_EQ(m.match_winner, m.local_idx);
    EXPECT_EQ(game.cleanups, 0);
    ASSERT_FALSE(host.notices.empty());
    EXPECT_EQ(host.notices.back(), std::make_pair(std::string("对手连接已断开，判定获胜!"), 150));
    unseat();
  }
}

// A peer that stops answering is waited out to the bound of the phase: the
// side that waited wins, leaves the room and says why. What it sends on the
// way out is a leave, which the peer (should it still hear) judges as its
// own win, never a draw.
TEST_F(DriverOverRelay, APeerThatStopsAnsweringIsWaitedOutToALocalWin) {
  const char* const handshake = "对手连接超时，判定获胜!";
  const char* const stall = "对战同步超时，判定获胜!";
  const struct {
    Phase phase;
    int bound;  // the frame on which the wait ends
    const char* notice;
  } cases[] = {
      {Phase::HANDSHAKE, 241, handshake},
      // Combat predicts 12 turns, then stalls.
      {Phase::COMBAT, 12 + 192, stall},
      {Phase::CUSTOM_SCREEN, 192, stall},
      {Phase::JUDGE, 192, stall},
      {Phase::ROUND_RESULT, 192, stall},
  };
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.phase));
    if (!first) seat();
    first = false;
    m.phase = c.phase;
    for (int i = 1; i < c.bound; ++i) {
      frame();
      ASSERT_TRUE(game.awards.empty()) << "ended on frame " << i;
    }
    frame();
    EXPECT_EQ(game.awards, std::vector<MatchEnd>{MatchEnd::TIMEOUT});
    EXPECT_EQ(m.phase, Phase::RESULT);
    EXPECT_EQ(m.match_winner, m.local_idx);
    EXPECT_EQ(match_exit_code(m.end_reason, 0), kExitTimeout);
    EXPECT_FALSE(get_pvp_session().in_room()) << "the room is left";
    ASSERT_FALSE(host.notices.empty());
    EXPECT_EQ(host.notices.back(), std::make_pair(std::string(c.notice), 150));
    ASSERT_TRUE(wait_until([&] {
      poll_session(peer);
      return peer.peer_left();
    }));
    EXPECT_NE(peer.peer_match_end(), std::optional<uint32_t>(kMatchEndDraw));
    unseat();
  }
}

// A quick-match guest whose bind finds its seat taken by another guest's is
// told at once; the driver asks for a quick match again, counted among the
// join's tries, and plays in the room that one gives. With its tries used
// up it stays out and says the room is gone.
TEST_F(DriverOverRelay, AQuickMatchGuestWhoseSeatWasTakenAsksAgainWithinItsTries) {
  unseat();
  test::FakeHost lobby;
  lobby.server = relay.address();
  set_lobby_host(&lobby);
  const ServerAddress server(relay.address());
  const struct {
    const char* name;
    uint32_t failures_before;
    Phase waiting;  // the guest's phase as its refusal comes
  } cases[] = {
      {"tries used up", kPendingJoinAttempts, Phase::LOBBY_WAIT},
      {"asks again and plays", 0, Phase::LOBBY_WAIT},
      {"asks again on its last try", kPendingJoinAttempts - 1, Phase::IDLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lobby.pending = PendingLobbyRequest{};
    lobby.pending.join_failures = c.failures_before;
    // Left from an earlier join by room id: the new ask is a quick match.
    lobby.pending.room = 4242;
    host.notices.clear();
    m.phase = c.waiting;
    m.room_id = 0;
    m.end_reason = MatchEnd::NONE;
    // The only open room; this side's quick match is given its token, and a
    // rival's bind takes the seat before this side's bind comes.
    PvpSession room_host, rival, second_host;
    ASSERT_TRUE(create_room(room_host, server, "uid-h", "Hosty", "qeb"));
    HttpResponse r;
    ASSERT_TRUE(http_request(server, "POST", "/pvp/join?uid=uid-a&name=Alpha&game=qeb", {}, {}, r, 2000));
    const std::string given(r.body.begin(), r.body.end());
    ASSERT_EQ(r.status, 200) << given;
    ASSERT_TRUE(join_room(rival, server, 0, "uid-r", "Rival", "qeb"));
    ASSERT_TRUE(wait_until([&] {
      poll_session(room_host);
      poll_session(rival);
      return rival.started;
    }));
    PvpSession& s = get_pvp_session();
    reset_session(s);
    s.room_id = static_cast<uint32_t>(std::stoul(json_field(given, "room_id")));
    s.token = static_cast<uint32_t>(std::stoul(json_field(given, "token")));
    s.slot = 2;
    s.quick_match = true;
    s.lobby_server = server;
    ASSERT_TRUE(open_relay_socket(s, server));
    // Another room opens meanwhile.
    ASSERT_TRUE(create_room(second_host, server, "uid-h2", "Second", "qeb"));
    const bool asks_again = c.failures_before < kPendingJoinAttempts;
    ASSERT_TRUE(wait_until([&] {
      frame();
      poll_session(second_host);
      return asks_again ? s.started : !s.in_room() && !host.notices.empty();
    }));
    ASSERT_FALSE(host.notices.empty());
    if (asks_again) {
      EXPECT_EQ(host.notices.front().first, "房间已被其他玩家加入，正在寻找其他房间...");
      EXPECT_EQ(s.room_id, second_host.room_id);
      EXPECT_TRUE(s.started);
      EXPECT_EQ(lobby.pending.join_failures, c.failures_before + 1);
      EXPECT_EQ(lobby.pending.action, 0);
    } else {
      EXPECT_EQ(host.notices.back().first, "房间已超时或对手已离开");
      EXPECT_FALSE(s.in_room());
      // Back to single play, no match begun or ended.
      EXPECT_EQ(m.phase, Phase::IDLE);
      EXPECT_EQ(m.end_reason, MatchEnd::NONE);
      EXPECT_EQ(lobby.pending.action, 0) << "a join was asked again";
      // Nothing more is asked on later frames.
      for (int i = 0; i < 5; ++i) frame();
      EXPECT_FALSE(s.in_room());
    }
    leave_room(s);
    leave_room(rival);
    leave_room(room_host);
    leave_room(second_host);
  }
  set_lobby_host(nullptr);
}

namespace {
bool throwing_frame(DojaRuntime&, int32_t) { throw JavaException(1, "get", 0, 7); }
}  // namespace

// Game code that throws ends the match on this side: it leaves a running
// match, and says so first, so the peer books the win as a leave.
TEST_F(DriverOverRelay, AnEngineFailureInAMatchTellsThePeerThisSideLeft) {
  for (const Phase phase : {Phase::LOBBY_WAIT, Phase::COMBAT}) {
    SCOPED_TRACE(static_cast<int>(phase));
    m.phase = phase;
    peer.match_end_received = false;
    EXPECT_FALSE(driver.guarded(rt, 0, game, &throwing_frame));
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

// The teardown after game code threw may run out of memory half-way: the
// single-player heap and statics still come back, in a played match and
// in an unattended run, which then ends with the exception's code and a
// result that gives the match to the peer.
TEST_F(DriverOverRelay, AnEngineFailureWhoseTeardownRunsOutOfMemoryStillGivesSinglePlayBack) {
  for (const bool unattended : {false, true}) {
    SCOPED_TRACE(unattended ? "unattended" : "played");
    (void)new_string(rt, "made before the match");
    capture_runtime_checkpoint(rt, m.sp_checkpoint);
    const size_t objects = rt.heap.size();
    m.sp_statics.assign({4, 5, 6});
    m.checkpoint_held = 1;
    (void)new_string(rt, "made in the match");
    m.phase = Phase::COMBAT;
    game.cleanup_runs_out_of_memory = true;
    game.restored_statics.clear();
    set_auto_bot(unattended);
    int code = -1;
    ::testing::internal::CaptureStdout();
    try {
      EXPECT_FALSE(driver.guarded(rt, 0, game, &throwing_frame));
    } catch (const ProgramExit& e) {
      code = e.code;
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    set_auto_bot(false);
    EXPECT_EQ(rt.heap.size(), objects) << "the heap of the match start";
    EXPECT_EQ(game.restored_statics, (StaticsSnapshot{4, 5, 6}));
    EXPECT_EQ(m.checkpoint_held, 0);
    if (unattended) {
      EXPECT_EQ(code, kExitException);
      EXPECT_NE(out.find("[PvP BOT RESULT] local_idx=" + std::to_string(m.local_idx) +
                         " winner=" + std::to_string(1 - m.local_idx) + " "),
                std::string::npos)
          << out;
    } else {
      EXPECT_EQ(code, -1);
      ASSERT_FALSE(host.notices.empty());
      EXPECT_EQ(host.notices.back().first, "对战发生异常，已安全返回单机模式");
    }
    game.cleanup_runs_out_of_memory = false;
    unseat();
    seat();
  }
}

// The frame limit ends an unattended run outside the driver: its lines say
// how the match stood as the driver's last frame left it, and it ends with
// that code; a result line only for a match that ended. A run that is not
// unattended keeps its own status.
TEST_F(DriverOverRelay, TheFrameLimitEndsAnUnattendedRunWithHowItsMatchStood) {
  ASSERT_NE(online_battle_hooks.frame_limit_status, nullptr);
  rt.max_frames = 40;
  EXPECT_EQ(online_battle_hooks.frame_limit_status(rt, 0), 0);
  EXPECT_EQ(online_battle_hooks.frame_limit_status(rt, 1), 1);
  set_auto_bot(true);
  auto status = [&](std::string& out) {
    ::testing::internal::CaptureStdout();
    const int code = online_battle_hooks.frame_limit_status(rt, 0);
    out = ::testing::internal::GetCapturedStdout();
    return code;
  };
  std::string out;
  // No frame of the driver yet.
  EXPECT_EQ(status(out), kExitNoMatch);
  EXPECT_EQ(out,
            "[PvP BOT END] end=none compared=0\n"
            "[PvP BOT NO MATCH] --max-frames 40 ended the run before a match began\n");

  m.phase = Phase::CUSTOM_SCREEN;
  try {
    frame();
  } catch (const ProgramExit& e) {
    FAIL() << "the frame ended the run with " << e.code;
  }
  m.combat.combat_turn = 0;
  m.phase = Phase::COMBAT;
  EXPECT_EQ(status(out), kExitNoMatch);
  EXPECT_EQ(out,
            "[PvP BOT END] end=none compared=0\n"
            "[PvP BOT NO MATCH] --max-frames 40 ended the run before its match ended\n");

  // Its result screen showing: the match ended.
  m.phase = Phase::RESULT;
  m.end_reason = MatchEnd::FINISHED;
  m.match_winner = m.local_idx;
  frame();
  EXPECT_EQ(status(out), kExitFinished);
  EXPECT_EQ(out.rfind("[PvP BOT RESULT] local_idx=" + std::to_string(m.local_idx) +
                          " winner=" + std::to_string(m.local_idx) + " ",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("\n[PvP BOT END] end=finished compared=0\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("NO MATCH"), std::string::npos) << out;
  m.desyncs = 1;
  EXPECT_EQ(status(out), kExitDesync);
  set_auto_bot(false);
}

// A signal ends an unattended run outside the driver as the frame limit
// does, its last line naming the signal; a match already played to its
// result keeps its own code. A run that is not unattended keeps its status.
TEST_F(DriverOverRelay, ASignalEndsAnUnattendedRunWithHowItsMatchStood) {
  ASSERT_NE(online_battle_hooks.signal_status, nullptr);
  EXPECT_EQ(online_battle_hooks.signal_status(rt, 0, SIGTERM), 0);
  set_auto_bot(true);
  m.phase = Phase::CUSTOM_SCREEN;
  try {
    frame();
  } catch (const ProgramExit& e) {
    FAIL() << "the frame ended the run with " << e.code;
  }
  const struct {
    int signal;
    Phase phase;
    MatchEnd end;
    int code;
    const char* last;  // the line after the end line ("" for none)
  } cases[] = {
      {SIGHUP, Phase::IDLE, MatchEnd::NONE, kExitNoMatch, "SIGHUP ended the run before a match began"},
      {SIGINT, Phase::HANDSHAKE, MatchEnd::NONE, kExitNoMatch, "SIGINT ended the run before its match ended"},
      {SIGTERM, Phase::COMBAT, MatchEnd::NONE, kExitNoMatch, "SIGTERM ended the run before its match ended"},
      {SIGTERM, Phase::RESULT, MatchEnd::FINISHED, kExitFinished, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    m.phase = c.phase;
    m.end_reason = c.end;
    ::testing::internal::CaptureStdout();
    const int code = online_battle_hooks.signal_status(rt, 0, c.signal);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, c.code);
    const std::string end = std::string("[PvP BOT END] end=") + (c.end == MatchEnd::NONE ? "none" : "finished") +
                            " compared=0\n";
    if (*c.last) {
      EXPECT_EQ(out, end + "[PvP BOT NO MATCH] " + c.last + "\n");
    } else {
      EXPECT_EQ(out.rfind("[PvP BOT RESULT] ", 0), 0u) << out;
      EXPECT_EQ(out.substr(out.find('\n') + 1), end);
    }
  }
  m.end_reason = MatchEnd::NONE;
  set_auto_bot(false);
}

// The match's result screen stays for 96 frames; SELECT or the asterisk key
// leaves it from its 24th frame on, any other key does not.
TEST_F(DriverOverRelay, TheResultScreenHoldsItsFramesUnlessSelectOrAsteriskLeaves) {
  const struct {
    const char* what;
    int32_t keys;
    int frames;
  } cases[] = {
      {"no key", 0, 96},
      {"SELECT", 1 << 20, 24},
      {"the asterisk key", 1 << 10, 24},
      {"another key", 1 << 16, 96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m.phase = Phase::RESULT;
    m.result_ticks = 0;
    m.match_winner = m.local_idx;
    game.cleanups = 0;
    rt.key_bits = c.keys;
    int frames = 0;
    while (game.cleanups == 0 && frames < 200) {
      ASSERT_TRUE(frame());
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(game.cleanups, 1);
  }
  rt.key_bits = 0;
}

// A room whose peer has arrived starts the match: this side's place comes
// from its slot, the seed from the room, the single-player state is kept;
// the builds are traded, each put on its side, and the series starts from
// nothing left of an earlier match.
TEST_F(DriverOverRelay, TheMatchStartTradesTheBuildsAndStartsTheSeriesAfresh) {
  const struct {
    const char* what;
    bool guest;
    int bo3;
  } cases[] = {{"host, one game", false, 0}, {"host, best of three", false, 1}, {"guest", true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int bo3 = c.bo3;
    set_session_bo3(bo3);
    unseat();
    seat(c.guest);
    game.first_games = 0;
    m.phase = Phase::IDLE;
    m.room_id = 0;
    m.local_idx = 1;
    m.checkpoint_held = 0;
    m.desyncs = 3;
    m.rollback_count = 9;
    m.last_rollback_turn = 5;
    m.max_rollback_depth = 7;
    m.round_result_ticks = 9;
    m.match_winner = 0;
    m.is_triple_battle = 1;
    m.bo3_game_index = 2;
    m.bo3_wins[0] = 1;
    m.bo3_wins[1] = 2;
    for (uint8_t& r : m.bo3_results) r = 1;
    m.builds[0].name = "Own";
    m.builds[0].hp = 420;
    FighterBuild theirs;
    theirs.name = "Theirs";
    theirs.hp = 610;
    int frames = 0;
    while (game.first_games == 0 && frames < 300) {
      frame();
      poll_session(peer);
      if (m.phase == Phase::HANDSHAKE) send_build_sync(peer, theirs);
      platform::sleep_ms(2);
      ++frames;
    }
    ASSERT_EQ(game.first_games, 1) << "the first game begun";
    ASSERT_NE(peer.peer_fighter_build(), nullptr) << "this side's build reached the peer";
    EXPECT_EQ(peer.peer_fighter_build()->name, "Own");
    EXPECT_EQ(peer.peer_fighter_build()->hp, 420);
    PvpSession& s = get_pvp_session();
    EXPECT_EQ(m.room_id, static_cast<int32_t>(s.room_id));
    EXPECT_EQ(m.local_idx, c.guest ? 1 : 0) << "the room's host plays side 0, its guest side 1";
    const uint32_t seed = s.room_seed != 0 ? s.room_seed : 0x2468ACE1u;
    EXPECT_EQ(m.match_seed, seed);
    EXPECT_EQ(m.base_match_seed, seed);
    EXPECT_EQ(m.checkpoint_held, 1);
    const int own = c.guest ? 2 : 1, other = c.guest ? 1 : 2;
    EXPECT_EQ(m.builds[own].name, "Own");
    EXPECT_EQ(m.builds[own].hp, 420);
    EXPECT_EQ(m.builds[other].name, "Theirs");
    EXPECT_EQ(m.builds[other].hp, 610);
    EXPECT_EQ(m.is_triple_battle, s.bo3 ? 1 : 0);
    EXPECT_EQ(m.bo3_game_index, 0);
    EXPECT_EQ(m.bo3_wins[0], 0);
    EXPECT_EQ(m.bo3_wins[1], 0);
    for (uint8_t r : m.bo3_results) EXPECT_EQ(r, 254);
    EXPECT_EQ(m.match_winner, -2);
    EXPECT_EQ(m.desyncs, 0u);
    EXPECT_EQ(m.rollback_count, 0u);
    EXPECT_EQ(m.last_rollback_turn, kEmptyTurn);
    EXPECT_EQ(m.max_rollback_depth, 0u);
    EXPECT_EQ(m.round_result_ticks, 0);
    EXPECT_EQ(m.end_reason, MatchEnd::NONE);
    if (!c.guest) {
      EXPECT_EQ(m.is_triple_battle, bo3);
    }
  }
  set_session_bo3(0);
}

namespace {

// What a frame of the match drew, from nothing: its picture and its text
// layer.
struct Shown {
  std::vector<uint32_t> pixels;
  std::vector<uint32_t> texts;
};
Shown picture_of(DojaRuntime& rt, const std::function<void()>& draw) {
  rt.canvas.assign(240 * 240, 0xFF000000u);
  rt.text_layer.assign(240 * 240, 0);
  draw();
  return {rt.canvas, rt.text_layer};
}

}  // namespace

// The judge's screen names each side with its own damage, the local side
// first, and says who won; the result screen says it too, with the
// series' wins.
TEST_F(DriverOverRelay, TheJudgeAndResultScreensShowEachSidesOwnFigures) {
  m.builds[1].name = "Host";
  m.builds[2].name = "Guest";
  m.combat.damage_dealt[0] = 120;
  m.combat.damage_dealt[1] = 80;
  const struct {
    const char* what;
    int local;
    int32_t winner;
  } cases[] = {{"side 0 wins", 0, 0}, {"side 1 wins", 0, 1}, {"a draw", 0, -1}, {"seen from side 1", 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m.local_idx = c.local;
    m.combat.winner = c.winner;
    m.phase = Phase::JUDGE;
    m.judge_ticks = 20;
    const Shown judge = picture_of(rt, [&] { ASSERT_TRUE(frame()); });
    const int l = c.local, o = 1 - c.local;
    const Shown want = picture_of(rt, [&] {
      OverlayCanvas o_canvas = runtime_overlay(rt);
      draw_judge_overlay(o_canvas, m.builds[1 + l].name, m.combat.damage_dealt[l], m.builds[1 + o].name,
                         m.combat.damage_dealt[o], c.winner == -1, c.winner == l, 20);
    });
    EXPECT_NE(judge.texts, std::vector<uint32_t>(240 * 240, 0)) << "the judge's texts are drawn";
    EXPECT_TRUE(judge.texts == want.texts) << "the judge's texts";
    EXPECT_TRUE(judge.pixels == want.pixels) << "the judge's screen";

    m.phase = Phase::RESULT;
    m.result_ticks = 10;
    m.match_winner = c.winner;
    m.is_triple_battle = 1;
    m.bo3_wins[0] = 2;
    m.bo3_wins[1] = 1;
    const Shown result = picture_of(rt, [&] { ASSERT_TRUE(frame()); });
    const Shown want_result = picture_of(rt, [&] {
      OverlayCanvas o_canvas = runtime_overlay(rt);
      draw_match_result_overlay(o_canvas, c.winner == -1, c.winner == l, 10, true, m.bo3_wins[l], m.bo3_wins[o]);
    });
    EXPECT_NE(result.texts, std::vector<uint32_t>(240 * 240, 0)) << "the result's texts are drawn";
    EXPECT_TRUE(result.texts == want_result.texts) << "the result's texts";
    EXPECT_TRUE(result.pixels == want_result.pixels) << "the result screen";
    m.is_triple_battle = 0;
  }
  // Before the arena was built the result screen stands on a plain fill.
  game.built = false;
  m.phase = Phase::RESULT;
  m.result_ticks = 0;
  const Shown bare = picture_of(rt, [&] { ASSERT_TRUE(frame()); });
  game.built = true;
  EXPECT_EQ(bare.pixels.front(), 0xFF0A1428u);
  EXPECT_EQ(bare.pixels.back(), 0xFF0A1428u);
}
