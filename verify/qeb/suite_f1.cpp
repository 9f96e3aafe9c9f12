// Suite F1: the real per-frame driver against a guest over the loopback
// relay. The custom screen retracts on OK and on its time-out while the host
// waits behind the waiting banner; the round banner lasts 15 frames; a
// Buster held through both keeps its charge; a leftover hand survives an
// empty custom screen; lost commit deliveries are made good; and a chip used
// on a round's first tick survives a rollback to that tick.
#include <cstdio>
#include <string>
#include <vector>

#include "games/common/jio.h"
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

namespace {

// Key codes for the scripted key queue, not input masks. In a mask the Buster's code 10 becomes
// bit 10, the 1024 that the prediction checks below use.
constexpr int32_t kSelectKey = 20, kBusterKey = 10;
constexpr uint32_t kWaitBorder = 0xFF68A8FFu;

// The guest's commit of one Cannon for round `round`.
tovra::CustomCommit one_chip_commit(uint16_t round) {
  // Starts from the empty commit so that the remaining entries stay unused; just entry 0 is
  // overwritten, with chip 2, the Cannon.
  tovra::CustomCommit c = empty_commit(round);
  c.bytes[0] = 0;
  c.values[0] = 2;
  return c;
}

// Holds references only, so the context and the live block must outlive the object. The match
// itself sits in pvp_match() and the sf_app_ statics, which the tests share, so a test has to set
// up its own match before it reads anything.
class SuiteF1 {
 public:
  SuiteF1(const SuiteContext& ctx, LiveBlock& live) : ctx_(ctx), rt_(ctx.rt), live_(live) {}

  void run() {
    // Must precede the first live_match, which passes this build to the match setup.
    fill_live_guest_build(live_.guest_build);
    if (live_match(1, 5, 5)) two_rounds();
    else report_pvp_test_failure(ctx_, "SuiteF1-HandshakeSetup", "Failed to reach Phase::CUSTOM_SCREEN over loopback relay");
    // Without an Atk+10 chip in the loaded data the leftover test is skipped and no failure is
    // reported.
    if (witness(Witness::AtkPlus10) > 0) {
      if (live_match(0, 1, 1)) leftover_hand();
      else report_pvp_test_failure(ctx_, "SuiteF1-LeftoverMatchSetup", "Failed to setup loopback match for leftover hand test");
    }
    // Legacy mode is switched on before the match is set up and applies to the dropped-commit test
    // alone.
    live_.relay.lobby().set_legacy_mode(true);
    if (live_match(0, 5, 5)) dropped_commits();
    else
      report_pvp_test_failure(ctx_, "SuiteF1-DroppedCommitImmediateChipRecovery-Setup",
                              "Failed to setup loopback match for dropped commit recovery");
    // The relay belongs to the caller's live block and outlives this suite, so drops and legacy
    // mode are reset whether or not the match came up.
    live_.relay.set_drop_test(0, 0);
    live_.relay.lobby().set_legacy_mode(false);
    immediate_chip_rollback();
    tovra::leave_room(live_.guest);
    cleanup_and_restore_singleplayer(rt_, true);
  }

 private:
  PvpMatchState& m() { return pvp_match(); }
  CombatState& c() { return pvp_match().combat; }
  tovra::PvpSession& host() { return tovra::get_pvp_session(); }
  void check(bool condition, const char* tag, const std::string& message) { check_pvp_test(ctx_, condition, tag, message); }
  bool live_match(int32_t third, int32_t first, int32_t second) {
    return setup_live_match(ctx_, live_.relay, live_.guest, third, first, second, live_.guest_build);
  }
  static std::string n(int64_t v) { return std::to_string(v); }
  std::string phase() { return n(static_cast<int>(m().phase)); }

