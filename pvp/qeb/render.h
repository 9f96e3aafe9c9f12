// Drawing of the first game's online battle: the arena from the local
// side's point of view, the backdrop behind the custom screen, the turn
// banner and the trap marks. Every render runs inside a read-only bracket,
// so nothing the simulation reads changes by being drawn.
#pragma once
#include <cstdint>

#include "games/qeb/build.h"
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
void draw_turn_banner(DojaRuntime& rt, int32_t banner_frame, uint16_t round, int32_t sprite_index);
// The floor and panels, repainted only when their colour changed.
void draw_pvp_backdrop(DojaRuntime& rt, int32_t stop_cnt, int32_t stop_time, bool blink);
// Loads palette `colour` into the navi's sprite images.
void apply_fighter_palette(DojaRuntime& rt, int32_t colour);

}  // namespace qeb::QEB_NS::pvp
