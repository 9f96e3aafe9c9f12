// Rollback slots and resimulation over the synthetic battle, the audio
// statics that pass through a restore, and the de-duplication of the sounds
// of resimulated turns.
#include <gtest/gtest.h>

#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "net/input_store.h"
#include "pvp/testing/synthetic_battle.h"
#include "runtime/gfx/compositor.h"

using namespace tovra;
using namespace tovra::pvp;
using namespace tovra::pvp::testing;
using namespace qeb::jp;
using namespace qeb::jp::pvp;

namespace {

constexpr uint16_t kRound = 1;

// Turns simulated the way the driver does for new turns: the slot first,
// then the tick, with the remote side predicted as "no keys".
struct Played : ::testing::Test {
  SyntheticEngine e{0, 7};
  PvpSession s;

  void SetUp() override { e.build_arena({}); }
  PvpMatchState& m() { return e.match(); }

  uint32_t local_of(uint32_t t) { return (t % 7 == 3 ? kKeyFire : 0) | (t % 5 == 0 ? kKeyUp : kKeyDown); }
  void play_to(uint32_t end) {
    for (uint32_t t = m().combat.combat_turn; t < end; ++t) {
      m().rings.set_local(t, local_of(t));
      m().rings.set_remote(t, 0, false);
      save_rollback_slot(e.runtime(), m(), t, local_of(t), 0, 1, compute_combat_state_hash(e.runtime(), m().combat));
      SyntheticEngine::tick(e.runtime(), 0, local_of(t), 0);
    }
  }
  std::vector<uint16_t> slot_hashes(uint32_t from, uint32_t to) {
    std::vector<uint16_t> h;
    for (uint32_t t = from; t < to; ++t) h.push_back(m().rollback_slots[slot_index(t)].state_hash);
    return h;
  }
};

// The round ends when side 1 presses soft key 1 on turn 42.
void tick_with_custom_request(DojaRuntime& rt, int32_t canvas, uint32_t in0, uint32_t in1) {
  const uint32_t t = SyntheticEngine::active()->match().combat.combat_turn;
  SyntheticEngine::tick(rt, canvas, in0, in1);
  if (t == 42 && (in1 & (1u << 21))) SyntheticEngine::active()->match().combat.custom_requested = 1;
}

}  // namespace

TEST_F(Played, RestoreOfAnotherTurnsSlotChangesNothing) {
  play_to(173);
  const uint16_t live = compute_combat_state_hash(e.runtime(), m().combat);
  const size_t objects = e.runtime().heap.size();
  EXPECT_FALSE(restore_rollback_slot(e.runtime(), m(), 300)) << "slot 300 & 127 holds 172";
  EXPECT_EQ(compute_combat_state_hash(e.runtime(), m().combat), live);
  EXPECT_EQ(m().combat.combat_turn, 173u);
  EXPECT_EQ(e.runtime().heap.size(), objects);
}

TEST_F(Played, RestoreKeepsTheFrameClockMusicAndQueuedSounds) {
  play_to(20);
  sf_app_HvCanvas_mill = 123456;
  sf_app_HvCanvas_win_mill = 777;
  sf_app_HvCanvas_now_bgm = 4;
  *iaload(e.runtime(), sf_app_HvCanvas_se_no, 0) = 30;
  *iaload(e.runtime(), sf_app_HvCanvas_se_pri, 0) = 2;
  *iaload(e.runtime(), sf_app_HvCanvas_ch_cnt, 1) = 9;
  const int32_t hp_now = m().combat.sides[1].hp;
  ASSERT_TRUE(restore_rollback_slot(e.runtime(), m(), 10));
  EXPECT_EQ(m().combat.combat_turn, 10u);
  EXPECT_EQ(sf_app_HvCanvas_mill, 123456);
  EXPECT_EQ(sf_app_HvCanvas_win_mill, 777);
  EXPECT_EQ(sf_app_HvCanvas_now_bgm, 4);
  EXPECT_EQ(*iaload(e.runtime(), sf_app_HvCanvas_se_no, 0), 30);
  EXPECT_EQ(*iaload(e.runtime(), sf_app_HvCanvas_se_pri, 0), 2);
  EXPECT_EQ(*iaload(e.runtime(), sf_app_HvCanvas_ch_cnt, 1), 9);
  EXPECT_EQ(m().combat.sides[1].hp, m().rollback_slots[10].combat.sides[1].hp);
  (void)hp_now;
}

TEST_F(Played, NoMispredictionNoRollback) {
  play_to(12);
  EXPECT_EQ(resimulate_from(m(), s, kRound, kEmptyTurn, 12, e.tick_target()), 12u);
  EXPECT_EQ(m().rollback_count, 0u);
}

