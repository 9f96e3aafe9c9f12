// Pass-through bodies of the hooks: the behaviour with every assist off, no
// battle room and no verification suite. A hook moves out of this file when
// the code that implements it is built.
#include "assist/qeb/autosave.h"
#include "games/common/unbuilt.h"
#include "games/qeb/hooks.h"

namespace qeb::QEB_NS {

namespace {
int64_t pass(const char* name, int64_t value) { return tovra::games::unbuilt_hook(kBuildName, name, value); }
}  // namespace

int32_t pvp_navi_flip_override = -1;

void run_assist_self_test(tovra::DojaRuntime&, int32_t) { pass("run_assist_self_test", 0); }
void run_autosave_self_test(tovra::DojaRuntime&, int32_t) { pass("run_autosave_self_test", 0); }

bool pvp_frame_guarded(tovra::DojaRuntime&, int32_t) { return pass("pvp_frame_guarded", 0) != 0; }
int32_t pvp_enemy_hit_hook(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t) {
  return static_cast<int32_t>(pass("pvp_enemy_hit_hook", -1));
}
bool draw_pvp_opponent_side(tovra::DojaRuntime&, int32_t, int32_t) { return pass("draw_pvp_opponent_side", 0) != 0; }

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
int32_t assist_move_intercept(tovra::DojaRuntime&, int32_t, int32_t) {
  return static_cast<int32_t>(pass("assist_move_intercept", -1));
}
bool assist_encounter_gate(tovra::DojaRuntime&, int32_t enc_step, int32_t move_cnt) {
  return pass("assist_encounter_gate", enc_step < move_cnt) != 0;
}
void assist_spawn_wild_boss(tovra::DojaRuntime&, int32_t, int32_t) { pass("assist_spawn_wild_boss", 0); }
bool assist_intercept_rank_record(tovra::DojaRuntime&) { return pass("assist_intercept_rank_record", 0) != 0; }
bool assist_intercept_rank_upload(tovra::DojaRuntime&) { return pass("assist_intercept_rank_upload", 0) != 0; }
int32_t assist_scale_custom_gauge(tovra::DojaRuntime&, int32_t step) {
  return static_cast<int32_t>(pass("assist_scale_custom_gauge", step));
}
bool assist_force_s_rank(tovra::DojaRuntime&) { return pass("assist_force_s_rank", 0) != 0; }
void assist_auto_full_hp(tovra::DojaRuntime&) { pass("assist_auto_full_hp", 0); }
int32_t assist_scale_item_zenny(tovra::DojaRuntime&, int32_t, int32_t, int32_t val) {
  return static_cast<int32_t>(pass("assist_scale_item_zenny", val));
}
void custom_screen_touch_input(tovra::DojaRuntime&) { pass("custom_screen_touch_input", 0); }
void assist_scale_buster_power(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { pass("assist_scale_buster_power", 0); }
int32_t assist_scale_enemy_zenny(tovra::DojaRuntime&, int32_t, int32_t value) {
  return static_cast<int32_t>(pass("assist_scale_enemy_zenny", value));
}
bool assist_force_chip_drop(tovra::DojaRuntime&) { return pass("assist_force_chip_drop", 0) != 0; }
bool assist_buster_mult_active(tovra::DojaRuntime&) { return pass("assist_buster_mult_active", 0) != 0; }
bool assist_always_escape(tovra::DojaRuntime&) { return pass("assist_always_escape", 0) != 0; }
int32_t assist_scale_damage_taken(tovra::DojaRuntime&, int32_t damage) {
  return static_cast<int32_t>(pass("assist_scale_damage_taken", damage));
}

}  // namespace qeb::QEB_NS
