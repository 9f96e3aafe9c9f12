// The shown screen of a runtime as a picture for the golden comparisons: the
// frame with its text layer (premultiplied) laid over it.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/doja_runtime.h"
#include "runtime/gfx/font_manager.h"
#include "tests/single/programs/pictures.h"

namespace qeb_test {

inline Picture screen_picture(const tovra::DojaRuntime& rt) {
  Picture p;
  p.width = 240;
  p.height = 240;
  for (size_t i = 0; i < rt.canvas.size(); ++i) {
    const uint32_t px = rt.canvas[i];
    const uint32_t text = i < rt.text_layer.size() ? rt.text_layer[i] : 0;
    const uint32_t keep = 255 - (text >> 24);
    for (int shift : {16, 8, 0})
      p.rgb.push_back(static_cast<char>(((text >> shift) & 255) + ((px >> shift) & 255) * keep / 255));
  }
  return p;
}

// Where no text is laid the pixels owe nothing to the machine's fonts: in
// a box of the screen those must match the golden (as expect_golden left it)
// exactly.
inline void expect_box_as_golden(const std::string& name, const tovra::DojaRuntime& rt, const Box& box,
                                 const std::string& folder = "tests/qeb/golden") {
  std::string bytes;
  Picture want;
  const std::string path = std::string(TOVRA_SOURCE_DIR) + "/" + folder + "/" + name + ".ppm.gz";
  ASSERT_TRUE(read_gz(path, bytes) && parse_ppm(bytes, want)) << path;
  const Picture shown = screen_picture(rt);
  ASSERT_EQ(shown.rgb.size(), want.rgb.size()) << name;
  size_t differ = 0;
  for (int y = box.y0; y < box.y1; ++y) {
    for (int x = box.x0; x < box.x1; ++x) {
      const size_t i = static_cast<size_t>(y) * 240 + x;
      if (i < rt.text_layer.size() && (rt.text_layer[i] >> 24) != 0) continue;
      differ += shown.rgb.compare(i * 3, 3, want.rgb, i * 3, 3) != 0 ? 1 : 0;
    }
  }
  EXPECT_EQ(differ, 0u) << name << ": pixels differ in the box from (" << box.x0 << ", " << box.y0 << ") to (" << box.x1
                        << ", " << box.y1 << ")";
}

// Texts are drawn with the machine's fonts; they stay loaded for the process.
inline void load_screen_fonts() { tovra::font_manager().load_fonts("", ""); }

}  // namespace qeb_test
