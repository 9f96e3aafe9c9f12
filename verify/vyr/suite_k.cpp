// Suite K: the time-freeze chips that take panels (PanelGrab and AreaGrab),
// a counter stacked on a freeze that is still winding up, a rollback over
// such a counter, the stolen panels given back, Navi counters, grabs used in
// the middle of a step, and summon chips alone and countering each other.
// The chips are found in the game's own chip data.
#include <algorithm>
#include <array>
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

// Bounds the search for the two grabs and the projectile; the Navi and summon searches run over
// the whole chip table.
constexpr int32_t kLastChip = 270;
// Work values that mark the sorts of chip the suite needs.
constexpr int32_t kStealEffect = 15, kAreaGrabKind = 28;
constexpr int32_t kVorlundKind = 105, kRVorlundKind = 163;
constexpr int32_t kNaviClass = 2, kGigaClass = 3;
constexpr int32_t kNaviCounterMinPower = 100;
// The fighter's pose while its summoned Navi acts.
constexpr int32_t kHiddenPose = 6;
// Freeze phases.
constexpr uint8_t kPhaseNone = 0, kPhaseRoot = 1, kPhaseStacked = 3, kPhaseResume = 4;
constexpr int kGrabTicks = 72, kGrabSettleTicks = 4, kCounterTicks = 112, kRevertTicks = 550;
constexpr int kNaviTrialTicks = 120, kNaviCounterTicks = 160, kMidStepTicks = 80;
constexpr int kSummonHideTicks = 40, kSummonReturnTicks = 250, kChainTicks = 400;
// Orbs are counted from root tick 16 on, and the picture is taken at tick 30 inside that same
// branch, so the second number must not fall below the first.
constexpr int32_t kGrabOrbRootTicks = 16, kGrabPictureRootTicks = 30;
constexpr int kMinFreezePixels = 30;
// Canvas rows the grab pictures compare.
constexpr int kDiffTop = 58, kDiffBottom = 195;

std::string num(int64_t v) { return std::to_string(v); }
std::string flag(bool b) { return b ? "1" : "0"; }
VyrCombatState& combat() { return pvp_match().combat; }

void give(DojaRuntime& rt, int side, std::vector<uint16_t> chips) { inject_custom_selection(rt, side, chips); }
// A -1 for "not found" would turn into 65535 here, so callers check the id before they hand a chip
// out.
uint16_t chip16(int32_t tid) { return static_cast<uint16_t>(tid); }

// The previous position is set together with the current one, so the fighter stands still there
// and is not halfway through a step.
void place(int side, int32_t x, int32_t y) {
  VyrSideContext& s = combat().sides[side];
  s.delv_x = s.delv_prev_x = x;
  s.delv_y = s.delv_prev_y = y;
}
void place_both(int32_t x, int32_t y) {
  place(0, x, y);
  place(1, x, y);
}

// Field 37 tells a live record from an empty slot; the other fields are looked at only in live
// records.
bool active(const std::array<int32_t, kAtaFields>& record) { return record[37] != 0; }
bool has_active_attack(int side) {
  for (const auto& r : combat().sides[side].ata_fields)
    if (active(r)) return true;
  return false;
}
int active_attacks() {
  int n = 0;
  for (const VyrSideContext& s : combat().sides)
    for (const auto& r : s.ata_fields)
      if (active(r)) ++n;
  return n;
}
// Both the shown pose and the locked one must match, so a pose that is shown but not held does not
// pass.
bool posed(int side, int32_t pose) {
  const VyrSideContext& s = combat().sides[side];
  return s.ani_id == pose && s.ani_lock == pose;
}
// Entry 0 of the queue is the freeze that began first, and entry 1 is the counter stacked on it.
int32_t root_ticks() { return combat().freeze_queue[0].timer; }
int32_t stacked_ticks() { return combat().freeze_queue[1].timer; }

// The column the actor's grab takes, in side 0's view.
int32_t target_column(int actor) { return actor == 0 ? 3 : 2; }
// One panel in any of the three rows is enough, and both column ends are included. Columns are in
// side 0's view: 0 to 2 start as side 0's half and 3 to 5 as side 1's.
bool owns_panel_in(const PanelSnapshot& p, int side, int32_t x0, int32_t x1) {
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = x0; x <= x1; ++x)
      if (p[static_cast<size_t>(y)][static_cast<size_t>(x)][0] == side) return true;
  return false;
}
int32_t owner(const PanelSnapshot& p, int32_t y, int32_t x) {
  return p[static_cast<size_t>(y)][static_cast<size_t>(x)][0];
}

// A scratch attack object set up as attack kind `kind`: its work array.
struct Scratch {
  // One object serves a whole search. Each set() writes a new attack kind into it, so what is
  // needed from the last kind must be read before the next call.
  DojaRuntime& rt;
  int32_t obj;
  explicit Scratch(DojaRuntime& r) : rt(r), obj(tovra::new_object(r, kClass_Ata, kFields_Ata, 0)) {
    Ata::init(rt, obj, 29);
  }
  void set(int32_t kind) { HvCanvas::AtaSet(rt, obj, kind, 1, 1, 0, 1); }
  // An index past the end reads as 0, the same as an element that holds 0. A negative index is not
  // caught.
  int32_t work(int32_t n) const {
    const int32_t w = Ata_prm(rt, obj);
    return n < length_of(rt, w) ? elem(rt, w, n) : 0;
  }
};

