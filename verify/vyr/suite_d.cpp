// Suites D and O: Trance and Soul. D: the round commits that carry a Soul
// code start the cut-scene (54 frames to activate, 20 to revert) with its
// white flash, put the forms on, keep the heap from growing while the Soul
// Convergence sprites are drawn, and survive a rollback; a Soul form's charge
// shot hits. O: the Soul HUD of the local fighter is drawn at the top left,
// the opponent's never at the top right, from either side's view.
#include "games/vyr/build.h"

#include <cstdio>
#include <string>
#include <vector>

#include "games/vyr/statics.h"
#include "pvp/vyr/driver.h"
#include "pvp/vyr/render.h"
#include "runtime/doja_runtime.h"
#include "verify/vyr/canvas_checks.h"
#include "verify/vyr/suites.h"

namespace vyr::VYR_NS::verify {

namespace {

using namespace vyr::VYR_NS::pvp;
using tovra::pvp::Phase;

// The round's commit of one side: Soul code `soul` (0 none, 1..6 a form, 7
// revert) and chip `chip` (the one selected chip without a Soul, the chip
// spent on the Soul with one).
tovra::CustomCommit make_soul_commit(uint8_t soul, int32_t chip) {
  // The commit is keyed to the match's current round, so it has to be built after
  // start_self_match, and afresh for each round.
  const PvpMatchState& m = pvp_match();
  tovra::CustomCommit c = default_vyr_commit();
  c.round = round_key(m);
  c.bytes[1] = 5;
  if (soul == 0 && chip > 0) {
    c.bytes[0] = 0;
    c.values[0] = static_cast<int16_t>(chip);
  }
  // Bit 0 marks a folder chip as used whenever a chip is given, whether it is selected or spent on
  // the Soul.
  c.word = chip > 0 ? 1u : 0u;
  c.has_ext = true;
  c.ext_byte = soul;
  if (soul >= 1 && soul <= 6 && chip > 0) c.ext_value = static_cast<int16_t>(chip);
  // One bit for each of the six forms, with the bit of the chosen form cleared. Form 1 gives 0x3E
  // and form 4 gives 0x37, while codes 0 and 7 leave 0x3F. Step 2 later finds the cleared bit as
  // soul_ok[0] == 0.
  uint8_t ok = 0x3F;
  if (soul >= 1 && soul <= 6) ok = static_cast<uint8_t>(ok & ~(1u << (soul - 1)));
  c.ext_bytes[1] = ok;
  return c;
}

// Reads the pixel at x 120, y 120 of the 240-wide canvas, index 120 * 240 + 120 = 28920. The mask
// drops the top byte, so just the three colour bytes have to be full.
bool probe_is_white(const DojaRuntime& rt) { return (rt.canvas[120 * 240 + 120] & 0xFFFFFFu) == 0xFFFFFFu; }

// Cut-scene frames while the phase stays TRANCE_CUTSCENE, at most `limit`;
// the number run. `each` sees the timer before each frame and runs it.
template <typename Each>
int run_cutscene(int limit, Each each) {
  PvpMatchState& m = pvp_match();
  int frames = 0;
  // `each` has to run the frame, since nothing here moves the phase on. The limit ends a cut-scene
  // that is stuck: callers pass 60 where 54 frames are expected and 30 where 20 are, so a stuck
  // one returns a count that fails their check.
  while (m.phase == Phase::TRANCE_CUTSCENE && frames < limit) {
    each(m.cutscene_t);
    ++frames;
  }
  return frames;
}

// Runs the steps in order on one match record. `step` is a reference so that the caller's catch
// can tell where an exception came from; inside some cut-scenes it holds the timer too, so 2021 is
// step 2 at timer 21. Steps 1, 2, 4 and 5 start a new match, while 2500 and 3 go on from the state
// before them.
void suite_d_steps(const Fixtures& f, int& step) {
  DojaRuntime& rt = f.rt;
  const int32_t canvas = f.canvas;
  PvpMatchState& m = pvp_match();
  const int32_t chip = f.probes.tid_cannon > 0 ? f.probes.tid_cannon : 2;
  VyrSideContext* s0 = &m.combat.sides[0];
  VyrSideContext* s1 = &m.combat.sides[1];
  auto frame_muted = [&] { run_trance_cutscene(rt, canvas); };
  // The heap and flash checks need the picture really drawn, so suppression is lifted for this one
  // frame and put back for the ticks that follow.
  auto frame_drawn = [&] {
    rt.suppress_side_effects = 0;
    run_trance_cutscene(rt, canvas);
    rt.suppress_side_effects = 1;
  };
  auto forms = [&](int frames) {
    return "ticks=" + std::to_string(frames) + " z0=" + std::to_string(s0->soul_form) +
           " z1=" + std::to_string(s1->soul_form);
  };

  step = 1;
  start_self_match(f, 1000, 1000, 0xD0001, 0);
  m.local_commit = make_soul_commit(0, chip);
  m.remote_commit = make_soul_commit(0, 0);
  commit_turn_and_begin_round(rt, canvas);
  expect_self_test(f, m.phase == Phase::ROUND_BANNER, "SuiteD-None", "Expected Phase::ROUND_BANNER for (0,0)");

  step = 2;
  start_self_match(f, 1000, 1000, 0xD0002, 0);
  m.local_commit = make_soul_commit(1, chip);
  // Keeps the chips side 0 has already used and adds bit 0 for the one spent on the Soul.
  m.local_commit.word = s0->fol_used_mask | 1u;
  m.remote_commit = make_soul_commit(0, 0);
  commit_turn_and_begin_round(rt, canvas);
  expect_self_test(f, m.phase == Phase::TRANCE_CUTSCENE && m.trance_revert == 0 && m.cutscene_t == 1,
                   "SuiteD-UnilateralStart", "Did not enter forward TRANCE_CUTSCENE t=1");

  uint64_t heap = rt.object_count();
  bool flash = true;
  int frames = run_cutscene(60, [&](int32_t t) {
    step = 2000 + t;
    // The count is taken before frame 21 is drawn and compared after frame 39 is, so the drawing
    // of both end frames is covered. Objects made before timer 21 do not count.
    if (t == 21) heap = rt.object_count();
    frame_drawn();
    // The test comes after the draw because it reads the finished canvas. The flag is never set
    // back to true here, so a single frame from 40 to 47 that is not white fails the step.
    if (t >= 40 && t <= 47 && !probe_is_white(rt)) flash = false;
    if (t == 39 && rt.object_count() != heap) {
      report_self_test_failure(f, "SuiteD-DrawAniHeapLeak",
                               "heap_size grew during Soul Convergence 21..39: " + std::to_string(heap) + " -> " +
                                   std::to_string(rt.object_count()));
    }
  });
  step = 2;
  expect_self_test(f,
                   frames == 54 && m.phase == Phase::ROUND_BANNER && flash && s0->soul_form == 1 &&
                       s0->soul_cnt == 3 && s0->soul_ok[0] == 0 && (s0->fol_used_mask & 1u) != 0,
                   "SuiteD-UnilateralEnd",
                   "ticks=" + std::to_string(frames) + " zoku=" + std::to_string(s0->soul_form) +
                       " arm=" + std::to_string(s0->soul_cnt) + " zan0=" + std::to_string(s0->soul_ok[0]) +
                       " flash=" + (flash ? "1" : "0"));

  step = 2500;
  // Sets the phase by hand to go past the round banner straight into combat.
  m.phase = Phase::COMBAT;
  sf_app_HvCanvas_scene = 1;
  // A higher charge level needs a shorter hold: level 0 gives 51 ticks, level 2 gives 41. Side 0
  // then lets go, and 24 idle ticks give the shot time to reach side 1, which began with 1000 HP.
  const int32_t hold = 51 - 5 * s0->charge_lv;
  for (int32_t i = 0; i < hold; ++i) step_combat_tick(rt, 0x100000, 0);
  for (int32_t i = 0; i < 24; ++i) step_combat_tick(rt, 0, 0);
  expect_self_test(f, s1->hp < 1000, "SuiteD-AquaChargeShot", "Aqua Soul charge shot (263) dealt no damage");

  step = 3;
  // No new match is started, so side 0 changes from form 1 straight to form 2. Both sides share
  // one cut-scene, which is why 54 frames are expected and not 108.
  m.local_commit = make_soul_commit(2, chip);
  m.remote_commit = make_soul_commit(4, chip);
  commit_turn_and_begin_round(rt, canvas);
  frames = run_cutscene(60, [&](int32_t) { frame_muted(); });
  expect_self_test(f, frames == 54 && s0->soul_form == 2 && s1->soul_form == 4, "SuiteD-SimultaneousDual",
                   forms(frames));

  m.phase = Phase::COMBAT;
  sf_app_HvCanvas_scene = 1;
  // The same 16 ticks are run twice from slot 0, with the hash of the first run kept for
  // comparison. The slot is saved after the reset and before the first tick, so both runs have the
  // same start and the same input; a restore that missed part of the state would let them drift
  // apart.
  reset_round_rollback_buffers(rt);
  save_rollback_slot(rt, m, 0, 0x100000, 0, 1, static_cast<uint16_t>(compute_combat_state_hash(m.combat)));
  for (int i = 0; i < 16; ++i) step_combat_tick(rt, 0x100000, 0);
  const uint32_t hash = compute_combat_state_hash(m.combat);
  restore_rollback_slot(rt, m, 0);
  for (int i = 0; i < 16; ++i) step_combat_tick(rt, 0x100000, 0);
  expect_self_test(f,
                   (compute_combat_state_hash(m.combat) & 0xFFFFu) == (hash & 0xFFFFu) && s0->soul_form == 2 &&
                       s1->soul_form == 4,
                   "SuiteD-DualTranceRollback", "Rollback failed to restore distinct Trance forms");

  step = 4;
  start_self_match(f, 1000, 1000, 0xD0004, 0);
  apply_trance_form(rt, 0, 1);
  m.custom_checkpoint_valid = 0;
  m.local_commit = make_soul_commit(7, 0);
  m.remote_commit = make_soul_commit(0, 0);
  commit_turn_and_begin_round(rt, canvas);
  // A revert counts its timer from 100 and an activation from 1, so the timer alone tells the two
  // apart. That is why the white frames are looked for at 106 to 114 below.
  expect_self_test(f, m.phase == Phase::TRANCE_CUTSCENE && m.trance_revert != 0 && m.cutscene_t == 100,
                   "SuiteD-RevertOnlyStart", "Did not enter revert TRANCE_CUTSCENE t=100");
  flash = true;
  frames = run_cutscene(30, [&](int32_t t) {
    frame_drawn();
    if (t >= 106 && t <= 114 && !probe_is_white(rt)) flash = false;
  });
  expect_self_test(f, frames == 20 && flash && s0->soul_form == 0, "SuiteD-RevertOnlyEnd",
                   "ticks=" + std::to_string(frames) + " flash=" + (flash ? "1" : "0") +
                       " zoku=" + std::to_string(s0->soul_form));

  step = 5;
  // One side activates while the other reverts. The longer activation sets the length for both, so
  // 54 frames are expected, neither 20 nor the sum of 74.
  start_self_match(f, 1000, 1000, 0xD0005, 0);
  apply_trance_form(rt, 1, 2);
  m.custom_checkpoint_valid = 0;
  m.local_commit = make_soul_commit(3, chip);
  m.remote_commit = make_soul_commit(7, 0);
  commit_turn_and_begin_round(rt, canvas);
  frames = run_cutscene(60, [&](int32_t t) {
    step = 5000 + t;
    frame_muted();
  });
  expect_self_test(f, frames == 54 && s0->soul_form == 3 && s1->soul_form == 0, "SuiteD-MixedActivateRevert",
                   forms(frames));
}

}  // namespace

void vyr_pvp_suite_d(const Fixtures& f) {
  int step = 0;
  // An exception from the game code ends the remaining steps but is reported as a failure, so the
  // suites after this one can still run.
  try {
    suite_d_steps(f, step);
  } catch (const tovra::JavaException& e) {
    report_self_test_failure(f, "SuiteD",
                             "step=" + std::to_string(step) + " JavaException ref=" + std::to_string(e.ref) +
                                 " where=" + (e.where ? e.where : "?") + " a=" + std::to_string(e.index));
  }
}

void vyr_pvp_suite_o(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  for (int local = 0; local < 2; ++local) {
    const int remote = 1 - local;
    const std::string loc = "loc=" + std::to_string(local);
    start_self_match(f, 500, 500, 0xF0001u + static_cast<uint32_t>(local), local);
    VyrCombatState& c = pvp_match().combat;
    // Both sides start without a Soul or a trap, so the pictures taken next are a baseline that
    // the later ones can be compared with.
    for (VyrSideContext& s : c.sides) {
      s.soul_form = 0;
      s.soul_cnt = 0;
      s.trap_kind = 0;
    }
    auto top_right = [&] { return capture_canvas_rect(rt, 192, 239, 58, 86); };
    auto top_left = [&] { return capture_canvas_rect(rt, 0, 48, 58, 86); };
    render_pvp_view(rt, f.canvas, false);
    // Each capture has to come before the next render, which draws over the same canvas. No tick
    // runs between the renders, so the Soul fields set below are what changes from one picture to
    // the next.
    const std::vector<uint32_t> combat_right = top_right(), combat_left = top_left();
    render_pvp_view(rt, f.canvas, true);
    const std::vector<uint32_t> custom_right = top_right();

    c.sides[remote].soul_form = 2;
    c.sides[remote].soul_cnt = 3;
    render_pvp_view(rt, f.canvas, false);
    expect_self_test(f, top_right() == combat_right, "SuiteO-OppSoulHiddenCombat",
                     loc + " opponent Soul/Trance HUD leaked into top-right during combat");
    render_pvp_view(rt, f.canvas, true);
    expect_self_test(f, top_right() == custom_right, "SuiteO-OppSoulHiddenCustom",
                     loc + " opponent Soul/Trance HUD leaked into top-right during custom backdrop");

    c.sides[local].soul_form = 2;
    c.sides[local].soul_cnt = 3;
    render_pvp_view(rt, f.canvas, false);
    expect_self_test(f, top_left() != combat_left, "SuiteO-LocalSoulVisible",
                     loc + " local Soul/Trance HUD missing on top-left");
  }
}

}  // namespace vyr::VYR_NS::verify
