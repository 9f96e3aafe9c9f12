// Suite F2: how a round is shown and how the last one ends: the turn
// banners, the ten seconds of Turn 15, the damage each side is credited with
// (what the judge compares), the judge itself and under rollback, and the
// whole of Turn 15 in a live match over the loopback relay.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "games/common/jio.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "net/lobby_client.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/driver.h"
#include "pvp/qeb/render.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/net_fixtures.h"
#include "verify/qeb/screen_fixtures.h"
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;
using tovra::games::at;

namespace {

// The SOFT mask holds bits 21 and 22, so it includes kSoft1 (0x200000).
constexpr uint32_t kSoft1 = 1u << 21, kBothSoftKeys = 0x600000u;
// Compared for exact equality with canvas pixels, so a changed drawing colour must be changed here
// too.
constexpr uint32_t kGold = 0xFFFFD84Cu, kCrimson = 0xFFFF5868u, kWaitBorder = 0xFF68A8FFu;

// Most tests step the combat engine directly, without driver or network; just the live test goes
// through the frame driver. The objects behind the references must outlive this one.
class SuiteF2 {
 public:
  SuiteF2(const SuiteContext& ctx, LiveBlock& live) : ctx_(ctx), rt_(ctx.rt), live_(live) {}

  void run() {
    // Has to run first: it sets recov_, which credited_damage reads.
    find_recov();
    banners();
    final_turn_custom_blocked();
    final_turn_judge_tick();
    credited_damage();
    judge_by_damage_alone();
    rollback_across_judge();
    live_final_turn();
  }

 private:
  PvpMatchState& m() { return pvp_match(); }
  CombatState& c() { return pvp_match().combat; }
  void check(bool condition, const char* tag, const std::string& message) { check_pvp_test(ctx_, condition, tag, message); }
  void setup(int32_t hp0, int32_t hp1) { setup_test_match(ctx_, hp0, hp1, 0, 0, 1); }
  void hand(int side, const std::vector<int32_t>& chips) { test_give_side_chips(ctx_, side, chips); }
  void tick(uint32_t in0, uint32_t in1) { step_combat_tick(rt_, ctx_.canvas, in0, in1); }
  // `n` ticks; the masks are pressed on the first of them only.
  void ticks(int n, uint32_t first0 = 0, uint32_t first1 = 0) {
    // With n = 45 the keys are down on tick 0 and released for the other 44, so a press counts
    // once.
    for (int t = 0; t < n; ++t) tick(t == 0 ? first0 : 0, t == 0 ? first1 : 0);
  }
  void set_hp(int side, int32_t hp) {
    // A side's values are edited in the statics: loaded, changed and saved back. Without the load,
    // the save would store whichever side the statics held before.
    load_side_context(rt_, side);
    sf_app_Delv_hp = hp;
    save_side_context(rt_, side);
  }
  // Callers must pass a gauge that fits the countdown, 128 standing for the full 160 ticks: 48
  // ticks give 48 * 128 / 160 = 38, rounded down.
  void enter_final_turn(uint16_t ticks_left, int32_t gauge) {
    c().custom_round = 15;
    c().final_turn_ticks_left = ticks_left;
    sf_app_HvCanvas_cus_gage = gauge;
  }
  static bool found(Witness w) { return witness(w) > 0; }

  // The first chip of kind 2 or 3 from Tip 2 on that heals the side using it.
  void find_recov() {
    // A missing table gives 0, and anything below three entries skips the search, leaving recov_
    // at -1.
    const int32_t count = length_or_0(rt_, sf_app_HvCanvas_tip);
    for (int32_t n = 2; count >= 3 && n < count && recov_ < 0; ++n) {
      // The Tip table index doubles as the chip number, so n can be put in a hand as it is. Null
      // entries are skipped.
      const int32_t entry = at(rt_, sf_app_HvCanvas_tip, n);
      if (entry <= 0) continue;
      const int32_t kind = *tovra::field_i32(rt_, entry, 1);
      if (kind != 2 && kind != 3) continue;
      // A candidate is tried out in a real match instead of being trusted by its kind. P0 is
      // lowered from 400 to 200 first, because healing at full HP would not show.
      setup(400, 400);
      set_hp(0, 200);
      hand(0, {n});
      ticks(12, kKeySelect);
      if (c().sides[0].hp > 200) recov_ = n;
    }
    // Finding none is a failure here; the healing test in credited_damage is then skipped.
    check(recov_ > 0, "SuiteF2-FindRecov", "Failed to locate a working Recov chip in Tip table");
  }

