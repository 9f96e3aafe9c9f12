// The assist suite: inside a running build, every assist option changes the
// game exactly where it should, a boosted ranking run is not ranked, and no
// option acts during an online battle. The first failed check ends the run.
#include "games/qeb/build.h"

#include <cstdio>
#include <string>

#include "assist/common/ranking_taint.h"
#include "assist/qeb/binding.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "host/config/host_settings.h"
#include "pvp/common/run_mode.h"
#include "runtime/self_test_run.h"
#include "runtime/doja_runtime.h"
#include "runtime/self_test_fault.h"
#include "verify/common/suite_guard.h"
#include "verify/qeb/install.h"
#include "verify/qeb/suite_end.h"

namespace qeb::QEB_NS::assist_testing {
tovra::assist::RankingTaint& ranking_taint();
}  // namespace qeb::QEB_NS::assist_testing

namespace qeb::QEB_NS::verify {

void run_autosave_suite(tovra::DojaRuntime& rt, int32_t canvas);

namespace {

using tovra::DojaRuntime;
using Hooks = assist_binding::Hooks;

// Declared ahead of its body because the checks above fail call it, while the body itself needs
// fail.
void assist_test_check(DojaRuntime& rt, bool ok, const char* text);

void load_battle_images(DojaRuntime& rt, int32_t canvas) { HvCanvas::ImgLoad(rt, canvas, 0); }

void clear_buster_statics() {
  sf_app_HvCanvas_rank_run = 0;
#if QEB_BUILD_EN
  sf_app_HvCanvas_bas_max_flg = 0;
#endif
}

// The EN build's own full-power flag is not multiplied again on top of the
// assist's.
void native_buster_checks(DojaRuntime& rt, int32_t atk0, int32_t base) {
#if QEB_BUILD_EN
  sf_app_HvCanvas_bas_max_flg = 1;
  // The multiplier must show once in field 10: a base of 3 has to give 750 here, flag set or not.
  HvCanvas::AtaSet(rt, atk0, 0, 2, 1, 0, 0);
  // Cleared before the check, because a failed check does not return and would leave the flag set.
  sf_app_HvCanvas_bas_max_flg = 0;
  assist_test_check(rt, *tovra::field_i32(rt, atk0, 10) == base * 250,
                    "EN native bas_max_flg does not double-multiply with buster_mult=250");
#else
  (void)rt, (void)atk0, (void)base;
#endif
}

void clear_hit_statics() {
  sf_app_Delv_muteki = 0;
  sf_app_Delv_elem = 0;
  sf_app_Delv_panel_jou = 0;
  sf_app_Delv_bari = 0;
  sf_app_HvCanvas_win_cnt = 0;
}

void get_item(DojaRuntime& rt, int32_t canvas, int32_t zenny) { HvCanvas::GetItem(rt, canvas, 1, 0, zenny); }
int32_t map_tiles() { return sf_app_HvCanvas_map_tile; }
// Returns a reference, so a caller can set the flag as well as read it.
int32_t& warp_flag() { return sf_app_HvCanvas_warp_st; }

// A boosted ranking run is not ranked, and the taint ends with the run.
void ranking_checks(DojaRuntime& rt, int32_t canvas) {
  tovra::AssistSettings& a = tovra::get_assist_settings(rt);
  auto check = [&rt](bool ok, const char* text) { assist_test_check(rt, ok, text); };
  tovra::assist::RankingTaint& taint = assist_testing::ranking_taint();
  // The taint record outlives a single check, so it is put into a known state by hand before the
  // first frame update.
  taint.latch = false;
  taint.last_scene = 3;
  taint.last_rank = 0;
  a.buster_mult = 1;
  a.damage_taken_pct = 100;
  a.zenny_rate_pct = 500;
  a.run_speed_pct = 200;
  sf_app_HvCanvas_scene = 9;
  sf_app_HvCanvas_rank_run = 0;
  assist_frame_update(rt, canvas);
  // Both intercepts are called before the check; inside one condition, a true first result would
  // skip the second call.
  const bool record = assist_intercept_rank_record(rt);
  const bool upload = assist_intercept_rank_upload(rt);
  check(!record && !upload, "non-combat QoL cheats do not taint ranking");
  a.buster_mult = 100;
  sf_app_HvCanvas_rank_run = 1;
  assist_frame_update(rt, canvas);
  check(assist_ranking_tainted(rt), "buster_mult=100 taints active ranking run");
  // With the multiplier back at 1, a refusal after the next update can come only from the latch,
  // not from the current setting.
  a.buster_mult = 1;
  assist_frame_update(rt, canvas);
  const bool refused = assist_intercept_rank_record(rt);
  check(refused && HvCanvas::RankUp(rt) == -999, "ranking taint stays latched and RankUp() returns -999");
  sf_app_HvCanvas_rank_run = 0;
  sf_app_HvCanvas_scene = 3;
  // The latch is dropped by the frame update that sees the run over, so the check has to follow
  // this call.
  assist_frame_update(rt, canvas);
  check(!taint.latch, "leaving ranking clears taint latch");
}

#include "verify/common/assist_checks.inc"

// Does not return, which is what lets assist_test_check carry on only after a passed check. The
// put_back has to come before end_suite_run, since nothing after that call is reached.
[[noreturn]] void fail(DojaRuntime& rt, const std::string& text) {
  std::fprintf(stderr, "[AssistSelfTest FAIL] %s\n", text.c_str());
  g_user.put_back();
  end_suite_run(rt, false);
}

void assist_test_check(DojaRuntime& rt, bool ok, const char* text) {
  if (!ok) fail(rt, text);
}

// A false from begin_assist_suite leaves without running a check or ending the run. Otherwise the
// pass line is reached only when the checks ran to their end: an escaped exception goes to fail,
// which does not come back.
void run_assist_suite(DojaRuntime& rt, int32_t canvas) {
  if (!begin_assist_suite(rt)) return;
  tovra::verify::guard_suite_checks([&] { checks(rt, canvas); }, [&](const std::string& text) { fail(rt, text); });
  g_user.put_back();
  std::printf("[AssistSelfTest] ALL CHECKS PASSED!\n");
  end_suite_run(rt, true);
}

}  // namespace

// Only stores the two entry points in the hooks; no suite runs during this call.
void install_self_test_suites() {
  hooks.assist_self_test = run_assist_suite;
  hooks.autosave_self_test = run_autosave_suite;
}

}  // namespace qeb::QEB_NS::verify
