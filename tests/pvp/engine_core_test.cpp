// The engine core on a game of its own: a toy game with no statics and no
// heap runs through the core's rollback, desync check, time sync and series
// the way either game's engine does, so the core depends on nothing a game
// keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <vector>

#include "net/input_store.h"
#include "pvp/common/combat_frame.h"
#include "pvp/common/driver_support.h"
#include "pvp/testing/fault_relay.h"
#include "pvp/common/engine_core.h"
#include "pvp/common/state_hash.h"
#include "platform/socket.h"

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

  // A history of turns for the digest steps to look at: the local input
  // written, the slot saved with its digest, the turn run.
  void record(uint32_t end) {
    for (uint32_t t = game.live.turn; t < end; ++t) {
      m->rings.set_local(t, local_word(t));
      game.save_slot(t, local_word(t), 0, 1, game.state_hash());
      game.tick(local_word(t), 0);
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

// The turn buffers both engines replay from: the guess at a round's first
// turn and after it, the window a packet carries at and after a round's
// start, what a new round clears, and an entry 4096 turns on starting afresh.
TEST(InputRingRules, GuessesWindowsAndRoundStarts) {
  InputRings r;
  r.set_remote(99, 0x55, true);
  r.set_remote(100, 0x66, true);
  struct Guess {
    uint32_t turn, round_start, want;
  };
  for (const Guess& g : {Guess{100, 100, 0x77}, Guess{101, 100, 0x66}, Guess{100, 99, 0x55}})
    EXPECT_EQ(r.prediction(g.turn, g.round_start, 0x77), g.want) << g.turn << " from " << g.round_start;

  for (uint32_t t = 0; t < 40; ++t) r.set_local(t, 1000 + t);
  struct Window {
    uint32_t newest, round_start;
    uint8_t count;
  };
  for (const Window& w : {Window{20, 20, 1}, Window{20, 13, 8}, Window{20, 14, 7}, Window{30, 0, 8}}) {
    uint32_t out[kInputWindow + 1];
    std::fill(std::begin(out), std::end(out), 0xDEADu);
    ASSERT_EQ(r.local_window(w.newest, w.round_start, out), w.count) << w.newest << " from " << w.round_start;
    for (uint8_t i = 0; i < w.count; ++i) EXPECT_EQ(out[i], 1000 + w.newest - i) << "newest first";
    EXPECT_EQ(out[w.count], 0xDEADu) << "nothing written past the window";
  }

  for (uint32_t t = 0; t < 40; ++t) r.confirm(t, 5);
  r.begin_round(20, 9);
  for (uint32_t t = 19; t <= 30; ++t) {
    const bool cleared = t >= 20 && t < 30;  // the round's first ten turns
    EXPECT_EQ(r.confirmed(t), !cleared) << t;
    EXPECT_EQ(r.local(t), cleared ? 0u : 1000 + t) << t;
    EXPECT_EQ(r.remote(t), cleared ? 9u : 5u) << t;
  }
  r.unconfirm(31);
  EXPECT_FALSE(r.confirmed(31));
  EXPECT_EQ(r.remote(31), 5u) << "the guess stays for the replay";
  EXPECT_TRUE(r.confirmed(32));

  // Turn 4096 + 33 shares turn 33's entry: its own local input drops the
  // old confirmation, and so does a guess.
  r.set_local(kInputRingSize + 33, 7);
  EXPECT_FALSE(r.confirmed(kInputRingSize + 33));
  EXPECT_FALSE(r.confirmed(33));
  r.set_remote(34, 8, false);
  EXPECT_FALSE(r.confirmed(34));
  EXPECT_EQ(slot_index(kRollbackSlotCount + 3), 3u);
  EXPECT_EQ(ring_index(kInputRingSize - 1), kInputRingSize - 1);
  r.clear();
  EXPECT_FALSE(r.confirmed(35));
  EXPECT_EQ(r.local(35), 0u);
}

TEST_F(Core, AnOverwrittenSlotMakesNoRollback) {
  record(200);
  const uint32_t acc = game.live.acc;
  EXPECT_EQ(resimulate_from(*m, s, kRound, 40, 200, game), 200u) << "slot 40 & 127 holds turn 168";
  EXPECT_EQ(game.live.acc, acc);
  EXPECT_EQ(m->rollback_count, 0u);
}

// The peer's digest of turn t comes with its input of turn t + 1; 0 on either
// side is no digest.
TEST_F(Core, DesyncCountsOnlyTwoDigestsThatDiffer) {
  record(140);
  struct Case {
    uint16_t remote;  // the peer's digest; kSame = the local one
    uint32_t desyncs;
  };
  constexpr uint16_t kSame = 0xFFFF;
  const Case cases[] = {{kSame, 0}, {0, 0}, {0x1234, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote);
    m->desyncs = 0;
    m->digests.restart_at(130);
    m->confirmed_turn = 131;
    const uint16_t local = game.slot_hash(130);
    ASSERT_NE(local, 0);
    s.remote_inputs[input_key(kRound, 131)] = 0;
    s.remote_extras[input_key(kRound, 131)] = c.remote == kSame ? local : c.remote;
    EXPECT_EQ(check_desync(*m, s, kRound, 140, game).tell, c.desyncs > 0) << "a mismatch is told to the caller";
    EXPECT_EQ(m->desyncs, c.desyncs);
    EXPECT_EQ(m->digests.checked_turn(), 131u);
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

// The smoothing of the wait a side that runs ahead takes per frame.
TEST(TimeSync, SmoothingSequenceAndBounds) {
  TimeSync st;
  std::vector<int32_t> got;
  for (int i = 0; i < 8; ++i) got.push_back(st.wait(3, 3));
  EXPECT_EQ(got, (std::vector<int32_t>{3, 5, 7, 9, 10, 11, 12, 13}));
  TimeSync big;
  int32_t last = 0;
  for (int i = 0; i < 50; ++i) last = big.wait(100, 100);
  EXPECT_EQ(last, 35);
  TimeSync small;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(small.wait(1, 50), 0);
  TimeSync behind;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(behind.wait(10, -5), 0);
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
  EXPECT_EQ(w, 1) << "the side that waited wins";
  EXPECT_EQ(n->match_winner, 1);
  EXPECT_EQ(n->phase, Phase::RESULT);
  EXPECT_EQ(match_exit_code(n->end_reason, 0), kExitTimeout);
}

namespace {

// The digest exchange past the desync cursor, on the toy game: the peer's
// record of turn 131 (carrying the digest of turn 130) first comes with
// `first`, then a later packet brings `late`.
struct InputExchangeDigests : Core {
  static constexpr uint32_t kTurn = 130;
  DojaRuntime rt;
  void SetUp() override {
    record(140);
    m->round_start_turn = 12;
    m->digests.restart_at(kTurn);
    m->confirmed_turn = kTurn + 1;
  }
  void peer_record(uint16_t hash) {
    s.remote_inputs[input_key(kRound, kTurn + 1)] = 0;
    if (hash) s.remote_extras[input_key(kRound, kTurn + 1)] = hash;
  }
};

// A UDP socket on 127.0.0.1 that the session sends to.
struct Catcher {
  platform::socket_t sock = platform::open_socket(AF_INET, platform::SocketKind::Datagram);
  Catcher() {
    platform::SocketAddress a;
    platform::ipv4_address("127.0.0.1", 0, a);
    platform::bind_socket(sock, a);
  }
  ~Catcher() { platform::close_socket(sock); }
  std::string address() const { return "127.0.0.1:" + std::to_string(platform::local_port(sock)); }
  // The PKT_INPUTS datagrams that came: header and input words.
  std::vector<std::pair<TvrpHeader, std::vector<uint32_t>>> inputs() {
    std::vector<std::pair<TvrpHeader, std::vector<uint32_t>>> out;
    while (platform::wait_readable(sock, 20) == 1) {
      uint8_t buf[1500];
      const long n = platform::recv_datagram(sock, buf, sizeof buf);
      TvrpHeader h;
      const uint8_t* payload = nullptr;
      if (n <= 0 || !decode_packet_header(buf, static_cast<size_t>(n), h, &payload) || h.kind != PKT_INPUTS) continue;
      uint16_t round = 0;
      std::vector<uint32_t> words;
      EXPECT_TRUE(decode_input_batch(payload, h.payload_length, round, words));
      EXPECT_EQ(round, kRound);
      out.emplace_back(h, words);
    }
    return out;
  }
};

}  // namespace

TEST_F(InputExchangeDigests, ALateDigestCountsOnceWhileTheSlotHoldsItsTurn) {
  constexpr uint16_t kLocal = 0xFFFF;  // stands for the local slot's digest
  struct Case {
    const char* what;
    uint16_t first, late;
    uint32_t late_end;  // the present turn when the late digest is looked at
    uint32_t compared_first, compared_late, desyncs;
  };
  const Case cases[] = {
      {"record without a digest, the same digest later", 0, kLocal, 141, 0, 1, 0},
      {"record without a digest, another digest later", 0, 0x1234, 141, 0, 1, 1},
      {"compared with the record, another digest later", kLocal, 0x1234, 141, 1, 0, 0},
      {"another digest with the record, the same later", 0x1234, kLocal, 141, 1, 0, 1},
      {"later digest 0", 0, 0, 141, 0, 0, 0},
      {"late digest one turn before the slot may be reused", 0, 0x1234, kTurn + 125, 0, 1, 1},
      {"late digest once the slot may be reused", 0, 0x1234, kTurn + 126, 0, 0, 0},
  };
  const uint16_t local = game.slot_hash(kTurn);
  ASSERT_NE(local, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->digests = DigestLedger{};
    SetUp();
    m->desyncs = 0;
    s.remote_extras.clear();
    peer_record(c.first == kLocal ? local : c.first);
    EXPECT_EQ(check_desync(*m, s, kRound, 140, game).compared, c.compared_first);
    EXPECT_EQ(m->digests.checked_turn(), kTurn + 1);
    peer_record(c.late == kLocal ? local : c.late);
    EXPECT_EQ(check_desync(*m, s, kRound, c.late_end, game).compared, c.compared_late);
    EXPECT_EQ(check_desync(*m, s, kRound, c.late_end, game).compared, 0u) << "a turn is compared at most once";
    EXPECT_EQ(m->desyncs, c.desyncs);
  }
}

TEST_F(InputExchangeDigests, AWaitingTurnIsNotTakenForAnotherRoundOrAnEmptySlot) {
  peer_record(0);
  EXPECT_EQ(check_desync(*m, s, kRound, 140, game).compared, 0u);
  // The same turn of the next round, its record carrying a digest.
  s.remote_inputs[input_key(kRound + 1, kTurn + 1)] = 0;
  s.remote_extras[input_key(kRound + 1, kTurn + 1)] = 0x1234;
  EXPECT_EQ(check_desync(*m, s, kRound + 1, 140, game).compared, 0u);
  // The slot now holds another turn.
  game.slots[slot_index(kTurn)].turn = kTurn + kRollbackSlotCount;
  peer_record(0x1234);
  EXPECT_EQ(check_desync(*m, s, kRound, 140, game).compared, 0u);
  EXPECT_EQ(m->desyncs, 0u);
}

// Turn t's packet (newest input t + 1) goes out again with the digest of t
// once every remote input before t is confirmed: at most eight a frame,
// never the one the frame's own packet carried, none with a local digest 0.
TEST_F(InputExchangeDigests, AFinalTurnsPacketGoesOutAgainWithItsDigest) {
  Catcher relay;
  ASSERT_TRUE(open_relay_socket(s, relay.address()));
  relay.inputs();  // the bind
  m->round_start_turn = 120;
  m->local_filled_turn = 141;
  game.slots[slot_index(125)].hash = 0;
  const auto sent = [&](uint32_t end) {
    send_final_digests(*m, s, kRound, end, game);
    std::vector<uint32_t> newest;
    for (const auto& [h, words] : relay.inputs()) {
      const uint32_t t = h.seq - 1;
      EXPECT_EQ(h.extra, game.slot_hash(t)) << t;
      EXPECT_EQ(h.ack, 0u) << "no lag report";
      EXPECT_EQ(words.size(), std::min<size_t>(h.seq - m->round_start_turn + 1, 8)) << t;
      for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(words[i], m->rings.local(h.seq - i));
      newest.push_back(h.seq);
    }
    return newest;
  };
  using Seqs = std::vector<uint32_t>;
  EXPECT_EQ(sent(140), (Seqs{121, 122, 123, 124, 125, 127, 128, 129})) << "8 a frame; turn 125 has no digest";
  EXPECT_EQ(sent(140), (Seqs{130, 131, 132})) << "up to the first unconfirmed turn, 131";
  EXPECT_EQ(sent(140), Seqs{});
  // The frame's packet carried the digest of turn 133.
  m->confirmed_turn = 133;
  m->local_filled_turn = 134;
  EXPECT_NE(frame_digest(*m, kRound, 133, false, game), 0);
  m->confirmed_turn = 134;
  m->local_filled_turn = 136;
  EXPECT_EQ(sent(140), (Seqs{133, 135})) << "132 and 134; 133 went with the frame";
  m->confirmed_turn = 139;
  EXPECT_EQ(sent(140), (Seqs{136})) << "only turns whose input of t + 1 is written";
  EXPECT_EQ(frame_digest(*m, kRound, 137, true, game), 0) << "the round is over";
  m->local_filled_turn = 141;
  EXPECT_EQ(sent(137), (Seqs{137})) << "only turns before the present, 137";
  EXPECT_EQ(sent(139 + 64), (Seqs{140})) << "only turns at most 64 behind the present, 203";
  EXPECT_EQ(sent(140), (Seqs{138, 139})) << "137 and 138 are back within reach";
  // Eight frames on, what the peer has not acknowledged goes out again,
  // oldest first; then only what it still lacks.
  EXPECT_EQ(sent(140), (Seqs{121, 122, 123, 124, 125, 127, 128, 129})) << "sent eight frames ago";
  s.peer_digest_ack = true;
  s.peer_digest_round = kRound;
  s.peer_digest_turn = 134;
  std::set<uint32_t> again;
  for (int i = 0; i < 8; ++i)
    for (uint32_t q : sent(140)) again.insert(q);
  EXPECT_EQ(again, (std::set<uint32_t>{135, 136, 137, 138, 139, 140})) << "the peer holds every digest below 134";
  s.peer_digest_round = kRound - 1;
  EXPECT_EQ(sent(140).size(), 8u) << "an acknowledgement of another round says nothing of this one";
  close_relay_socket(s);
}

// The disconnect timer over frames (no wall clock outside an unattended
// fast run): quiet frames count from the peer's last datagram, the player
// is told once half-way, and the wait is over past the stall's bound; any
// datagram of the peer starts it again.
TEST(PeerTimer, QuietFramesRunOutAtTheStallBound) {
  DojaRuntime rt;
  PvpSession s;
  PeerTimer timer;
  timer.restart(s);
  using V = PeerTimer::Verdict;
  const auto quiet_until = [&](V wanted) {
    int32_t frames = 0;
    for (V v = V::QUIET; frames < 1000; ) {
      v = timer.frame(rt, s);
      ++frames;
      if (v == wanted) return frames;
      EXPECT_EQ(v, V::QUIET) << frames;
    }
    return -1;
  };
  EXPECT_EQ(quiet_until(V::INTERRUPTED), kInterruptedFrames);
  EXPECT_EQ(quiet_until(V::LOST), kStallFrames - kInterruptedFrames);
  ++s.peer_datagrams;
  EXPECT_EQ(timer.frame(rt, s), V::HEARD);
  EXPECT_EQ(quiet_until(V::INTERRUPTED), kInterruptedFrames) << "told again in a new quiet spell";
  ++s.peer_datagrams;
  timer.frame(rt, s);
  for (int i = 0; i < kStallFrames - 1; ++i) {
    if (i % 50 == 49) ++s.peer_datagrams;
    EXPECT_NE(timer.frame(rt, s), V::LOST) << "a peer heard now and then never runs it out";
  }
  // A side that stood still (a suspended process) past the bound.
  EXPECT_FALSE(timer.was_away(now_ms()));
  EXPECT_FALSE(timer.was_away(now_ms() + int64_t{kStallFrames} * kGameFrameMs - 10));
  EXPECT_TRUE(timer.was_away(now_ms() + 2 * int64_t{kStallFrames} * kGameFrameMs + 10));
}

namespace {

// A side's word for the frame at turn `t`, the end key with it at `end_turn`.
uint32_t side_word(uint32_t side, uint32_t end_turn, uint32_t t) {
  const uint32_t word = side == 0 ? local_word(t) : peer_word(t);
  return t == end_turn ? word | kEndKey : word;
}

// The round as one machine plays it with both sides' real inputs. A side
// writes its input one turn ahead: its input of turn t is the word of its
// frame at turn t - 1, and the round's first turn takes its first frame's.
ToyState straight_play(uint32_t host_end, uint32_t guest_end) {
  ToyState s;
  while (!s.over && s.turn < 100000) {
    const uint32_t f = s.turn > 0 ? s.turn - 1 : 0;
    toy_step(s, side_word(0, host_end, f), side_word(1, guest_end, f));
  }
  return s;
}

// One side of a toy match played by the engine's own combat frame: the toy
// game as its rollback core, a fixed word per turn as its keys, and a
// record of how the round ended and how far it ran ahead of the peer.
class ToyCombat final : public CombatGameOn<ToyGame> {
 public:
  ToyCombat(MatchCore& m, uint32_t side, uint32_t end_turn) : m_(m), side_(side), end_turn_(end_turn) {}
  uint32_t local_input(uint32_t) override { return side_word(side_, end_turn_, core_.present_turn()); }
  void resend_commit() override {}
  bool finish_round() override {
    finished = true;
    return true;
  }
  void render() override {
    // The lead over the last confirmed remote input the frame left.
    lead = std::max(lead, core_.present_turn() - std::min(core_.present_turn(), m_.confirmed_turn));
  }
  void render_wait() override { ++waits; }
  void time_out() override { timed_out = true; }
  void room_lost() override { ADD_FAILURE() << "the room is kept"; }
  void peer_left_win() override { ADD_FAILURE() << "the peer stays"; }
  int64_t& frame_clock() override { return clock_; }
  void set_replaying(bool on) override {
    if (on && watch != kEmptyTurn && m_.rings.confirmed(watch)) watch_confirmed_before_replay = true;
    if (!on && core_.round_over()) ended_in_replay = true;
  }
  const ToyState& state() const { return core_.live; }

  bool finished = false;
  bool timed_out = false;
  bool ended_in_replay = false;
  // A turn whose confirmation is looked at as a replay begins.
  uint32_t watch = kEmptyTurn;
  bool watch_confirmed_before_replay = false;
  uint32_t lead = 0;
  uint32_t waits = 0;

 private:
  MatchCore& m_;
  uint32_t side_;
  uint32_t end_turn_;
  int64_t clock_ = 0;
};

struct ToySide {
  std::unique_ptr<MatchCore> m = std::make_unique<MatchCore>();
  PvpSession s;
  ToyCombat game;
  BotDigestLog log;
  WallClockLimits limits;
  uint32_t frames = 0;
  explicit ToySide(uint32_t side, uint32_t end_turn) : game(*m, side, end_turn) {
    m->local_idx = static_cast<int32_t>(side);
    m->local_fill_fresh = 1;  // as a round's start leaves it
  }
  bool done() const { return game.finished || game.timed_out; }
  void frame(DojaRuntime& rt) {
    ++frames;
    if (done()) {
      // Done: still answering, as a side in its next screen does.
      s.poll();
      send_local_inputs(*m, s, kRound, game.present_turn());
      return;
    }
    combat_frame(rt, *m, s, kRound, game, log, limits);
  }
};

using tovra::pvp::testing::FaultSettings;
using tovra::pvp::testing::Transport;

struct ToyMatch {
  tovra::pvp::testing::FaultRelay relay;
  ToySide host;
  ToySide guest;
  DojaRuntime rt;
  explicit ToyMatch(FaultSettings faults, Transport transport = Transport::IN_PROCESS, uint32_t host_end = 150,
                    uint32_t guest_end = 150, uint32_t seed = 20261227)
      : relay(seed, faults, transport), host(0, host_end), guest(1, guest_end) {
    rt.fast_forward = 0;
    // The sessions' timers run on the relay's clock, as the frames do: how
    // often an acknowledgement or a keep-alive goes out must not hang on
    // how fast this machine runs the frames.
    for (ToySide* side : {&host, &guest}) side->s.clock = [this] { return relay.now(); };
    EXPECT_TRUE(relay.ok());
    EXPECT_TRUE(relay.open_match(host.s, guest.s));
    relay.set_faults(true);
  }
  // Frames of both sides, 31 ms of the relay's clock apart, until both are
  // done or `limit` frames have run; `guest_runs` says which of the guest's
  // frames run at all.
  template <class Runs>
  void play(int limit, Runs guest_runs) {
    for (int i = 0; i < limit; ++i) {
      relay.advance_to(relay.now() + 31);
      relay.pump();
      host.frame(rt);
      relay.pump();
      if (guest_runs(i)) guest.frame(rt);
      if (host.done() && guest.done()) return;
    }
  }
  void play(int limit) {
    play(limit, [](int) { return true; });
  }
};

}  // namespace

// Two sides of a toy game play one round through the combat frame the
// programs run, over a lossy, jittery relay (UDP, and in process with
// duplicates too): both reach the state of a play with the real inputs from
// the start, the late inputs rolled back over and their digests compared,
// and neither ever runs more than the prediction limit ahead of what it
// knows of the peer.
TEST(CombatSession, ARoundOverALossyRelayEndsInTheStateOfTheRealInputsWithinThePredictionLimit) {
  const ToyState straight = straight_play(150, 150);
  ASSERT_EQ(straight.turn, 152u) << "the end key goes with the input of the turn after";
  struct Case {
    const char* what;
    Transport transport;
    double duplicate;
  };
  for (const Case& c : {Case{"udp", Transport::UDP, 0}, Case{"in process", Transport::IN_PROCESS, 0.1}}) {
    SCOPED_TRACE(c.what);
    ToyMatch match(FaultSettings{.loss = 0.2, .delay_ms = 400, .jitter_ms = 150, .duplicate = c.duplicate},
                   c.transport);
    match.play(20000);
    for (ToySide* side : {&match.host, &match.guest}) {
      SCOPED_TRACE(side->m->local_idx);
      EXPECT_TRUE(side->game.finished);
      EXPECT_FALSE(side->game.timed_out);
      EXPECT_EQ(side->game.state().turn, straight.turn);
      EXPECT_EQ(side->game.state().acc, straight.acc) << "the rollbacks end where the real inputs lead";
      EXPECT_EQ(side->m->desyncs, 0u);
      EXPECT_GT(side->log.compared, 100u);
      EXPECT_GT(side->m->rollback_count, 0u) << "late inputs were rolled back over";
      EXPECT_EQ(side->game.lead, kPredictLimit) << "it ran up to the limit, never past it";
      EXPECT_GT(side->game.waits, 0u);
    }
    EXPECT_GT(match.relay.dropped(), 0u);
    if (c.duplicate > 0) {
      EXPECT_GT(match.relay.duplicated(), 0u);
    }
  }
}

// The peer ends the round on a turn this side already ran past on its
// prediction: the replay stops where the round ended, the turns after it
// count as unconfirmed again (the peer's inputs of them may have come with
// the one that ended it), and both sides end in the same state. Over a lossy
// link, so that some runs get the inputs past the end before the replay.
TEST(CombatSession, ARoundEndingInTheReplayStopsItThere) {
  constexpr uint32_t kGuestEnd = 24;
  const ToyState straight = straight_play(100000, kGuestEnd);
  ASSERT_EQ(straight.turn, kGuestEnd + 2);
  int past_end_before_replay = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    ToyMatch match(FaultSettings{.loss = seed == 1 ? 0 : 0.4, .delay_ms = 250, .jitter_ms = 0},
                   Transport::IN_PROCESS, 100000, kGuestEnd, seed);
    ToySide& host = match.host;
    host.game.watch = straight.turn;
    match.play(3000);
    EXPECT_TRUE(host.game.finished);
    EXPECT_TRUE(match.guest.game.finished);
    EXPECT_TRUE(host.game.ended_in_replay) << "the host learnt of the end by a rollback";
    EXPECT_GT(host.m->max_rollback_depth, 1u);
    for (ToySide* side : {&host, &match.guest}) {
      EXPECT_EQ(side->game.state().turn, straight.turn);
      EXPECT_EQ(side->game.state().acc, straight.acc);
    }
    for (uint32_t t = straight.turn; t < straight.turn + kPredictLimit; ++t)
      EXPECT_FALSE(host.m->rings.confirmed(t)) << "turn " << t << " lies past the round's end";
    past_end_before_replay += host.game.watch_confirmed_before_replay ? 1 : 0;
  }
  EXPECT_GT(past_end_before_replay, 0) << "no run had an input past the end confirmed before its replay";
}

// A peer that stops in the middle of the round: the other side waits at the
// prediction limit, and its wait ends as no contest after exactly the stall
// bound of frames without progress.
TEST(CombatSession, ASilentPeerEndsTheWaitAtTheStallBound) {
  ToyMatch match(FaultSettings{.loss = 0, .delay_ms = 20, .jitter_ms = 0});
  int stopped_at = -1;
  match.play(2000, [&](int i) {
    if (stopped_at < 0 && match.guest.game.present_turn() >= 60) stopped_at = i;
    return stopped_at < 0;
  });
  ASSERT_GE(stopped_at, 0);
  EXPECT_TRUE(match.host.game.timed_out);
  EXPECT_FALSE(match.host.game.finished);
  // The host's frames after its last progress: the idle frames of the stall.
  EXPECT_EQ(match.host.m->stall_idle_frames, kStallFrames);
}