  void render() { render_pvp_combat_frame(rt_, ctx_.canvas); }
  uint32_t px(int32_t x, int32_t y) const { return canvas_pixel(rt_, x, y); }

  void banners() {
    setup(500, 500);
    rt_.suppress_side_effects = 0;
    // Drawing must leave the hashed combat state alone, since the hash stands for the state both
    // peers have to agree on.
    const uint16_t before = compute_combat_state_hash(rt_);
    render();
    // The frame without a banner, for the pixel comparison after the Turn 1 banner is drawn over
    // it.
    const std::vector<uint32_t> plain = rt_.canvas;
    draw_turn_banner(rt_, 5, 1, 43);
    check(compute_combat_state_hash(rt_) == before, "SuiteF2-RenderReadOnlyT1", "Turn 1 banner mutated combat state hash");
    check(px(52, 82) == kGold && canvas_rect_differs(rt_, plain, 52, 187, 112, 127), "SuiteF2-Turn1BannerVisual",
          "Expected TURN 1 START gold badge & shifted BATTLE START sprite");
    // Redraws the plain frame before the next banner, so no pixel of the previous one can satisfy
    // the check.
    render();
    draw_turn_banner(rt_, 5, 7, 43);
    check(px(34, 98) == 0xFF58B8FFu, "SuiteF2-Turn7BannerVisual", "Expected TURN 7 START blue border banner");
    render();
    draw_turn_banner(rt_, 5, 15, 43);
    check(px(28, 92) == kCrimson, "SuiteF2-Turn15BannerVisual", "Expected FINAL TURN! crimson border banner");
    // 160 ticks are the full 10.0 seconds, so 16 ticks make a second.
    enter_final_turn(160, 128);
    render();
    check(px(74, 37) == 0xFFFFC84Cu, "SuiteF2-Turn15CountdownGold", "Expected Turn 15 gold countdown border at 10.0s");
    // 48 ticks are exactly 3.0 seconds, the upper edge of the red range.
    enter_final_turn(48, 38);
    render();
    check(px(74, 37) == 0xFFFF4858u, "SuiteF2-Turn15CountdownRed", "Expected Turn 15 red countdown border at <=3.0s");
  }

