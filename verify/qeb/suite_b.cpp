// Suite B: single mechanics of the online battle, each in fresh matches: the
// Buster and chip use kept apart, the defensive chips, the field objects,
// the stolen column, the opponent's chip HUD and the custom screen.
#include <cstdio>

#include "games/qeb/statics.h"
#include "verify/qeb/suite_b_groups.h"
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

namespace suite_b {

namespace {
// Both bits go down in the same tick, so the game sees a step and a shot at once and has to handle
// the two together.
constexpr uint32_t kDownBuster = kKeyDown | kBuster;
constexpr uint32_t kDownSelect = kKeyDown | kKeySelect;
// The gauge step that the gauge-speed chip sets, and a stretch of turns
// that stays short of the full gauge (128) from where it is measured.
constexpr int32_t kFstGaugeStep = 2;
constexpr int32_t kGaugeFrom = 10, kGaugeTurns = 20;
}  // namespace

// The attack bonus must stay with the chip it was dealt behind. Both checks share one match: the
// Buster takes 500 to 499, then Cannon's 40 plus the bonus of 10 takes 499 to 449. A bonus spent
// on the Buster would already show in the first check, and a wrong first hit shifts the second.
void buster_and_atk_isolation(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::AtkPlus10)) return;
  fresh_match(ctx);
  test_give_side_chips(ctx, 0, {kCannon, witness(Witness::AtkPlus10)});
  tick_side(ctx, 0, kBuster);
  idle_ticks(ctx, 20);
  const int32_t after_buster = side_of(1).hp;
  check_pvp_test(ctx, after_buster == 499, "SuiteB-BusterAndAtkIsolation",
                 "Expected uncharged Buster to deal 1 dmg (P1 hp=499), got " + num(after_buster));
  idle_ticks(ctx, 45);
  tick_side(ctx, 0, kKeySelect);
  idle_ticks(ctx, 30);
  check_pvp_test(ctx, side_of(1).hp == 449, "SuiteB-CannonPlusAtk10",
                 "Expected Cannon+Atk10 to deal 50 dmg (499->449), got " + num(side_of(1).hp));
}