  void pump(int count = 1) {
    for (int i = 0; i < count; ++i) pump_live_frame(ctx_);
  }
  // cas_cnt is below zero while the custom screen slides in. Gives up after 10 frames without
  // reporting, so a screen that is still opening shows up in the caller's next check.
  void pump_while_opening() {
    for (int i = 0; i < 10 && sf_app_HvCanvas_cas_cnt < 0; ++i) pump();
  }
  // Scripted keys held on the next `frames` frames (frame_count is the
  // number of the frame the next pump runs).
  void hold(int32_t key, int32_t frames) { push_scripted_key_range(rt_, rt_.frame_count, rt_.frame_count + frames - 1, key); }
  // Queues the key for the next frame only; nothing happens until the caller pumps.
  void select() { push_scripted_key(rt_, rt_.frame_count, kSelectKey); }
  // Places the cursor directly instead of steering it there: sel_mode 0 with sel_pos 0 is the
  // first tray chip, and sel_mode 1, as in press_ok, is the OK button.
  void pick_tray_slot_0(int pumps) {
    sf_app_HvCanvas_sel_mode = 0;
    sf_app_HvCanvas_sel_pos = 0;
    select();
    pump(pumps);
  }
  // Pumps exactly one frame, so a check that follows sees the state left by the very tick that
  // took the OK.
  void press_ok() {
    sf_app_HvCanvas_sel_mode = 1;
    select();
    pump();
  }
  // The screen is gone and the local commit is made, yet the phase is still CUSTOM_SCREEN, because
  // the round cannot start before the peer's commit is in.
  bool retracted_and_waiting() {
    return sf_app_HvCanvas_cas_cnt == 0 && sf_app_HvCanvas_scene == 1 && m().committed != 0 &&
           m().phase == Phase::CUSTOM_SCREEN;
  }
  // Stops at the phase change or at 15 banner ticks, with 20 frames as the upper limit. Does
  // nothing outside ROUND_BANNER, so callers check for COMBAT themselves.
  void pump_through_banner() {
    for (int i = 0; i < 20 && m().phase == Phase::ROUND_BANNER && m().banner_ticks < 15; ++i) pump();
  }
  uint32_t border() const { return canvas_pixel(rt_, 28, 102); }

