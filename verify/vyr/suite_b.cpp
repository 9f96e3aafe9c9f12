// Suite B: an action gives the same result whichever side performs it. The
// charge shot of every Soul form, every chip of the table and the program
// advances are each used once by side 0 and once by side 1 in otherwise
// equal matches, and the two outcomes must be each other's mirror image:
// the roles of the sides swapped and the board's columns reversed. Drawing
// a frame in between must change nothing, and enough chips and advances
// must have been covered for the sweep to mean something.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "games/vyr/classes.h"
#include "games/vyr/statics.h"
#include "pvp/vyr/render.h"
#include "pvp/vyr/combat_util.h"
#include "verify/vyr/suites.h"

namespace vyr::VYR_NS::verify {

namespace {

using namespace vyr::VYR_NS::pvp;
using namespace vyr::pvp_util;

// The charge time and the released shot's chip of each Soul form, as the
// game gives them: the suite's own copy, so that a changed engine table
// shows.
constexpr int32_t kChargeBase[7] = {0, 5, 0, 5, 20, 10, 10};
constexpr int32_t kChargeShotChip[7] = {1, 263, 264, 265, 266, 267, 268};

constexpr int32_t kLastChip = 270;
constexpr int kMinChips = 200, kMinAdvances = 3, kMaxAdvances = 6;

std::string num(int64_t v) { return std::to_string(v); }
std::string pair(int64_t a, int64_t b) { return "(" + num(a) + "," + num(b) + ")"; }

VyrCombatState& combat() { return pvp_match().combat; }

void stand_both(int32_t column) {
  for (VyrSideContext& s : combat().sides) {
    s.delv_x = s.delv_prev_x = column;
    s.delv_y = 1;
  }
}

// `ticks` ticks with `key` held by `side` (on the first tick only when
// `once`), the other side idle.
void run_side(DojaRuntime& rt, int side, uint32_t key, int ticks, bool once) {
  for (int k = 0; k < ticks; ++k) {
    const uint32_t in = once && k > 0 ? 0 : key;
    step_combat_tick(rt, side == 0 ? in : 0, side == 1 ? in : 0);
  }
}

// ---- the charge shot ----

struct ShotOutcome {
  int32_t hp[2] = {0, 0};
  int32_t stun[2] = {0, 0};
  int32_t delv_f2[2] = {0, 0};
};

ShotOutcome charge_shot_run(const Fixtures& f, int form, int actor) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 1000, 1000, 0xB1000u + static_cast<uint32_t>(form), 0);
  VyrSideContext& shooter = combat().sides[actor];
  shooter.soul_form = form;
  shooter.soul_cnt = form > 0 ? 3 : 0;
  stand_both(form < 4 ? 1 : 2);
  const int hold = kChargeBase[form] - 5 * sf_app_HvCanvas_stat_lv + 46;
  run_side(rt, actor, kKeySelect, std::max(hold, 0), false);
  run_side(rt, actor, 0, 24, false);
  ShotOutcome o;
  for (int s = 0; s < 2; ++s) {
    o.hp[s] = combat().sides[s].hp;
    o.stun[s] = combat().sides[s].stun_cnt;
    o.delv_f2[s] = combat().sides[s].delv_f2;
  }
  return o;
}

void check_charge_shots(const Fixtures& f) {
  for (int z = 0; z < 7; ++z) {
    const ShotOutcome a = charge_shot_run(f, z, 0);
    const ShotOutcome b = charge_shot_run(f, z, 1);
    const bool effect = a.hp[1] < 1000 || a.stun[1] != 0 || a.delv_f2[0] != a.delv_f2[1];
    expect_self_test(f, b.hp[1] == a.hp[0] && a.hp[1] == b.hp[0] && a.stun[1] == b.stun[0] && effect,
                     "SuiteB-ChargeShot",
                     "z=" + num(z) + " tid=" + num(kChargeShotChip[z]) + " A=" + pair(a.hp[0], a.hp[1]) +
                         " B=" + pair(b.hp[0], b.hp[1]));
  }
}

// ---- every chip ----

struct SideBoardSnapshot {
  VyrSideContext sides[2];
  PanelSnapshot panels{};
  bool render_ok = true;
  // The segment tick (round_ticks) in which each side was last given a
  // paralysis; -1 when it never was.
  int64_t paralysed_at[2] = {-1, -1};
};

// The values of a side that must trade places between the two runs, the
// paralysis counter apart (paralysis_mirrored).
constexpr int32_t VyrSideContext::*kStatus[] = {
    &VyrSideContext::barrier_hp, &VyrSideContext::guard_kind, &VyrSideContext::trap_armed,
    &VyrSideContext::trap_val,   &VyrSideContext::delv_x,     &VyrSideContext::delv_y,
};

