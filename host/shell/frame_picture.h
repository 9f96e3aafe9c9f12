// The picture of one frame: the game image with the host's layers over it
// (the soft-key bar, the settings menu or the assist lines, the notice).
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

}  // namespace tovra