  // Round 1 closed by OK, round 2 by the time-out, a Buster held from round
  // 1 into round 2's combat.
  void two_rounds() {
    pump_while_opening();
    // Window values are folder slots counted from 1, turned into a mask bit: slot 5 gives 1 << 4 =
    // 16. A value outside 1 to 30 gives 0, which makes the consumption check in round 2 fail.
    const int32_t first_pick = custom_window_slot(rt_, 0);
    const uint32_t pick = first_pick >= 1 && first_pick <= 30 ? 1u << (first_pick - 1) : 0;
    pick_tray_slot_0(2);
    press_ok();
    check(retracted_and_waiting() && sf_app_HvCanvas_sel_cnt == 0 && c().combat_turn == 0,
          "SuiteF1-ManualOKImmediateRetract",
          "Expected immediate retract & waiting state on OK tick (cas_cnt=" + n(sf_app_HvCanvas_cas_cnt) +
              ", scene=" + n(sf_app_HvCanvas_scene) + ", done=" + n(m().committed) + ", phase=" + phase() + ")");
    // Kept as the reference for the next three frames, which must show the same border pixel.
    const uint32_t waiting = border();
    check(waiting == kWaitBorder, "SuiteF1-WaitingBannerRender", "Expected waiting banner border while awaiting peer commit");
    // The guest has not committed yet, so these frames must change nothing. The loop stops at the
    // first deviation, which keeps one fault from being reported three times.
    for (int k = 0; k < 3; ++k) {
      pump();
      if (m().phase != Phase::CUSTOM_SCREEN || sf_app_HvCanvas_cas_cnt != 0 || c().combat_turn != 0 || border() != waiting) {
        report_pvp_test_failure(ctx_, "SuiteF1-WaitingHold", "Waiting state mutated prematurely on tick " + n(k));
        break;
      }
    }
    // Only now does the guest commit, with an empty hand. Everything below needs a synced round,
    // so a time-out ends the test here.
    if (!pump_until_commit_acked(live_.guest, 1, empty_commit(1))) {
      report_pvp_test_failure(ctx_, "SuiteF1-PeerCommitR1", "Timed out waiting for peer Round 1 commit/ACK");
      return;
    }
    // The frame that takes the peer's commit already counts as the first banner frame, hence
    // banner_ticks is 1 and not 0.
    pump();
    check(m().phase == Phase::ROUND_BANNER && m().banner_ticks == 1 && c().combat_turn == 0, "SuiteF1-RoundBannerEnter",
          "Expected ROUND_BANNER frame 0 immediately after sync (phase=" + phase() + ", banner_ticks=" +
              n(m().banner_ticks) + ")");
    // The picture with the banner is copied, then the same state is drawn again without it. A
    // difference in the centre rectangle shows that the sprite really was drawn.
    const std::vector<uint32_t> with_banner = rt_.canvas;
    render_pvp_combat_frame(rt_, ctx_.canvas);
    check(canvas_rect_differs(rt_, with_banner, 52, 187, 104, 120), "SuiteF1-BannerSpritePixels",
          "Expected draw_native_battle_start_sprite to render pixels in center banner");
    // Banner frames 2 to 14: after pump k the counter must read k + 1. With the frame before the
    // loop and the one after it, that makes 15.
    for (int k = 1; k <= 13; ++k) {
      pump();
      if (m().phase != Phase::ROUND_BANNER || m().banner_ticks != k + 1 || c().combat_turn != 0) {
        report_pvp_test_failure(ctx_, "SuiteF1-BannerDurationMid",
                                "Expected ROUND_BANNER at frame " + n(k) + " with combat_turn==0");
        break;
      }
    }
    // The 15th frame switches to COMBAT but runs no combat tick, so combat_turn is still 0.
    pump();
    check(m().phase == Phase::COMBAT && m().banner_ticks == 15 && c().combat_turn == 0, "SuiteF1-BannerToCombat",
          "Expected transition to COMBAT after 15 ROUND_BANNER frames (phase=" + phase() + ", banner_ticks=" +
              n(m().banner_ticks) + ", turn=" + n(c().combat_turn) + ")");

    // Idle guest input for ticks 0 to 14, more than the ten ticks pumped next.
    test_send_guest_inputs(live_.guest, 1, 0, 14, 0);
    hold(kBusterKey, 10);
    pump(10);
    // The range matters later: ten more ticks in round 2 lift even the lowest accepted charge, 8,
    // to the 18 demanded there. The opponent's untouched 500 HP shows that no shot has gone off
    // yet.
    const int32_t charge = c().sides[0].key_cnt;
    check(charge >= 8 && charge <= 16 && c().sides[1].hp == 500, "SuiteF1-R1ChargeSetup",
          "Expected partial Buster charge in R1 (key_cnt=" + n(charge) + ", P1.hp=" + n(c().sides[1].hp) + ")");

    // Requests the screen directly rather than waiting for the gauge; the next frame must open
    // round 2.
    c().custom_requested = 1;
    pump();
    if (m().phase != Phase::CUSTOM_SCREEN || c().custom_round != 2) {
      report_pvp_test_failure(ctx_, "SuiteF1-EnterR2Custom",
                              "Expected Round 2 CUSTOM_SCREEN (phase=" + phase() + ", round=" + n(c().custom_round) + ")");
      return;
    }
    pump_while_opening();
    // Looks through the ten window slots for the chip picked in round 1. A used folder slot must
    // not be dealt again and must stay in the permanent mask.
    bool dealt_again = false;
    for (int32_t i = 0; i < 10; ++i) {
      const int32_t v = custom_window_slot(rt_, i);
      if (v >= 1 && v <= 30 && (1u << (v - 1)) == pick) dealt_again = true;
    }
    check(!dealt_again && (pick & m().local_permanently_consumed_mask) != 0, "SuiteF1-FolderPermanentConsumption",
          "Round 1 consumed folder slot reappeared or lost from permanent mask");

    // One chip is picked but never confirmed with OK; the time-out has to commit the hand instead.
    pick_tray_slot_0(1);
    // Leaves a single tick on the clock, so the next pump is the time-out.
    m().custom_timer = 1;
    // Read before the pump, so f0 is the first frame on which the Buster is held. With f0 = 200
    // the hold covers frames 200 to 240, that is the wait, the banner and the start of combat.
    const int32_t f0 = rt_.frame_count;
    hold(kBusterKey, 41);
    pump();
    check(retracted_and_waiting(), "SuiteF1-TimeoutImmediateRetract",
          "Expected 30s timeout to immediately retract & wait (cas_cnt=" + n(sf_app_HvCanvas_cas_cnt) + ", scene=" +
              n(sf_app_HvCanvas_scene) + ")");
    if (!pump_until_commit_acked(live_.guest, 2, empty_commit(2))) {
      report_pvp_test_failure(ctx_, "SuiteF1-PeerCommitR2", "Timed out waiting for peer Round 2 commit/ACK");
      return;
    }
    round_two_banner_and_charge(charge, f0);
  }

