// Steps that several of the battle's own files take, kept out of methods.h
// because they are no translated methods, and the board's grid bound to this
// game's statics.
#pragma once
#include <cstdint>

#include "games/common/battle_grid.h"
#include "games/qeb/build.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::battle {

using tovra::games::grid::on_grid;
// panel[row][column].
inline int32_t panel_at(tovra::DojaRuntime& rt, int32_t x, int32_t y) {
  return tovra::games::grid::panel_at(rt, sf_app_HvCanvas_panel, x, y);
}
inline int32_t ata_at(tovra::DojaRuntime& rt, int32_t slot) { return tovra::games::at(rt, sf_app_HvCanvas_ata, slot); }

// Ends the navi's current attack or buster charge effect (Delv.ata_no) and
// resets the buster charge counter; nothing while there is none.
void end_navi_attack(tovra::DojaRuntime& rt);

}  // namespace qeb::QEB_NS::battle
