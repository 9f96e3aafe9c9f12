// The match record's resets and moves, the series bookkeeping, the seeds of
// a series' games, and the teardown that gives the single-player game back,
// also when an exception leaves the match.
#include <gtest/gtest.h>

#include <netinet/in.h>

#include <tuple>

#include "games/qeb/hooks.h"
#include "games/qeb/statics.h"
#include "pvp/common/run_mode.h"
#include "pvp/qeb/driver.h"
#include "pvp/testing/synthetic_battle.h"

using namespace tovra;
using namespace tovra::pvp;
using namespace tovra::pvp::testing;
using namespace qeb::jp;
using namespace qeb::jp::pvp;

namespace {

// Used for a reset record, a reset record's combat part and a newly made rollback slot, so all of
// them are held to one set of defaults. The mix of -2, -1, 0, 1 and 100 matters: zero-filling a
// CombatState would not pass. Of the two-entry tf arrays one element each is sampled, while the
// sides are all checked.
void expect_default_combat(const CombatState& c) {
  EXPECT_EQ(c.winner, -2);
  EXPECT_EQ(c.combat_turn, 0u);
  EXPECT_EQ(c.custom_round, 0);
  EXPECT_EQ(c.shared_cus_sp, 1);
  EXPECT_EQ(c.tf_side, -1);
  EXPECT_EQ(c.tf[1].tf_tip_id, -1);
  EXPECT_EQ(c.tf_saved[0].waza_flg, -1);
  for (const SideContext& s : c.sides) {
    EXPECT_EQ(s.hp, 100);
    EXPECT_EQ(s.delv, 0);
    EXPECT_EQ(s.pa_no, -1);
    EXPECT_EQ(s.nondim_tip, -1);
  }
}

}  // namespace

// Each field is first given a value that differs from its default, so one that the reset skips
// keeps that value and fails its check. A field added to the reset needs the same treatment here,
// or a forgotten line would go unnoticed.
TEST(MatchState, ResetPutsTheMatchBackToIdle) {
  auto m = std::make_unique<PvpMatchState>();
  m->phase = Phase::COMBAT;
  m->room_id = 1001;
  m->desyncs = 3;
  m->rollback_count = 9;
  m->last_rollback_turn = 40;
  m->bo3_results[0] = 1;
  m->bo3_results[1] = 0;
  m->bo3_results[2] = 1;
  m->bo3_wins[0] = 2;
  m->bo3_wins[1] = 1;
  m->stall_idle_frames = 4;
  m->stall_frames = 6;
  m->handshake_frames = 8;
  m->round_result_ticks = 9;
  m->match_winner = 0;
  m->is_triple_battle = 1;
  m->combat.combat_turn = 77;
  m->combat.sides[1].hp = 3;
  m->rings.set_local(5, 0xAB);  // the rings are the next match's to rewrite
  reset_match_round_state(*m);
  EXPECT_EQ(m->phase, Phase::IDLE);
  EXPECT_EQ(m->room_id, 0);
  EXPECT_EQ(m->desyncs, 0u);
  EXPECT_EQ(m->rollback_count, 0u);
  EXPECT_EQ(m->last_rollback_turn, kEmptyTurn);
  EXPECT_EQ(m->match_winner, -2);
  EXPECT_EQ(m->is_triple_battle, 0);
  // 254 is -2 in a byte, the same "not decided" value that match_winner uses. A game won by
  // neither side is -1 and becomes 255, so an unplayed game and a drawn one stay distinguishable.
  for (uint8_t r : m->bo3_results) EXPECT_EQ(r, 254);
  EXPECT_EQ(m->bo3_wins[0], 0);
  EXPECT_EQ(m->bo3_wins[1], 0);
  EXPECT_EQ(m->stall_idle_frames, 0);
  EXPECT_EQ(m->stall_frames, 0);
  EXPECT_EQ(m->handshake_frames, 0);
  EXPECT_EQ(m->round_result_ticks, 0);
  expect_default_combat(m->combat);
  // The entry written before the reset is still readable, so the reset must not clear the rings.
  EXPECT_EQ(m->rings.local(5), 0xABu);
}

