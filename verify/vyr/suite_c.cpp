// Suite C: rollback. A side's SP chips take their power from that side's
// own build (the PlanA cases), and a match taken back to an earlier tick
// and run again with the corrected inputs ends exactly where a straight run
// with the true inputs ends.
#include <cstdio>
#include <string>

#include "games/vyr/classes.h"
#include "games/vyr/statics.h"
#include "pvp/vyr/combat_util.h"
#include "verify/vyr/suites.h"

namespace vyr::VYR_NS::verify {

using namespace vyr::VYR_NS::pvp;
using namespace vyr::pvp_util;

namespace {

constexpr uint32_t kPlanASeed = 0xC0001, kRollbackSeed = 0xC0002;
constexpr int kTicks = 24;
// The game's frame period: the frame clock moves by it before each tick.
constexpr int64_t kFrameMs = 62;
constexpr int kDamageTicks = 96;
constexpr int32_t kBuildHp = 3000;

struct Builds {
  FighterBuild fast;  // every record value 100: SP chips at their top level
  FighterBuild slow;  // every record value 0: SP chips at their base power
};

// Side 0: the chip at tick 0, a step right at 4, the shot held 8..17.
// Side 1: the chip at 2, a step up at 5, the shot held 10..19.
uint32_t side0_input(int t) {
  if (t == 0) return kKeySelect;
  if (t == 4) return kKeyRight;
  return t >= 8 && t <= 17 ? kKeyShotA : 0;
}
uint32_t side1_true_input(int t) {
  if (t == 2) return kKeySelect;
  if (t == 5) return kKeyUp;
  return t >= 10 && t <= 19 ? kKeyShotB : 0;
}

int32_t tip_at(DojaRuntime& rt, int32_t id) {
  const int32_t tips = sf_app_HvCanvas_tip;
  return id >= 0 && id < length_of(rt, tips) ? elem(rt, tips, id) : 0;
}

// Side `attacker` uses `tid` from column `column` on tick 0; the HP the
// other side lost in 96 ticks.
int32_t damage_from(const Fixtures& f, const Builds& b, int32_t tid, int attacker, int32_t column) {
  start_local_test_match(f, b.fast, b.slow, kPlanASeed, 0);
  VyrCombatState& c = pvp_match().combat;
  for (VyrSideContext& s : c.sides) s.delv_x = s.delv_prev_x = column;
  inject_custom_selection(f.rt, attacker, {static_cast<uint16_t>(tid)});
  for (int t = 0; t < kDamageTicks; ++t) {
    const uint32_t key = t == 0 ? kKeySelect : 0;
    step_combat_tick(f.rt, attacker == 0 ? key : 0, attacker == 1 ? key : 0);
  }
  return kBuildHp - c.sides[1 - attacker].hp;
}

void plan_a(const Fixtures& f, const Builds& b) {
  DojaRuntime& rt = f.rt;
  start_local_test_match(f, b.fast, b.slow, kPlanASeed, 0);
  const std::vector<int32_t> ids = pvp_match().chip_recalc_ids;
  int verified = 0;
  int32_t boosted = -1;
  for (const int32_t id : ids) {
    const int32_t t = tip_at(rt, id);
    if (t <= 0 || Tip_w1_b16(rt, t) < 1) continue;
    load_side_context(rt, 0);
    const int32_t p0 = Tip_power(rt, t);
    load_side_context(rt, 1);
    const int32_t p1 = Tip_power(rt, t);
    if (p0 > p1) {
      ++verified;
      if (boosted < 0 && Tip_w2_b3(rt, t) == 1 && p1 >= 40) boosted = id;
    } else {
      report_self_test_failure(f, "SuiteC-PlanAPow", "sp_tid=" + std::to_string(id) + " p0=" + std::to_string(p0) +
                                                          " <= p1=" + std::to_string(p1));
    }
  }
  if (verified == 0 || boosted < 0) {
    report_self_test_failure(f, "SuiteC-PlanADiscovery",
                             "sp_verified=" + std::to_string(verified) + " boosted_sp_tid=" + std::to_string(boosted));
    return;
  }
  // Side 0's boosted chip must strike harder than side 1's copy of it.
  int32_t kept0 = 0, kept1 = 0;
  for (const int32_t column : {2, 1}) {
    const int32_t d0 = damage_from(f, b, boosted, 0, column);
    const int32_t d1 = damage_from(f, b, boosted, 1, column);
    if (d0 > kept0) {
      kept0 = d0;
      kept1 = d1;
    }
    if (d0 > d1 && d1 > 0) break;
  }
  expect_self_test(f, kept0 > kept1 && kept1 > 0, "SuiteC-PlanADamage",
                   "tid=" + std::to_string(boosted) + " dmg_p0=" + std::to_string(kept0) +
                       " dmg_p1=" + std::to_string(kept1));
}

void start_rollback_match(const Fixtures& f, const Builds& b) {
  start_local_test_match(f, b.fast, b.slow, kRollbackSeed, 0);
  if (f.probes.tid_cannon > 0) {
    const uint16_t chip = static_cast<uint16_t>(f.probes.tid_cannon);
    inject_custom_selection(f.rt, 0, {chip});
    inject_custom_selection(f.rt, 1, {chip});
  }
}

std::string hex4(uint16_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", v);
  return text;
}

void rollback(const Fixtures& f, const Builds& b) {
  DojaRuntime& rt = f.rt;
  PvpMatchState& m = pvp_match();
  // The straight run with the true inputs, the frame clock running on as
  // the frame loop runs it.
  start_rollback_match(f, b);
  const int64_t canon_start = sf_app_HvCanvas_mill;
  for (int t = 0; t < kTicks; ++t) {
    sf_app_HvCanvas_mill += kFrameMs;
    step_combat_tick(rt, side0_input(t), side1_true_input(t));
  }
  const uint16_t canon = live_state_hash();
  const int64_t canon_clock = sf_app_HvCanvas_mill - canon_start;
  const VyrSideContext canon0 = m.combat.sides[0], canon1 = m.combat.sides[1];

  // The same match with side 1's inputs first predicted as none, corrected
  // from tick 2 after tick 11 and from tick 10 after tick 23. The frame
  // clock lies outside the rollback: the replays must leave it where the
  // present's frames took it.
  start_rollback_match(f, b);
  const int64_t rb_start = sf_app_HvCanvas_mill;
  const int failed = run_with_late_inputs(rt, kTicks, side0_input, side1_true_input, {{11, 2}, {23, 10}}, kFrameMs);
  if (failed >= 0)
    report_self_test_failure(f, "SuiteC-RestoreSlot", "restore_rollback_slot failed at turn " + std::to_string(failed));
  const uint16_t rb = live_state_hash();
  const int64_t rb_clock = sf_app_HvCanvas_mill - rb_start;
  const VyrSideContext& s0 = m.combat.sides[0];
  const VyrSideContext& s1 = m.combat.sides[1];
  const bool same = rb == canon && s0.hp == canon0.hp && s1.hp == canon1.hp && s0.delv_x == canon0.delv_x &&
                    s1.delv_x == canon1.delv_x && rb_clock == canon_clock;
  expect_self_test(f, same, "SuiteC-RollbackMatch",
                   "canon=0x" + hex4(canon) + " rb=0x" + hex4(rb) + " canon_clock=" + std::to_string(canon_clock) +
                       " rb_clock=" + std::to_string(rb_clock));
}

}  // namespace

void vyr_pvp_suite_c(const Fixtures& f) {
  const Builds b{make_test_build(f, "FastSP", kBuildHp, 1, 63, 100), make_test_build(f, "SlowSP", kBuildHp, 1, 63, 0)};
  plan_a(f, b);
  rollback(f, b);
}

}  // namespace vyr::VYR_NS::verify