// Side `s`'s paralysis counter in run A against side 1 - s's in run B. The
// sides step in turn within a tick, the first one by the tick's parity, and
// a hit in the chip step of the side stepping first is counted down by the
// other side's own step in the same tick. So where the paralysis was last
// given in the same tick of both runs, the run whose attacker (side 1 - s in
// A, side s in B) stepped first may be one tick lower, and only that one.
bool paralysis_mirrored(const SideBoardSnapshot& a, const SideBoardSnapshot& b, int s) {
  const int32_t va = a.sides[s].stun_cnt, vb = b.sides[1 - s].stun_cnt;
  if (va == vb) return true;
  const int64_t at = a.paralysed_at[s];
  if (at < 0 || at != b.paralysed_at[1 - s]) return false;
  const bool a_attacker_first = at % 2 == 1 - s;
  return vb - va == (a_attacker_first ? 1 : -1);
}

// The six panel values compared: jin, jou, ana, mag, bom and yok.
constexpr int kPanelValues = 6;
const char* const kPanelNames[kPanelValues] = {"jin", "jou", "ana", "mag", "bom", "yok"};

std::string panel_text(const std::array<int32_t, 7>& p) {
  std::string s = "[";
  for (int k = 0; k < kPanelValues; ++k) s += std::string(k ? "," : "") + kPanelNames[k] + "=" + num(p[k]);
  return s + "]";
}

// One chip use by `actor` from column `column`: ticks while the chip acts,
// a render check at ticks 6 and 43.
void chip_run(const Fixtures& f, int32_t tid, const std::vector<uint16_t>& chips, int32_t column, int actor,
              SideBoardSnapshot& out) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 5000, 5000, static_cast<uint32_t>(tid) + 0xB2000u, 0);
  stand_both(column);
  inject_custom_selection(rt, actor, chips);
  out.render_ok = true;
  for (int k = 0; k < 160; ++k) {
    if (k >= 44 && combat().freeze_state == 0) break;
    const uint32_t in = k == 0 ? kKeySelect : 0;
    const int32_t stun_before[2] = {combat().sides[0].stun_cnt, combat().sides[1].stun_cnt};
    step_combat_tick(rt, actor == 0 ? in : 0, actor == 1 ? in : 0);
    // A paralysis given in this tick may have been counted down once in it
    // already: the counter did not go down.
    for (int s = 0; s < 2; ++s) {
      const int32_t now = combat().sides[s].stun_cnt;
      if (now > 0 && now >= stun_before[s]) out.paralysed_at[s] = combat().round_ticks;
    }
    if (k == 6 || k == 43) {
      const uint32_t hash = compute_combat_state_hash(combat());
      const uint64_t objects = rt.object_count();
      rt.suppress_side_effects = 0;
      render_pvp_combat_frame(rt, f.canvas);
      rt.suppress_side_effects = 1;
      if (compute_combat_state_hash(combat()) != hash || rt.object_count() != objects) out.render_ok = false;
    }
  }
  out.sides[0] = combat().sides[0];
  out.sides[1] = combat().sides[1];
  out.panels = snapshot_panels(rt);
}

// Position dumps are written for the first few HP mismatches of the process.
int position_dumps = 0;