namespace {

// A busy side is one in any action, stun, hold or move. waza_flg and tmp_ata mark "none" with a
// negative value, so 0 there already means busy, while the two counters are at rest at 0 or below.
bool side_idle(int s) {
  const PvpMatchState& m = pvp_match();
  const SideContext& c = m.combat.sides[s];
  // stop_cnt belongs to neither side: while it is nonzero, no side counts as idle.
  return sf_app_HvCanvas_stop_cnt == 0 && c.joutai == 0 && c.stun_cnt <= 0 && c.hold_cnt <= 0 && c.move_flg == 0 &&
         c.waza_flg < 0 && c.tmp_ata < 0;
}

// Plays its scenes with side `s` acting and the other side as target, each from a new match so
// that no HP, trap or chip carries over. They share one tag, so the side number in the message is
// what tells two failures apart.
void mash_side(const SuiteContext& ctx, int s) {
  const int o = 1 - s;
  const std::string tag = "SuiteB-BusterDownMashNoAutoChip";
  const std::string side = "Side " + num(s) + " ";
  const PvpMatchState& m = pvp_match();

  fresh_match(ctx);
  // The mash carries the actor down to row 2, so the target has to stand there for the shots to
  // hit.
  place_side_on_row2(ctx, o);
  test_give_side_chips(ctx, s, {witness(Witness::Invis), kCannon});
  // A press every third tick, 0, 3, 6 up to 45, with two released ticks between, makes each one a
  // new key press rather than a held key.
  for (int32_t t = 0; t < 48; ++t) tick_side(ctx, s, t % 3 == 0 && t <= 45 ? kDownBuster : 0);
  {
    const SideContext& a = side_of(s);
    const int32_t tf = m.combat.tf[s].tf_state;
    // tip_no is the index of the last chip in hand: two chips give 1, one gives 0, an empty hand
    // -1. Still 1 here means that the mash used no chip, and the zero tf_state and stop_cnt show
    // that Invis has not started.
    const bool ok = a.pos_y == 2 && a.tip_no == 1 && tf == 0 && sf_app_HvCanvas_stop_cnt == 0 && side_of(o).hp < 500;
    check_pvp_test(ctx, ok, tag,
                   side + "Down+Buster mash leaked/missed: pos_y=" + num(a.pos_y) + " tip_no=" + num(a.tip_no) +
                       " tf_state=" + num(tf) + " stop_cnt=" + num(sf_app_HvCanvas_stop_cnt) +
                       " opp_hp=" + num(side_of(o).hp));
  }
  // The last shot or step may still be running. The wait ends as soon as the side is idle and
  // gives up after 30 ticks, when the key is pressed regardless.
  for (int32_t t = 0; t < 30 && !side_idle(s); ++t) idle_ticks(ctx, 1);
  tick_side(ctx, s, kKeySelect);
  {
    const int32_t tf = m.combat.tf[s].tf_state;
    // Read directly after the press, with no idle ticks between: either sign of the chip starting
    // is enough, but the hand must have gone from 1 to 0.
    const bool ok = (tf != 0 || sf_app_HvCanvas_stop_cnt != 0) && side_of(s).tip_no == 0;
    check_pvp_test(ctx, ok, tag,
                   side + "KEY_SELECT after mash failed to trigger TF: tf_state=" + num(tf) +
                       " stop_cnt=" + num(sf_app_HvCanvas_stop_cnt) + " tip_no=" + num(side_of(s).tip_no));
  }

  fresh_match(ctx);
  test_move_both_to_row2(ctx);
  test_give_side_chips(ctx, s, {kCannon, witness(Witness::AtkPlus10)});
  tick_side(ctx, s, kDownBuster);
  idle_ticks(ctx, 25);
  check_pvp_test(ctx, side_of(o).hp == 499 && side_of(s).tip_no == 1, tag,
                 side + "move-buffered Buster on row 2 failed: opp_hp=" + num(side_of(o).hp) +
                     " tip_no=" + num(side_of(s).tip_no));
  idle_ticks(ctx, 45);
  tick_side(ctx, s, kKeySelect);
  idle_ticks(ctx, 30);
  check_pvp_test(ctx, side_of(o).hp == 449, tag,
                 side + "Cannon+Atk10 after move-buffered Buster failed: opp_hp=" + num(side_of(o).hp));

  // Checked only here, so the two scenes above run even when the trap or the fire chip is not
  // available.
  if (!require_witness_tip(ctx, Witness::AntiFire) || !require_witness_tip(ctx, Witness::FireChip)) return;
  // The actor gets 1 and the target 0 in the per-side arguments, the same setup as for the charge
  // shot in anti_fire.
  setup_test_match(ctx, 500, 500, s == 0 ? 1 : 0, s == 1 ? 1 : 0, 1);
  test_move_both_to_row2(ctx);
  test_give_side_chips(ctx, o, {witness(Witness::AntiFire)});
  press_then_idle(ctx, 65, o, kKeySelect);
  // Buster is held for ticks 0 to 20, and tick 21 adds Down while it is still held. The release
  // comes with the first idle tick, when the step has already been asked for.
  for (int32_t t = 0; t < 22; ++t) tick_side(ctx, s, t <= 20 ? kBuster : kDownBuster);
  idle_ticks(ctx, 70);
  // The trap costs the attacker 150, 500 to 350, and wana back at 0 shows that it was used up.
  check_pvp_test(ctx, side_of(s).hp == 350 && side_of(o).wana == 0, tag,
                 side + "move-buffered Fire Charge vs AntiFire failed: act_hp=" + num(side_of(s).hp) +
                     " opp_wana=" + num(side_of(o).wana));

  fresh_match(ctx);
  test_move_both_to_row2(ctx);
  test_give_side_chips(ctx, s, {witness(Witness::FireChip)});
  test_give_side_chips(ctx, o, {witness(Witness::AntiFire)});
  press_then_idle(ctx, 65, o, kKeySelect);
  tick_side(ctx, s, kDownSelect);
  idle_ticks(ctx, 70);
  check_pvp_test(ctx, side_of(s).hp == 350 && side_of(o).wana == 0 && side_of(s).tip_no == -1, tag,
                 side + "move-buffered Fire chip vs AntiFire failed: act_hp=" + num(side_of(s).hp) +
                     " opp_wana=" + num(side_of(o).wana) + " tip_no=" + num(side_of(s).tip_no));
}

}  // namespace

