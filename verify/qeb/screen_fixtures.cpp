/*
 * Checks the engine's drawing by reading its canvas back pixel by pixel. The counters and box
 * measurements go through pixel(), whose 0 outside the canvas equals none of the colours they look
 * for, so such positions add nothing. The colour rules compute an expected floor colour without
 * rendering, for comparison with what was painted. The capture functions render first and so
 * overwrite the canvas; they work on the current match, except trace_attack_object_x, which builds
 * a new one and leaves it 40 ticks on.
 */
#include "verify/qeb/screen_fixtures.h"

#include <algorithm>

#include "games/common/jio.h"
#include "games/qeb/hooks.h"
#include "games/qeb/qeb.h"
#include "games/qeb/statics.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/render.h"
#include "verify/qeb/match_fixtures.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;

const uint32_t kHudColours[7] = {0xFFF8E840u, 0xFFD88808u, 0xFFA830D0u, 0xFFE080E8u,
                                 0xFFD078E0u, 0xFFF890F8u, 0xFFE8B820u};

namespace {

constexpr int32_t kSide = 240;

// The pixel at (x, y), or 0 outside the canvas.
uint32_t pixel(const DojaRuntime& rt, int32_t x, int32_t y) {
  // The test on x is needed as well as the one on the index: without it x = 240 on row 0 would
  // read the first pixel of row 1.
  if (x < 0 || y < 0 || x >= kSide || y >= kSide) return 0;
  const size_t i = static_cast<size_t>(y) * kSide + static_cast<size_t>(x);
  return i < rt.canvas.size() ? rt.canvas[i] : 0;
}

// The whole ARGB value has to match, so a darkened or blended shade of a HUD colour does not
// count.
bool hud_colour(uint32_t p) { return std::find(std::begin(kHudColours), std::end(kHudColours), p) != std::end(kHudColours); }

// HUD pixels of columns x0..x1-1, rows y0..y1-1, and their leftmost column.
int32_t hud_box(const DojaRuntime& rt, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t* min_x) {
  int32_t n = 0;
  if (min_x) *min_x = -1;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      if (!hud_colour(pixel(rt, x, y))) continue;
      ++n;
      // The scan goes row by row, so a later row may still hold a pixel further left; -1 marks
      // that none has been found yet.
      if (min_x && (*min_x < 0 || x < *min_x)) *min_x = x;
    }
  return n;
}

}  // namespace

uint32_t argb_opaque(int32_t r, int32_t g, int32_t b) {
  // Each channel is cut to its low 8 bits, so 256 would turn into 0 rather than 255.
  return 0xFF000000u | (static_cast<uint32_t>(r) & 0xFF) << 16 | (static_cast<uint32_t>(g) & 0xFF) << 8 |
         (static_cast<uint32_t>(b) & 0xFF);
}

uint32_t dimming_rule_colour(int32_t dark, int32_t bright) {
  int32_t c[3] = {155, 255, 210};
  for (int32_t& v : c) {
    // Every step rounds down, so the steps must run one by one and in this order. Three dark steps
    // take red 155 to 124, 99 and 79. A bright step does not undo a dark one: 124 x 45 / 40 gives
    // 139, not 155.
    for (int32_t i = 0; i < dark; ++i) v = v * 4 / 5;
    for (int32_t i = 0; i < bright; ++i) v = std::min(v * 45 / 40, 255);
  }
  return argb_opaque(c[0], c[1], c[2]);
}

uint32_t freeze_rule_colour(int32_t s, int32_t e) {
  // With e = 10, s = 2 gives one dark step, s = 4 to 9 three, s = 10 three dark and one bright, s
  // = 13 three dark and four bright, and s = 14 the full colour. The last change is a jump: at s =
  // 13 red has come back only to 124.
  if (s < 2 || e <= 0 || s - e >= 4) return dimming_rule_colour(0, 0);
  return dimming_rule_colour(std::min(s - 1, 3), s < e ? 0 : s - e + 1);
}

// This equals freeze_rule_colour(e + k, e) once e + k is at least 4. For k = 0 the colour is (88,
// 146, 120).
uint32_t unwind_rule_colour(int32_t k) { return k >= 4 ? dimming_rule_colour(0, 0) : dimming_rule_colour(3, k + 1); }

int32_t count_white_pixels(DojaRuntime& rt, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  int32_t n = 0;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x < x1; ++x) n += pixel(rt, x, y) == kWhite;
  return n;
}

