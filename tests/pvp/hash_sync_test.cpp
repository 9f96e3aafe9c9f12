// The state digest (what it reads and what it must not depend on), the
// desync check against the peer's digests, and the time sync.
#include <gtest/gtest.h>

#include "games/qeb/classes.h"
#include "games/qeb/statics.h"
#include "net/input_store.h"
#include "pvp/common/state_hash.h"
#include "pvp/testing/synthetic_battle.h"
#include "tests/pvp/en_build_digest.h"

using namespace tovra;
using namespace tovra::pvp;
using namespace tovra::pvp::testing;
using namespace qeb::jp;
using namespace qeb::jp::pvp;

namespace {

// Checks the three things that keep two peers in step: the digest of the combat state, the
// comparison of local digests with the peer's, and the clock shift that evens out who runs ahead.
// The Board tests play a synthetic battle, change single fields through fld and at, and watch
// whether the digest moves. The Desync and Sync tests need no battle: they write slots, remote
// inputs and lag straight into a match and session, then call the check or the sync. Digest 0
// means "none" to the desync check, which is why the digest itself must avoid it.
int32_t& fld(DojaRuntime& rt, int32_t ref, int32_t i) { return *field_i32(rt, ref, i); }
// Returns a reference rather than a value, so elements can be assigned and swapped in place.
int32_t& at(DojaRuntime& rt, int32_t ref, int32_t i) { return *iaload(rt, ref, i); }

// The board as the other side sees it: what the engine's board mirror does to
// the panels and field objects.
void mirror_board(DojaRuntime& rt) {
  const int32_t panel = sf_app_HvCanvas_panel;
  for (int32_t r = 0; r < 3; ++r) {
    const int32_t line = at(rt, panel, r);
    for (int32_t k = 0; k < 3; ++k) {
      std::swap(at(rt, line, k), at(rt, line, 5 - k));
      for (int32_t c : {k, 5 - k}) {
        const int32_t p = at(rt, line, c);
        // Position and column are rewritten after the swap, because the panel object brought its
        // old ones along.
        fld(rt, p, 0) = r * 6 + c;
        fld(rt, p, 1) = c;
        fld(rt, p, 3) = 1 - fld(rt, p, 3);
        int32_t& occ = fld(rt, p, 9);
        // Values 1 and 2 trade places, and 10 to 13 name a field object's slot, which moves as the
        // slots below do: 11 becomes (1 ^ 2) + 10 = 13.
        occ = occ == 1 ? 2 : occ == 2 ? 1 : occ >= 10 && occ <= 13 ? ((occ - 10) ^ 2) + 10 : occ;
      }
    }
  }
  const int32_t oki = sf_app_HvCanvas_okimono;
  std::swap(at(rt, oki, 0), at(rt, oki, 2));
  std::swap(at(rt, oki, 1), at(rt, oki, 3));
  for (int32_t j = 0; j < 4; ++j) {
    const int32_t o = at(rt, oki, j);
    if (o <= 0) continue;
    fld(rt, o, 0) = j;
    // The owner index refers to one of the four swapped slots, so it follows the same 0-2 and 1-3
    // exchange; values outside 0..3 stay.
    if (fld(rt, o, 20) >= 0 && fld(rt, o, 20) <= 3) fld(rt, o, 20) ^= 2;
  }
  // Slots 4 and 5 are not swapped, but objects in them still change column and side, so this pass
  // covers all six.
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t o = at(rt, oki, i);
    if (o <= 0 || fld(rt, o, 1) == 0) continue;
    fld(rt, o, 9) = 5 - fld(rt, o, 9);
    fld(rt, o, 13) = 1 - fld(rt, o, 13);
    std::swap(fld(rt, o, 5), fld(rt, o, 6));
  }
}

struct Board : ::testing::Test {
  SyntheticEngine e{0, 3};
  void SetUp() override {
    e.build_arena({.match_seed = 5, .hp = 5000, .active_attacks = 4});
    // Side 0 presses up on every third tick and fires on the others, so the digest is taken from a
    // battle under way rather than from the starting position.
    for (uint32_t t = 0; t < 30; ++t) SyntheticEngine::tick(e.runtime(), 0, t % 3 ? kKeyFire : kKeyUp, kKeyFire);
  }
  DojaRuntime& rt() { return e.runtime(); }
  CombatState& combat() { return e.match().combat; }
  uint16_t hash() { return compute_combat_state_hash(rt(), combat()); }
};

}  // namespace

