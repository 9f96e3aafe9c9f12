// The native hooks that this build's translated code calls at fixed points:
// the verification suites, the online battle engine, the assist options and
// autosave. The program fills in the table of them with the code it links.
#pragma once
#include <cstdint>

#include "games/vyr/build.h"

namespace tovra {
class DojaRuntime;
}

namespace vyr::VYR_NS {

// Every call this build's translated code makes out of the game, in one
// table: the program (or a test program) fills in the entries it links, and
// an entry left as it starts keeps the game's own value (the behaviour with
// every assist off, no battle room and no verification suite). Game code
// calls the functions below, never the table.
struct HookTable {
  // ---- verification suites (verify/vyr/); null runs none ----
  // Run inside the first frame when the program was started for the suite;
  // they end the process with the suite's result.
  void (*assist_self_test)(tovra::DojaRuntime& rt, int32_t canvas) = nullptr;
  void (*autosave_self_test)(tovra::DojaRuntime& rt, int32_t canvas) = nullptr;

  // ---- online battle (pvp/vyr/); null without the engine ----
  // One frame of the driver; true when it owned the frame.
  bool (*pvp_frame)(tovra::DojaRuntime& rt, int32_t canvas) = nullptr;
  int32_t (*pvp_hit)(tovra::DojaRuntime& rt, int32_t ene, int32_t cls, int32_t damage, int32_t element) = nullptr;
  bool (*pvp_opponent_draw)(tovra::DojaRuntime& rt, int32_t ene) = nullptr;

