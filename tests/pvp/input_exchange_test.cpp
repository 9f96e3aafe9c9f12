// Input rings: the local fill one turn ahead, the redundant send window, and
// the merge of the peer's inputs with the earliest misprediction.
#include <gtest/gtest.h>

#include <netinet/in.h>

#include "net/input_store.h"
#include "pvp/qeb/engine.h"

using namespace tovra;
using namespace tovra::pvp;
using namespace qeb::jp::pvp;

namespace {

constexpr uint16_t kRound = 101;

struct Rings : ::testing::Test {
  std::unique_ptr<PvpMatchState> m = std::make_unique<PvpMatchState>();
  PvpSession s;

  // Puts the round start, the confirmed turn and the filled turn on the same turn. The fresh flag
  // makes the next fill write its own turn as well as the one after it.
  void start_round(uint32_t t) {
    m->round_start_turn = m->confirmed_turn = m->local_filled_turn = t;
    m->digests.restart_at(t);
    m->local_fill_fresh = 1;
  }
  // Stores the word straight in the session, as if it had arrived. The ring doesn't see it until a
  // misprediction search or a pull merges it.
  void peer_sent(uint32_t turn, uint32_t word) { s.remote_inputs[input_key(kRound, turn)] = word; }
};

}  // namespace

TEST_F(Rings, FirstFillWritesTheCurrentTurnAndTheNext) {
  start_round(40);
  fill_local_inputs(*m, 40, 0x20, false);
  EXPECT_EQ(m->rings.local(40), 0x20u);
  EXPECT_EQ(m->rings.local(41), 0x20u);
  EXPECT_EQ(m->local_filled_turn, 41u);
  uint32_t w[8];
  // The window runs from the newest turn backwards, so w[0] is turn 41 and w[1] turn 40.
  ASSERT_EQ(collect_local_input_window(*m, m->local_filled_turn, w), 2);
  EXPECT_EQ(w[0], 0x20u);

  fill_local_inputs(*m, 41, 0x40, false);  // later frames write one turn ahead only
  EXPECT_EQ(m->rings.local(41), 0x20u);
  EXPECT_EQ(m->rings.local(42), 0x40u);
  // The fill had reached 42, so this call writes 43 to 46, the last being one ahead of turn 45.
  fill_local_inputs(*m, 45, 0x80, false);  // frames without a fill: the gap gets this mask
  for (uint32_t t = 43; t <= 46; ++t) EXPECT_EQ(m->rings.local(t), 0x80u) << t;
  EXPECT_EQ(m->local_filled_turn, 46u);
  EXPECT_EQ(collect_local_input_window(*m, 46, w), 7) << "never below the round start";
  EXPECT_EQ(collect_local_input_window(*m, 42, w), 3);
  fill_local_inputs(*m, 60, 0, false);
  // Turns 61 down to 54: the window stops at eight entries although the round began at 40.
  EXPECT_EQ(collect_local_input_window(*m, 61, w), 8);
  EXPECT_EQ(w[7], m->rings.local(54));
}

TEST_F(Rings, HoldFillsOnlyBehindThePresent) {
  start_round(10);
  fill_local_inputs(*m, 10, 1, true);
  EXPECT_EQ(m->local_filled_turn, 10u) << "holding at the round start writes nothing";
  m->local_filled_turn = 12;
  // A held fill stops one turn behind the present: from 12 it writes 13 to 15 and leaves 16 alone.
  fill_local_inputs(*m, 16, 2, true);
  EXPECT_EQ(m->local_filled_turn, 15u);
  EXPECT_EQ(m->rings.local(15), 2u);
  EXPECT_EQ(m->rings.local(16), 0u);
}

TEST_F(Rings, AWrittenTurnForgetsAnOldConfirmation) {
  start_round(4096);
  m->rings.confirm(1, m->rings.remote(1));  // turn 1, one ring round ago
  // The first fill writes 4096 and 4097, and 4097 lands in the slot turn 1 used. A confirmation
  // left there would pass for one of the new turn.
  fill_local_inputs(*m, 4096, 0, false);
  EXPECT_FALSE(m->rings.confirmed(1));
}