TEST(StateHasher, DigestIsNeverZero) {
  // The fold XORs the upper and lower halves: 0xABCD with 0xABCD gives 0, which is replaced by 1,
  // while 0x1234 with 0 stays as it is.
  EXPECT_EQ(StateHasher::fold(0x00000000u), 1);
  EXPECT_EQ(StateHasher::fold(0xABCDABCDu), 1);
  EXPECT_EQ(StateHasher::fold(0x12340000u), 0x1234);
  // FNV-1a of the four bytes 01 00 00 00.
  StateHasher h;
  h.word(1);
  uint32_t ref = 0x811C9DC5u;
  for (uint8_t b : {1, 0, 0, 0}) ref = (ref ^ b) * 16777619u;
  EXPECT_EQ(h.value(), ref);
}

TEST_F(Board, EitherViewOfTheBoardGivesTheSameDigest) {
  // Field objects in the corners the mirror swaps, one with an owner index.
  const int32_t o = new_object(rt(), qeb::kClass_Okimono, qeb::kFields_Okimono, 0);
  at(rt(), sf_app_HvCanvas_okimono, 3) = o;
  fld(rt(), o, 1) = 1;
  fld(rt(), o, 9) = 4;
  fld(rt(), o, 20) = 1;
  fld(rt(), o, 5) = 7;
  fld(rt(), at(rt(), at(rt(), sf_app_HvCanvas_panel, 1), 2), 9) = 11;
  const uint16_t h0 = hash();
  mirror_board(rt());
  // The digest has to be told which way the board lies; it undoes the mirroring only by this flag,
  // so board and flag change together.
  combat().board_orient = 1;
  EXPECT_EQ(hash(), h0);
  mirror_board(rt());
  combat().board_orient = 0;
  EXPECT_EQ(hash(), h0);
}

TEST_F(Board, TheEnBuildComputesTheSameDigest) {
  sf_app_HvCanvas_stop_cnt = 3;
  sf_app_HvCanvas_stop_tip = 102;
  // hash() is given no statics, while the en build's digest gets them through this struct, so both
  // must see the same values.
  const BoardStatics b{sf_app_HvCanvas_cus_gage, sf_app_HvCanvas_stop_cnt, sf_app_HvCanvas_stop_len,
                       sf_app_HvCanvas_stop_tip, sf_app_HvCanvas_rnd,      sf_app_HvCanvas_panel,
                       sf_app_HvCanvas_okimono};
  EXPECT_EQ(en_build_digest(rt(), combat(), b), hash());
}

TEST_F(Board, WhatTheDigestReadsAndWhatItSkips) {
  const uint16_t h0 = hash();
  const int32_t ata = combat().sides[0].ata;
  int32_t idle = 0;
  // Field 38 marks an attack object as active; the search stops at the first one where it is 0.
  for (int32_t k = 0; k < 30 && !idle; ++k)
    if (fld(rt(), at(rt(), ata, k), 38) == 0) idle = at(rt(), ata, k);
  ASSERT_GT(idle, 0);
  fld(rt(), idle, 10) = 12345;  // an inactive attack object feeds only its 0
  EXPECT_EQ(hash(), h0);
  // Once active, the object's fields are read, including the 12345 left in field 10.
  fld(rt(), idle, 38) = 1;
  EXPECT_NE(hash(), h0);
  fld(rt(), idle, 38) = 0;
  rt().get(sf_app_HvCanvas_rnd).seed ^= 1ll << 40;  // the Random's high word counts
  EXPECT_NE(hash(), h0);
  rt().get(sf_app_HvCanvas_rnd).seed ^= 1ll << 40;
  // Fatal on purpose: the comparisons below mean nothing unless the state is back where it began.
  ASSERT_EQ(hash(), h0);

  // A navi reference of 0 feeds nothing, a navi whose array is 0 feeds 0.
  const int32_t delv = combat().sides[1].delv;
  const int32_t hand = fld(rt(), delv, 0);
  fld(rt(), delv, 0) = 0;
  const uint16_t empty_hand = hash();
  combat().sides[1].delv = 0;
  const uint16_t no_navi = hash();
  EXPECT_NE(empty_hand, no_navi);
  combat().sides[1].delv = delv;
  fld(rt(), delv, 0) = hand;
  EXPECT_EQ(hash(), h0);

  // An attack array shorter than 30 is a damaged state.
  const int32_t short_ata = new_ref_array(rt(), 29);
  combat().sides[0].ata = short_ata;
  EXPECT_THROW(hash(), JavaException);
  combat().sides[0].ata = ata;
}

