// Suite B: what a player does on the custom screen, and from which view,
// cannot change the shared result; chips left in the hand survive a screen
// closed with no chip chosen and are replaced when one is.
#include "games/common/jio.h"
#include "games/qeb/statics.h"
#include "pvp/qeb/combat_util.h"
#include "verify/qeb/suite_b_groups.h"

namespace qeb::QEB_NS::verify::suite_b {

namespace {

using tovra::games::at;

int32_t pow0(const SuiteContext& ctx) { return entry_or_0(ctx.rt, side_of(0).atk_plus, 0); }

// Custom-screen passes until the battle resumes, at most `limit`; `keys_on`
// sets the cursor and gives the keys of pass k.
template <typename Keys>
void run_custom_screen(const SuiteContext& ctx, int32_t limit, Keys keys_on) {
  for (int32_t k = 0; k < limit && sf_app_HvCanvas_scene != 1; ++k) custom_screen_frame(ctx, keys_on(k));
}

void apply_local_commit(const SuiteContext& ctx) {
  test_reset_combat_with_commits(ctx, build_custom_commit(ctx.rt));
}

void isolation(const SuiteContext& ctx) {
  const int32_t chip0 = witness_or_2(Witness::RockCube), chip1 = witness_or_2(Witness::Satelit1);
  const uint16_t h0 = replay_custom_screen_as_client(ctx, 0, 28, chip0, chip1);
  const uint16_t h1 = replay_custom_screen_as_client(ctx, 1, 5, chip0, chip1);
  check_pvp_test(ctx, h0 == h1, "SuiteB-CustomScreenIsolation",
                 "Client 0 vs Client 1 diverged after mid-battle Custom Screen (h0=" + num(h0) + " h1=" + num(h1) + ")");
}

// The tid of the chip the window's first slot was dealt (bits 8..15 of its
// chip entry word), -1 when the slot is empty.
int32_t first_dealt_tid(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  const int32_t entry = entry_or_0(rt, sf_app_HvCanvas_cus_tip, 0);
  if (entry < 0) return -1;
  return (entry_or_0(rt, sf_app_HvCanvas_tip_tbl, entry) >> 8) & 0xFF;
}

int32_t first_hand_tid(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  const int32_t delv = side_of(0).delv;
  const int32_t hand = delv > 0 ? *tovra::field_i32(rt, delv, 0) : 0;
  const int32_t chip = entry_or_0(rt, hand, 0);
  return chip > 0 ? *tovra::field_i32(rt, chip, 0) : -1;
}

void leftover_hands(const SuiteContext& ctx) {
  if (witness(Witness::AtkPlus10) < 0) return;
  DojaRuntime& rt = ctx.rt;
  fresh_match(ctx);
  pvp_match().local_idx = 0;
  test_give_side_chips(ctx, 0, {kCannon, kCannon, witness(Witness::AtkPlus10)});
  press_then_idle(ctx, 35, 0, kKeySelect);
  if (!(side_of(1).hp == 460 && side_of(0).tip_no == 1 && side_of(0).next_tip == kCannon)) {
    report_pvp_test_failure(ctx, "SuiteB-LeftoverSetup", "Expected [Cannon + Atk+10] remaining after firing first Cannon");
    return;
  }
  const auto kept = [&] { return side_of(0).tip_no == 1 && side_of(0).next_tip == kCannon && pow0(ctx) == 10; };

  begin_custom_turn(rt, ctx.canvas);
  run_custom_screen(ctx, 30, [](int32_t k) -> uint32_t {
    if (k != 4) return 0;
    sf_app_HvCanvas_sel_mode = 1;
    return kKeySelect;
  });
  apply_local_commit(ctx);
  check_pvp_test(ctx, sf_app_HvCanvas_scene != 2 && kept(), "SuiteB-KeepChipsOnEmptyOK",
                 "Expected Cannon+Atk10 preserved on 0-chip OK (tip_no=" + num(side_of(0).tip_no) +
                     ", next_tip=" + num(side_of(0).next_tip) + ", pow0=" + num(pow0(ctx)) + ")");

  // As when the custom timer runs out with nothing chosen.
  begin_custom_turn(rt, ctx.canvas);
  sf_app_HvCanvas_sel_cnt = sf_app_HvCanvas_cus_open_cnt = sf_app_HvCanvas_cas_cnt = 0;
  sf_app_HvCanvas_scene = 1;
  apply_local_commit(ctx);
  check_pvp_test(ctx, kept(), "SuiteB-KeepChipsOnEmptyTimeout",
                 "Expected Cannon+Atk10 preserved on 0-chip timeout (tip_no=" + num(side_of(0).tip_no) +
                     ", pow0=" + num(pow0(ctx)) + ")");

  begin_custom_turn(rt, ctx.canvas);
  const int32_t expected = first_dealt_tid(ctx);
  run_custom_screen(ctx, 35, [](int32_t k) -> uint32_t {
    if (k == 4) {
      sf_app_HvCanvas_sel_mode = 0;
      sf_app_HvCanvas_sel_pos = 0;
      return kKeySelect;
    }
    if (k == 6) {
      sf_app_HvCanvas_sel_mode = 1;
      return kKeySelect;
    }
    return 0;
  });
  apply_local_commit(ctx);
  const int32_t tid = first_hand_tid(ctx);
  check_pvp_test(ctx, side_of(0).tip_no == 0 && tid == expected && pow0(ctx) == 0, "SuiteB-OverwriteChipsOnSelectOK",
                 "Expected 1-chip OK to overwrite leftover hand (tip_no=" + num(side_of(0).tip_no) + ", tid=" + num(tid) +
                     " vs " + num(expected) + ", pow0=" + num(pow0(ctx)) + ")");
}

}  // namespace

void custom_screen(const SuiteContext& ctx) {
  isolation(ctx);
  leftover_hands(ctx);
}

}  // namespace qeb::QEB_NS::verify::suite_b
