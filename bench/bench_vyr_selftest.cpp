// The second game's online battle suites against the game time they
// simulate: every combat tick and every engine frame they run counts one
// game frame (62 ms). Each built suite on its own, then the whole run as
// --pvp-self-test makes it; the counter "share" is wall time over game time
// (the goal for the whole run is at most 0.1). Every timed run starts from
// the state the game booted into, as the program's run does, on the
// suites' cartridge form; a run in which a suite fails is reported as an
// error and makes the program exit non-zero, so no share comes from a
// failing run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/vyr_booted.h"
#include "games/vyr/vyr.h"
#include "host/shell/game_host.h"
#include "pvp/common/run_mode.h"
#include "pvp/vyr/driver.h"
#include "verify/vyr/suites.h"

namespace {

namespace v = vyr::jp::verify;
namespace vp = vyr::jp::pvp;

constexpr double kFrameMs = static_cast<double>(vyr::jp::main_loop::kFramePeriodMs);

// What each suite plays: Suite C two damage runs of 96 ticks, the straight
// run of 24 and the rolled-back run of 24 with its re-runs of 10 and 14;
// Suite G none; Suite H four engine frames and one combat frame drawn;
// Suite N three uses of the gauge chip, each until its freeze has run out
// on the suites' cartridge (51 ticks) and one tick with a soft key, and its
// stacked counter freeze, straight (112 ticks) and rolled back (112 and
// the 11 re-run); Suite P one tick and its sweep (timed on its own too, as
// the ticks it plays); Suite A draws without a tick. The others as counted
// on the suites' cartridge: B its chip sweeps; D the Trance and Soul
// cases; E the stacked freeze until it unwinds and the two traps' 40 ticks
// each; F its search for a field-object chip (a use and up to 48 ticks a
// chip, up to chip 185), the ownership run and the direct use; I the ticks
// until an in-between frame shows, from both views; J the engine frames
// from the handshake to the first commit; K its grabs, counters, panel
// returns (550 ticks each), Navi counters and summons; L the chip
// selections; M the charge cases; Q the invisibility cases.
constexpr uint64_t kSuiteAFrames = 0;
constexpr uint64_t kSuiteBFrames = 40484;
constexpr uint64_t kSuiteCFrames = 2 * 96 + 24 + 24 + 10 + 14;
constexpr uint64_t kSuiteDFrames = 102;
constexpr uint64_t kSuiteEFrames = 277;
constexpr uint64_t kSuiteFFrames = 6840;
constexpr uint64_t kSuiteGFrames = 0;
constexpr uint64_t kSuiteHFrames = 5;
constexpr uint64_t kSuiteIFrames = 16;
constexpr uint64_t kSuiteJFrames = 36;
constexpr uint64_t kSuiteKFrames = 5768;
constexpr uint64_t kSuiteLFrames = 280;
constexpr uint64_t kSuiteMFrames = 346;
constexpr uint64_t kSuiteNFrames = 3 * (51 + 1) + 112 + 112 + 11;
constexpr uint64_t kSuiteOFrames = 0;
constexpr uint64_t kSuitePSweepFrames = 663;
constexpr uint64_t kSuitePFrames = 1 + kSuitePSweepFrames;
constexpr uint64_t kSuiteQFrames = 12247;
constexpr uint64_t kWholeRunFrames = kSuiteAFrames + kSuiteBFrames + kSuiteCFrames + kSuiteDFrames + kSuiteEFrames +
                                     kSuiteFFrames + kSuiteGFrames + kSuiteHFrames + kSuiteIFrames + kSuiteJFrames +
                                     kSuiteKFrames + kSuiteLFrames + kSuiteMFrames + kSuiteNFrames + kSuiteOFrames +
                                     kSuitePFrames + kSuiteQFrames;

struct SuiteRun {
  tovra::DojaRuntime rt;
  int32_t canvas = 0;
  std::string dir;
  tovra::pvp::RuntimeCheckpoint checkpoint;
  tovra::StaticsSnapshot statics;
  tovra::FighterBuild base;
  int32_t failures = 0;
  std::unique_ptr<v::Fixtures> f;
  SuiteRun() {
    rt.headless = 1;
    dir = tovra::platform::make_private_temp_dir("benchvyrselftest");
    canvas = bench::boot_vyr_game(rt, std::string(TOVRA_BINARY_DIR) + "/cartridges/vyr/suites/assets/VyR_jp",
                                  dir + "/VyR.sp.sav");
    // The program's host and keys: Suite J plays its custom screen through
    // the scripted keys that the host hands the game.
    rt.set_host(&tovra::game_host());
    rt.key_override = 0;
    tovra::pvp::capture_runtime_checkpoint(rt, checkpoint);
    vyr::jp::capture_game_statics(statics);
    base = vp::sanitize_vyr_build(rt, vp::extract_local_vyr_build(rt, canvas));
    f = std::make_unique<v::Fixtures>(v::Fixtures{rt, canvas, &failures, checkpoint, statics, base, {}});
    f->probes = v::find_probe_chips(rt);
  }
  ~SuiteRun() { tovra::platform::remove_tree(dir); }
  // The game as it booted, with no match, before each timed run, and the
  // battle-suite flag as the run has it at that point.
  void fresh(bool self_test_flag) {
    vp::restore_state_after_vyr_self_tests(rt, checkpoint, statics);
    tovra::pvp::set_suites_driving(self_test_flag);
  }
};

// Set by any timed run in which a suite failed: the program then ends with 1.
bool g_suite_failed = false;

SuiteRun& suite_run() {
  static SuiteRun run;
  return run;
}

// `body` plays and returns the game frames it played. A failure counted
// during an iteration ends the benchmark as an error.
template <typename Body>
void measure_played(benchmark::State& state, bool self_test_flag, Body body) {
  SuiteRun& r = suite_run();
  double wall_ms = 0, game_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    r.fresh(self_test_flag);
    r.failures = 0;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const uint64_t frames = body(r);
    wall_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    game_ms += static_cast<double>(frames) * kFrameMs;
    if (r.failures != 0) {
      g_suite_failed = true;
      state.SkipWithError("a suite failed (its failure lines are on standard error)");
      break;
    }
  }
  state.counters["game_ms"] = benchmark::Counter(game_ms, benchmark::Counter::kAvgIterations);
  state.counters["share"] = game_ms > 0 ? wall_ms / game_ms : 0;
}

