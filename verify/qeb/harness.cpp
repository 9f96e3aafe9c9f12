// The frame of the online battle suite run: entry, the order of the suites,
// the live-match block around the suites that play over the loopback relay,
// the restore of the single-player state and the verdict.
#include <cstdio>
#include <exception>
#include <memory>

#include "games/qeb/statics.h"
#include "pvp/common/run_mode.h"
#include "runtime/self_test_run.h"
#include "platform/platform.h"
#include "pvp/qeb/driver.h"
#include "runtime/java_exception.h"
#include "runtime/seeded_faults.h"
#include "verify/common/assists_off.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;

namespace {

// A suite whose exception escapes every guard inside it costs one failure
// under the suite's name; the run goes on with the next suite.
template <typename Body>
void run_suite_guarded(const SuiteContext& ctx, const char* tag, Body body) {
  try {
    body();
  } catch (const tovra::JavaException& e) {
    report_pvp_test_failure(ctx, tag, uncaught_java_exception_message(e, pvp_match().combat.combat_turn));
  } catch (const std::exception& e) {
    report_pvp_test_failure(ctx, tag, std::string("Exception: ") + e.what());
  } catch (...) {
    report_pvp_test_failure(ctx, tag, "Unknown exception");
  }
}

// A suite outside the run's narrowing (TOVRA_SELF_TEST_SUITES) is skipped.
template <typename Body>
void run_selected_suite(const SuiteContext& ctx, const char* tag, Body body) {
  if (tovra::self_test_suite_selected(tag)) run_suite_guarded(ctx, tag, body);
}

void run_live_block(const SuiteContext& ctx) {
  tovra::LoopbackRelay relay;
  if (!relay.start()) {
    report_pvp_test_failure(ctx, "SuiteF1-LoopbackStart", "Failed to start local loopback PvP relay");
    relay.stop();
    return;
  }
  {
    auto guest = std::make_unique<tovra::PvpSession>();
    scope_clear_selftest_flag no_suites;
    scope_hold_session_flag single_game;
    FighterBuild guest_build;
    guest_build.name = "F1_P1";
    LiveBlock live{relay, *guest, guest_build};
    run_selected_suite(ctx, "SuiteF1", [&] { run_suite_f1(ctx, live); });
    run_selected_suite(ctx, "SuiteF2", [&] { run_suite_f2(ctx, live); });
    run_selected_suite(ctx, "SuiteF3", [&] { run_suite_f3(ctx, live); });
  }
  tovra::pvp::set_suites_driving(true);
  relay.stop();
}

}  // namespace

int run_pvp_self_tests(DojaRuntime& rt, int32_t canvas) {
  std::printf("[PvP SELF-TEST] Starting comprehensive QeB PvP verification suite...\n");
  std::fflush(stdout);
  // Online play keeps the assists off; so do its suites, the live block's
  // matches (run with the self-test flag cleared) included.
  tovra::verify::scope_assists_off assists_off(rt);
  auto checkpoint = std::make_unique<RuntimeCheckpoint>();
  auto statics = std::make_unique<StaticsSnapshot>();
  int failures = 0;
  SuiteContext ctx{rt, *checkpoint, *statics, canvas, FailureReporter{&failures}};
  // The capture itself can fail on a broken heap; that is a failed run too.
  run_suite_guarded(ctx, "SuiteSetup", [&] {
    tovra::pvp::capture_runtime_checkpoint(rt, *checkpoint);
    capture_game_statics(*statics);
    setup_test_match(ctx, 400, 400, 0, 0, 1);
  });

  run_selected_suite(ctx, "SuiteA", [&] { run_suite_a(ctx); });
  run_selected_suite(ctx, "SuiteB", [&] { run_suite_b(ctx); });
  run_selected_suite(ctx, "SuiteC", [&] {
    if (tovra::seeded_fault("suite-throw")) throw tovra::JavaException(1, "seeded", 0, 0);
    run_suite_c(ctx);
  });
  run_selected_suite(ctx, "SuiteD", [&] { run_suite_d(ctx); });
  run_selected_suite(ctx, "SuiteE", [&] { run_suite_e(ctx); });
  if (tovra::self_test_suite_selected("SuiteF1") || tovra::self_test_suite_selected("SuiteF2") ||
      tovra::self_test_suite_selected("SuiteF3"))
    run_suite_guarded(ctx, "SuiteF1", [&] { run_live_block(ctx); });
  run_selected_suite(ctx, "SuiteG", [&] { run_suite_g(ctx); });
  rt.suppress_side_effects = 1;
  run_selected_suite(ctx, "SuiteH", [&] { run_suite_h(ctx); });

  run_suite_guarded(ctx, "SuiteRestore", [&] {
    tovra::pvp::restore_runtime_checkpoint(rt, *checkpoint);
    restore_game_statics(*statics);
    replace_match_record();
  });
  int result = 0;
  if (failures > 0) {
    std::fprintf(stderr, "[PvP SELF-TEST FAILED] Total failures: %d\n", failures);
    std::fflush(stderr);
    result = 1;
  } else {
    std::printf("[PvP SELF-TEST PASS] ALL SUITES PASSED (0 failures)!\n");
    std::fflush(stdout);
  }
  return result;
}

namespace {

int suites_entry(DojaRuntime& rt, int32_t canvas) {
  // The faults are read only here, inside a battle-suite run.
  tovra::arm_seeded_faults(tovra::platform::env_var("TOVRA_SELF_TEST_FAULT"));
  tovra::select_self_test_suites(tovra::platform::env_var("TOVRA_SELF_TEST_SUITES"));
  return run_pvp_self_tests(rt, canvas);
}

}  // namespace

void install_pvp_suites() { pvp_self_test_suites = &suites_entry; }

}  // namespace qeb::QEB_NS::verify
