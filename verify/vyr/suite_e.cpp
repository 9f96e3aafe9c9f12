// Suite E: time freezes and traps. A freeze chip of one side countered by
// the same chip of the other stacks a second freeze on the first, both
// unwind in order and the screen is darker while they run; an armed
// elemental trap fires back at the attacker; a reflecting guard paralyses
// the attacker and keeps its own fighter unhurt; the anti-damage trap
// punishes the attacker and is used up.
#include <algorithm>
#include <string>
#include <vector>

#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "pvp/vyr/combat_util.h"
#include "verify/vyr/canvas_checks.h"
#include "verify/vyr/suites.h"

namespace vyr::VYR_NS::verify {

namespace {

using namespace vyr::VYR_NS::pvp;
using namespace vyr::pvp_util;

constexpr int kUnwindTicks = 300;
constexpr int kTrapTicks = 40;
// What the guard stance's attack sets up: its kind and the guard value of a
// guard that answers with a row shot.
constexpr int32_t kGuardKind = 23, kGuardValue = 1;
constexpr int32_t kLastChip = 270;
// The strength the guard's answer is given, and its paralysing extra.
constexpr int32_t kGuardAnswerPower = 80;

std::string num(int64_t v) { return std::to_string(v); }
VyrCombatState& combat() { return pvp_match().combat; }

void give(DojaRuntime& rt, int side, int32_t tid) { inject_custom_selection(rt, side, {static_cast<uint16_t>(tid)}); }

// The top-left corner of the battle frame, x 0..35, y 52..70, as drawn now.
std::vector<uint32_t> corner(const Fixtures& f) {
  render_pvp_view(f.rt, f.canvas);
  return capture_canvas_rect(f.rt, 0, 35, 52, 70);
}

// Its brightness: the sum of red, green and blue.
int64_t brightness(const std::vector<uint32_t>& pixels) {
  int64_t sum = 0;
  for (uint32_t p : pixels) sum += ch_r(p) + ch_g(p) + ch_b(p);
  return sum;
}

// The darkening steps the dimming rule gives the field while a freeze is
// announced or stacked, worked out here rather than taken from the
// renderer: one step more on each tick of the announcement, three at most,
// and three under a stack.
int32_t rule_dark_steps(const VyrCombatState& c) {
  if (c.freeze_depth > 1) return 3;
  return std::clamp(c.freeze_queue[0].timer + 1, 0, 3);
}

// Whether the freeze darkened the corner as the rule says: some pixels
// changed, and each that changed shows its colour before darkened `steps`
// times (each channel x 4 / 5).
bool darkened_by_rule(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int32_t steps) {
  bool changed = false;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    changed = true;
    int r = ch_r(before[i]), g = ch_g(before[i]), b = ch_b(before[i]);
    for (int32_t k = 0; k < steps; ++k) {
      r = r * 4 / 5;
      g = g * 4 / 5;
      b = b * 4 / 5;
    }
    if (ch_r(after[i]) != r || ch_g(after[i]) != g || ch_b(after[i]) != b) return false;
  }
  return changed;
}

void stand_in_column(VyrSideContext& s, int32_t column) { s.delv_x = s.delv_prev_x = column; }

void freeze_stack_and_darken(const Fixtures& f, int32_t dim) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 3000, 3000, 0xE0001u, 0);
  const std::vector<uint32_t> norm = corner(f);
  const int64_t norm_sum = brightness(norm);
  give(rt, 0, dim);
  give(rt, 1, dim);
  step_combat_tick(rt, kKeySelect, 0);
  const VyrCombatState& c = combat();
  const bool root = c.freeze_state == 1 && c.freeze_depth == 1;
  const std::vector<uint32_t> dark = corner(f);
  const int64_t dark_sum = brightness(dark);
  const int32_t root_steps = rule_dark_steps(c);
  const bool root_dim = darkened_by_rule(norm, dark, root_steps);
  step_combat_tick(rt, 0, kKeySelect);
  const bool counter = c.freeze_depth == 2;
  const int32_t stack_steps = rule_dark_steps(c);
  const bool stack_dim = darkened_by_rule(norm, corner(f), stack_steps);
  bool resume = false, idle = false;
  for (int k = 0; k < kUnwindTicks && !idle; ++k) {
    step_combat_tick(rt, 0, 0);
    if (c.freeze_state == 4 && c.freeze_depth == 1) resume = true;
    idle = c.freeze_state == 0 && c.freeze_depth == 0;
  }
  expect_self_test(f, root && counter && resume && idle && dark_sum < norm_sum && root_dim && stack_dim,
                   "SuiteE-TfStackAndDarken",
                   "root=" + num(root) + " counter=" + num(counter) + " resume=" + num(resume) + " idle=" + num(idle) +
                       " tf_state=" + num(c.freeze_state) + " tf_depth=" + num(c.freeze_depth) +
                       " norm_sum=" + num(norm_sum) + " dark_sum=" + num(dark_sum) + " root_dim=" + num(root_dim) +
                       " (" + num(root_steps) + " steps) stack_dim=" + num(stack_dim) + " (" + num(stack_steps) +
                       " steps)");
}

