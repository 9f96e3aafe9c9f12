// The host overlay composed for every presented frame: the game picture with
// its text layer flattened, the soft-key bar and a notice, at 1x and at the
// HD scales; and the settings menu drawn over it.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/config/host_settings.h"
#include "host/menus/settings_menu.h"
#include "host/present/overlay.h"
#include "host/shell/frame_picture.h"

using namespace tovra;

namespace {

struct Frame {
  std::vector<uint32_t> canvas = std::vector<uint32_t>(240 * 240);
  std::vector<uint32_t> text = std::vector<uint32_t>(240 * 240, 0);
  std::vector<uint32_t> hd;
  explicit Frame(int s) : hd(static_cast<size_t>(240 * s) * static_cast<size_t>(240 * s), 0) {
    for (size_t i = 0; i < canvas.size(); ++i) canvas[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    for (size_t i = 0; i < text.size(); i += 5) text[i] = 0x80FFFFFFu;
    for (size_t i = 0; i < hd.size(); i += 5) hd[i] = 0xC0FFFFFFu;
  }
};

void BM_ComposeOverlay(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const bool menu = state.range(1) != 0;
  HostSettings& s = host_settings();
  s.config.config_path = "/nonexistent-dir/controls.cfg";
  s.config.hd_font_mode = scale > 1;
  Frame f(scale > 1 ? scale : 2);
  if (menu) reset_menu_state(s, false);
  else s.menu.open = false;
  for (auto _ : state) {
    s.overlay.set_notice("notice", 90);
    compose_overlay(f.canvas.data(), f.text.data(), s.config.hd_font_mode ? f.hd.data() : nullptr,
                    scale > 1 ? scale : 3, 0x200000, true, false);
    benchmark::DoNotOptimize(s.frames.overlay.data());
    benchmark::DoNotOptimize(s.frames.hd_overlay.data());
  }
  state.SetLabel(std::string(scale > 1 ? "HD x" + std::to_string(scale) : "1x") + (menu ? " with menu" : ""));
}
BENCHMARK(BM_ComposeOverlay)->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({4, 0})->Args({1, 1})->Args({3, 1});

}  // namespace
