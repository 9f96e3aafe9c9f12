// The first game's start-up to the title in fast-forward on the installed
// generated cartridge, and one title frame. The start-up download is not
// built yet: its stand-in runs only its last step (the sprite sets), and the
// other methods not built yet answer nothing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/memcpy_reference.h"
#include "games/common/pass_through.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/qeb.h"
#include "games/qeb/shell/main_loop.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"
#include "platform/platform.h"
#include "runtime/peers.h"
#include "bench/qeb_booted.h"

namespace {

using namespace qeb::jp;

void BM_BootToTitle(benchmark::State& state) {
  uint64_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<Booted>();
    DataStandIn data(b->rt, b->canvas);
    state.ResumeTiming();
    b->boot();
    objects = b->objects_made;
    state.PauseTiming();
    b.reset();
    state.ResumeTiming();
  }
  state.counters["heap_objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_BootToTitle)->Unit(benchmark::kMillisecond);

void BM_TitleFrame(benchmark::State& state) {
  Booted b;
  DataStandIn data(b.rt, b.canvas);
  b.boot();
  const uint64_t before = b.rt.object_count();
  int64_t frames = 0;
  bench::PartTimer timer;
  for (auto _ : state) {
    timer.start();
    main_loop::run_frame(b.rt, b.canvas);
    timer.stop();
    ++frames;
  }
  state.counters["heap_objects_per_frame"] =
      frames > 0 ? static_cast<double>(b.rt.object_count() - before) / static_cast<double>(frames) : 0.0;
  // The frame's time over a memcpy of its pixels (canvas, text layer and
  // HD layer).
  bench::report_vs_memcpy(state, timer, b.rt.canvas.size() + b.rt.text_layer.size() + b.rt.hd_text_layer.size());
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
