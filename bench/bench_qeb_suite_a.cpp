// Suite A's sweep of the first game's chips, on the suites' cartridge form,
// against the game time it simulates (a failed sweep fails the benchmark): per chip the first run and its mirror (96 combat ticks each)
// and the run with renders (36), each tick 62 ms of play. The counter
// "share" is wall time over game time; the goal is at most 0.1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/qeb_booted.h"
#include "host/shell/game_host.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/suites.h"

namespace {

namespace v = qeb::jp::verify;

constexpr double kTickMs = 62.0;
constexpr uint64_t kTicksPerChip = 96 + 96 + 36;

void BM_SuiteASweep(benchmark::State& state) {
  static Booted b(cart::Form::Suites);
  static tovra::pvp::RuntimeCheckpoint checkpoint;
  static tovra::StaticsSnapshot statics;
  static bool booted = false;
  if (!booted) {
    b.rt.set_host(&tovra::game_host());
    b.rt.headless = 1;
    b.boot();
    tovra::pvp::capture_runtime_checkpoint(b.rt, checkpoint);
    capture_game_statics(statics);
    booted = true;
  }
  int failures = 0;
  const v::SuiteContext ctx{b.rt, checkpoint, statics, b.canvas, {&failures}};
  const uint64_t chips = static_cast<uint64_t>(v::length_or_0(b.rt, sf_app_HvCanvas_tip));
  double wall_ms = 0, game_ms = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    v::run_suite_a(ctx);
    wall_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    game_ms += static_cast<double>(chips * kTicksPerChip) * kTickMs;
    if (failures != 0) break;
  }
  if (failures != 0) {
    state.SkipWithError(("Suite A failed " + std::to_string(failures) + " checks").c_str());
    return;
  }
  state.counters["game_ms"] = benchmark::Counter(game_ms, benchmark::Counter::kAvgIterations);
  state.counters["share"] = game_ms > 0 ? wall_ms / game_ms : 0;
  state.counters["failures"] = failures;
}
BENCHMARK(BM_SuiteASweep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