int32_t chip_record(DojaRuntime& rt, int32_t tid) { return entry_or_0(rt, sf_app_HvCanvas_tip, tid); }
// Int field 11 of the chip's attack-definition entry: its freeze length.
int32_t freeze_value(DojaRuntime& rt, int32_t tip) {
  // The chip record must be valid, which callers test first. A missing attack definition gives 0
  // and so counts as a chip that does not stop time.
  const int32_t rec = entry_or_0(rt, sf_app_HvCanvas_waza, Tip_act(rt, tip));
  return rec > 0 ? TblRec_w2_b21(rt, rec) : 0;
}

// -1 means not found. The suite stops without either grab, but goes on without the projectile
// after reporting it.
struct GrabChips {
  int32_t panel_grab = -1, area_grab = -1, projectile = -1;
};

// Goes through the chip records in rising order and keeps the first match of each sort. The match
// is started first because the scratch object is set up inside it.
GrabChips discover_grabs(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 1000, 1000, 0xCA001u, 0);
  Scratch probe(rt);
  GrabChips g;
  // The smaller bound wins: a table of 200 chips ends the search at 199, one of 400 at 270.
  const int32_t last = std::min(f.probes.tip_count - 1, kLastChip);
  for (int32_t k = 2; k <= last; ++k) {
    const int32_t tip = chip_record(rt, k);
    // The attack number is used for the freeze lookup and for the probe, so a chip without one is
    // skipped before either.
    if (tip <= 0 || Tip_act(rt, tip) < 1) continue;
    const int32_t f1 = Tip_w2_b3(rt, tip), cls = Tip_mark(rt, tip), freeze = freeze_value(rt, tip);
    probe.set(Tip_act(rt, tip));
    const int32_t w7 = probe.work(7), w8 = probe.work(8);
    const int32_t bound = Ata_tf_flg(rt, probe.obj), f24 = Ata_kprm24(rt, probe.obj);
    // Both grabs stop time and carry the steal effect 15 in work value 7; work value 8 tells them
    // apart, 0 for PanelGrab and 28 for AreaGrab.
    if (g.panel_grab < 0 && freeze > 0 && w7 == kStealEffect && w8 == 0) {
      g.panel_grab = k;
    } else if (g.area_grab < 0 && freeze > 0 && w7 == kStealEffect && w8 == kAreaGrabKind) {
      g.area_grab = k;
    } else if (g.projectile < 0 && bound == 0 && f1 == 0 && freeze == 0 && cls <= 1 && f24 != 0) {
      g.projectile = k;
    }
  }
  return g;
}

// A render of view `view`; the local side is put back to 0 after it.
void render_view(const Fixtures& f, int view) {
  // The side put back is a fixed 0, which is right as long as each match of this suite is started
  // with local side 0.
  pvp_match().local_idx = view;
  render_pvp_view(f.rt, f.canvas);
  pvp_match().local_idx = 0;
}

// Accepts near-white, with all channels at 210 or more, and a clear light green. (160,230,200)
// passes because 230 is at least 160+40 and 200+15; yellow (230,230,150) fails both tests.
bool freeze_colour(uint32_t p) {
  const int r = ch_r(p), g = ch_g(p), b = ch_b(p);
  return g >= 210 && ((r >= 210 && b >= 210) || (g >= r + 40 && g >= b + 15));
}

// The pixels of the grab's freeze picture in view `view`.
int count_freeze_pixels(const Fixtures& f, int view, int actor) {
  // The picture lies on the opponent's half as the viewer sees it. The columns are 122 to 158 for
  // the actor's own view and 82 to 118 for the other, mirror images about x = 120.
  render_view(f, view);
  const int x0 = view == actor ? 122 : 82;
  return count_pixels(f.rt.canvas, x0, x0 + 36, 70, 178, freeze_colour);
}

// The position, the pose, the hand and the display effects of `saved`.
void restore_side_pose(VyrSideContext& live, const VyrSideContext& saved) {
  // HP, attack records and the rest are left out on purpose of the comparison: if a leftover in
  // them still shows on screen, the rebuilt picture comes out different.
  live.delv_x = saved.delv_x;
  live.delv_y = saved.delv_y;
  live.delv_prev_x = saved.delv_prev_x;
  live.delv_prev_y = saved.delv_prev_y;
  live.ani_id = saved.ani_id;
  live.ani_frame = saved.ani_frame;
  live.stun_cnt = saved.stun_cnt;
  live.ani_prev = saved.ani_prev;
  live.ani_lock = saved.ani_lock;
  live.hand_idx = saved.hand_idx;
  live.hand_tids = saved.hand_tids;
  live.note_timer = saved.note_timer;
  live.shot_marker = saved.shot_marker;
  live.note_value = saved.note_value;
}

