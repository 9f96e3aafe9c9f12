// The enemy draw's call into the online battle engine, and the navi facing
// that the engine sets while it draws a navi: the engine installs its hook;
// without one the game draws its enemies itself.
#include "games/qeb/hooks.h"

namespace qeb::QEB_NS {

int32_t pvp_draw_side = -1;

bool draw_pvp_opponent_side(tovra::DojaRuntime& rt, int32_t ene, int32_t) {
  return hooks.pvp_opponent_draw != nullptr && hooks.pvp_opponent_draw(rt, ene);
}

}  // namespace qeb::QEB_NS
