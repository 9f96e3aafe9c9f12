// The assist hooks' pass-through bodies for programs that test the first
// game's code alone: each answers the game's own value (the behaviour with
// every assist off), or what a test's unbuilt probe gives in its place, and
// tells the probe it was reached. The shipped programs link assist/qeb/.
#include "games/common/unbuilt.h"
#include "games/qeb/hooks.h"

namespace qeb::QEB_NS {

namespace {
int64_t pass(const char* name, int64_t value) { return tovra::games::unbuilt_hook(kBuildName, name, value); }
}  // namespace

int32_t choose_continue_slot(tovra::DojaRuntime&, int32_t) { return static_cast<int32_t>(pass("choose_continue_slot", 1)); }
void assist_frame_update(tovra::DojaRuntime&, int32_t) { pass("assist_frame_update", 0); }
int32_t assist_move_intercept(tovra::DojaRuntime&, int32_t, int32_t, int32_t) {
  return static_cast<int32_t>(pass("assist_move_intercept", -1));
}
bool assist_encounter_gate(tovra::DojaRuntime&, int32_t enc_step, int32_t move_cnt) {
  return pass("assist_encounter_gate", enc_step < move_cnt) != 0;
}
void assist_spawn_wild_boss(tovra::DojaRuntime&, int32_t&, int32_t) { pass("assist_spawn_wild_boss", 0); }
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