// The first differing pixel, as "(x,y)" in row order, goes into the failure text to show where to
// look.
struct PictureDiff {
  int count = 0;
  std::string first;
};

// Both views drawn, then drawn again on a match rebuilt from nothing but
// the values the picture depends on: a grab must leave nothing on screen
// that those values do not give.
std::array<PictureDiff, 2> rebuilt_picture_diff(const Fixtures& f, const PanelSnapshot& panels) {
  // The canvas is shared by both views, so each picture is copied before the next is drawn.
  DojaRuntime& rt = f.rt;
  std::array<std::vector<uint32_t>, 2> kept;
  for (int v = 0; v < 2; ++v) {
    render_view(f, v);
    kept[static_cast<size_t>(v)] = rt.canvas;
  }
  // A reference to the live match, which the restart below replaces. Whatever the rebuilt match
  // needs is therefore copied out first, the two sides as whole values.
  const VyrCombatState& c = combat();
  const int32_t gauge = c.custom_gauge;
  const uint16_t turn = c.custom_round;
  const int32_t frames = sf_app_HvCanvas_frame_cnt;
  const VyrSideContext side0 = c.sides[0], side1 = c.sides[1];

  start_self_match(f, 1000, 1000, 0xCA900u, 0);
  VyrCombatState& n = combat();
  // The gauge is held by the match and by both sides, and all three must agree with the first
  // picture.
  n.custom_gauge = n.sides[0].cus_gauge = n.sides[1].cus_gauge = gauge;
  n.custom_round = turn;
  restore_side_pose(n.sides[0], side0);
  restore_side_pose(n.sides[1], side1);
  sf_app_HvCanvas_frame_cnt = frames;
  // The panels below are written by plain row and column, so the board is first turned to
  // orientation 0, the one the snapshot is read in.
  if (n.board_orient != 0) mirror_board(rt);
  for (int32_t y = 0; y < 3; ++y) {
    const int32_t row = entry_or_0(rt, sf_app_HvCanvas_panel, y);
    for (int32_t x = 0; x < 6; ++x) {
      const int32_t p = entry_or_0(rt, row, x);
      if (p <= 0) continue;
      const auto& v = panels[static_cast<size_t>(y)][static_cast<size_t>(x)];
      // The seven values must be written in the order in which the snapshot holds them.
      BtPanel_jin(rt, p) = v[0];
      BtPanel_jou(rt, p) = v[1];
      BtPanel_hole_cnt(rt, p) = v[2];
      BtPanel_jou_cnt(rt, p) = v[3];
      BtPanel_aria_cnt(rt, p) = v[4];
      BtPanel_yokoku(rt, p) = v[5];
      BtPanel_wk10(rt, p) = v[6];
    }
  }
  std::array<PictureDiff, 2> d;
  for (int v = 0; v < 2; ++v) {
    render_view(f, v);
    PictureDiff& out = d[static_cast<size_t>(v)];
    const std::vector<uint32_t>& before = kept[static_cast<size_t>(v)];
    for (int y = kDiffTop; y <= kDiffBottom; ++y)
      for (int x = 0; x < kCanvasSide; ++x) {
        const size_t i = static_cast<size_t>(y * kCanvasSide + x);
        // The top byte is masked off, so only the colour is compared.
        if ((before[i] & 0xFFFFFFu) == (rt.canvas[i] & 0xFFFFFFu)) continue;
        if (out.count++ == 0) out.first = "(" + num(x) + "," + num(y) + ")";
      }
  }
  return d;
}

