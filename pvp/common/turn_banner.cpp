/*
 * Draws the banner that opens a turn, with every height derived from one 15-step table.
 * `draw_turn_banner` clamps the step, draws the sprite for rounds 0 and 1 only, then draws the box
 * over it. The round picks one of three box styles, and each scales the table's height by its own
 * factor.
 */
#include "pvp/common/turn_banner.h"

#include <algorithm>

#include "games/common/jdraw.h"
#include "pvp/common/arrays.h"
#include "runtime/gfx/canvas.h"

namespace tovra::pvp {

namespace {
constexpr int32_t kBannerHeight[15] = {4, 9, 16, 18, 16, 16, 16, 16, 16, 16, 16, 16, 16, 9, 4};
}  // namespace

int32_t banner_height(int32_t step) { return kBannerHeight[std::clamp(step, 0, 14)]; }

void draw_battle_start_sprite(DojaRuntime& rt, int32_t g, int32_t images, int32_t index, int32_t step, int32_t y_offset) {
  if (g <= 0 || index < 0 || index >= length_of(rt, images)) return;
  const int32_t image = *iaload(rt, images, index);
  if (image <= 0) return;
  const int32_t h = banner_height(step);
  // The mute flag is cleared for these two draws and then put back as it was, so a caller that is
  // muted stays muted.
  const uint8_t suppress = rt.suppress_side_effects;
  rt.suppress_side_effects = 0;
  const int32_t y = y_offset + 104 + (16 - h) / 2;
  // The two 68 x 16 halves lie one above the other in the source, at y 0 and 16, and are drawn
  // side by side, meeting at x 120.
  tovra::games::draw_scaled_image(rt, g, image, 52, y, 68, h, 120, 0, 68, 16);
  tovra::games::draw_scaled_image(rt, g, image, 120, y, 68, h, 120, 16, 68, 16);
  rt.suppress_side_effects = suppress;
}

void draw_turn_banner(DojaRuntime& rt, int32_t g, int32_t images, int32_t index, int32_t step, uint16_t custom_round) {
  const int32_t f = std::clamp(step, 0, 14);
  if (custom_round <= 1) draw_battle_start_sprite(rt, g, images, index, f, 8);
  draw_turn_banner_box(rt, f, custom_round);
}

void draw_text_centred(DojaRuntime& rt, const std::string& text, int32_t cx, int32_t y, uint32_t argb) {
  canvas_draw_text(rt, text, cx - canvas_text_width(rt, text) / 2, y, argb, 1);
}

void draw_turn_banner_box(DojaRuntime& rt, int32_t step, uint16_t custom_round) {
  const int32_t d = banner_height(step);
  const bool texts = step >= 2 && step <= 12;
  if (custom_round <= 1) {
    const int32_t g = std::max(4, d * 20 / 16);
    const int32_t y = 92 - g / 2;
    canvas_fill_rect(rt, 52, y, 136, g, 0xE8101C38u);
    canvas_draw_rect(rt, 52, y, 136, g, 0xFFFFD84Cu);
    if (texts) draw_text_centred(rt, "TURN 1 START!", 120, y + g - 5, 0xFFFFF088u);
  } else if (custom_round < 15) {
    const int32_t g = std::max(6, d * 28 / 16);
    const int32_t y = 112 - g / 2;
    canvas_fill_rect(rt, 34, y, 172, g, 0xEC101E3Cu);
    canvas_draw_rect(rt, 34, y, 172, g, 0xFF58B8FFu);
    // The height alone decides here: step 1 gives 9 * 28 / 16 = 15 and no text, step 2 gives 28.
    if (g >= 16) draw_text_centred(rt, "TURN " + std::to_string(custom_round) + " START!", 120, 117, 0xFFFFF078u);
  } else {
    const int32_t g = std::max(6, d * 40 / 16);
    const int32_t y = 112 - g / 2;
    canvas_fill_rect(rt, 28, y, 184, g, 0xF02C0E18u);
    canvas_draw_rect(rt, 28, y, 184, g, 0xFFFF5868u);
    // Step 1 already gives 9 * 40 / 16 = 22, so the step range is what keeps the text off then.
    if (texts && g >= 22) {
      draw_text_centred(rt, "FINAL TURN!", 120, y + 16, 0xFFFFE866u);
      draw_text_centred(rt, "最终回合 · 限时 10 秒!", 120, y + 33, 0xFFFFA8B0u);
    }
  }
}

}  // namespace tovra::pvp
