// The first game's assist hooks, bound to this build's statics and methods,
// and their entries in the build's table of hooks.
#include "assist/qeb/hooks.h"

#include "games/qeb/hooks.h"

#include "assist/common/battle_hooks.h"
#include "assist/common/ranking_taint.h"
#include "assist/qeb/autosave.h"
#include "assist/qeb/binding.h"
#include "host/config/host_settings.h"
#include "runtime/online_battle.h"
#include "runtime/self_test_fault.h"

namespace qeb::QEB_NS {

using tovra::DojaRuntime;
namespace assist = tovra::assist;

// The bodies; their names are the hooks' own, so they keep to a namespace
// of their own.
namespace assist_hooks {

using assist_binding::Hooks;

// Lives as long as the program, because the latch has to outlast the frame that set it.
// assist_frame_update advances it and ranking_tainted reads it.
assist::RankingTaint g_taint;

// Either option beyond its neutral value is enough: a multiplier of 2, or damage at 99 percent.
// Options that are set while the assists are inactive do not count.
bool boost_active(DojaRuntime& rt) {
  if (!assist::assist_active(rt)) return false;
  const tovra::AssistSettings& a = tovra::get_assist_settings(rt);
  return a.buster_mult > 1 || a.damage_taken_pct < 100;
}

// During an online battle the answer is false, but the latch is left alone and counts again
// afterwards. Testing the boost as well as the latch covers a call that comes before the frame's
// step has latched it.
bool ranking_tainted(DojaRuntime& rt) {
  if (tovra::online_battle_owns_game()) return false;
  return boost_active(rt) || g_taint.latch;
}

// The early return also freezes g_taint: last_scene and last_rank stay as the last frame outside
// an online battle left them, and the next step compares against those.
void assist_frame_update(DojaRuntime& rt, int32_t canvas) {
  if (tovra::online_battle_owns_game()) return;
  // The autosave's share of the frame first: the location names handed over
  // once, a save-slot load that the settings menu asked for, the autosave tick.
  autosave_frame_step(rt, canvas);
  tovra::AssistStatus hud;
  Hooks::field_frame(rt, hud);
  // Reads the flag and scene after the autosave step and field_frame, so it sees any change they
  // made. Example: in a run with the flag at 1, one boosted frame sets the latch and fills the
  // notice; on the next frame, with the boost off, the notice is empty but the latch keeps the
  // warning on.
  const assist::TaintStep t =
      assist::step_ranking_taint(g_taint, boost_active(rt), assist_binding::Qeb::rank_flag(), assist_binding::Qeb::scene());
  // Has to follow the step, so that the injected fault drops a latch set in this very frame. The
  // result in t is already made and still shows its warning.
  if (tovra::self_test_fault(tovra::kFaultTaintNotKept)) g_taint.latch = false;
  if (!t.notice.empty()) tovra::show_notice(rt, t.notice, assist::kTaintNoticeFrames);
  // Written on each frame, off as well as on, so the warning goes away without separate clearing.
  // It is added to the status field_frame has filled, and both reach the HUD in one call.
  hud.warning_shown = t.warning_on;
  hud.warning_text = t.warning;
  tovra::set_assist_hud(rt, hud);
}

int32_t choose_continue_slot(DojaRuntime& rt, int32_t canvas) { return continue_slot(rt, canvas); }

int32_t assist_move_intercept(DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy) {
  return Hooks::move_intercept(rt, canvas, dx, dy);
}
bool assist_encounter_gate(DojaRuntime& rt, int32_t enc_step, int32_t move_cnt) {
  return Hooks::encounter_gate(rt, enc_step, move_cnt);
}
void assist_spawn_wild_boss(DojaRuntime& rt, int32_t& boss, int32_t pick) { Hooks::spawn_wild_boss(rt, boss, pick); }

// True means the record is refused and the player has been told. Each true answer shows the notice
// again, so code that only wants to know should use ranking_tainted.
bool assist_intercept_rank_record(DojaRuntime& rt) {
  if (!ranking_tainted(rt)) return false;
  tovra::show_notice(rt, assist::kRecordRefused, assist::kTaintNoticeFrames);
  return true;
}
bool assist_intercept_rank_upload(DojaRuntime& rt) {
  if (!ranking_tainted(rt)) return false;
  tovra::show_notice(rt, assist::kUploadRefused, assist::kTaintNoticeFrames);
  return true;
}

// Calls through Hooks depend on this game's statics by way of Qeb; those through assist:: get only
// the runtime and the arguments.
int32_t assist_scale_custom_gauge(DojaRuntime& rt, int32_t step) { return Hooks::scale_custom_gauge(rt, step); }
bool assist_force_s_rank(DojaRuntime& rt) { return assist::force_s_rank(rt); }
void assist_auto_full_hp(DojaRuntime& rt) { Hooks::auto_full_hp(rt); }
int32_t assist_scale_item_zenny(DojaRuntime& rt, int32_t kind, int32_t dir, int32_t val) {
  return Hooks::scale_item_zenny(rt, kind, dir, val);
}
void custom_screen_touch_input(DojaRuntime& rt) { Hooks::custom_screen_touch(rt); }
void assist_scale_buster_power(DojaRuntime& rt, int32_t ata, int32_t id, int32_t mode) {
  assist::scale_buster_power(rt, ata, id, mode);
}
int32_t assist_scale_enemy_zenny(DojaRuntime& rt, int32_t mode, int32_t value) {
  return assist::scale_enemy_zenny(rt, mode, value);
}
bool assist_force_chip_drop(DojaRuntime& rt) { return assist::force_chip_drop(rt); }
bool assist_buster_mult_active(DojaRuntime& rt) { return assist::buster_mult_in_effect(rt) > 1; }
bool assist_always_escape(DojaRuntime& rt) { return assist::always_escape(rt); }
int32_t assist_scale_damage_taken(DojaRuntime& rt, int32_t damage) { return assist::scale_damage_taken(rt, damage); }

}  // namespace assist_hooks

// A new hook needs a line here besides its body, or its table entry keeps its former value.
void install_assist_hooks() {
  hooks.assist_frame_update = assist_hooks::assist_frame_update;
  hooks.choose_continue_slot = assist_hooks::choose_continue_slot;
  hooks.assist_move_intercept = assist_hooks::assist_move_intercept;
  hooks.assist_encounter_gate = assist_hooks::assist_encounter_gate;
  hooks.assist_spawn_wild_boss = assist_hooks::assist_spawn_wild_boss;
  hooks.assist_ranking_tainted = assist_hooks::ranking_tainted;
  hooks.assist_intercept_rank_record = assist_hooks::assist_intercept_rank_record;
  hooks.assist_intercept_rank_upload = assist_hooks::assist_intercept_rank_upload;
  hooks.assist_scale_custom_gauge = assist_hooks::assist_scale_custom_gauge;
  hooks.assist_force_s_rank = assist_hooks::assist_force_s_rank;
  hooks.assist_auto_full_hp = assist_hooks::assist_auto_full_hp;
  hooks.assist_scale_item_zenny = assist_hooks::assist_scale_item_zenny;
  hooks.custom_screen_touch_input = assist_hooks::custom_screen_touch_input;
  hooks.assist_scale_buster_power = assist_hooks::assist_scale_buster_power;
  hooks.assist_scale_enemy_zenny = assist_hooks::assist_scale_enemy_zenny;
  hooks.assist_force_chip_drop = assist_hooks::assist_force_chip_drop;
  hooks.assist_buster_mult_active = assist_hooks::assist_buster_mult_active;
  hooks.assist_always_escape = assist_hooks::assist_always_escape;
  hooks.assist_scale_damage_taken = assist_hooks::assist_scale_damage_taken;
}

}  // namespace qeb::QEB_NS

// What the tables of cases reach inside this build.
namespace qeb::QEB_NS::assist_testing {
// Gives the live object by reference, so a case can set or reset the latch and the remembered
// scene before it steps a frame.
tovra::assist::RankingTaint& ranking_taint() { return assist_hooks::g_taint; }
}  // namespace qeb::QEB_NS::assist_testing