void down_buster_mash(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::Invis) || !require_witness_tip(ctx, Witness::AtkPlus10)) return;
  mash_side(ctx, 0);
  mash_side(ctx, 1);
}

// The lost-HP chip deals what its user has lost.
void muramasa(const SuiteContext& ctx) {
  for (int s = 0; s < 2; ++s) {
    const int o = 1 - s;
    setup_test_match(ctx, s == 0 ? 200 : 500, s == 1 ? 200 : 500, 0, 0, 1);
    // Each side is loaded into the shared globals, changed and saved back. Without the load, the
    // save would write the other side's values over this one. The old column is set with the new
    // one so that the two agree.
    for (int i = 0; i < 2; ++i) {
      load_side_context(ctx.rt, i);
      sf_app_Delv_pos_x = sf_app_Delv_old_x = 2;
      save_side_context(ctx.rt, i);
    }
    test_give_side_chips(ctx, s, {kMuramasa});
    press_then_idle(ctx, 30, s, kKeySelect);
    // The user has lost 500 - 200 = 300, so the target drops from 500 to 200. The user stands at
    // 200 as well, hence the check must read `o`.
    check_pvp_test(ctx, side_of(o).hp == 200, "SuiteB-Muramasa",
                   "Side " + num(s) + " at 200/500 HP should deal 300 dmg (500->200), got " + num(side_of(o).hp));
  }
}

void gauge_chips(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::FstGauge) || !require_witness_tip(ctx, Witness::FullCust)) return;
  fresh_match(ctx);
  test_give_side_chips(ctx, 1, {witness(Witness::FstGauge)});
  press_then_idle(ctx, 40, 1, kKeySelect);
  // The speed is kept once for the whole match, not per side, although side 1 alone plays the
  // chip.
  const int32_t sp = pvp_match().combat.shared_cus_sp;
  check_pvp_test(ctx, sp >= 2, "SuiteB-FstGauge", "Expected shared_cus_sp >= 2, got " + num(sp));
  // What the player sees is the gauge: from then on it fills by the chip's
  // step in every turn, neither slower nor faster.
  sf_app_HvCanvas_cus_gage = kGaugeFrom;
  idle_ticks(ctx, kGaugeTurns);
  // 10 + 2 * 20 = 50, far from 128, so the exact comparison is not disturbed by the gauge filling
  // up.
  const int32_t filled = kGaugeFrom + kFstGaugeStep * kGaugeTurns;
  check_pvp_test(ctx, sf_app_HvCanvas_cus_gage == filled, "SuiteB-FstGauge",
                 "Expected cus_gage " + num(kGaugeFrom) + " -> " + num(filled) + " in " + num(kGaugeTurns) +
                     " turns, got " + num(sf_app_HvCanvas_cus_gage));

  // A new match drops the raised speed. Even at 2 a turn, the 36 ticks below would only bring 10
  // to 82, so reaching 128 has to come from the chip.
  fresh_match(ctx);
  sf_app_HvCanvas_cus_gage = 10;
  test_give_side_chips(ctx, 0, {witness(Witness::FullCust)});
  tick_side(ctx, 0, kKeySelect);
  idle_ticks(ctx, 35);
  check_pvp_test(ctx, sf_app_HvCanvas_cus_gage >= 128, "SuiteB-FullCust",
                 "Expected cus_gage == 128, got " + num(sf_app_HvCanvas_cus_gage));
}

}  // namespace suite_b

void run_suite_b(const SuiteContext& ctx) {
  using namespace suite_b;
  buster_and_atk_isolation(ctx);
  down_buster_mash(ctx);
  muramasa(ctx);
  gauge_chips(ctx);
  barrier_and_nrthwind(ctx);
  guard_reflect_and_break(ctx);
  cross_shield(ctx);
  anti_damage(ctx);
  anti_fire(ctx);
  anti_navi(ctx);
  rock_cube_and_mine(ctx);
  wind_and_fan(ctx);
  satellite(ctx);
  area_grab(ctx);
  non_dimming_hud(ctx);
  custom_screen(ctx);
  // The 16 is written by hand and equals the number of group calls above; change both together.
  std::printf("[PvP SELF-TEST] Suite B complete: 16 dedicated mechanics checks finished (failures=%d)\n",
              *ctx.reporter.failures);
  std::fflush(stdout);
}

}  // namespace qeb::QEB_NS::verify
