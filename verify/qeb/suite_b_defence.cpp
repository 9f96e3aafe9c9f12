// Suite B: the barrier and the wind that strips it, the two shields, and the
// three traps.
#include <algorithm>
#include <functional>

#include "verify/qeb/suite_b_groups.h"

namespace qeb::QEB_NS::verify::suite_b {

namespace {

// Side 0 attacks and side 1 shields, timed so that the shield is up two
// ticks before the attack lands.
struct ShieldTiming {
  // Ticks, counted from the start of run_timed, at which each side presses its chip key.
  int32_t p0_tick, p1_tick;
};
ShieldTiming shield_timing(int32_t attack_latency, int32_t shield_latency) {
  // The two differences are each other's negatives, so at least one side presses at tick 0. With
  // an attack that lands after 10 ticks and a shield that is up after 3, side 1 presses at 5:
  // shield at 8, hit at 10. With 3 and 6, side 0 waits until 5: shield at 6, hit at 8.
  return {std::max(0, shield_latency + 2 - attack_latency), std::max(0, attack_latency - shield_latency - 2)};
}

// `after` runs after every tick.
void run_timed(const SuiteContext& ctx, int32_t ticks, ShieldTiming at, const std::function<void()>& after = {}) {
  for (int32_t t = 0; t < ticks; ++t) {
    // Both sides' keys go into one step, since the two presses can fall on the same tick or close
    // together.
    step_combat_tick(ctx.rt, ctx.canvas, t == at.p0_tick ? kKeySelect : 0, t == at.p1_tick ? kKeySelect : 0);
    // An empty std::function tests false, so callers without a callback pay nothing.
    if (after) after();
  }
}

std::string hp_pair() { return "P0=" + num(side_of(0).hp) + " P1=" + num(side_of(1).hp); }

}  // namespace

void barrier_and_nrthwind(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::Barrier) || !require_witness_tip(ctx, Witness::NrthWind)) return;
  fresh_match(ctx);
  test_give_side_chips(ctx, 0, {witness(Witness::NrthWind)});
  test_give_side_chips(ctx, 1, {witness(Witness::Barrier)});
  press_then_idle(ctx, 25, 1, kKeySelect);
  // Without this check, a barrier that never came up would look the same as one stripped by the
  // wind.
  check_pvp_test(ctx, side_of(1).bari > 0, "SuiteB-BarrierSetup", "Expected P1 bari > 0");
  press_then_idle(ctx, 40, 0, kKeySelect);
  check_pvp_test(ctx, side_of(1).bari == 0, "SuiteB-NrthWind",
                 "Expected NrthWind to strip P1 bari to 0, got " + num(side_of(1).bari));
}

void guard_reflect_and_break(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::Guard) || !require_witness_tip(ctx, Witness::BreakingChip)) return;
  const int32_t guard = witness(Witness::Guard), breaker = witness(Witness::BreakingChip);
  // The delays are measured rather than written down, so the timing follows the chips chosen. The
  // probes come before fresh_match so that nothing they leave behind reaches the test.
  const int32_t a = hit_latency_probe(ctx, kCannon);
  const int32_t b = hit_latency_probe(ctx, breaker);
  const int32_t s = shield_latency_probe(ctx, guard);

  fresh_match(ctx);
  // run_timed presses once for each side, so only the first chip of each hand is used.
  test_give_side_chips(ctx, 0, {kCannon, breaker});
  test_give_side_chips(ctx, 1, {guard, guard});
  run_timed(ctx, 55, shield_timing(a, s));
  check_pvp_test(ctx, side_of(1).hp == 500 && side_of(0).hp == 440, "SuiteB-GuardReflect",
                 "Expected Guard to block Cannon (P1=500) and reflect 60 dmg ShockWav (P0=440), got " + hp_pair());

  fresh_match(ctx);
  test_give_side_chips(ctx, 0, {breaker});
  test_give_side_chips(ctx, 1, {guard});
  bool guarded = false;
  // The guard has to be watched in every tick: han is 0 again at the end, and the final state
  // alone cannot tell a broken guard from one never raised.
  run_timed(ctx, 60, shield_timing(b, s), [&] { guarded |= side_of(1).han == 1; });
  check_pvp_test(ctx, guarded && side_of(1).hp < 500 && side_of(1).han == 0, "SuiteB-GuardBreak",
                 "Expected Breaking chip to shatter active Guard and damage P1, got P1 hp=" + num(side_of(1).hp) +
                     " han=" + num(side_of(1).han));
}

