// The native hooks that this build's translated code calls at fixed points:
// assist options and autosave, the online battle engine, the verification
// suites. The program fills in the table of them with the code it links.
#pragma once
#include <cstdint>

#include "games/qeb/build.h"

namespace tovra {
class DojaRuntime;
}

namespace qeb::QEB_NS {

// Every call this build's translated code makes out of the game, in one
// table: the program (or a test program) fills in the entries it links, and
// an entry left as it starts keeps the game's own value (the behaviour with
// every assist off, no battle room and no verification suite). Game code
// calls the functions below, never the table.
struct HookTable {
  // ---- verification suites (verify/qeb/); null runs none ----
  // Run inside the first frame when the program was started for the suite;
  // they end the process with the suite's result.
  void (*assist_self_test)(tovra::DojaRuntime& rt, int32_t canvas) = nullptr;
  void (*autosave_self_test)(tovra::DojaRuntime& rt, int32_t canvas) = nullptr;

  // ---- online battle (pvp/qeb/); null without the engine ----
  // One frame of the driver; true when it owned the frame.
  bool (*pvp_frame)(tovra::DojaRuntime& rt, int32_t canvas) = nullptr;
  int32_t (*pvp_hit)(tovra::DojaRuntime& rt, int32_t ene, int32_t kind, int32_t damage, int32_t elem) = nullptr;
  bool (*pvp_opponent_draw)(tovra::DojaRuntime& rt, int32_t ene) = nullptr;

