/*
 * Fixture and helpers for the graphics tests: a runtime is set up, native methods are called on
 * it, and the resulting pixels are hashed and checked against stored golden values. The
 * constructor appends the screen Graphics and default Font to the heap and keeps their references
 * in rt. Draw commands are reset without passing rt, so both constructor and destructor do it to
 * keep tests apart.
 */
#include "tests/gfx/gfx_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/platform.h"
#include "runtime/gfx/canvas.h"
#include "tools/fixtures/gif_encoder.h"

namespace gfxtest {

TestRuntime::TestRuntime() {
  tovra::HeapObject g;
  g.kind = tovra::ObjectKind::Graphics;
  g.value = static_cast<int32_t>(0xFFFFFFFFu);
  screen = rt.append(std::move(g));
  rt.screen_graphics = screen;
  tovra::HeapObject f;
  f.kind = tovra::ObjectKind::Font;
  rt.default_font = rt.append(std::move(f));
  rt.headless = 0;
  tovra::reset_draw_commands();
}

TestRuntime::~TestRuntime() { tovra::reset_draw_commands(); }

// Arguments take one slot each, in the order given, and nothing is added for a receiver.
int32_t TestRuntime::call(const char* cls, const char* method, std::initializer_list<int32_t> args, const char* desc) {
  std::vector<uint64_t> slots;
  for (int32_t a : args) slots.push_back(tovra::slot_from_int(a));
  uint64_t out = 0xDEAD;
  tovra::invoke_native(rt, &out, cls, method, desc, slots.data(), static_cast<int>(slots.size()));
  return tovra::slot_int(out);
}

int32_t TestRuntime::gif_image(const std::vector<uint8_t>& gif) {
  return call("com/nttdocomo/ui/PalettedImage", "createPalettedImage", {bytes(gif)});
}

void TestRuntime::fill_text_layers(uint32_t v) {
  std::fill(rt.text_layer.begin(), rt.text_layer.end(), v);
  std::fill(rt.hd_text_layer.begin(), rt.hd_text_layer.end(), v);
  // The fill above writes the vectors directly, so the rows have to be marked separately.
  tovra::mark_hd_rows_written(rt, 0, 240);
}

// Each channel wraps at 8 bits: i = 1 gives 0xFF3AEE57, and i = 16 gives 0xFFA0EF70, its green
// being 255 - 272 = -17, masked to 0xEF.
uint32_t small_gif_colour(int i) { return 0xFF000000u | static_cast<uint32_t>((i * 0x3A) & 0xFF) << 16 | static_cast<uint32_t>((255 - i * 0x11) & 0xFF) << 8 | static_cast<uint32_t>((i * 0x57) & 0xFF); }

std::vector<uint8_t> small_gif(int w, int h, int bits, int transparent) {
  tovra::fixtures::GifFile s;
  s.width = w;
  s.height = h;
  s.global_bits = bits;
  for (int i = 0; i < (1 << bits); ++i) s.global_table.push_back(small_gif_colour(i) & 0xFFFFFF);
  tovra::fixtures::GifFrame f;
  f.width = w;
  f.height = h;
  // With bits = 2, row 0 starts 0 1 2 3 and row 1 starts 2 3 0 1; with bits = 1 all rows are
  // alike.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.indices.push_back(static_cast<uint8_t>((x + 2 * y) % (1 << bits)));
  f.transparent = transparent;
  s.frames.push_back(f);
  return tovra::fixtures::encode_gif(s);
}

// FNV-1a over the pixels' bytes in memory order, so the hash depends on the host's endianness. n
// counts pixels, not bytes.
uint64_t fnv64(const uint32_t* p, size_t n) {
  uint64_t h = 0xcbf29ce484222325ull;
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n * 4; ++i) {
    h ^= b[i];
    h *= 0x100000001b3ull;
  }
  return h;
}
uint64_t fnv64(const std::vector<uint32_t>& v) { return fnv64(v.data(), v.size()); }

void check_golden(const std::string& file, const std::string& name, uint64_t hash, const std::vector<uint32_t>* picture,
                  int width, int height) {
  const std::string path = std::string(TOVRA_SOURCE_DIR) + "/tests/gfx/golden/" + file;
  std::map<std::string, std::string> lines;
  // The map sorts by name; this keeps the file's own line order for rewriting.
  std::vector<std::string> order;
  {
    std::ifstream in(path);
    std::string n, v;
    // Extraction splits on whitespace, so a golden name must not contain any. For a repeated name
    // the last value wins.
    while (in >> n >> v) {
      if (!lines.count(n)) order.push_back(n);
      lines[n] = v;
    }
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  if (tovra::platform::env_var("TOVRA_UPDATE_GOLDENS") == "1") {
    if (!lines.count(name)) order.push_back(name);
    lines[name] = hex;
    std::ostringstream out;
    for (const std::string& n : order) out << n << ' ' << lines[n] << '\n';
    ASSERT_TRUE(tovra::platform::write_file_atomic(path, out.str(), false));
    if (picture && width > 0 && height > 0) {
      std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
      for (uint32_t p : *picture) {
        ppm.push_back(static_cast<char>(p >> 16));
        ppm.push_back(static_cast<char>(p >> 8));
        ppm.push_back(static_cast<char>(p));
      }
      tovra::platform::write_file_atomic(std::string(TOVRA_BINARY_DIR) + "/golden_" + name + ".ppm", ppm, false);
    }
    return;
  }
  // Must come before lines[name], which would insert an empty entry. A failed ASSERT leaves only
  // this function; the calling test goes on.
  ASSERT_TRUE(lines.count(name)) << "no golden " << name << " in " << path
                                 << " (regenerate with TOVRA_UPDATE_GOLDENS=1 gfx_tests)";
  EXPECT_EQ(lines[name], hex) << "golden " << name << " differs";
}

}  // namespace gfxtest