void cross_shield(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::CrsShld)) return;
  const int32_t shield = witness(Witness::CrsShld);
  const int32_t a = hit_latency_probe(ctx, kCannon);
  const int32_t s = shield_latency_probe(ctx, shield);
  fresh_match(ctx);
  test_give_side_chips(ctx, 0, {kCannon});
  test_give_side_chips(ctx, 1, {shield});
  run_timed(ctx, 75, shield_timing(a, s));
  // Only the direction is checked here: no loss for the shield's user, some loss for the attacker.
  check_pvp_test(ctx, side_of(1).hp == 500 && side_of(0).hp < 500, "SuiteB-CrsShld",
                 "Expected CrsShld to protect P1 (500) and bite P0 (<500), got " + hp_pair());
}

void anti_damage(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::AntiDmg)) return;
  fresh_match(ctx);
  test_give_side_chips(ctx, 0, {kCannon});
  test_give_side_chips(ctx, 1, {witness(Witness::AntiDmg)});
  // The trap goes first and gets 65 ticks to be set before the attack starts.
  press_then_idle(ctx, 65, 1, kKeySelect);
  press_then_idle(ctx, 55, 0, kKeySelect);
  // The attacker loses 100, 500 to 400, the defender nothing, and wana at 0 shows the trap spent
  // rather than still waiting.
  check_pvp_test(ctx, side_of(1).hp == 500 && side_of(0).hp == 400 && side_of(1).wana == 0, "SuiteB-AntiDmg",
                 "Expected AntiDmg P1=500, P0=400, wana=0; got " + hp_pair());
}

void anti_fire(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::AntiFire) || !require_witness_tip(ctx, Witness::FireChip)) return;
  const int32_t trap = witness(Witness::AntiFire);
  fresh_match(ctx);
  test_give_side_chips(ctx, 0, {witness(Witness::FireChip)});
  test_give_side_chips(ctx, 1, {trap});
  press_then_idle(ctx, 65, 1, kKeySelect);
  press_then_idle(ctx, 70, 0, kKeySelect);
  check_pvp_test(ctx, side_of(0).hp == 350 && side_of(1).hp == 500 && side_of(1).wana == 0, "SuiteB-AntiFireChip",
                 "Expected AntiFire to deal 150 dmg to P0 (350) & protect P1 (500), got " + hp_pair());

  // Side 0 now gets 1 instead of 0, the setup for a charged fire shot; the chip part above plays
  // in a plain match.
  setup_test_match(ctx, 500, 500, 1, 0, 1);
  test_give_side_chips(ctx, 1, {trap});
  press_then_idle(ctx, 65, 1, kKeySelect);
  // Held for 22 ticks and released by the first idle tick, which lets the charged shot go.
  for (int32_t t = 0; t < 22; ++t) tick_side(ctx, 0, kBuster);
  idle_ticks(ctx, 70);
  check_pvp_test(ctx, side_of(0).hp == 350 && side_of(1).wana == 0, "SuiteB-AntiFireCharge",
                 "Expected AntiFire to punish Fire Charge Shot for 150 dmg (P0=350), got P0=" + num(side_of(0).hp));
}

// A stolen navi chip heals the thief.
void anti_navi(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::AntiNavi)) return;
  // Side 1 starts at 350, below the 500 used elsewhere, so that a heal has room to show.
  setup_test_match(ctx, 500, 350, 0, 0, 1);
  test_give_side_chips(ctx, 0, {kNaviChip});
  test_give_side_chips(ctx, 1, {witness(Witness::AntiNavi)});
  press_then_idle(ctx, 65, 1, kKeySelect);
  press_then_idle(ctx, 95, 0, kKeySelect);
  // The thief must gain and the chip's owner must lose; the exact amounts are left open.
  check_pvp_test(ctx, side_of(1).hp > 350 && side_of(0).hp < 500 && side_of(1).wana == 0, "SuiteB-AntiNavi",
                 "Expected P1 AntiNavi to steal Vena (P1>350, P0<500), got " + hp_pair());
}

}  // namespace qeb::QEB_NS::verify::suite_b
