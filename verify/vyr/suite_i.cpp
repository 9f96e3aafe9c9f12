// Suite I: the renderer's two promises. The field image is not painted
// again when no panel and no colour changed, and drawing a frame and its
// in-between frame leave the combat state and the heap as they were while
// the in-between frame shows a picture of its own between the real ones.
#include <algorithm>
#include <string>
#include <vector>

#include "games/vyr/statics.h"
#include "pvp/vyr/render.h"
#include "runtime/gfx/compositor.h"
#include "verify/vyr/canvas_checks.h"
#include "verify/vyr/suites.h"

namespace vyr::VYR_NS::verify {

namespace {

using namespace vyr::VYR_NS::pvp;

constexpr size_t kPixels = static_cast<size_t>(kCanvasSide) * kCanvasSide;
constexpr int kSteps = 14;

void check_backdrop_cache(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  tovra::reset_draw_commands();
  draw_pvp_backdrop(rt, f.canvas, true);
  const int32_t painted = tovra::image_draw_count(rt, sf_app_HvCanvas_back_img);
  draw_pvp_backdrop(rt, f.canvas, true);
  expect_self_test(f, tovra::image_draw_count(rt, sf_app_HvCanvas_back_img) == painted, "SuiteI-BackdropCacheGen",
                   "imgMap gen changed without panel/RGB mutation");
}

// The local side's key of step g: the chip first, then up and down in pairs.
uint32_t step_input(int g) {
  if (g == 0) return kKeySelect;
  return (g & 2) != 0 ? kKeyDown : kKeyUp;
}

// True when some pixel of rows 40..199 differs from both real frames.
bool differs_from_both(const std::vector<uint32_t>& between, const std::vector<uint32_t>& now,
                       const std::vector<uint32_t>& before) {
  for (size_t i = 40 * kCanvasSide; i < 200 * kCanvasSide; ++i) {
    const uint32_t p = between[i] & 0xFFFFFFu;
    if (p != (now[i] & 0xFFFFFFu) && p != (before[i] & 0xFFFFFFu)) return true;
  }
  return false;
}

void check_interpolation(const Fixtures& f, int loc) {
  DojaRuntime& rt = f.rt;
  if (f.probes.tid_cannon > 0) inject_custom_selection(rt, loc, {static_cast<uint16_t>(f.probes.tid_cannon)});
  std::vector<uint32_t> between(kPixels), now(kPixels), before(kPixels);
  bool invar = true, interp = false, have_before = false;
  for (int g = 0; g < kSteps && !interp; ++g) {
    const uint32_t key = step_input(g);
    step_combat_tick(rt, loc == 0 ? key : 0, loc == 1 ? key : 0);
    const uint32_t hash = compute_combat_state_hash(pvp_match().combat);
    const uint64_t objects = rt.object_count();
    rt.suppress_side_effects = 0;
    tovra::begin_frame_capture(rt);
    render_pvp_combat_frame(rt, f.canvas);
    const bool produced = tovra::render_inbetween_for_test(rt, 0.25f, between.data());
    std::copy_n(rt.canvas.begin(), std::min(kPixels, rt.canvas.size()), now.begin());
    if (compute_combat_state_hash(pvp_match().combat) != hash || rt.object_count() != objects) invar = false;
    if (have_before && produced) {
      const int lit = count_pixels(between, 0, kCanvasSide - 1, 4, 35, [](uint32_t p) { return p != 0; });
      interp = lit >= 200 && differs_from_both(between, now, before);
    }
    before.swap(now);
    have_before = true;
  }
  expect_self_test(f, invar && interp, "SuiteI-Interp",
                   "loc=" + std::to_string(loc) + " invar=" + (invar ? "1" : "0") + " interp=" + (interp ? "1" : "0"));
}

}  // namespace

void vyr_pvp_suite_i(const Fixtures& f) {
  for (int loc = 0; loc < 2; ++loc) {
    start_self_match(f, 1000, 1000, 0x90001u + static_cast<uint32_t>(loc), loc);
    // The side effects stay on for this whole view, its ticks included.
    f.rt.suppress_side_effects = 0;
    check_backdrop_cache(f);
    check_interpolation(f, loc);
  }
}

}  // namespace vyr::VYR_NS::verify
