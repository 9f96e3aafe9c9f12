// Suite H, the defences: two passive traps against an announced fire chip,
// Invis kept through a hit taken in a freeze, the moment the wind strips a
// barrier, a breaking chip through a shattered shield into AntiDmg, and how
// much of a Mine's damage the judge counts.
#include <algorithm>
#include <string>

#include "games/common/jio.h"
#include "games/qeb/statics.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/combat_util.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/suite_h.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;
using tovra::games::at;

namespace {

// Each check arms a defence on one side, sends the attack that should meet it, and samples the
// records tick by tick, because the final HP alone would not show whether the right defence acted
// at the right moment. Freezes are run out with step_until_idle or with a loop that waits for
// freeze_over. H8 works in two stages: a probe measures where a mine lies, its power and the tick
// on which it goes off, and each case then plants the mine again and relies on those figures.
// Values forced by hand go through the side statics, between a load and a save.
const SideContext& side_of(int side) { return pvp_match().combat.sides[side]; }
const TfRecord& tf_of(int side) { return pvp_match().combat.tf[side]; }
int32_t dealt(int side) { return pvp_match().combat.damage_dealt[side]; }
std::string num(int64_t v) { return std::to_string(v); }
bool freeze_over() { return sf_app_HvCanvas_stop_cnt == 0 && pvp_match().combat.tf_side < 0; }
void tick(const SuiteContext& ctx, uint32_t in0, uint32_t in1) { step_combat_tick(ctx.rt, ctx.canvas, in0, in1); }

// `side` uses its first chip: one tick with SELECT.
void press_select(const SuiteContext& ctx, int side) {
  tick(ctx, side == 0 ? kKeySelect : 0, side == 1 ? kKeySelect : 0);
}

int32_t field(DojaRuntime& rt, int32_t ref, int32_t f) { return ref > 0 ? *tovra::field_i32(rt, ref, f) : 0; }

// The first of the side's 30 attack objects that is active and passes `pick`;
// 0 when none does.
template <class F>
int32_t find_side_attack(DojaRuntime& rt, int side, F&& pick) {
  // The array comes from the side's own record, so the caller need not load that side first.
  const int32_t ata = side_of(side).ata;
  const int32_t n = std::min(30, length_of(rt, ata));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = at(rt, ata, i);
    if (a > 0 && field(rt, a, 38) != 0 && pick(a)) return a;
  }
  return 0;
}

// ---- H4 ----

// A fire chip whose attack freezes time and is announced with a banner the
// opponent may answer.
int32_t find_fire_dimming_chip(DojaRuntime& rt) {
  // The first chip in table order that passes is used. It needs power and element 1, and field 11
  // of its attack's definition must be above 0, which marks a time freeze.
  const int32_t tips = sf_app_HvCanvas_tip, defs = sf_app_HvCanvas_tbl_d, marks = sf_app_Delv_waza_mark;
  const int32_t n = length_of(rt, tips);
  if (n < 2) return -1;
  for (int32_t id = 1; id < n; ++id) {
    // AntiFire is the trap in the same check, so it must not also be picked as the attack.
    if (id == witness(Witness::AntiFire)) continue;
    const int32_t rec = at(rt, tips, id);
    if (rec <= 0 || Tip_power(rt, rec) <= 0 || Tip_elem(rt, rec) != 1) continue;
    const int32_t w = Tip_waza_no(rt, rec);
    if (w < 0 || w >= length_of(rt, defs)) continue;
    const int32_t def = at(rt, defs, w);
    if (def <= 0 || field(rt, def, 11) <= 0) continue;
    const int32_t mk = field(rt, def, 10);
    // The marks table has three entries for each mark, with the style last: mark 4 has its style
    // at 3 * 4 + 2 = 14. Styles 32 and 33 rule a chip out; a chip whose mark lies outside the
    // table is accepted.
    if (marks > 0 && mk >= 0 && 3 * mk + 2 < length_of(rt, marks)) {
      const int32_t style = at(rt, marks, 3 * mk + 2) & 0xFF;
      if (style == 32 || style == 33) continue;
    }
    return id;
  }
  return -1;
}

