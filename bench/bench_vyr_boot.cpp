// The second game's start-up to the title in fast-forward on the installed
// generated cartridge, with the heap objects it makes, and one title frame.
// The file is built once per build: bench_vyr_boot (JP) and bench_vyr_boot_en.
// The goal for a title frame is at most 1/100 of the 62-ms frame period:
// 620 us.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/memcpy_reference.h"
#include "bench/vyr_booted.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/shell/main_loop.h"
#include "games/vyr/statics.h"
#include "games/vyr/vyr.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/peers.h"
#include "tools/fixtures/vyr_cartridge.h"

namespace {

using namespace vyr::VYR_NS;

struct Booted {
  tovra::DojaRuntime rt;
  int32_t canvas = 0;
  uint64_t objects_made = 0;
  Booted() {
    const std::string& dir = bench::vyr_cartridge_dir();
    bench::start_vyr_runtime(rt, dir + (kEnBuild ? "/assets/VyR" : "/assets/VyR_jp"), dir + "/unused.sav");
    canvas = bench::new_vyr_canvas(rt, false);
  }
  void boot() {
    const uint64_t before = rt.object_count();
    main_loop::setup(rt, canvas);
    objects_made = rt.object_count() - before;
  }
};

void BM_VyrBootToTitle(benchmark::State& state) {
  uint64_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<Booted>();
    state.ResumeTiming();
    b->boot();
    objects = b->objects_made;
    state.PauseTiming();
    b.reset();
    state.ResumeTiming();
  }
  state.counters["heap_objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_VyrBootToTitle)->Unit(benchmark::kMillisecond);

void BM_VyrTitleFrame(benchmark::State& state) {
  Booted b;
  b.boot();
  main_loop::FrameClock clock;
  const uint64_t before = b.rt.object_count();
  int64_t frames = 0;
  bench::PartTimer timer;
  for (auto _ : state) {
    timer.start();
    main_loop::run_frame(b.rt, b.canvas, clock);
    timer.stop();
    ++frames;
  }
  state.counters["heap_objects_per_frame"] =
      frames > 0 ? static_cast<double>(b.rt.object_count() - before) / static_cast<double>(frames) : 0.0;
  state.counters["goal_us"] = 620;
  // The frame's time over a memcpy of its pixels (canvas, text layer and HD
  // layer).
  bench::report_vs_memcpy(state, timer, b.rt.canvas.size() + b.rt.text_layer.size() + b.rt.hd_text_layer.size());
}
BENCHMARK(BM_VyrTitleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
