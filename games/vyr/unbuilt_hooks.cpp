// Pass-through bodies of the hooks: the behaviour with every assist off, no
// battle room and no verification suite. A hook moves out of this file when
// the code that implements it is built.
#include "assist/vyr/autosave.h"
#include "games/common/unbuilt.h"
#include "games/vyr/hooks.h"

namespace vyr::VYR_NS {

namespace {
int64_t pass(const char* name, int64_t value) { return tovra::games::unbuilt_hook(kBuildName, name, value); }
}  // namespace

void run_assist_self_test(tovra::DojaRuntime&, int32_t) { pass("run_assist_self_test", 0); }
void run_autosave_self_test(tovra::DojaRuntime&, int32_t) { pass("run_autosave_self_test", 0); }
bool pvp_frame_guarded(tovra::DojaRuntime&, int32_t) { return pass("pvp_frame_guarded", 0) != 0; }
// Until the assist options are built the frame update is the slot work
// alone: a pending slot load, then the autosave tick.
void assist_frame_update(tovra::DojaRuntime& rt, int32_t canvas) {
  pass("assist_frame_update", 0);
  autosave_frame_step(rt, canvas);
}
// A test's probe may stand in for the player's answer.
int32_t choose_continue_slot(tovra::DojaRuntime& rt, int32_t canvas) {
  return static_cast<int32_t>(pass("choose_continue_slot", continue_slot(rt, canvas)));
}

void assist_scale_buster_power(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { pass("assist_scale_buster_power", 0); }
int32_t assist_scale_damage_taken(tovra::DojaRuntime&, int32_t damage) {
  return static_cast<int32_t>(pass("assist_scale_damage_taken", damage));
}
int32_t assist_scale_item_zenny(tovra::DojaRuntime&, int32_t, int32_t, int32_t value) {
  return static_cast<int32_t>(pass("assist_scale_item_zenny", value));
}
int32_t assist_buster_mult(tovra::DojaRuntime&) { return static_cast<int32_t>(pass("assist_buster_mult", 1)); }
int32_t pvp_draw_side(tovra::DojaRuntime&) { return static_cast<int32_t>(pass("pvp_draw_side", -1)); }

int32_t assist_move_intercept(tovra::DojaRuntime&, int32_t, int32_t, int32_t) {
  return static_cast<int32_t>(pass("assist_move_intercept", -1));
}
bool assist_encounter_gate(tovra::DojaRuntime&, int32_t threshold, int32_t walked) {
  return pass("assist_encounter_gate", threshold < walked ? 1 : 0) != 0;
}
void assist_spawn_wild_boss(tovra::DojaRuntime&, int32_t&, int32_t) { pass("assist_spawn_wild_boss", 0); }
int32_t assist_scale_custom_gauge(tovra::DojaRuntime&, int32_t step) {
  return static_cast<int32_t>(pass("assist_scale_custom_gauge", step));
}
void assist_auto_full_hp(tovra::DojaRuntime&) { pass("assist_auto_full_hp", 0); }
bool assist_force_s_rank(tovra::DojaRuntime&) { return pass("assist_force_s_rank", 0) != 0; }
bool assist_force_chip_drop(tovra::DojaRuntime&) { return pass("assist_force_chip_drop", 0) != 0; }
int32_t assist_scale_enemy_zenny(tovra::DojaRuntime&, int32_t, int32_t value) {
  return static_cast<int32_t>(pass("assist_scale_enemy_zenny", value));
}
bool assist_always_escape(tovra::DojaRuntime&) { return pass("assist_always_escape", 0) != 0; }
void custom_screen_touch_input(tovra::DojaRuntime&) { pass("custom_screen_touch_input", 0); }
bool draw_pvp_opponent_side(tovra::DojaRuntime&, int32_t, int32_t) { return pass("draw_pvp_opponent_side", 0) != 0; }
int32_t pvp_hit_fighter_hook(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t) {
  return static_cast<int32_t>(pass("pvp_hit_fighter_hook", -1));
}

}  // namespace vyr::VYR_NS
