// What the suites that read pictures share: one frame drawn with every
// panel repainted and the side effects on for that frame only, and the
// canvas's colours read in their low 24 bits, as rectangles or counted by a
// rule.
#pragma once
#include <cstdint>
#include <vector>

#include "games/vyr/build.h"
#include "runtime/doja_runtime.h"

namespace vyr::VYR_NS::verify {

using tovra::DojaRuntime;

inline constexpr int kCanvasSide = 240;

// The combat frame (or, with `custom`, the custom-screen backdrop) with the
// paint cache cleared first; the mute flag is set again afterwards.
void render_pvp_view(DojaRuntime& rt, int32_t canvas, bool custom = false);

inline int ch_r(uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); }
inline int ch_g(uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); }
inline int ch_b(uint32_t c) { return static_cast<int>(c & 0xFF); }

// The RGB of the canvas pixel at column x, row y.
inline uint32_t canvas_rgb(const DojaRuntime& rt, int x, int y) {
  return rt.canvas[static_cast<size_t>(y * kCanvasSide + x)] & 0xFFFFFFu;
}

// The canvas's RGB of x0..x1 by y0..y1, inclusive, row by row.
std::vector<uint32_t> capture_canvas_rect(const DojaRuntime& rt, int x0, int x1, int y0, int y1);

// Pixels of a whole 240 x 240 picture in x0..x1 by y0..y1 (inclusive) whose
// RGB `keep` accepts.
template <typename Keep>
int count_pixels(const std::vector<uint32_t>& picture, int x0, int x1, int y0, int y1, Keep keep) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (keep(picture[static_cast<size_t>(y * kCanvasSide + x)] & 0xFFFFFFu)) ++n;
  return n;
}

}  // namespace vyr::VYR_NS::verify
