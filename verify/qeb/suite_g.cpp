// Suite G: time-freeze chips in online battles. A freezing chip is announced
// first; during the announcement the opponent may answer with a freezing
// chip of its own (a cut-in). Cut-ins stack and resolve last in, first out;
// traps and guards answer on their own; rollback reproduces all of it. This
// file holds G1 to G3 and the suite's end; suite_g_drawing.cpp G4 to G8.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "games/common/jio.h"
#include "games/qeb/classes.h"
#include "games/qeb/statics.h"
#include "pvp/qeb/combat_util.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/suite_g.h"
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;
using tovra::games::at;

void setup_g_match(const SuiteContext& ctx, int32_t hp0, int32_t hp1) { setup_test_match(ctx, hp0, hp1, 0, 0, 1); }

// HP belongs to a side's context but is edited through the statics, so the side is loaded, changed
// and saved back. Loading first matters: saving without it would store whatever the statics held
// before as this side's state. Maximum and current HP are separate, so a test can leave room for
// healing.
void set_side_hp(const SuiteContext& ctx, int side, int32_t max_hp, int32_t hp) {
  DojaRuntime& rt = ctx.rt;
  ensure_board_orient(rt, side);
  load_side_context(rt, side);
  sf_app_HvCanvas_max_hp = max_hp;
  sf_app_Delv_hp = hp;
  sf_app_HvCanvas_now_hp = hp;
  save_side_context(rt, side);
  // Turns the board back to side 0's view, so that the caller does not go on with side 1's.
  ensure_board_orient(rt, 0);
}

// Steps up to ticks ticks and gives each side a single one-tick press, at p0_tick and p1_tick. An
// empty after is allowed.
void cut_in_loop(const SuiteContext& ctx, int32_t ticks, const std::function<void(int32_t)>& after, int32_t p0_tick,
                 int32_t p1_tick) {
  for (int32_t t = 0; t < ticks; ++t) {
    step_combat_tick(ctx.rt, ctx.canvas, t == p0_tick ? kKeySelect : 0, t == p1_tick ? kKeySelect : 0);
    // Runs before the exit test, so the callback also sees the tick on which the freeze ends.
    if (after) after(t);
    // A stop count of 0 also holds before a freeze has begun. The lower bound of 11 keeps the loop
    // from leaving in those first ticks.
    if (t >= 11 && sf_app_HvCanvas_stop_cnt == 0) break;
  }
}