// Side 0 arms AntiFire and opens Invis, and side 1 answers with a fire chip inside that freeze.
// The fire must spring the trap and use it up (wana 0), side 0 must stay at 500 HP, and its Invis
// must still take effect, with a muteki of 60 or more.
void run_h4(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  const int32_t f = find_fire_dimming_chip(rt);
  if (!require_witness_tip(ctx, Witness::AntiFire) || !require_witness_tip(ctx, Witness::Invis)) return;
  if (f < 0) {
    report_pvp_test_failure(ctx, "SuiteB-Lookup", "Could not auto-discover Tip for FireDimmingChip");
    return;
  }
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  test_give_side_chips(ctx, 0, {witness(Witness::AntiFire)});
  press_select(ctx, 0);
  step_until_idle(ctx, 80);
  step_until_side_idle(ctx, 0);
  // The expected damage is read from side 0's power table after the trap is laid, with 150
  // standing in for an empty entry. At 150, side 1 has to end on 350 HP.
  const int32_t trap = side_of(0).tf_power_tbl[0];
  const int32_t dmg = trap < 1 ? 150 : trap;
  test_give_side_chips(ctx, 0, {witness(Witness::Invis)});
  test_give_side_chips(ctx, 1, {f});
  press_select(ctx, 0);
  int32_t b1_elem = -1, max_ann = 0;
  bool stacked = false, banner = false;
  for (int t = 0; t < 180; ++t) {
    // Side 1 answers while side 0's chip is in tf_state 2 with its count at 3, inside the time in
    // which an answer is accepted.
    const bool answer = tf_of(0).tf_state == 2 && tf_of(0).tf_cnt == 3;
    tick(ctx, 0, answer ? kKeySelect : 0);
    // Checked after the tick, when the record shows whether the answer was taken. b1_elem is used
    // only in the failure message.
    if (answer && tf_of(1).tf_state != 0) b1_elem = tf_of(1).tf_elem;
    if (tf_of(0).tf_state == 3) stacked = true;
    // Bit 1 of tf_flags together with tf_state 2 is the banner of side 1's chip. The highest count
    // seen tells how far it ran, and it has to reach 13.
    if ((tf_of(1).tf_flags & 2) != 0 && tf_of(1).tf_state == 2) {
      banner = true;
      max_ann = std::max<int32_t>(max_ann, tf_of(1).tf_cnt);
    }
    // At least 32 ticks run before the loop may stop, so a moment that looks idle early in the
    // chain does not end it.
    if (t >= 31 && freeze_over() && tf_of(0).tf_state == 0 && tf_of(1).tf_state == 0) break;
  }
  const SideContext& p0 = side_of(0);
  const int32_t hp1 = side_of(1).hp;
  if (!(stacked && banner && max_ann >= 13 && p0.hp == 500 && hp1 == 500 - dmg && p0.muteki >= 60 && p0.wana == 0))
    report_pvp_test_failure(ctx, "SuiteH4-StackedPassiveAntiElem",
                            "Stacked passive trap chain failed: tid_b1=" + num(f) + " b1_elem=" + num(b1_elem) +
                                " stacked=" + num(stacked) + " banner=" + num(banner) + " max_ann=" + num(max_ann) +
                                " P0=" + num(p0.hp) + " P1=" + num(hp1) + " P0_muteki=" + num(p0.muteki) +
                                " wana=" + num(p0.wana));
}

// ---- H5 ----

