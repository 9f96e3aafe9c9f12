// Whether a text of an EN build's cartridge is ASCII, as its screens show it.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovra::test {

// The first byte of `b` in [from, to) that is no ASCII text (printable, line
// ends, the zero padding), the insert marker 0x81 0x8F aside, which the game
// replaces; -1 when there is none.
inline int64_t non_ascii_at(const std::vector<uint8_t>& b, size_t from = 0, size_t to = SIZE_MAX) {
  for (size_t i = from; i < std::min(to, b.size()); ++i) {
    const uint8_t c = b[i];
    if (c == 0x81 && i + 1 < b.size() && b[i + 1] == 0x8F) {
      ++i;
      continue;
    }
    if (c != 0 && c != '\r' && c != '\n' && (c < 0x20 || c > 0x7E)) return static_cast<int64_t>(i);
  }
  return -1;
}

}  // namespace tovra::test