  void round_two_banner_and_charge(int32_t charge, int32_t f0) {
    // The combat tick at which the round will start; it must not move during the banner.
    const uint32_t t = c().combat_turn;
    // SELECT goes down on the last banner frame, so combat begins with the key already held. That
    // must not count as a fresh press and use up the picked chip, which the tip_no check further
    // down verifies.
    for (int k = 0; k < 15; ++k) {
      // SELECT held from the last banner frame into combat.
      if (k == 14) hold(kSelectKey, 12);
      pump();
      if (k < 14 && (m().phase != Phase::ROUND_BANNER || c().combat_turn != t)) {
        report_pvp_test_failure(ctx_, "SuiteF1-TimeoutBannerMid", "Timeout ROUND_BANNER exited early at frame " + n(k));
        break;
      }
    }
    check(m().phase == Phase::COMBAT && c().combat_turn == t, "SuiteF1-TimeoutBannerToCombat",
          "Expected COMBAT after 15f timeout ROUND_BANNER");
    // The guess for side 0 at the start of the round must carry the Buster over from the previous
    // one; a guess of no keys would look like a release.
    const uint32_t p = compute_round_initial_remote_buster_pred(0);
    check(p == 1024, "SuiteF1-CrossRoundPred",
          "Expected compute_round_initial_remote_buster_pred(0) == (1<<10) after ROUND_BANNER");

    // The peer's speculative first tick: side 0 predicted to hold the Buster.
    save_rollback_slot_at(rt_, t, p, 0, 1);
    // Plays the peer's view on this machine: one tick with the guessed Buster for side 0, after
    // the state was saved for the restore below.
    step_combat_tick(rt_, ctx_.canvas, p, 0);
    // The table is indexed by the low 7 bits of the tick, so tick 130 shares slot 2 with tick 2.
    // The stored turn tells whether the entry belongs to this tick; otherwise no sound counts as
    // played.
    const SoundDedupSlot& sounds = m().sound_dedup[t & 0x7F];
    const int32_t played = sounds.turn == static_cast<int32_t>(t) ? sounds.count : 0;
    // One tick of holding adds exactly one to the charge. A dropped charge or a sound would mean
    // that the round change was taken for a release.
    check(c().sides[0].key_cnt == charge + 1 && played == 0, "SuiteF1-ZeroPhantomShotSE",
          "Speculative frame 0 emitted phantom SE or lost charge (key_cnt=" + n(c().sides[0].key_cnt) +
              ", se_count=" + n(played) + ")");
    // Takes the probe tick back. The sound and pose tables are cleared separately, so that nothing
    // the probe recorded carries over into the live run of tick t.
    restore_rollback_slot_at(rt_, t);
    init_sound_dedup_slots(m().sound_dedup, tovra::pvp::kRollbackSlotCount);
    init_shot_poses(m().shot_poses, kShotPoseCount);

    // Idle guest input for 31 ticks from t, so damage to side 1 can only come from side 0's
    // actions.
    test_send_guest_inputs(live_.guest, 2, t, t + 30, 0);
    pump(10);
    const SideContext& p0 = c().sides[0];
    check(p0.tip_no >= 0 && p0.key_cnt >= 18 && c().sides[1].hp == 500, "SuiteF1-CrossRoundChargeHold",
          "Expected Buster charge to continue past 17 without firing chip (key_cnt=" + n(p0.key_cnt) +
              ", tip_no=" + n(p0.tip_no) + ", P1.hp=" + n(c().sides[1].hp) + ")");
    // The Buster is released after frame f0 + 40.
    for (int i = 0; i < 60 && rt_.frame_count < f0 + 42; ++i) pump();
    // The loop above stops once frame f0 + 41, the first without the Buster, has run. The 16 extra
    // frames give the released shot time to hit.
    pump(16);
    const int32_t damage = 500 - c().sides[1].hp;
    check(damage >= 40, "SuiteF1-CrossRoundChargeRelease", "Expected Heat Charge Shot >= 40 dmg after release, got " + n(damage));
  }

