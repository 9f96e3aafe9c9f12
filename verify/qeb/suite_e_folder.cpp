// Suite E, second half: six custom screens deal every folder slot once (the
// Regular chip first) and the seventh offers nothing; a Buster charge held
// over a round's end keeps charging without firing, also on the opponent's
// speculative first frame; a bomb seen from the other side flies as the
// mirror image of one's own.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "net/tvrp_codec.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/driver.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/screen_fixtures.h"
#include "verify/qeb/suite_e.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;

namespace {

// Plays whole rounds through the real custom screen and combat ticks, then checks counters, hit
// points and positions. The checks share the global match from pvp_match() and the sf_app_HvCanvas
// statics, so each starts a match of its own before reading anything. Folder draws go from the
// tray through the picks and an encoded commit back into combat, round after round. The charge
// check swaps in the state kept for the custom turn, applies two hand-made commits and steps
// combat by hand. The bomb check compares two recorded flights frame by frame.
constexpr uint32_t kBusterKey = 1024;  // key 10
constexpr uint32_t kSoftKey = 0x200000;
constexpr uint32_t kDirections = kKeyLeft | kKeyUp | kKeyRight | kKeyDown;
// The low 30 bits, one for each folder slot. Tray values count from 1, so value v owns bit v - 1.
constexpr uint32_t kAllSlots = 0x3FFFFFFF;
constexpr int32_t kTraySlots = 10;
// Counted from 0, while the tray counts from 1: this slot shows up in the tray as 15.
constexpr int32_t kRegularSlot = 14;

// Six decimals, as "%f" prints them. snprintf cuts a longer text to the buffer instead of running
// past it.
std::string fixed6(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", v);
  return text;
}

// One custom-screen frame with `keys` held.
void press_custom_key(const SuiteContext& ctx, uint32_t keys) { press_custom_screen_key(ctx, keys, keys); }

// Key-less custom-screen frames until the battle scene is back, at most 30.
void custom_frames_until_battle(const SuiteContext& ctx, int32_t ran) {
  // `ran` is the number of frames the caller has already spent, so passing 1 leaves at most 29
  // more. Running out is not reported here.
  for (; ran < 30 && sf_app_HvCanvas_scene != 1; ++ran) press_custom_key(ctx, 0);
}

// Tray slots holding a folder slot already in `mask` set `dup`.
void scan_tray_duplicates(const SuiteContext& ctx, uint32_t mask, bool& dup) {
  // `dup` is only ever set, never cleared, so one flag can gather the result of several rounds.
  // Values outside 1 to 30 are passed over, which also keeps the shift within 0 to 29.
  for (int32_t i = 0; i < kTraySlots; ++i) {
    const int32_t v = custom_window_slot(ctx.rt, i);
    if (v >= 1 && v <= 30 && ((mask >> (v - 1)) & 1u) != 0) dup = true;
  }
}

// The local commit through the wire codec and back, then applied.
void commit_through_codec(const SuiteContext& ctx) {
  // If decoding fails, the local commit is applied as it stands and the round goes on; nothing is
  // reported at this point.
  const tovra::CustomCommit local = build_custom_commit(ctx.rt);
  const std::vector<uint8_t> wire = tovra::encode_custom_commit(local);
  tovra::CustomCommit decoded;
  if (!tovra::decode_custom_commit(wire.data(), wire.size(), decoded)) decoded = local;
  test_reset_combat_with_commits(ctx, decoded);
}

// Six rounds of five picks must use up all 30 slots. Every picked slot is marked in `consumed`,
// and a slot met again sets `dup`. The seventh round then runs on the emptied folder and must
// carry its zero selection through the commit.
void check_folder_draws(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  setup_test_match(ctx, 600, 600, 0, 0, 1);
  PvpMatchState& m = pvp_match();
  FighterBuild& b = m.builds[1];
  // Every slot holds the same value, so the check can tell slots apart only by their number, never
  // by the chip in them.
  b.folder.fill(0x21A);
  b.navi_chip_flag = 1;
  b.navi_chip = kRegularSlot;
  b.parts[0] = b.parts[1] = 0;  // five chips a round
  b.parts[15] = 1;
  init_pvp_battle_arena(rt, ctx.canvas);
  m.local_idx = 0;

  uint32_t consumed = 0;
  bool dup = false;
  for (int32_t round = 1; round <= 6; ++round) {
    begin_custom_turn(rt, ctx.canvas);
    pump_custom_screen_idle(ctx);
    // Only round 1 is checked for this, since the Regular chip is picked there and must not be
    // dealt again.
    if (round == 1 && custom_window_slot(rt, 0) != kRegularSlot + 1)
      report_pvp_test_failure(ctx, "SuiteE-ReguSlotDraw",
                              "Expected Regular chip slot 14 (cas_tip=15) in slot 0 on Round 1, got " +
                                  std::to_string(custom_window_slot(rt, 0)));
    // This runs before the picks of this round are marked, so a hit means a slot used in an
    // earlier round was dealt again.
    scan_tray_duplicates(ctx, consumed, dup);
    if (round == 2) {
      // A pick taken back, then the window dealt again.
      sf_app_HvCanvas_sel_mode = 0;
      sf_app_HvCanvas_sel_pos = 0;
      press_custom_key(ctx, kKeySelect);
      press_custom_key(ctx, kSoftKey);
      sf_app_HvCanvas_sec_cha = 1;
      sf_app_HvCanvas_sel_mode = 2;
      press_custom_key(ctx, kKeySelect);
      pump_custom_screen_idle(ctx);
      // `consumed` still holds only the picks of round 1, so the newly dealt window is held to the
      // same rule as the first one.
      scan_tray_duplicates(ctx, consumed, dup);
    }
    for (int32_t slot = 0; slot < 5; ++slot) {
      const int32_t v = custom_window_slot(rt, slot);
      if (v < 1 || v > 30) {
        report_pvp_test_failure(ctx, "SuiteE-FolderDrawCount",
                                "Expected valid cas_tip in slot " + std::to_string(slot) + " on round " +
                                    std::to_string(round));
      } else {
        // Value 15 gives bit 14, for instance. Marking each pick at once also catches the same
        // slot appearing twice within one tray.
        const uint32_t bit = 1u << (v - 1);
        if ((consumed & bit) != 0) dup = true;
        consumed |= bit;
      }
      sf_app_HvCanvas_sel_mode = 0;
      // The cursor is placed directly instead of being moved with direction keys, so each tray
      // position is picked by exactly one press.
      sf_app_HvCanvas_sel_pos = slot;
      press_custom_key(ctx, kKeySelect);
    }
    sf_app_HvCanvas_sel_mode = 1;
    press_custom_key(ctx, kKeySelect);
    // The press just made counts as the first of the 30 frames.
    custom_frames_until_battle(ctx, 1);
    commit_through_codec(ctx);
  }
  // Both tests are needed: a slot never dealt leaves its bit clear in the mask, while a slot dealt
  // twice shows only in `dup`.
  if (dup || consumed != kAllSlots)
    report_pvp_test_failure(ctx, "SuiteE-FolderDepletion30Chips",
                            "Expected all 30 unique folder slots consumed exactly once (mask=" + std::to_string(consumed) +
                                ", dup=" + (dup ? "1" : "0") + ")");

  begin_custom_turn(rt, ctx.canvas);
  pump_custom_screen_idle(ctx);
  bool any_chip = false;
  for (int32_t i = 0; i < kTraySlots; ++i) any_chip = any_chip || custom_window_slot(rt, i) >= 1;
  if (any_chip || sf_app_HvCanvas_max_sel != 0 || sf_app_HvCanvas_sel_mode != 1)
    report_pvp_test_failure(ctx, "SuiteE-EmptyFolderRound7",
                            "Expected max_sel=0 & empty tray in Round 7, got max_sel=" +
                                std::to_string(sf_app_HvCanvas_max_sel) + " any_chip=" + (any_chip ? "1" : "0"));
  // With nothing to select, the cursor is pinned and the direction bits are taken out of the
  // game's keys. For each of the four keys the screen then gets the raw key but 0 as game keys.
  for (const uint32_t key : {kKeyLeft, kKeyRight, kKeyUp, kKeyDown}) {
    uint32_t game_keys = key;
    if (sf_app_HvCanvas_max_sel < 1) {
      sf_app_HvCanvas_sel_mode = 1;
      sf_app_HvCanvas_sel_pos = 0;
      game_keys &= ~kDirections;
    }
    press_custom_screen_key(ctx, key, game_keys);
  }
  press_custom_key(ctx, kKeySelect);
  custom_frames_until_battle(ctx, 1);
  const tovra::CustomCommit empty = build_custom_commit(rt);
  test_reset_combat_with_commits(ctx, empty);
  // Byte 1 of the commit carries the selection limit. It is compared on both ends, in the commit
  // as built and in the side after it was applied.
  const int32_t side_max_sel = m.combat.sides[0].max_sel;
  if (empty.bytes[1] != 0 || side_max_sel != 0)
    report_pvp_test_failure(ctx, "SuiteE-EmptyMaxSelCommit",
                            "Expected max_sel=0 preserved across commit, got " + std::to_string(side_max_sel));
}

// A commit with a single chip entry, the other eight values being -1. Byte 0 differs between the
// sides, 0 against 255, and `round` must be the custom round now running.
tovra::CustomCommit one_chip_commit(uint16_t round, int side) {
  tovra::CustomCommit c;
  c.round = round;
  c.bytes[0] = side == 0 ? 0 : 255;
  c.bytes[1] = 5;
  c.bytes[2] = 0;
  c.bytes[3] = 0;
  c.single = -1;
  c.values[0] = 2;
  for (int i = 1; i < 9; ++i) c.values[i] = -1;
  c.word = 0;
  return c;
}

// Empties the sound and shot records of earlier ticks, so that what is found in them later comes
// from the ticks stepped since.
void clear_round_rings(PvpMatchState& m) {
  init_sound_dedup_slots(m.sound_dedup, tovra::pvp::kRollbackSlotCount);
  init_shot_poses(m.shot_poses, kShotPoseCount);
}

void check_cross_round_charge(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  setup_test_match(ctx, 500, 500, 1, 0, 5);
  PvpMatchState& m = pvp_match();
  m.local_idx = 0;
  test_give_side_chips(ctx, 0, {});
  test_give_side_chips(ctx, 1, {});
  // Ten ticks of holding must leave the charge between 8 and 16, still short of full, with the
  // opponent unhurt.
  for (int32_t t = 0; t < 10; ++t) step_combat_tick(rt, ctx.canvas, kBusterKey, 0);
  const SideContext& s0 = m.combat.sides[0];
  const SideContext& s1 = m.combat.sides[1];
  if (s0.key_cnt < 8 || s0.key_cnt > 16 || s1.hp != 500)
    report_pvp_test_failure(ctx, "SuiteE-CrossRoundChargeSetup",
                            "Expected partial Buster charge in Round 1 (key_cnt=" + std::to_string(s0.key_cnt) +
                                ", P1.hp=" + std::to_string(s1.hp) + ")");

  begin_custom_turn(rt, ctx.canvas);
  const uint16_t round = m.combat.custom_round;
  const tovra::CustomCommit c0 = one_chip_commit(round, 0), c1 = one_chip_commit(round, 1);
  // Combat, statics and heap are put back together, because they describe one moment between them.
  // s0 and s1 refer into m.combat, so from here they read the state put back.
  m.combat = m.custom_combat;
  restore_game_statics(m.custom_statics);
  tovra::pvp::restore_heap_image(rt, m.custom_heap);
  m.local_idx = 0;
  ensure_board_orient(rt, 0);
  apply_custom_commit(rt, 0, c0);
  apply_custom_commit(rt, 1, c1);
  const uint32_t pred = compute_round_initial_remote_buster_pred(0);
  if (pred != kBusterKey)
    report_pvp_test_failure(ctx, "SuiteE-CrossRoundRemotePredSeed",
                            "Expected opponent client to seed round_initial_remote_pred=(1<<10) for charging P0, got " +
                                std::to_string(pred));

  // Into combat as the driver goes after the round banner.
  m.combat.sides[0].prev_keys = m.combat.sides[1].prev_keys = 0;
  sf_app_HvCanvas_cus_gage = 0;
  sf_app_HvCanvas_scene = 1;
  const uint32_t t = m.combat.combat_turn;
  m.round_start_turn = m.confirmed_turn = m.local_filled_turn = t;
  m.local_fill_fresh = 1;
  clear_round_rings(m);
  // SELECT counts as still held from the custom screen when a chip is ready. The loop below masks
  // held keys out of the input, so the chip is not used by a press that never ended.
  m.held_keys = s0.tip_no >= 0 ? kKeySelect : 0;

  // The opponent's speculative first frame.
  const int32_t before = s0.key_cnt;
  // The slot is saved before the speculative step, so the restore below can undo that frame and
  // the real one starts from the same charge.
  save_rollback_slot_at(rt, t, pred, 0, 1);
  step_combat_tick(rt, ctx.canvas, pred, 0);
  const SoundDedupSlot& dedup = m.sound_dedup[tovra::pvp::slot_index(t)];
  // A slot of this ring can belong to another turn, so its count matters only when its turn is t.
  const int32_t se_count = dedup.turn == static_cast<int32_t>(t) ? dedup.count : 0;
  if (s0.key_cnt != before + 1 || se_count != 0)
    report_pvp_test_failure(ctx, "SuiteE-CrossRoundOpponentNoPhantomShotSE",
                            "Opponent speculative frame 0 fired or emitted phantom SE (key_cnt=" +
                                std::to_string(s0.key_cnt) + ", se_count=" + std::to_string(se_count) + ")");
  if (!restore_rollback_slot_at(rt, t))
    report_pvp_test_failure(ctx, "SuiteE-RoundStartRollback", "Failed to restore rollback slot at round_start_turn");
  clear_round_rings(m);

  constexpr uint32_t kHeld = kKeySelect | kBusterKey;
  for (int32_t n = 0; n < 10; ++n) {
    // A key stays masked only while it is still down. With SELECT held throughout, the step gets
    // the Buster key alone.
    m.held_keys &= kHeld;
    step_combat_tick(rt, ctx.canvas, kHeld & ~m.held_keys, 0);
  }
  // From 8, the least the setup accepts, ten ticks at one each reach 18, just past the limit of
  // 17. tip_no still 0 shows that the chip was not spent.
  if (s0.tip_no != 0 || s0.key_cnt <= 17 || s1.hp != 500)
    report_pvp_test_failure(ctx, "SuiteE-CrossRoundChargeContinue",
                            "Expected Buster charge to continue past threshold (>17) without firing chip or pea-shot "
                            "(key_cnt=" + std::to_string(s0.key_cnt) + ", tip_no=" + std::to_string(s0.tip_no) +
                                ", P1.hp=" + std::to_string(s1.hp) + ")");
  // Letting go of the key fires the shot; the 16 ticks give it time to land before the damage is
  // read.
  for (int32_t n = 0; n < 16; ++n) step_combat_tick(rt, ctx.canvas, 0, 0);
  const int32_t damage = 500 - s1.hp;
  if (damage < 40)
    report_pvp_test_failure(ctx, "SuiteE-CrossRoundChargeRelease",
                            "Expected full Charge Shot damage (>=40) after releasing cross-round charge, got dmg=" +
                                std::to_string(damage));
}

void check_bomb_flight(const SuiteContext& ctx, int32_t bomb) {
  const std::vector<double> p0 = trace_attack_object_x(ctx, 0, bomb);
  const std::vector<double> p1 = trace_attack_object_x(ctx, 1, bomb);
  // Equal lengths are required before the loop, which reads both traces with the same index.
  if (p0.size() < 8 || p1.size() != p0.size()) {
    report_pvp_test_failure(ctx, "SuiteE-BombFlightFrames",
                            "Expected >=8 matching bomb flight frames, got p0=" + std::to_string(p0.size()) +
                                " p1=" + std::to_string(p1.size()));
    return;
  }
  for (size_t f = 0; f < p0.size(); ++f) {
    // On a canvas 240 wide, x mirrors to 239 - x: 60 faces 179 and the two add up to 239. The 2.5
    // leaves room for rounding.
    if (std::fabs(p0[f] + p1[f] - 239.0) > 2.5) {
      report_pvp_test_failure(ctx, "SuiteE-BombMirrorSymmetry",
                              "Opponent bomb X not symmetric with local bomb at frame " + std::to_string(f) +
                                  " (p0_x=" + fixed6(p0[f]) + ", p1_x=" + fixed6(p1[f]) + ")");
      return;
    }
    if (f == 0) continue;
    const double step = p1[f] - p1[f - 1];
    // Side 1 throws to the left, so each step must be negative, by 2 to 22 pixels. A positive step
    // is a reversal and a larger one a jump.
    if (step < -22.0 || step > -2.0) {
      report_pvp_test_failure(ctx, "SuiteE-BombSmoothFlight",
                              "Opponent bomb teleported/reversed at frame " + std::to_string(f) +
                                  " (step_dx=" + fixed6(step) + ")");
      return;
    }
  }
}

}  // namespace

void run_suite_e_folder_draws(const SuiteContext& ctx) { check_folder_draws(ctx); }

void run_suite_e_cross_round_charge(const SuiteContext& ctx) { check_cross_round_charge(ctx); }

void run_suite_e_bomb_flight(const SuiteContext& ctx) {
  // A negative witness means that there is no such chip, and the check is left out without a
  // failure.
  const int32_t bomb = witness(Witness::Kind13Attack);
  if (bomb >= 0) check_bomb_flight(ctx, bomb);
}

}  // namespace qeb::QEB_NS::verify