// One suite as the run plays it: under the run's guard, with the
// battle-suite flag clear up to Suite J and set after it (Suite J sets it
// at its end).
void measure_suite(benchmark::State& state, uint64_t frames, const char* name, v::SuiteFn suite) {
  measure_played(state, name[5] > 'J', [&](SuiteRun& r) {
    v::run_vyr_pvp_suite(*r.f, name, suite);
    return frames;
  });
}

void BM_SuiteC(benchmark::State& state) { measure_suite(state, kSuiteCFrames, "SuiteC", &v::vyr_pvp_suite_c); }
BENCHMARK(BM_SuiteC)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SuiteE(benchmark::State& state) { measure_suite(state, kSuiteEFrames, "SuiteE", &v::vyr_pvp_suite_e); }
BENCHMARK(BM_SuiteE)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SuiteF(benchmark::State& state) { measure_suite(state, kSuiteFFrames, "SuiteF", &v::vyr_pvp_suite_f); }
BENCHMARK(BM_SuiteF)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SuiteG(benchmark::State& state) { measure_suite(state, kSuiteGFrames, "SuiteG", &v::vyr_pvp_suite_g); }
BENCHMARK(BM_SuiteG)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SuiteH(benchmark::State& state) { measure_suite(state, kSuiteHFrames, "SuiteH", &v::vyr_pvp_suite_h); }
BENCHMARK(BM_SuiteH)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SuiteK(benchmark::State& state) { measure_suite(state, kSuiteKFrames, "SuiteK", &v::vyr_pvp_suite_k); }
BENCHMARK(BM_SuiteK)->Unit(benchmark::kMillisecond)->Iterations(3);

// Suite P's sweep over the chips: the game time is the combat ticks it ran
// (the goal: at most 0.1 of it).
int64_t g_sweep_ticks = 0;
void sweep(const v::Fixtures& f) { g_sweep_ticks = v::vyr_pvp_suite_p_sweep(f); }
void BM_SuiteP_Sweep(benchmark::State& state) {
  measure_played(state, true, [](SuiteRun& r) {
    g_sweep_ticks = 0;
    v::run_vyr_pvp_suite(*r.f, "SuiteP", &sweep);
    return static_cast<uint64_t>(g_sweep_ticks);
  });
}
BENCHMARK(BM_SuiteP_Sweep)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole run as the program's switch enters it: the flag set, which the
// runner clears.
void BM_WholeRun(benchmark::State& state) {
  measure_played(state, true, [](SuiteRun& r) {
    r.failures += v::run_vyr_pvp_self_tests(r.rt, r.canvas);
    return kWholeRunFrames;
  });
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_suite_failed) std::fprintf(stderr, "bench_vyr_selftest: a suite failed; its share is not reported\n");
  return g_suite_failed ? 1 : 0;
}
