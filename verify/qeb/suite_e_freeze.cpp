// Suite E, first half: what a time freeze looks like from both views (the
// dimming curve, the announcement in the user's half, the hidden gauge),
// the substitute trap's masked name and its dodge of every hit of a
// multi-hit freeze, and Invis against time-freeze chips and elemental traps.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "games/common/jcall.h"
#include "games/common/jio.h"
#include "games/qeb/classes.h"
#include "games/qeb/statics.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/render.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/screen_fixtures.h"
#include "verify/qeb/suite_e.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;

namespace {

// Steps real combat ticks and checks what they leave behind, both in the drawn canvas and in the
// side states. Chips are handed out by the fixtures and started by one SELECT press; the helpers
// then step until the freeze is over and the wanted state is reached. Drawing goes through
// render_from, which switches the view and always returns it to side 0. All checks share one
// global match and the canvas statics, so each scenario sets up a new match first, and traps or
// Invis must be in place before the other side attacks.
constexpr uint32_t kGaugeFill = 0xFFC6D2EAu;
constexpr uint32_t kFullBright = 0xFF9BFFD2u;
constexpr int32_t kGaugeX = 60, kGaugeY = 52;
constexpr int32_t kBackdropX = 120, kBackdropY = 92;
// The rows in which the hidden trap name is looked for, below the sampled gauge pixel.
constexpr int32_t kMarkTop = 63, kMarkBottom = 75;
constexpr int32_t kSmokeKind = 59, kAlarmKind = 39;

// Rows are 240 pixels wide and stored one after another, so (60, 52) is index 52 * 240 + 60 =
// 12540. An index past the end reads as 0, which matches neither of the expected colours.
uint32_t canvas_pixel(const DojaRuntime& rt, int32_t x, int32_t y) {
  const size_t i = static_cast<size_t>(y) * 240 + static_cast<size_t>(x);
  return i < rt.canvas.size() ? rt.canvas[i] : 0;
}

// The combat frame from `view`; the local view is side 0 again afterwards.
void render_from(const SuiteContext& ctx, int view) {
  PvpMatchState& m = pvp_match();
  m.local_idx = view;
  render_pvp_combat_frame(ctx.rt, ctx.canvas);
  m.local_idx = 0;
}

// Either sign is enough: a running stop counter, or a side still entered as the freeze's user,
// which is negative when there is none.
bool freeze_running() { return sf_app_HvCanvas_stop_cnt > 0 || pvp_match().combat.tf_side >= 0; }

// A reference into the live match, so a value kept through it changes with the next tick. Copy
// what must be compared later.
const SideContext& side(int i) { return pvp_match().combat.sides[i]; }

// Up to `limit` ticks with `user` pressing SELECT on the first, stopping
// once `least` ticks have run, no freeze runs and `done` holds.
void select_until(const SuiteContext& ctx, int user, int32_t limit, int32_t least, const std::function<bool()>& done) {
  // SELECT goes down for one tick only, so the user must be able to act at once. Giving up at
  // `limit` is not reported; callers test the state themselves. `least` keeps the wait from ending
  // before the chip has started: with 6, the earliest return is after the sixth tick.
  for (int32_t t = 0; t < limit;) {
    const uint32_t select = t == 0 ? kKeySelect : 0;
    step_combat_tick(ctx.rt, ctx.canvas, user == 0 ? select : 0, user == 1 ? select : 0);
    ++t;
    if (t >= least && !freeze_running() && done()) return;
  }
}

void idle_ticks(const SuiteContext& ctx, int32_t n) {
  for (int32_t t = 0; t < n; ++t) step_combat_tick(ctx.rt, ctx.canvas, 0, 0);
}

// Steps until stop_cnt is 1, at most 12 ticks, `user` pressing SELECT on
// the first.
bool step_to_freeze_trigger(const SuiteContext& ctx, int user) {
  // Stops on the very first tick of the freeze, because the caller wants to see the picture before
  // dimming begins. False means that no freeze began within the 12 ticks.
  for (int32_t t = 0; t < 12; ++t) {
    const uint32_t select = t == 0 ? kKeySelect : 0;
    step_combat_tick(ctx.rt, ctx.canvas, user == 0 ? select : 0, user == 1 ? select : 0);
    if (sf_app_HvCanvas_stop_cnt == 1) return true;
  }
  return false;
}

// The drawn width of the hidden trap name "????".
int32_t masked_name_width(const SuiteContext& ctx) {
  const int32_t font = sf_app_HvCanvas_font;
  // Without a font there is nothing to measure, and 24 stands for the width.
  if (font <= 0) return 24;
  return tovra::games::jcall_int(ctx.rt, "com/nttdocomo/ui/Font", "stringWidth", "(Ljava/lang/String;)I", font,
                                 get_masked_name_string(ctx.rt));
}

// The two freeze witnesses, unset ones left out and the second when it is
// the first again.
std::vector<int32_t> distinct_set(std::initializer_list<int32_t> ids) {
  // A repeat is noticed only while the list holds exactly one entry. That is enough for two ids; a
  // third would not be compared with the others.
  std::vector<int32_t> out;
  for (int32_t id : ids) {
    if (id < 0) continue;
    if (out.size() == 1 && out[0] == id) continue;
    out.push_back(id);
  }
  return out;
}

// Follows one freeze from the bright trigger tick through the announcement and the fade back to
// full brightness. At each counter value the canvas is compared with the colour and the text that
// belong to it.
void check_freeze_presentation(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  const int32_t witness_chip = witness(Witness::AreaGrab);
  // Without the area chip another one is used, whose longer announcement relaxes the check at
  // counter 15 below.
  const bool fallback = witness_chip < 1;
  const int32_t chip = fallback ? 137 : witness_chip;
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  // The gauge needs enough fill to cover the sampled pixel; otherwise its hiding during the freeze
  // could not be seen.
  sf_app_HvCanvas_cus_gage = 64;
  test_give_side_chips(ctx, 0, {chip});
  render_from(ctx, 0);
  if (canvas_pixel(rt, kGaugeX, kGaugeY) != kGaugeFill)
    report_pvp_test_failure(ctx, "SuiteE-PreGaugeFill", "Expected Custom Gauge fill 0xFFC6D2EA before Time-Freeze");
  if (!step_to_freeze_trigger(ctx, 0)) {
    report_pvp_test_failure(ctx, "SuiteE-Trigger", "Failed to trigger Time-Freeze chip tid=" + std::to_string(chip));
    return;
  }
  // The hash is taken around the drawing alone, with no tick between, so a difference can only
  // come from the renderer.
  const uint16_t before = compute_combat_state_hash(rt);
  render_from(ctx, 0);
  if (compute_combat_state_hash(rt) != before)
    report_pvp_test_failure(ctx, "SuiteE-ReadOnlyRender1",
                            "render_pvp_combat_frame mutated combat state hash at stop_cnt=1");
  if (canvas_pixel(rt, kBackdropX, kBackdropY) != kFullBright)
    report_pvp_test_failure(ctx, "SuiteE-StopCnt1Bright", "Expected full brightness backdrop on trigger tick stop_cnt=1");
  if (count_white_in_banner_rows(rt, 0, 240) != 0)
    report_pvp_test_failure(ctx, "SuiteE-StopCnt1NoText", "Expected no announcement text on trigger tick stop_cnt=1");

  int32_t banner_frames = 0;
  bool seen15 = false, faded = false;
  // The counter drops to 0 when the freeze is over, which ends the loop; 120 ticks bound a freeze
  // that does not end.
  for (int32_t n = 0; n < 120 && sf_app_HvCanvas_stop_cnt >= 1; ++n) {
    step_combat_tick(rt, ctx.canvas, 0, 0);
    const int32_t s = sf_app_HvCanvas_stop_cnt, e = sf_app_HvCanvas_stop_len;
    // Counters 2 to 14 give the 13 announcement frames that the lifecycle check expects. Any break
    // in here leaves the counter above 0, so that check reports a failure as well.
    if (s >= 2 && s <= 14) {
      ++banner_frames;
      const uint32_t want = freeze_rule_colour(s, e);
      const uint16_t h = compute_combat_state_hash(rt);
      render_from(ctx, 0);
      if (compute_combat_state_hash(rt) != h) {
        report_pvp_test_failure(ctx, "SuiteE-ReadOnlyRenderP0", "render_pvp_combat_frame mutated hash during banner");
        break;
      }
      if (canvas_pixel(rt, kBackdropX, kBackdropY) != want) {
        report_pvp_test_failure(ctx, "SuiteE-DarkenCurve", "Backdrop RGB mismatch at stop_cnt=" + std::to_string(s));
        break;
      }
      if (canvas_pixel(rt, kGaugeX, kGaugeY) == kGaugeFill) {
        report_pvp_test_failure(ctx, "SuiteE-GaugeFillHidden", "Custom Gauge fill should hide during Time-Freeze");
        break;
      }
      // Both halves are tested, since text in the user's half alone would not rule out a second
      // copy or an overlap past the middle at x = 120.
      if (count_white_in_banner_rows(rt, 0, 120) < 1 || count_white_in_banner_rows(rt, 120, 240) != 0) {
        report_pvp_test_failure(ctx, "SuiteE-LeftHalfBanner",
                                "Expected white announcement strictly in left half for P0 at stop_cnt=" +
                                    std::to_string(s));
        break;
      }
      // Seen from side 1 the user is the opponent, so the same announcement must have moved to the
      // right half.
      render_from(ctx, 1);
      if (count_white_in_banner_rows(rt, 120, 240) < 1 || count_white_in_banner_rows(rt, 0, 120) != 0) {
        report_pvp_test_failure(ctx, "SuiteE-RightHalfBanner",
                                "Expected white announcement strictly in right half for P1 at stop_cnt=" +
                                    std::to_string(s));
        break;
      }
    } else if (s == 15) {
      seen15 = true;
      render_from(ctx, 0);
      // The fallback chip's announcement may run longer.
      if (!fallback && count_white_in_banner_rows(rt, 0, 240) != 0)
        report_pvp_test_failure(ctx, "SuiteE-BannerEndsAt15", "Announcement text persisted onto stop_cnt=15");
    } else if ((s == 1 || s > 15) && e >= 1 && s >= e) {
      faded = true;
      render_from(ctx, 0);
      if (canvas_pixel(rt, kBackdropX, kBackdropY) != freeze_rule_colour(s, e)) {
        report_pvp_test_failure(ctx, "SuiteE-BrightenCurve", "Fade-out backdrop RGB mismatch at stop_cnt=" + std::to_string(s));
        break;
      }
    }
  }
  // Each part guards the loop against passing without having tested anything: 13 announcement
  // frames, counter 15, a fade and a finished freeze must all have been met.
  if (banner_frames != 13 || !seen15 || !faded || sf_app_HvCanvas_stop_cnt != 0)
    report_pvp_test_failure(ctx, "SuiteE-Lifecycle",
                            "Unexpected Time-Freeze lifecycle (banner_frames=" + std::to_string(banner_frames) +
                                ", stop_cnt=" + std::to_string(sf_app_HvCanvas_stop_cnt) + ")");
  render_from(ctx, 0);
  if (canvas_pixel(rt, kBackdropX, kBackdropY) != kFullBright || canvas_pixel(rt, kGaugeX, kGaugeY) != kGaugeFill)
    report_pvp_test_failure(ctx, "SuiteE-PostRestore", "Backdrop or Custom Gauge fill failed to restore after Time-Freeze");
}

// Whether an effect object of `kind` is active in either side's attacks.
void scan_effects(const SuiteContext& ctx, bool& saw_smoke, bool& saw_alarm) {
  // The flags are only ever set, so a caller can scan after each tick and learn whether an effect
  // appeared at any time.
  DojaRuntime& rt = ctx.rt;
  for (int i = 0; i < 2; ++i) {
    const int32_t ata = side(i).ata;
    // At most 30 entries are read, and a missing array counts as empty.
    const int32_t n = std::min(30, length_or_0(rt, ata));
    for (int32_t k = 0; k < n; ++k) {
      const int32_t a = tovra::games::at(rt, ata, k);
      // Empty entries, layer 0 and modes below 2 are passed over, so the leftover id of an
      // inactive object is not taken for a running effect.
      if (a <= 0 || Ata_layer(rt, a) == 0 || Ata_mode(rt, a) < 2) continue;
      saw_smoke = saw_smoke || Ata_id(rt, a) == kSmokeKind;
      saw_alarm = saw_alarm || Ata_id(rt, a) == kAlarmKind;
    }
  }
}

// The armed substitute trap of side 1: "????" in the HUD for the opponent,
// the smoke of its dodge, the mark gone after it.
void check_trap_presentation(const SuiteContext& ctx, int32_t trap) {
  DojaRuntime& rt = ctx.rt;
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  // This chip is used only later, as the attack that springs the trap.
  test_give_side_chips(ctx, 0, {2});
  test_give_side_chips(ctx, 1, {trap});
  const int32_t w = masked_name_width(ctx);
  // The name ends 5 pixels from the right edge but never starts left of 0. A width of 24 gives
  // 211, so the columns searched are 211 to 234, against 5 to 28 on the left.
  const int32_t r = std::min(std::max(235 - w, 0), std::max(0, 240 - w));
  if (!step_to_freeze_trigger(ctx, 1)) {
    report_pvp_test_failure(ctx, "SuiteE-TrapStart", "Failed to start P1 Kawarimi Time-Freeze");
    return;
  }
  idle_ticks(ctx, 1);
  // No check of the announcement's mask: it hides a name only for a chip
  // whose announcement mark (Delv's waza_mark) says so, and nothing in the
  // game fills those marks, so every banner shows its name plain to both
  // sides.
  for (int32_t n = 0; n < 80 && sf_app_HvCanvas_stop_cnt >= 1; ++n) step_combat_tick(rt, ctx.canvas, 0, 0);
  // State 5 is this trap armed. Without it the marks and the smoke below would have no meaning, so
  // the check stops.
  if (side(1).wana != 5) {
    report_pvp_test_failure(ctx, "SuiteE-TrapArmed", "Expected P1.wana == 5 after Kawarimi Time-Freeze");
    return;
  }
  const auto left_mark = [&] { return count_white_pixels(rt, 5, w + 5, kMarkTop, kMarkBottom); };
  const auto right_mark = [&] { return count_white_pixels(rt, r, r + w, kMarkTop, kMarkBottom); };
  render_from(ctx, 0);
  const int32_t l0 = left_mark(), r0 = right_mark();
  render_from(ctx, 1);
  const int32_t l1 = left_mark(), r1 = right_mark();
  // The trap's owner is on the right for side 0 and on the left for side 1. The white counts must
  // agree between the views, as the same text is drawn in both.
  if (l0 != 0 || r0 < 1 || r0 != l1 || r1 != 0)
    report_pvp_test_failure(ctx, "SuiteE-ActiveTrapHud",
                            "Active trap ???? HUD mismatch: P0(L=" + std::to_string(l0) + ",R=" + std::to_string(r0) +
                                ") P1(L=" + std::to_string(l1) + ",R=" + std::to_string(r1) + ")");
  bool smoke = false, alarm = false;
  // Effects are scanned after every tick, because smoke that comes and goes within the 55 ticks
  // would be missed by one look at the end.
  for (int32_t t = 0; t < 55; ++t) {
    step_combat_tick(rt, ctx.canvas, t == 0 ? kKeySelect : 0, 0);
    scan_effects(ctx, smoke, alarm);
  }
  if (!smoke || alarm)
    report_pvp_test_failure(ctx, "SuiteE-KawarimiEff",
                            std::string("Expected Kawarimi smoke eff 59 without '!!' eff 39 (saw59=") +
                                (smoke ? "1" : "0") + ", saw39=" + (alarm ? "1" : "0") + ")");
  render_from(ctx, 0);
  // The canvas drawn just before is searched again: once the trap is spent, neither place may show
  // the name.
  if (left_mark() != 0 || right_mark() != 0)
    report_pvp_test_failure(ctx, "SuiteE-TrapClearedHud", "Expected ???? HUD to clear after Kawarimi triggered");
}

// The substitute trap dodges every hit of a multi-hit freeze and answers
// once.
void check_trap_against_freezes(const SuiteContext& ctx, int32_t trap) {
  for (int32_t chip : distinct_set({witness(Witness::TimeFreeze), witness(Witness::TimeFreezeKind1)})) {
    setup_test_match(ctx, 500, 500, 0, 0, 1);
    test_give_side_chips(ctx, 0, {chip});
    test_give_side_chips(ctx, 1, {trap});
    // The trap must be armed before side 0 starts its freeze, so the two are played one after the
    // other.
    select_until(ctx, 1, 90, 6, [] { return side(1).wana == 5; });
    // One answer takes 100 from side 0, from 500 to 400. The 31 ticks at least let the freeze get
    // going before its end is looked for.
    select_until(ctx, 0, 240, 31, [] { return side(0).hp == 400; });
    // The extra ticks give a late hit or a second answer time to show. Either would move the hit
    // points away from the 500 and 400 wanted below.
    idle_ticks(ctx, 15);
    const int32_t hp1 = side(1).hp, hp0 = side(0).hp;
    if (hp1 != 500 || side(1).wana != 0 || hp0 != 400)
      report_pvp_test_failure(ctx, "SuiteE-KawarimiBlocksAllMultiHitStop",
                              "Expected Kawarimi to block all hits of multi-hit Time-Freeze Tip " + std::to_string(chip) +
                                  " (" + tip_display_name(ctx, chip) + "): P1 hp=" + std::to_string(hp1) +
                                  " (want 500), P0 hp=" + std::to_string(hp0) +
                                  " (want 400), stop_cnt=" + std::to_string(sf_app_HvCanvas_stop_cnt));
  }
}

// Has two parts. First Invis must turn away each time-freeze chip without being used up and
// without springing an armed trap; then a Fire chip springs an elemental trap whose answer must
// reach an invisible side.
void check_invis(const SuiteContext& ctx) {
  const int32_t invis = witness(Witness::Invis);
  const int32_t navi = witness(Witness::TimeFreezeKind1);
  const int32_t stop = witness(Witness::TimeFreeze);
  const int32_t anti_fire = witness(Witness::AntiFire);
  const int32_t fire = witness(Witness::FireChip);
  // Any of the five missing ends the whole check with a failure. The substitute trap and the wind
  // chip are optional and only widen it.
  if (invis < 0 || navi < 0 || stop < 0 || anti_fire < 0 || fire < 0) {
    report_pvp_test_failure(ctx, "SuiteE-InvisPrereqs",
                            "Missing Invis test chips: invis=" + std::to_string(invis) + " navi=" + std::to_string(navi) +
                                " stop=" + std::to_string(stop));
    return;
  }
  const int32_t trap = witness(Witness::AntiDmg);
  std::vector<int32_t> chips = distinct_set({navi, stop});
  if (witness(Witness::NrthWind) >= 0) chips.push_back(witness(Witness::NrthWind));
  for (int32_t chip : chips) {
    setup_test_match(ctx, 500, 500, 0, 0, 1);
    test_give_side_chips(ctx, 0, {chip});
    if (trap >= 0) {
      // Listed in the order of use: the first SELECT arms the trap, the next one starts Invis.
      test_give_side_chips(ctx, 1, {trap, invis});
      select_until(ctx, 1, 90, 6, [] { return side(1).wana == 5; });
      // The next SELECT lasts a single tick, so side 1 must be idle again before it is pressed.
      step_until_side_idle(ctx, 1);
    } else {
      test_give_side_chips(ctx, 1, {invis});
    }
    select_until(ctx, 1, 90, 6, [] { return side(1).muteki >= 1; });
    idle_ticks(ctx, 10);
    const int32_t pre = side(1).muteki;
    if (pre < 75 || pre > 85)
      report_pvp_test_failure(ctx, "SuiteE-InvisSetup",
                              "Expected P1 muteki_cnt ~80 after Invis + 10 ticks, got " + std::to_string(pre));
    // Nothing more is waited for than 16 ticks and the end of the freeze, so a hit that gets
    // through is still found below.
    select_until(ctx, 0, 240, 16, [] { return true; });
    const SideContext& s1 = side(1);
    const int32_t want_wana = trap >= 0 ? 5 : 0;
    // Invis may lose no more than 2 although at least 16 ticks have run, as its count must hardly
    // move during the freeze. From 80 it must still be at 78 or more. The trap must stay armed,
    // since a blocked hit may not spring it.
    if (s1.hp != 500 || s1.muteki < pre - 2 || s1.wana != want_wana)
      report_pvp_test_failure(ctx, "SuiteE-InvisBlocksTimeFreeze",
                              "Expected Invis to block Tip " + std::to_string(chip) + " (" + tip_display_name(ctx, chip) +
                                  ") & preserve Invis/Kawarimi: P1 hp=" + std::to_string(s1.hp) +
                                  " muteki=" + std::to_string(s1.muteki) + " (pre=" + std::to_string(pre) +
                                  ") wana=" + std::to_string(s1.wana));
  }

  setup_test_match(ctx, 500, 500, 0, 0, 1);
  test_give_side_chips(ctx, 0, {anti_fire});
  test_give_side_chips(ctx, 1, {invis, fire});
  select_until(ctx, 0, 90, 6, [] { return side(0).wana == 1; });
  select_until(ctx, 1, 90, 6, [] { return side(1).muteki >= 1; });
  step_until_side_idle(ctx, 1);
  // Enough Invis must remain for it to be still running when the answer lands; otherwise the hit
  // would prove nothing about going through it.
  if (side(1).muteki <= 60)
    report_pvp_test_failure(ctx, "SuiteE-AntiElemInvisActive",
                            "Expected P1 still Invisible (>60 ticks) before Fire chip, got " +
                                std::to_string(side(1).muteki));
  // The Fire chip springs side 0's AntiFire, whose answer goes through Invis.
  select_until(ctx, 1, 90, 21, [] { return true; });
  // The answer takes 150, from 500 to 350, and the trap is spent, so its state is back at 0.
  if (side(1).hp != 350 || side(0).wana != 0)
    report_pvp_test_failure(ctx, "SuiteE-AntiElemPiercesInvis",
                            "Expected AntiFire to pierce P1 Invis for 150 dmg (want P1 hp=350), got hp=" +
                                std::to_string(side(1).hp) + " P0.wana=" + std::to_string(side(0).wana));
}

}  // namespace

void run_suite_e_presentation(const SuiteContext& ctx) { check_freeze_presentation(ctx); }

void run_suite_e_trap(const SuiteContext& ctx) {
  const int32_t trap = witness(Witness::AntiDmg);
  // Without a substitute trap chip both checks are left out, and no failure is reported.
  if (trap < 0) return;
  check_trap_presentation(ctx, trap);
  check_trap_against_freezes(ctx, trap);
}

void run_suite_e_invis(const SuiteContext& ctx) { check_invis(ctx); }

}  // namespace qeb::QEB_NS::verify
