// The picture of one frame: the game image with the host's layers over it
// (the soft-key bar, the settings menu or the assist lines, the notice), put
// together and shown on the window, or paced without one.
#pragma once
#include <cstdint>

namespace tovra {

class DojaRuntime;

// The runtime's text layers, or null where a layer does not have the size the
// overlay reads at this HD scale.
const uint32_t* runtime_text_layer(DojaRuntime& rt);
const uint32_t* runtime_hd_text_layer(DojaRuntime& rt);

// Builds the picture to present from the game frame (240x240 ARGB), its 1x
// text layer and its HD text layer (either may be null), the HD scale, the
// keypad bits for the soft-key bar, whether the notice counts down, and
// whether the assist lines and the autosave badge are hidden.
void compose_overlay(const uint32_t* frame, const uint32_t* text_layer, const uint32_t* hd_text_layer,
                     int32_t hd_scale, int32_t key_bits, bool count_notice, bool hide_hud);

// The steady clock in nanoseconds (the frame pacing's).
int64_t steady_ns();

// The runtime's own frame, or an in-between frame the compositor replays at
// factor f, composed and presented; the notice counts down when asked.
void present_runtime_frame(DojaRuntime& rt, bool count_notice);
void present_inbetween_frame(DojaRuntime& rt, float f, bool count_notice);

// A game frame's end on the screen: the compositor closes the frame and the
// picture (or an in-between one) is presented; without a window the notice
// counts down and the frame is paced to 15 ms.
void show_frame_picture(DojaRuntime& rt);

}  // namespace tovra