  // Turn 15: no custom screen by the bot or the SOFT keys, the gauge drains
  // with the countdown, and a freeze holds both.
  void final_turn_custom_blocked() {
    setup(500, 500);
    enter_final_turn(160, 128);
    c().shared_cus_sp = 4;
    // Empty hands on both sides keep chips out of the countdown test.
    hand(0, {});
    hand(1, {});
    check((generate_bot_input(rt_) & kSoft1) == 0, "SuiteF2-BotNoCustomOnT15", "Auto-bot must not press SOFT1 on Turn 15");
    // The keys alternate between pressed and released, which gives five fresh presses in ten ticks
    // instead of one long hold.
    for (int t = 0; t < 10; ++t) {
      const uint32_t keys = t % 2 == 0 ? kBothSoftKeys : 0;
      tick(keys, keys);
      if (c().custom_requested != 0) {
        report_pvp_test_failure(ctx_, "SuiteF2-Block16thCustom", "Turn 15 allowed opening 16th Custom Screen");
        break;
      }
    }
    // The flag for a usable custom gauge, read as 0 when its array is missing; it must stay off in
    // the final turn.
    const int32_t ready = length_or_0(rt_, sf_app_HvCanvas_cus_ok) > 0 ? at(rt_, sf_app_HvCanvas_cus_ok, 0) : 0;
    // Ten ticks take 160 to 150, and the gauge follows in proportion: 150 * 128 / 160 = 120.
    check(c().final_turn_ticks_left == 150 && sf_app_HvCanvas_cus_gage == 120 && ready == 0, "SuiteF2-Turn15GaugeDrain",
          "Expected 150 ticks left & proportional gauge (ticks=" + std::to_string(c().final_turn_ticks_left) +
              ", gage=" + std::to_string(sf_app_HvCanvas_cus_gage) + ")");
    if (!found(Witness::TimeFreeze)) return;
    hand(0, {witness(Witness::TimeFreeze)});
    tick(kKeySelect, 0);
    // Read after the tick that used the chip, so whatever that tick itself counted down is already
    // included.
    const uint16_t left = c().final_turn_ticks_left;
    const int32_t gauge = sf_app_HvCanvas_cus_gage;
    int frozen = 0;
    while (sf_app_HvCanvas_stop_cnt > 0 && frozen < 150) {
      tick(0, 0);
      ++frozen;
      // Compared only while the freeze is still on after the tick, because the countdown may move
      // again once it has ended.
      if (sf_app_HvCanvas_stop_cnt > 0 && (c().final_turn_ticks_left != left || sf_app_HvCanvas_cus_gage != gauge)) {
        report_pvp_test_failure(ctx_, "SuiteF2-Turn15TimeFreezePause", "Turn 15 countdown must pause while stop_cnt > 0");
        break;
      }
    }
    // Zero frozen ticks would mean that the loop above compared nothing, so that counts as a
    // failure too.
    check(frozen > 0, "SuiteF2-Turn15TimeFreezeSetup", "Time-Freeze chip did not enter stop_cnt > 0");
  }

  // Turn 15 as the engine starts it, counted to the judge tick by tick.
  void final_turn_judge_tick() {
    setup(500, 500);
    c().custom_round = 15;
    // Lets the engine set the countdown itself, unlike enter_final_turn, so its starting length is
    // tested as well.
    start_turn_countdown(c());
    c().shared_cus_sp = 4;
    int t = 0;
    // Winner -2 means undecided, -1 a draw, 0 or 1 the winning side. The limit of 400 ticks ends
    // the loop even if the judge never comes.
    while (c().ended_by_judge == 0 && c().winner == -2 && t < 400) {
      tick(0, 0);
      ++t;
    }
    if (t < 160)
      report_pvp_test_failure(ctx_, "SuiteF2-Turn15PrematureJudge", "Turn 15 ended prematurely at tick " + std::to_string(t));
    // Nobody acted, so the damage is equal and the judge must call a draw, on tick 160 and not one
    // tick earlier or later.
    check(t == 160 && c().ended_by_judge == 1 && c().winner == -1 && c().final_turn_ticks_left == 0 &&
              sf_app_HvCanvas_cus_gage == 0,
          "SuiteF2-Turn15Exact160Judge",
          "Expected ended_by_judge=true, winner=-1 on exact 160th tick (judged after " + std::to_string(t) + ")");
  }

  std::string d(int side) { return std::to_string(c().damage_dealt[side]); }
  int32_t hp(int side) { return c().sides[side].hp; }

  // What lowers P0's HP was P1's doing: all of it credited to P1, none to P0.
  void check_credited_to_p1(const char* tag, const char* what) {
    // Comparing with the HP actually lost catches both a missing credit and a double one. It
    // relies on P0 having started at 500.
    check(c().damage_dealt[1] > 0 && c().damage_dealt[1] == 500 - hp(0) && c().damage_dealt[0] == 0, tag,
          std::string("Expected ") + what + " credited to P1 (d1=" + d(1) + ")");
  }