namespace {

struct Desync : ::testing::Test {
  std::unique_ptr<PvpMatchState> m = std::make_unique<PvpMatchState>();
  PvpSession s;
  DojaRuntime rt;
  // Stores the local digest of turn t, as a saved rollback slot would hold it.
  void slot(uint32_t t, uint16_t hash) {
    m->rollback_slots[slot_index(t)].turn = t;
    m->rollback_slots[slot_index(t)].state_hash = hash;
  }
  // The peer's input for turn t carries its digest of turn t - 1, so turn t can be compared only
  // once input t + 1 is here. A hash of 0 leaves the digest out.
  void peer(uint32_t t, uint16_t hash_of_previous) {
    s.remote_inputs[input_key(1, t)] = 0;
    if (hash_of_previous) s.remote_extras[input_key(1, t)] = hash_of_previous;
  }
  // The core's check over this game's slots.
  DesyncCheck desync_check(DojaRuntime& r, PvpMatchState& match, const PvpSession& session, uint16_t round,
                           uint32_t end) {
    const MatchAdapter game(match, TickTarget{r, 0, nullptr});
    return tovra::pvp::check_desync(match, session, round, end, game);
  }
};

}  // namespace

TEST_F(Desync, MismatchesAreCountedAndTheFirstEightReported) {
  // Turns 0 to 8 differ and 9 to 11 agree, which makes nine mismatches, one more than is reported.
  for (uint32_t t = 0; t < 12; ++t) {
    slot(t, 0x100 + t);
    peer(t + 1, t < 9 ? 0x200 + t : 0x100 + t);
  }
  slot(12, 0);
  peer(13, 0x55);  // no local digest: not compared
  slot(13, 0x66);
  peer(14, 0);  // no remote digest: not compared
  m->confirmed_turn = 15;
  ::testing::internal::CaptureStderr();
  const bool told = desync_check(rt, *m, s, 1, 15).tell;
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(told);
  EXPECT_EQ(m->desyncs, 9u);
  size_t lines = 0;
  for (size_t at = err.find("[PvP DESYNC]"); at != std::string::npos; at = err.find("[PvP DESYNC]", at + 1)) ++lines;
  EXPECT_EQ(lines, 8u);
  EXPECT_NE(err.find("[PvP DESYNC] round=1 turn=0 local_hash=0x0100 remote_hash=0x0200\n"), std::string::npos);
  EXPECT_EQ(m->digests.checked_turn(), 14u) << "turn 14 waits for the peer's input of turn 15";

  // Past the eighth, a mismatch is counted but no longer told or logged.
  m->digests.restart_at(0);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(desync_check(rt, *m, s, 1, 15).tell);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(m->desyncs, 18u);
}

TEST_F(Desync, TurnsWhoseSlotMayBeReusedAreSkipped) {
  m->digests.restart_at(170);
  m->confirmed_turn = 180;
  for (uint32_t t = 170; t < 180; ++t) {
    slot(t, 0x10);
    peer(t + 1, 0x20);
  }
  // With the end at 300, turns 170 to 174 are passed over and 175 to 179 make the five mismatches.
  // Skipped turns still move checked_turn forward, so they are not tried again.
  desync_check(rt, *m, s, 1, 300);
  EXPECT_EQ(m->desyncs, 5u) << "174 + 128 = 302 <= 302 is skipped, 175 on compared";
  EXPECT_EQ(m->digests.checked_turn(), 180u);
}

