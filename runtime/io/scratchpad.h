// The ScratchPad image: layout rules and the .sav overlay.
#pragma once
#include <cstdint>

namespace tovra {

class DojaRuntime;

// Where the application's argument ("10000" / "10001") sits in the data area.
inline constexpr uint64_t kAppArgOffset = 0x64400;

// 64 when the image carries a 64-byte header (size mod 100 == 64), else 0.
uint64_t scratchpad_data_offset(uint64_t image_size);
// Derives the data offset, the game and the save-record place from the image
// and the ScratchPad path.
void configure_scratchpad(DojaRuntime& rt);

}  // namespace tovra
