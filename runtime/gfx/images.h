// Native peers of DoJa images and palettes, and the GIF decoder that fills them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/peers.h"

namespace tovra {

struct ImageData {
  int32_t width = 0;
  int32_t height = 0;
  uint8_t paletted = 0;             // 1: `indices` holds palette indices (GIF images)
  uint8_t transparency_enabled = 1;  // 0 for createImage images
  int32_t transparent_index = -1;    // from the GIF's graphic control extension; -1 none
  uint32_t transparent_color = 0xFF000000u;  // only the low 24 bits are compared
  int32_t palette_ref = 0;   // heap reference of the Palette colouring the indices
  int32_t graphics_ref = 0;  // heap reference of the Graphics drawing into the image
  std::vector<uint8_t> indices;    // width*height, paletted images
  std::vector<uint32_t> pixels;    // width*height straight ARGB, ARGB images
  std::vector<uint32_t> text;      // empty or width*height premultiplied
  std::vector<uint32_t> hd_text;   // empty or (width*s)*(height*s) premultiplied
};

std::shared_ptr<ImageData> make_image_data();
std::shared_ptr<PaletteData> make_palette_data();

// The largest logical screen side accepted. The games draw at most a few
// hundred pixels a side; a header claiming more is hostile or broken, and
// taking it at its word would allocate up to 4 GB of indices.
inline constexpr uint32_t kMaxGifSide = 2048;

// Decodes the first image of a GIF file into `image` (paletted, logical-screen
// size) and its colour tables into the palette's entries and count. False
// (nothing changed) when the data is shorter than 13 bytes, does not start
// with "GIF8" or claims a screen wider or taller than kMaxGifSide; damaged data
// ends decoding early and leaves the undecoded pixels at index 0. Entries past
// the tables read keep their values.
bool decode_gif(const uint8_t* data, size_t size, ImageData& image, PaletteData& palette);

}  // namespace tovra