  // ---- assist options and autosave (assist/qeb/) ----
  void (*assist_frame_update)(tovra::DojaRuntime& rt, int32_t canvas);
  int32_t (*choose_continue_slot)(tovra::DojaRuntime& rt, int32_t canvas);
  int32_t (*assist_move_intercept)(tovra::DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy);
  bool (*assist_encounter_gate)(tovra::DojaRuntime& rt, int32_t enc_step, int32_t move_cnt);
  void (*assist_spawn_wild_boss)(tovra::DojaRuntime& rt, int32_t& boss, int32_t pick);
  bool (*assist_ranking_tainted)(tovra::DojaRuntime& rt);
  bool (*assist_intercept_rank_record)(tovra::DojaRuntime& rt);
  bool (*assist_intercept_rank_upload)(tovra::DojaRuntime& rt);
  int32_t (*assist_scale_custom_gauge)(tovra::DojaRuntime& rt, int32_t step);
  bool (*assist_force_s_rank)(tovra::DojaRuntime& rt);
  void (*assist_auto_full_hp)(tovra::DojaRuntime& rt);
  int32_t (*assist_scale_item_zenny)(tovra::DojaRuntime& rt, int32_t kind, int32_t dir, int32_t val);
  void (*custom_screen_touch_input)(tovra::DojaRuntime& rt);
  void (*assist_scale_buster_power)(tovra::DojaRuntime& rt, int32_t ata, int32_t id, int32_t mode);
  int32_t (*assist_scale_enemy_zenny)(tovra::DojaRuntime& rt, int32_t mode, int32_t value);
  bool (*assist_force_chip_drop)(tovra::DojaRuntime& rt);
  bool (*assist_buster_mult_active)(tovra::DojaRuntime& rt);
  bool (*assist_always_escape)(tovra::DojaRuntime& rt);
  int32_t (*assist_scale_damage_taken)(tovra::DojaRuntime& rt, int32_t damage);
};

// This build's table. It starts constant-initialised, so a program may fill
// it in from any static initialiser.
extern HookTable hooks;

// ---- verification suites ----
// Each runs the suite the program installed, or passes through without one.
void run_assist_self_test(tovra::DojaRuntime& rt, int32_t canvas);
void run_autosave_self_test(tovra::DojaRuntime& rt, int32_t canvas);

// ---- online battle ----
// One frame of the online battle driver; true when it owned the frame (the
// main loop then skips the assist update and the scene). Catches its own
// JavaExceptions.
bool pvp_frame_guarded(tovra::DojaRuntime& rt, int32_t canvas);
// A hit on an enemy: -1 lets the caller apply its own rules. Unless the
// byte static hit_hook_off is set it asks the online battle engine's hit
// hook, when one is installed.
int32_t pvp_enemy_hit_hook(tovra::DojaRuntime& rt, int32_t ene, int32_t kind, int32_t damage, int32_t elem);
// True when the online battle drew the opponent in place of the enemy (it
// asks the engine's draw hook, when one is installed).
bool draw_pvp_opponent_side(tovra::DojaRuntime& rt, int32_t ene, int32_t advance);
// Facing that the navi draw passes to its sprites while the engine draws a
// navi: 0 the opponent's, 1 the local one's; -1 at every other time (the
// draw then passes 1).
extern int32_t pvp_draw_side;

// ---- assist options and autosave ----
inline void assist_frame_update(tovra::DojaRuntime& rt, int32_t canvas) { hooks.assist_frame_update(rt, canvas); }
// 1 continue from the game's own save, 2 from the autosave slot, 0 cancelled.
inline int32_t choose_continue_slot(tovra::DojaRuntime& rt, int32_t canvas) {
  return hooks.choose_continue_slot(rt, canvas);
}
// -1 lets the walking step decide; otherwise the pixels to walk this frame
// (the intercept runs the canvas's own steps to walk them).
inline int32_t assist_move_intercept(tovra::DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy) {
  return hooks.assist_move_intercept(rt, canvas, dx, dy);
}
// Whether the encounter starts: without assists enc_step < move_cnt.
inline bool assist_encounter_gate(tovra::DojaRuntime& rt, int32_t enc_step, int32_t move_cnt) {
  return hooks.assist_encounter_gate(rt, enc_step, move_cnt);
}
// Just before a random battle is built: may change teki_pt and the battle's
// wild boss (-1 none).
inline void assist_spawn_wild_boss(tovra::DojaRuntime& rt, int32_t& boss, int32_t pick) {
  hooks.assist_spawn_wild_boss(rt, boss, pick);
}
// Whether a ranking run is void now: the boost in effect or the taint latched.
inline bool assist_ranking_tainted(tovra::DojaRuntime& rt) { return hooks.assist_ranking_tainted(rt); }
inline bool assist_intercept_rank_record(tovra::DojaRuntime& rt) { return hooks.assist_intercept_rank_record(rt); }
inline bool assist_intercept_rank_upload(tovra::DojaRuntime& rt) { return hooks.assist_intercept_rank_upload(rt); }
inline int32_t assist_scale_custom_gauge(tovra::DojaRuntime& rt, int32_t step) {
  return hooks.assist_scale_custom_gauge(rt, step);
}
inline bool assist_force_s_rank(tovra::DojaRuntime& rt) { return hooks.assist_force_s_rank(rt); }
inline void assist_auto_full_hp(tovra::DojaRuntime& rt) { hooks.assist_auto_full_hp(rt); }
inline int32_t assist_scale_item_zenny(tovra::DojaRuntime& rt, int32_t kind, int32_t dir, int32_t val) {
  return hooks.assist_scale_item_zenny(rt, kind, dir, val);
}
inline void custom_screen_touch_input(tovra::DojaRuntime& rt) { hooks.custom_screen_touch_input(rt); }
inline void assist_scale_buster_power(tovra::DojaRuntime& rt, int32_t ata, int32_t id, int32_t mode) {
  hooks.assist_scale_buster_power(rt, ata, id, mode);
}
inline int32_t assist_scale_enemy_zenny(tovra::DojaRuntime& rt, int32_t mode, int32_t value) {
  return hooks.assist_scale_enemy_zenny(rt, mode, value);
}
inline bool assist_force_chip_drop(tovra::DojaRuntime& rt) { return hooks.assist_force_chip_drop(rt); }
// Whether the assist is active with a buster multiplier above 1 (EN build's
// Buster MAX then leaves the shot to the assist).
inline bool assist_buster_mult_active(tovra::DojaRuntime& rt) { return hooks.assist_buster_mult_active(rt); }
inline bool assist_always_escape(tovra::DojaRuntime& rt) { return hooks.assist_always_escape(rt); }
inline int32_t assist_scale_damage_taken(tovra::DojaRuntime& rt, int32_t damage) {
  return hooks.assist_scale_damage_taken(rt, damage);
}

}  // namespace qeb::QEB_NS
