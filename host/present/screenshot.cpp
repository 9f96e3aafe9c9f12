// F12's screenshot: the canvas with its text layer written as a BMP file.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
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

// A screenshot's path: in the data folder when there is one, else in the
// working folder.
std::string screenshot_path(const std::string& data_dir, const std::string& name) {
  if (data_dir.empty()) return name;
  return data_dir.back() == '/' ? data_dir + name : data_dir + "/" + name;
}

// "screenshot_<digits>.bmp", the first name a screenshot tries, which its
// temporary is named after.
bool screenshot_first_name(std::string_view name) {
  constexpr std::string_view kStem = "screenshot_", kExtension = ".bmp";
  if (name.size() <= kStem.size() + kExtension.size() || name.substr(0, kStem.size()) != kStem ||
      name.substr(name.size() - kExtension.size()) != kExtension)
    return false;
  const std::string_view digits = name.substr(kStem.size(), name.size() - kStem.size() - kExtension.size());
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

void remove_killed_screenshot_temporaries(const std::string& data_dir) {
  namespace fs = std::filesystem;
  const fs::path folder = data_dir.empty() ? fs::path(".") : fs::path(data_dir);
  std::set<std::string> pictures;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const size_t tmp = name.rfind(".tmp");
    if (tmp != std::string::npos && screenshot_first_name(std::string_view(name).substr(0, tmp)))
      pictures.insert(name.substr(0, tmp));
  }
  // Each picture's copies as every writer's are told: by the lock a live writer holds.
  for (const std::string& picture : pictures) platform::remove_killed_temporaries(screenshot_path(data_dir, picture));
}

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
  const std::string path = screenshot_path(s.config.data_dir, name);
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