// Plays one grab from the middle panel and checks its orbs, its freeze picture in both views, the
// panels taken and what is left behind. c is 0 for PanelGrab and 1 for AreaGrab; with the actor it
// also gives each run its own seed, 0xCA100 + 11 for AreaGrab by side 1.
void grab_case(const Fixtures& f, const char* name, int32_t chip, int c, int actor, int min_orbs) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 1000, 1000, 0xCA100u + static_cast<uint32_t>(10 * c + actor), 0);
  place_both(1, 1);
  give(rt, actor, {chip16(chip)});
  const VyrCombatState& st = combat();
  bool exited = false;
  int orbs = 0;
  int32_t tani = 0;
  int tfpx[2] = {0, 0};
  for (int t = 0; t < kGrabTicks && !exited; ++t) {
    const uint32_t in = t == 0 ? kKeySelect : 0;
    step_combat_tick(rt, actor == 0 ? in : 0, actor == 1 ? in : 0);
    // Looks at the records bound to the freeze, those with field 20 above 0. It keeps the largest
    // number seen in one tick and the largest field 43, so the orbs need not last through the
    // whole freeze.
    if (st.freeze_state == kPhaseRoot && root_ticks() >= kGrabOrbRootTicks) {
      int n = 0;
      for (const auto& r : st.sides[actor].ata_fields) {
        if (!active(r) || r[20] <= 0) continue;
        ++n;
        tani = std::max(tani, r[43]);
      }
      orbs = std::max(orbs, n);
      // Taken on one exact tick. If the root timer never shows 30, both counts stay 0 and the case
      // fails.
      if (root_ticks() == kGrabPictureRootTicks)
        for (int v = 0; v < 2; ++v) tfpx[v] = count_freeze_pixels(f, v, actor);
    } else if (t >= 1 && st.freeze_state == kPhaseNone) {
      exited = true;
    }
  }
  // A few ticks without keys let the end of the freeze settle before leftovers are counted.
  for (int t = 0; t < kGrabSettleTicks; ++t) step_combat_tick(rt, 0, 0);
  const int leftover = active_attacks();
  const PanelSnapshot panels = snapshot_panels(rt);
  // Actor 0 takes column 3 and actor 1 column 2. PanelGrab must change row 1 alone, with rows 0
  // and 2 still the other side's; AreaGrab must change all three rows.
  const int32_t col = target_column(actor), other = 1 - actor;
  const bool own = c == 0 ? owner(panels, 1, col) == actor && owner(panels, 0, col) == other &&
                                owner(panels, 2, col) == other
                          : owner(panels, 0, col) == actor && owner(panels, 1, col) == actor &&
                                owner(panels, 2, col) == actor;
  // Read now because the picture comparison on the next line starts a new match, as the leftover
  // count and the snapshot above were for the same reason.
  const int32_t stop_cnt = sf_app_HvCanvas_stop_cnt, stop_len = sf_app_HvCanvas_stop_time;
  const std::array<PictureDiff, 2> diff = rebuilt_picture_diff(f, panels);
  const bool ok = exited && orbs >= min_orbs && tani > 0 && tfpx[0] >= kMinFreezePixels &&
                  tfpx[1] >= kMinFreezePixels && leftover == 0 && own && stop_cnt == 0 && stop_len == 0 &&
                  diff[0].count == 0 && diff[1].count == 0;
  expect_self_test(f, ok, std::string("SuiteK-") + name,
                   "actor=" + num(actor) + " exited=" + flag(exited) + " orbs=" + num(orbs) + " tani=" + num(tani) +
                       " tfpx=(" + num(tfpx[0]) + "," + num(tfpx[1]) + ") leftover=" + num(leftover) +
                       " own=" + flag(own) + " stop=(" + num(stop_cnt) + "," + num(stop_len) + ") diff=(" +
                       num(diff[0].count) + diff[0].first + "," + num(diff[1].count) + diff[1].first + ")");
}

// A side's first live attack object that is not bound to the freeze.
int find_projectile(int side) {
  const auto& records = combat().sides[side].ata_fields;
  for (int i = 0; i < kAttackSlots; ++i)
    if (active(records[static_cast<size_t>(i)]) && records[static_cast<size_t>(i)][20] == 0) return i;
  return -1;
}

// Both sides fire the same projectile on tick 0, and side 1 uses AreaGrab on tick 2. The shots
// must stand still while time is stopped and move again afterwards.
void projectile_freeze(const Fixtures& f, const GrabChips& g) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 1000, 1000, 0xCA200u, 0);
  VyrCombatState& c = combat();
  // Rows 0 and 2 keep the two fighters out of each other's row.
  c.sides[0].delv_y = c.sides[0].delv_prev_y = 0;
  c.sides[1].delv_y = c.sides[1].delv_prev_y = 2;
  give(rt, 0, {chip16(g.projectile)});
  give(rt, 1, {chip16(g.projectile), chip16(g.area_grab)});
  int slot[2] = {-1, -1};
  std::array<int32_t, 3> base[2] = {};
  bool has_base = false, froze = true, resumed = false;
  const auto fields = [](const std::array<int32_t, kAtaFields>& r) { return std::array<int32_t, 3>{r[3], r[5], r[34]}; };
  for (int t = 0; t < kGrabTicks; ++t) {
    step_combat_tick(rt, t == 0 ? kKeySelect : 0, t == 0 || t == 2 ? kKeySelect : 0);
    // A slot is kept once found, so later ticks follow the same record even when the grab adds
    // others.
    for (int s = 0; s < 2; ++s)
      if (slot[s] < 0) slot[s] = find_projectile(s);
    // The values to hold are taken on the tick of the grab key. If either shot is not out by then,
    // has_base stays false and the case fails.
    if (t == 2 && slot[0] >= 0 && slot[1] >= 0) {
      for (int s = 0; s < 2; ++s) base[s] = fields(c.sides[s].ata_fields[static_cast<size_t>(slot[s])]);
      has_base = true;
    }
    if (t <= 2 || !has_base) continue;
    if (c.freeze_state != kPhaseNone) {
      for (int s = 0; s < 2; ++s) {
        // A shot that is no longer live is passed over, since its slot no longer says whether it
        // moved.
        const auto& r = c.sides[s].ata_fields[static_cast<size_t>(slot[s])];
        if (active(r) && fields(r) != base[s]) froze = false;
      }
    } else {
      // A live shot is stuck when fields 3 and 5 are as they were and field 34 has not risen above
      // its base value. One tick without a stuck shot is enough for resumed.
      bool stuck = false;
      for (int s = 0; s < 2; ++s) {
        const auto& r = c.sides[s].ata_fields[static_cast<size_t>(slot[s])];
        if (active(r) && r[3] == base[s][0] && r[5] == base[s][1] && r[34] <= base[s][2]) stuck = true;
      }
      if (!stuck) resumed = true;
    }
  }
  expect_self_test(f, has_base && froze && resumed, "SuiteK-ProjFreeze",
                   "tid_proj=" + num(g.projectile) + " base=" + flag(has_base) + " froze=" + flag(froze) +
                       " resumed=" + flag(resumed));
}

