// The ScratchPad image: layout rules and the .sav overlay.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tovra {

class DojaRuntime;

// Where the application's argument ("10000" / "10001") sits in the data area.
inline constexpr uint64_t kAppArgOffset = 0x64400;

// 64 when the image carries a 64-byte header (size mod 100 == 64), else 0.
uint64_t scratchpad_data_offset(uint64_t image_size);
// The second game's image carries "10001" as its application argument; an
// image without it belongs to the second game when its path names it.
bool is_second_game_image(const std::vector<uint8_t>& image, uint64_t data_offset, const std::string& sp_path);
// Derives the data offset, the game and the save-record place from the image
// and the ScratchPad path.
void configure_scratchpad(DojaRuntime& rt);

}  // namespace tovra
