// Stand-in bodies until the arena renderer is built: they draw nothing and
// touch no state, so a match runs (and hashes) exactly as it will with the
// renderer, only without its picture.
#include "pvp/qeb/render.h"

namespace qeb::QEB_NS::pvp {

void render_pvp_combat_frame(DojaRuntime&, int32_t) {}
void render_pvp_custom_backdrop(DojaRuntime&, int32_t) {}
void draw_pvp_trap_marks(DojaRuntime&, bool, bool) {}
void draw_turn_banner(DojaRuntime&, int32_t, uint16_t, int32_t) {}
void draw_pvp_backdrop(DojaRuntime&, int32_t, int32_t, bool) {}
void apply_fighter_palette(DojaRuntime&, int32_t) {}

}  // namespace qeb::QEB_NS::pvp
