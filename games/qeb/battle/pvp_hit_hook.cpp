// The enemy hit method's call into the online battle engine: the engine
// installs its hook, and a hit goes to it unless the game has turned it off.
#include "games/qeb/hooks.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

int32_t pvp_enemy_hit_hook(tovra::DojaRuntime& rt, int32_t ene, int32_t kind, int32_t damage, int32_t elem) {
  if (sf_app_HvCanvas_hit_hook_off != 0 || hooks.pvp_hit == nullptr) return -1;
  return hooks.pvp_hit(rt, ene, kind, damage, elem);
}

}  // namespace qeb::QEB_NS