  void credited_damage() {
    // P1 starts with 60 HP so that the second Cannon overshoots: the first takes 40, the second
    // finds 20 left. The credit must be 40 + 20 = 60, not 80.
    setup(500, 60);
    hand(0, {2, 2});
    ticks(45, kKeySelect);
    check(c().damage_dealt[0] == 40 && hp(1) == 20, "SuiteF2-DirectHitDmg", "Expected 40 damage_dealt after Cannon #1, got " + d(0));
    ticks(25, kKeySelect);
    check(c().damage_dealt[0] == 60 && hp(1) == 0, "SuiteF2-OverkillClamp", "Expected overkill clamped to 60 damage_dealt, got " + d(0));

    if (found(Witness::Barrier)) {
      setup(500, 500);
      hand(0, {2, 2});
      hand(1, {witness(Witness::Barrier)});
      // The Barrier goes up eight ticks before the Cannon is fired.
      ticks(8, 0, kKeySelect);
      ticks(20, kKeySelect);
      check(c().damage_dealt[0] == 0, "SuiteF2-BarrierZeroDmg", "Expected 0 damage_dealt against Barrier, got " + d(0));
    }
    if (recov_ > 0) {
      setup(500, 500);
      hand(0, {2});
      hand(1, {recov_});
      // The hit comes first, so there is a credit to lose and lost HP to restore. The heal must
      // then raise the HP and leave the credit as it was.
      ticks(45, kKeySelect);
      const int32_t d0 = c().damage_dealt[0], hp1 = hp(1);
      ticks(20, 0, kKeySelect);
      check(hp(1) > hp1 && c().damage_dealt[0] == d0, "SuiteF2-RecovNoSubtract",
            "Recov must heal without subtracting attacker damage_dealt (d0=" + d(0) + ", want " + std::to_string(d0) + ")");
    }
    if (found(Witness::Guard)) {
      const int32_t shield = witness(Witness::Guard);
      // Both delays are measured with probes before the real match is set up, rather than assumed.
      const int32_t h = hit_latency_probe(ctx_, 2);
      // With h = 10 and g = 3, P1 presses at tick 5 and P0 at 0: shield up at 8, hit at 10. With h
      // = 4 and g = 6, P1 presses at 0 and P0 at 4: shield up at 6, hit at 8. The clamp to 0 lets
      // just one side wait.
      const int32_t g = shield_latency_probe(ctx_, shield);
      // The Shield is up two ticks before the Cannon arrives.
      const int32_t p1_at = std::max(0, h - g - 2), p0_at = std::max(0, g - h + 2);
      setup(500, 500);
      hand(0, {2});
      hand(1, {shield});
      for (int32_t t = 0; t < 50; ++t) tick(t == p0_at ? kKeySelect : 0, t == p1_at ? kKeySelect : 0);
      check_credited_to_p1("SuiteF2-ShieldReflectDmg", "Shield reflect damage");
    }
    if (found(Witness::AntiDmg)) {
      setup(500, 500);
      hand(0, {2});
      hand(1, {witness(Witness::AntiDmg)});
      // P1's chip gets 60 ticks to be in place before P0 attacks; the Cannon is what triggers the
      // counterattack.
      ticks(60, 0, kKeySelect);
      ticks(55, kKeySelect);
      check_credited_to_p1("SuiteF2-KawarimiDmg", "Kawarimi counterattack");
    }
    if (found(Witness::Mine)) mine_credit();
    // P0 stands in column 1. The poison panel lies under it and needs no key, while the lava panel
    // is in column 2 and is entered by the step to the right.
    terrain(6, 1, 48, 0, "SuiteF2-PoisonZeroDmg", "Poison terrain ticks");
    terrain(3, 2, 20, kKeyRight, "SuiteF2-LavaZeroDmg", "Lava panel step");
  }

