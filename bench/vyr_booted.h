// The second game started on a generated cartridge for the benchmarks, in
// the build the including program is compiled for (VYR_BUILD_EN): the
// runtime and the canvas as the main loop's set-up leaves them, or the steps
// before it for the benchmarks that time them or stop short of them.
#pragma once
#include <cstdint>
#include <string>

#include "bench/temp_cartridge.h"
#include "games/common/jlib.h"
#include "games/vyr/build.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/shell/main_loop.h"
#include "games/vyr/statics.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "tools/fixtures/vyr_cartridge.h"

namespace bench {

// The generated installed cartridge (both builds' asset folders under it),
// written once for the whole program.
inline const std::string& vyr_cartridge_dir() {
  static const TempCartridge cartridge("vyrbench", &tovra::fixtures::vyr_cartridge::write,
                                       tovra::fixtures::vyr_cartridge::Form::Installed);
  return cartridge.dir;
}

// The runtime's standard objects made and the game's statics at their start
// values: a world for the benchmarks that build the rest themselves.
inline void reset_vyr_game(tovra::DojaRuntime& rt) {
  tovra::create_standard_objects(rt);
  vyr::VYR_NS::restore_game_statics(tovra::StaticsSnapshot(vyr::VYR_NS::kStaticSlotCount, 0));
}

// The runtime on the build's asset folder `assets` (holding bin/VyR.jar and
// sp/VyR.sp, whose ScratchPad it reads), its save at `sav`, fast-forward,
// then reset_vyr_game.
inline void start_vyr_runtime(tovra::DojaRuntime& rt, const std::string& assets, const std::string& sav) {
  rt.jar_path = assets + "/bin/VyR.jar";
  rt.sp_path = assets + "/sp/VyR.sp";
  rt.sav_path = sav;
  tovra::platform::read_file(rt.sp_path, rt.scratchpad);
  rt.fast_forward = 1;
  reset_vyr_game(rt);
}

// The canvas's class set up, the system data loaded when `system_data`, the
// canvas made and initialised; returns it.
inline int32_t new_vyr_canvas(tovra::DojaRuntime& rt, bool system_data) {
  using namespace vyr::VYR_NS;
  HvCanvas::clinit(rt);
  if (system_data) HvCanvas::SysLoad(rt);
  const int32_t cv = tovra::new_object(rt, vyr::kClass_HvCanvas, vyr::kFields_HvCanvas, 0);
  HvCanvas::init(rt, cv);
  return cv;
}

// Boots the game from `assets` as start_vyr_runtime takes them, keys from
// the benchmark, through the sounds and the main loop's set-up; returns the
// canvas.
inline int32_t boot_vyr_game(tovra::DojaRuntime& rt, const std::string& assets, const std::string& sav) {
  using namespace vyr::VYR_NS;
  start_vyr_runtime(rt, assets, sav);
  rt.key_override = 1;
  const int32_t cv = new_vyr_canvas(rt, true);
  HvCanvas::SoundLoad(rt, cv);
  HvCanvas::mld(rt, cv);
  main_loop::setup(rt, cv);
  return cv;
}

}  // namespace bench
