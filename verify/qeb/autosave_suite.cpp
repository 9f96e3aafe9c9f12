// The autosave suite: the dual-slot save inside a running build. The manual
// slot is the game's own save record (Save(0)), the auto slot the .autosave
// file that the autosave tick writes at safe moments. When one is and is not
// taken, what it records, that the two slots never overwrite each other, that
// either loads back into the game, and that a damaged .autosave is rejected.
// The program runs it on scratch copies of the save files only.
#include "games/qeb/build.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "assist/qeb/autosave.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "host/config/host_settings.h"
#include "pvp/common/run_mode.h"
#include "runtime/self_test_run.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/self_test_fault.h"
#include "runtime/io/save_slots.h"
#include "verify/common/suite_guard.h"

namespace qeb::QEB_NS::verify {

void run_autosave_suite(tovra::DojaRuntime& rt, int32_t canvas);

namespace {

using tovra::DojaRuntime;
using tovra::SaveSlotSummary;

void invoke_native_save(DojaRuntime& rt, int32_t canvas) { HvCanvas::Save(rt, canvas, 0); }

// The statics that the safe-point gate and the field modes read, quiet.
void clear_autosave_gates() {
  sf_app_HvCanvas_ivent_flg = -1;
  sf_app_HvCanvas_mes_no = 0;
  sf_app_HvCanvas_over_flg = 0;
  sf_app_HvCanvas_warp_cnt = 0;
  sf_app_HvCanvas_mes_flg = 0;
  sf_app_HvCanvas_mes_cnt = 0;
  sf_app_HvCanvas_wipe_cnt = 0;
  sf_app_HvCanvas_warp_wait = 0;
  sf_app_HvCanvas_machi_w1 = 0;
  sf_app_HvCanvas_machi_w2 = 0;
  sf_app_HvCanvas_machi_cnt = 0;
  if (sf_app_HvCanvas_chap_st < 0) sf_app_HvCanvas_chap_st = 0;
}

void set_jack_in_statics() { sf_app_HvCanvas_area_bgm = 7; }

void load_new_game_world(DojaRuntime& rt, int32_t canvas) {
  HvCanvas::ImgLoad(rt, canvas, 0);
  HvCanvas::MoveCntSet(rt, canvas);
  HvCanvas::MapLoad(rt, canvas, 0, 0);
}

#include "verify/common/autosave_checks.inc"

}  // namespace

void run_autosave_suite(DojaRuntime& rt, int32_t canvas) { run_autosave_checks(rt, canvas); }

}  // namespace qeb::QEB_NS::verify