// The keys are functions of the tick, so the straight run and the rollback run are fed from the
// same source.
uint32_t counter_input0(int t) { return t == 0 ? kKeySelect : 0; }
uint32_t counter_input1(int t) { return t == 2 ? kKeySelect : 0; }

// Both runs use the same seed and chips; otherwise their hashes could not be compared.
void start_counter_match(const Fixtures& f, int32_t chip) {
  start_self_match(f, 1000, 1000, 0xCA300u, 0);
  give(f.rt, 0, {chip16(chip)});
  give(f.rt, 1, {chip16(chip)});
}

// Side 0 uses AreaGrab and side 1 counters with its own two ticks later. The straight run gives
// the reference, and the rollback run must end on the same hash and panel owners.
void counter_cut_in(const Fixtures& f, const GrabChips& g) {
  DojaRuntime& rt = f.rt;
  start_counter_match(f, g.area_grab);
  const VyrCombatState& c = combat();
  bool depth2 = false, exited = false;
  for (int t = 0; t < kCounterTicks; ++t) {
    step_combat_tick(rt, counter_input0(t), counter_input1(t));
    if (c.freeze_depth == 2) depth2 = true;
    // The end of the freeze counts only once the second entry has been seen, so the ticks before
    // the freeze do not pass as an exit.
    if (depth2 && c.freeze_state == kPhaseNone) exited = true;
  }
  const int leftover = active_attacks();
  // Taken before the second match starts and replaces this state.
  const uint16_t ref_hash = live_state_hash();
  const PanelSnapshot ref_panels = snapshot_panels(rt);

  // Side 1's press at tick 2 becomes known after tick 12.
  start_counter_match(f, g.area_grab);
  // A result below 0 is the good one here.
  const bool rbrest = run_with_late_inputs(rt, kCounterTicks, counter_input0, counter_input1, {{12, 2}}) < 0;
  const uint16_t hash = live_state_hash();
  const PanelSnapshot panels = snapshot_panels(rt);
  // Owners are compared apart from the hash, so the failure text shows whether the difference lies
  // in the panels.
  bool pan = true;
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 6; ++x)
      if (owner(panels, y, x) != owner(ref_panels, y, x)) pan = false;
  expect_self_test(f, depth2 && exited && rbrest && leftover == 0 && hash == ref_hash && pan, "SuiteK-CounterCutIn",
                   "depth2=" + flag(depth2) + " exited=" + flag(exited) + " leftover=" + num(leftover) +
                       " rbrest=" + flag(rbrest) + " hash=(" + num(ref_hash) + "," + num(hash) + ") pan=" + flag(pan));
}

// Finds the first tick on which the actor owns a panel in the target column and the first later
// tick on which it owns none there. If it held one from tick 60 to 499, steal_t would be 60 and
// revert_t 500.
void run_revert_sym_case(const Fixtures& f, const char* name, int actor, int32_t chip, int32_t other_x,
                         int32_t other_y, int32_t actor_x, int32_t actor_y, bool expect_revert) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 1000, 1000, 0xCA900u, 0);
  place(actor, actor_x, actor_y);
  place(1 - actor, other_x, other_y);
  give(rt, actor, {chip16(chip)});
  const int32_t col = target_column(actor);
  int steal_t = -1, revert_t = -1;
  for (int t = 0; t < kRevertTicks; ++t) {
    const uint32_t in = t == 0 ? kKeySelect : 0;
    step_combat_tick(rt, actor == 0 ? in : 0, actor == 1 ? in : 0);
    // One panel is enough to count as owning, so an AreaGrab is given back only when all three
    // rows are gone.
    const bool owns = owns_panel_in(snapshot_panels(rt), actor, col, col);
    if (steal_t < 0 && owns) steal_t = t;
    if (steal_t >= 0 && revert_t < 0 && t > steal_t && !owns) revert_t = t;
  }
  // Where no return is expected, the actor must still hold a panel of the column on each tick
  // after the steal, up to the end of the run.
  const bool ok = steal_t >= 0 && (expect_revert ? revert_t >= 0 : revert_t == -1);
  expect_self_test(f, ok, std::string("SuiteK-RevertSym-") + name,
                   "steal_t=" + num(steal_t) + " revert_t=" + num(revert_t) + " expect_revert=" + flag(expect_revert));
}

