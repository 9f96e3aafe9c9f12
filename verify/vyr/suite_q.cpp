// Suite Q: invisibility. The chip that makes its user invincible for 60
// ticks or more keeps the opponent's attack off once its own time freeze is
// over, wears off, and leaves its user open to damage afterwards; used as a
// counter while the opponent's darkening chip runs, it keeps that chip's
// attack off too. The suite finds the chip itself by trying every id.
#include <algorithm>
#include <string>

#include "pvp/vyr/combat_util.h"
#include "verify/vyr/suites.h"

namespace vyr::VYR_NS::verify {

namespace {

using namespace vyr::VYR_NS::pvp;

constexpr int32_t kLastChip = 270;
constexpr int32_t kInvisTicks = 60;
constexpr int32_t kHp = 500;
constexpr int kFindTicks = 48, kImmunityTicks = 80, kExpiryTicks = 70, kAfterTicks = 30, kCounterTicks = 160;

std::string num(int64_t v) { return std::to_string(v); }
VyrCombatState& combat() { return pvp_match().combat; }

// One tick with `in0` for side 0 and `in1` for side 1.
void tick(DojaRuntime& rt, uint32_t in0, uint32_t in1) { step_combat_tick(rt, in0, in1); }
// One tick in which only `side` sends `key`.
void tick_by(DojaRuntime& rt, int side, uint32_t key) { tick(rt, side == 0 ? key : 0, side == 1 ? key : 0); }

// The lowest chip id whose use gives side 0 an invincibility of at least
// 60 within 48 ticks; 0 when none does.
int32_t find_invisibility_chip(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  for (int32_t t = 1; t <= kLastChip; ++t) {
    start_self_match(f, kHp, kHp, 0x110000u + static_cast<uint32_t>(t), 0);
    inject_custom_selection(rt, 0, {static_cast<uint16_t>(t)});
    for (int k = 0; k < kFindTicks; ++k) {
      tick(rt, k == 0 ? kKeySelect : 0, 0);
      if (combat().sides[0].muteki_cnt >= kInvisTicks) return t;
    }
  }
  return 0;
}

// The invisible side `actor` against two Cannons of the other side: the
// first fired once the invisibility chip's freeze is over, the second after
// the invisibility has worn off.
void check_against_cannon(const Fixtures& f, int32_t invis, int actor) {
  DojaRuntime& rt = f.rt;
  const int attacker = 1 - actor;
  start_self_match(f, kHp, kHp, 0x110100u + static_cast<uint32_t>(actor), 0);
  for (VyrSideContext& s : combat().sides) s.delv_y = 1;
  const auto cannon = static_cast<uint16_t>(f.probes.tid_cannon);
  inject_custom_selection(rt, actor, {static_cast<uint16_t>(invis)});
  inject_custom_selection(rt, attacker, {cannon, cannon});
  const VyrSideContext& me = combat().sides[actor];
  bool tf_done = false, fired = false;
  int32_t peak = 0;
  for (int j = 0; j < kImmunityTicks; ++j) {
    const bool fire = tf_done && !fired;
    fired = fired || fire;
    const uint32_t in_actor = j == 0 ? kKeySelect : 0, in_attacker = fire ? kKeySelect : 0;
    tick(rt, actor == 0 ? in_actor : in_attacker, actor == 1 ? in_actor : in_attacker);
    if (j >= 1 && combat().freeze_state == 0) tf_done = true;
    peak = std::max(peak, me.muteki_cnt);
  }
  expect_self_test(f, tf_done && peak >= kInvisTicks && me.muteki_next == 0 && me.hp == kHp, "SuiteQ-InvisImmunity",
                   "actor=" + num(actor) + " tf_done=" + num(tf_done) + " peak_mut=" + num(peak) +
                       " tmp_mut=" + num(me.muteki_next) + " hp=" + num(me.hp));
  for (int j = 0; j < kExpiryTicks; ++j) tick(rt, 0, 0);
  expect_self_test(f, me.muteki_cnt == 0, "SuiteQ-InvisNotExpired",
                   "actor=" + num(actor) + " muteki_cnt=" + num(me.muteki_cnt));
  for (int j = 0; j < kAfterTicks; ++j) tick_by(rt, attacker, j == 0 ? kKeySelect : 0);
  expect_self_test(f, me.hp < kHp, "SuiteQ-PostInvisDamage",
                   "actor=" + num(actor) + " did not take damage after Invis expired, hp=" + num(me.hp));
}

// The defender's HP after `attacker` used the darkening chip with both on
// column 1, row 1, and the defender, when `countered`, its invisibility
// chip as a counter two ticks later.
int32_t hp_after_dim_attack(const Fixtures& f, int32_t invis, int attacker, bool countered) {
  DojaRuntime& rt = f.rt;
  const int defender = 1 - attacker;
  start_self_match(f, kHp, kHp, 0x110200u + static_cast<uint32_t>(attacker), 0);
  for (VyrSideContext& s : combat().sides) {
    s.delv_x = s.delv_prev_x = 1;
    s.delv_y = s.delv_prev_y = 1;
  }
  inject_custom_selection(rt, attacker, {static_cast<uint16_t>(f.probes.dim_tid)});
  inject_custom_selection(rt, defender, {static_cast<uint16_t>(invis)});
  for (int j = 0; j < kCounterTicks; ++j) {
    const uint32_t in_attacker = j == 0 ? kKeySelect : 0, in_defender = countered && j == 2 ? kKeySelect : 0;
    tick(rt, attacker == 0 ? in_attacker : in_defender, attacker == 1 ? in_attacker : in_defender);
  }
  return combat().sides[defender].hp;
}

// The invisibility chip used by side 1 - `attacker` as a counter, two ticks
// after `attacker` used the darkening chip, keeps that chip's attack off;
// without the counter the same attack hurts, so the invisibility is what
// blocked it.
void check_counter_against_dim(const Fixtures& f, int32_t invis, int attacker) {
  const int32_t open_hp = hp_after_dim_attack(f, invis, attacker, false);
  const int32_t hp = hp_after_dim_attack(f, invis, attacker, true);
  expect_self_test(f, open_hp < kHp && hp == kHp, "SuiteQ-CounterInvisBlocksDimAttack",
                   "att=" + num(attacker) + " def=" + num(1 - attacker) + " dim_tid=" + num(f.probes.dim_tid) +
                       " def_hp=" + num(hp) + " def_hp_without_invis=" + num(open_hp));
}

}  // namespace

void vyr_pvp_suite_q(const Fixtures& f) {
  const int32_t invis = find_invisibility_chip(f);
  if (invis <= 0) {
    report_self_test_failure(f, "SuiteQ-NoInvisFound", "No chip in 1..270 granted Invis muteki_cnt >= 60");
    return;
  }
  if (f.probes.tid_cannon < 1) {
    report_self_test_failure(f, "SuiteQ-NoCannon", "Could not find Cannon tip for Invis immunity test");
    return;
  }
  check_against_cannon(f, invis, 0);
  check_against_cannon(f, invis, 1);
  // The form these suites run on carries a darkening chip: without one the
  // counter cases would be switched off unseen.
  if (f.probes.dim_tid < 1) {
    report_self_test_failure(f, "SuiteQ-NoDimTip", "Could not find darkening tip for the Invis counter cases");
    return;
  }
  check_counter_against_dim(f, invis, 0);
  check_counter_against_dim(f, invis, 1);
}

}  // namespace vyr::VYR_NS::verify