  // ---- assist options and autosave (assist/vyr/) ----
  int32_t (*choose_continue_slot)(tovra::DojaRuntime& rt, int32_t canvas);
  void (*assist_frame_update)(tovra::DojaRuntime& rt, int32_t canvas);
  void (*assist_scale_buster_power)(tovra::DojaRuntime& rt, int32_t a, int32_t kind, int32_t mode);
  int32_t (*assist_scale_damage_taken)(tovra::DojaRuntime& rt, int32_t damage);
  int32_t (*assist_scale_item_zenny)(tovra::DojaRuntime& rt, int32_t kind, int32_t mode, int32_t value);
  int32_t (*assist_buster_mult)(tovra::DojaRuntime& rt);
  int32_t (*assist_move_intercept)(tovra::DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy);
  bool (*assist_encounter_gate)(tovra::DojaRuntime& rt, int32_t threshold, int32_t walked);
  void (*assist_spawn_wild_boss)(tovra::DojaRuntime& rt, int32_t& boss, int32_t r);
  int32_t (*assist_scale_custom_gauge)(tovra::DojaRuntime& rt, int32_t step);
  void (*assist_auto_full_hp)(tovra::DojaRuntime& rt);
  bool (*assist_force_s_rank)(tovra::DojaRuntime& rt);
  bool (*assist_force_chip_drop)(tovra::DojaRuntime& rt);
  int32_t (*assist_scale_enemy_zenny)(tovra::DojaRuntime& rt, int32_t type, int32_t value);
  bool (*assist_always_escape)(tovra::DojaRuntime& rt);
  void (*custom_screen_touch_input)(tovra::DojaRuntime& rt);
};

// This build's table. It starts constant-initialised, so a program may fill
// it in from any static initialiser.
extern HookTable hooks;

// Run inside the first frame when the program was started for the suite; each runs
// the suite the program installed, or passes through without one.
void run_assist_self_test(tovra::DojaRuntime& rt, int32_t canvas);
void run_autosave_self_test(tovra::DojaRuntime& rt, int32_t canvas);

// One frame of the online battle driver; true when it owned the frame (the
// main loop then skips the assist update and the scene). Logs its own
// JavaExceptions.
bool pvp_frame_guarded(tovra::DojaRuntime& rt, int32_t canvas);

// The save slot a continue from the title loads: 0 backed out (the title
// stays), 1 the ScratchPad's save, 2 the autosave record (armed for the next
// load).
inline int32_t choose_continue_slot(tovra::DojaRuntime& rt, int32_t canvas) {
  return hooks.choose_continue_slot(rt, canvas);
}

// Assist options, autosave tick and slot hotkeys, once a frame.
inline void assist_frame_update(tovra::DojaRuntime& rt, int32_t canvas) { hooks.assist_frame_update(rt, canvas); }

// Assist scaling of the player's buster power (attack object a, set up with
// kind and mode) and of the damage the player takes.
inline void assist_scale_buster_power(tovra::DojaRuntime& rt, int32_t a, int32_t kind, int32_t mode) {
  hooks.assist_scale_buster_power(rt, a, kind, mode);
}
inline int32_t assist_scale_damage_taken(tovra::DojaRuntime& rt, int32_t damage) {
  return hooks.assist_scale_damage_taken(rt, damage);
}
// The assist scaling of an item grant's value (a zenny gain outside battle);
// the value unchanged otherwise.
inline int32_t assist_scale_item_zenny(tovra::DojaRuntime& rt, int32_t kind, int32_t mode, int32_t value) {
  return hooks.assist_scale_item_zenny(rt, kind, mode, value);
}
// The buster multiplier while the assist options are active and no online
// battle or its self-test runs; 1 otherwise.
inline int32_t assist_buster_mult(tovra::DojaRuntime& rt) { return hooks.assist_buster_mult(rt); }

// The net map's walking step: the run-speed assist may walk the whole frame
// itself and return the distance, else -1.
inline int32_t assist_move_intercept(tovra::DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy) {
  return hooks.assist_move_intercept(rt, canvas, dx, dy);
}
// Whether a random encounter starts (threshold < walked without assist).
inline bool assist_encounter_gate(tovra::DojaRuntime& rt, int32_t threshold, int32_t walked) {
  return hooks.assist_encounter_gate(rt, threshold, walked);
}
// Just before a random battle is built: may change teki_pt and the boss.
inline void assist_spawn_wild_boss(tovra::DojaRuntime& rt, int32_t& boss, int32_t r) {
  hooks.assist_spawn_wild_boss(rt, boss, r);
}
// Assist hooks of the battle, the custom screen and the enemy rewards; each
// answers the game's own value while the assist options are inactive.
inline int32_t assist_scale_custom_gauge(tovra::DojaRuntime& rt, int32_t step) {
  return hooks.assist_scale_custom_gauge(rt, step);
}
inline void assist_auto_full_hp(tovra::DojaRuntime& rt) { hooks.assist_auto_full_hp(rt); }
inline bool assist_force_s_rank(tovra::DojaRuntime& rt) { return hooks.assist_force_s_rank(rt); }
inline bool assist_force_chip_drop(tovra::DojaRuntime& rt) { return hooks.assist_force_chip_drop(rt); }
inline int32_t assist_scale_enemy_zenny(tovra::DojaRuntime& rt, int32_t type, int32_t value) {
  return hooks.assist_scale_enemy_zenny(rt, type, value);
}
inline bool assist_always_escape(tovra::DojaRuntime& rt) { return hooks.assist_always_escape(rt); }
// One pending touch tap on the custom screen, turned into cursor moves and
// key bits.
inline void custom_screen_touch_input(tovra::DojaRuntime& rt) { hooks.custom_screen_touch_input(rt); }
// The online battle's hooks at the start of the enemy draw and the enemy
// hit: true when it drew the opponent in the enemy's place; the hit's result
// (0 or more) when the engine applied it, -1 otherwise (the game's own
// rules, without the engine).
bool draw_pvp_opponent_side(tovra::DojaRuntime& rt, int32_t ene, int32_t step);
int32_t pvp_enemy_hit_hook(tovra::DojaRuntime& rt, int32_t ene, int32_t cls, int32_t damage, int32_t element);
// The facing the fighter draw takes while the online engine draws a
// fighter (1 its own view, 0 mirrored), -1 for the game's own.
extern int32_t pvp_draw_side;

}  // namespace vyr::VYR_NS