void revert_sym_cases(const Fixtures& f, const GrabChips& g) {
  struct Row {
    const char* name;
    int actor;
    int32_t chip, ox, oy, ax, ay;
    bool revert;
  };
  // In the "def" rows the actor stays at x 1 and must lose the column again. In the "att" rows it
  // is placed at x 3, further forward, and must keep it. The other side's position comes before
  // the actor's, as in the function called below.
  const Row rows[] = {
      {"P0_AG_def", 0, g.area_grab, 2, 1, 1, 1, true},  {"P1_AG_def", 1, g.area_grab, 2, 1, 1, 1, true},
      {"P0_PG_def", 0, g.panel_grab, 2, 0, 1, 1, true}, {"P1_PG_def", 1, g.panel_grab, 2, 0, 1, 1, true},
      {"P0_AG_att", 0, g.area_grab, 1, 1, 3, 1, false}, {"P1_AG_att", 1, g.area_grab, 1, 1, 3, 1, false},
  };
  for (const Row& r : rows) run_revert_sym_case(f, r.name, r.actor, r.chip, r.ox, r.oy, r.ax, r.ay, r.revert);
}

// The first strong Navi chip that stops time and, used by side 1 alone,
// hurts side 0 and leaves side 1 its own panel ahead; -1 when none does.
int32_t find_navi_counter(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  // The chip data is only a first filter; each chip that passes it is then played in a match of
  // its own, because the data alone does not show whether it hits.
  for (int32_t k = 2; k < f.probes.tip_count; ++k) {
    const int32_t tip = chip_record(rt, k);
    // The record test must come first, since the other tests read from that record.
    if (tip <= 0 || Tip_mark(rt, tip) != kNaviClass || freeze_value(rt, tip) <= 0 ||
        Tip_power(rt, tip) < kNaviCounterMinPower)
      continue;
    start_self_match(f, 1000, 1000, 0xCA940u, 0);
    give(rt, 1, {chip16(k)});
    for (int t = 0; t < kNaviTrialTicks; ++t) step_combat_tick(rt, 0, t == 0 ? kKeySelect : 0);
    const PanelSnapshot p = snapshot_panels(rt);
    // Row 1, column 3 is the panel side 0's PanelGrab aims at from the middle row. It has to come
    // through the counter unharmed, or the grab in the next case would have nothing to take.
    if (combat().sides[0].hp < 1000 && p[1][3][0] == 1 && p[1][3][1] >= 0) return k;
  }
  return -1;
}

// Side 0 uses PanelGrab on tick 0 and side 1 answers with the Navi on tick 2. Two things must
// hold: side 1 is back in pose 0 on each tick of the resume phase, and the interrupted grab still
// takes a panel.
void navi_counter_cases(const Fixtures& f, const GrabChips& g, int32_t navi) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 1000, 1000, 0xCA950u, 0);
  give(rt, 0, {chip16(g.panel_grab)});
  give(rt, 1, {chip16(navi)});
  const VyrCombatState& c = combat();
  bool saw_resume = false, idle_on_resume = true;
  for (int t = 0; t < kNaviCounterTicks; ++t) {
    step_combat_tick(rt, t == 0 ? kKeySelect : 0, t == 2 ? kKeySelect : 0);
    if (c.freeze_state != kPhaseResume) continue;
    // Without this flag a run that did not reach the resume phase would pass, as idle_on_resume
    // starts true.
    saw_resume = true;
    if (c.sides[1].ani_id != 0) idle_on_resume = false;
  }
  expect_self_test(f, saw_resume && idle_on_resume, "SuiteK-NaviCounterReappear",
                   "P1 did not restore idle pose immediately on TF_ROOT_RESUME");
  expect_self_test(f, owns_panel_in(snapshot_panels(rt), 0, 3, 5), "SuiteK-NaviCounterResume",
                   "PanelGrab swallowed after Navi counter tid=" + num(navi));
}

// Row 1 leaves room for a step up. The step starts on tick 0 and the chip is used on tick 1, while
// the step is under way, and the grab must still take a panel on the other half.
void mid_step_grabs(const Fixtures& f, const GrabChips& g) {
  DojaRuntime& rt = f.rt;
  const std::pair<const char*, int32_t> chips[] = {{"AreaGrab", g.area_grab}, {"PanelGrab", g.panel_grab}};
  for (int c = 0; c < 2; ++c)
    for (int actor = 0; actor < 2; ++actor) {
      start_self_match(f, 1000, 1000, 0xCA980u + static_cast<uint32_t>(10 * c + actor), 0);
      place_both(1, 1);
      give(rt, actor, {chip16(chips[c].second)});
      for (int t = 0; t < kMidStepTicks; ++t) {
        const uint32_t in = t == 0 ? kKeyUp : t == 1 ? kKeySelect : 0;
        step_combat_tick(rt, actor == 0 ? in : 0, actor == 1 ? in : 0);
      }
      const bool taken = actor == 0 ? owns_panel_in(snapshot_panels(rt), 0, 3, 5)
                                    : owns_panel_in(snapshot_panels(rt), 1, 0, 2);
      expect_self_test(f, taken, "SuiteK-MidStepGrab",
                       std::string(chips[c].first) + " swallowed mid-step for actor=" + num(actor));
    }
}