  void mine_credit() {
    setup(500, 500);
    hand(1, {witness(Witness::Mine)});
    // Time for P1's chip to place its object on the board before the search below.
    ticks(35, 0, kKeySelect);
    const int32_t oki = sf_app_HvCanvas_okimono;
    int32_t mine = 0;
    // Takes the first of at most six objects whose field 1 is set and whose field 2 is 0.
    for (int32_t k = 0; k < std::min(6, length_or_0(rt_, oki)) && mine == 0; ++k) {
      const int32_t o = at(rt_, oki, k);
      if (o > 0 && *tovra::field_i32(rt_, o, 1) != 0 && *tovra::field_i32(rt_, o, 2) == 0) mine = o;
    }
    // No mine found, or one outside columns and rows 0 to 2, ends the test without a verdict, as
    // P0 has nothing it can walk onto.
    if (mine == 0) return;
    const int32_t column = *tovra::field_i32(rt_, mine, 9), row = *tovra::field_i32(rt_, mine, 10);
    if (column > 2 || row > 2) return;
    // Walks P0 onto the mine, column first and then row: from (1, 1) to a mine at (0, 2) it goes
    // left, then down. Keys are given on even ticks and only while no move is running, so the
    // steps are separate presses.
    for (int32_t t = 0; t < 30 && hp(0) == 500; ++t) {
      const SideContext& p0 = c().sides[0];
      uint32_t keys = 0;
      if (t % 2 == 0 && p0.move_flg == 0) {
        if (p0.pos_x != column) keys = p0.pos_x < column ? kKeyRight : kKeyLeft;
        else if (p0.pos_y != row) keys = p0.pos_y < row ? kKeyDown : kKeyUp;
      }
      tick(keys, 0);
    }
    const int32_t lost = 500 - hp(0);
    check(lost > 0 && c().damage_dealt[1] == lost, "SuiteF2-MineOwnerCredit",
          "Expected Mine damage credited to P1 (p0_lost=" + std::to_string(lost) + ", d1=" + d(1) + ")");
  }

  // P0's panel (row 1, `column`) turned to `kind`: the terrain hurts P0 and
  // credits nobody.
  void terrain(int32_t kind, int32_t column, int n, uint32_t first0, const char* tag, const char* what) {
    setup(500, 500);
    // The board must be turned to side 0 before the panel is looked up, or row and column could
    // address a panel of the other view.
    ensure_board_orient(rt_, 0);
    HvCanvas::PanelSet(rt_, at(rt_, at(rt_, sf_app_HvCanvas_panel, 1), column), kind, 0);
    ticks(n, first0);
    check(hp(0) < 500 && c().damage_dealt[0] == 0 && c().damage_dealt[1] == 0, tag,
          std::string(what) + " must NOT add to damage_dealt (hp0=" + std::to_string(hp(0)) + ", d1=" + d(1) + ")");
  }

  void judge_by_damage_alone() {
    // The arguments are the damage of P0 and P1, then their HP, then the expected winner. The HP
    // deliberately point the other way: P0 wins 120 to 80 with 200 HP against 420. At 100 each it
    // is a draw, although the HP differ.
    test_judge_exact_tick(ctx_, 120, 80, 200, 420, 0, "SuiteF2-JudgeWinP0");
    test_judge_exact_tick(ctx_, 80, 120, 420, 200, 1, "SuiteF2-JudgeWinP1");
    test_judge_exact_tick(ctx_, 100, 100, 320, 480, -1, "SuiteF2-JudgeTieDrawEvenDiffHP");
  }