int32_t count_white_in_banner_rows(DojaRuntime& rt, int32_t x0, int32_t x1) {
  return count_white_pixels(rt, x0, x1, 66, 80);
}

void count_white_yellow_pixels(DojaRuntime& rt, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t& white,
                               int32_t& yellow, int32_t& white_min_x, int32_t& yellow_min_x) {
  white = yellow = 0;
  // 9999 lies to the right of every canvas column, so std::min replaces it at the first hit.
  white_min_x = yellow_min_x = 9999;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      const uint32_t p = pixel(rt, x, y);
      if (p == kWhite) {
        ++white;
        white_min_x = std::min(white_min_x, x);
      } else if (p == kYellow) {
        ++yellow;
        yellow_min_x = std::min(yellow_min_x, x);
      }
    }
}

int32_t count_hud_colour_pixels(DojaRuntime& rt, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return hud_box(rt, x0, y0, x1, y1, nullptr);
}

HudMeasurement measure_hud_colour_regions(DojaRuntime& rt) {
  HudMeasurement m;
  // The left and right boxes have the same size and lie 120 columns apart, so their counts can be
  // compared between views; hud_box leaves out the end column and row.
  m.left = hud_box(rt, 36, 52, 86, 100, &m.left_min_x);
  m.right = hud_box(rt, 156, 52, 206, 100, &m.right_min_x);
  m.centre = hud_box(rt, 96, 52, 144, 142, nullptr);
  return m;
}

std::vector<uint32_t> capture_render_rows(const SuiteContext& ctx) {
  // Rendering comes first, so the rows show the match as it is now and not an earlier frame. In
  // the result, entry i is column 120 + i % 120 of row 80 + i / 120.
  render_pvp_combat_frame(ctx.rt, ctx.canvas);
  std::vector<uint32_t> rows;
  rows.reserve(120 * 115);
  for (int32_t y = 80; y <= 194; ++y)
    for (int32_t x = 120; x < 240; ++x) rows.push_back(pixel(ctx.rt, x, y));
  return rows;
}

void test_render_orient_readonly(const SuiteContext& ctx, HudMeasurement& view0, HudMeasurement& view1, bool& ok) {
  PvpMatchState& m = pvp_match();
  // This hash is taken before local_idx is touched, so switching the view must leave it unchanged
  // too. `ok` is cleared but not set, so the caller starts it at true and may pass it through
  // several calls. The view is 0 on return, whatever it was before.
  const uint16_t first = compute_combat_state_hash(ctx.rt);
  m.local_idx = 0;
  render_pvp_combat_frame(ctx.rt, ctx.canvas);
  view0 = measure_hud_colour_regions(ctx.rt);
  const uint16_t second = compute_combat_state_hash(ctx.rt);
  m.local_idx = 1;
  render_pvp_combat_frame(ctx.rt, ctx.canvas);
  view1 = measure_hud_colour_regions(ctx.rt);
  m.local_idx = 0;
  const uint16_t third = compute_combat_state_hash(ctx.rt);
  if (second != first || third != first) ok = false;
}

std::vector<double> trace_attack_object_x(const SuiteContext& ctx, int side, int32_t chip) {
  DojaRuntime& rt = ctx.rt;
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  PvpMatchState& m = pvp_match();
  m.local_idx = 0;
  // Both sides hold the chip, so the setup is the same for either `side`; only the chosen one
  // presses SELECT, on the first tick.
  test_give_side_chips(ctx, 0, {chip});
  test_give_side_chips(ctx, 1, {chip});
  std::vector<double> xs;
  for (int32_t t = 0; t < 40; ++t) {
    const uint32_t select = t == 0 ? kKeySelect : 0;
    step_combat_tick(rt, ctx.canvas, side == 0 ? select : 0, side == 1 ? select : 0);
    const int32_t ata = m.combat.sides[side].ata;
    if (ata <= 0) continue;
    const int32_t n = std::min<int32_t>(30, static_cast<int32_t>(tovra::array_length(rt, ata)));
    for (int32_t i = 0; i < n; ++i) {
      const int32_t a = tovra::games::at(rt, ata, i);
      if (a <= 0 || *tovra::field_i32(rt, a, 38) == 0 || *tovra::field_i32(rt, a, 1) != 13) continue;
      // The object's own pixels are found by drawing the same tick twice, with field 38 set and
      // with it cleared, and taking the places where the frames differ. The saved value goes back
      // before the next tick, or the object would be gone from the match.
      render_pvp_combat_frame(rt, ctx.canvas);
      const std::vector<uint32_t> with = rt.canvas;
      const int32_t armed = *tovra::field_i32(rt, a, 38);
      *tovra::field_i32(rt, a, 38) = 0;
      render_pvp_combat_frame(rt, ctx.canvas);
      *tovra::field_i32(rt, a, 38) = armed;
      int64_t sum = 0, count = 0;
      for (int32_t y = 40; y <= 219; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
          const size_t at = static_cast<size_t>(y) * kSide + static_cast<size_t>(x);
          if (at < with.size() && pixel(rt, x, y) != with[at]) {
            sum += x;
            ++count;
          }
        }
      // Ticks with fewer than 8 changed pixels add no entry, so an index into the result is not a
      // tick number. The test also keeps a count of 0 out of the division.
      if (count > 7) xs.push_back(static_cast<double>(sum) / static_cast<double>(count));
      // One object a tick is measured, the first in the array that qualifies.
      break;
    }
  }
  return xs;
}