struct Summons {
  std::vector<int32_t> list;
  int32_t vorlund = -1, rvorlund = -1, giga = -1;
};

// A chip is a summon when its special value is not 0. The list holds them all, while the three
// single ids each keep the first that fits.
Summons discover_summons(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 1000, 1000, 0xCA9A0u, 0);
  Scratch probe(rt);
  Summons s;
  for (int32_t k = 2; k < f.probes.tip_count; ++k) {
    ChipInfo info;
    if (!lookup_chip_info(rt, k, info) || info.special == 0) continue;
    s.list.push_back(k);
    const int32_t tip = chip_record(rt, k);
    if (tip > 0 && Tip_act(rt, tip) > 0) {
      probe.set(Tip_act(rt, tip));
      // The chip's own attack names the attack it summons in work value 11, and work value 8 of
      // that second attack tells which Navi it is. The number is copied first because the next
      // set() overwrites the array.
      const int32_t navi = probe.work(11);
      if (navi > 0) {
        probe.set(navi);
        const int32_t kind = probe.work(8);
        if (s.vorlund < 0 && kind == kVorlundKind) s.vorlund = k;
        if (s.rvorlund < 0 && kind == kRVorlundKind) s.rvorlund = k;
      }
    }
    if (s.giga < 0 && tip > 0 && Tip_mark(rt, tip) == kGigaClass) s.giga = k;
  }
  return s;
}

// Uses each summon chip alone, looks once in the middle of the freeze and once on the tick it
// ends.
void standalone_summons(const Fixtures& f, const Summons& s) {
  DojaRuntime& rt = f.rt;
  for (size_t i = 0; i < s.list.size(); ++i) {
    const int32_t chip = s.list[i];
    start_self_match(f, 1000, 1000, 0xCA9B0u + static_cast<uint32_t>(i), 0);
    place_both(1, 1);
    give(rt, 0, {chip16(chip)});
    // One counter runs through both loops: ticks 0 to 39 lead to the hidden pose, and ticks 40 to
    // 249 are the time allowed for the return.
    int t = 0;
    for (; t < kSummonHideTicks; ++t) step_combat_tick(rt, t == 0 ? kKeySelect : 0, 0);
    // A reference, so each failure text shows the pose at the moment of its own check.
    const VyrSideContext& p0 = combat().sides[0];
    expect_self_test(f, posed(0, kHiddenPose) && has_active_attack(0), "SuiteK-SummonStandaloneHide",
                     "tid=" + num(chip) + " ani_id=" + num(p0.ani_id) + " joutai=" + num(p0.ani_lock) +
                         " active_ata=" + flag(has_active_attack(0)));
    bool returned = false;
    for (; t < kSummonReturnTicks && !returned; ++t) {
      step_combat_tick(rt, 0, 0);
      // The loop stops on the first tick without a freeze, so the pose and the attacks must
      // already be restored on that very tick.
      returned = combat().freeze_state == kPhaseNone;
    }
    expect_self_test(f, returned && posed(0, 0) && !has_active_attack(0), "SuiteK-SummonStandaloneRestore",
                     "tid=" + num(chip) + " returned=" + flag(returned) + " ani_id=" + num(p0.ani_id) +
                         " joutai=" + num(p0.ani_lock) + " active_ata=" + flag(has_active_attack(0)));
  }
}

