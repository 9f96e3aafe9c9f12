// Suite L: how the phone keys become chip use, buster shots and the request
// to open the custom screen. SELECT uses the top chip of the hand and fires
// no buster; with an empty hand it fires and charges the buster; the
// asterisk and pound keys fire and charge it without touching the hand; a
// soft key opens the custom screen only on a new press with a full gauge.
#include "games/vyr/build.h"

#include <string>
#include <vector>

#include "games/vyr/statics.h"
#include "pvp/vyr/combat_util.h"
#include "runtime/doja_runtime.h"
#include "verify/vyr/suites.h"

namespace vyr::VYR_NS::verify {

namespace {

using namespace vyr::VYR_NS::pvp;
using namespace vyr::pvp_util;

// A case's match: full HP on both sides, both fighters on the middle row.
void start_case_match(const Fixtures& f, uint32_t seed) {
  start_self_match(f, 1000, 1000, seed, 0);
  for (VyrSideContext& s : pvp_match().combat.sides) s.delv_y = s.delv_prev_y = 1;
}

// The attack power that the chip table gives the chip; 0 without it.
int32_t chip_power(DojaRuntime& rt, int32_t tid) {
  const int32_t t = entry_or_0(rt, sf_app_HvCanvas_tip, tid);
  if (t <= 0 || rt.get(t).ints.size() <= 3) return 0;
  return fld(rt, t, 3);
}

// `ticks` ticks; `input`(i) gives side `side`'s key bits at tick i, the
// other side idle. True when the side's buster flash showed after any tick.
template <typename Input>
bool run_ticks(DojaRuntime& rt, int side, int32_t ticks, Input input) {
  VyrSideContext& s = pvp_match().combat.sides[side];
  bool flash = false;
  for (int32_t i = 0; i < ticks; ++i) {
    const uint32_t in = input(i);
    step_combat_tick(rt, side == 0 ? in : 0, side == 0 ? 0 : in);
    if (s.shot_marker != 0) flash = true;
  }
  return flash;
}

int32_t damage_to(int side) { return 1000 - pvp_match().combat.sides[side].hp; }
int32_t hand_top(int side) { return pvp_match().combat.sides[side].hand_idx; }

std::string flag(bool b) { return b ? "1" : "0"; }

}  // namespace

void vyr_pvp_suite_l(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  const int32_t cannon = f.probes.tid_cannon;
  if (cannon <= 0) {
    report_self_test_failure(f, "SuiteL-NoCannon", "tid_cannon not discovered");
    return;
  }
  const std::vector<uint16_t> hand = {static_cast<uint16_t>(cannon)};
  auto press_at_0 = [](uint32_t key) { return [key](int32_t i) { return i == 0 ? key : 0u; }; };

  start_case_match(f, 0xCA401);
  inject_custom_selection(rt, 0, hand);
  // The power of the match's own chip table: the match start works the
  // fighter's chip levels into it, whatever the suite before left there.
  const int32_t expected = chip_power(rt, cannon);
  const bool chip_flash = run_ticks(rt, 0, 30, press_at_0(kKeySelect));
  expect_self_test(f, hand_top(0) == -1 && !chip_flash && damage_to(1) == expected, "SuiteL1-SelectChip",
                   "tip_no=" + std::to_string(hand_top(0)) + " buster_vis=" + flag(chip_flash) +
                       " dmg=" + std::to_string(damage_to(1)) + " expected=" + std::to_string(expected));

  // Both test builds charge alike: the hold is read once after a start.
  start_case_match(f, 0xCA402);
  const int32_t hold = 46 - 5 * sf_app_HvCanvas_stat_lv;
  auto held = [hold](uint32_t key) { return [key, hold](int32_t i) { return i < hold ? key : 0u; }; };
  const bool tap_vis = run_ticks(rt, 0, 25, press_at_0(kKeySelect));
  const int32_t tap_dmg = damage_to(1);
  start_case_match(f, 0xCA402);
  const bool chg_vis = run_ticks(rt, 0, hold + 24, held(kKeySelect));
  const int32_t chg_dmg = damage_to(1);
  expect_self_test(f, tap_vis && tap_dmg >= 1 && tap_dmg <= 5 && chg_vis && chg_dmg >= 10, "SuiteL2-SelectEmptyBuster",
                   "tap_vis=" + flag(tap_vis) + " tap_dmg=" + std::to_string(tap_dmg) + " chg_vis=" + flag(chg_vis) +
                       " chg_dmg=" + std::to_string(chg_dmg));

  start_case_match(f, 0xCA403);
  inject_custom_selection(rt, 0, hand);
  const bool a = run_ticks(rt, 0, 25, press_at_0(kKeyShotA));
  const int32_t ctap = damage_to(1), tip0a = hand_top(0);
  start_case_match(f, 0xCA403);
  inject_custom_selection(rt, 0, hand);
  inject_custom_selection(rt, 1, hand);
  const bool b = run_ticks(rt, 0, hold + 24, held(kKeyShotA));
  const int32_t cchg = damage_to(1), tip0b = hand_top(0);
  const bool p = run_ticks(rt, 1, hold + 24, held(kKeyShotB));
  const int32_t pchg = damage_to(0), tip1 = hand_top(1);
  expect_self_test(f,
                   a && ctap >= 1 && ctap <= 5 && tip0a == 0 && b && cchg >= 10 && tip0b == 0 && p && pchg >= 10 &&
                       tip1 == 0,
                   "SuiteL3-CancelPoundBuster",
                   "ctap=" + std::to_string(ctap) + " tip0a=" + std::to_string(tip0a) + " cchg=" + std::to_string(cchg) +
                       " tip0b=" + std::to_string(tip0b) + " pchg=" + std::to_string(pchg) +
                       " tip1=" + std::to_string(tip1));

  VyrCombatState& c = pvp_match().combat;
  auto gauges = [&c](int32_t v) {
    c.custom_gauge = v;
    sf_app_HvCanvas_cus_gage = v;
  };
  auto opened = [&c](int side) { return c.custom_requested != 0 && hand_top(side) == 0; };
  auto closed = [&c](int side) { return c.custom_requested == 0 && hand_top(side) == 0; };
  start_case_match(f, 0xCA404);
  inject_custom_selection(rt, 0, hand);
  inject_custom_selection(rt, 1, hand);
  c.custom_round = 1;
  gauges(64);
  step_combat_tick(rt, kKeySoft1, 0);
  const bool pre = closed(0);
  gauges(128);
  step_combat_tick(rt, kKeySoft1, 0);
  const bool still = closed(0);
  step_combat_tick(rt, 0, 0);
  step_combat_tick(rt, kKeySoft1, 0);
  const bool soft1 = opened(0);
  start_case_match(f, 0xCA405);
  inject_custom_selection(rt, 1, hand);
  c.custom_round = 1;
  gauges(128);
  step_combat_tick(rt, 0, kKeySoft2);
  const bool soft2 = opened(1);
  expect_self_test(f, pre && still && soft1 && soft2, "SuiteL4-SoftkeyCustomOpen",
                   "pre=" + flag(pre) + " held=" + flag(still) + " soft1=" + flag(soft1) + " soft2=" + flag(soft2));
}

}  // namespace vyr::VYR_NS::verify