  // An empty custom screen keeps the hand left from the round before.
  void leftover_hand() {
    pump_while_opening();
    // Confirms with nothing picked, so the hand used below comes entirely from
    // test_give_side_chips.
    press_ok();
    if (!pump_until_commit_acked(live_.guest, 1, empty_commit(1))) {
      report_pvp_test_failure(ctx_, "SuiteF1-LeftoverPeerCommitR1", "Timed out waiting for peer Round 1 commit");
      return;
    }
    // Exactly the length of the banner: the 15th frame enters COMBAT before any combat tick has
    // run.
    pump(15);
    // Two Cannons and an Atk+10 behind the second. Using the first must leave the boosted pair as
    // the leftover hand.
    test_give_side_chips(ctx_, 0, {2, 2, witness(Witness::AtkPlus10)});
    test_send_guest_inputs(live_.guest, 1, 0, 40, 0);
    select();
    pump(35);
    // A reference into the match, not a copy, so the checks after round 2 read the current values
    // through it.
    const SideContext& p0 = c().sides[0];
    // One Cannon takes 500 to 460, and the hand now points at entries 1 and 2. Without this
    // starting point the retention check would prove nothing.
    if (c().sides[1].hp != 460 || p0.tip_no != 1 || p0.next_tip != 2) {
      report_pvp_test_failure(ctx_, "SuiteF1-LeftoverPreCustom", "Expected [Cannon + Atk+10] remaining before Round 2 Custom Screen");
      return;
    }
    c().custom_requested = 1;
    pump();
    pump_while_opening();
    press_ok();
    check(retracted_and_waiting(), "SuiteF1-LeftoverEmptyOKRetract", "Expected immediate retract on 0-chip OK");
    if (!pump_until_commit_acked(live_.guest, 2, empty_commit(2))) {
      report_pvp_test_failure(ctx_, "SuiteF1-LeftoverPeerCommitR2", "Timed out waiting for peer Round 2 commit");
      return;
    }
    pump(15);
    // The boost of the first hand entry, read as 0 when there is no array, so a lost boost fails
    // the check below.
    const int32_t pow0 = p0.atk_plus > 0 ? tovra::games::at(rt_, p0.atk_plus, 0) : 0;
    check(m().phase == Phase::COMBAT && p0.tip_no == 1 && p0.next_tip == 2 && pow0 == 10, "SuiteF1-LeftoverRetained",
          "Expected Cannon+Atk10 retained across 0-chip OK -> ROUND_BANNER -> COMBAT (tip_no=" + n(p0.tip_no) +
              ", next_tip=" + n(p0.next_tip) + ", pow0=" + n(pow0) + ")");
  }

  // The guest sends its commit of `round` and is polled until the relay
  // acknowledged it.
  void guest_commits(uint16_t round) {
    // Only the guest is polled here, for roughly 80 ms at most. A missing acknowledgement is not
    // reported, but left to the callers' phase checks.
    tovra::send_commit(live_.guest, one_chip_commit(round));
    for (int i = 0; i < 40; ++i) {
      tovra::poll_session(live_.guest);
      if (tovra::commit_acked(live_.guest, round)) break;
      sleep_ms(2);
    }
  }
  bool clean_combat() { return m().stall_frames == 0 && m().desyncs == 0; }

