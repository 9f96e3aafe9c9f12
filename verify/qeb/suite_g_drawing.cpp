// Suite G, G4 to G8: a cut-in drawn in each player's view without changing
// the match, rollback repairing a mispredicted or missed cut-in without
// playing its sound twice, the cut-in effect's place in both views, and the
// Normal Buster firing pose of a side and of the opponent across rollback.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "games/common/jio.h"
#include "games/qeb/classes.h"
#include "games/qeb/statics.h"
#include "pvp/common/input_rings.h"
#include "pvp/qeb/render.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/screen_fixtures.h"
#include "verify/qeb/suite_g.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;

namespace {

uint32_t canvas_pixel(const DojaRuntime& rt, int32_t x, int32_t y) {
  const size_t i = static_cast<size_t>(y) * 240 + static_cast<size_t>(x);
  return i < rt.canvas.size() ? rt.canvas[i] : 0;
}

// The floor colour the dimming rule gives for the current freeze state,
// worked out from the combat state rather than taken from the renderer: a
// cut-in in progress darkens by its ticks, an unwind brightens back, and
// otherwise the plain freeze's curve holds.
uint32_t rule_dim_colour() {
  const CombatState& c = combat();
  if (c.tf_ticks != 0 && c.tf_run_side >= 0 && c.tf_unwind == 0)
    return dimming_rule_colour(std::min<int32_t>(c.tf_ticks, 3), 0);
  if (c.tf_unwind != 0) return unwind_rule_colour(c.tf_unwind_ticks);
  return freeze_rule_colour(sf_app_HvCanvas_stop_cnt, sf_app_HvCanvas_stop_len);
}

// White pixels of the banner band in columns x0..x1-1 after a render from
// `view`; the view is 0 again afterwards.
int32_t banner_white(const SuiteContext& ctx, int32_t view, int32_t x0, int32_t x1) {
  PvpMatchState& m = pvp_match();
  m.local_idx = view;
  render_pvp_combat_frame(ctx.rt, ctx.canvas);
  m.local_idx = 0;
  return count_white_pixels(ctx.rt, x0, x1, 66, 80);
}

void give_both(const SuiteContext& ctx, std::initializer_list<int32_t> hand0, std::initializer_list<int32_t> hand1) {
  test_give_side_chips(ctx, 0, hand0);
  test_give_side_chips(ctx, 1, hand1);
}

// A Vena stolen by AntiNavi shows its plain name to the victim: other white
// than the trap's banner as the opponent saw it in step 1, and the same
// white as the name the thief sees announced in its own half.
void g4_stolen_vena_unmasked(const SuiteContext& ctx, int32_t anti_navi, int32_t qmark) {
  DojaRuntime& rt = ctx.rt;
  PvpMatchState& m = pvp_match();
  setup_g_match(ctx, 500, 350);
  set_side_hp(ctx, 1, 500, 350);
  give_both(ctx, {kVenaChip}, {anti_navi});
  for (int32_t t = 0; t < 65; ++t) step_combat_tick(rt, ctx.canvas, 0, t == 0 ? kKeySelect : 0);
  const TfRecord& r1 = combat().tf[1];
  for (int32_t t = 0; t < 30; ++t) {
    step_combat_tick(rt, ctx.canvas, t == 0 ? kKeySelect : 0, 0);
    if (r1.tf_state != 2 || (r1.tf_flags & kTfFlagStolenAntiNavi) == 0) continue;
    m.local_idx = 0;
    const int32_t px = banner_white(ctx, 0, 120, 240);
    const int32_t own = banner_white(ctx, 1, 0, 120);
    check_pvp_test(ctx, px >= 1 && px != qmark && px == own, "SuiteG4-StolenAntiNaviUnmasked",
                   "Expected stolen Vena banner unmasked on P0 client, got px=" + num(px) + " qmark=" + num(qmark) +
                       " own=" + num(own));
    return;
  }
  report_pvp_test_failure(ctx, "SuiteG4-StolenAntiNaviReached", "Never reached kTfFlagStolenAntiNavi banner");
}

// The trap's cut-in on a Vena; the stacked Vena's resumption keeps the
// backdrop dark, the unwind brightens it over 4 ticks; the stolen Vena's
// banner.
void g4_trap_banners(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::AntiDmg, "SuiteG4-TrapBannersLookup") ||
      !require_witness_tip(ctx, Witness::AntiNavi, "SuiteG4-TrapBannersLookup"))
    return;
  const int32_t anti_dmg = witness(Witness::AntiDmg), anti_navi = witness(Witness::AntiNavi);
  DojaRuntime& rt = ctx.rt;
  setup_g_match(ctx, 500, 500);
  give_both(ctx, {kVenaChip}, {anti_dmg});
  for (int32_t t = 0; t < 4; ++t) step_combat_tick(rt, ctx.canvas, t == 0 ? kKeySelect : 0, t == 3 ? kKeySelect : 0);
  // No check of the trap banner's mask: it hides a name only for a chip
  // whose announcement mark (Delv's waza_mark) says so, and nothing in the
  // game fills those marks: every banner shows its name plain to both
  // sides. The opponent's view is still measured for step 3.
  const int32_t qmark = banner_white(ctx, 0, 120, 240);

  bool resume = false, bright = true;
  int32_t unwind_f = 0;
  for (int32_t i = 0; i < 200 && (sf_app_HvCanvas_stop_cnt > 0 || combat().tf_unwind != 0); ++i) {
    step_combat_tick(rt, ctx.canvas, 0, 0);
    if (tf_state(0) == 4 && combat().tf_unwind == 0) {
      const uint16_t before = compute_combat_state_hash(rt);
      render_pvp_combat_frame(rt, ctx.canvas);
      if (compute_combat_state_hash(rt) != before)
        report_pvp_test_failure(ctx, "SuiteG4-ReadOnlyResume", "render_pvp_combat_frame mutated hash on 3->4 resume");
      const uint32_t c = rule_dim_colour();
      if (canvas_pixel(rt, 120, 92) == c && ((c >> 16) & 0xFF) < 155) resume = true;
    }
    if (combat().tf_unwind != 0) {
      ++unwind_f;
      render_pvp_combat_frame(rt, ctx.canvas);
      if (canvas_pixel(rt, 120, 92) != unwind_rule_colour(combat().tf_unwind_ticks)) bright = false;
    }
  }
  check_pvp_test(ctx, resume && bright && unwind_f == 4, "SuiteG4-BackdropUnwind",
                 "Expected continuous dark 3->4 resume + 4-tick unwind brighten curve, got resume=" + num(resume) +
                     " bright=" + num(bright) + " unwind_f=" + num(unwind_f));
  g4_stolen_vena_unmasked(ctx, anti_navi, qmark);
}

