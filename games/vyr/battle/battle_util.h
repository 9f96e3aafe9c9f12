// What the battle code shares: the statics, the named fields, and the grid
// and random helpers that every battle method uses.
#pragma once
#include <cstdint>

#include "games/common/battle_grid.h"
#include "games/common/jlib.h"
#include "games/vyr/classes.h"
#include "games/vyr/hooks.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS::battle {

using tovra::games::grid::on_grid;
// panel[row][column].
inline int32_t panel_at(DojaRuntime& rt, int32_t x, int32_t y) {
  return tovra::games::grid::panel_at(rt, sf_app_HvCanvas_panel, x, y);
}
inline int32_t ata_at(DojaRuntime& rt, int32_t slot) { return tovra::games::at(rt, sf_app_HvCanvas_ata, slot); }
inline int32_t ene_at(DojaRuntime& rt, int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_ene, i); }
inline int32_t oki_at(DojaRuntime& rt, int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_okimono, i); }
inline int32_t& prm(DojaRuntime& rt, int32_t a, int32_t i) { return tovra::games::at(rt, Ata_prm(rt, a), i); }
// One draw of the battle's generator: (nextInt() >>> 1) % n.
inline int32_t draw(DojaRuntime& rt, int32_t n) { return tovra::games::draw_random(rt, sf_app_HvCanvas_rnd, n); }
// A level-scaled chip's level from the player's value r: 7 at up to 1000,
// one less for each 300 beyond, 0 when r is 0.
inline int32_t player_level(int32_t r) {
  const int32_t d = r - 1000;
  int32_t i = 0;
  while (i < 8 && d > 300 * i) ++i;
  return r == 0 ? 0 : 7 - i;
}

}  // namespace vyr::VYR_NS::battle
