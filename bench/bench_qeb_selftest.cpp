// The first game's online battle suites against the game time they
// simulate: every combat tick and every engine frame counts 62 ms of play.
// Each suite on its own, then the whole run as --pvp-self-test makes it, on
// the cartridge form and with the pixel font the run has; the counter
// "share" is wall time over game time (the goal is at most 0.1; for the live
// Suites F1 and F2, at most 1/3). A suite that fails fails its benchmark, so
// that every share printed is a clean run's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/qeb_booted.h"
#include "host/shell/game_host.h"
#include "net/loopback_relay.h"
#include "pvp/qeb/driver.h"
#include "runtime/gfx/font_manager.h"
#include "verify/common/assists_off.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/suites.h"

namespace {

namespace v = qeb::jp::verify;
namespace qp = qeb::jp::pvp;

constexpr double kTickMs = 62.0;

// Suite C's ticks: 300 played, and each rollback's re-run of up to 20.
uint64_t suite_c_ticks() {
  uint64_t ticks = 300;
  for (uint32_t j = 5; j < 300; j += 6) {
    const uint32_t base = j / 60 * 60;
    ticks += std::min<uint32_t>(20, j - base);
  }
  return ticks;
}

// The suites' form beside its pixel font (built into the build tree), where
// the font search of the program's start finds it.
const std::string& suites_cartridge() {
  static const std::string dir = [] {
    const std::string d = cartridge_dir(cart::Form::Suites);
    std::filesystem::create_directories(d + "/assets/fonts");
    std::filesystem::copy_file(TOVRA_BINARY_DIR "/cartridges/qeb/suites/assets/fonts/pixel12.ttf",
                               d + "/assets/fonts/pixel12.ttf", std::filesystem::copy_options::overwrite_existing);
    return d;
  }();
  return dir;
}

struct SuiteRun {
  const std::string& dir = suites_cartridge();
  Booted b{cart::Form::Suites};
  tovra::verify::scope_assists_off assists_off{b.rt};
  tovra::pvp::RuntimeCheckpoint checkpoint;
  tovra::StaticsSnapshot statics;
  int failures = 0;
  std::unique_ptr<v::SuiteContext> ctx;
  SuiteRun() {
    // The program's host: the fixtures' scripted keys reach the game through it.
    b.rt.set_host(&tovra::game_host());
    b.rt.headless = 1;
    tovra::font_manager().load_fonts(dir, "");
    b.boot();
    tovra::pvp::capture_runtime_checkpoint(b.rt, checkpoint);
    capture_game_statics(statics);
    ctx = std::make_unique<v::SuiteContext>(v::SuiteContext{b.rt, checkpoint, statics, b.canvas, {&failures}});
    // As the whole run does: a first test match, then Suite A's sweep, which
    // finds the chips the later suites look up.
    v::setup_test_match(*ctx, 400, 400, 0, 0, 1);
    v::run_suite_a(*ctx);
    back_to_single_play();
  }
  // The state the program is in when its suites start (the run takes its own
  // checkpoint there); a suite's test match is left behind otherwise.
  void back_to_single_play() {
    tovra::pvp::restore_runtime_checkpoint(b.rt, checkpoint);
    restore_game_statics(statics);
  }
};

SuiteRun& suite_run() {
  static SuiteRun run;
  return run;
}

template <typename Body>
void measure(benchmark::State& state, uint64_t fixed_ticks, Body body) {
  SuiteRun& r = suite_run();
  if (r.failures != 0) {
    state.SkipWithError("Suite A failed: the later suites' chips are not all found");
    return;
  }
  double wall_ms = 0, game_ms = 0;
  for (auto _ : state) {
    const int32_t frames = r.b.rt.frame_count;
    const auto start = std::chrono::steady_clock::now();
    body(r);
    wall_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    game_ms += (static_cast<double>(fixed_ticks) + (r.b.rt.frame_count - frames)) * kTickMs;
    if (r.failures != 0) break;
  }
  if (r.failures != 0) {
    state.SkipWithError("a suite failed: see its failure lines");
    r.failures = 0;
    return;
  }
  state.counters["game_ms"] = benchmark::Counter(game_ms, benchmark::Counter::kAvgIterations);
  state.counters["share"] = game_ms > 0 ? wall_ms / game_ms : 0;
  state.counters["failures"] = r.failures;
}

void BM_SuiteC(benchmark::State& state) {
  measure(state, suite_c_ticks(), [](SuiteRun& r) { v::run_suite_c(*r.ctx); });
}
BENCHMARK(BM_SuiteC)->Unit(benchmark::kMillisecond)->Iterations(3);

// One live suite inside the live block the harness gives it: the relay, the
// guest session and the guest's build.
template <typename Suite>
void run_live_suite(SuiteRun& r, Suite suite) {
  tovra::LoopbackRelay relay;
  if (!relay.start()) return;
  auto guest = std::make_unique<tovra::PvpSession>();
  {
    v::scope_clear_selftest_flag no_suites;
    v::scope_hold_session_flag single_game;
    tovra::FighterBuild guest_build;
    guest_build.name = "F1_P1";
    v::LiveBlock live{relay, *guest, guest_build};
    suite(*r.ctx, live);
  }
  guest.reset();
  relay.stop();
}

// The combat ticks Suites F1 and F2 run outside the driver's frames (with
// no witness found; F2's chip search not counted): F1's rollback duel (25 +
// 12 + 25) and the peer's speculative tick; F2's Turn 15 gauge (10), judge
// (160), Cannon and overkill (70), terrain (48 + 20), judge table (3) and
// rollback across the judge (3 x 8).
constexpr uint64_t kSuiteF1Ticks = 63, kSuiteF2Ticks = 335;

void BM_SuiteF1(benchmark::State& state) {
  measure(state, kSuiteF1Ticks, [](SuiteRun& r) { run_live_suite(r, v::run_suite_f1); });
}
BENCHMARK(BM_SuiteF1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SuiteF2(benchmark::State& state) {
  measure(state, kSuiteF2Ticks, [](SuiteRun& r) { run_live_suite(r, v::run_suite_f2); });
}
BENCHMARK(BM_SuiteF2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SuiteF3(benchmark::State& state) {
  measure(state, 0, [](SuiteRun& r) { run_live_suite(r, v::run_suite_f3); });
}
BENCHMARK(BM_SuiteF3)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SuiteH(benchmark::State& state) {
  measure(state, 0, [](SuiteRun& r) { v::run_suite_h(*r.ctx); });
}
BENCHMARK(BM_SuiteH)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WholeRun(benchmark::State& state) {
  measure(state, suite_c_ticks(), [](SuiteRun& r) {
    r.back_to_single_play();
    r.failures += v::run_pvp_self_tests(r.b.rt, r.b.canvas);
  });
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
