// The second game's assist suite: inside a running build, every assist
// option changes the game exactly where it should, and no option acts during
// an online battle. The first failed check ends the run.
#include "games/vyr/build.h"

#include <cstdio>
#include <string>

#include "assist/vyr/binding.h"
#include "games/vyr/hooks.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "host/config/host_settings.h"
#include "pvp/common/run_mode.h"
#include "runtime/self_test_run.h"
#include "runtime/doja_runtime.h"
#include "runtime/self_test_fault.h"
#include "verify/common/suite_guard.h"
#include "verify/vyr/assist_suite_run.h"
#include "verify/vyr/install.h"

namespace vyr::VYR_NS::verify {

void run_autosave_suite(tovra::DojaRuntime& rt, int32_t canvas);

namespace {

using tovra::DojaRuntime;
using Hooks = assist_binding::Hooks;

constexpr const char* kFailTag = "[AssistSelfTest FAIL] ";

void assist_test_check(DojaRuntime& rt, bool ok, const char* text);

void load_battle_images(DojaRuntime& rt, int32_t) { HvCanvas::ImgLoad(rt, 0); }
void clear_buster_statics() { sf_app_HvCanvas_ata_add = 0; }
void native_buster_checks(DojaRuntime&, int32_t, int32_t) {}

void clear_hit_statics() {
  sf_app_Delv_muteki_cnt = 0;
  sf_app_Delv_barrier_hp = 0;
  sf_app_HvCanvas_soul_form = 0;
  sf_app_Delv_foot_jou = 0;
  sf_app_HvCanvas_end_cnt = 0;
}

void get_item(DojaRuntime& rt, int32_t, int32_t zenny) { HvCanvas::GetItem(rt, 1, 0, zenny); }
int32_t map_tiles() { return sf_app_HvCanvas_map_dat; }
int32_t& warp_flag() { return sf_app_HvCanvas_warp_flg; }
// The second game keeps no ranked runs.
void ranking_checks(DojaRuntime&, int32_t) {}

#include "verify/common/assist_checks.inc"

void assist_test_check(DojaRuntime& rt, bool ok, const char* text) {
  if (ok) return;
  g_user.put_back();
  fail_suite_run(rt, kFailTag, text);
}

void run_assist_suite(DojaRuntime& rt, int32_t canvas) {
  if (!begin_assist_suite(rt)) return;
  tovra::verify::guard_suite_checks([&] { checks(rt, canvas); }, [&](const std::string& text) {
    g_user.put_back();
    fail_suite_run(rt, kFailTag, text);
  });
  g_user.put_back();
  std::printf("[AssistSelfTest] ALL CHECKS PASSED!\n");
  tovra::finish_self_test(rt, 0);
}

}  // namespace

void install_self_test_suites() {
  hooks.assist_self_test = run_assist_suite;
  hooks.autosave_self_test = run_autosave_suite;
}

}  // namespace vyr::VYR_NS::verify