// Swapping who starts and who cuts in, with the turn parity swapped too,
// swaps the HPs exactly.
void g4_mirror(const SuiteContext& ctx) {
  setup_g_match(ctx, 500, 500);
  give_both(ctx, {kVenaChip}, {kVenaChip});
  cut_in_loop(ctx, 200);
  const int32_t a0 = hp(0), a1 = hp(1);
  setup_g_match(ctx, 500, 500);
  combat().combat_turn = 1;
  give_both(ctx, {kVenaChip}, {kVenaChip});
  cut_in_loop(ctx, 200, {}, 3, 0);
  const int32_t b0 = hp(0), b1 = hp(1);
  check_pvp_test(ctx, b0 == a1 && b1 == a0, "SuiteG4-CutInMirrorSym",
                 "Cut-in mirror asymmetry: A(" + num(a0) + "," + num(a1) + ") vs B(" + num(b0) + "," + num(b1) + ")");
}

// What a run's end is compared by.
struct RunEnd {
  uint16_t hash = 0;
  int32_t hp0 = 0, hp1 = 0;
  bool operator==(const RunEnd&) const = default;
};
RunEnd run_end(DojaRuntime& rt) { return {compute_combat_state_hash(rt), hp(0), hp(1)}; }

// A fresh Vena duel with empty rings, the sounds queued.
void g5_duel(const SuiteContext& ctx) {
  setup_g_match(ctx, 500, 500);
  sf_app_HvCanvas_snd_lv = 0;
  test_clear_rollback_rings();
  give_both(ctx, {kVenaChip}, {kVenaChip});
}

