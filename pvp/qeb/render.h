// Drawing of the first game's online battle: the arena from the local
// side's point of view, the backdrop behind the custom screen, the turn
// banner and the trap marks. Every render runs inside a read-only bracket,
// so nothing the simulation reads changes by being drawn.
#pragma once
#include <cstdint>

#include "games/qeb/build.h"
#include "pvp/qeb/engine.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::pvp {

using tovra::DojaRuntime;

// The whole arena of the banner, combat, judge and result phases.
void render_pvp_combat_frame(DojaRuntime& rt, int32_t canvas);
// The arena behind the game's own custom screen.
void render_pvp_custom_backdrop(DojaRuntime& rt, int32_t canvas);
// The masked-name marks of an armed trap, left for the local side, right
// for the remote one.
void draw_pvp_trap_marks(DojaRuntime& rt, bool local_armed, bool remote_armed);
// One frame (0..14) of the banner that opens a round.
void draw_turn_banner(DojaRuntime& rt, int32_t step, uint16_t custom_round, int32_t image_index);
// The floor and panels, repainted only when their colour changed.
void draw_pvp_backdrop(DojaRuntime& rt, int32_t stop_cnt, int32_t stop_time, bool blink);
// Loads palette `colour` into the navi's sprite images.
void apply_fighter_palette(DojaRuntime& rt, int32_t colour);

// ---- the drawing operations the renders share ----

// The opponent's navi in place of the game's enemy: true when the game must
// not draw `ene` itself. Installed into the game's enemy draw.
bool draw_pvp_opponent_side(DojaRuntime& rt, int32_t ene);
// Makes the game's enemy draw ask draw_pvp_opponent_side first (the renders
// do it too).
void install_render_hooks();
// A navi object drawn without moving its animation or pose statics.
void draw_pvp_object(DojaRuntime& rt, int32_t navi);
// An attack object on `layer` (1 or 2) at its live frame.
void draw_pvp_attack(DojaRuntime& rt, int32_t attack, int32_t layer);
// The attack objects of `side` mirrored into the local view; row -1 = all rows.
void draw_opponent_attacks(DojaRuntime& rt, int side, int32_t layer, int32_t row);
// The chip name the opponent has just used, in the right half.
void draw_opponent_nondim_chip(DojaRuntime& rt, const SideContext& opponent);
// Frame `frame` of the cut-in mark in half 0 (left) or 1 (right).
void draw_cut_in_effect(DojaRuntime& rt, int32_t half, int32_t frame);
// The "????" text that stands for a hidden name.
int32_t get_masked_name_string(DojaRuntime& rt);

// ---- backdrop colour and banner ----

struct Rgb {
  int32_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
// The floor colour when no freeze darkens it.
Rgb backdrop_base_colour();
// The colour curve of a plain time freeze of stop count a and stop time b.
Rgb compute_stop_dim_colour(int32_t stop_cnt, int32_t stop_time);
// The floor colour for this frame: a cut-in or its unwind first, else the freeze curve.
Rgb compute_pvp_dim_colour(const CombatState& combat, int32_t stop_cnt, int32_t stop_time);

// ---- firing-pose records ----

// Start of the combat tick of `turn`: claims the turn's record (a turn run
// again keeps its shown marks).
void claim_shot_pose(PvpMatchState& m, uint32_t turn);
// The loaded side's pose and its attack object `attack` into the record of
// the current turn, when the record holds it.
void record_shot_pose(DojaRuntime& rt, PvpMatchState& m, int side, int32_t attack);
// Shows, once, the newest pose of `side` that no rendered frame showed.
void replay_opponent_shot_pose(DojaRuntime& rt, int side);

}  // namespace qeb::QEB_NS::pvp
