// The engine core on a game of its own: a toy game with no statics and no
// heap runs through the core's rollback, desync check, time sync and series
// the way either game's engine does, so the core depends on nothing a game
// keeps.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "net/input_store.h"
#include "pvp/common/engine_core.h"
#include "pvp/common/state_hash.h"

using namespace tovra;
using namespace tovra::pvp;

namespace {

constexpr uint16_t kRound = 203;
constexpr uint32_t kEndKey = 1u << 21;

// A game whose whole state is a turn counter and an accumulator; a side
// holding kEndKey ends the round.
struct ToyState {
  uint32_t turn = 0;
  uint32_t acc = 1;
  bool over = false;
};

void toy_step(ToyState& s, uint32_t in0, uint32_t in1) {
  s.acc = s.acc * 31u + in0 * 7u + in1;
  ++s.turn;
  if ((in0 | in1) & kEndKey) s.over = true;
}

uint16_t toy_hash(const ToyState& s) {
  StateHasher h;
  h.word(s.turn);
  h.word(s.acc);
  return h.digest();
}

class ToyGame final : public GameAdapter {
 public:
  ToyState live;
  struct Slot {
    uint32_t turn = kEmptyTurn;
    ToyState state;
    uint16_t hash = 0;
  };
  std::array<Slot, kRollbackSlotCount> slots{};
  uint32_t ticks = 0;

  uint16_t state_hash() override { return toy_hash(live); }
  void save_slot(uint32_t turn, uint32_t, uint32_t, uint8_t, uint16_t hash) override {
    slots[slot_index(turn)] = {turn, live, hash};
  }
  bool load_slot(uint32_t turn) override {
    const Slot& s = slots[slot_index(turn)];
    if (s.turn != turn) return false;
    live = s.state;
    return true;
  }
  uint16_t slot_hash(uint32_t turn) const override {
    const Slot& s = slots[slot_index(turn)];
    return s.turn == turn ? s.hash : 0;
  }
  void tick(uint32_t in0, uint32_t in1) override {
    toy_step(live, in0, in1);
    ++ticks;
  }
  bool round_over() const override { return live.over; }
  uint32_t present_turn() const override { return live.turn; }
};

uint32_t local_word(uint32_t t) { return t * 3u + 1u; }
uint32_t peer_word(uint32_t t) { return t % 4 == 1 ? 0x10u + t : 0x10u + (t & ~3u); }

struct Core : ::testing::Test {
  std::unique_ptr<MatchCore> m = std::make_unique<MatchCore>();
  PvpSession s;
  ToyGame game;

  // The driver's new turns: slot, then tick, the remote side predicted as
  // the previous turn's word.
  void play_predicted(uint32_t end) {
    for (uint32_t t = game.live.turn; t < end; ++t) {
      const uint32_t i = ring_index(t);
      m->local_inputs[i] = local_word(t);
      m->remote_inputs[i] = t > 0 ? m->remote_inputs[ring_index(t - 1)] : 0;
      m->remote_confirmed[i] = 0;
      const uint32_t in0 = m->local_idx == 0 ? local_word(t) : m->remote_inputs[i];
      const uint32_t in1 = m->local_idx == 1 ? local_word(t) : m->remote_inputs[i];
      game.save_slot(t, in0, in1, 1, game.state_hash());
      game.tick(in0, in1);
    }
  }
};

}  // namespace

TEST(MatchCoreRecord, DefaultsAndReset) {
  auto m = std::make_unique<MatchCore>();
  EXPECT_EQ(m->match_seed, 0x13579BDFu);
  EXPECT_EQ(m->phase, Phase::IDLE);
  EXPECT_EQ(m->last_rollback_turn, kEmptyTurn);
  EXPECT_EQ(m->match_winner, -2);
  m->phase = Phase::COMBAT;
  m->desyncs = 4;
  m->bo3_results[2] = 1;
  m->match_seed = 77;
  m->round_start_turn = 90;
  reset_match_core(*m);
  EXPECT_EQ(m->phase, Phase::IDLE);
  EXPECT_EQ(m->desyncs, 0u);
  EXPECT_EQ(m->bo3_results[2], 254);
  EXPECT_EQ(m->match_seed, 77u) << "the next match's start sets the seed";
  EXPECT_EQ(m->round_start_turn, 90u) << "the next round's start sets the cursors";
}

// Late inputs of the peer, rolled back over, give the state of a play with
// the real inputs from the start, whichever side is local.
TEST_F(Core, AResimulationEndsInTheStateOfThePlayWithTheRealInputs) {
  for (int local : {0, 1}) {
    SCOPED_TRACE(local);
    m = std::make_unique<MatchCore>();
    game = ToyGame{};
    s.remote_inputs.clear();
    m->local_idx = local;
    play_predicted(60);
    for (uint32_t t = 0; t < 60; ++t) s.remote_inputs[input_key(kRound, t)] = peer_word(t);
    const int32_t from = find_first_misprediction(*m, s, kRound, 60);
    ASSERT_GE(from, 0);
    EXPECT_EQ(resimulate_from(*m, s, kRound, static_cast<uint32_t>(from), 60, game), 60u);
    EXPECT_EQ(m->rollback_count, 1u);

    ToyState straight;
    for (uint32_t t = 0; t < 60; ++t)
      toy_step(straight, local == 0 ? local_word(t) : peer_word(t), local == 1 ? local_word(t) : peer_word(t));
    EXPECT_EQ(game.live.acc, straight.acc);
    EXPECT_EQ(game.live.turn, 60u);
  }
}

