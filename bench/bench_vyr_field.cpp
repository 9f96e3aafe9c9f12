// A frame of the second game's net map while walking, as the main loop runs
// it (the screen locked, the scene, the margins, the unlock and the frame
// end): HvCanvas.NetMain with a direction held, over the generated
// cartridge's map 0, turning at the walls, in the EN build, whose animated
// background makes it the dearer of the two builds. The game's frame is
// 62 ms; the goal is at most 1/100 of it (620 us) of CPU a frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/vyr_booted.h"
#include "games/common/jlib.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/shell/main_loop.h"
#include "games/vyr/statics.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"

namespace {

std::string cartridge() { return std::string(TOVRA_BINARY_DIR) + "/cartridges/vyr/installed/assets/VyR"; }

// The booted game on map 0, walking right and left in turn.
void BM_NetMainWalkingEn(benchmark::State& state) {
  using namespace vyr::en;
  tovra::DojaRuntime rt;
  const std::string tmp = tovra::platform::make_private_temp_dir("vyrbench");
  const int32_t cv = bench::boot_vyr_game(rt, cartridge(), tmp + "/VyR.sp.sav");
  sf_app_HvCanvas_map_no = 0;
  HvCanvas::MapLoad(rt, cv, 0, 0);
  sf_app_HvCanvas_scene = 3;
  sf_app_HvCanvas_ivent_flg = -1;
  sf_app_HvCanvas_warp_flg = 2; // stays disarmed: the walk never warps
  sf_app_HvCanvas_enc_max = 1 << 30;
  sf_app_HvCanvas_map_y = 4 * 30 + 8;
  int32_t held = 1 << 18;
  main_loop::FrameClock clock;
  for (auto _ : state) {
    const int32_t x = sf_app_HvCanvas_map_x;
    rt.key_override_bits = held;
    sf_app_HvCanvas_key_press = 0;
    main_loop::run_frame(rt, cv, clock);
    if (sf_app_HvCanvas_map_x == x) held = held == 1 << 18 ? 1 << 16 : 1 << 18;
  }
  tovra::platform::remove_tree(tmp);
}
BENCHMARK(BM_NetMainWalkingEn)->Unit(benchmark::kMicrosecond);

}  // namespace
