// Shared helpers of the graphics tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/gfx/images.h"

namespace gfxtest {

struct Decoded {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<uint8_t> indices;  // screen-size, first frame placed
  std::vector<uint32_t> palette;  // 256 entries as the runtime keeps them
  int count = 0;
  int transparent = -1;
};

// The first frame as giflib reads it, laid out the way the runtime keeps it.
Decoded decode_with_giflib(const std::vector<uint8_t>& gif);
Decoded decode_with_runtime(const std::vector<uint8_t>& gif);

// A private folder removed at destruction.
struct TempDir {
  TempDir();
  ~TempDir();
  std::string path;
};

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_bytes(const std::string& path);
// Runs a shell command; true on exit status 0.
bool run(const std::string& cmd);

}  // namespace gfxtest
