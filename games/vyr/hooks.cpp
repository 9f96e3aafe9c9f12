// This build's table of hooks as it starts: the pass-through bodies (the
// behaviour with every assist off, no battle room and no verification suite),
// each of which tells a test's hook probe it was reached and takes its
// answer in place of the game's own value. The program replaces the entries
// of the code it links.
#include "games/vyr/hooks.h"

#include "games/common/pass_through.h"

namespace vyr::VYR_NS {

namespace {

int64_t pass(const char* name, int64_t value) { return tovra::games::pass_through_hook(kBuildName, name, value); }

// With no assist options the continue loads the ScratchPad's save.
int32_t continue_slot(tovra::DojaRuntime&, int32_t) { return static_cast<int32_t>(pass("choose_continue_slot", 1)); }
void frame_update(tovra::DojaRuntime&, int32_t) { pass("assist_frame_update", 0); }
void scale_buster_power(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { pass("assist_scale_buster_power", 0); }
int32_t scale_damage_taken(tovra::DojaRuntime&, int32_t damage) {
  return static_cast<int32_t>(pass("assist_scale_damage_taken", damage));
}
int32_t scale_item_zenny(tovra::DojaRuntime&, int32_t, int32_t, int32_t value) {
  return static_cast<int32_t>(pass("assist_scale_item_zenny", value));
}
int32_t buster_mult(tovra::DojaRuntime&) { return static_cast<int32_t>(pass("assist_buster_mult", 1)); }
int32_t move_intercept(tovra::DojaRuntime&, int32_t, int32_t, int32_t) {
  return static_cast<int32_t>(pass("assist_move_intercept", -1));
}
bool encounter_gate(tovra::DojaRuntime&, int32_t threshold, int32_t walked) {
  return pass("assist_encounter_gate", threshold < walked ? 1 : 0) != 0;
}
void spawn_wild_boss(tovra::DojaRuntime&, int32_t&, int32_t) { pass("assist_spawn_wild_boss", 0); }
int32_t scale_custom_gauge(tovra::DojaRuntime&, int32_t step) {
  return static_cast<int32_t>(pass("assist_scale_custom_gauge", step));
}
void auto_full_hp(tovra::DojaRuntime&) { pass("assist_auto_full_hp", 0); }
bool force_s_rank(tovra::DojaRuntime&) { return pass("assist_force_s_rank", 0) != 0; }
bool force_chip_drop(tovra::DojaRuntime&) { return pass("assist_force_chip_drop", 0) != 0; }
int32_t scale_enemy_zenny(tovra::DojaRuntime&, int32_t, int32_t value) {
  return static_cast<int32_t>(pass("assist_scale_enemy_zenny", value));
}
bool always_escape(tovra::DojaRuntime&) { return pass("assist_always_escape", 0) != 0; }
void touch_input(tovra::DojaRuntime&) { pass("custom_screen_touch_input", 0); }

}  // namespace

constinit HookTable hooks = {
    .choose_continue_slot = continue_slot,
    .assist_frame_update = frame_update,
    .assist_scale_buster_power = scale_buster_power,
    .assist_scale_damage_taken = scale_damage_taken,
    .assist_scale_item_zenny = scale_item_zenny,
    .assist_buster_mult = buster_mult,
    .assist_move_intercept = move_intercept,
    .assist_encounter_gate = encounter_gate,
    .assist_spawn_wild_boss = spawn_wild_boss,
    .assist_scale_custom_gauge = scale_custom_gauge,
    .assist_auto_full_hp = auto_full_hp,
    .assist_force_s_rank = force_s_rank,
    .assist_force_chip_drop = force_chip_drop,
    .assist_scale_enemy_zenny = scale_enemy_zenny,
    .assist_always_escape = always_escape,
    .custom_screen_touch_input = touch_input,
};

bool pvp_frame_guarded(tovra::DojaRuntime& rt, int32_t canvas) {
  if (hooks.pvp_frame) return hooks.pvp_frame(rt, canvas);
  return pass("pvp_frame_guarded", 0) != 0;
}

}  // namespace vyr::VYR_NS