// Cut-in sounds (entry 23) the dedup slot of turn 3 holds for turn 3.
int32_t turn3_cut_in_sounds() {
  const SoundDedupSlot& s = pvp_match().sound_dedup[tovra::pvp::slot_index(3)];
  if (s.turn != 3) return 0;
  return static_cast<int32_t>(std::count(s.ids, s.ids + std::min<int>(s.count, 8), 23));
}

// Replaying from slot 3 with the real inputs removes a mispredicted cut-in
// and adds a missed one, as if the real inputs were known from the start;
// the cut-in sound is queued once for turn 3 however often it is run.
void g5_rollback(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  const int32_t volume = sf_app_HvCanvas_snd_lv;
  // Ticks from..end-1; each saves its slot first unless `predicted` is -1.
  auto run = [&](uint32_t from, uint32_t end, auto mask0, auto mask1, int predicted) {
    for (uint32_t t = from; t < end; ++t) {
      if (predicted >= 0) save_rollback_slot_at(rt, t, mask0(t), mask1(t), static_cast<uint8_t>(predicted));
      step_combat_tick(rt, ctx.canvas, mask0(t), mask1(t));
    }
  };
  auto on = [](uint32_t at) { return [at](uint32_t t) { return t == at ? kKeySelect : 0u; }; };
  auto none = [](uint32_t) { return 0u; };

  g5_duel(ctx);
  run(0, 160, on(0), none, -1);
  const RunEnd without = run_end(rt);
  g5_duel(ctx);
  run(0, 18, on(0), on(3), 1);
  if (!restore_rollback_slot_at(rt, 3)) {
    report_pvp_test_failure(ctx, "SuiteG5-MispredRestore", "Failed to restore rollback slot 3");
  } else {
    run(3, 160, none, none, 0);
    check_pvp_test(ctx, run_end(rt) == without, "SuiteG5-MispredCutInMismatch",
                   "Mispredicted cut-in rollback diverged from canonical state");
  }

  g5_duel(ctx);
  run(0, 180, on(0), on(3), -1);
  const RunEnd with = run_end(rt);
  g5_duel(ctx);
  run(0, 18, on(0), none, 1);
  const bool pre23 = turn3_cut_in_sounds() >= 1;
  if (!restore_rollback_slot_at(rt, 3)) {
    report_pvp_test_failure(ctx, "SuiteG5-MissedRestore", "Failed to restore rollback slot 3");
  } else {
    run(3, 4, none, on(3), 0);
    const int32_t c1 = turn3_cut_in_sounds();
    int32_t c2 = -1;
    if (restore_rollback_slot_at(rt, 3)) {
      run(3, 4, none, on(3), 0);
      c2 = turn3_cut_in_sounds();
    }
    run(4, 180, none, none, 0);
    check_pvp_test(ctx, !pre23 && c1 == 1 && c2 == 1 && run_end(rt) == with, "SuiteG5-MissedCutInAndSeDedup",
                   "Missed cut-in rollback / SE dedup failed: pre23=" + num(pre23) + " c1=" + num(c1) +
                       " c2=" + num(c2));
  }
  sf_app_HvCanvas_snd_lv = volume;
}

std::string hud(const HudMeasurement& h) { return num(h.left) + "," + num(h.right) + "," + num(h.centre); }
bool blank(const HudMeasurement& h) { return h.left == 0 && h.right == 0 && h.centre == 0; }
// The effect in the left box only, starting at its first column.
bool left_only(const HudMeasurement& h) { return h.left >= 1000 && h.right == 0 && h.centre == 0 && h.left_min_x == 36; }
bool right_only(const HudMeasurement& h) {
  return h.right >= 1000 && h.left == 0 && h.centre == 0 && h.right_min_x == 156;
}

