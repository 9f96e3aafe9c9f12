// GIF decoding of any bytes, as createPalettedImage and getImage see them.
#include <cstdlib>

#include "runtime/gfx/images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovra::ImageData image;
  tovra::PaletteData palette;
  if (!tovra::decode_gif(data, size, image, palette)) return 0;
  if (image.indices.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) std::abort();
  if (palette.count < 0 || palette.count > 256) std::abort();
  return 0;
}