  // A speculative run that predicted no Cannon crosses the judge as a draw;
  // rolled back to its first tick and run with the real input it must end
  // where the real run ended.
  void rollback_across_judge() {
    test_setup_final_turn_duel(ctx_);
    ticks(8, kKeySelect);
    // A copy, because c() returns a reference into the match that the second setup overwrites.
    const CombatState canonical = c();
    const uint16_t canonical_hash = compute_combat_state_hash(rt_);

    test_setup_final_turn_duel(ctx_);
    const uint32_t t0 = c().combat_turn;
    // The duel starts at tick 152 of the countdown, so eight ticks reach the judge at 160. The run
    // lands beyond the verdict, and the rollback has to undo that verdict too.
    for (uint32_t t = t0; t < t0 + 8; ++t) {
      save_rollback_slot_at(rt_, t, 0, 0, 1);
      tick(0, 0);
    }
    check(c().ended_by_judge == 1 && c().winner == -1 && c().damage_dealt[0] == 0, "SuiteF2-RollbackPreJudge",
          "Expected speculative run to cross Judge boundary as Draw");
    if (!restore_rollback_slot_at(rt_, t0)) {
      report_pvp_test_failure(ctx_, "SuiteF2-RollbackRestore", "Failed to restore tick-152 rollback slot");
      return;
    }
    for (uint32_t t = t0; t < t0 + 8; ++t) {
      const uint32_t in0 = t == t0 ? kKeySelect : 0;
      save_rollback_slot_at(rt_, t, in0, 0, 0);
      tick(in0, 0);
    }
    const bool same = c().damage_dealt[0] == canonical.damage_dealt[0] && c().damage_dealt[1] == canonical.damage_dealt[1] &&
                      c().winner == canonical.winner && c().ended_by_judge == canonical.ended_by_judge &&
                      compute_combat_state_hash(rt_) == canonical_hash;
    // The reference run itself must show 40 damage and a win for P0; otherwise two equally wrong
    // runs would pass as a match.
    check(canonical.damage_dealt[0] == 40 && canonical.ended_by_judge == 1 && canonical.winner == 0 && same,
          "SuiteF2-RollbackAcrossJudgeMismatch",
          "Rollback across Turn 15 Judge boundary diverged from canonical state (d0=" + d(0) + "/" +
              std::to_string(canonical.damage_dealt[0]) + ", win=" + std::to_string(c().winner) + ")");
  }

  void pump(int n = 1) {
    for (int i = 0; i < n; ++i) pump_live_frame(ctx_);
  }
  void pump_while_opening() {
    for (int i = 0; i < 10 && sf_app_HvCanvas_cas_cnt < 0; ++i) pump();
  }
  // Moves the cursor to OK and presses SELECT (code 20) with nothing picked, for one frame.
  void confirm_empty_custom() {
    sf_app_HvCanvas_sel_mode = 1;
    push_scripted_key(rt_, rt_.frame_count, 20);
    pump();
  }
  std::string phase() { return std::to_string(static_cast<int>(m().phase)); }

  // Turn 15 of a live match: its custom screen and waiting badge, its
  // countdown from 160, and the judge's 48 frames into the result.
  void live_final_turn() {
    fill_live_guest_build(live_.guest_build);
    if (!setup_live_match(ctx_, live_.relay, live_.guest, 0, 5, 5, live_.guest_build)) {
      report_pvp_test_failure(ctx_, "SuiteF2-LoopbackMatchSetup", "Failed to enter live CUSTOM_SCREEN");
      return;
    }
    // The steps are a separate method so that its early returns still reach the clean-up below.
    live_final_turn_steps();
    tovra::leave_room(live_.guest);
    cleanup_and_restore_singleplayer(rt_, true);
  }

