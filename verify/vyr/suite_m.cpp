// Suite M: the charge shot while the fighter moves. The charging shot
// follows the fighter in all four directions and exists exactly once;
// releasing it, charged or not, moving or not, fires and clears it; using a
// chip or being put into another state while charging clears it too; no
// attack object is left behind, and the frame afterwards shows nothing
// stale.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "games/vyr/statics.h"
#include "pvp/vyr/combat_util.h"
#include "verify/vyr/canvas_checks.h"
#include "verify/vyr/suites.h"

namespace vyr::VYR_NS::verify {

namespace {

using namespace vyr::VYR_NS::pvp;

// Values of an attack record.
constexpr int kSlot = 0, kKindA = 1, kKindB = 2, kCol = 3, kRow = 4, kWidth = 7, kActive = 37;
constexpr uint32_t kShot = kKeyShotA;

std::string num(int64_t v) { return std::to_string(v); }
VyrCombatState& combat() { return pvp_match().combat; }

bool is_shot(const std::array<int32_t, kAtaFields>& a) {
  for (const int k : {kKindA, kKindB})
    if (a[k] == 227 || a[k] == 228) return true;
  return false;
}

void start_case(const Fixtures& f, uint32_t seed) {
  start_self_match(f, 1000, 1000, seed, 0);
  for (VyrSideContext& s : combat().sides) {
    s.delv_x = s.delv_prev_x = 1;
    s.delv_y = s.delv_prev_y = 1;
  }
}

void ticks(DojaRuntime& rt, int n, uint32_t in0 = 0, uint32_t in1 = 0) {
  for (int i = 0; i < n; ++i) step_combat_tick(rt, in0, in1);
}

int32_t damage_to(int side) { return 1000 - combat().sides[side].hp; }

// The whole canvas of the combat frame from each view; the local side is 0
// afterwards.
std::vector<uint32_t> frame_from(const Fixtures& f, int view) {
  pvp_match().local_idx = view;
  render_pvp_view(f.rt, f.canvas);
  pvp_match().local_idx = 0;
  return f.rt.canvas;
}

// The values of a fighter that the combat frame draws: everything of the
// side but its attack objects and the arena's own array.
void copy_fighter_values(VyrSideContext& to, const VyrSideContext& from) {
  const auto fields = to.ata_fields;
  const auto work = to.ata_work;
  const int32_t count = to.ata_count, times = to.dell_time_ref;
  to = from;
  to.ata_fields = fields;
  to.ata_work = work;
  to.ata_count = count;
  to.dell_time_ref = times;
}

// The frame of the present match against the same fighters rebuilt in a
// fresh match with no attack objects: pixels of rows 58..177 that differ,
// from each view.
std::array<int, 2> stale_pixels(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  const std::vector<uint32_t> kept[2] = {frame_from(f, 0), frame_from(f, 1)};
  const PanelSnapshot panels = snapshot_panels(rt);
  const int32_t gauge = combat().custom_gauge, blink = sf_app_HvCanvas_frame_cnt;
  const uint16_t turn = combat().custom_round;
  const VyrSideContext sides[2] = {combat().sides[0], combat().sides[1]};
  start_self_match(f, 1000, 1000, 0xCA599u, 0);
  VyrCombatState& c = combat();
  c.custom_gauge = c.sides[0].cus_gauge = c.sides[1].cus_gauge = gauge;
  c.custom_round = turn;
  sf_app_HvCanvas_frame_cnt = blink;
  for (int s = 0; s < 2; ++s) copy_fighter_values(c.sides[s], sides[s]);
  if (c.board_orient != 0) mirror_board(rt);
  static constexpr int kPanelFields[7] = {3, 4, 6, 7, 8, 5, 10};
  const int32_t rows = sf_app_HvCanvas_panel;
  for (int32_t y = 0; y < 3 && y < pvp_util::length_of(rt, rows); ++y) {
    const int32_t row = pvp_util::elem(rt, rows, y);
    for (int32_t x = 0; x < 6 && x < pvp_util::length_of(rt, row); ++x) {
      const int32_t p = pvp_util::elem(rt, row, x);
      if (p <= 0) continue;
      for (int k = 0; k < 7; ++k)
        pvp_util::fld(rt, p, kPanelFields[k]) = panels[static_cast<size_t>(y)][static_cast<size_t>(x)][static_cast<size_t>(k)];
    }
  }
  std::array<int, 2> d{};
  for (int view = 0; view < 2; ++view) {
    const std::vector<uint32_t> ref = frame_from(f, view);
    const std::vector<uint32_t>& was = kept[view];
    int n = 0;
    for (size_t i = 58 * kCanvasSide; i < 178 * kCanvasSide; ++i)
      if ((ref[i] & 0xFFFFFFu) != (was[i] & 0xFFFFFFu)) ++n;
    d[static_cast<size_t>(view)] = n;
  }
  return d;
}

// The first live attack object of side 0, then side 1, is one failure
// under `tag`; true when there is none.
bool check_no_leftover_attacks(const Fixtures& f, const std::string& tag) {
  for (int side = 0; side < 2; ++side) {
    const VyrSideContext& s = combat().sides[side];
    for (int slot = 0; slot < kAttackSlots; ++slot) {
      const auto& a = s.ata_fields[static_cast<size_t>(slot)];
      if (a[kActive] == 0) continue;
      report_self_test_failure(f, tag,
                               "side=" + num(side) + " slot=" + num(slot) + " eff=" + num(a[kKindB]) +
                                   " wid=" + num(a[kWidth]) + " on=" + num(a[kActive]));
      return false;
    }
  }
  return true;
}

void move_while_charging(const Fixtures& f, int actor) {
  DojaRuntime& rt = f.rt;
  start_case(f, 0xCA500u + static_cast<uint32_t>(actor));
  const int32_t v = sf_app_HvCanvas_stat_lv;
  bool slots = true, shot = true, follow = true;
  int peak = 0;
  const VyrSideContext& me = combat().sides[actor];
  for (int i = 0; i <= 65 - 5 * v; ++i) {
    uint32_t in = kShot;
    if (i == 8) in |= kKeyUp;
    if (i == 16) in |= kKeyLeft;
    if (i == 24) in |= kKeyDown;
    if (i == 32) in |= kKeyRight;
    step_combat_tick(rt, actor == 0 ? in : 0, actor == 1 ? in : 0);
    int count = 0;
    for (int slot = 0; slot < kAttackSlots; ++slot) {
      const auto& a = me.ata_fields[static_cast<size_t>(slot)];
      if (a[kSlot] != slot) slots = false;
      if (a[kActive] == 0 || !is_shot(a)) continue;
      ++count;
      if (a[kCol] != me.delv_x || a[kRow] != me.delv_y) follow = false;
    }
    if (count > 1 || (i >= 4 && count != 1)) follow = false;
    peak = std::max(peak, count);
    if (i >= 4 && me.charge_ata < 0) shot = false;
  }
  ticks(rt, 36);
  const int32_t dmg = damage_to(1 - actor);
  const bool cleared = me.charge_ata == -1 && me.charge_cnt == 0;
  const bool clean = check_no_leftover_attacks(f, "SuiteM1-Leftover");
  const std::array<int, 2> d = stale_pixels(f);
  expect_self_test(f, slots && shot && follow && peak == 1 && dmg >= 10 && cleared && clean && d[0] == 0 && d[1] == 0,
                   "SuiteM1-MoveWhileCharging",
                   "actor=" + num(actor) + " ata_id=" + num(slots) + " bas=" + num(shot) + " follow=" + num(follow) +
                       " peak=" + num(peak) + " dmg=" + num(dmg) + " cleared=" + num(cleared) + " diff=(" + num(d[0]) +
                       "," + num(d[1]) + ")");
}

void release_mid_move(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  start_case(f, 0xCA502u);
  ticks(rt, 11, kShot);
  ticks(rt, 1, kShot | kKeyUp);
  ticks(rt, 24);
  const bool m2a = combat().sides[0].charge_ata == -1 && check_no_leftover_attacks(f, "SuiteM2a-PartialMidMove");

  start_case(f, 0xCA503u);
  VyrCombatState& c = combat();
  c.sides[0].delv_y = c.sides[0].delv_prev_y = 0;
  c.sides[1].delv_y = c.sides[1].delv_prev_y = 1;
  ticks(rt, 46 - 5 * sf_app_HvCanvas_stat_lv, kShot);
  ticks(rt, 1, kKeyDown);
  ticks(rt, 24);
  const int32_t dmg = damage_to(1);
  const bool m2b = dmg >= 10 && c.sides[0].charge_ata == -1 && check_no_leftover_attacks(f, "SuiteM2b-FullMidMove");
  expect_self_test(f, m2a && m2b && c.sides[0].delv_y == 1, "SuiteM2-ReleaseMidMove",
                   "m2a=" + num(m2a) + " m2b=" + num(m2b) + " dmg=" + num(dmg) + " y=" + num(c.sides[0].delv_y));
}

void charge_interrupts(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  const int32_t cannon = f.probes.tid_cannon;
  if (cannon <= 0) return;
  start_case(f, 0xCA504u);
  inject_custom_selection(rt, 0, {static_cast<uint16_t>(cannon)});
  ticks(rt, 12, kShot);
  ticks(rt, 1, kKeySelect | kKeyUp);
  ticks(rt, 24);
  const int32_t cdmg = damage_to(1);
  const bool m3a = cdmg > 0 && combat().sides[0].charge_ata == -1 && check_no_leftover_attacks(f, "SuiteM3a-MoveChipCharge");

  start_case(f, 0xCA505u);
  ticks(rt, 12, kShot);
  VyrSideContext& me = combat().sides[0];
  me.ani_lock = 1;
  ticks(rt, 1);
  const bool m3b = me.charge_ata == -1 && me.charge_cnt == 0 && check_no_leftover_attacks(f, "SuiteM3b-JoutaiRelease");
  expect_self_test(f, m3a && m3b, "SuiteM3-ChargeInterrupts",
                   "m3a=" + num(m3a) + " cdmg=" + num(cdmg) + " m3b=" + num(m3b));
}

}  // namespace

void vyr_pvp_suite_m(const Fixtures& f) {
  move_while_charging(f, 0);
  move_while_charging(f, 1);
  release_mid_move(f);
  charge_interrupts(f);
}

}  // namespace vyr::VYR_NS::verify