void elemental_trap(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 2000, 2000, 0xE0002u, 0);
  VyrSideContext& defender = combat().sides[1];
  defender.trap_kind = 1;
  defender.trap_armed = 1;
  defender.trap_vals[0] = 120;
  trigger_counter_trap(rt, 0, 1);
  for (int k = 0; k < kTrapTicks; ++k) step_combat_tick(rt, 0, 0);
  const VyrCombatState& c = combat();
  expect_self_test(f, c.sides[0].hp < 2000 && c.sides[1].trap_kind == 0, "SuiteE-ElemTrap",
                   "Elemental trap did not fire back at attacker (p0_hp=" + num(c.sides[0].hp) + ")");
}

// The first chip whose attack, set up on a scratch object, is a guard
// stance answering with a row shot; -1 when none is.
int32_t find_guard_chip(DojaRuntime& rt) {
  const int32_t probe = tovra::new_object(rt, kClass_Ata, kFields_Ata, 0);
  Ata::init(rt, probe, 29);
  for (int32_t i = 1; i <= kLastChip; ++i) {
    const int32_t tip = entry_or_0(rt, sf_app_HvCanvas_tip, i);
    if (tip <= 0 || Tip_act(rt, tip) <= 0) continue;
    HvCanvas::AtaSet(rt, probe, Tip_act(rt, tip), 1, 1, 0, 1);
    const int32_t work = Ata_prm(rt, probe);
    if (length_of(rt, work) > 10 && elem(rt, work, 8) == kGuardKind && elem(rt, work, 10) == kGuardValue) return i;
  }
  return -1;
}

void reflect_paralyses(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  const int32_t guard = find_guard_chip(rt);
  start_self_match(f, 2000, 2000, 0xE0003u, 0);
  VyrCombatState& c = combat();
  stand_in_column(c.sides[0], 2);
  stand_in_column(c.sides[1], 2);
  c.sides[1].trap_val = 2;
  if (f.probes.tid_cannon > 0) give(rt, 0, f.probes.tid_cannon);
  if (guard > 0) give(rt, 1, guard);
  bool strengthened = false, saw_mahi0 = false;
  for (int t = 0; t < kTrapTicks; ++t) {
    step_combat_tick(rt, t == 0 ? kKeySelect : 0, t == 3 ? kKeySelect : 0);
    VyrSideContext& g = c.sides[1];
    if (!strengthened && g.guard_kind == 1 && g.guard_ata >= 0 && g.guard_ata < kAttackSlots) {
      auto& record = g.ata_fields[static_cast<size_t>(g.guard_ata)];
      record[10] = kGuardAnswerPower;
      record[46] = 1;
      strengthened = true;
    }
    if (c.sides[0].stun_cnt != 0) saw_mahi0 = true;
  }
  const VyrSideContext &s0 = c.sides[0], &s1 = c.sides[1];
  expect_self_test(f, s1.hp == 2000 && s0.hp < 2000 && s1.trap_val == 2 && saw_mahi0, "SuiteE-ReflectMahi",
                   "p0_hp=" + num(s0.hp) + " p1_hp=" + num(s1.hp) + " saw_mahi0=" + num(saw_mahi0) +
                       " wana_flg2=" + num(s1.trap_val));
}

constexpr int32_t kAntiDamagePower = 100;

void anti_damage_trap(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 2000, 2000, 0xE0004u, 0);
  VyrCombatState& c = combat();
  VyrSideContext& defender = c.sides[1];
  defender.trap_kind = 5;
  defender.trap_vals[0] = kAntiDamagePower;
  defender.trap_vals[1] = 100;
  if (f.probes.tid_cannon > 0) give(rt, 0, f.probes.tid_cannon);
  for (int t = 0; t < kTrapTicks; ++t) step_combat_tick(rt, t == 0 ? kKeySelect : 0, 0);
  const VyrSideContext &s0 = c.sides[0], &s1 = c.sides[1];
  // The strike back hits the attacker with the trap's own power.
  expect_self_test(f, s1.hp == 2000 && 2000 - s0.hp == kAntiDamagePower && s1.trap_kind == 0, "SuiteE-AntiDmgWana5",
                   "p0_hp=" + num(s0.hp) + " p1_hp=" + num(s1.hp) + " wana1=" + num(s1.trap_kind));
}

}  // namespace

void vyr_pvp_suite_e(const Fixtures& f) {
  const int32_t dim = f.probes.dim_tid > 0 ? f.probes.dim_tid : f.probes.tid_probe_b;
  if (dim <= 0) {
    report_self_test_failure(f, "SuiteE-NoDimTip", "Could not find dimming tip for Suite E");
  } else {
    freeze_stack_and_darken(f, dim);
  }
  elemental_trap(f);
  reflect_paralyses(f);
  anti_damage_trap(f);
}

}  // namespace vyr::VYR_NS::verify
