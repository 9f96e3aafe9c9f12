// The native hooks that this build's translated code calls at fixed points:
// the verification suites, the online battle engine, the assist options and
// autosave. Each hook's body passes the game's own value through (the
// behaviour with every assist off and no battle room) until the code that
// implements it replaces it.
#pragma once
#include <cstdint>

#include "games/vyr/build.h"

namespace tovra {
class DojaRuntime;
}

namespace vyr::VYR_NS {

// Run inside the first frame when the runtime's suite flag is set; they end
// the process with the suite's result. Each runs the suite the program
// installed (verify/vyr/), or passes through without one.
void run_assist_self_test(tovra::DojaRuntime& rt, int32_t canvas);
void run_autosave_self_test(tovra::DojaRuntime& rt, int32_t canvas);
using SelfTestSuite = void (*)(tovra::DojaRuntime& rt, int32_t canvas);
// Filled in by the program that links this build's suites; null without them.
extern SelfTestSuite assist_self_test_suite;
extern SelfTestSuite autosave_self_test_suite;

// One frame of the online battle driver; true when it owned the frame (the
// main loop then skips the assist update and the scene). Logs its own
// JavaExceptions.
bool pvp_frame_guarded(tovra::DojaRuntime& rt, int32_t canvas);
using PvpFrameHook = bool (*)(tovra::DojaRuntime& rt, int32_t canvas);
// The online battle driver of this build, filled in by the program that
// links it; null without one.
extern PvpFrameHook pvp_frame_hook;

// The save slot a continue from the title loads: 0 backed out (the title
// stays), 1 the ScratchPad's save, 2 the autosave record (armed for the next
// load).
int32_t choose_continue_slot(tovra::DojaRuntime& rt, int32_t canvas);

// Assist options, autosave tick and slot hotkeys, once a frame.
void assist_frame_update(tovra::DojaRuntime& rt, int32_t canvas);

// Assist scaling of the player's buster power (attack object a, set up with
// kind and mode) and of the damage the player takes.
void assist_scale_buster_power(tovra::DojaRuntime& rt, int32_t a, int32_t kind, int32_t mode);
int32_t assist_scale_damage_taken(tovra::DojaRuntime& rt, int32_t damage);
// The assist scaling of an item grant's value (a zenny gain outside battle);
// the value unchanged otherwise.
int32_t assist_scale_item_zenny(tovra::DojaRuntime& rt, int32_t kind, int32_t mode, int32_t value);
// The buster multiplier while the assist options are active and no online
// battle or its self-test runs; 1 otherwise.
int32_t assist_buster_mult(tovra::DojaRuntime& rt);
// The side the online engine draws (0 or 1), or -1 when it draws none.
int32_t pvp_draw_side(tovra::DojaRuntime& rt);

// The net map's walking step: the run-speed assist may walk the whole frame
// itself and return the distance, else -1.
int32_t assist_move_intercept(tovra::DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy);
// Whether a random encounter starts (threshold < walked without assist).
bool assist_encounter_gate(tovra::DojaRuntime& rt, int32_t threshold, int32_t walked);
// Just before a random battle is built: may change teki_pt and the boss.
void assist_spawn_wild_boss(tovra::DojaRuntime& rt, int32_t& boss, int32_t r);
// Assist hooks of the battle, the custom screen and the enemy rewards; each
// answers the game's own value while the assist options are inactive.
int32_t assist_scale_custom_gauge(tovra::DojaRuntime& rt, int32_t step);
void assist_auto_full_hp(tovra::DojaRuntime& rt);
bool assist_force_s_rank(tovra::DojaRuntime& rt);
bool assist_force_chip_drop(tovra::DojaRuntime& rt);
int32_t assist_scale_enemy_zenny(tovra::DojaRuntime& rt, int32_t type, int32_t value);
bool assist_always_escape(tovra::DojaRuntime& rt);
// One pending touch tap on the custom screen, turned into cursor moves and
// key bits.
void custom_screen_touch_input(tovra::DojaRuntime& rt);
// The online battle's hooks at the start of the enemy draw and the enemy
// hit: true when it drew the opponent in the enemy's place; the hit's result
// (0 or more) when the engine applied it, -1 otherwise.
bool draw_pvp_opponent_side(tovra::DojaRuntime& rt, int32_t ene, int32_t step);
int32_t pvp_enemy_hit_hook(tovra::DojaRuntime& rt, int32_t ene, int32_t cls, int32_t damage, int32_t element);
using PvpHitHook = int32_t (*)(tovra::DojaRuntime& rt, int32_t ene, int32_t cls, int32_t damage, int32_t element);
// Filled in by the online battle engine of this build; null without one, and
// then the hit hook passes the game's own value through.
extern PvpHitHook pvp_hit_hook;
// The same for the enemy draw: null without the engine, and then the game
// draws its enemies itself.
using PvpOpponentDrawHook = bool (*)(tovra::DojaRuntime& rt, int32_t ene);
extern PvpOpponentDrawHook pvp_opponent_draw_hook;
// The facing the fighter draw takes while the online engine draws a
// fighter (1 its own view, 0 mirrored), -1 for the game's own; what
// pvp_draw_side answers.
extern int32_t delv_facing_override;

}  // namespace vyr::VYR_NS