TEST(MatchState, DefaultRecordsAndResetTurnState) {
  auto fresh = std::make_unique<PvpMatchState>();
  EXPECT_EQ(fresh->match_seed, 0x13579BDFu) << "a record no match has started in";
  EXPECT_EQ(fresh->phase, Phase::IDLE);
  RollbackSlot slot;
  EXPECT_EQ(slot.turn, kEmptyTurn);
  EXPECT_EQ(slot.state_hash, 0);
  EXPECT_TRUE(slot.statics.empty());
  EXPECT_TRUE(fresh->slot_heaps.empty()) << "no slot holds a heap yet";
  expect_default_combat(slot.combat);
  const BackdropPanelEntry e{};
  EXPECT_EQ(e.v[0], 0);
  EXPECT_EQ(e.v[4], -1);

  // The fields set here lie before, inside and after the part that reset_turn_state clears. The
  // two groups of checks pin both borders: the tf fields go back to defaults, while board_orient,
  // combat_turn and the sides keep their values.
  CombatState c;
  c.board_orient = 1;
  c.tf_side = 1;
  c.tf_unwind = 1;
  c.tf[0].tf_state = 4;
  c.tf_saved[1].saved = 1;
  c.combat_turn = 9;
  c.sides[0].hp = 7;
  reset_turn_state(c);
  EXPECT_EQ(c.tf_side, -1);
  EXPECT_EQ(c.tf_unwind, 0);
  EXPECT_EQ(c.tf[0].tf_state, 0);
  EXPECT_EQ(c.tf_saved[1].saved, 0);
  EXPECT_EQ(c.board_orient, 1) << "before the per-turn part";
  EXPECT_EQ(c.combat_turn, 9u) << "after it";
  EXPECT_EQ(c.sides[0].hp, 7);
}

// Every snapshot gets its own size or fill value (5, 6, 7, 8; 2, 1 and 4 entries), so storage that
// ended up in the wrong member would show.
TEST(MatchState, MoveTakesEverySnapshotOver) {
  auto a = std::make_unique<PvpMatchState>();
  auto b = std::make_unique<PvpMatchState>();
  a->sp_statics.assign(453, 5);
  a->custom_statics.assign(453, 6);
  a->render_statics.assign(453, 7);
  a->rollback_slots[3].statics.assign(453, 8);
  a->rollback_slots[3].turn = 3;
  a->custom_heap.parts.resize(2);
  a->render_heap.parts.resize(1);
  a->sp_checkpoint.heap.resize(4);
  a->desyncs = 2;
  *b = std::move(*a);
  // The source is read after the move on purpose: its snapshots must be empty, so that the storage
  // belongs to one record only. Plain values such as desyncs are simply carried over.
  EXPECT_TRUE(a->sp_statics.empty() && a->custom_statics.empty() && a->render_statics.empty());
  EXPECT_TRUE(a->rollback_slots[3].statics.empty());
  EXPECT_TRUE(a->custom_heap.empty() && a->render_heap.empty() && a->sp_checkpoint.empty());
  EXPECT_EQ(b->sp_statics.size(), 453u);
  EXPECT_EQ(b->rollback_slots[3].statics[0], 8);
  EXPECT_EQ(b->rollback_slots[3].turn, 3u);
  EXPECT_EQ(b->custom_heap.parts.size(), 2u);
  EXPECT_EQ(b->sp_checkpoint.heap.size(), 4u);
  EXPECT_EQ(b->desyncs, 2u);
}

TEST(MatchState, MuteFlagGuardRestoresAlsoOnJavaException) {
  DojaRuntime rt;
  // Both starting values are tried because a guard that always cleared the flag would pass with 0
  // alone.
  for (uint8_t before : {0, 1}) {
    rt.suppress_side_effects = before;
    try {
      // The guard has to be a named object made before the flag is changed: it remembers the value
      // found here, and its destructor puts that back while the exception unwinds, before the
      // handler is entered.
      scope_restore_mute_flag guard(rt);
      rt.suppress_side_effects = before ? 0 : 1;
      throw JavaException(1, "field_i32", 40, 12);
    } catch (const JavaException&) {
    }
    EXPECT_EQ(rt.suppress_side_effects, before);
  }
  set_suites_driving(true);
  {
    scope_set_selftest_flag guard;
    set_suites_driving(false);
  }
  EXPECT_TRUE(suites_driving());
  // The flag outlives this test, so it is switched off again for the tests that follow in the same
  // process.
  set_suites_driving(false);
}