size_t count_int_differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  const size_t n = std::min(a.size(), b.size());
  size_t d = 0;
  for (size_t i = 0; i < n; ++i) d += a[i] != b[i];
  return d;
}

size_t count_int_mismatches(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  return count_int_differences(a, b);
}

uint32_t canvas_pixel(const DojaRuntime& rt, int32_t x, int32_t y) { return pixel(rt, x, y); }

bool canvas_rect_differs(const DojaRuntime& rt, const std::vector<uint32_t>& before, int32_t x0, int32_t x1, int32_t y0,
                         int32_t y1) {
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      const size_t i = static_cast<size_t>(y) * kSide + static_cast<size_t>(x);
      // Coordinates have to lie inside the canvas: at x = 240 the index already points to the next
      // row of `before`, while pixel() returns 0. Positions past the end of `before` are skipped,
      // so an empty copy gives false.
      if (i < before.size() && pixel(rt, x, y) != before[i]) return true;
    }
  return false;
}

// ---- one fighter alone ----

std::vector<uint32_t> capture_side_sprite(const SuiteContext& ctx, int side, bool mirrored, bool& ok) {
  DojaRuntime& rt = ctx.rt;
  // Loading a side overwrites the statics, so they are saved before anything else and restored
  // once the frame has been copied.
  StaticsSnapshot kept;
  capture_game_statics(kept);
  const uint8_t mute = rt.suppress_side_effects;
  rt.suppress_side_effects = 0;
  std::fill(rt.canvas.begin(), rt.canvas.end(), kOpaqueBlack);
  load_side_context(rt, side);
  apply_fighter_palette(rt, sf_app_Delv_charge_kind_now);
  const int32_t delv = sf_app_HvCanvas_delv;
  const int32_t column = sf_app_Delv_pos_x;
  const int32_t statics_before[3] = {sf_app_Delv_pose, sf_app_Delv_frm, sf_app_Delv_charge_copy};
  int32_t fields_before[4] = {};
  if (delv > 0)
    for (int i = 0; i < 4; ++i) fields_before[i] = *tovra::field_i32(rt, delv, 1 + i);
  // The board has columns 0 to 5, so a fighter in column 1 appears in column 4 of the other view.
  // The real column returns right after the draw.
  if (mirrored) sf_app_Delv_pos_x = 5 - column;
  pvp_draw_side = mirrored ? 0 : 1;
  draw_pvp_object(rt, delv);
  // The draw side is a global, so it goes back to -1 before any other drawing can see it.
  pvp_draw_side = -1;
  sf_app_Delv_pos_x = column;
  // The comparison has to come before restore_game_statics, which would wipe out any change the
  // drawing made.
  const int32_t statics_after[3] = {sf_app_Delv_pose, sf_app_Delv_frm, sf_app_Delv_charge_copy};
  if (!std::equal(std::begin(statics_before), std::end(statics_before), std::begin(statics_after))) ok = false;
  if (delv > 0)
    for (int i = 0; i < 4; ++i)
      if (*tovra::field_i32(rt, delv, 1 + i) != fields_before[i]) ok = false;
  std::vector<uint32_t> frame(rt.canvas.begin(), rt.canvas.end());
  restore_game_statics(kept);
  rt.suppress_side_effects = mute;
  return frame;
}

}  // namespace qeb::QEB_NS::verify
