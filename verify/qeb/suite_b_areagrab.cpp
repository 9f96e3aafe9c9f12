// Suite B: the stolen column goes back the same way whichever side stole
// it, and the renderer shows the theft and the recovery blink from both
// views without touching the combat state.
#include "games/common/jio.h"
#include "games/qeb/statics.h"
#include "pvp/qeb/render.h"
#include "verify/qeb/suite_b_groups.h"

namespace qeb::QEB_NS::verify::suite_b {

namespace {

// Panel field `f` (3 the owner, 8 the stolen countdown) in side 0's view.
int32_t panel_field(const SuiteContext& ctx, int32_t row, int32_t col, int32_t f) {
  // The board can be turned to either side's view. Without this call the same column number could
  // mean the mirrored column.
  ensure_board_orient(ctx.rt, 0);
  return *tovra::field_i32(ctx.rt, tovra::games::at(ctx.rt, sf_app_HvCanvas_panel, row, col), f);
}
// 0 is side 0 and 1 is side 1, as the checks below use it.
int32_t jin(const SuiteContext& ctx, int32_t row, int32_t col) { return panel_field(ctx, row, col, 3); }
int32_t aria_cnt(const SuiteContext& ctx, int32_t row, int32_t col) { return panel_field(ctx, row, col, 8); }

// Renders `view` and hashes board column `col` of the frame; the view is
// side 0's again afterwards.
uint64_t column_in_view(const SuiteContext& ctx, int32_t view, int32_t col) {
  // The renderer draws from the view of local_idx. Setting it back before hashing is harmless, as
  // the hash reads pixels already drawn.
  pvp_match().local_idx = view;
  render_pvp_combat_frame(ctx.rt, ctx.canvas);
  pvp_match().local_idx = 0;
  return column_strip_hash(ctx.rt.canvas, col);
}

// Side `s` steals a column and walks into it; what is left after 520 ticks.
void steal_and_walk(const SuiteContext& ctx, int s) {
  fresh_match(ctx);
  test_give_side_chips(ctx, s, {witness(Witness::AreaGrab)});
  // The chip is used at tick 0 and Right is held for ticks 35 to 50. Right serves both sides,
  // since each moves in its own view.
  for (int32_t t = 0; t < 520; ++t) tick_side(ctx, s, t == 0 ? kKeySelect : t >= 35 && t <= 50 ? kKeyRight : 0);
}

// Column 3 in side 0's view mirrors to 2 (5 - 3), so the two runs look at matching columns. After
// a return the owners are 1 and 0, which add up to 1. Two columns both still stolen would give 0 +
// 1, so this judges symmetry alone; recovery_blink follows the return itself.
void revert_symmetry(const SuiteContext& ctx) {
  steal_and_walk(ctx, 0);
  const int32_t j1 = jin(ctx, 1, 3), x1 = side_of(0).pos_x;
  steal_and_walk(ctx, 1);
  const int32_t j2 = jin(ctx, 1, 2), x2 = side_of(1).pos_x;
  check_pvp_test(ctx, j1 + j2 == 1 && x2 == x1, "SuiteB-AreaGrabRevertSym",
                 "AreaGrab natural revert asymmetry: R1(jin=" + num(j1) + " x=" + num(x1) + ") vs R2(jin=" +
                     num(1 - j2) + " x=" + num(x2) + ")");
}

void recovery_blink(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  PvpMatchState& m = pvp_match();
  fresh_match(ctx);
  const uint64_t blue = column_in_view(ctx, 0, 3);
  // Reads the frame that the line above just rendered, so nothing may draw in between. It is the
  // reference for view 1 too, where a side's own columns have the same look.
  const uint64_t red = column_strip_hash(rt.canvas, 2);

  test_give_side_chips(ctx, 0, {witness(Witness::AreaGrab)});
  bool stolen = false;
  for (int32_t t = 0; t < 120 && !stolen; ++t) {
    tick_side(ctx, 0, t == 0 ? kKeySelect : 0);
    // The theft counts once time runs again, the owner has changed and the countdown is above 100,
    // which leaves room to watch it pass 45.
    stolen = sf_app_HvCanvas_stop_cnt == 0 && jin(ctx, 0, 3) == 0 && aria_cnt(ctx, 0, 3) > 100;
  }
  if (!stolen) {
    report_pvp_test_failure(ctx, "SuiteB-AreaGrabBlinkSetup", "AreaGrab did not steal panel[0][3] with aria_cnt > 100");
    return;
  }
  const uint64_t stolen_px = column_in_view(ctx, 0, 3);
  check_pvp_test(ctx, stolen_px != blue, "SuiteB-AreaGrabBlinkStealPx",
                 "Expected stolen col=3 Red pixels to differ from Blue pixels");

  bool at45 = aria_cnt(ctx, 0, 3) == 45;
  for (int32_t t = 0; t < 600 && !at45; ++t) {
    // One tick at a time, because the checks below need the exact values 45, 44 and 43 and a
    // longer step could jump over them.
    idle_ticks(ctx, 1);
    at45 = aria_cnt(ctx, 0, 3) == 45;
  }
  if (!at45) {
    report_pvp_test_failure(ctx, "SuiteB-AreaGrabBlinkReach45", "Did not reach aria_cnt == 45");
    return;
  }
  // The owner is already restored while 45 ticks of the countdown remain: the blink is purely a
  // picture over a column that has gone back.
  check_pvp_test(ctx, jin(ctx, 0, 3) == 1, "SuiteB-AreaGrabBlinkJin45",
                 "Expected panel[0][3].jin == 1 at aria_cnt=45, got " + num(jin(ctx, 0, 3)));

  // Without these flags a countdown that skipped a value would run none of its checks and pass
  // unnoticed.
  bool seen44 = false, seen43 = false, seen0 = false;
  for (int32_t t = 0; t < 60; ++t) {
    idle_ticks(ctx, 1);
    const int32_t a = aria_cnt(ctx, 0, 3);
    if (a == 44) {
      seen44 = true;
      // Hashed before, between and after the two renders, so a change made by either view is
      // caught.
      const uint16_t h0 = compute_combat_state_hash(rt);
      const uint64_t s3 = column_in_view(ctx, 0, 3);
      const uint16_t h1 = compute_combat_state_hash(rt);
      const uint64_t s2 = column_in_view(ctx, 1, 2);
      const uint16_t h2 = compute_combat_state_hash(rt);
      check_pvp_test(ctx, h1 == h0 && h2 == h0, "SuiteB-AreaGrabBlinkReadOnly",
                     "render_pvp_combat_frame mutated combat state hash during recovery blink");
      // At 44 the column has to look exactly as it did while stolen, and at 43 as it did before
      // the theft.
      check_pvp_test(ctx, s3 == stolen_px, "SuiteB-AreaGrabBlinkOnP0", "Expected col=3 to blink Red at aria_cnt=44 on P0");
      // From view 1 the same board column is drawn as column 2.
      check_pvp_test(ctx, s2 != red, "SuiteB-AreaGrabBlinkOnP1",
                     "Expected mirrored col=2 to blink Blue at aria_cnt=44 on P1");
      // The phase is changed for a single render and must be back before the next tick, which
      // would otherwise run as a banner.
      m.phase = Phase::ROUND_BANNER;
      const uint64_t banner = column_in_view(ctx, 0, 3);
      m.phase = Phase::COMBAT;
      check_pvp_test(ctx, banner == blue, "SuiteB-AreaGrabBlinkSuppressedBanner",
                     "Expected ROUND_BANNER to suppress recovery blink on col=3");
    } else if (a == 43) {
      seen43 = true;
      check_pvp_test(ctx, column_in_view(ctx, 0, 3) == blue, "SuiteB-AreaGrabBlinkOffP0",
                     "Expected col=3 to show Blue at aria_cnt=43 on P0");
      check_pvp_test(ctx, column_in_view(ctx, 1, 2) == red, "SuiteB-AreaGrabBlinkOffP1",
                     "Expected mirrored col=2 to show Red at aria_cnt=43 on P1");
    } else if (a == 0) {
      seen0 = true;
      check_pvp_test(ctx, column_in_view(ctx, 0, 3) == blue, "SuiteB-AreaGrabBlinkEnd",
                     "Expected col=3 to settle Blue at aria_cnt=0");
      break;
    }
  }
  check_pvp_test(ctx, seen44 && seen43 && seen0, "SuiteB-AreaGrabBlinkWindow",
                 "Missed transition milestones (seen_44=" + num(seen44) + " seen_43=" + num(seen43) +
                     " seen_0=" + num(seen0) + ")");
}

}  // namespace

void area_grab(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::AreaGrab)) return;
  revert_symmetry(ctx);
  recovery_blink(ctx);
}

}  // namespace qeb::QEB_NS::verify::suite_b
