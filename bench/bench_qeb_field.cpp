// CPU time of one net-map frame of the first game while the navi walks, as
// the main loop runs it (the screen locked, the scene, the unlock and the
// frame end; the game's frame is 62 ms; the goal is at most 1/100 of it),
// and the heap objects the walk creates per 1,000 frames.
#include <benchmark/benchmark.h>

#include "bench/qeb_booted.h"

namespace {

void BM_NetMapWalkFrame(benchmark::State& state) {
  Booted b;
  DataStandIn data(b.rt, b.canvas);
  b.boot();
  sf_app_HvCanvas_machi_no = 0;
  sf_app_HvCanvas_map_no = 3;
  HvCanvas::MapLoad(b.rt, b.canvas, 3, 0);
  // Along the free row right of the jack-in point, back and forth, with no
  // encounter and no warp.
  sf_app_HvCanvas_map_x = 5 * 30 + 15;
  sf_app_HvCanvas_warp_st = 0;
  sf_app_HvCanvas_ivent_flg = -1;
  sf_app_HvCanvas_scene = 3;
  b.rt.key_override = 1;
  const uint64_t before = b.rt.object_count();
  int64_t frames = 0;
  for (auto _ : state) {
    sf_app_HvCanvas_enc_step = 1 << 30;
    b.rt.key_override_bits = (frames / 40) % 2 == 0 ? 1 << 18 : 1 << 16;
    main_loop::run_frame(b.rt, b.canvas);
    ++frames;
  }
  state.counters["heap_objects_per_1000_frames"] =
      frames > 0 ? 1000.0 * static_cast<double>(b.rt.object_count() - before) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_NetMapWalkFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
