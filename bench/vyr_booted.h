// The second game started on a generated cartridge for the benchmarks, in
// the build the including program is compiled for (VYR_BUILD_EN): the
// runtime and the canvas as the main loop's set-up leaves them.
#pragma once
#include <cstdint>
#include <string>

#include "games/common/jlib.h"
#include "games/vyr/build.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/shell/main_loop.h"
#include "games/vyr/statics.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"

namespace bench {

// Boots the game from the build's asset folder `assets` (holding bin/VyR.jar
// and sp/VyR.sp), its save at `sav`; returns the canvas.
inline int32_t boot_vyr_game(tovra::DojaRuntime& rt, const std::string& assets, const std::string& sav) {
  using namespace vyr::VYR_NS;
  rt.jar_path = assets + "/bin/VyR.jar";
  rt.sp_path = assets + "/sp/VyR.sp";
  rt.sav_path = sav;
  tovra::platform::read_file(rt.sp_path, rt.scratchpad);
  rt.fast_forward = 1;
  rt.key_override = 1;
  tovra::create_standard_objects(rt);
  restore_game_statics(tovra::StaticsSnapshot(kStaticSlotCount, 0));
  HvCanvas::clinit(rt);
  HvCanvas::SysLoad(rt);
  const int32_t cv = tovra::new_object(rt, vyr::kClass_HvCanvas, vyr::kFields_HvCanvas, 0);
  HvCanvas::init(rt, cv);
  HvCanvas::SoundLoad(rt, cv);
  HvCanvas::mld(rt, cv);
  main_loop::setup(rt, cv);
  return cv;
}

}  // namespace bench