// The cut-in effect: never on a side's own first announcement, in the box of
// the side cut in on in each view (mirrored between the views), shaking by 2
// pixels on the second banner frame, gone by banner frame 9.
void g6_cut_in_effect(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  setup_g_match(ctx, 500, 500);
  give_both(ctx, {kVenaChip, kVenaChip}, {kVenaChip});
  bool ok = true;
  bool seen[5] = {};
  HudMeasurement r0, r1, c0, c1, s0, unused, d0, d1, e0, e1;
  const TfRecord& p0 = combat().tf[0];
  const TfRecord& p1 = combat().tf[1];
  for (int32_t t = 0; t < 24; ++t) {
    step_combat_tick(rt, ctx.canvas, t == 0 || t == 6 ? kKeySelect : 0, t == 3 ? kKeySelect : 0);
    const bool cut0 = (p0.tf_flags & kTfFlagCutIn) != 0, cut1 = (p1.tf_flags & kTfFlagCutIn) != 0;
    const int32_t stop = sf_app_HvCanvas_stop_cnt;
    if (t == 1 && p0.tf_state == 2 && !cut0) {
      test_render_orient_readonly(ctx, r0, r1, ok);
      seen[0] = true;
    } else if (t == 3 && cut1 && p1.tf_cnt == 1) {
      test_render_orient_readonly(ctx, c0, c1, ok);
      seen[1] = true;
    } else if (t == 4 && cut1 && p1.tf_cnt == 2) {
      test_render_orient_readonly(ctx, s0, unused, ok);
      seen[2] = true;
    } else if (t == 6 && cut0 && p0.tf_cnt == 1) {
      test_render_orient_readonly(ctx, d0, d1, ok);
      seen[3] = true;
    } else if (t == 14 && cut0 && p0.tf_state == 2 && p0.tf_cnt == 9 && stop >= 2 && stop <= 14) {
      test_render_orient_readonly(ctx, e0, e1, ok);
      seen[4] = true;
    }
  }
  const bool all_seen = std::all_of(std::begin(seen), std::end(seen), [](bool b) { return b; });
  const bool holds = blank(r0) && blank(r1) && left_only(c0) && right_only(c1) && s0.left == c0.left &&
                     s0.left_min_x == 38 && right_only(d0) && left_only(d1) && blank(e0) && blank(e1);
  std::string saw;
  for (bool b : seen) saw += b ? '1' : '0';
  check_pvp_test(ctx, ok && all_seen && holds, "SuiteG6-CutInFxRender",
                 "Native cut-in !! VFX check failed: hash_ok=" + num(ok) + " saw=" + saw + " root0=(" + hud(r0) + ")" +
                     " c1_loc0=(" + num(c0.left) + "@" + num(c0.left_min_x) + "," + num(c0.right) + "," +
                     num(c0.centre) + ")" + " c1_loc1=(" + num(c1.left) + "," + num(c1.right) + "@" +
                     num(c1.right_min_x) + "," + num(c1.centre) + ")" + " shake0=(" + num(s0.left) + "@" +
                     num(s0.left_min_x) + ")" + " c2_loc0=(" + num(d0.left) + "," + num(d0.right) + "@" +
                     num(d0.right_min_x) + "," + num(d0.centre) + ")" + " c2_loc1=(" + num(d1.left) + "@" +
                     num(d1.left_min_x) + "," + num(d1.right) + "," + num(d1.centre) + ")" + " exp0=(" + hud(e0) + ")");
}

