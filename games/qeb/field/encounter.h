// The random-encounter steps of the net-map frame.
#pragma once
#include <cstdint>

#include "games/qeb/build.h"

namespace tovra {
class DojaRuntime;
}

namespace qeb::QEB_NS::HvCanvas {

// The walking frame's test: starts the flash once the navi has walked past
// the threshold, unless a warp latch, a dialog or the debug switch stands.
void encounter_check(tovra::DojaRuntime& rt);

// One frame of the flash; in its last frame picks the enemy group and starts
// the battle.
void encounter_flash(tovra::DojaRuntime& rt, int32_t canvas);

}  // namespace qeb::QEB_NS::HvCanvas