TEST_F(Core, ARoundEndingInTheReplayStopsItAndDropsTheLaterConfirmations) {
  play_predicted(30);
  for (uint32_t t = 20; t < 30; ++t) s.remote_inputs[input_key(kRound, t)] = t == 24 ? kEndKey : 0;
  game.ticks = 0;
  EXPECT_EQ(resimulate_from(*m, s, kRound, 20, 30, game), 25u);
  EXPECT_EQ(game.ticks, 5u);
  EXPECT_EQ(m->remote_confirmed[ring_index(24)], 1);
  EXPECT_EQ(m->remote_confirmed[ring_index(25)], 0);
  EXPECT_EQ(m->max_rollback_depth, 10u);
}

TEST_F(Core, AnOverwrittenSlotMakesNoRollback) {
  play_predicted(200);
  const uint32_t acc = game.live.acc;
  EXPECT_EQ(resimulate_from(*m, s, kRound, 40, 200, game), 200u) << "slot 40 & 127 holds turn 168";
  EXPECT_EQ(game.live.acc, acc);
  EXPECT_EQ(m->rollback_count, 0u);
}

// The peer's digest of turn t comes with its input of turn t + 1; 0 on either
// side is no digest.
TEST_F(Core, DesyncCountsOnlyTwoDigestsThatDiffer) {
  play_predicted(140);
  struct Case {
    uint16_t remote;  // the peer's digest; kSame = the local one
    uint32_t desyncs;
  };
  constexpr uint16_t kSame = 0xFFFF;
  const Case cases[] = {{kSame, 0}, {0, 0}, {0x1234, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote);
    m->desyncs = 0;
    m->desync_checked_turn = 130;
    m->confirmed_turn = 131;
    const uint16_t local = game.slot_hash(130);
    ASSERT_NE(local, 0);
    s.remote_inputs[input_key(kRound, 131)] = 0;
    s.remote_extras[input_key(kRound, 131)] = c.remote == kSame ? local : c.remote;
    EXPECT_EQ(check_desync(*m, s, kRound, 140, game), c.desyncs > 0) << "a mismatch is told to the caller";
    EXPECT_EQ(m->desyncs, c.desyncs);
    EXPECT_EQ(m->desync_checked_turn, 131u);
  }
}

// A side behind the peer lets its next frame come early: one turn changes
// nothing, two take 28 ms off, three or more 42 ms; on any clock the game
// keeps.
TEST_F(Core, TimeSyncMovesTheGamesOwnClock) {
  struct Case {
    uint32_t behind;
    int64_t moved;
  };
  for (const Case& c : {Case{1, 0}, Case{2, -28}, Case{3, -42}, Case{6, -42}}) {
    SCOPED_TRACE(c.behind);
    m = std::make_unique<MatchCore>();
    s.remote_inputs.clear();
    s.remote_inputs[input_key(kRound, 50 + c.behind)] = 0;
    s.peer_lag_present = true;
    s.peer_lag_round = kRound;
    s.peer_lag_value = 0;
    DojaRuntime rt;
    rt.fast_forward = 0;
    int64_t clock = 1000;
    apply_time_sync(rt, *m, s, kRound, 50, clock);
    EXPECT_EQ(clock, 1000 + c.moved);
  }
}

TEST(CoreSeries, TheWinnerIsWrittenWhereTheGameKeepsIt) {
  auto m = std::make_unique<MatchCore>();
  PvpSession s;
  m->is_triple_battle = 1;
  int32_t winner = 1;
  EXPECT_FALSE(finish_game(*m, s, winner));
  EXPECT_EQ(m->phase, Phase::ROUND_RESULT);
  begin_next_series_game(*m);
  EXPECT_EQ(m->bo3_game_index, 1);
  EXPECT_EQ(m->match_seed, derive_game_seed(m->base_match_seed, 1));
  winner = 1;
  EXPECT_TRUE(finish_game(*m, s, winner));
  EXPECT_EQ(winner, 1);
  EXPECT_EQ(m->match_winner, 1);
  EXPECT_EQ(m->end_reason, MatchEnd::FINISHED);
  EXPECT_EQ(match_exit_code(m->end_reason, m->desyncs), kExitFinished);

  auto n = std::make_unique<MatchCore>();
  n->local_idx = 1;
  int32_t w = -2;
  award_local_win(*n, s, MatchEnd::TIMEOUT, w);
  EXPECT_EQ(w, -1) << "a time-out is no contest";
  EXPECT_EQ(n->phase, Phase::RESULT);
  EXPECT_EQ(match_exit_code(n->end_reason, 0), kExitTimeout);
}