TEST_F(Rings, SendWindowEndsBehindTheTurnAndNothingAtTheRoundStart) {
  // Port 0 lets the system choose a free port, giving the sends a real destination on this
  // machine.
  platform::socket_t peer = platform::open_socket(AF_INET, platform::SocketKind::Datagram);
  platform::SocketAddress a;
  ASSERT_TRUE(platform::ipv4_address("127.0.0.1", 0, a));
  ASSERT_TRUE(platform::bind_socket(peer, a));
  ASSERT_TRUE(open_relay_socket(s, "127.0.0.1:" + std::to_string(platform::local_port(peer))));
  start_round(20);
  fill_local_inputs(*m, 20, 7, false);
  fill_local_inputs(*m, 23, 9, false);
  s.sent_inputs.clear();
  // The window ends at turn 19, before the round's first turn, so there is nothing to send.
  send_local_inputs(*m, s, kRound, 20);
  EXPECT_TRUE(s.sent_inputs.empty());
  send_local_inputs(*m, s, kRound, 23);
  ASSERT_EQ(s.sent_inputs.size(), 3u);  // turns 20..22
  EXPECT_EQ(s.sent_inputs.rbegin()->first, input_key(kRound, 22));
  EXPECT_EQ(s.sent_inputs.begin()->second, 7u);
  close_relay_socket(s);
  platform::close_socket(peer);
}

TEST_F(Rings, MispredictionMergesEveryArrivalAndGivesTheEarliest) {
  start_round(0);
  for (uint32_t t = 0; t < 13; ++t) m->rings.set_remote(t, 5, false);  // predictions
  m->rings.confirm(9, m->rings.remote(9));
  peer_sent(9, 99);  // already confirmed: not looked at again
  peer_sent(10, 5);
  peer_sent(11, 6);
  peer_sent(12, 7);
  // Turn 10 matches its prediction of 5, while 11 and 12 don't. The earlier one is returned, yet
  // 12 is merged too, so replaying from 11 finds the real word there.
  EXPECT_EQ(find_first_misprediction(*m, s, kRound, 13), 11);
  EXPECT_EQ(m->rings.remote(12), 7u);
  EXPECT_EQ(m->rings.remote(9), 5u);
  for (uint32_t t : {10, 11, 12}) EXPECT_TRUE(m->rings.confirmed(t)) << t;
  EXPECT_EQ(find_first_misprediction(*m, s, kRound, 13), -1);

  peer_sent(13, 5);
  m->rings.set_remote(13, 5, false);
  EXPECT_EQ(find_first_misprediction(*m, s, kRound, 14), -1);
  EXPECT_TRUE(m->rings.confirmed(13));
}

TEST_F(Rings, OldInputsAreTakenWithoutRollbackAndConfirmationNeedsAnUnbrokenRun) {
  start_round(0);
  m->rings.set_remote(3, 1, false);
  peer_sent(3, 2);  // 200 - 126 = 74: turn 3 is outside the window
  EXPECT_EQ(find_first_misprediction(*m, s, kRound, 200), -1);
  EXPECT_FALSE(m->rings.confirmed(3));
  for (uint32_t t : {0, 1, 2, 4, 5}) peer_sent(t, 1);
  // The search left turn 3 unconfirmed, but its word is still in the session, so the run 0 to 5 is
  // unbroken. confirmed_turn is the first turn still missing, hence 6.
  pull_confirmed_remote_inputs(*m, s, kRound, 200);
  EXPECT_EQ(m->confirmed_turn, 6u);
  EXPECT_EQ(m->rings.remote(3), 2u);
  pull_confirmed_remote_inputs(*m, s, kRound, 8);
  EXPECT_EQ(m->confirmed_turn, 6u) << "turn 6 has not arrived";
  peer_sent(7, 1);
  pull_confirmed_remote_inputs(*m, s, kRound, 8);
  EXPECT_EQ(m->confirmed_turn, 6u) << "stops at the first gap";
}

TEST_F(Rings, OtherRoundsDoNotCount) {
  start_round(0);
  // Same turn, different round: the round is part of the key, so the lookup for kRound finds
  // nothing.
  s.remote_inputs[input_key(kRound + 1, 0)] = 3;
  pull_confirmed_remote_inputs(*m, s, kRound, 1);
  EXPECT_EQ(m->confirmed_turn, 0u);
}
