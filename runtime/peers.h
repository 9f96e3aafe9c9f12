// Native peers of heap records, shared between copies of a record.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tovra {

struct ImageData;  // images.h owns the layout

struct StreamData {
  std::vector<uint8_t> bytes;
  uint64_t pos = 0;             // read position
  int32_t scratchpad_pos = -1;  // -1: not a ScratchPad output stream
  int32_t scratchpad_len = 0;
};

struct PaletteData {
  std::array<int32_t, 256> entries{};
  int32_t count = 256;
};

struct JarInflaterData {
  std::vector<uint8_t> archive;
};

}  // namespace tovra