void run_h5(const SuiteContext& ctx) {
  // Side 1's AntiFire is armed first. Side 0 then turns invisible and fires into the trap, so that
  // it takes the hit itself during a freeze.
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  test_give_side_chips(ctx, 1, {witness(Witness::AntiFire)});
  press_select(ctx, 1);
  step_until_idle(ctx, 80);
  step_until_side_idle(ctx, 1);
  test_give_side_chips(ctx, 0, {witness(Witness::Invis), witness(Witness::FireChip)});
  press_select(ctx, 0);
  step_until_idle(ctx, 80);
  step_until_side_idle(ctx, 0);
  // At least 70 must be there before the attack and 60 at the end: the count may run down a little
  // but must not be cut short by the hit.
  const int32_t before = side_of(0).muteki;
  press_select(ctx, 0);
  bool hit_ok = false, lost = false;
  for (int t = 0; t < 80; ++t) {
    tick(ctx, 0, 0);
    // After the hit, while the freeze lasts, the count is looked for in tmp_muteki_cnt and muteki
    // itself is not judged. At other times a muteki below 60 means that Invis was lost.
    if (side_of(0).hp < 500 && sf_app_HvCanvas_stop_cnt != 0) {
      if (side_of(0).tmp_muteki_cnt >= 60) hit_ok = true;
    } else if (side_of(0).muteki < 60) {
      lost = true;
      break;
    }
    if (t >= 6 && freeze_over()) break;
  }
  const SideContext& p0 = side_of(0);
  if (!(before >= 70 && p0.hp <= 499 && hit_ok && !lost && p0.muteki >= 60))
    report_pvp_test_failure(ctx, "SuiteH5-TfInvisPreservedAcrossDelvHit",
                            "Invis tmp_muteki_cnt lost across TF Delv_Hit: before=" + num(before) +
                                " P0_hp=" + num(p0.hp) + " hit_ok=" + num(hit_ok) + " lost=" + num(lost) +
                                " after_muteki=" + num(p0.muteki));
}

// ---- H6 ----

constexpr int32_t kWindEffect = 18;

// The barrier has to stand for as long as the wind is out with field 47 at 0, and be gone on the
// first tick that shows field 47 set.
void run_h6(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  test_give_side_chips(ctx, 1, {witness(Witness::Barrier)});
  // SELECT goes in on the first tick only; the other 24 let the barrier come up before the wind is
  // used.
  for (int t = 0; t < 25; ++t) tick(ctx, 0, t == 0 ? kKeySelect : 0);
  test_give_side_chips(ctx, 0, {witness(Witness::NrthWind)});
  bool startup = false, pre_ok = true, post_strip = false;
  int32_t final_bari = side_of(1).bari;
  for (int t = 0; t < 40; ++t) {
    tick(ctx, t == 0 ? kKeySelect : 0, 0);
    // The wind is known by element 7 of the array in its field 23, so the length is checked before
    // that element is read.
    const int32_t wind = find_side_attack(rt, 0, [&](int32_t a) {
      const int32_t w = field(rt, a, 23);
      return length_of(rt, w) > 7 && at(rt, w, 7) == kWindEffect;
    });
    // Ticks without the wind object say nothing about the timing and are left out of the flags.
    if (wind == 0) continue;
    final_bari = side_of(1).bari;
    if (field(rt, wind, 47) != 0) {
      post_strip = final_bari == 0;
      break;
    }
    // At least one tick with the wind out and the barrier still up is required. A wind that strips
    // the barrier at once therefore fails, even though post_strip would hold.
    if (final_bari > 0) startup = true;
    if (final_bari < 1) pre_ok = false;
  }
  if (!(startup && pre_ok && post_strip && final_bari == 0))
    report_pvp_test_failure(ctx, "SuiteH6-NorthWindHitExpTiming",
                            "NorthWind HitExp timing mismatch: startup=" + num(startup) + " pre_ok=" + num(pre_ok) +
                                " post_strip=" + num(post_strip) + " final_bari=" + num(final_bari));
}

// ---- H7 ----

constexpr int32_t kShurikenKind = 99;

