// The second game's assist hooks, bound to this build's statics and methods,
// and their entries in the build's table of hooks.
#include "assist/vyr/hooks.h"

#include "games/vyr/hooks.h"

#include "assist/common/battle_hooks.h"
#include "assist/vyr/autosave.h"
#include "assist/vyr/binding.h"
#include "runtime/online_battle.h"

namespace vyr::VYR_NS {

using tovra::DojaRuntime;
namespace assist = tovra::assist;

// The bodies; their names are the hooks' own, so they keep to a namespace
// of their own.
namespace assist_hooks {

using assist_binding::Hooks;

void assist_frame_update(DojaRuntime& rt, int32_t canvas) {
  // While an online battle owns the game, the whole assist frame is skipped: no autosave step, no
  // field hooks, and no status handed to set_assist_hud from here.
  if (tovra::online_battle_owns_game()) return;
  // The autosave's share of the frame first: the location names handed over
  // once, a save-slot load that the settings menu asked for, the autosave tick.
  autosave_frame_step(rt, canvas);
  // A new status object is made on each call, filled by field_frame through the reference and only
  // then handed to the HUD, so nothing is carried over from the previous frame in it.
  tovra::AssistStatus hud;
  Hooks::field_frame(rt, hud);
  tovra::set_assist_hud(rt, hud);
}

int32_t choose_continue_slot(DojaRuntime& rt, int32_t canvas) { return continue_slot(rt, canvas); }

// The forwards below go two ways. Those through assist:: are handed only the runtime and the
// call's own arguments, while those through Hooks are instantiated for Vyr and so can reach this
// game's statics through its accessors.
void assist_scale_buster_power(DojaRuntime& rt, int32_t a, int32_t kind, int32_t mode) {
  assist::scale_buster_power(rt, a, kind, mode);
}
int32_t assist_scale_damage_taken(DojaRuntime& rt, int32_t damage) { return assist::scale_damage_taken(rt, damage); }
int32_t assist_scale_item_zenny(DojaRuntime& rt, int32_t kind, int32_t mode, int32_t value) {
  return Hooks::scale_item_zenny(rt, kind, mode, value);
}
int32_t assist_buster_mult(DojaRuntime& rt) { return assist::buster_mult_in_effect(rt); }

int32_t assist_move_intercept(DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy) {
  return Hooks::move_intercept(rt, canvas, dx, dy);
}
bool assist_encounter_gate(DojaRuntime& rt, int32_t threshold, int32_t walked) {
  return Hooks::encounter_gate(rt, threshold, walked);
}
// The boss is passed by reference and the function returns nothing, so any choice the hook makes
// reaches the caller through that variable.
void assist_spawn_wild_boss(DojaRuntime& rt, int32_t& boss, int32_t r) { Hooks::spawn_wild_boss(rt, boss, r); }
int32_t assist_scale_custom_gauge(DojaRuntime& rt, int32_t step) { return Hooks::scale_custom_gauge(rt, step); }
void assist_auto_full_hp(DojaRuntime& rt) { Hooks::auto_full_hp(rt); }
bool assist_force_s_rank(DojaRuntime& rt) { return assist::force_s_rank(rt); }
bool assist_force_chip_drop(DojaRuntime& rt) { return assist::force_chip_drop(rt); }
int32_t assist_scale_enemy_zenny(DojaRuntime& rt, int32_t type, int32_t value) {
  return assist::scale_enemy_zenny(rt, type, value);
}
bool assist_always_escape(DojaRuntime& rt) { return assist::always_escape(rt); }
void custom_screen_touch_input(DojaRuntime& rt) { Hooks::custom_screen_touch(rt); }

}  // namespace assist_hooks

// Until this has run, the table entries do not point at the bodies above. It consists of plain
// assignments, so a second call stores the same pointers again. A new hook needs both a body above
// and a line here.
void install_assist_hooks() {
  // The assist_hooks:: prefix matters: the bodies share their names with the hooks, so an
  // unqualified name here would not pick the body.
  hooks.choose_continue_slot = assist_hooks::choose_continue_slot;
  hooks.assist_frame_update = assist_hooks::assist_frame_update;
  hooks.assist_scale_buster_power = assist_hooks::assist_scale_buster_power;
  hooks.assist_scale_damage_taken = assist_hooks::assist_scale_damage_taken;
  hooks.assist_scale_item_zenny = assist_hooks::assist_scale_item_zenny;
  hooks.assist_buster_mult = assist_hooks::assist_buster_mult;
  hooks.assist_move_intercept = assist_hooks::assist_move_intercept;
  hooks.assist_encounter_gate = assist_hooks::assist_encounter_gate;
  hooks.assist_spawn_wild_boss = assist_hooks::assist_spawn_wild_boss;
  hooks.assist_scale_custom_gauge = assist_hooks::assist_scale_custom_gauge;
  hooks.assist_auto_full_hp = assist_hooks::assist_auto_full_hp;
  hooks.assist_force_s_rank = assist_hooks::assist_force_s_rank;
  hooks.assist_force_chip_drop = assist_hooks::assist_force_chip_drop;
  hooks.assist_scale_enemy_zenny = assist_hooks::assist_scale_enemy_zenny;
  hooks.assist_always_escape = assist_hooks::assist_always_escape;
  hooks.custom_screen_touch_input = assist_hooks::custom_screen_touch_input;
}

}  // namespace vyr::VYR_NS