  void live_final_turn_steps() {
    tovra::PvpSession& host = tovra::get_pvp_session();
    pump_while_opening();
    confirm_empty_custom();
    if (!pump_until_commit_acked(live_.guest, commit_round_key(), empty_commit(commit_round_key()))) {
      report_pvp_test_failure(ctx_, "SuiteF2-LoopbackR1Commit", "Timed out waiting for Round 1 commit");
      return;
    }
    pump(15);
    // Skips ahead: the request raises the round by one, so 14 opens Turn 15 without playing the
    // rounds between.
    c().custom_round = 14;
    c().custom_requested = 1;
    pump(2);
    pump_while_opening();
    // Either card colour is accepted, so the check does not depend on which of the two this frame
    // shows.
    const uint32_t card = px(4, 4);
    check(m().phase == Phase::CUSTOM_SCREEN && c().custom_round == 15 && (card == kGold || card == 0xFFFF4858u),
          "SuiteF2-Turn15CustomCard",
          "Expected Turn 15 CUSTOM_SCREEN with FINAL TURN! card (phase=" + phase() + ", round=" +
              std::to_string(c().custom_round) + ")");
    confirm_empty_custom();
    check(px(44, 78) == kCrimson && px(28, 102) == kWaitBorder, "SuiteF2-Turn15WaitingBadge",
          "Expected FINAL TURN badge above waiting banner in Turn 15 CUSTOM_SCREEN");
    // Asked for again in this round and then used for both the guest's commit and its inputs,
    // which must carry the same key.
    const uint16_t key = commit_round_key();
    if (!pump_until_commit_acked(live_.guest, key, empty_commit(key))) {
      report_pvp_test_failure(ctx_, "SuiteF2-LoopbackR15Commit", "Timed out waiting for Round 15 commit");
      return;
    }
    pump(15);
    check(m().phase == Phase::COMBAT && c().final_turn_ticks_left == 160, "SuiteF2-Turn15CombatStart",
          "Expected Turn 15 COMBAT with final_turn_ticks_left==" + std::to_string(160) + ", got phase=" + phase() +
              ", ticks=" + std::to_string(c().final_turn_ticks_left));
    // Cuts the countdown to one tick, so the next combat tick calls the judge. The credits of 90
    // against 30 decide the winner checked at the end.
    c().custom_round = 15;
    c().final_turn_ticks_left = 1;
    c().damage_dealt[0] = 90;
    c().damage_dealt[1] = 30;
    const uint32_t t = c().combat_turn;
    // Sends again until the host holds the guest's input for tick t, so the deciding tick need not
    // run on a guess. After 40 tries it goes on, and the phase check below judges the outcome.
    for (int i = 0; i < 40; ++i) {
      test_send_guest_inputs(live_.guest, key, t, t + 4, 0);
      if (tovra::get_remote_input(host, key, t)) break;
      sleep_ms(2);
    }
    pump();
    if (m().phase != Phase::JUDGE || m().judge_ticks != 0) {
      report_pvp_test_failure(ctx_, "SuiteF2-EnterPhaseJudge",
                              "Expected Phase::JUDGE (judge_ticks==0) after Turn 15 expiry (phase=" + phase() +
                                  ", jt=" + std::to_string(m().judge_ticks) + ")");
      return;
    }
    // The judge's screen holds for exactly 48 frames, each one drawn.
    int shown = 0;
    // After frame n the counter must read n. The 48th frame already switches to RESULT, so the
    // inner check covers 1 to 47; the limit of 96 ends the loop if the phase never changes.
    while (m().phase == Phase::JUDGE && shown < 96) {
      pump();
      ++shown;
      if (m().phase == Phase::JUDGE && (m().judge_ticks != shown || px(16, 68) != kGold)) {
        report_pvp_test_failure(ctx_, "SuiteF2-JudgePresentation48f",
                                "Phase::JUDGE failed during 48-tick presentation at jt=" + std::to_string(shown - 1));
        return;
      }
    }
    if (shown != 48) {
      report_pvp_test_failure(ctx_, "SuiteF2-JudgePresentation48f",
                              "Phase::JUDGE lasted " + std::to_string(shown) + " frames, expected 48");
      return;
    }
    check(m().phase == Phase::RESULT && c().winner == 0, "SuiteF2-JudgeToResult",
          "Expected Phase::RESULT with winner=0 after 48 JUDGE ticks (phase=" + phase() + ")");
  }

  const SuiteContext& ctx_;
  DojaRuntime& rt_;
  LiveBlock& live_;
  // Chip number of the healing chip, or -1 until find_recov has found one.
  int32_t recov_ = -1;
};

}  // namespace

void run_suite_f2(const SuiteContext& ctx, LiveBlock& live) {
  SuiteF2(ctx, live).run();
  std::printf("[PvP SELF-TEST] Suite F2 complete: Turn Banners, Turn 15 10s Countdown & Hit Damage Judge verified (failures=%d)\n",
              *ctx.reporter.failures);
}

}  // namespace qeb::QEB_NS::verify
