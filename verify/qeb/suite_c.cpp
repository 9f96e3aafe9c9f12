// Suite C: 300 combat ticks with scripted inputs and hands that change every
// 60 ticks; every sixth tick the match is rolled back up to 20 ticks and run
// again, which must give the same per-tick hashes and the same final sides.
// Renders from the other view in between must leave the state alone.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "pvp/qeb/combat.h"
#include "pvp/qeb/render.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;

namespace {

constexpr uint32_t kTicks = 300;
constexpr uint32_t kHandTicks = 60;
// The furthest a rollback goes back, counted in ticks that are run again.
constexpr uint32_t kMaxDepth = 20;

// Five hands that between them cover the field objects, barriers, traps and time freezes. k wraps
// at 5, so larger numbers start over with the first hand.
std::vector<int32_t> suite_c_hand(int k) {
  using W = Witness;
  switch (k % 5) {
    case 0: return {witness_or_2(W::RockCube), witness_or_2(W::Mine), witness_or_2(W::Guard), 137};
    case 1: return {witness_or_2(W::AreaGrab), witness_or_2(W::AntiDmg), witness_or_2(W::Wind), 131};
    case 2: return {witness_or_2(W::Barrier), witness_or_2(W::NrthWind), witness_or_2(W::CrsShld), 2};
    case 3: return {witness_or_2(W::Satelit1), witness_or_2(W::Fan), witness_or_2(W::BreakingChip), 2};
    default: return {witness_or_2(W::AntiFire), witness_or_2(W::FireChip), witness_or_2(W::AntiNavi), 137};
  }
}

}  // namespace

void run_suite_c(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  // Inputs and hashes are kept by tick, since the replay must feed the same keys and compare with
  // the first run. 320 entries leave room beyond the 300 ticks.
  std::vector<uint32_t> in0(320, 0), in1(320, 0);
  std::vector<uint16_t> hashes(320, 0);
  unsigned rollbacks = 0;

  setup_test_match(ctx, 900, 900, 1, 2, 2);
  test_give_side_chips(ctx, 0, suite_c_hand(0));
  test_give_side_chips(ctx, 1, suite_c_hand(1));
  PvpMatchState& m = pvp_match();

  for (uint32_t j = 0; j < kTicks; ++j) {
    if (j != 0 && j % kHandTicks == 0) {
      const int k = static_cast<int>(j / kHandTicks);
      // The sides get different hands: at tick 60 hands 1 and 3, at tick 180 hands 3 and 0. The
      // hand-over happens outside a combat tick, so a replay across it would not repeat it.
      test_give_side_chips(ctx, 0, suite_c_hand(k));
      test_give_side_chips(ctx, 1, suite_c_hand((k + 2) % 5));
      // No rollback reaches back across a change of hands.
      clear_rollback_slots();
    }
    in0[j] = lcg_test_input(j, 0);
    in1[j] = lcg_test_input(j, 1);
    // Saved before the step, so slot j holds the state in which tick j begins.
    save_rollback_slot_at(rt, j, in0[j], in1[j], 0);
    step_combat_tick(rt, ctx.canvas, in0[j], in1[j]);
    if (j % 4 == 1) {
      // j is odd on these ticks, so this draws side 1's view. The hash is taken after the render,
      // and the replay does not render, so a render that changed the state would show up as a
      // divergence.
      m.local_idx = static_cast<int32_t>(j & 1);
      render_pvp_combat_frame(rt, ctx.canvas);
      m.local_idx = 0;
    }
    hashes[j] = compute_combat_state_hash(rt);
    if (j % 6 != 5) continue;

    const uint32_t base = (j / kHandTicks) * kHandTicks;
    // At j = 59 this gives 59 - 20 + 1 = 40, a replay of 20 ticks. At j = 65 the hands changed at
    // 60, so the depth is 5 and t0 is 61.
    const uint32_t t0 = j - std::min(kMaxDepth, j - base) + 1;
    // Copies, because the restore below overwrites the live sides.
    const SideContext kept0 = m.combat.sides[0];
    const SideContext kept1 = m.combat.sides[1];
    const uint16_t kept_hash = hashes[j];
    if (!restore_rollback_slot_at(rt, t0)) {
      report_pvp_test_failure(ctx, "SuiteC-RollbackRestore", "Failed to restore slot at turn " + std::to_string(t0));
      break;
    }
    for (uint32_t t = t0; t <= j; ++t) {
      // The slots are written again during the replay, so a later rollback starts from replayed
      // states and errors can add up where they would be seen.
      save_rollback_slot_at(rt, t, in0[t], in1[t], 0);
      step_combat_tick(rt, ctx.canvas, in0[t], in1[t]);
      if (compute_combat_state_hash(rt) != hashes[t]) {
        report_pvp_test_failure(ctx, "SuiteC-RollbackHash",
                                "Resimulation diverged at turn " + std::to_string(t) + " after rollback to " +
                                    std::to_string(t0));
        break;
      }
    }
    ++rollbacks;
    const SideContext& s0 = m.combat.sides[0];
    const SideContext& s1 = m.combat.sides[1];
    // The hash has just 16 bits and two states can share one, so HP and column are compared
    // directly as well.
    if (compute_combat_state_hash(rt) != kept_hash || s0.hp != kept0.hp || s0.pos_x != kept0.pos_x ||
        s1.hp != kept1.hp || s1.pos_x != kept1.pos_x) {
      report_pvp_test_failure(ctx, "SuiteC-RollbackState", "State mismatch after rollback from turn " + std::to_string(j));
      break;
    }
  }
  std::printf("[PvP SELF-TEST] Suite C complete: %u multi-frame GGPO rollbacks verified (failures=%d)\n", rollbacks,
              *ctx.reporter.failures);
}

}  // namespace qeb::QEB_NS::verify