  // Round 1: the peer's commit never reaches the host the first times; round
  // 2: the host's commit never reaches the peer the first times.
  void dropped_commits() {
    const char* const kTag = "SuiteF1-DroppedCommitImmediateChipRecovery";
    // Returns a temporary string, so a char pointer taken from it, as in the last check of round
    // 2, is valid only within that one call.
    const auto tag = [&](const char* part) { return std::string(kTag) + part; };
    // Armed before the guest commits, so that its first deliveries are already affected.
    live_.relay.set_drop_test(1, 2);
    guest_commits(1);
    pump_while_opening();
    pick_tray_slot_0(2);
    press_ok();
    // If the banner is already up here, the loop is skipped and saw_acked stays false. The test
    // then fails, since the lost delivery was never observed.
    bool saw_acked = false, recovered = m().phase == Phase::ROUND_BANNER;
    for (int i = 0; i < 40 && !recovered; ++i) {
      sleep_ms(10);
      // The host is polled and inspected before the frame is pumped, because that frame may
      // already recover the commit and end the state being looked for: own commit acknowledged,
      // peer's commit absent.
      tovra::poll_session(host());
      if (tovra::commit_acked(host(), 1) && !tovra::get_remote_commit(host(), 1)) saw_acked = true;
      pump();
      recovered = m().phase == Phase::ROUND_BANNER;
    }
    if (!saw_acked || !recovered) {
      report_pvp_test_failure(ctx_, tag("-PartA"),
                              "Expected Host to observe ACK without remote commit and recover R1 automatically (saw_acked=" +
                                  n(saw_acked) + ", recovered=" + n(recovered) + ")");
      return;
    }
    pump_through_banner();
    if (m().phase != Phase::COMBAT) {
      report_pvp_test_failure(ctx_, tag("-PartACombat"), "Expected Phase::COMBAT after 15f ROUND_BANNER");
      return;
    }
    // Input ticks count on from the round's first combat tick, not from 0. The range s to s + 35
    // covers the 25 frames pumped below.
    uint32_t s = m().round_start_turn;
    test_send_guest_inputs(live_.guest, 1, s, s + 35, 0);
    // Lets the inputs arrive before the first combat frame, since the clean check tolerates no
    // stall.
    sleep_ms(4);
    tovra::poll_session(host());
    select();
    pump(25);
    if (m().phase != Phase::COMBAT || !clean_combat()) {
      report_pvp_test_failure(ctx_, tag("-PartAClean"),
                              "Expected clean R1 COMBAT after commit recovery (phase=" + phase() + ", stall=" +
                                  n(m().stall_frames) + ", desync=" + n(m().desyncs) + ")");
      return;
    }
    c().custom_requested = 1;
    pump();
    if (m().phase != Phase::CUSTOM_SCREEN || c().custom_round != 2) {
      report_pvp_test_failure(ctx_, tag("-PartBR2Enter"), "Expected Round 2 CUSTOM_SCREEN");
      return;
    }
    // Set before either side commits round 2, so the host's first deliveries are covered as well.
    live_.relay.set_drop_test(2, 2);
    guest_commits(2);
    pump_while_opening();
    pick_tray_slot_0(2);
    press_ok();
    // The host can already hold the guest's commit and move on while the guest still lacks the
    // host's. If it stays on the screen, the phase check below reports it.
    for (int i = 0; i < 30 && m().phase == Phase::CUSTOM_SCREEN; ++i) {
      sleep_ms(2);
      pump();
    }
    pump_through_banner();
    if (m().phase != Phase::COMBAT) {
      report_pvp_test_failure(ctx_, tag("-PartBR2Combat"), "Expected Round 2 COMBAT (phase=" + phase() + ")");
      return;
    }
    s = m().round_start_turn;
    select();
    pump();
    // The host keeps being pumped at the end of each pass, because its frames during the round are
    // what deliver the commit again. The guest sends input only once it has that commit.
    for (int i = 0; i < 60; ++i) {
      tovra::poll_session(live_.guest);
      if (tovra::get_remote_commit(live_.guest, 2)) {
        // Starts at s, not at the current tick, because the host has been running without the
        // guest's input. With s = 20 and combat_turn 26, ticks 20 to 66 are sent.
        test_send_guest_inputs(live_.guest, 2, s, c().combat_turn + 40, 0);
        sleep_ms(5);
        tovra::poll_session(host());
        pump(25);
        check(clean_combat(), tag("-PartBClean").c_str(),
              "Expected zero stall & zero desync after R2 peer recovery (stall=" + n(m().stall_frames) + ", desync=" +
                  n(m().desyncs) + ")");
        return;
      }
      sleep_ms(10);
      pump();
    }
    report_pvp_test_failure(ctx_, tag("-PartB"), "Expected peer to receive Host R2 commit via ROUND_BANNER/COMBAT re-delivery");
  }

