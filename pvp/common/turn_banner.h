// Drawing that both games' online battles share: the turn banner's boxes and
// texts, drawn with the runtime's native canvas operations.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/doja_runtime.h"

namespace tovra::pvp {

// The banner's height unit at step 0..14 (steps outside are clamped): it
// grows over steps 0..3 with an overshoot, holds, and shrinks over 13..14.
int32_t banner_height(int32_t step);
// The turn banner's box and texts at `step` of round `custom_round` (shown
// as its turn: 0 and 1 are the first turn, 15 and up the final one).
void draw_turn_banner_box(DojaRuntime& rt, int32_t step, uint16_t custom_round);
// The battle-start sprite, image `index` of the sprite table `images`, on
// graphics `g` at `step`, its two halves scaled to the banner's height and
// centred on y `y_offset` + 112. Drawn even inside a muted bracket: it is
// the frame's own picture. Nothing without the graphics or the image.
void draw_battle_start_sprite(DojaRuntime& rt, int32_t g, int32_t images, int32_t index, int32_t step, int32_t y_offset);
// The turn banner at `step` (clamped to 0..14) of round `custom_round`: the
// first turn's battle-start sprite (as above, 8 below the middle), then the box.
void draw_turn_banner(DojaRuntime& rt, int32_t g, int32_t images, int32_t index, int32_t step, uint16_t custom_round);
// `text` centred on x `cx` at y `y`, with the drop shadow.
void draw_text_centred(DojaRuntime& rt, const std::string& text, int32_t cx, int32_t y, uint32_t argb);

}  // namespace tovra::pvp
