// Suite D: the arena's audio tables are well formed; a Buster charge
// exchange keeps the frame clock and the played sounds out of rollback and
// rendering; the time-sync throttle slows only a peer that runs ahead.
#include <cstdint>
#include <cstdio>
#include <string>

#include "games/common/jmedia.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "net/pvp_session.h"
#include "pvp/common/time_sync.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/render.h"
#include "runtime/java_exception.h"
#include "runtime/sound/audio_mixer.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;
using tovra::games::at;

namespace {

constexpr uint32_t kBusterKey = 1024;  // key 10
constexpr uint32_t kChargeTicks = 40;
constexpr uint32_t kReleaseTick = 24;
// Smaller than the first rollback tick, 12, so the unsigned subtraction j - kRollbackDepth cannot
// wrap.
constexpr uint32_t kRollbackDepth = 8;
constexpr int32_t kPresenters = 30;
constexpr int32_t kBgmEntries = 11;
constexpr int32_t kUiChimeEntry = 23;
// Far above any clock value the charge loop writes itself, the highest being 39 * 62 + 100000 =
// 102418, so an overwritten mark is easy to tell.
constexpr int64_t kMillMark = 0x3ADE68B1;

// The checks below read music from channel 0 and effects from channel 1, and take a negative id as
// nothing played.
int32_t channel_sound(int channel) { return tovra::AudioMixer::instance().channel_sound(channel); }

// Side 0 charges and lets go at tick 24; side 1 steps up and down between
// shots of its own.
void charge_inputs(uint32_t j, uint32_t& in0, uint32_t& in1) {
  in0 = j < kReleaseTick ? kBusterKey : 0;
  in1 = j % 9 == 2 ? kKeyUp : j % 9 == 6 ? kKeyDown : kBusterKey;
}

// A missing or empty queue gives 0, the same as no sound waiting.
int32_t first_queued_sound(DojaRuntime& rt) {
  const int32_t queue = sf_app_HvCanvas_se_no;
  return length_or_0(rt, queue) > 0 ? at(rt, queue, 0) : 0;
}

void check_audio_tables(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  const int32_t table = sf_app_HvCanvas_m_audio;
  if (length_or_0(rt, table) < kPresenters) {
    report_pvp_test_failure(ctx, "SuiteD-MAudioArray", "HvCanvas.m_audio array missing or < 30 entries");
  } else {
    for (int32_t j = 0; j < kPresenters; ++j) {
      const int32_t h = at(rt, table, j);
      const int32_t s = rt.presenter_sound(h);
      if (h < 1 || s < 1) {
        report_pvp_test_failure(ctx, "SuiteD-MAudioBind", "Unbound m_audio presenter at index " + std::to_string(j));
        break;
      }
      // Compares entry j with those before it. No two entries may be the same presenter, and the
      // first 11, the music, may not share a sound either; later entries may. The first clash ends
      // the scan, so one fault gives one failure.
      bool clash = false;
      for (int32_t k = 0; k < j && !clash; ++k) {
        const int32_t earlier = at(rt, table, k);
        if (earlier == h) {
          report_pvp_test_failure(ctx, "SuiteD-MAudioAlias",
                                  "m_audio[" + std::to_string(j) + "] aliases m_audio[" + std::to_string(k) + "]");
          clash = true;
        } else if (j < kBgmEntries && rt.presenter_sound(earlier) == s) {
          report_pvp_test_failure(ctx, "SuiteD-BgmSoundAlias",
                                  "BGM m_audio[" + std::to_string(j) + "] shares MediaSound with m_audio[" +
                                      std::to_string(k) + "]");
          clash = true;
        }
      }
      if (clash) break;
    }
  }
  if (sf_app_HvCanvas_now_bgm != 2 || sf_app_HvCanvas_boss_flg != 1)
    report_pvp_test_failure(ctx, "SuiteD-PvpNaviBgm",
                            "Expected now_bgm=2 & boss_flg=1 in PvP arena, got now_bgm=" +
                                std::to_string(sf_app_HvCanvas_now_bgm) +
                                " boss_flg=" + std::to_string(sf_app_HvCanvas_boss_flg));

  // Read before the first bgmPlay below, so this is the music the match setup left playing. The
  // order matters: any play call first would replace it.
  const int32_t navi = channel_sound(0);
  HvCanvas::bgmPlay(rt, 1, 0);
  const int32_t title = channel_sound(0);
  HvCanvas::bgmPlay(rt, 1, 10);
  const int32_t ending = channel_sound(0);
  // Puts the arena's music back after the two trial plays.
  HvCanvas::bgmPlay(rt, 1, 2);
  if (title < 0 || navi < 0 || ending < 0 || title == navi || title == ending || navi == ending)
    report_pvp_test_failure(ctx, "SuiteD-BgmDistinctPlayback",
                            "BGM sound IDs aliased: title=" + std::to_string(title) + " navi_battle=" +
                                std::to_string(navi) + " ending=" + std::to_string(ending));

  // Asks twice for the same presenter. The object count must not move, which shows that the calls
  // hand out something that exists and do not allocate a new one each time.
  const uint64_t objects = rt.object_count();
  const int32_t first = tovra::games::audio_presenter(rt, 1);
  const int32_t second = tovra::games::audio_presenter(rt, 1);
  if (first < 1 || second < 1 || rt.object_count() != objects)
    report_pvp_test_failure(ctx, "SuiteD-AudioPresenterHeap",
                            "getAudioPresenter(1) grew heap or returned invalid ref (" + std::to_string(first) + ", " +
                                std::to_string(second) + ")");
}

// Plays 40 ticks as a live game would, with clock, step, render and sound, and interrupts them
// three times with a rollback of eight ticks. Clock, sound queue and state hash must come out as
// if the rollback had not happened.
void check_charge_isolation(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  int32_t cued = 0;
  uint16_t expected_hash = 0;
  for (uint32_t j = 0; j < kChargeTicks; ++j) {
    uint32_t in0 = 0, in1 = 0;
    charge_inputs(j, in0, in1);
    // A clock that moves 62 per tick, set before the save, so each tick has its own value and a
    // rollback that carried the clock along would be noticed.
    sf_app_HvCanvas_mill = static_cast<int64_t>(j) * 62 + 100000;
    save_rollback_slot_at(rt, j, in0, in1, 0);
    step_combat_tick(rt, ctx.canvas, in0, in1);
    render_pvp_combat_frame(rt, ctx.canvas);
    // Counts ticks with a waiting sound, not sounds. It has to look before SoundProc handles the
    // queue.
    if (first_queued_sound(rt) >= 1) ++cued;
    try {
      HvCanvas::SoundProc(rt, ctx.canvas);
    } catch (const tovra::JavaException&) {
      report_pvp_test_failure(ctx, "SuiteD-ChargeSePlay",
                              "HvCanvas.sePlay() threw JavaException during Buster Charge at turn " + std::to_string(j));
      break;
    }
    // Two rollbacks fall into side 0's charge, at 12 and 22. The one at 30 goes back to 22 and so
    // replays the release at tick 24.
    if (j != 12 && j != 22 && j != 30) continue;

    const int64_t mark = static_cast<int64_t>(j) + kMillMark;
    // Set after the slots were saved. If a slot held the clock, the rollback at tick 12 would
    // bring back tick 4's value, 100248, in place of the mark.
    sf_app_HvCanvas_mill = mark;
    expected_hash = compute_combat_state_hash(rt);
    const uint32_t from = j - kRollbackDepth;
    if (!restore_rollback_slot_at(rt, from)) {
      report_pvp_test_failure(ctx, "SuiteD-ChargeRollback", "restore_rollback_slot failed at turn " + std::to_string(from));
      break;
    }
    // Tested straight after the restore and again after the replay and render, so the tag tells
    // which of them touched the clock.
    if (sf_app_HvCanvas_mill != mark) {
      report_pvp_test_failure(ctx, "SuiteD-MillPreserved",
                              "Rollback overwrote sf_app_HvCanvas_mill (" + std::to_string(sf_app_HvCanvas_mill) +
                                  " != " + std::to_string(mark) + ")");
      break;
    }
    // Runs from the restored tick through j itself, nine ticks, because slot `from` holds the
    // state before its tick. At j = 12 these are ticks 4 to 12.
    for (uint32_t k = from; k <= j; ++k) {
      uint32_t r0 = 0, r1 = 0;
      charge_inputs(k, r0, r1);
      save_rollback_slot_at(rt, k, r0, r1, 0);
      step_combat_tick(rt, ctx.canvas, r0, r1);
    }
    render_pvp_combat_frame(rt, ctx.canvas);
    // The sounds of these ticks were already handled in the first run, so the replay must leave
    // the queue empty.
    const int32_t requeued = first_queued_sound(rt);
    if (requeued != 0) {
      report_pvp_test_failure(ctx, "SuiteD-RollbackSeDedup",
                              "Rollback resimulation re-queued duplicate SE " + std::to_string(requeued) + " at turn " +
                                  std::to_string(j));
      break;
    }
    HvCanvas::SoundProc(rt, ctx.canvas);
    if (sf_app_HvCanvas_mill != mark) {
      report_pvp_test_failure(ctx, "SuiteD-MillAfterRender", "render_pvp_combat_frame overwrote sf_app_HvCanvas_mill");
      break;
    }
    // Taken after replay, render and sound, so a change to the combat state by any of the three
    // fails here.
    if (compute_combat_state_hash(rt) != expected_hash) {
      report_pvp_test_failure(ctx, "SuiteD-ChargeRollbackHash", "Hash diverged after Buster Charge rollback");
      break;
    }
  }
  // Asks for sound on at least 3 of the ticks and for a sound on channel 1. Without this, the
  // queue check above would also pass in a game that makes no sound.
  const int32_t last = channel_sound(1);
  if (cued < 3 || last < 0)
    report_pvp_test_failure(ctx, "SuiteD-CombatSeMissing",
                            "Expected >= 3 combat SE cues queued & played during Charge+Shot, got ticks=" +
                                std::to_string(cued) + " last_sid=" + std::to_string(last));
}

void check_ui_chime(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  // Stays -1 if the table is too short or the entry has no sound. The check below then fails even
  // when nothing was played, where both ids would be negative.
  int32_t want = -1;
  const int32_t table = sf_app_HvCanvas_m_audio;
  const int32_t sound = length_or_0(rt, table) > kUiChimeEntry ? rt.presenter_sound(at(rt, table, kUiChimeEntry)) : 0;
  if (sound >= 1) want = rt.get(sound).value;
  // Number 11 lies just past the music entries 0 to 10. It must sound entry 23 on the effects
  // channel and not on the music channel.
  HvCanvas::bgmPlay(rt, 1, 11);
  const int32_t played = channel_sound(1);
  if (want < 0 || played != want)
    report_pvp_test_failure(ctx, "SuiteD-UiChimePreserved",
                            "Audio(1, 11) played sound_id=" + std::to_string(played) +
                                " instead of m_audio[23] sound_id=" + std::to_string(want));
}

void check_time_sync(const SuiteContext& ctx) {
  tovra::pvp::TimeSync state;
  // Repeated calls on one object, because a wait could build up over time even if the first answer
  // is 0.
  for (int i = 0; i < 10; ++i) {
    if (state.wait(0.0f, 3.0f) != 0) {
      report_pvp_test_failure(ctx, "SuiteD-DuvedHighRttZeroSkew", "Expected 0ms slowdown when skew == 0 under high RTT");
      break;
    }
  }
  // Clears what the first case left behind, so the trailing case starts fresh.
  state.reset();
  for (int i = 0; i < 20; ++i) {
    if (state.wait(-8.0f, -4.0f) != 0) {
      report_pvp_test_failure(ctx, "SuiteD-DuvedTrailingZero", "Trailing peer must never receive positive extra_wait_ms");
      break;
    }
  }
  // From where the trailing run left the state.
  int32_t wait = 0;
  // Six calls must be enough to turn from trailing to a positive wait. Just the last answer is
  // judged, and it may not exceed 38 ms.
  for (int i = 0; i < 6; ++i) wait = state.wait(8.0f, 4.0f);
  if (wait < 1 || wait > 38)
    report_pvp_test_failure(ctx, "SuiteD-DuvedLeadingThrottle",
                            "Expected positive throttle (1..38ms) for +4 tick lead, got " + std::to_string(wait));
}

}  // namespace

void run_suite_d(const SuiteContext& ctx) {
  // The loudest setting: at the silent one no sound effect is queued.
  sf_app_HvCanvas_snd_lv = 0;
  setup_test_match(ctx, 500, 500, 0, 1, 5);
  PvpMatchState& m = pvp_match();
  // A fixed seed makes each run of the suite start from the same match.
  m.match_seed = 0xA5A55A5Au;
  // A held Buster is fully charged after 42 - 5 * 5 = 17 ticks.
  for (SideContext& s : m.combat.sides) s.charge_lv = 5;
  // Slots are found by turn number, and this suite counts from 0 again, so slots from earlier
  // matches must not be left to answer for these turns.
  test_clear_rollback_rings();

  // The order matters: the table check reads the music the setup started, and the chime check
  // comes after the charge check because it replaces the channel 1 sound that one reads at its
  // end.
  check_audio_tables(ctx);
  check_charge_isolation(ctx);
  check_ui_chime(ctx);
  check_time_sync(ctx);

  std::printf(
      "[PvP SELF-TEST] Suite D complete: Buster Charge host/audio isolation & Duved time-sync verified "
      "(failures=%d)\n",
      *ctx.reporter.failures);
}

}  // namespace qeb::QEB_NS::verify