// One chip at one column; true when side 0's use of it showed an effect.
bool check_chip_mirror(const Fixtures& f, int32_t column, int32_t tid, const std::vector<uint16_t>& chips,
                       int32_t kind, int32_t action) {
  SideBoardSnapshot a, b;
  chip_run(f, tid, chips, column, 0, a);
  chip_run(f, tid, chips, column, 1, b);
  const VyrSideContext(&as)[2] = a.sides;
  const VyrSideContext(&bs)[2] = b.sides;
  const bool hp = bs[1].hp == as[0].hp && bs[0].hp == as[1].hp;
  bool st = paralysis_mirrored(a, b, 0) && paralysis_mirrored(a, b, 1);
  for (const auto field : kStatus) st = st && bs[1].*field == as[0].*field && bs[0].*field == as[1].*field;
  bool pan = true;
  std::string detail;
  for (int row = 0; row < 3 && pan; ++row) {
    for (int j = 0; j < 6 && pan; ++j) {
      const auto& pa = a.panels[static_cast<size_t>(row)][static_cast<size_t>(j)];
      const auto& pb = b.panels[static_cast<size_t>(row)][static_cast<size_t>(5 - j)];
      bool same = (pa[0] ^ 1) == pb[0];
      for (int k = 1; k < kPanelValues; ++k) same = same && pa[static_cast<size_t>(k)] == pb[static_cast<size_t>(k)];
      if (!same) {
        pan = false;
        detail = " @(" + num(j) + "," + num(row) + ")A" + panel_text(pa) + "B" + panel_text(pb);
      }
    }
  }
  if (!(hp && st && pan && a.render_ok && b.render_ok)) {
    std::string text = "tid=" + num(tid) + " px=" + num(column) + " hp=" + num(hp) + " st=" + num(st) +
                       " pan=" + num(pan) + " rnd=" + pair(a.render_ok, b.render_ok) + " A=" + pair(as[0].hp, as[1].hp) +
                       " B=" + pair(bs[0].hp, bs[1].hp) + detail;
    if (!hp && position_dumps < 4) {
      ++position_dumps;
      text += " posA0=" + pair(as[0].delv_x, as[0].delv_y) + " posB1=" + pair(bs[1].delv_x, bs[1].delv_y) +
              " syu=" + num(kind) + " wid=" + num(action);
    }
    report_self_test_failure(f, "SuiteB-ChipMirror", text);
  }
  return as[1].hp < 5000 || as[0].barrier_hp != 0 || as[0].guard_kind != 0 || as[0].trap_armed != 0 ||
         as[0].trap_val != 0 || as[0].stun_cnt != 0 || as[1].stun_cnt != 0;
}

int check_every_chip(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  const int32_t cannon = f.probes.tid_cannon, probe_b = f.probes.tid_probe_b;
  const int32_t last = std::min(kLastChip, f.probes.tip_count - 1);
  int tested = 0;
  for (int32_t t = 1; t <= last; ++t) {
    const int32_t tip = entry_or_0(rt, sf_app_HvCanvas_tip, t);
    if (tip <= 0) continue;
    const int32_t kind = Tip_w2_b3(rt, tip), action = Tip_act(rt, tip);
    std::vector<uint16_t> chips = {static_cast<uint16_t>(t)};
    // Chips that work on what another chip did are used after it.
    if (kind == 4 && cannon > 0) chips.insert(chips.begin(), static_cast<uint16_t>(cannon));
    if (kind == 5 && probe_b > 0) chips.insert(chips.begin(), static_cast<uint16_t>(probe_b));
    if (!check_chip_mirror(f, 2, t, chips, kind, action)) check_chip_mirror(f, 1, t, chips, kind, action);
    ++tested;
  }
  return tested;
}

// ---- program advances ----

// HP the opponent of `actor` keeps after `actor` used `chip` in 48 ticks.
int32_t advance_run(const Fixtures& f, uint32_t seed, int32_t chip, int actor) {
  start_self_match(f, 5000, 5000, seed, 0);
  inject_custom_selection(f.rt, actor, {static_cast<uint16_t>(chip)});
  run_side(f.rt, actor, kKeySelect, 48, true);
  return combat().sides[1 - actor].hp;
}

int check_advances(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 1000, 1000, 0xB3000u, 0);
  const int32_t table = sf_app_HvCanvas_pa_tbl;
  const int32_t n = length_of(rt, table);
  int tried = 0;
  for (int32_t index = 0; index < n && tried < kMaxAdvances; ++index) {
    const int32_t combo = entry_or_0(rt, table, index);
    if (length_of(rt, combo) < 9) continue;
    const int32_t result = elem(rt, combo, 8);
    if (elem(rt, combo, 0) <= 0 || elem(rt, combo, 1) <= 0 || elem(rt, combo, 2) <= 0 || elem(rt, combo, 3) > 0 ||
        result <= 0)
      continue;
    const uint32_t seed = 0xB3100u + static_cast<uint32_t>(index);
    const int32_t hp1 = advance_run(f, seed, result, 0);
    const int32_t hp0 = advance_run(f, seed, result, 1);
    expect_self_test(f, hp1 == hp0, "SuiteB-PAMirror",
                     "pid=" + num(index) + " out_pa=" + num(result) + " hp=" + pair(hp1, hp0));
    ++tried;
  }
  return tried;
}

}  // namespace

void vyr_pvp_suite_b(const Fixtures& f) {
  check_charge_shots(f);
  const int tested = check_every_chip(f);
  const int tried = check_advances(f);
  expect_self_test(f, tested >= kMinChips && tried >= kMinAdvances, "SuiteB-Coverage",
                   "tested_chips=" + num(tested) + " pa_checked=" + num(tried));
}

}  // namespace vyr::VYR_NS::verify