  // A chip used on tick 0 against a wrong guess of the opponent's tick-0
  // input, rolled back to tick 0 and run again, ends where the right guess
  // ends.
  void immediate_chip_rollback() {
    const int32_t chip = witness_or_2(Witness::TimeFreeze);
    // Both sides act on tick 0 alone, which makes that tick's input decide the whole run. k counts
    // from the start of the duel.
    const auto input0 = [](uint32_t k) { return k == 0 ? kKeySelect : 0u; };
    const auto input1 = [](uint32_t k) { return k == 0 ? kKeySelect | kKeyUp : 0u; };
    test_setup_chip_duel(ctx_, chip);
    // The reference: 25 ticks with the true inputs and no rollback.
    for (uint32_t k = 0; k < 25; ++k) step_combat_tick(rt_, ctx_.canvas, input0(k), input1(k));
    const uint16_t reference = compute_combat_state_hash(rt_);
    const int32_t r0 = c().sides[0].hp, r1 = c().sides[1].hp;

    test_setup_chip_duel(ctx_, chip);
    const uint32_t t0 = c().combat_turn;
    // Guesses the Buster (1024) for side 1 instead of SELECT with UP. Slots are saved before their
    // tick is stepped; the last argument is 1 for ticks run on a guess and 0 for the rerun with
    // true input.
    save_rollback_slot_at(rt_, t0, kKeySelect, 1024, 1);
    step_combat_tick(rt_, ctx_.canvas, kKeySelect, 1024);
    for (uint32_t k = 1; k < 12; ++k) {
      save_rollback_slot_at(rt_, t0 + k, 0, 0, 1);
      step_combat_tick(rt_, ctx_.canvas, 0, 0);
    }
    if (!restore_rollback_slot_at(rt_, t0)) {
      report_pvp_test_failure(ctx_, "SuiteF1-ImmediateChipRollbackRestore", "Failed to restore tick 0 rollback slot");
      return;
    }
    // Runs the same 25 ticks as the reference, so both hashes describe the same tick.
    for (uint32_t k = 0; k < 25; ++k) {
      save_rollback_slot_at(rt_, t0 + k, input0(k), input1(k), 0);
      step_combat_tick(rt_, ctx_.canvas, input0(k), input1(k));
    }
    // The hash has just 16 bits, so the HP of both sides is compared too, which also makes a
    // mismatch readable.
    check(compute_combat_state_hash(rt_) == reference && c().sides[0].hp == r0 && c().sides[1].hp == r1,
          "SuiteF1-ImmediateChipRollbackDeterminism",
          "Immediate chip rollback diverged from canonical state (hp0=" + n(c().sides[0].hp) + "/" + n(r0) + ", hp1=" +
              n(c().sides[1].hp) + "/" + n(r1) + ")");
  }

  const SuiteContext& ctx_;
  DojaRuntime& rt_;
  LiveBlock& live_;
};

}  // namespace

// Prints the line whether or not checks failed. The count comes from the shared reporter and is
// not reset here.
void run_suite_f1(const SuiteContext& ctx, LiveBlock& live) {
  SuiteF1(ctx, live).run();
  std::printf(
      "[PvP SELF-TEST] Suite F1 complete: Immediate Custom Retract, Waiting Banner & 15f Synced BATTLE START verified "
      "(failures=%d)\n",
      *ctx.reporter.failures);
}

}  // namespace qeb::QEB_NS::verify
