// Readers of what the engine drew: pixel counts over the runtime's canvas
// (240 x 240, 32-bit ARGB, row-major), the HUD measurement, captured
// renders, and comparisons of captures.
#pragma once
#include <cstdint>
#include <vector>

#include "verify/qeb/suite_context.h"

namespace qeb::QEB_NS::verify {

inline constexpr uint32_t kWhite = 0xFFFFFFFFu, kYellow = 0xFFFFFF00u, kOpaqueBlack = 0xFF000000u;

// The seven colours of the online battle HUD.
extern const uint32_t kHudColours[7];

// HUD-colour pixels in the left, right and centre boxes, and the leftmost
// column of a HUD colour in the left and in the right box (-1 when none).
struct HudMeasurement {
  int32_t left = 0, right = 0, centre = 0, left_min_x = -1, right_min_x = -1;
  bool operator==(const HudMeasurement&) const = default;
};

uint32_t argb_opaque(int32_t r, int32_t g, int32_t b);

// The arena floor as the dimming rule paints it, worked out here rather
// than taken from the renderer: the battle colour (155, 255, 210) darkened
// `dark` times (each channel x 4 / 5), then brightened `bright` times (each
// channel x 45 / 40, at most 255).
uint32_t dimming_rule_colour(int32_t dark, int32_t bright);
// The floor of a plain time freeze at counter s with end count e: darker
// one step a counter step above 1 (three at most), brighter one step more a
// counter step from e on, the full colour from e + 4 (and for s < 2 or no e).
uint32_t freeze_rule_colour(int32_t s, int32_t e);
// The floor on unwind tick k after the last freeze of a stack: the darkest
// colour brightened k + 1 times, the full colour from k = 4.
uint32_t unwind_rule_colour(int32_t k);
// Columns x0..x1-1, rows y0..y1 (both inclusive).
int32_t count_white_pixels(DojaRuntime& rt, int32_t x0, int32_t x1, int32_t y0, int32_t y1);
// Columns x0..x1-1 of rows 66..80, where the banners are drawn.
int32_t count_white_in_banner_rows(DojaRuntime& rt, int32_t x0, int32_t x1);
// White and yellow pixels of columns x0..x1-1, rows y0..y1 (inclusive), and
// the smallest column of each (9999 when none).
void count_white_yellow_pixels(DojaRuntime& rt, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t& white,
                               int32_t& yellow, int32_t& white_min_x, int32_t& yellow_min_x);
// Columns x0..x1-1, rows y0..y1-1.
int32_t count_hud_colour_pixels(DojaRuntime& rt, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
HudMeasurement measure_hud_colour_regions(DojaRuntime& rt);

// The combat frame drawn from the current view; columns 120..239 of rows
// 80..194 (13,800 pixels).
std::vector<uint32_t> capture_render_rows(const SuiteContext& ctx);
// The HUD measured in both views; `ok` is cleared when either render
// changed the combat state hash.
void test_render_orient_readonly(const SuiteContext& ctx, HudMeasurement& view0, HudMeasurement& view1, bool& ok);

// Where `side`'s chip effect (the caller's `chip`) moves across the screen:
// for each tick at which its object (kind 13) is armed and paints more than
// 7 pixels of rows 40..219, the mean column of those pixels.
std::vector<double> trace_attack_object_x(const SuiteContext& ctx, int side, int32_t chip);

// Positions, up to the shorter vector, holding different values.
size_t count_int_differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
size_t count_int_mismatches(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

// The canvas pixel at (x, y), 0 outside the canvas.
uint32_t canvas_pixel(const DojaRuntime& rt, int32_t x, int32_t y);
// Whether a pixel of columns x0..x1, rows y0..y1 (all inclusive) differs
// from the same pixel of `before`, a copy of the canvas.
bool canvas_rect_differs(const DojaRuntime& rt, const std::vector<uint32_t>& before, int32_t x0, int32_t x1, int32_t y0,
                         int32_t y1);

// One side's fighter alone on an opaque black canvas, drawn in the own half
// or, `mirrored`, in the opponent's half as the other view shows it; the
// whole canvas (57,600 pixels). The statics are put back afterwards; `ok`
// is cleared when drawing moved the side's column, pose or animation.
std::vector<uint32_t> capture_side_sprite(const SuiteContext& ctx, int side, bool mirrored, bool& ok);

}  // namespace qeb::QEB_NS::verify
