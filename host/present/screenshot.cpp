// F12's screenshot: the canvas with its text layer written as a BMP file.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/config/host_settings.h"
#include "host/present/overlay.h"
#include "host/present/present.h"
#include "platform/platform.h"

namespace tovra {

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
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "wb");
  if (file && SDL_SaveBMP_RW(surface, file, 1) == 0) s.overlay.set_notice(std::string("已保存截图: ") + name, 90);
  SDL_FreeSurface(surface);
}

}  // namespace tovra
