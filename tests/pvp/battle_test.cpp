// Two engines in one process play the synthetic battle through a relay that
// loses 5 % of the datagrams and delays the rest by 80 +- 40 ms: every match
// ends with the same state on both sides and no desync; a hidden random draw
// on one side is reported at the turn whose state it first changed; with one
// clock 10 % fast the time sync keeps the two sides together.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pvp/testing/synthetic_battle.h"

using namespace tovra;
using namespace tovra::pvp;
using namespace tovra::pvp::testing;

namespace {

// The full run is 1,000 matches (TOVRA_PVP_MATCHES=1000, the "long" test);
// the default keeps the sanitizer build quick.
int match_count() {
  const char* n = std::getenv("TOVRA_PVP_MATCHES");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 40;
}

struct Battle : ::testing::Test {
  SyntheticEngine host{0, 1};
  SyntheticEngine guest{1, 2};
};

// The first turn a "[PvP DESYNC]" line names, or -1.
long first_desync_turn(const std::string& err) {
  const std::string head = "[PvP DESYNC] round=1 turn=";
  const size_t at = err.find(head);
  return at == std::string::npos ? -1 : std::strtol(err.c_str() + at + head.size(), nullptr, 10);
}

}  // namespace

TEST_F(Battle, LossyJitteryMatchesEndInTheSameStateWithoutDesync) {
  FaultRelay relay(20261219, FaultSettings{});
  ASSERT_TRUE(relay.ok());
  const int n = match_count();
  uint64_t rollbacks = 0;
  uint32_t deepest = 0;
  for (int i = 0; i < n; ++i) {
    MatchSetup setup;
    setup.bot_seed = static_cast<uint32_t>(i);
    setup.arena.match_seed = 0x2468ACE1u + static_cast<uint32_t>(i) * 2;
    setup.guest_phase_ms = (i * 17) % 62;
    const MatchOutcome o = play_match(relay, host, guest, setup);
    ASSERT_TRUE(o.finished) << "match " << i << " at " << o.virtual_ms << " ms";
    ASSERT_EQ(o.turns[0], 600u) << i;
    ASSERT_EQ(o.turns[1], 600u) << i;
    ASSERT_EQ(o.desyncs[0], 0u) << i;
    ASSERT_EQ(o.desyncs[1], 0u) << i;
    ASSERT_EQ(o.final_hash[0], o.final_hash[1]) << i;
    // A digest known only after its turn's packet went out follows it.
    ASSERT_GE(o.compared[0] * 2, o.turns[0]) << i;
    ASSERT_GE(o.compared[1] * 2, o.turns[1]) << i;
    rollbacks += o.rollbacks[0] + o.rollbacks[1];
    deepest = std::max(deepest, o.max_rollback_depth);
  }
  EXPECT_GT(relay.dropped(), 0u);
  EXPECT_GT(rollbacks, static_cast<uint64_t>(n)) << "late inputs were really rolled back over";
  EXPECT_GE(deepest, 2u);
  std::printf("%d matches: %llu rollbacks, deepest %u turns, %llu datagrams dropped of %llu\n", n,
              static_cast<unsigned long long>(rollbacks), deepest, static_cast<unsigned long long>(relay.dropped()),
              static_cast<unsigned long long>(relay.dropped() + relay.forwarded()));
}

TEST_F(Battle, AHiddenRandomDrawIsReportedAtTheTurnItChanged) {
  // A calm relay: every turn's digest reaches the peer, so the report names
  // exactly the state the broken tick produced.
  FaultRelay calm(7, FaultSettings{.loss = 0, .delay_ms = 30, .jitter_ms = 10});
  MatchSetup setup;
  setup.broken_turn = 250;
  ::testing::internal::CaptureStderr();
  MatchOutcome o = play_match(calm, host, guest, setup);
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(o.finished);
  EXPECT_GT(o.desyncs[0], 0u);
  EXPECT_GT(o.desyncs[1], 0u);
  EXPECT_EQ(first_desync_turn(err), 251) << err.substr(0, 400);
  EXPECT_NE(o.final_hash[0], o.final_hash[1]);

  // Through the faulty relay the first digest compared may come a few turns later.
  FaultRelay faulty(8, FaultSettings{});
  ::testing::internal::CaptureStderr();
  o = play_match(faulty, host, guest, setup);
  err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(o.finished);
  EXPECT_GT(o.desyncs[0] + o.desyncs[1], 0u);
  const long turn = first_desync_turn(err);
  EXPECT_GE(turn, 251);
  EXPECT_LE(turn, 260);
}

TEST_F(Battle, ClocksTenPercentApartStayTogether) {
  for (double rate : {1.1, 1.0 / 1.1}) {
    FaultRelay relay(11, FaultSettings{});
    MatchSetup setup;
    setup.guest_rate = rate;
    setup.guest_phase_ms = 20;
    setup.arena.last_turn = 1200;
    setup.settle_ms = 10000;
    const MatchOutcome o = play_match(relay, host, guest, setup);
    ASSERT_TRUE(o.finished) << rate;
    EXPECT_EQ(o.desyncs[0] + o.desyncs[1], 0u);
    // A side more than two turns ahead is held back, one two or more behind
    // is sped up; without the sync the gap would grow by a turn every ten.
    EXPECT_LE(o.max_gap_after_settle, 3u) << rate;
    EXPECT_EQ(o.stall_frames[0] + o.stall_frames[1], 0u) << "nobody ran into the prediction limit";
    // The fast side paid for its speed with waits: about a tenth of the run.
    const int fast = rate > 1 ? 1 : 0;
    const double run = static_cast<double>(o.virtual_ms) * (rate > 1 ? rate : 1.0);
    EXPECT_GT(static_cast<double>(o.sync_wait_ms[fast]), 0.06 * run) << rate;
    EXPECT_LT(static_cast<double>(o.sync_wait_ms[1 - fast]), 0.02 * run) << rate;
    std::printf("rate %.3f: max gap %u turns after settling, %lld ms for 1200 turns; waits %lld / %lld ms, "
                "early %lld / %lld ms\n",
                rate, o.max_gap_after_settle, static_cast<long long>(o.virtual_ms),
                static_cast<long long>(o.sync_wait_ms[0]), static_cast<long long>(o.sync_wait_ms[1]),
                static_cast<long long>(o.sync_early_ms[0]), static_cast<long long>(o.sync_early_ms[1]));
  }
}