namespace {

void g1_cut_in_order(const SuiteContext& ctx) {
  setup_g_match(ctx, 500, 500);
  test_give_side_chips(ctx, 0, {kVenaChip});
  test_give_side_chips(ctx, 1, {kVenaChip});
  bool stack = false, p1first = false, hit = false;
  cut_in_loop(ctx, 200, [&](int32_t t) {
    // State 3 is a freeze parked under another, state 2 one being announced. At tick 3 P1's answer
    // must lie on top while P0's chip remains the root.
    if (t == 3 && tf_state(0) == 3 && tf_state(1) == 2 && stack_top() == 1 && stack_root() == 0) stack = true;
    // P0 hurt while P1 is still at full HP shows that the later chip acted first.
    if (hp(0) < 500 && hp(1) == 500) p1first = true;
    if (combat().tf_saved[0].hitstun != 0) hit = true;
  });
  // P1 below 500 at the end shows that P0's parked Vena still resolved after the cut-in.
  check_pvp_test(ctx, stack && p1first && hit && hp(1) < 500 && sf_app_HvCanvas_stop_cnt == 0, "SuiteG1-CutInOrder",
                 "Expected P1->P0 LIFO cut-in resolution & hitstun flag: stack=" + num(stack) + " p1first=" + num(p1first) +
                     " hit_flag=" + num(hit) + " P0=" + num(hp(0)) + " P1=" + num(hp(1)));

  // With 40 HP P0 does not survive the cut-in. Its own parked Vena must then be dropped, which
  // P1's untouched 500 HP and P0's state 0 show.
  setup_g_match(ctx, 40, 500);
  test_give_side_chips(ctx, 0, {kVenaChip});
  test_give_side_chips(ctx, 1, {kVenaChip});
  cut_in_loop(ctx, 200);
  check_pvp_test(ctx, hp(0) <= 0 && hp(1) == 500 && tf_state(0) == 0 && combat().winner == 1, "SuiteG1-KOCancel",
                 "Expected lethal cut-in to cancel TF_STACKED parent and win cleanly: P0=" + num(hp(0)) +
                     " P1=" + num(hp(1)) + " win=" + num(combat().winner));
}

// A side cannot cut in on its own announcement; once the opponent cut in,
// it may cut in on top, and its second chip replaces its first, which
// never acts.
void g1_self_chain(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::AreaGrab, "SuiteG1-SelfChainLookup")) return;
  const int32_t area_grab = witness(Witness::AreaGrab);
  DojaRuntime& rt = ctx.rt;
  setup_g_match(ctx, 500, 500);
  // The first chip is an AreaGrab because it would leave a mark on the board if it acted by
  // mistake, while damage could not be told apart from the Vena's.
  test_give_side_chips(ctx, 0, {area_grab, kVenaChip});
  test_give_side_chips(ctx, 1, {kVenaChip});
  // The empty tick in the middle releases the key, so the third tick is a new press. Without it
  // the refusal could be due to the held key instead of the rule under test.
  const uint32_t self_chain[3][2] = {{kKeySelect, 0}, {0, 0}, {kKeySelect, 0}};
  for (const auto& in : self_chain) step_combat_tick(rt, ctx.canvas, in[0], in[1]);
  check_pvp_test(ctx, combat().tf[0].tf_tip_id == area_grab && stack_top() == 0, "SuiteG1-SelfChainReject",
                 "Expected P0 self-chain cut-in to be rejected");

  // P1 cuts in, both release, then P0 presses again. Its Vena takes over P0's one freeze record,
  // so the AreaGrab's id is gone, and P1's freeze drops from announced to parked.
  const uint32_t overwrite[3][2] = {{0, kKeySelect}, {0, 0}, {kKeySelect, 0}};
  for (const auto& in : overwrite) step_combat_tick(rt, ctx.canvas, in[0], in[1]);
  check_pvp_test(ctx, tf_state(0) == 2 && combat().tf[0].tf_tip_id == kVenaChip && tf_state(1) == 3 && stack_top() == 0,
                 "SuiteG1-A1B1A2Overwrite",
                 "Expected A2 (137) to overwrite A1 and stack B1: tf0=" + num(tf_state(0)) +
                     " tip0=" + num(combat().tf[0].tf_tip_id) + " tf1=" + num(tf_state(1)));

  bool a2first = false;
  for (int32_t i = 0; i < 220 && sf_app_HvCanvas_stop_cnt > 0; ++i) {
    step_combat_tick(rt, ctx.canvas, 0, 0);
    // P1 hurt first means P0's second chip resolved before P1's. P0's own loss, checked below,
    // shows that P1's chip then followed.
    if (hp(1) < 500 && hp(0) == 500) a2first = true;
  }
  // The panel is read in side 0's view, where column 3 is P1's front column. An executed AreaGrab
  // would have changed its owner from 1.
  ensure_board_orient(rt, 0);
  const int32_t jin = BtPanel_jin(rt, at(rt, sf_app_HvCanvas_panel, 1, 3));
  check_pvp_test(ctx, a2first && jin == 1 && hp(0) < 500, "SuiteG1-A1NeverResolves",
                 "Expected A2->B1 order and overwritten A1 AreaGrab never executing: a2first=" + num(a2first) +
                     " col3_jin=" + num(jin) + " P0=" + num(hp(0)));
}

void g1_non_dimming(const SuiteContext& ctx) {
  setup_g_match(ctx, 500, 500);
  test_give_side_chips(ctx, 0, {kVenaChip});
  test_give_side_chips(ctx, 1, {kCannonChip});
  // P1 presses at tick 3, during P0's announcement, and two more ticks are left for a cut-in to
  // show. tip_no still at 0 means that the refused chip stays available.
  for (int32_t t = 0; t < 6; ++t)
    step_combat_tick(ctx.rt, ctx.canvas, t == 0 ? kKeySelect : 0, t == 3 ? kKeySelect : 0);
  check_pvp_test(ctx, tf_state(1) == 0 && stack_top() == 0 && combat().sides[1].tip_no == 0, "SuiteG1-NonDimCutInReject",
                 "Expected non-dimming Cannon cut-in rejected without consuming chip");
}

