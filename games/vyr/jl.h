// The second game's code over the common helper layer (games/common/jlib.h):
// everything there, plus the few calls only this game's code makes.
#pragma once
#include <cstdint>

#include "games/common/jlib.h"
#include "games/vyr/build.h"

namespace vyr::VYR_NS::jl {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::JavaException;

using tovra::games::at;

using tovra::games::length;

inline int64_t now(DojaRuntime& rt) { return java_current_time_millis(rt); }

// The message window's box (the lower 80 rows: a dark and a light blue
// border around white) on Graphics g.
inline void message_box(DojaRuntime& rt, int32_t g) {
  set_rgb(rt, g, 8, 104, 192);
  fill_rect(rt, g, 0, 160, 240, 80);
  set_rgb(rt, g, 72, 184, 240);
  fill_rect(rt, g, 1, 161, 238, 78);
  set_rgb(rt, g, 255, 255, 255);
  fill_rect(rt, g, 2, 162, 236, 76);
}

}  // namespace vyr::VYR_NS::jl
