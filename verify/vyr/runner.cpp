// The frame of the second game's online battle suite run: the start-of-run
// state, the base build and the probe chips, the suites in the order A to
// Q each under its guard, the verdict, and the start state put back on
// every way out.
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "games/vyr/vyr.h"
#include "host/config/host_settings.h"
#include "platform/platform.h"
#include "pvp/common/run_mode.h"
#include "pvp/vyr/driver.h"
#include "runtime/java_exception.h"
#include "runtime/seeded_faults.h"
#include "verify/vyr/suites.h"

namespace vyr::VYR_NS::verify {

using namespace vyr::VYR_NS::pvp;

namespace {

struct SuiteEntry {
  const char* name;
  char letter;
  SuiteFn suite;  // null while the suite is not built: it takes no part
};
const SuiteEntry kSuites[] = {
    {"SuiteA", 'A', &vyr_pvp_suite_a},          {"SuiteB", 'B', &vyr_pvp_suite_b}, {"SuiteC", 'C', &vyr_pvp_suite_c},
    {"SuiteD", 'D', &vyr_pvp_suite_d}, {"SuiteE", 'E', &vyr_pvp_suite_e}, {"SuiteF", 'F', &vyr_pvp_suite_f},
    {"SuiteG", 'G', &vyr_pvp_suite_g}, {"SuiteH", 'H', &vyr_pvp_suite_h},
    {"SuiteI", 'I', &vyr_pvp_suite_i},          {"SuiteJ", 'J', &vyr_pvp_suite_j}, {"SuiteK", 'K', &vyr_pvp_suite_k},
    {"SuiteL", 'L', &vyr_pvp_suite_l}, {"SuiteM", 'M', &vyr_pvp_suite_m}, {"SuiteN", 'N', &vyr_pvp_suite_n},
    {"SuiteO", 'O', &vyr_pvp_suite_o}, {"SuiteP", 'P', &vyr_pvp_suite_p}, {"SuiteQ", 'Q', &vyr_pvp_suite_q},
};

std::string java_exception_message(const tovra::JavaException& e) {
  return "JavaException ref=" + std::to_string(e.ref) + " where=" + (e.where ? e.where : "?") +
         " a=" + std::to_string(e.index);
}

// Runs `body`; whatever leaves it costs one failure under `tag`. False
// when something left it.
template <typename Body>
bool guarded(const Fixtures& f, const char* tag, Body body) {
  try {
    body();
    return true;
  } catch (const tovra::JavaException& e) {
    report_self_test_failure(f, tag, java_exception_message(e));
  } catch (const std::exception& e) {
    report_self_test_failure(f, tag, std::string("std::exception: ") + e.what());
  } catch (...) {
    report_self_test_failure(f, tag, "unknown exception");
  }
  return false;
}

// The user's assist settings are kept aside for the run, which plays with
// the defaults (no Buster multiplier, full damage), and put back on every
// way out. Only the record in memory changes: controls.cfg is never written.
class scope_default_assists {
 public:
  explicit scope_default_assists(DojaRuntime& rt) : live_(tovra::get_assist_settings(rt)), saved_(live_) {
    live_.reset();
    live_.buster_mult = 1;
    live_.damage_taken_pct = 100;
  }
  ~scope_default_assists() { live_ = saved_; }
  scope_default_assists(const scope_default_assists&) = delete;
  scope_default_assists& operator=(const scope_default_assists&) = delete;

 private:
  tovra::AssistSettings& live_;
  tovra::AssistSettings saved_;
};

// The restore step, once, whichever way the runner is left; the runtime's
// battle-suite flag set again after it.
class scope_restore_run {
 public:
  scope_restore_run(DojaRuntime& rt, const RuntimeCheckpoint& checkpoint, const StaticsSnapshot& statics)
      : rt_(rt), checkpoint_(checkpoint), statics_(statics) {}
  ~scope_restore_run() {
    if (armed_) {
      try {
        restore_state_after_vyr_self_tests(rt_, checkpoint_, statics_);
      } catch (...) {
        // The process ends right after the run; nothing more can be done.
        std::fprintf(stderr, "[PvP SELF-TEST] the single-player state could not be put back\n");
      }
    }
    tovra::pvp::set_suites_driving(true);
  }
  void arm() { armed_ = true; }
  scope_restore_run(const scope_restore_run&) = delete;
  scope_restore_run& operator=(const scope_restore_run&) = delete;