// The first Tip whose chip dims the field, is of kind 3 or above and leaves
// its user behind a barrier of at least 60; 0 when none does.
int32_t find_barrier_chip(const SuiteContext& ctx) {
  // Table values narrow the candidates, but the barrier itself is found by playing the chip. The
  // match is left in the state of the last trial, so the caller has to set up its own afterwards.
  DojaRuntime& rt = ctx.rt;
  const int32_t tips = sf_app_HvCanvas_tip, waza = sf_app_HvCanvas_tbl_d;
  if (tips <= 0 || waza <= 0) return 0;
  const int32_t last = std::min(136, tip_count(rt) - 1);
  for (int32_t m = 2; m <= last; ++m) {
    const int32_t tip = at(rt, tips, m);
    if (tip <= 0) continue;
    const int32_t w = Tip_waza_no(rt, tip);
    // The index comes from the chip's record, so it is tested against the table's length before it
    // is used.
    if (w < 0 || w >= length_of(rt, waza)) continue;
    const int32_t rec = at(rt, waza, w);
    if (rec <= 0 || TblRec_dim(rt, rec) <= 0 || Tip_t_kind(rt, tip) < 3) continue;
    // A new match for each candidate keeps a barrier raised by one chip from being credited to the
    // next.
    setup_g_match(ctx, 500, 500);
    test_give_side_chips(ctx, 0, {m});
    // One press, then enough ticks for the chip to act. The barrier is measured after all 65
    // ticks, so one that is gone by then does not count.
    for (int32_t t = 0; t < 65; ++t) step_combat_tick(rt, ctx.canvas, t == 0 ? kKeySelect : 0, 0);
    if (combat().sides[0].bari >= 60) return m;
  }
  return 0;
}

// A fresh match at full HP: P0 holds a Vena, P1 the chip it answers with.
void setup_vena_against(const SuiteContext& ctx, int32_t answer) {
  setup_g_match(ctx, 500, 500);
  test_give_side_chips(ctx, 0, {kVenaChip});
  test_give_side_chips(ctx, 1, {answer});
}

// P1 answers P0's Vena with a defensive chip; the Vena resumes into it.
void g2_invis(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::Invis, "SuiteG2-InvisLookup")) return;
  const int32_t invis = witness(Witness::Invis);
  setup_vena_against(ctx, invis);
  bool promo = false;
  cut_in_loop(ctx, 200, [&](int32_t) {
    // State 4 is the parked freeze acting again. The invincibility has to be in force at that
    // moment, not just after the freeze, or the Vena would hit.
    if (tf_state(0) == 4 && combat().sides[1].muteki >= 60) promo = true;
  });
  const int32_t muteki = combat().sides[1].muteki;
  check_pvp_test(ctx, promo && hp(1) == 500 && muteki >= 60, "SuiteG2-InvisCutIn",
                 "Expected cut-in Invis to promote muteki on 3->4 resume and dodge Vena: promo=" + num(promo) +
                     " P1.hp=" + num(hp(1)) + " muteki=" + num(muteki));
}

void g2_anti_dmg(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::AntiDmg, "SuiteG2-AntiDmgLookup")) return;
  const int32_t anti_dmg = witness(Witness::AntiDmg);
  setup_vena_against(ctx, anti_dmg);
  cut_in_loop(ctx, 220);
  // The loop above may stop as soon as the freeze ends, so these ticks leave time for the counter
  // to land. It takes 100 HP from P0, 500 to 400, and wana at 0 shows the trap is used up.
  for (int32_t t = 0; t < 40; ++t) step_combat_tick(ctx.rt, ctx.canvas, 0, 0);
  check_pvp_test(ctx, hp(1) == 500 && hp(0) == 400 && combat().sides[1].wana == 0, "SuiteG2-AntiDmgCutIn",
                 "Expected cut-in AntiDmg to counter resumed Vena (P0=400, P1=500): P0=" + num(hp(0)) +
                     " P1=" + num(hp(1)));
}

void g2_barrier(const SuiteContext& ctx) {
  const int32_t barrier = find_barrier_chip(ctx);
  // The form these suites run on carries such a chip: a search that finds
  // none would switch the check off unseen.
  if (barrier <= 0) {
    report_pvp_test_failure(ctx, "SuiteG2-BarrierLookup",
                            "Could not locate dimming Barrier/Aura chip (t_kind>=3, waza.field_11>0, bari>=60)");
    return;
  }
  // Replaces the match left over from the search, in which P0 was the one holding the barrier
  // chip.
  setup_vena_against(ctx, barrier);
  cut_in_loop(ctx, 200);
  check_pvp_test(ctx, hp(1) == 500, "SuiteG2-BarrierCutIn",
                 "Expected cut-in dimming Barrier/Aura to absorb resumed Vena: P1.hp=" + num(hp(1)) +
                     " bari=" + num(combat().sides[1].bari));
}