void run_h7(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  const int32_t breaking = witness(Witness::BreakingChip), guard = witness(Witness::Guard);
  // The two latencies decide who presses first. With a = 10 and s = 3, side 1 presses on tick 5
  // and side 0 on tick 0: the shield is up at 8 and the hit lands at 10. With a = 2 and s = 5,
  // side 0 waits until tick 5 instead and hits at 7. Both probes come before the setup, so the
  // check itself starts from a fresh match.
  const int32_t a = hit_latency_probe(ctx, breaking);
  const int32_t s = shield_latency_probe(ctx, guard);
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  test_give_side_chips(ctx, 1, {witness(Witness::AntiDmg)});
  press_select(ctx, 1);
  step_until_idle(ctx, 80);
  test_give_side_chips(ctx, 0, {breaking});
  test_give_side_chips(ctx, 1, {guard});
  // The shield is up two ticks before the hit lands.
  const int32_t p1_tick = std::max(0, a - s - 2), p0_tick = std::max(0, s + 2 - a);
  bool armed = false, shuriken = false;
  for (int32_t t = 0; t < 65; ++t) {
    tick(ctx, t == p0_tick ? kKeySelect : 0, t == p1_tick ? kKeySelect : 0);
    // Shield and trap must be up on the same tick. Otherwise the trap could have answered without
    // a shield in front of it, and the fall-through would not have been tested.
    if (side_of(1).han > 0 && side_of(1).wana == 5) armed = true;
    // The object may be gone by the last tick, so it is looked for after each one.
    if (find_side_attack(rt, 1, [&](int32_t o) { return field(rt, o, 1) == kShurikenKind; }) != 0) shuriken = true;
  }
  const SideContext& p1 = side_of(1);
  const int32_t hp0 = side_of(0).hp;
  // Shield and trap are both used up, side 1 is unhurt, and side 0 loses exactly 100, from 500 to
  // 400.
  if (!(armed && shuriken && p1.han == 0 && p1.wana == 0 && p1.hp == 500 && hp0 == 400))
    report_pvp_test_failure(ctx, "SuiteH7-BreakingShieldFallsThroughToAntiDmg",
                            "Breaking+AntiDmg fallthrough failed: armed=" + num(armed) + " shuriken=" + num(shuriken) +
                                " han=" + num(p1.han) + " wana=" + num(p1.wana) + " P1=" + num(p1.hp) +
                                " P0=" + num(hp0));
}

// ---- H8 ----

struct MinePlanting {
  // Place and power come from plant_and_locate_mine. `delay` is the index of the tick on which the
  // charge fell to 0, and stays -1 if the mine did not go off.
  int32_t x = 0, y = 0, power = 0, delay = -1;
};

int32_t mine_charge(DojaRuntime& rt, const MinePlanting& p) {
  // Panels are indexed by row, then column. The callers bring the board to view 0 first, so that x
  // and y mean the same panel each time.
  return field(rt, at(rt, sf_app_HvCanvas_panel, p.y, p.x), 10);
}

// `ticks` ticks, side 0 pressing `key` on the first; `before` runs before
// each with its index. The board ends in view 0.
template <class F>
void step_onto_mine(const SuiteContext& ctx, uint32_t key, int32_t ticks, F&& before) {
  for (int32_t t = 0; t < ticks; ++t) {
    before(t);
    tick(ctx, t == 0 ? key : 0, 0);
  }
  ensure_board_orient(ctx.rt, 0);
}

void step_onto_mine(const SuiteContext& ctx, uint32_t key, int32_t ticks) {
  step_onto_mine(ctx, key, ticks, [](int32_t) {});
}

void set_side0(const SuiteContext& ctx, int32_t* static_field, int32_t value) {
  // Side 0 is loaded first because the save stores the statics as a whole; without it, the values
  // of the other side could end up in side 0's record. `static_field` must be one of the statics
  // that the save covers.
  load_side_context(ctx.rt, 0);
  *static_field = value;
  save_side_context(ctx.rt, 0);
}

