// Suite B: the chip a side uses without freezing time shows on the
// opponent's screen for 16 ticks: who sets it, what it holds, where it is
// drawn, how it counts down, that a rollback restores it exactly, and that
// a time freeze clears it.
#include "games/common/jio.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/render.h"
#include "verify/qeb/screen_fixtures.h"
#include "verify/qeb/suite_b_groups.h"

namespace qeb::QEB_NS::verify::suite_b {

namespace {

// The pixel rows in which the chip's name and power are looked for.
constexpr int32_t kStripTop = 66, kStripBottom = 80;

// The leftmost columns start at 9999, beyond the 240-pixel width, so a colour that was not found
// does not pass for one at the left edge.
struct Pixels {
  int32_t white = 0, yellow = 0, white_min_x = 9999, yellow_min_x = 9999;
};
Pixels strip_pixels(const SuiteContext& ctx, int32_t x0, int32_t x1) {
  Pixels p;
  count_white_yellow_pixels(ctx.rt, x0, x1, kStripTop, kStripBottom, p.white, p.yellow, p.white_min_x, p.yellow_min_x);
  return p;
}
// Side 1's chip is expected in the right half of side 0's screen, so the left half serves as the
// counter-check.
Pixels right_half(const SuiteContext& ctx) { return strip_pixels(ctx, 120, 240); }
Pixels left_half(const SuiteContext& ctx) { return strip_pixels(ctx, 0, 120); }

// Leaves local_idx at `view`. A caller that draws side 1's view has to set it back to 0 before
// going on.
void render_view(const SuiteContext& ctx, int32_t view) {
  pvp_match().local_idx = view;
  render_pvp_combat_frame(ctx.rt, ctx.canvas);
}

// Both parts must be cleared: a count of 0 with a chip id left behind is not an empty record, and
// -1 is the id that stands for no chip.
bool record_empty(const SideContext& s) { return s.nondim_ticks == 0 && s.nondim_tip == -1; }

void match_on_row2(const SuiteContext& ctx) {
  fresh_match(ctx);
  test_move_both_to_row2(ctx);
}

// Holds the buster to the same record the chips use: neither a tap nor a charged shot may fill it,
// and nothing may be drawn for them.
void buster_does_not_count(const SuiteContext& ctx) {
  match_on_row2(ctx);
  tick_side(ctx, 1, kBuster);
  // A record lasts 16 ticks, so one set by the tap would still be standing after five idle ticks.
  idle_ticks(ctx, 5);
  check_pvp_test(ctx, record_empty(side_of(1)), "SuiteB-NonDimBusterTap",
                 "Buster tap must not trigger opponent non-dimming HUD");
  // Holds the key for 22 ticks; the idle tick after it is the release that lets the shot go.
  for (int32_t t = 0; t < 22; ++t) tick_side(ctx, 1, kBuster);
  idle_ticks(ctx, 1);
  check_pvp_test(ctx, record_empty(side_of(1)), "SuiteB-NonDimChargeShot",
                 "Charge Shot must not trigger opponent non-dimming HUD");
  render_view(ctx, 0);
  const Pixels r = right_half(ctx);
  // This also shows that the strip has no white or yellow of its own in this scene, without which
  // the pixel counts for the Cannon would prove little.
  check_pvp_test(ctx, r.white == 0 && r.yellow == 0, "SuiteB-NonDimBusterPixels",
                 "Expected 0 white/yellow HUD pixels after Buster/Charge, got w=" + num(r.white) + " y=" + num(r.yellow));
}

// Steps 2 to 8: one Cannon's record, its drawing, countdown and rollback.
void cannon_record(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  PvpMatchState& m = pvp_match();
  match_on_row2(ctx);
  // The +10 chip joins the hand only if this build has one. Otherwise the Cannon goes alone and
  // the expected bonus is 0 instead of 10.
  const bool plus = witness(Witness::AtkPlus10) >= 0;
  test_give_side_chips(ctx, 1, plus ? std::vector<int32_t>{kCannon, witness(Witness::AtkPlus10)}
                                    : std::vector<int32_t>{kCannon});
  tick_side(ctx, 1, kKeySelect);
  {
    const SideContext& s = side_of(1);
    // The tick that uses the chip leaves the full 16; the countdown starts with the next one.
    // Power and bonus are kept apart, 40 and 10, not summed to 50.
    const bool ok = s.nondim_tip == kCannon && s.nondim_power == 40 && s.nondim_bonus == (plus ? 10 : 0) &&
                    s.nondim_ticks == 16;
    check_pvp_test(ctx, ok, "SuiteB-NonDimCannonState",
                   "Unexpected Cannon state: id=" + num(s.nondim_tip) + " base=" + num(s.nondim_power) +
                       " plus=" + num(s.nondim_bonus) + " ticks=" + num(s.nondim_ticks));
  }

  ensure_board_orient(rt, 0);
  // This hash is the reference for the rest of the function: the mirrored board, the render and
  // the later rollback must all come back to it.
  const uint16_t h = compute_combat_state_hash(rt);
  ensure_board_orient(rt, 1);
  const uint16_t h_mirrored = compute_combat_state_hash(rt);
  // The board goes back to side 0's view before anything is drawn or stepped.
  ensure_board_orient(rt, 0);
  check_pvp_test(ctx, h_mirrored == h, "SuiteB-NonDimOrientHash", "Hash mismatch across board_orient 0 vs 1");
  render_view(ctx, 0);
  check_pvp_test(ctx, compute_combat_state_hash(rt) == h, "SuiteB-NonDimRenderReadOnly",
                 "render_pvp_combat_frame mutated combat state hash");

  {
    const Pixels r = right_half(ctx), l = left_half(ctx);
    // White is the name and yellow the number, so white must begin further left. Side 0 sees them
    // on the right and nothing on the left.
    const bool ok = r.white >= 1 && r.yellow >= 1 && r.white_min_x < r.yellow_min_x && l.white == 0 && l.yellow == 0;
    check_pvp_test(ctx, ok, "SuiteB-NonDimP0Render",
                   "Unexpected P0 HUD pixels: right(w=" + num(r.white) + ",y=" + num(r.yellow) +
                       ",mwx=" + num(r.white_min_x) + ",myx=" + num(r.yellow_min_x) + ") left(w=" + num(l.white) +
                       ",y=" + num(l.yellow) + ")");
  }
  render_view(ctx, 1);
  {
    const Pixels w = strip_pixels(ctx, 0, 240);
    // The user's own screen shows nothing, so here the full width is searched.
    check_pvp_test(ctx, w.white == 0 && w.yellow == 0, "SuiteB-NonDimP1Render",
                   "P1 (chip user) should see 0 opp HUD pixels, got w=" + num(w.white) + " y=" + num(w.yellow));
  }
  m.local_idx = 0;

  // The slot is saved with the record at its full 16 ticks, before the countdown uses it up. The
  // hash checks above rely on this being the same state as the one behind h.
  const uint32_t turn = m.combat.combat_turn;
  save_rollback_slot_at(rt, turn, 0, 0, 0);

  // After idle tick j the count must be 16 - j: 15 after the first, 1 after the fifteenth. The
  // sixteenth is checked apart because it must clear the chip id as well.
  for (int32_t j = 1; j <= 15; ++j) {
    idle_ticks(ctx, 1);
    if (side_of(1).nondim_ticks != 16 - j) {
      report_pvp_test_failure(ctx, "SuiteB-NonDimCountdown",
                              "Expected nondim_ticks=" + num(16 - j) + " at step " + num(j) + ", got " +
                                  num(side_of(1).nondim_ticks));
      break;
    }
  }
  idle_ticks(ctx, 1);
  check_pvp_test(ctx, record_empty(side_of(1)), "SuiteB-NonDimExpire",
                 "Expected clear on tick 16, got ticks=" + num(side_of(1).nondim_ticks) +
                     " id=" + num(side_of(1).nondim_tip));

  // Without the restored slot the state is still the expired one, and the comparison below would
  // only add a second failure for the same cause.
  if (!restore_rollback_slot_at(rt, turn)) {
    report_pvp_test_failure(ctx, "SuiteB-NonDimRollback", "restore_rollback_slot failed");
    return;
  }
  const SideContext& s = side_of(1);
  // The hash ties the whole combat state to the moment of the save, while the two fields show
  // directly that an expired record came back.
  check_pvp_test(ctx, s.nondim_ticks == 16 && s.nondim_tip == kCannon && compute_combat_state_hash(rt) == h,
                 "SuiteB-NonDimRollbackState", "Rollback did not restore exact nondim_ticks==16 & hash");
}

// Ice (panel state 5) on the panel above `side`, in that side's view: a
// step up onto it slides on to the next row.
void ice_ahead_up(const SuiteContext& ctx, int side) {
  DojaRuntime& rt = ctx.rt;
  // The panel array is indexed by row, then column, of the view the board is turned to, so it must
  // face `side` before that side's own position can be used. The side must not stand in row 0,
  // since the row above is pos_y - 1.
  ensure_board_orient(rt, side);
  const SideContext& s = side_of(side);
  HvCanvas::PanelSet(rt, tovra::games::at(rt, sf_app_HvCanvas_panel, s.pos_y - 1, s.pos_x), 5, 0);
  ensure_board_orient(rt, 0);
}

// A chip pressed during a movement shows only once the buffered use fires.
// The step lands on ice, so the slide carries the move past the first idle
// tick with the chip still buffered: the tick that must not show it yet.
void buffered_chip(const SuiteContext& ctx) {
  match_on_row2(ctx);
  ice_ahead_up(ctx, 1);
  test_give_side_chips(ctx, 1, {kCannon});
  tick_side(ctx, 1, kKeyUp);
  tick_side(ctx, 1, kKeySelect);
  // A reference, not a copy: the loop below reads the live values after each tick through it.
  const SideContext& s = side_of(1);
  // tmp_ata holds the buffered chip and is negative when there is none. If the press was not
  // buffered, the rest has nothing to observe.
  if (!(s.tmp_ata >= 0 && s.nondim_ticks == 0)) {
    report_pvp_test_failure(ctx, "SuiteB-NonDimBufferedPending",
                            "Expected buffered tmp_ata>=0 and nondim_ticks==0 during movement, got tmp_ata=" +
                                num(s.tmp_ata) + " ticks=" + num(s.nondim_ticks));
    return;
  }
  bool passed = false;
  int32_t pending_ticks = 0;
  for (int32_t t = 0; t < 20; ++t) {
    idle_ticks(ctx, 1);
    // On the tick the buffer empties, the record must already be full. A record that came one tick
    // later would fail.
    if (s.tmp_ata < 0) {
      passed = s.nondim_ticks == 16 && s.nondim_tip == kCannon;
      break;
    }
    ++pending_ticks;
    // Leaving the loop here keeps `passed` false, so an early record also fails the fire check
    // below.
    if (s.nondim_ticks != 0) {
      report_pvp_test_failure(ctx, "SuiteB-NonDimBufferedEarly", "nondim_ticks became >0 before tmp_ata cleared");
      break;
    }
  }
  check_pvp_test(ctx, passed, "SuiteB-NonDimBufferedFire",
                 "Expected buffered chip to set nondim_ticks==16 when movement completed");
  // Without an idle tick that kept the chip buffered the early case was
  // never put to the test.
  check_pvp_test(ctx, pending_ticks > 0, "SuiteB-NonDimBufferedSetup",
                 "Expected the slide on ice to keep the buffered chip pending for an idle tick, but it fired on the first");
}

// The first support chip (kind 3) whose technique does not freeze time and
// which has a name; -1 when none.
int32_t find_support_chip(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  const int32_t tips = sf_app_HvCanvas_tip, wazas = sf_app_HvCanvas_tbl_d;
  const int32_t n = length_or_0(rt, tips), nw = length_or_0(rt, wazas);
  if (n == 0 || nw == 0) return -1;
  for (int32_t id = 2; id < n; ++id) {
    const int32_t tip = tovra::games::at(rt, tips, id);
    if (tip <= 0 || *tovra::field_i32(rt, tip, 1) != 3) continue;
    // Field 8 is the chip's index into the technique table. It is range-checked before use, and a
    // chip without a valid technique is passed over.
    const int32_t w = *tovra::field_i32(rt, tip, 8);
    if (w < 0 || w >= nw) continue;
    const int32_t waza = tovra::games::at(rt, wazas, w);
    // A nonzero field 11 marks a technique that freezes time, and such a chip would leave no
    // record to look at.
    if (waza <= 0 || *tovra::field_i32(rt, waza, 11) != 0) continue;
    // The name is required because the caller expects white pixels, which a chip without one would
    // not draw.
    if (*tovra::field_i32(rt, tip, 9) >= 1) return id;
  }
  return -1;
}

void support_chip(const SuiteContext& ctx) {
  match_on_row2(ctx);
  const int32_t chip = find_support_chip(ctx);
  if (chip < 0) {
    report_pvp_test_failure(ctx, "SuiteB-NonDimSupportLookup",
                            "Could not locate non-dimming support chip (t_kind==3, waza.field_11==0)");
    return;
  }
  test_give_side_chips(ctx, 1, {chip});
  tick_side(ctx, 1, kKeySelect);
  const SideContext& s = side_of(1);
  // A support chip has no attack power, and -1 says so. That is why the drawing check wants the
  // name in white but no yellow number at all.
  check_pvp_test(ctx, s.nondim_tip == chip && s.nondim_power == -1 && s.nondim_ticks == 16,
                 "SuiteB-NonDimSupportState",
                 "Unexpected support state: id=" + num(s.nondim_tip) + " base=" + num(s.nondim_power) +
                     " ticks=" + num(s.nondim_ticks));
  render_view(ctx, 0);
  const Pixels r = right_half(ctx);
  check_pvp_test(ctx, r.white >= 1 && r.yellow == 0, "SuiteB-NonDimSupportPixels",
                 "Expected >0 white and 0 yellow HUD pixels for support chip, got w=" + num(r.white) +
                     " y=" + num(r.yellow));
}

void time_freeze(const SuiteContext& ctx) {
  // AreaGrab is preferred as the chip that freezes time; the navi chip takes its place in a build
  // without it.
  const int32_t dimming = witness(Witness::AreaGrab) >= 0 ? witness(Witness::AreaGrab) : kNaviChip;
  match_on_row2(ctx);
  test_give_side_chips(ctx, 1, {kCannon});
  test_give_side_chips(ctx, 0, {dimming});
  // Side 1's record must be live when the freeze begins. One tick later it would have 15 ticks
  // left, so an empty record can only come from the freeze and not from the countdown.
  tick_side(ctx, 1, kKeySelect);
  if (side_of(1).nondim_ticks != 16) {
    report_pvp_test_failure(ctx, "SuiteB-NonDimTfSetup", "Expected P1 nondim_ticks==16 before Time-Freeze");
  } else {
    tick_side(ctx, 0, kKeySelect);
    check_pvp_test(ctx, sf_app_HvCanvas_stop_cnt != 0 && record_empty(side_of(0)) && record_empty(side_of(1)),
                   "SuiteB-NonDimTfImmediateClear", "Expected Time-Freeze to immediately clear nondim HUD on both sides");
    // Waits out the freeze, but for 120 ticks at most. If it is still running then, the check
    // below fails on stop_cnt.
    for (int32_t t = 0; t < 120 && sf_app_HvCanvas_stop_cnt > 0; ++t) idle_ticks(ctx, 1);
    check_pvp_test(ctx, sf_app_HvCanvas_stop_cnt == 0 && side_of(0).nondim_ticks == 0 && side_of(1).nondim_ticks == 0,
                   "SuiteB-NonDimTfPostClear", "Expected nondim_ticks==0 after Time-Freeze finishes");
  }

  // The opposite case in a new match: no Cannon comes first, so the record stays empty only if the
  // freezing chip itself does not fill it.
  match_on_row2(ctx);
  test_give_side_chips(ctx, 1, {dimming});
  tick_side(ctx, 1, kKeySelect);
  check_pvp_test(ctx, record_empty(side_of(1)), "SuiteB-NonDimDimExclusion",
                 "Dimming chip must not populate nondim HUD");
}

}  // namespace

// Each step sets up its own match, so one that returns early does not keep the next from running.
void non_dimming_hud(const SuiteContext& ctx) {
  buster_does_not_count(ctx);
  cannon_record(ctx);
  buffered_chip(ctx);
  support_chip(ctx);
  time_freeze(ctx);
}

}  // namespace qeb::QEB_NS::verify::suite_b
