// A runtime with its screen Graphics and default Font, and calls through invoke_native.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/dispatch.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/compositor.h"
#include "runtime/gfx/images.h"

namespace gfxtest {

class TestRuntime {
 public:
  TestRuntime();
  ~TestRuntime();
  tovra::DojaRuntime rt;
  int32_t screen = 0;

  int32_t call(const char* cls, const char* method, std::initializer_list<int32_t> args, const char* desc = "()V");
  int32_t gfx(const char* method, std::initializer_list<int32_t> args, const char* desc = "()V") {
    return call("com/nttdocomo/ui/Graphics", method, args, desc);
  }
  int32_t string(const std::string& s) { return tovra::new_string(rt, s); }
  int32_t bytes(const std::vector<uint8_t>& b) { return tovra::new_byte_array_from(rt, b.data(), b.size()); }
  // A PalettedImage from GIF bytes.
  int32_t gif_image(const std::vector<uint8_t>& gif);
  tovra::ImageData& image(int32_t ref) { return *rt.get(ref).image; }
  uint32_t px(int x, int y) const { return rt.canvas[static_cast<size_t>(y) * 240 + static_cast<size_t>(x)]; }
  uint32_t text(int x, int y) const { return rt.text_layer[static_cast<size_t>(y) * 240 + static_cast<size_t>(x)]; }
  uint32_t hd(int x, int y) const { return rt.hd_text_layer[static_cast<size_t>(y) * 240 * 3 + static_cast<size_t>(x)]; }
  void fill_text_layers(uint32_t v);
};

// A small paletted GIF: w x h, index (x + 2y) % colours, palette entry i = colour(i).
std::vector<uint8_t> small_gif(int w, int h, int bits, int transparent = -1);
uint32_t small_gif_colour(int i);

uint64_t fnv64(const std::vector<uint32_t>& v);
uint64_t fnv64(const uint32_t* p, size_t n);

// Compares the hash with tests/gfx/golden/<file>'s line "<name> <hex>".
// TOVRA_UPDATE_GOLDENS=1 rewrites the line instead and writes the picture as
// a PPM into the build folder for review.
void check_golden(const std::string& file, const std::string& name, uint64_t hash,
                  const std::vector<uint32_t>* picture = nullptr, int width = 0, int height = 0);

}  // namespace gfxtest