// False means that no mine could be planted. A mine that never goes off within 12 ticks still
// returns true, so run_h8 goes by p.delay and p.power instead of the result.
bool probe_mine(const SuiteContext& ctx, MinePlanting& p) {
  DojaRuntime& rt = ctx.rt;
  if (!plant_and_locate_mine(ctx, witness(Witness::Mine), p.x, p.y, p.power)) return false;
  const uint32_t key = test_place_fighters(ctx, p.x, p.y);
  // The starting values are taken after the fighters are placed, so that only the step onto the
  // mine is measured.
  const int32_t hp_before = side_of(0).hp, d0_before = dealt(0), d1_before = dealt(1);
  for (int32_t t = 0; t < 12; ++t) {
    tick(ctx, t == 0 ? key : 0, 0);
    ensure_board_orient(rt, 0);
    if (mine_charge(rt, p) == 0) {
      // The index counts from 0, so a mine that goes off on the first tick has delay 0. The cases
      // therefore run delay + 1 ticks to include the one on which it goes off.
      p.delay = t;
      break;
    }
  }
  if (p.delay < 0) return true;
  // The judge counts what the mine took, for the side that laid it: the HP
  // side 0 lost exactly, none of it to side 0 itself.
  const int32_t lost = hp_before - side_of(0).hp, d0 = dealt(0) - d0_before, d1 = dealt(1) - d1_before;
  if (!(lost > 0 && d1 == lost && d0 == 0))
    report_pvp_test_failure(ctx, "SuiteH8-MineJudgeExactHpDelta",
                            "Mine damage not credited to its owner by the HP lost: lost=" + num(lost) +
                                " d0=" + num(d0) + " d1=" + num(d1));
  return true;
}

// A fresh match with side 1's mine, where the probe found it.
void replant(const SuiteContext& ctx) {
  // The place found this time is dropped: the cases keep using the probe's, which relies on the
  // mine landing on the same panel again.
  MinePlanting again;
  plant_and_locate_mine(ctx, witness(Witness::Mine), again.x, again.y, again.power);
}

void mine_case_muteki(const SuiteContext& ctx, MinePlanting& p) {
  DojaRuntime& rt = ctx.rt;
  replant(ctx);
  const uint32_t key = test_place_fighters(ctx, p.x, p.y);
  step_onto_mine(ctx, key, p.delay + 1, [&](int32_t t) {
    // muteki is set to 1 just before the tick on which the mine goes off: with delay 3, before the
    // last of four ticks. That tick takes it to 0, and the mine must still be used up without harm
    // or credit.
    if (t == p.delay) set_side0(ctx, &sf_app_Delv_muteki, 1);
  });
  const int32_t f10 = mine_charge(rt, p), muteki = side_of(0).muteki, hp = side_of(0).hp, d1 = dealt(1);
  if (!(f10 == 0 && muteki == 0 && hp == 500 && d1 == 0))
    report_pvp_test_failure(ctx, "SuiteH8-MineMuteki1To0", "muteki 1->0 Mine tick mismatch: f10=" + num(f10) +
                                                               " muteki=" + num(muteki) + " hp=" + num(hp) +
                                                               " d1=" + num(d1));
}

void mine_case_barrier(const SuiteContext& ctx, MinePlanting& p) {
  DojaRuntime& rt = ctx.rt;
  replant(ctx);
  test_give_side_chips(ctx, 0, {witness(Witness::Barrier)});
  press_select(ctx, 0);
  step_until_side_idle(ctx, 0);
  if (side_of(0).bari <= 0) {
    report_pvp_test_failure(ctx, "SuiteH8-MineBarrierArm",
                            "Barrier failed to arm before Mine step: bari=" + num(side_of(0).bari));
    return;
  }
  // A barrier weaker than the mine could let damage through, so it is raised to the mine's full
  // power. A stronger one is left as it is.
  if (side_of(0).bari < p.power) set_side0(ctx, &sf_app_Delv_bari, p.power);
  const uint32_t key = test_place_fighters(ctx, p.x, p.y);
  step_onto_mine(ctx, key, p.delay + 1);
  const int32_t f10 = mine_charge(rt, p), hp = side_of(0).hp, d1 = dealt(1);
  if (!(f10 == 0 && hp == 500 && d1 == 0))
    report_pvp_test_failure(ctx, "SuiteH8-MineBarrierZero", "Barrier Mine protection mismatch: f10=" + num(f10) +
                                                                " hp=" + num(hp) + " d1=" + num(d1));
}