// A side's Normal Buster shot: a firing pose unlike the idle one, back to
// idle a tick later, drawn and mirrored without changing the hash, and
// reproduced exactly after a rollback.
void g7_buster_pose(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  PvpMatchState& m = pvp_match();
  setup_g_match(ctx, 500, 500);
  bool ok = true;
  step_combat_tick(rt, ctx.canvas, 0, 0);
  const std::vector<uint32_t> a0 = capture_side_sprite(ctx, 0, false, ok), a1 = capture_side_sprite(ctx, 1, true, ok);
  step_combat_tick(rt, ctx.canvas, kKeyBuster, kKeyBuster);
  const uint32_t t = combat().combat_turn;
  save_rollback_slot_at(rt, t, 0, 0, 0);
  step_combat_tick(rt, ctx.canvas, 0, 0);
  const int32_t j0 = combat().sides[0].joutai, j1 = combat().sides[1].joutai;
  const int32_t ani = combat().sides[0].pose_frames;
  const int32_t delv = combat().sides[0].delv;
  const int32_t f1 = delv > 0 ? *tovra::field_i32(rt, delv, 1) : -1;
  const std::vector<uint32_t> b0 = capture_side_sprite(ctx, 0, false, ok), b1 = capture_side_sprite(ctx, 1, true, ok);
  const size_t diff0 = count_int_differences(a0, b0), diff1 = count_int_differences(a1, b1);

  const uint16_t h = compute_combat_state_hash(rt);
  ensure_board_orient(rt, 0);
  const uint16_t h1 = compute_combat_state_hash(rt);
  ensure_board_orient(rt, 1);
  const uint16_t h2 = compute_combat_state_hash(rt);
  ensure_board_orient(rt, 0);
  const int32_t view = m.local_idx;
  m.local_idx = 0;
  render_pvp_combat_frame(rt, ctx.canvas);
  const uint16_t h3 = compute_combat_state_hash(rt);
  m.local_idx = 1;
  render_pvp_combat_frame(rt, ctx.canvas);
  const uint16_t h4 = compute_combat_state_hash(rt);
  m.local_idx = view;

  step_combat_tick(rt, ctx.canvas, 0, 0);
  const int32_t k0 = combat().sides[0].joutai, k1 = combat().sides[1].joutai;
  const bool rb = restore_rollback_slot_at(rt, t);
  if (rb) step_combat_tick(rt, ctx.canvas, 0, 0);
  const uint16_t h5 = compute_combat_state_hash(rt);
  const std::vector<uint32_t> c0 = capture_side_sprite(ctx, 0, false, ok), c1 = capture_side_sprite(ctx, 1, true, ok);
  const bool same_hashes = h1 == h && h2 == h && h3 == h && h4 == h && h5 == h;
  check_pvp_test(ctx,
                 ok && j0 != 0 && j1 != 0 && ani == 1 && f1 == 0 && diff0 >= 1 && diff1 >= 1 && same_hashes && k0 == 0 &&
                     k1 == 0 && rb && c0 == b0 && c1 == b1,
                 "SuiteG7-BusterFiringPose",
                 "Normal Buster firing pose check failed: ro=" + num(ok) + " b_jou=(" + num(j0) + "," + num(j1) + ")" +
                     " b_ani0=" + num(ani) + " b_f1_0=" + num(f1) + " diff=(" + num(diff0) + "," + num(diff1) + ")" +
                     " h=(" + num(h) + "," + num(h1) + "," + num(h2) + "," + num(h3) + "," + num(h4) + "," + num(h5) +
                     ")" + " c_jou=(" + num(k0) + "," + num(k1) + ")" + " rb_ok=" + num(rb) + " px_eq=(" +
                     num(c0 == b0) + "," + num(c1 == b1) + ")");
}

