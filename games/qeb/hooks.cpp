// This build's table of hooks as it starts: the pass-through bodies (the
// behaviour with every assist off, no battle room and no verification suite),
// each of which tells a test's hook probe it was reached and takes its
// answer in place of the game's own value. The program replaces the entries
// of the code it links.
#include "games/qeb/hooks.h"

#include "games/common/pass_through.h"

namespace qeb::QEB_NS {

namespace {

int64_t pass(const char* name, int64_t value) { return tovra::games::pass_through_hook(kBuildName, name, value); }

void frame_update(tovra::DojaRuntime&, int32_t) { pass("assist_frame_update", 0); }
int32_t continue_slot(tovra::DojaRuntime&, int32_t) { return static_cast<int32_t>(pass("choose_continue_slot", 1)); }
int32_t move_intercept(tovra::DojaRuntime&, int32_t, int32_t, int32_t) {
  return static_cast<int32_t>(pass("assist_move_intercept", -1));
}
bool encounter_gate(tovra::DojaRuntime&, int32_t enc_step, int32_t move_cnt) {
  return pass("assist_encounter_gate", enc_step < move_cnt) != 0;
}
void spawn_wild_boss(tovra::DojaRuntime&, int32_t&, int32_t) { pass("assist_spawn_wild_boss", 0); }
bool ranking_tainted(tovra::DojaRuntime&) { return pass("assist_ranking_tainted", 0) != 0; }
bool intercept_rank_record(tovra::DojaRuntime&) { return pass("assist_intercept_rank_record", 0) != 0; }
bool intercept_rank_upload(tovra::DojaRuntime&) { return pass("assist_intercept_rank_upload", 0) != 0; }
int32_t scale_custom_gauge(tovra::DojaRuntime&, int32_t step) {
  return static_cast<int32_t>(pass("assist_scale_custom_gauge", step));
}
bool force_s_rank(tovra::DojaRuntime&) { return pass("assist_force_s_rank", 0) != 0; }
void auto_full_hp(tovra::DojaRuntime&) { pass("assist_auto_full_hp", 0); }
int32_t scale_item_zenny(tovra::DojaRuntime&, int32_t, int32_t, int32_t val) {
  return static_cast<int32_t>(pass("assist_scale_item_zenny", val));
}
void touch_input(tovra::DojaRuntime&) { pass("custom_screen_touch_input", 0); }
void scale_buster_power(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { pass("assist_scale_buster_power", 0); }
int32_t scale_enemy_zenny(tovra::DojaRuntime&, int32_t, int32_t value) {
  return static_cast<int32_t>(pass("assist_scale_enemy_zenny", value));
}
bool force_chip_drop(tovra::DojaRuntime&) { return pass("assist_force_chip_drop", 0) != 0; }
bool buster_mult_active(tovra::DojaRuntime&) { return pass("assist_buster_mult_active", 0) != 0; }
bool always_escape(tovra::DojaRuntime&) { return pass("assist_always_escape", 0) != 0; }
int32_t scale_damage_taken(tovra::DojaRuntime&, int32_t damage) {
  return static_cast<int32_t>(pass("assist_scale_damage_taken", damage));
}

}  // namespace

constinit HookTable hooks = {
    .assist_frame_update = frame_update,
    .choose_continue_slot = continue_slot,
    .assist_move_intercept = move_intercept,
    .assist_encounter_gate = encounter_gate,
    .assist_spawn_wild_boss = spawn_wild_boss,
    .assist_ranking_tainted = ranking_tainted,
    .assist_intercept_rank_record = intercept_rank_record,
    .assist_intercept_rank_upload = intercept_rank_upload,
    .assist_scale_custom_gauge = scale_custom_gauge,
    .assist_force_s_rank = force_s_rank,
    .assist_auto_full_hp = auto_full_hp,
    .assist_scale_item_zenny = scale_item_zenny,
    .custom_screen_touch_input = touch_input,
    .assist_scale_buster_power = scale_buster_power,
    .assist_scale_enemy_zenny = scale_enemy_zenny,
    .assist_force_chip_drop = force_chip_drop,
    .assist_buster_mult_active = buster_mult_active,
    .assist_always_escape = always_escape,
    .assist_scale_damage_taken = scale_damage_taken,
};

bool pvp_frame_guarded(tovra::DojaRuntime& rt, int32_t canvas) {
  if (hooks.pvp_frame) return hooks.pvp_frame(rt, canvas);
  return pass("pvp_frame_guarded", 0) != 0;
}

}  // namespace qeb::QEB_NS
