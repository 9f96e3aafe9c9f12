// F12's screenshot: the canvas with its text layer written as a BMP file.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "host/config/host_settings.h"
#include "host/present/overlay.h"
#include "host/present/present.h"
#include "platform/platform.h"
#include "runtime/io/scratchpad.h"

namespace tovra {

namespace {
// Room for a BMP's file and info headers (the largest form is 138 bytes).
constexpr size_t kBmpHeadRoom = 1024;
}  // namespace

void save_screenshot(HostSettings& s, const uint32_t* canvas, const uint32_t* text_layer,
                     const uint32_t* hd_text_layer, int32_t hd_scale) {
  const int32_t sc = s.config.hd_font_mode ? std::clamp(hd_scale, 2, 4) : 1;
  const int32_t N = 240 * sc;
  std::vector<uint32_t> px(static_cast<size_t>(N) * static_cast<size_t>(N));
  for (int32_t y = 0; y < N; ++y)
    for (int32_t x = 0; x < N; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(N) + static_cast<size_t>(x);
      const uint32_t base = canvas[(y / sc) * 240 + x / sc] | 0xFF000000u;
      const uint32_t* layer = s.config.hd_font_mode ? hd_text_layer : text_layer;
      px[at] = layer ? blend_text_over(layer[at], base) : base;
    }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(px.data(), N, N, 32, 4 * N, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  char name[64];
  std::snprintf(name, sizeof name, "screenshot_%lld.bmp", static_cast<long long>(platform::unix_time_seconds()));
  std::string path = name;
  if (!s.config.data_dir.empty()) {
    path = s.config.data_dir;
    if (path.back() != '/') path += '/';
    path += name;
  }
  // Made in memory, then written as a new file: a file, a folder, a FIFO or
  // a link already at that name (an earlier picture of the same second, a
  // file of the user's) is left as it is, and the picture takes the next
  // free name.
  std::vector<uint8_t> bmp(static_cast<size_t>(N) * static_cast<size_t>(N) * 4 + kBmpHeadRoom);
  SDL_RWops* mem = SDL_RWFromMem(bmp.data(), static_cast<int>(bmp.size()));
  const bool made = mem && SDL_SaveBMP_RW(surface, mem, 0) == 0;
  const Sint64 length = made ? SDL_RWtell(mem) : -1;
  if (mem) SDL_RWclose(mem);
  SDL_FreeSurface(surface);
  if (length <= 0) return;
  errno = 0;
  std::string written;
  if (platform::write_new_file(path, bmp.data(), static_cast<size_t>(length), written)) {
    s.overlay.set_notice("已保存截图: " + std::filesystem::path(written).filename().string(), 90);
  } else {
    report_unwritable_save(path, errno != 0 ? errno : EIO, "screenshot file");
  }
}

}  // namespace tovra