TEST_F(Played, ARollbackToThePresentTurnReplaysNothingAndHasNoDepth) {
  play_to(45);
  EXPECT_EQ(resimulate_from(m(), s, kRound, 44, 44, e.tick_target()), 44u);
  EXPECT_EQ(m().rollback_count, 1u);
  EXPECT_EQ(m().max_rollback_depth, 0u);
}

TEST_F(Played, LateInputRollsBackAndRewritesTheHistory) {
  play_to(45);
  const std::vector<uint16_t> first = slot_hashes(40, 45);
  // The peer pressed fire on turn 40 where "no keys" was predicted.
  for (uint32_t t = 0; t < 45; ++t) s.remote_inputs[input_key(kRound, t)] = t == 40 ? kKeyFire : 0;
  const int32_t from = find_first_misprediction(m(), s, kRound, 45);
  ASSERT_EQ(from, 40);
  EXPECT_EQ(resimulate_from(m(), s, kRound, 40, 45, e.tick_target()), 45u);
  EXPECT_EQ(m().rollback_count, 1u);
  EXPECT_EQ(m().last_rollback_turn, 40u);
  EXPECT_GE(m().max_rollback_depth, 5u);
  const std::vector<uint16_t> second = slot_hashes(40, 45);
  EXPECT_EQ(second[0], first[0]) << "turn 40's start did not change";
  EXPECT_NE(second[4], first[4]) << "the corrected turns differ";
  EXPECT_EQ(m().rollback_slots[40].input1, kKeyFire);
  EXPECT_EQ(m().rollback_slots[40].predicted, 0);
  const uint16_t live = compute_combat_state_hash(e.runtime(), m().combat);

  // The same inputs again give the same history and the same present.
  ASSERT_EQ(resimulate_from(m(), s, kRound, 40, 45, e.tick_target()), 45u);
  EXPECT_EQ(slot_hashes(40, 45), second);
  EXPECT_EQ(compute_combat_state_hash(e.runtime(), m().combat), live);
  EXPECT_EQ(m().rollback_count, 2u);
}

// The replay takes each turn's input from the session where the rings hold
// none yet; those whose input the peer has not sent run on the guess (its
// last input known) and are saved as guessed. A frame drawn before the
// rollback is not blended into the next one.
TEST_F(Played, TurnsWhoseInputHasNotComeAreReplayedOnTheGuess) {
  play_to(45);
  // The peer's inputs reached turn 42 only; it held fire from turn 40 on.
  for (uint32_t t = 0; t <= 42; ++t) s.remote_inputs[input_key(kRound, t)] = t >= 40 ? kKeyFire : 0;
  DrawCommand before;
  before.text = "mispredicted frame";
  frame_compositor().record(std::move(before));
  EXPECT_EQ(resimulate_from(m(), s, kRound, 40, 45, e.tick_target()), 45u);
  for (uint32_t t = 40; t < 45; ++t) {
    const auto& slot = m().rollback_slots[slot_index(t)];
    EXPECT_EQ(slot.input1, kKeyFire) << t;
    EXPECT_EQ(slot.predicted, t > 42 ? 1 : 0) << t;
    EXPECT_EQ(m().rings.confirmed(t), t <= 42) << t;
  }
  const FrameCompositor& c = frame_compositor();
  for (const auto* list : {&c.recording_list(), &c.current_list(), &c.previous_list()})
    for (const DrawCommand& cmd : *list) EXPECT_NE(cmd.text, "mispredicted frame");
}

TEST_F(Played, ARoundEndingDuringResimulationStopsThere) {
  play_to(45);
  m().rings.confirm(43, m().rings.remote(43));
  m().rings.confirm(44, m().rings.remote(44));
  s.remote_inputs[input_key(kRound, 40)] = 0;
  s.remote_inputs[input_key(kRound, 41)] = 0;
  s.remote_inputs[input_key(kRound, 42)] = 1u << 21;
  const qeb::jp::pvp::TickTarget target{e.runtime(), 0, &tick_with_custom_request};
  EXPECT_EQ(resimulate_from(m(), s, kRound, 40, 45, target), 43u);
  EXPECT_EQ(m().combat.combat_turn, 43u);
  EXPECT_FALSE(m().rings.confirmed(43));
  EXPECT_FALSE(m().rings.confirmed(44));
  EXPECT_TRUE(m().rings.confirmed(42));
}

TEST_F(Played, HeapObjectsMadeAfterASlotAreGoneAfterItsRestore) {
  play_to(58);  // turn 57 made a table (57 % 50 == 7)
  const int32_t table = sf_app_HvCanvas_bt_wk;
  ASSERT_GE(table, static_cast<int32_t>(m().heap_watermark));
  ASSERT_TRUE(restore_rollback_slot(e.runtime(), m(), 57));
  EXPECT_EQ(e.runtime().heap.size(), static_cast<size_t>(table));
  EXPECT_NE(sf_app_HvCanvas_bt_wk, table);
}