 private:
  DojaRuntime& rt_;
  const RuntimeCheckpoint& checkpoint_;
  const StaticsSnapshot& statics_;
  bool armed_ = false;
};

}  // namespace

void run_vyr_pvp_suite(const Fixtures& f, const char* name, SuiteFn suite) {
  guarded(f, name, [&] {
    if (tovra::seeded_fault("suite-throw")) throw tovra::JavaException(1, "seeded", 7, 0);
    if (tovra::seeded_fault("suite-throw-std")) throw std::runtime_error("seeded");
    suite(f);
  });
}

int run_vyr_pvp_self_tests(DojaRuntime& rt, int32_t canvas) {
  tovra::pvp::set_suites_driving(false);
  std::printf("[PvP SELF-TEST] VyR Suites A-N starting...\n");
  std::fflush(stdout);
  scope_default_assists assists(rt);
  auto checkpoint = std::make_unique<RuntimeCheckpoint>();
  auto statics = std::make_unique<StaticsSnapshot>();
  auto base = std::make_unique<FighterBuild>();
  int32_t failures = 0;
  Fixtures f{rt, canvas, &failures, *checkpoint, *statics, *base, ProbeChips{}};
  scope_restore_run restore(rt, *checkpoint, *statics);

  bool ready = guarded(f, "Init-Checkpoint", [&] {
    tovra::pvp::capture_runtime_checkpoint(rt, *checkpoint);
    capture_game_statics(*statics);
  });
  if (ready) restore.arm();
  FighterBuild extracted;
  ready = ready && guarded(f, "Init-ExtractBuild", [&] {
    extracted = extract_local_vyr_build(rt, canvas);
    if (tovra::seeded_fault("extract-no-v2")) extracted.has_vyr_v2 = false;
  });
  if (ready && !extracted.has_vyr_v2) {
    // The run's own check: without it no suite can build a fighter.
    report_self_test_failure(f, "Init-ExtractBuild", "extract_local_vyr_build did not set has_vyr_v2");
    return 1;
  }
  ready = ready && guarded(f, "Init-ExtractBuild", [&] { *base = sanitize_vyr_build(rt, extracted); });
  ready = ready && guarded(f, "Init-FindProbeChips", [&] { f.probes = find_probe_chips(rt); });

  if (ready) {
    for (const SuiteEntry& s : kSuites) {
      if (s.suite == nullptr || !tovra::self_test_suite_selected(s.name)) continue;
      run_vyr_pvp_suite(f, s.name, s.suite);
      std::printf("[PvP SELF-TEST] Suite %c complete (failures=%d)\n", s.letter, failures);
      std::fflush(stdout);
    }
  }
  if (failures == 0) {
    std::printf("[PvP SELF-TEST PASS] VyR Suites A-Q passed (0 failures).\n");
    std::fflush(stdout);
    return 0;
  }
  std::fprintf(stderr, "[PvP SELF-TEST FAIL] VyR Suites A-Q failed (failures=%d).\n", failures);
  std::fflush(stderr);
  return 1;
}

namespace {

int suites_entry(DojaRuntime& rt, int32_t canvas) {
  // The faults and the narrowing are read only here, inside a battle-suite run.
  tovra::arm_seeded_faults(tovra::platform::env_var("TOVRA_SELF_TEST_FAULT"));
  tovra::select_self_test_suites(tovra::platform::env_var("TOVRA_SELF_TEST_SUITES"));
  return run_vyr_pvp_self_tests(rt, canvas);
}

}  // namespace

void install_pvp_suites() { pvp_self_test_suites = &suites_entry; }

}  // namespace vyr::VYR_NS::verify
