/*
 * Decodes the first frame of a GIF twice, once with giflib and once with the runtime's decoder,
 * into the same Decoded layout, so that a test can compare the two field by field. The giflib side
 * reads from memory through a callback and places the frame on a screen-size index buffer. The
 * rest wraps temporary folders, whole-file reads and writes, and shell commands.
 */
#include "tests/gfx/gif_test_util.h"

#include <gif_lib.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace gfxtest {

namespace {
struct MemReader {
  const std::vector<uint8_t>* data;
  size_t pos;
};
int read_mem(GifFileType* gif, GifByteType* buf, int n) {
  auto* r = static_cast<MemReader*>(gif->UserData);
  size_t left = r->data->size() - r->pos;
  // A request past the end is cut short: with 3 bytes left and n = 10, 3 are copied, and later
  // calls return 0.
  size_t take = std::min(left, static_cast<size_t>(n));
  std::memcpy(buf, r->data->data() + r->pos, take);
  r->pos += take;
  return static_cast<int>(take);
}
void put_map(const ColorMapObject* map, Decoded& d) {
  if (!map) return;
  for (int i = 0; i < map->ColorCount && i < 256; ++i) {
    const GifColorType& c = map->Colors[i];
    // Packs opaque ARGB: red 0x12, green 0x34, blue 0x56 gives 0xFF123456.
    d.palette[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(c.Red) << 16 | static_cast<uint32_t>(c.Green) << 8 | c.Blue;
  }
  d.count = map->ColorCount;
}
}  // namespace

Decoded decode_with_giflib(const std::vector<uint8_t>& bytes) {
  Decoded d;
  d.palette.assign(256, 0);
  d.count = 256;
  MemReader r{&bytes, 0};
  int err = 0;
  GifFileType* gif = DGifOpen(&r, read_mem, &err);
  if (!gif) return d;
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    DGifCloseFile(gif, &err);
    return d;
  }
  d.ok = true;
  d.width = gif->SWidth;
  d.height = gif->SHeight;
  put_map(gif->SColorMap, d);
  const SavedImage& im = gif->SavedImages[0];
  // The frame's own map goes over the screen's, so this order matters: 4 local colours over 16
  // leave entries 4 to 15 as they were and count at 4.
  put_map(im.ImageDesc.ColorMap, d);
  d.indices.assign(static_cast<size_t>(d.width) * static_cast<size_t>(d.height), 0);
  for (int y = 0; y < im.ImageDesc.Height; ++y)
    for (int x = 0; x < im.ImageDesc.Width; ++x) {
      int sx = im.ImageDesc.Left + x, sy = im.ImageDesc.Top + y;
      // Clips a frame that reaches past the right or bottom edge.
      if (sx < d.width && sy < d.height)
        d.indices[static_cast<size_t>(sy) * d.width + sx] = im.RasterBits[static_cast<size_t>(y) * im.ImageDesc.Width + x];
    }
  GraphicsControlBlock gcb;
  if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) d.transparent = gcb.TransparentColor;
  DGifCloseFile(gif, &err);
  return d;
}

Decoded decode_with_runtime(const std::vector<uint8_t>& bytes) {
  Decoded d;
  tovra::ImageData img;
  tovra::PaletteData pal;
  d.ok = tovra::decode_gif(bytes.data(), bytes.size(), img, pal);
  d.width = img.width;
  d.height = img.height;
  d.indices = img.indices;
  d.palette.assign(pal.entries.begin(), pal.entries.end());
  d.count = pal.count;
  d.transparent = img.transparent_index;
  return d;
}

TempDir::TempDir() : path(tovra::platform::make_private_temp_dir("tovra_gfx_")) {}
TempDir::~TempDir() {
  if (!path.empty()) tovra::platform::remove_tree(path);
}

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  return tovra::platform::write_file_atomic(path, bytes, false);
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::vector<uint8_t> out;
  tovra::platform::read_file(path, out);
  return out;
}

// The braces make the redirection cover every command in cmd, not just the last.
bool run(const std::string& cmd) { return std::system(("{ " + cmd + "; } 2>/dev/null").c_str()) == 0; }

}  // namespace gfxtest