namespace {

struct Sounds : ::testing::Test {
  SyntheticEngine e{0, 1};
  void SetUp() override { e.build_arena({}); }
  DojaRuntime& rt() { return e.runtime(); }
  std::vector<int32_t> queue() { return rt().get(sf_app_HvCanvas_se_no).ints; }
  // One combat tick that queues `ids`.
  void tick_queueing(uint32_t turn, std::initializer_list<int32_t> ids) {
    TickSounds before = begin_tick_sounds(rt());
    EXPECT_EQ(rt().suppress_side_effects, 1);
    for (int32_t q : queue()) EXPECT_EQ(q, 0) << "a tick starts with an empty queue";
    for (int32_t id : ids) HvCanvas::sePlay(rt(), id, id * 10);
    flush_tick_sounds(rt(), e.match(), before.queue, before.params, turn, before.suppress);
  }
  void play_queue() { std::fill(rt().get(sf_app_HvCanvas_se_no).ints.begin(), rt().get(sf_app_HvCanvas_se_no).ints.end(), 0); }
};

}  // namespace

TEST_F(Sounds, AResimulatedTurnQueuesOnlyWhatItsFirstRunDidNot) {
  HvCanvas::sePlay(rt(), 40, 1);  // a menu chime waiting before the tick
  tick_queueing(5, {1, 2});
  EXPECT_EQ(rt().suppress_side_effects, 0);
  EXPECT_EQ(e.match().in_combat_tick, 0);
  std::vector<int32_t> q = queue();
  EXPECT_EQ(q[0], 51) << "the chime keeps its place";
  EXPECT_EQ(q[1], 12);
  EXPECT_EQ(q[2], 13);
  EXPECT_EQ(rt().get(sf_app_HvCanvas_se_pri).ints[2], 20);
  play_queue();
  tick_queueing(5, {1, 3});  // the same turn after a rollback
  q = queue();
  EXPECT_EQ(q[0], 14) << "only the sound the corrected run made";
  EXPECT_EQ(q[1], 0);
  play_queue();
  tick_queueing(5 + 128, {1});  // the slot's next turn starts afresh
  EXPECT_EQ(queue()[0], 12);
}

TEST_F(Sounds, MoreThanEightSoundsAreAllQueuedAndEightRemembered) {
  tick_queueing(9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  int queued = 0;
  for (int32_t v : queue()) queued += v != 0;
  EXPECT_EQ(queued, 10);
  EXPECT_EQ(e.match().sound_dedup[9].count, 8);
  play_queue();
  tick_queueing(9, {9, 10});
  queued = 0;
  for (int32_t v : queue()) queued += v != 0;
  EXPECT_EQ(queued, 2) << "the two not remembered come again";
}

TEST_F(Sounds, SoundOffQueuesNothing) {
  sf_app_HvCanvas_snd_lv = 3;
  tick_queueing(3, {1, 2});
  for (int32_t v : queue()) EXPECT_EQ(v, 0);
  EXPECT_EQ(e.match().sound_dedup[3].count, 0);
}

TEST_F(Sounds, AudioStaticsRoundTripAndMove) {
  sf_app_HvCanvas_mill = 10;
  sf_app_HvCanvas_bgm_reset = 1;
  *iaload(rt(), sf_app_HvCanvas_ch_se, 2) = 6;
  AudioStaticsSnapshot a = capture_audio_statics(rt());
  EXPECT_EQ(a.queue.size(), 16u);
  EXPECT_EQ(a.audio.size(), 30u);
  sf_app_HvCanvas_mill = 99;
  sf_app_HvCanvas_bgm_reset = 0;
  *iaload(rt(), sf_app_HvCanvas_ch_se, 2) = 0;
  rt().get(sf_app_HvCanvas_ch_se).ints.push_back(5);  // beyond the saved size: kept
  restore_audio_statics(rt(), a);
  EXPECT_EQ(sf_app_HvCanvas_mill, 10);
  EXPECT_EQ(sf_app_HvCanvas_bgm_reset, 1);
  EXPECT_EQ(*iaload(rt(), sf_app_HvCanvas_ch_se, 2), 6);
  EXPECT_EQ(rt().get(sf_app_HvCanvas_ch_se).ints.back(), 5);
  sf_app_HvCanvas_se_no = 0;  // no array: an empty vector, nothing written back
  AudioStaticsSnapshot c = capture_audio_statics(rt());
  EXPECT_TRUE(c.queue.empty());
  restore_audio_statics(rt(), c);
}