// Side j summons and the other side d counters with its own summon. The order must be: d's Navi
// acts, both fighters come back, j's Navi acts, and nothing is left over. It is played for either
// attacker and for two starting poses of the defender.
void mutual_summon_chain(const Fixtures& f, int pair, const char* name, int32_t attacker_chip, int32_t defender_chip) {
  DojaRuntime& rt = f.rt;
  for (int j = 0; j < 2; ++j)
    for (int s = 0; s < 2; ++s) {
      const int d = 1 - j;
      start_self_match(f, 1000, 1000, 0xCA9E0u + static_cast<uint32_t>(8 * pair + 2 * j + s), 0);
      place_both(1, 1);
      VyrCombatState& c = combat();
      // The second round starts the defender in pose 1, so that a pose held before the counter
      // cannot survive it unnoticed.
      if (s == 1) c.sides[d].ani_lock = c.sides[d].ani_id = 1;
      give(rt, j, {chip16(attacker_chip)});
      give(rt, d, {chip16(defender_chip)});
      bool saw_c = false, ok_c = false, saw_rs = false, ok_rs = false, saw_rh = false, ok_rh = false;
      bool idle = false, ok_i = false;
      for (int t = 0; t < kChainTicks && !idle; ++t) {
        // The attacker presses on tick 0 and the defender on tick 2; the next line hands the two
        // keys to the sides they belong to.
        const uint32_t att = t == 0 ? kKeySelect : 0, def = t == 2 ? kKeySelect : 0;
        step_combat_tick(rt, j == 0 ? att : def, j == 0 ? def : att);
        // Each stage is judged on one exact timer value. A saw flag that stays 0 means the stage
        // was not reached, while saw 1 with ok 0 means it was reached in the wrong state.
        if (c.freeze_state == kPhaseStacked && stacked_ticks() == 25) {
          saw_c = true;
          ok_c = posed(d, kHiddenPose) && c.sides[j].ani_id != kHiddenPose && has_active_attack(d);
        } else if (c.freeze_state == kPhaseResume && root_ticks() == 1) {
          // Between the two summons both fighters must be seen in pose 0, with the defender's
          // attack gone.
          saw_rs = true;
          ok_rs = posed(0, 0) && posed(1, 0) && !has_active_attack(d);
        } else if (c.freeze_state == kPhaseResume && root_ticks() == 25) {
          // The mirror of the first stage: now the attacker is hidden and its own attack is live.
          saw_rh = true;
          ok_rh = posed(j, kHiddenPose) && c.sides[d].ani_id != kHiddenPose && has_active_attack(j);
        } else if (t >= 3 && c.freeze_state == kPhaseNone) {
          // Ends the loop. The branch waits for tick 3, after the defender's key on tick 2, so an
          // earlier tick without a freeze is not taken for the end.
          idle = true;
          ok_i = true;
          for (int k = 0; k < 2; ++k)
            if (c.sides[k].ani_id == kHiddenPose || c.sides[k].ani_lock == kHiddenPose || has_active_attack(k))
              ok_i = false;
        }
      }
      expect_self_test(f, saw_c && ok_c && saw_rs && ok_rs && saw_rh && ok_rh && idle && ok_i,
                       "SuiteK-MutualSummonChain",
                       std::string(name) + " att=" + num(j) + " pose=" + num(s) + " saw_c=" + flag(saw_c) +
                           " ok_c=" + flag(ok_c) + " saw_rs=" + flag(saw_rs) + " ok_rs=" + flag(ok_rs) +
                           " saw_rh=" + flag(saw_rh) + " ok_rh=" + flag(ok_rh) + " idle=" + flag(idle) +
                           " ok_i=" + flag(ok_i));
    }
}

}  // namespace

// Searches come before the cases that need their ids. Missing grabs or missing Vorlund chips end
// the suite at that point; a missing projectile, Navi counter or Giga chip is reported and costs
// its own case alone.
void vyr_pvp_suite_k(const Fixtures& f) {
  const GrabChips g = discover_grabs(f);
  if (g.panel_grab < 0 || g.area_grab < 0) {
    report_self_test_failure(f, "SuiteK-Discover",
                             "pg=" + num(g.panel_grab) + " ag=" + num(g.area_grab) + " proj=" + num(g.projectile));
    return;
  }
  // The last number is the fewest orbs wanted: one for PanelGrab, which takes one panel, and three
  // for AreaGrab, which takes a column of three.
  grab_case(f, "PanelGrab", g.panel_grab, 0, 0, 1);
  grab_case(f, "PanelGrab", g.panel_grab, 0, 1, 1);
  grab_case(f, "AreaGrab", g.area_grab, 1, 0, 3);
  grab_case(f, "AreaGrab", g.area_grab, 1, 1, 3);
  // The form these suites run on carries each chip the searches below look
  // for: a search that finds none fails the run rather than switching its
  // cases off unseen.
  if (g.projectile >= 0) {
    projectile_freeze(f, g);
  } else {
    report_self_test_failure(f, "SuiteK-ProjectileLookup",
                             "No plain projectile chip (no freeze, not bound, class <= 1) found");
  }
  counter_cut_in(f, g);
  revert_sym_cases(f, g);
  if (const int32_t navi = find_navi_counter(f); navi >= 0) {
    navi_counter_cases(f, g, navi);
  } else {
    report_self_test_failure(f, "SuiteK-NaviCounterLookup",
                             "No class-2 time-freeze chip of power >= 100 hurt P0 and kept P1's panel ahead");
  }
  mid_step_grabs(f, g);
  const Summons s = discover_summons(f);
  // Both Vorlund chips are needed, since the first chain plays one against the other.
  if (s.list.empty() || s.vorlund < 0 || s.rvorlund < 0) {
    report_self_test_failure(f, "SuiteK-DiscoverSummons",
                             "summons=" + num(static_cast<int64_t>(s.list.size())) + " vorlund=" + num(s.vorlund) +
                                 " rvorlund=" + num(s.rvorlund));
    return;
  }
  standalone_summons(f, s);
  mutual_summon_chain(f, 0, "Vorlund_vs_RVorlund", s.vorlund, s.rvorlund);
  if (s.giga >= 0) {
    // The pair number 1 moves the seeds on by 8, clear of the four that the first chain uses.
    mutual_summon_chain(f, 1, "Giga_vs_Vorlund", s.giga, s.vorlund);
  } else {
    report_self_test_failure(f, "SuiteK-GigaLookup", "No Giga-class summon chip found");
  }
}

}  // namespace vyr::VYR_NS::verify