// P1's AntiNavi cut-in steals the resumed Vena; the stolen freeze refuses
// P0's Invis cut-in.
void g2_anti_navi(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::AntiNavi, "SuiteG2-AntiNaviLookup") ||
      !require_witness_tip(ctx, Witness::Invis, "SuiteG2-AntiNaviLookup"))
    return;
  const int32_t anti_navi = witness(Witness::AntiNavi), invis = witness(Witness::Invis);
  setup_g_match(ctx, 500, 350);
  // P1 starts at 350 of 500, so HP gained from the stolen Vena can show; at full HP the check for
  // more than 350 would prove nothing.
  set_side_hp(ctx, 1, 500, 350);
  test_give_side_chips(ctx, 0, {kVenaChip, invis});
  test_give_side_chips(ctx, 1, {anti_navi});
  bool stolen = false, lock = false;
  const TfRecord& r1 = combat().tf[1];
  for (int32_t t = 0; t < 260; ++t) {
    uint32_t in0 = t == 0 ? kKeySelect : 0;
    if (r1.tf_state == 2 && (r1.tf_flags & kTfFlagStolenAntiNavi) != 0) {
      stolen = true;
      // The press is given when the count stands at 3, so the next step, which brings it to 4, is
      // the one that must refuse it. P0's Vena is already spent, which makes Invis the chip it
      // would use.
      if (r1.tf_cnt == 3) in0 = kKeySelect;
    }
    step_combat_tick(ctx.rt, ctx.canvas, in0, t == 3 ? kKeySelect : 0);
    // Judged after the step that received the press: P0 has no freeze of its own and P1's stolen
    // one is still on top.
    if (stolen && r1.tf_cnt == 4) lock = tf_state(0) == 0 && stack_top() == 1;
    if (t >= 16 && sf_app_HvCanvas_stop_cnt == 0) break;
  }
  check_pvp_test(ctx, stolen && lock && hp(1) > 350 && hp(0) < 500 && combat().sides[1].wana == 0,
                 "SuiteG2-AntiNaviCutIn",
                 "Expected cut-in AntiNavi steal + trap_lock: stolen=" + num(stolen) + " lock=" + num(lock) +
                     " P0=" + num(hp(0)) + " P1=" + num(hp(1)));
}

// Both sides pressing on one tick with no freeze running: the turn's parity
// decides; a key held afterwards is no new press.
void g3_ties(const SuiteContext& ctx) {
  for (uint32_t t = 0; t < 2; ++t) {
    setup_g_match(ctx, 500, 500);
    // Set after the setup, so that the setup cannot overwrite it. Turn 0 gives the tie to P0 and
    // turn 1 to P1.
    combat().combat_turn = t;
    test_give_side_chips(ctx, 0, {kVenaChip});
    test_give_side_chips(ctx, 1, {kVenaChip});
    step_combat_tick(ctx.rt, ctx.canvas, kKeySelect, kKeySelect);
    const int w = static_cast<int>(t % 2);
    check_pvp_test(ctx, stack_top() == w && tf_state(w) == 1 && tf_state(1 - w) == 0, "SuiteG3-TieParity",
                   "Unexpected depth==0 tie winner at combat_turn=" + num(t));
    // Both keys stay down through the winner's announcement, when the loser could otherwise cut
    // in. The loser's state must remain 0, because its press was already used in the tie.
    for (int i = 0; i < 4; ++i) step_combat_tick(ctx.rt, ctx.canvas, kKeySelect, kKeySelect);
    check_pvp_test(ctx, tf_state(1 - w) == 0 && stack_top() == w, "SuiteG3-HeldEdgeLock",
                   "Loser holding KEY_SELECT from tie frame auto-cut-in without new press");
  }
}

