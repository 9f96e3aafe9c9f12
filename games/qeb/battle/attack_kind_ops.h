// The small operations the attack kinds' steps are written in: the work
// array, the forward column step, children, the own-panel target, the
// navi's chip lock and the end of an object.
#pragma once

#include <cstdint>

#include "games/common/jlib.h"
#include "games/qeb/battle/attack_kinds.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas::attack_op {

// Element i of the object's work array.
inline int32_t& w(tovra::DojaRuntime& rt, int32_t ata, int32_t i) { return tovra::games::at(rt, Ata_w(rt, ata), i); }

// +1 for an object that travels towards column 5, -1 towards column 0.
inline int32_t forward(tovra::DojaRuntime& rt, int32_t ata) { return 2 * Ata_muki(rt, ata) - 1; }

inline bool on_grid(int32_t x, int32_t y) { return x >= 0 && x <= 5 && y >= 0 && y <= 2; }

inline int32_t panel_at(tovra::DojaRuntime& rt, int32_t x, int32_t y) { return tovra::games::at(rt, HV(panel), y, x); }

// A child of the object; its slot, or -1 when its panel is off the grid.
inline int32_t spawn(tovra::DojaRuntime& rt, int32_t ata, int32_t x, int32_t y, int32_t m, int32_t c) {
  return AtaChild(rt, ata, x, y, m, c);
}

inline int32_t slot_object(tovra::DojaRuntime& rt, int32_t slot) { return tovra::games::at(rt, HV(ata), slot); }

// The hit pass and the warning mark follow the object.
inline void own_panel_target(tovra::DojaRuntime& rt, int32_t ata) {
  Ata_tx(rt, ata) = Ata_x(rt, ata);
  Ata_ty(rt, ata) = Ata_y(rt, ata);
}

inline void lock_navi_chips(int32_t frames) { TOVRA_SF(Delv, lock) = frames; }

inline int32_t random(tovra::DojaRuntime& rt, int32_t n) { return tovra::games::draw_random(rt, HV(rnd), n); }

// Ends the object; the frame stops here.
inline KindStep end(tovra::DojaRuntime& rt, int32_t ata) {
  AtaEnd(rt, ata);
  return KindStep::kEnded;
}

}  // namespace qeb::QEB_NS::HvCanvas::attack_op