// The opponent's Normal Buster seen from P0: its pose and muzzle drawn in
// sync, a predicted-but-wrong shot undone by rollback without a pending shot
// left, and a move after a rolled-back shot as if the shot never was.
void g8_opponent_buster(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  PvpMatchState& m = pvp_match();
  const int32_t view = m.local_idx;
  auto tick = [&](uint32_t p1) { step_combat_tick(rt, ctx.canvas, 0, p1); };
  auto render = [&] { render_pvp_combat_frame(rt, ctx.canvas); };

  setup_default_combat(ctx);
  m.local_idx = 0;
  tick(0);
  const std::vector<uint32_t> r0 = capture_render_rows(ctx);
  tick(kKeyBuster);
  render();
  tick(0);
  const std::vector<uint32_t> r1 = capture_render_rows(ctx);
  bool found = false;
  std::vector<uint32_t> r2;
  const int32_t ata = combat().sides[1].ata;
  for (int32_t i = 0; i < std::min<int32_t>(30, length_or_0(rt, ata)) && !found; ++i) {
    const int32_t a = tovra::games::at(rt, ata, i);
    if (a <= 0) continue;
    int32_t& armed = *tovra::field_i32(rt, a, 38);
    if (armed == 0 || *tovra::field_i32(rt, a, 1) != 0 || *tovra::field_i32(rt, a, 39) != 0) continue;
    found = true;
    const int32_t kept = armed;
    armed = 0;
    r2 = capture_render_rows(ctx);
    *tovra::field_i32(rt, a, 38) = kept;
  }
  const size_t sync_diff = count_int_mismatches(r1, r0);
  const size_t muzzle_diff = found ? count_int_mismatches(r1, r2) : 0;
  const size_t pose_diff = found ? count_int_mismatches(r2, r0) : 0;

  // A shot fired, its slot saved with a second shot predicted, and that
  // prediction run; the slot's turn.
  auto predict_second_shot = [&] {
    setup_default_combat(ctx);
    m.local_idx = 0;
    tick(0);
    render();
    tick(kKeyBuster);
    render();
    const uint32_t turn = combat().combat_turn;
    save_rollback_slot_at(rt, turn, 0, kKeyBuster, 1);
    tick(kKeyBuster);
    return turn;
  };
  const uint32_t t = predict_second_shot();
  const std::vector<uint32_t> mis = capture_render_rows(ctx);
  const bool rb1 = restore_rollback_slot_at(rt, t);
  if (rb1) {
    tick(0);
    tick(0);
  }
  const int32_t j = combat().sides[1].joutai;
  const bool pend = side_has_pending_attack(ctx, 1);
  const std::vector<uint32_t> x1 = capture_render_rows(ctx);
  tick(0);
  const std::vector<uint32_t> x2 = capture_render_rows(ctx);

  setup_default_combat(ctx);
  m.local_idx = 0;
  for (uint32_t p1 : {0u, kKeyBuster, 0u, 0u, kKeyRight}) tick(p1);
  const uint16_t ha = compute_combat_state_hash(rt);

  setup_default_combat(ctx);
  m.local_idx = 0;
  for (uint32_t p1 : {0u, 0u, 0u, 0u, kKeyRight}) tick(p1);
  const std::vector<uint32_t> rm = capture_render_rows(ctx);

  const uint32_t u = predict_second_shot();
  render();
  tick(kKeyBuster);
  render();
  const bool rb2 = restore_rollback_slot_at(rt, u);
  if (rb2)
    for (uint32_t p1 : {0u, 0u, kKeyRight}) tick(p1);
  const int32_t mv = combat().sides[1].move_flg;
  const std::vector<uint32_t> rb = capture_render_rows(ctx);
  const uint16_t hb = compute_combat_state_hash(rt);
  const size_t mism = count_int_mismatches(rb, rm);
  m.local_idx = view;

  const bool mispred_diff = mis != r1;
  check_pvp_test(ctx,
                 found && sync_diff >= 1 && pose_diff >= 1 && muzzle_diff >= 1 && mispred_diff && rb1 && j == 0 && !pend &&
                     x1 == r1 && x2 == r0 && rb2 && mv != 0 && mism >= 1 && hb == ha,
                 "SuiteG8-OpponentRollbackBusterPoseAndMuzzle",
                 "Opponent rollback Normal Buster check failed: ata=" + num(found) + " sync_diff=" + num(sync_diff) +
                     " pose_diff=" + num(pose_diff) + " muzzle_diff=" + num(muzzle_diff) +
                     " mispred_diff=" + num(mispred_diff) + " rb1=(" + num(rb1) + "," + num(j) + "," + num(pend) + "," +
                     num(x1 == r1) + "," + num(x2 == r0) + ")" + " rb2=(" + num(rb2) + "," + num(mv) + "," +
                     num(mism) + ",h=" + num(hb) + "/" + num(ha) + ")");
}

}  // namespace

void run_suite_g_drawing(const SuiteContext& ctx) {
  g4_trap_banners(ctx);
  g4_mirror(ctx);
  g5_rollback(ctx);
  g6_cut_in_effect(ctx);
  g7_buster_pose(ctx);
  g8_opponent_buster(ctx);
}

}  // namespace qeb::QEB_NS::verify
