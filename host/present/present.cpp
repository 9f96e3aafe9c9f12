// Presentation of the composed picture: uploaded and letterboxed, or placed
// in the touch pad's game rectangle.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "host/config/host_settings.h"
#include "host/present/display.h"
#include "host/present/overlay.h"
#include "host/present/present.h"
#include "host/present/window_fit.h"
#include "platform/platform.h"
#include "runtime/io/scratchpad.h"

namespace tovra {

// Built on the first call and handed out by reference, so a window or renderer stored in it by one
// caller is what the later ones find.
HostDisplay& host_display() {
  static HostDisplay display;
  return display;
}

void present_frame(HostSettings& s, SDL_Renderer* renderer, SDL_Texture* base_texture, SDL_Texture* hd_texture) {
  if (!renderer) return;
  const int32_t H = s.config.show_softkey_bar ? 260 : 240;
  int32_t width, height, pitch;
  const uint32_t* pixels;
  SDL_Texture* texture;
  // All three must hold; with the mode on but no HD texture or an empty HD buffer, the 1x picture
  // is shown instead.
  if (s.config.hd_font_mode && hd_texture && !s.frames.hd_overlay.empty()) {
    const int32_t sc = std::clamp(s.frames.overlay_scale, 2, 4);
    width = 240 * sc;
    height = H * sc;
    // Bytes per row, not pixels: 240 * 4 = 960 at 1x, 2880 at scale 3.
    pitch = 960 * sc;
    pixels = s.frames.hd_overlay.data();
    texture = hd_texture;
  } else {
    if (!base_texture) return;
    width = 240;
    height = H;
    pitch = 960;
    pixels = s.frames.overlay.data();
    texture = base_texture;
  }
  // The texture always holds the full 260-row picture; only `height` rows show.
  SDL_UpdateTexture(texture, nullptr, pixels, pitch);
  const SDL_Rect src{0, 0, width, height};
  if (s.touch.enabled) {
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(renderer, &lw, &lh);
    // The touch layout is in real output pixels, so a logical size left by the letterboxed path
    // must go first, or SDL would scale and shift the rectangles drawn below.
    if (lw != 0 || lh != 0) SDL_RenderSetLogicalSize(renderer, 0, 0);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    // Laid out anew for each frame, before the view is read, so a resized window takes effect at
    // once.
    s.touch.layout(ow, oh, H);
    SDL_SetRenderDrawColor(renderer, 8, 12, 24, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect dst{s.touch.view.x, s.touch.view.y, s.touch.view.w, s.touch.view.h};
    SDL_RenderCopy(renderer, texture, &src, &dst);
    draw_touch_pad(s.touch, renderer, s.menu.open);
    SDL_RenderPresent(renderer);
    return;
  }
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(renderer, &lw, &lh);
  // Matching the logical size to the source lets the copy without a destination fill it, while SDL
  // letterboxes the rest. At HD scale 2 with the bar it is 480x520.
  if (lw != width || lh != height) SDL_RenderSetLogicalSize(renderer, width, height);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, &src, nullptr);
  SDL_RenderPresent(renderer);
}

void fit_display(HostSettings& s, SDL_Window* window, SDL_Renderer* renderer, int32_t window_scale) {
  if (!renderer) return;
  const int32_t H = s.config.show_softkey_bar ? 260 : 240;
  if (s.touch.enabled) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    s.touch.layout(ow, oh, H);
    return;
  }
  const int32_t sc = s.config.hd_font_mode ? std::clamp(s.frames.overlay_scale, 2, 4) : 1;
  SDL_RenderSetLogicalSize(renderer, 240 * sc, H * sc);
  // Only the size of the fitted place is used, so the window is not moved here. Scale 3 with the
  // bar asks for 720x780, less on a small display.
  if (window && !s.config.fullscreen && window_scale > 0) {
    const WindowPlace fitted = place_new_window(240 * window_scale, H * window_scale);
    SDL_SetWindowSize(window, fitted.w, fitted.h);
  }
}

bool write_ppm_dump(const HostConfig& config, const FrameBuffers& frames, const std::string& path,
                    int32_t window_scale, int32_t hd_scale) {
  const int32_t H = config.show_softkey_bar ? 260 : 240;
  std::string data;
  // Red, green, blue in PPM's byte order with alpha dropped: 0xFF102030 becomes 10 20 30 in hex.
  auto put = [&](uint32_t p) {
    data += static_cast<char>((p >> 16) & 0xFF);
    data += static_cast<char>((p >> 8) & 0xFF);
    data += static_cast<char>(p & 0xFF);
  };
  int32_t g;
  // The 1x picture is enlarged by repeating each pixel and row g times; the HD picture is written
  // at its own size and ignores window_scale.
  if (!config.hd_font_mode || frames.hd_overlay.empty()) {
    g = std::max(1, window_scale);
    for (int y = 0; y < H; ++y)
      for (int r = 0; r < g; ++r)
        for (int x = 0; x < 240; ++x)
          for (int c = 0; c < g; ++c) put(frames.overlay[static_cast<size_t>(y * 240 + x)]);
  } else {
    g = std::clamp(hd_scale, 2, 4);
    // Rows run from the top, so stopping early drops the bar: at scale 2 without it, 480 * 480 =
    // 230400 pixels are written.
    const size_t n = std::min(frames.hd_overlay.size(), static_cast<size_t>(240 * g) * static_cast<size_t>(H * g));
    for (size_t i = 0; i < n; ++i) put(frames.hd_overlay[i]);
  }
  const std::string header = "P6\n" + std::to_string(240 * g) + " " + std::to_string(H * g) + "\n255\n";
  // Replaced as every file the programs write: a FIFO or a device at the
  // path is left as it is (never waited on, never written), said once.
  errno = 0;
  if (platform::write_file_atomic(path, header + data, false)) return true;
  // errno was cleared before the write, so a failure that sets none is reported as EIO rather than
  // as a stale error.
  report_unwritable_save(path, errno != 0 ? errno : EIO, "picture file");
  return false;
}

}  // namespace tovra
