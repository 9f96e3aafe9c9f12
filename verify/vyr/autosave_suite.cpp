// The second game's autosave suite: the dual-slot save inside a running
// build. The manual slot is the game's own save record (Save(0)), the auto
// slot the .autosave file that the autosave tick writes at safe moments.
// When one is and is not taken, what it records, that the two slots never
// overwrite each other, that either loads back into the game, and that a
// damaged .autosave is rejected. The program runs it on scratch copies of
// the save files only.
#include "games/vyr/build.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "assist/vyr/autosave.h"
#include "games/vyr/hooks.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "host/config/host_settings.h"
#include "pvp/common/run_mode.h"
#include "runtime/self_test_run.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/io/save_slots.h"
#include "runtime/self_test_fault.h"
#include "verify/common/suite_guard.h"

namespace vyr::VYR_NS::verify {

void run_autosave_suite(tovra::DojaRuntime& rt, int32_t canvas);

namespace {

using tovra::DojaRuntime;
using tovra::SaveSlotSummary;

void invoke_native_save(DojaRuntime& rt, int32_t canvas) { HvCanvas::Save(rt, canvas, 0); }

// The statics that the safe-point gate tests, each in its passing state,
// with the story progress of a game under way.
void clear_autosave_gates() {
  sf_app_HvCanvas_ivent_flg = -1;
  sf_app_HvCanvas_mes_no = 0;
  sf_app_HvCanvas_over_flg = 0;
  sf_app_HvCanvas_warp_cnt = 0;
  sf_app_HvCanvas_mes_mode = 0;
  sf_app_HvCanvas_fill_cnt = 0;
  sf_app_HvCanvas_wipe_cnt = 0;
  sf_app_HvCanvas_load_cnt = 0;
  sf_app_HvCanvas_wipe_mode = 0;
  sf_app_HvCanvas_warp_flg = 0;
  sf_app_HvCanvas_upd_st = 1;
  sf_app_HvCanvas_episode_no = 2;
  sf_app_HvCanvas_mes_cnt = 0;
}

// The Viruruduri music at 7; a Real World gate left set does not hold up
// the Viruruduri.
void set_jack_in_statics() {
  sf_app_HvCanvas_load_cnt = 1;
  sf_app_HvCanvas_net_bgm = 7;
}

void load_new_game_world(DojaRuntime& rt, int32_t canvas) {
  HvCanvas::ImgLoad(rt, 0);
  HvCanvas::MoveCntSet(rt, canvas);
  HvCanvas::MapLoad(rt, canvas, 0, 0);
}

#include "verify/common/autosave_checks.inc"

}  // namespace

void run_autosave_suite(DojaRuntime& rt, int32_t canvas) { run_autosave_checks(rt, canvas); }

}  // namespace vyr::VYR_NS::verify