void g3_action_restore(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::Invis, "SuiteG3-ActionRestoreLookup")) return;
  const int32_t invis = witness(Witness::Invis);
  setup_g_match(ctx, 500, 500);
  test_give_side_chips(ctx, 0, {kCannonChip});
  test_give_side_chips(ctx, 1, {invis});
  // The Cannon does not freeze time, so P0 is in the middle of an ordinary action when P1's Invis
  // stops the field one tick later.
  step_combat_tick(ctx.rt, ctx.canvas, kKeySelect, 0);
  step_combat_tick(ctx.rt, ctx.canvas, 0, kKeySelect);
  const bool saved = combat().tf_saved[0].saved != 0;
  step_while_time_frozen(ctx, 120);
  // Leaves time after the freeze for the resumed Cannon to finish. A joutai of 0 shows that P0 is
  // not stuck in the action, and a cleared saved flag that the stored copy was taken back.
  for (int32_t t = 0; t < 20; ++t) step_combat_tick(ctx.rt, ctx.canvas, 0, 0);
  const int32_t joutai = combat().sides[0].joutai;
  check_pvp_test(ctx, saved && joutai == 0 && combat().tf_saved[0].saved == 0, "SuiteG3-ActionRestore",
                 "Expected mid-Cannon action to save and restore cleanly across TF: saved=" + num(saved) +
                     " joutai=" + num(joutai));
}

// A passive AntiFire set off by a fire chip: its counter freeze refuses
// every cut-in.
void g3_passive_trap_lock(const SuiteContext& ctx) {
  for (const Witness w : {Witness::AntiFire, Witness::FireChip, Witness::Invis})
    if (!require_witness_tip(ctx, w, "SuiteG3-PassiveTrapLockLookup")) return;
  const int32_t anti_fire = witness(Witness::AntiFire), fire = witness(Witness::FireChip), invis = witness(Witness::Invis);
  DojaRuntime& rt = ctx.rt;
  setup_g_match(ctx, 500, 500);
  test_give_side_chips(ctx, 0, {fire, invis});
  test_give_side_chips(ctx, 1, {anti_fire});
  // P1 sets its trap first. The loop ends once that chip's own freeze is over and wana is 1, so
  // the counter seen later comes from an armed trap.
  for (int32_t t = 0; t < 80; ++t) {
    step_combat_tick(rt, ctx.canvas, 0, t == 0 ? kKeySelect : 0);
    if (t >= 11 && sf_app_HvCanvas_stop_cnt == 0 && combat().sides[1].wana == 1) break;
  }
  bool elem = false, blocked = false;
  const TfRecord& r1 = combat().tf[1];
  for (int32_t t = 0; t < 100; ++t) {
    uint32_t in0 = t == 0 ? kKeySelect : 0;
    if ((r1.tf_flags & kTfFlagElementTrap) != 0 && r1.tf_state == 2) {
      elem = true;
      // Pressed within the trap's announcement, as in g2_anti_navi, with Invis next in hand
      // because the fire chip went first.
      if (r1.tf_cnt == 3) in0 = kKeySelect;
    }
    step_combat_tick(rt, ctx.canvas, in0, 0);
    if (elem && r1.tf_cnt == 4) blocked = tf_state(0) == 0 && r1.trap_lock == 1;
    if (t >= 11 && sf_app_HvCanvas_stop_cnt == 0) break;
  }
  // The counter takes 150 HP, 500 to 350. The exact value also shows that P0's refused Invis did
  // not let it escape the hit.
  check_pvp_test(ctx, elem && blocked && hp(0) == 350, "SuiteG3-PassiveTrapLock",
                 "Expected passive AntiFire to enforce trap_lock==1 against Invis cut-in: elem=" + num(elem) +
                     " blocked=" + num(blocked) + " P0.hp=" + num(hp(0)));
}

}  // namespace

// The order is free, since each test sets up its own match before it looks at any state.
void run_suite_g_cut_ins(const SuiteContext& ctx) {
  g1_cut_in_order(ctx);
  g1_self_chain(ctx);
  g1_non_dimming(ctx);
  g2_invis(ctx);
  g2_anti_dmg(ctx);
  g2_anti_navi(ctx);
  g2_barrier(ctx);
  g3_ties(ctx);
  g3_action_restore(ctx);
  g3_passive_trap_lock(ctx);
}

void run_suite_g(const SuiteContext& ctx) {
  run_suite_g_cut_ins(ctx);
  run_suite_g_drawing(ctx);
  std::printf("[PvP SELF-TEST] Suite G complete: Time-Freeze Cut-In Counters & Rollback verified (failures=%d)\n",
              *ctx.reporter.failures);
}

}  // namespace qeb::QEB_NS::verify