namespace {

struct Sync : ::testing::Test {
  std::unique_ptr<PvpMatchState> m = std::make_unique<PvpMatchState>();
  PvpSession s;
  DojaRuntime rt;
  void remote_at(uint32_t t) { s.remote_inputs[input_key(1, t)] = 0; }
  // Round 1 is the round wait_for passes on, so the value counts as current.
  void lag(int16_t v) {
    s.peer_lag_present = true;
    s.peer_lag_round = 1;
    s.peer_lag_value = v;
  }
  // Gives the change to the frame clock: positive is a wait, negative lets the next frame come
  // early.
  int64_t wait_for(uint32_t local_turn) {
    const int64_t before = sf_app_HvCanvas_mill;
    tovra::pvp::apply_time_sync(rt, *m, s, 1, local_turn, sf_app_HvCanvas_mill);
    return sf_app_HvCanvas_mill - before;
  }
};

}  // namespace

TEST_F(Sync, TheSideAheadWaitsAlongTheThrottleCurve) {
  remote_at(100);
  lag(-4);  // skew = 4 - (-4) = 8, lead 4
  // Repeated calls with the same lead climb step by step to a ceiling of 35, because time_sync
  // remembers the earlier ones.
  std::vector<int64_t> waits;
  for (int i = 0; i < 8; ++i) waits.push_back(wait_for(104));
  EXPECT_EQ(waits, (std::vector<int64_t>{8, 16, 23, 30, 35, 35, 35, 35}));

  // Without this reset the second curve would start from the first one's level.
  m->time_sync = {};
  lag(-1);  // skew 2, lead 1
  waits.clear();
  for (int i = 0; i < 8; ++i) waits.push_back(wait_for(101));
  EXPECT_EQ(waits, (std::vector<int64_t>{2, 3, 5, 6, 6, 7, 7, 8}));
}

TEST_F(Sync, NoWaitWithoutSkewOrForTheTrailingSide) {
  remote_at(100);
  lag(2);  // lead 2, skew 0
  for (int i = 0; i < 20; ++i) EXPECT_EQ(wait_for(102), 0);
  m->time_sync = {};
  remote_at(104);
  lag(4);  // lead -4, skew -8: the behind side is sped up instead
  rt.fast_forward = 1;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(wait_for(100), 0) << "no speed-up in fast-forward";
}

TEST_F(Sync, TheSideBehindLetsItsNextFrameComeEarly) {
  // Measured against local turn 100: one turn behind changes nothing, two give 28, three give 42,
  // and ten still give 42, the most a frame is brought forward.
  const std::pair<uint32_t, int64_t> table[] = {{103, -42}, {102, -28}, {101, 0}, {110, -42}};
  for (auto [remote, change] : table) {
    // The newest remote input sets the lead, so 103 left over from the first row would hide 102 in
    // the second.
    s.remote_inputs.clear();
    s.peer_lag_present = false;
    m->time_sync = {};
    remote_at(remote);
    EXPECT_EQ(wait_for(100), change) << remote;
  }
  s.remote_inputs.clear();
  m->round_start_turn = 110;  // nothing received yet: measured from the round start, no speed-up
  EXPECT_EQ(wait_for(100), 0);
}

TEST_F(Sync, RoundTripGivesTheSkewWhenThePeerReportsNoLag) {
  // lead 3 and rtt 130 ms (1 turn each way): skew (3 - 1) * 2 = 4.
  // lead 3 and rtt 61 ms (0 turns): skew 6; 186 ms: 2 turns, skew 2.
  const std::pair<int32_t, int64_t> table[] = {{130, 4}, {61, 6}, {186, 2}, {-1, 6}};
  for (auto [rtt, skew] : table) {
    s.rtt = rtt;
    remote_at(100);
    m->time_sync = {};
    // A fresh TimeSync given the expected skew and lead must return the same first wait, so this
    // checks only the inputs worked out from rtt, not the curve.
    TimeSync expect;
    const int32_t w = expect.wait(static_cast<float>(skew), 3.0f);
    EXPECT_EQ(wait_for(103), w) << rtt;
  }
}
