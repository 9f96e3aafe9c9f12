/*
 * Draws one battle picture on demand and copies rectangles of it out for a suite to compare.
 */
#include "verify/vyr/canvas_checks.h"

#include "pvp/vyr/render.h"

namespace vyr::VYR_NS::verify {

using namespace vyr::VYR_NS::pvp;

void render_pvp_view(DojaRuntime& rt, int32_t canvas, bool custom) {
  pvp_match().hud_cache = VyrPaintCache{};
  rt.suppress_side_effects = 0;
  if (custom) {
    render_pvp_custom_backdrop(rt, canvas);
  } else {
    render_pvp_combat_frame(rt, canvas);
  }
  rt.suppress_side_effects = 1;
}

std::vector<uint32_t> capture_canvas_rect(const DojaRuntime& rt, int x0, int x1, int y0, int y1) {
  std::vector<uint32_t> out;
  // Both bounds are inclusive, hence the + 1: 0..239 by 0..239 reserves 240 * 240 = 57600 entries.
  out.reserve(static_cast<size_t>((x1 - x0 + 1) * (y1 - y0 + 1)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.push_back(canvas_rgb(rt, x, y));
  return out;
}

}  // namespace vyr::VYR_NS::verify
