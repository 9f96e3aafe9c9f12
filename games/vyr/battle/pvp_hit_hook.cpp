// The enemy hit method's call into the online battle engine: the engine
// installs its hook; a program without the engine keeps the game's own rules.
#include "games/common/pass_through.h"
#include "games/vyr/hooks.h"

namespace vyr::VYR_NS {

int32_t pvp_enemy_hit_hook(tovra::DojaRuntime& rt, int32_t ene, int32_t cls, int32_t damage, int32_t element) {
  if (hooks.pvp_hit != nullptr) return hooks.pvp_hit(rt, ene, cls, damage, element);
  return static_cast<int32_t>(tovra::games::pass_through_hook(kBuildName, "pvp_enemy_hit_hook", -1));
}

}  // namespace vyr::VYR_NS
