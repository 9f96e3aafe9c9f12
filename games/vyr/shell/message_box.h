// The message window's box, drawn alike by the title, the field, the
// options and the shops.
#pragma once
#include <cstdint>

#include "games/common/jlib.h"
#include "games/vyr/build.h"

namespace vyr::VYR_NS {

// The lower 80 rows: a dark and a light blue border around white, on
// Graphics g.
inline void message_box(tovra::DojaRuntime& rt, int32_t g) {
  tovra::games::set_rgb(rt, g, 8, 104, 192);
  tovra::games::fill_rect(rt, g, 0, 160, 240, 80);
  tovra::games::set_rgb(rt, g, 72, 184, 240);
  tovra::games::fill_rect(rt, g, 1, 161, 238, 78);
  tovra::games::set_rgb(rt, g, 255, 255, 255);
  tovra::games::fill_rect(rt, g, 2, 162, 236, 76);
}

}  // namespace vyr::VYR_NS