// Game 0 keeps the base seed unchanged, except that a base of 0 becomes 1; later games get a value
// mixed from the base and the game index. The numbers are fixed because both peers must derive the
// same seed, and a changed formula would give a different one.
TEST(Series, GameSeeds) {
  EXPECT_EQ(derive_game_seed(1, 1), 0x9C374507u);
  EXPECT_EQ(derive_game_seed(0x2468ACE1u, 1), 0x0EA9DB8Fu);
  EXPECT_EQ(derive_game_seed(1, 2), 0xA8FF2B87u);
  EXPECT_EQ(derive_game_seed(0, 0), 1u);
  EXPECT_EQ(derive_game_seed(0x2468ACE1u, 0), 0x2468ACE1u);
}

TEST(Series, FinishedGamesDecideTheMatch) {
  struct Case {
    bool triple;
    std::vector<int32_t> winners;  // game by game
    int32_t match_winner;
  };
  // The length of each winners list is also an expectation: the match must be decided by exactly
  // its last game. {0, 0} ends after two wins and leaves the third result at 254; {0, -1, 1} uses
  // all three games and, with one win each, has no winner.
  const Case cases[] = {
      {false, {1}, 1},       {false, {-1}, -1},       {true, {0, 0}, 0},      {true, {1, 1}, 1},      {true, {0, 1, 0}, 0},
      {true, {1, 0, 1}, 1},  {true, {0, -1, 1}, -1},  {true, {-1, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    auto m = std::make_unique<PvpMatchState>();
    PvpSession s;
    m->is_triple_battle = c.triple;
    for (size_t g = 0; g < c.winners.size(); ++g) {
      m->combat.winner = c.winners[g];
      const bool decided = finish_game(*m, s);
      EXPECT_EQ(decided, g + 1 == c.winners.size()) << "game " << g;
      EXPECT_EQ(m->phase, decided ? Phase::RESULT : Phase::ROUND_RESULT);
      if (!decided) {
        EXPECT_EQ(m->end_reason, MatchEnd::NONE) << "a series goes on";
        // finish_game books the result under the current index and leaves the index alone, so the
        // test steps it, as advance_bo3_game does in a real series.
        ++m->bo3_game_index;
      }
    }
    EXPECT_EQ(m->match_winner, c.match_winner);
    // The winner of the last game is replaced by that of the match: for {0, -1, 1} the last game
    // went to side 1, yet combat.winner ends as -1.
    EXPECT_EQ(m->combat.winner, c.match_winner);
    EXPECT_EQ(m->end_reason, MatchEnd::FINISHED);
    if (c.triple) {
      for (size_t g = 0; g < 3; ++g)
        EXPECT_EQ(m->bo3_results[g], g < c.winners.size() ? static_cast<uint8_t>(c.winners[g]) : 254);
    }
  }
}

// A peer that left and one that stopped answering both give the local side
// the match: the game in play is booked to it (unless already booked) and
// its wins are capped at two; only the exit code tells them apart.
TEST(Series, AnEarlyEndIsTheLocalSidesWin) {
  for (const auto& [reason, code] : {std::pair{MatchEnd::DISCONNECT, kExitDisconnect},
                                    std::pair{MatchEnd::TIMEOUT, kExitTimeout}}) {
    SCOPED_TRACE(match_end_word(reason));
    auto m = std::make_unique<PvpMatchState>();
    PvpSession s;
    m->is_triple_battle = 1;
    m->local_idx = 1;
    m->bo3_game_index = 2;
    // Game 2 is already booked, and to the other side. That entry must survive, and the local
    // side's two wins must not become three, although the match itself still goes to side 1.
    m->bo3_results[2] = 0;
    m->bo3_wins[1] = 2;
    award_local_win(*m, s, reason);
    EXPECT_EQ(m->bo3_results[2], 0);
    EXPECT_EQ(m->bo3_wins[1], 2);
    EXPECT_EQ(m->match_winner, 1);
    EXPECT_EQ(m->combat.winner, 1);
    EXPECT_EQ(m->phase, Phase::RESULT);
    EXPECT_EQ(m->end_reason, reason);
    EXPECT_EQ(match_exit_code(m->end_reason, 0), code);
    // Now the game in play, index 1, is still unbooked at 254, so the call books it to local side
    // 1 and raises its wins from 0 to 1.
    m->bo3_game_index = 1;
    m->bo3_wins[1] = 0;
    award_local_win(*m, s, reason);
    EXPECT_EQ(m->bo3_results[1], 1);
    EXPECT_EQ(m->bo3_wins[1], 1);
  }
}

namespace {

// A session in a room whose relay is a socket of the test's own.
struct ConnectedSession {
  PvpSession s;
  platform::socket_t relay = platform::open_socket(AF_INET, platform::SocketKind::Datagram);
  // Port 0 lets the system pick a free port, which is read back for the session's relay address.
  // The relay must not block, because drain reads until nothing is left; the closing drain
  // discards whatever opening the session sent.
  ConnectedSession() {
    platform::SocketAddress a;
    platform::ipv4_address("127.0.0.1", 0, a);
    platform::bind_socket(relay, a);
    platform::set_nonblocking(relay, true);
    open_relay_socket(s, "127.0.0.1:" + std::to_string(platform::local_port(relay)));
    s.room_id = 1001;
    drain();
  }
  ~ConnectedSession() {
    close_relay_socket(s);
    platform::close_socket(relay);
  }
  // The PKT_MATCH_END results sent since the last look.
  std::vector<uint32_t> drain() {
    std::vector<uint32_t> results;
    uint8_t buf[kTvrpMaxDatagram];
    long n;
    while ((n = platform::recv_datagram(relay, buf, sizeof buf)) > 0) {
      TvrpHeader h;
      const uint8_t* payload = nullptr;
      // Datagrams of another kind, or with a header that does not decode, are dropped. The match
      // result travels in the header's ack field, so the payload is not looked at.
      if (decode_packet_header(buf, static_cast<size_t>(n), h, &payload) && h.kind == PKT_MATCH_END)
        results.push_back(h.ack);
    }
    return results;
  }
};

}  // namespace

TEST(Series, MatchEndIsSentOnlyOnceTheMatchIsDecided) {
  ConnectedSession c;
  auto m = std::make_unique<PvpMatchState>();
  // Local side 1 wins, loses and wins again. The first two games leave the series open, so the
  // single packet after the third carries 1, the result for a win.
  m->is_triple_battle = 1;
  m->local_idx = 1;
  m->combat.winner = 1;
  EXPECT_FALSE(finish_game(*m, c.s));
  EXPECT_TRUE(c.drain().empty()) << "not between the games of a series";
  m->bo3_game_index = 1;
  m->combat.winner = 0;
  EXPECT_FALSE(finish_game(*m, c.s));
  m->bo3_game_index = 2;
  m->combat.winner = 1;
  EXPECT_TRUE(finish_game(*m, c.s));
  EXPECT_EQ(c.drain(), std::vector<uint32_t>{1}) << "a local win";

  auto single = std::make_unique<PvpMatchState>();
  // Results are told from the local side's view: with local side 1, winner -1 is sent as 3 and
  // winner 0 as 2. A match that is not a series is decided by each call, so one record serves for
  // both.
  for (auto [winner, result] : {std::pair{-1, 3u}, std::pair{0, 2u}}) {
    single->combat.winner = winner;
    single->local_idx = 1;
    EXPECT_TRUE(finish_game(*single, c.s));
    EXPECT_EQ(c.drain(), std::vector<uint32_t>{result}) << winner;
  }
  for (const MatchEnd early : {MatchEnd::DISCONNECT, MatchEnd::TIMEOUT}) {
    award_local_win(*single, c.s, early);
    EXPECT_EQ(c.drain(), std::vector<uint32_t>{kMatchEndWon}) << match_end_word(early);
  }
}

TEST(Series, OnlyAFinishedMatchExitsZero) {
  using R = MatchEnd;
  // The rows fix which cause wins when several apply: an exception outranks a desync, and a desync
  // outranks a timeout, a disconnect and even a finished match. Zero is left for a finished match
  // without desyncs.
  const std::tuple<R, uint32_t, int> table[] = {
      {R::FINISHED, 0, 0},          {R::FINISHED, 3, kExitDesync},  {R::TIMEOUT, 0, kExitTimeout},
      {R::DISCONNECT, 0, kExitDisconnect}, {R::EXCEPTION, 0, kExitException}, {R::NONE, 0, kExitNoMatch},
      {R::TIMEOUT, 1, kExitDesync},     {R::DISCONNECT, 2, kExitDesync},   {R::EXCEPTION, 1, kExitException},
  };
  for (auto [end, desyncs, code] : table) {
    EXPECT_EQ(match_exit_code(end, desyncs), code) << match_end_word(end);
    if (end != R::FINISHED) {
      EXPECT_NE(code, 0);
    }
  }
  EXPECT_STREQ(match_end_word(R::TIMEOUT), "timeout");
  EXPECT_NE(kExitDesync, 2) << "an uncaught Java exception ends a program with 2";
}

namespace {

// The one match of this build, played in a synthetic engine's runtime.
struct HeldMatch : ::testing::Test {
  SyntheticEngine engine{0, 1};
  // This refers to the program-wide record, not to a copy, so what one test leaves in it would
  // reach the next. SetUp and TearDown both reset it for that reason.
  PvpMatchState& m = pvp_match();
  StaticsSnapshot statics_before;
  std::vector<HeapObject> heap_before;

  void SetUp() override {
    engine.build_arena({});
    DojaRuntime& rt = engine.runtime();
    reset_match_round_state(m);
    m.combat = engine.match().combat;
    m.heap_watermark = engine.match().heap_watermark;
    // The clock and the key state are made nonzero before the captures, so that their being zeroed
    // by the teardown can be seen.
    sf_app_HvCanvas_mill = 5000;
    sf_app_HvCanvas_key_push = 1 << 20;
    // The fixture keeps its own copy of the statics and the heap, taken from the same state as the
    // match's checkpoint. The match's copies cannot serve for comparison, since the teardown
    // empties them.
    capture_game_statics(statics_before);
    heap_before = rt.heap;
    capture_runtime_checkpoint(rt, m.sp_checkpoint);
    capture_game_statics(m.sp_statics);
    // Set once both parts of the checkpoint are filled, because this flag is what makes the
    // teardown write them back.
    m.checkpoint_held = 1;
  }
  void TearDown() override { reset_match_round_state(m); }

  // The battle changes the statics as a loaded opponent side would, the heap
  // grows, and the renderer's "????" is made.
  void play_some() {
    DojaRuntime& rt = engine.runtime();
    // These statics now refer to objects of side 1, references that must not survive into single
    // play.
    sf_app_HvCanvas_delv = m.combat.sides[1].delv;
    sf_app_HvCanvas_ata = m.combat.sides[1].ata;
    sf_app_HvCanvas_now_hp = 12;
    // Differs from the 5000 in the checkpoint, so a test can tell a clock that ran on (9000) from
    // one put back (5000) or zeroed (0).
    sf_app_HvCanvas_mill = 9000;
    *field_i32(rt, *iaload(rt, m.combat.sides[1].ata, 0), 38) = 1;
    m.placeholder_text = new_string(rt, "????");
    m.hud_cache.panels = sf_app_HvCanvas_panel;
  }

  void expect_single_player_back() {
    StaticsSnapshot now;
    capture_game_statics(now);
    ASSERT_EQ(now.size(), statics_before.size());
    for (size_t i = 0; i < now.size(); ++i) {
      if (i == slot_HvCanvas_mill || i == slot_HvCanvas_bgm_reset || i == slot_HvCanvas_key_push ||
          i == slot_HvCanvas_now_bgm)
        continue;  // set by the teardown itself
      EXPECT_EQ(now[i], statics_before[i]) << "slot " << i;
    }
    EXPECT_EQ(sf_app_HvCanvas_mill, 0);
    EXPECT_EQ(sf_app_HvCanvas_bgm_reset, 1) << "the main loop restarts the single-player music";
    EXPECT_EQ(sf_app_HvCanvas_key_push, 0);
    DojaRuntime& rt = engine.runtime();
    // The size shows that objects made during the battle are gone; the ints of each remaining
    // object then show that writes into existing ones were undone as well. The size is asserted
    // first because the loop indexes by the old length.
    ASSERT_EQ(rt.heap.size(), heap_before.size());
    for (size_t i = 0; i < heap_before.size(); ++i) EXPECT_EQ(rt.heap[i].ints, heap_before[i].ints) << i;
    EXPECT_EQ(m.checkpoint_held, 0);
    EXPECT_TRUE(m.sp_checkpoint.empty() && m.sp_statics.empty()) << "the storage is released";
    EXPECT_EQ(m.phase, Phase::IDLE);
    EXPECT_EQ(m.placeholder_text, 0) << "the dropped String is made again, not used stale";
    EXPECT_EQ(m.hud_cache.panels, 0);
    for (const SideContext& side : m.combat.sides) EXPECT_EQ(side.delv, 0) << "no reference into the battle is kept";
  }
};

}  // namespace

TEST_F(HeldMatch, TeardownRestoresTheSinglePlayerGame) {
  play_some();
  m.phase = Phase::RESULT;
  set_match_running(true);
  // Left set by a side's draw that did not finish: single play draws its
  // navi unflipped again.
  pvp_draw_side = 0;
  cleanup_and_restore_singleplayer(engine.runtime(), false);
  expect_single_player_back();
  EXPECT_FALSE(match_running());
  EXPECT_EQ(pvp_draw_side, -1);
}

namespace {

// Battle frames run through the build's guarded entry, as the main loop runs
// them: one that plays some of a match, and one whose tick then meets a
// damaged object.
HeldMatch* g_held = nullptr;
// guarded_frame takes a plain function, which cannot capture the fixture, so the frame reaches it
// through g_held. Each test has to set that pointer before running a frame.
bool frame_that_plays(DojaRuntime&, int32_t) {
  g_held->play_some();
  g_held->m.phase = Phase::COMBAT;
  return true;
}
// It plays first, so that there are changed statics and a grown heap to undo. The read of field 40
// then throws, and the final return is not reached.
bool frame_that_throws(DojaRuntime& rt, int32_t canvas) {
  frame_that_plays(rt, canvas);
  (void)*field_i32(rt, g_held->m.combat.sides[1].delv, 40);
  return true;
}

}  // namespace

TEST_F(HeldMatch, AnExceptionMidMatchPutsTheLocalSnapshotsBack) {
  g_held = this;
  EXPECT_FALSE(guarded_frame(engine.runtime(), 0, &frame_that_throws));
  expect_single_player_back();
  // The reason outlasts the cleanup, although the phase is already back to IDLE, so the exit code
  // can still be worked out afterwards.
  EXPECT_EQ(m.end_reason, MatchEnd::EXCEPTION);
  EXPECT_EQ(match_exit_code(m.end_reason, 0), kExitException);
}

TEST_F(HeldMatch, AFrameWithoutExceptionKeepsTheMatch) {
  g_held = this;
  EXPECT_TRUE(guarded_frame(engine.runtime(), 0, &frame_that_plays));
  EXPECT_EQ(m.checkpoint_held, 1);
  EXPECT_EQ(m.phase, Phase::COMBAT);
  EXPECT_EQ(sf_app_HvCanvas_now_hp, 12);
}

TEST_F(HeldMatch, TeardownWithoutCheckpointLeavesTheStatics) {
  // m.sp_statics is still filled from SetUp; clearing the flag alone must keep it from being
  // written back. The comparison therefore starts from the values after play_some, and only the
  // key state may change.
  m.checkpoint_held = 0;
  play_some();
  StaticsSnapshot before;
  capture_game_statics(before);
  end_pvp_session(engine.runtime(), m, false);
  StaticsSnapshot after;
  capture_game_statics(after);
  for (size_t i = 0; i < after.size(); ++i)
    if (i != slot_HvCanvas_key_push) {
      EXPECT_EQ(after[i], before[i]) << i;
    }
  EXPECT_EQ(sf_app_HvCanvas_key_push, 0);
  EXPECT_EQ(m.phase, Phase::IDLE);
}

TEST_F(HeldMatch, NextGameOfASeriesStartsFromTheMatchStart) {
  m.is_triple_battle = 1;
  m.base_match_seed = 1;
  play_some();
  advance_bo3_game(engine.runtime(), m);
  EXPECT_EQ(m.bo3_game_index, 1);
  // The same value as derive_game_seed(1, 1): the seed comes from the base seed and the new game
  // index, not from the seed of the game before.
  EXPECT_EQ(m.match_seed, 0x9C374507u);
  EXPECT_EQ(sf_app_HvCanvas_mill, 9000) << "the frame clock runs on";
  EXPECT_EQ(sf_app_HvCanvas_now_hp, statics_before[slot_HvCanvas_now_hp]);
  EXPECT_EQ(engine.runtime().heap.size(), heap_before.size());
  // The String lived in the part of the heap that was just dropped, so keeping its reference would
  // leave it pointing at nothing or at another object.
  EXPECT_EQ(m.placeholder_text, 0);
  EXPECT_EQ(m.checkpoint_held, 1) << "the checkpoint serves the next game too";
}
