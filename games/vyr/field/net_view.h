// The net map's view: the map pages around a map point, shared by both
// builds' background drawing.
#pragma once
#include <cstdint>

#include "games/vyr/methods.h"

namespace vyr::VYR_NS::HvCanvas {

// Draws the pages of map_img that cover the 240 x 240 view centred on map
// point (x, y) (shifted by shake_x) over what the screen already holds.
void draw_map_pages(Rt& rt, int32_t x, int32_t y);

}  // namespace vyr::VYR_NS::HvCanvas
