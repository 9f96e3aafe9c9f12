// What the VOD menu's pages share beyond the translated methods.
#pragma once
#include <cstdint>

#include "games/common/jdraw.h"
#include "games/vyr/methods.h"

namespace vyr::VYR_NS::HvCanvas {

// Whether p is a position of the pack that holds an owned entry.
bool pack_position_valid(int32_t p);

// Graphics.drawRect: the outline covers (w + 1) x (h + 1) pixels.
inline void draw_rect(Rt& rt, int32_t g, int32_t x, int32_t y, int32_t w, int32_t h) {
  tovra::games::jcall(rt, tovra::games::kGraphics, "drawRect", "(IIII)V", g, x, y, w, h);
}

// String.getBytes of a String.
int32_t string_bytes(Rt& rt, int32_t s);

}  // namespace vyr::VYR_NS::HvCanvas
