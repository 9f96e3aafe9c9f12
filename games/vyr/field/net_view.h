// What the field scenes' drawing shares: screen fills, the frame hold of the
// scene changes, and the net map's view over the map pages.
#pragma once
#include <cstdint>

#include "games/common/jdraw.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS::HvCanvas {

// A rectangle of the screen in one colour.
inline void fill_screen(DojaRuntime& rt, int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t w, int32_t h) {
  tovra::games::set_rgb(rt, sf_app_HvCanvas_scr_g, r, g, b);
  tovra::games::fill_rect(rt, sf_app_HvCanvas_scr_g, x, y, w, h);
}

// Waits in 100 ms sleeps until ms have passed since the frame began.
void hold_frame(DojaRuntime& rt, int64_t ms);

// The net map's colour from a packed word (r | g << 8 | b << 16) into
// net_col_r/g/b, set on the screen.
void set_net_colour(DojaRuntime& rt, int32_t packed);

// Draws the pages of map_img that cover the 240 x 240 view centred on map
// point (x, y) (shifted by shake_x) over what the screen already holds.
void draw_map_pages(DojaRuntime& rt, int32_t x, int32_t y);

}  // namespace vyr::VYR_NS::HvCanvas