void mine_case_overkill(const SuiteContext& ctx, MinePlanting& p) {
  replant(ctx);
  const uint32_t key = test_place_fighters(ctx, p.x, p.y);
  // 120 HP is put into both the fighter's and the canvas's HP static before the save. A mine of
  // 200 must then leave 0 HP and credit 120, the HP really lost; the case needs a mine of at least
  // 120.
  load_side_context(ctx.rt, 0);
  sf_app_Delv_hp = 120;
  sf_app_HvCanvas_now_hp = 120;
  save_side_context(ctx.rt, 0);
  step_onto_mine(ctx, key, p.delay + 1);
  const int32_t hp = side_of(0).hp, d1 = dealt(1);
  if (!(hp == 0 && d1 == 120))
    report_pvp_test_failure(ctx, "SuiteH8-MineOverkillClamp",
                            "Overkill Mine clamp mismatch: hp=" + num(hp) + " d1=" + num(d1));
}

// The plain case for comparison: a mine of 150 leaves 350 HP and credits side 1 with 150. The sum
// only works for a power of up to 500.
void mine_case_unguarded(const SuiteContext& ctx, MinePlanting& p) {
  replant(ctx);
  const uint32_t key = test_place_fighters(ctx, p.x, p.y);
  step_onto_mine(ctx, key, p.delay + 1);
  const int32_t hp = side_of(0).hp, d1 = dealt(1);
  if (!(hp == 500 - p.power && d1 == p.power))
    report_pvp_test_failure(ctx, "SuiteH8-MineUnguardedDelta", "Unguarded Mine delta mismatch: hp=" + num(hp) +
                                                                   " d1=" + num(d1) + " mpow=" + num(p.power));
}

void run_h8(const SuiteContext& ctx) {
  MinePlanting p;
  run_named_pvp_test(ctx, "SuiteH8-Probe", [&] { probe_mine(ctx, p); });
  // Without a delay and a power, the cases would have neither a tick count nor an expected loss,
  // so none of them runs. Past this point they do not depend on each other, since each one plants
  // its own mine.
  if (p.delay < 0 || p.power <= 0) {
    report_pvp_test_failure(ctx, "SuiteH8-MineJudgeExactHpDelta", "Failed to locate/detonate P1 Mine in probe");
    return;
  }
  run_named_pvp_test(ctx, "SuiteH8-a-Muteki1To0", [&] { mine_case_muteki(ctx, p); });
  // Only this case needs Barrier, so its absence does not stop the two after it.
  if (require_witness_tip(ctx, Witness::Barrier))
    run_named_pvp_test(ctx, "SuiteH8-b-Barrier", [&] { mine_case_barrier(ctx, p); });
  run_named_pvp_test(ctx, "SuiteH8-c-Overkill", [&] { mine_case_overkill(ctx, p); });
  run_named_pvp_test(ctx, "SuiteH8-d-Unguarded", [&] { mine_case_unguarded(ctx, p); });
}

bool gates(const SuiteContext& ctx, std::initializer_list<Witness> labels) {
  // The check stops at the first label that is not there, so the later ones are not looked up.
  for (const Witness w : labels)
    if (!require_witness_tip(ctx, w)) return false;
  return true;
}

}  // namespace

// H4 has no gate here: run_h4 checks its own witnesses, together with the fire chip that it has to
// search for.
void run_suite_h4(const SuiteContext& ctx) { run_named_pvp_test(ctx, "SuiteH4", [&] { run_h4(ctx); }); }

void run_suite_h5(const SuiteContext& ctx) {
  if (gates(ctx, {Witness::AntiFire, Witness::Invis, Witness::FireChip}))
    run_named_pvp_test(ctx, "SuiteH5", [&] { run_h5(ctx); });
}

void run_suite_h6(const SuiteContext& ctx) {
  if (gates(ctx, {Witness::Barrier, Witness::NrthWind})) run_named_pvp_test(ctx, "SuiteH6", [&] { run_h6(ctx); });
}

void run_suite_h7(const SuiteContext& ctx) {
  if (gates(ctx, {Witness::Guard, Witness::AntiDmg, Witness::BreakingChip}))
    run_named_pvp_test(ctx, "SuiteH7", [&] { run_h7(ctx); });
}

void run_suite_h8(const SuiteContext& ctx) {
  if (gates(ctx, {Witness::Mine})) run_named_pvp_test(ctx, "SuiteH8", [&] { run_h8(ctx); });
}

}  // namespace qeb::QEB_NS::verify
