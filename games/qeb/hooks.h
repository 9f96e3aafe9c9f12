// The native hooks that this build's translated code calls at fixed points:
// assist options and autosave, the online battle engine, the verification
// suites. Each hook's body passes the game's own value through (the
// behaviour with every assist off and no battle room) until the code that
// implements it replaces it.
#pragma once
#include <cstdint>

#include "games/qeb/build.h"

namespace tovra {
class DojaRuntime;
}

namespace qeb::QEB_NS {

// ---- verification suites ----
// Run inside the first frame when the runtime's suite flag is set; they end
// the process with the suite's result. Each runs the suite the program
// installed (verify/qeb/), or passes through without one.
void run_assist_self_test(tovra::DojaRuntime& rt, int32_t canvas);
void run_autosave_self_test(tovra::DojaRuntime& rt, int32_t canvas);
using SelfTestSuite = void (*)(tovra::DojaRuntime& rt, int32_t canvas);
// Filled in by the program that links this build's suites; null without them.
extern SelfTestSuite assist_self_test_suite;
extern SelfTestSuite autosave_self_test_suite;

// ---- online battle ----
// One frame of the online battle driver; true when it owned the frame (the
// main loop then skips the assist update and the scene). Catches its own
// JavaExceptions.
bool pvp_frame_guarded(tovra::DojaRuntime& rt, int32_t canvas);
using PvpFrameHook = bool (*)(tovra::DojaRuntime& rt, int32_t canvas);
// The online battle driver of this build, filled in by the program that
// links it; null without one.
extern PvpFrameHook pvp_frame_hook;
// A hit on an enemy: -1 lets the caller apply its own rules. Unless the
// byte static hit_hook_off is set it asks the online battle engine's hit
// hook, when one is installed.
int32_t pvp_enemy_hit_hook(tovra::DojaRuntime& rt, int32_t ene, int32_t kind, int32_t damage, int32_t elem);
using PvpHitHook = int32_t (*)(tovra::DojaRuntime& rt, int32_t ene, int32_t kind, int32_t damage, int32_t elem);
// Filled in by the online battle engine of this build; null without one.
extern PvpHitHook pvp_hit_hook;
// True when the online battle drew the opponent in place of the enemy (it
// asks the engine's draw hook, when one is installed).
bool draw_pvp_opponent_side(tovra::DojaRuntime& rt, int32_t ene, int32_t advance);
using PvpOpponentDrawHook = bool (*)(tovra::DojaRuntime& rt, int32_t ene);
// Filled in by the online battle engine of this build; null without one.
extern PvpOpponentDrawHook pvp_opponent_draw_hook;
// Facing that the navi draw passes to its sprites while the engine draws a
// navi: 0 the opponent's, 1 the local one's; -1 at every other time (the
// draw then passes 1).
extern int32_t pvp_navi_flip_override;

// ---- assist options and autosave ----
void assist_frame_update(tovra::DojaRuntime& rt, int32_t canvas);
// 1 continue from the game's own save, 2 from the autosave slot, 0 cancelled.
int32_t choose_continue_slot(tovra::DojaRuntime& rt, int32_t canvas);
// -1 lets the walking step decide; otherwise the pixels to walk this frame
// (the intercept runs the canvas's own steps to walk them).
int32_t assist_move_intercept(tovra::DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy);
// Whether the encounter starts: without assists enc_step < move_cnt.
bool assist_encounter_gate(tovra::DojaRuntime& rt, int32_t enc_step, int32_t move_cnt);
// Just before a random battle is built: may change teki_pt and the battle's
// wild boss (-1 none).
void assist_spawn_wild_boss(tovra::DojaRuntime& rt, int32_t& boss, int32_t pick);
// Whether a ranking run is void now: the boost in effect or the taint latched.
bool assist_ranking_tainted(tovra::DojaRuntime& rt);
bool assist_intercept_rank_record(tovra::DojaRuntime& rt);
bool assist_intercept_rank_upload(tovra::DojaRuntime& rt);
int32_t assist_scale_custom_gauge(tovra::DojaRuntime& rt, int32_t step);
bool assist_force_s_rank(tovra::DojaRuntime& rt);
void assist_auto_full_hp(tovra::DojaRuntime& rt);
int32_t assist_scale_item_zenny(tovra::DojaRuntime& rt, int32_t kind, int32_t dir, int32_t val);
void custom_screen_touch_input(tovra::DojaRuntime& rt);
void assist_scale_buster_power(tovra::DojaRuntime& rt, int32_t ata, int32_t id, int32_t mode);
int32_t assist_scale_enemy_zenny(tovra::DojaRuntime& rt, int32_t mode, int32_t value);
bool assist_force_chip_drop(tovra::DojaRuntime& rt);
// Whether the assist is active with a buster multiplier above 1 (EN build's
// Buster MAX then leaves the shot to the assist).
bool assist_buster_mult_active(tovra::DojaRuntime& rt);
bool assist_always_escape(tovra::DojaRuntime& rt);
int32_t assist_scale_damage_taken(tovra::DojaRuntime& rt, int32_t damage);

}  // namespace qeb::QEB_NS
